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

std::vector<std::uint8_t> PostImage::TakeImage(const std::string& data, const char (&magic)[16],
                                               const char (&oldMagic)[16], std::size_t oldSize, std::size_t oldMin,
                                               bool& taken, bool& upgraded) const {
  const std::size_t size = image_.size();
  auto begins = [&](const char (&m)[16]) { return data.size() >= 16 && std::memcmp(data.data(), m, 16) == 0; };
  taken = upgraded = false;
  std::vector<std::uint8_t> out(size, 0);
  if (begins(magic) && data.size() == size) {
    std::memcpy(out.data(), data.data(), size);
    taken = true;
  } else if (begins(oldMagic) && (oldSize ? data.size() == oldSize : data.size() >= oldMin && data.size() <= size)) {
    std::memcpy(out.data(), data.data(), data.size());
    std::memcpy(out.data(), magic, 16);
    taken = upgraded = true;
  }
  return out;
}

bool ReadPostFile(const std::string& path, std::string& data, std::string& error) {
  if (platform::LoadFileBytes(path, data)) return true;
  error = path + platform::Jp(" を開けません。");
  return false;
}

}  // namespace qz
