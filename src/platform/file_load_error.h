#pragma once
// Reading a whole file, and why it could not be read.
#include <string>
#include <string_view>

namespace platform {

/// LoadFileBytes (platform/binary_stream.h) that says why it failed:
/// `error` is an errno value, ENOENT when nothing of that name is there,
/// EISDIR for a folder, else what opening or reading the file gave (EACCES
/// without the right to read, EIO ...); 0 when the file was read.
bool LoadFileBytes(std::string_view path, std::string& out, int& error);

}  // namespace platform
