#include "document/drawing_spec.h"

#include <algorithm>
#include <cstring>

namespace qz {
namespace {

void PutDouble(std::uint8_t* out, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
double GetDouble(const std::uint8_t* in) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | in[i];
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

}  // namespace

void DrawingSpec::ToBytes(std::uint8_t* out) const {
  const auto v = static_cast<std::uint16_t>(Version);
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
  std::memcpy(out + 2, Title, sizeof Title);
  std::memcpy(out + 102, Author, sizeof Author);
  std::memcpy(out + 202, Reserved, sizeof Reserved);
  PutDouble(out + 208, CreateDate);
  PutDouble(out + 216, UpdateDate);
  std::memcpy(out + 224, Memo, sizeof Memo);
}

std::array<std::uint8_t, DrawingSpec::kSize> DrawingSpec::ToBytes() const {
  std::array<std::uint8_t, kSize> bytes{};
  ToBytes(bytes.data());
  return bytes;
}

DrawingSpec DrawingSpec::FromBytes(const std::uint8_t* in) {
  DrawingSpec s;
  s.Version = static_cast<std::int16_t>(in[0] | (in[1] << 8));
  std::memcpy(s.Title, in + 2, sizeof s.Title);
  std::memcpy(s.Author, in + 102, sizeof s.Author);
  std::memcpy(s.Reserved, in + 202, sizeof s.Reserved);
  s.CreateDate = GetDouble(in + 208);
  s.UpdateDate = GetDouble(in + 216);
  std::memcpy(s.Memo, in + 224, sizeof s.Memo);
  s.Title[sizeof s.Title - 1] = '\0';
  s.Author[sizeof s.Author - 1] = '\0';
  s.Memo[sizeof s.Memo - 1] = '\0';
  return s;
}

std::string DrawingSpec::FieldText(const char* field, std::size_t size) {
  const char* end = std::find(field, field + size, '\0');
  return std::string(field, end);
}

void DrawingSpec::SetFieldText(char* field, std::size_t size, std::string_view text) {
  if (size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size - n);
}

}  // namespace qz
