#include "cam/post_image.h"

#include <algorithm>
#include <cstring>

#include "platform/binary_stream.h"
#include "platform/text_cp932.h"

namespace qz {

void PostImage::SetU16(std::size_t at, int v) {
  image_[at] = static_cast<std::uint8_t>(v & 0xFF);
  image_[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void PostImage::SetDouble(std::size_t at, double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) image_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double PostImage::Double(std::size_t at) const {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(image_[at + static_cast<std::size_t>(i)]) << (8 * i);
  double v = 0;
  std::memcpy(&v, &bits, 8);
  return v;
}

void PostImage::SetText(std::size_t at, std::size_t size, const std::string& s) {
  std::memset(&image_[at], 0, size);
  std::memcpy(&image_[at], s.data(), std::min(s.size(), size - 1));
}

std::string PostImage::Text(std::size_t at, std::size_t size) const {
  std::size_t n = 0;
  while (n < size && image_[at + n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(&image_[at]), n);
}

bool PostImage::Save(const std::string& path) const {
  return platform::SaveFileBytes(path, std::string_view(reinterpret_cast<const char*>(image_.data()), image_.size()));
}

bool ReadPostFile(const std::string& path, std::string& data, std::string& error) {
  if (platform::LoadFileBytes(path, data)) return true;
  error = path + platform::Jp(" を開けません。");
  return false;
}

}  // namespace qz
