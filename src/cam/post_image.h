#pragma once
// The byte image of a post file, shared by the milling (.MP8) and wire-cut
// (.CP8) posts: a fixed-size block whose fields are read and written in
// place at their offsets (little-endian), so a file keeps every byte this
// program does not interpret.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qz {

class PostImage {
 public:
  explicit PostImage(std::size_t size) : image_(size, 0) {}

  std::vector<std::uint8_t>& Image() { return image_; }
  const std::vector<std::uint8_t>& Image() const { return image_; }

  void SetU8(std::size_t at, int v) { image_[at] = static_cast<std::uint8_t>(v); }
  void SetU16(std::size_t at, int v);
  void SetDouble(std::size_t at, double v);
  /// Writes `s` NUL-padded into `size` bytes (at most size - 1 of it).
  void SetText(std::size_t at, std::size_t size, const std::string& s);
  int U16(std::size_t at) const { return image_[at] | (image_[at + 1] << 8); }
  double Double(std::size_t at) const;
  /// The NUL-terminated text of a field of `size` bytes.
  std::string Text(std::size_t at, std::size_t size) const;

  /// Writes the image; false when the file could not be written.
  bool Save(const std::string& path) const;

  /// The last load read a file of the older version and upgraded it.
  bool Upgraded() const { return upgraded_; }

 protected:
  /// Takes `data` as the image when it begins with `magic` and is `size`
  /// bytes long, or as an older image when it begins with `oldMagic` and is
  /// `oldSize` bytes long (0: any length from `oldMin` up to the image's):
  /// the older bytes keep their offsets, the rest is zero, and `magic` is
  /// written over the old one. "" when taken, else why not.
  std::vector<std::uint8_t> TakeImage(const std::string& data, const char (&magic)[16],
                                      const char (&oldMagic)[16], std::size_t oldSize, std::size_t oldMin,
                                      bool& taken, bool& upgraded) const;

  std::vector<std::uint8_t> image_;
  bool upgraded_ = false;
};

/// Reads a whole post file; false with "<path> を開けません。" (UTF-8).
bool ReadPostFile(const std::string& path, std::string& data, std::string& error);

}  // namespace qz
