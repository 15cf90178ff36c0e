#pragma once
// Files a repaint needs (title frames, symbols, pictures), read once and
// kept by path, size and modification time: a repaint checks the file's
// time and reads it again only when it has changed. One cache for the
// program; the user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"

namespace qz {

/// The bytes of a file (a CP932 path, "\" or "/" separators, names matched
/// case-insensitively); null when it cannot be read.
std::shared_ptr<const std::vector<std::uint8_t>> CachedFileBytes(std::string_view path);
/// A BMP or JPEG picture decoded from a file; null when it cannot be read
/// or decoded.
std::shared_ptr<const platform::Bitmap> CachedPicture(std::string_view path);
/// Forgets every cached file.
void ClearFileCache();
/// Files read from disk since the start (to check that caching works).
std::uint64_t FileCacheReads();

}  // namespace qz
