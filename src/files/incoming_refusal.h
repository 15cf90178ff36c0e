#pragma once
// Which files the readers are given at all.
#include <string>

namespace qz {

/// Why a file may not be read: it is no regular file (a folder, a pipe, a
/// device), or larger than the readers can hold (1 GiB). A missing file is
/// left to the reader, which names it.
enum class IncomingRefusal { None, NotAFile, TooLarge };
IncomingRefusal IncomingFileRefusal(const std::string& path);

}  // namespace qz
