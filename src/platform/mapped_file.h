#pragma once
// A whole file seen as read-only bytes without copying it: large regular
// files are mapped from the system's file cache (no fresh memory to fill),
// others are read into memory. For readers that parse a file in one pass.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  /// Opens `path` (CP932); false when it does not exist or cannot be read.
  bool Open(std::string_view path);
  /// The file's bytes while this object lives.
  std::string_view Bytes() const { return map_ ? std::string_view(map_, size_) : std::string_view(copy_); }
  /// Whether the bytes are mapped rather than copied.
  bool Mapped() const { return map_ != nullptr; }

  /// Files below this size are simply read.
  static constexpr std::size_t kMapFrom = 1 << 20;

 private:
  void Close();
  const char* map_ = nullptr;
  std::size_t size_ = 0;
  std::string copy_;
};

}  // namespace platform
