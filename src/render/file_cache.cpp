#include "render/file_cache.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "platform/paths.h"

namespace qz {

namespace {

// What identifies one version of a file on disk.
struct Stamp {
  std::filesystem::file_time_type time{};
  std::uintmax_t size = 0;
  bool operator==(const Stamp&) const = default;
};

template <class T>
struct Entry {
  Stamp stamp;
  std::shared_ptr<const T> value;  // null: the file could not be read or decoded
};

struct Cache {
  std::map<std::string, Entry<std::vector<std::uint8_t>>, std::less<>> bytes;
  std::map<std::string, Entry<platform::Bitmap>, std::less<>> pictures;
  std::uint64_t reads = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// The file's native path and stamp; false when it is not a readable regular file.
bool Inspect(std::string_view path, std::filesystem::path& native, Stamp& stamp) {
  if (path.empty()) return false;
  native = std::filesystem::path(platform::ResolvePath(path));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(native, ec)) return false;
  stamp.time = std::filesystem::last_write_time(native, ec);
  if (ec) return false;
  stamp.size = std::filesystem::file_size(native, ec);
  return !ec;
}

std::shared_ptr<const std::vector<std::uint8_t>> ReadAll(const std::filesystem::path& native) {
  std::ifstream in(native, std::ios::binary);
  if (!in) return nullptr;
  auto data = std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                          std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  ++TheCache().reads;
  return data;
}

}  // namespace

std::shared_ptr<const std::vector<std::uint8_t>> CachedFileBytes(std::string_view path) {
  std::filesystem::path native;
  Stamp stamp;
  auto& map = TheCache().bytes;
  if (!Inspect(path, native, stamp)) {
    map.erase(std::string(path));
    return nullptr;
  }
  auto it = map.find(path);
  if (it != map.end() && it->second.stamp == stamp) return it->second.value;
  auto data = ReadAll(native);
  map[std::string(path)] = {stamp, data};
  return data;
}

std::shared_ptr<const platform::Bitmap> CachedPicture(std::string_view path) {
  std::filesystem::path native;
  Stamp stamp;
  auto& map = TheCache().pictures;
  if (!Inspect(path, native, stamp)) {
    map.erase(std::string(path));
    return nullptr;
  }
  auto it = map.find(path);
  if (it != map.end() && it->second.stamp == stamp) return it->second.value;
  std::shared_ptr<const platform::Bitmap> picture;
  if (auto data = ReadAll(native)) {
    auto bmp = std::make_shared<platform::Bitmap>();
    if (bmp->LoadFromMemory(*data)) picture = std::move(bmp);
  }
  map[std::string(path)] = {stamp, picture};
  return picture;
}

void ClearFileCache() {
  TheCache().bytes.clear();
  TheCache().pictures.clear();
}

std::uint64_t FileCacheReads() { return TheCache().reads; }

}  // namespace qz
