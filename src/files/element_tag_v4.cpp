#include "files/element_tag_v4.h"

#include "files/native_records.h"
#include "platform/binary_stream.h"

namespace qz {

ElementTagV4 ElementTagV4::Unpack(const std::uint8_t bytes[4]) {
  ElementTagV4 t;
  t.Kind = bytes[0];
  t.Page = bytes[1];
  t.LineType = bytes[2] & 0x07;
  t.Color = (bytes[2] >> 3) & 0x0F;
  t.Italic = (bytes[2] & 0x80) != 0;
  t.Count = bytes[3] & 0x0F;
  t.Continued = (bytes[3] & 0x30) != 0;
  t.Inner = (bytes[3] & 0x40) != 0;
  t.Thick = (bytes[3] & 0x80) != 0;
  return t;
}

void ElementTagV4::Pack(std::uint8_t bytes[4]) const {
  bytes[0] = Kind;
  bytes[1] = Page;
  bytes[2] = static_cast<std::uint8_t>((LineType & 0x07) | ((Color & 0x0F) << 3) |
                                       (Italic ? 0x80 : 0));
  bytes[3] = static_cast<std::uint8_t>((Count & 0x0F) | (Continued ? 0x10 : 0) |
                                       (Inner ? 0x40 : 0) | (Thick ? 0x80 : 0));
}

void ElementTagV4::Write(platform::BinaryWriter& out) const {
  std::uint8_t b[4];
  Pack(b);
  out.WriteBytes(b, 4);
}

ElementTagV4 ElementTagV4::Read(platform::BinaryReader& in) {
  std::uint8_t b[4] = {0, 0, 0, 0};
  in.ReadBytes(b, 4);
  return Unpack(b);
}

void WriteStringV4(platform::BinaryWriter& out, std::string_view text) {
  const std::string cut = CutCp932(text, 254);
  out.WriteU8(static_cast<std::uint8_t>(cut.size() + 1));
  out.WriteBytes(cut);
  out.WriteU8(0);
}

std::string ReadStringV4(platform::BinaryReader& in) {
  const std::uint8_t count = in.ReadU8();
  std::string raw = in.ReadBytes(count);
  const std::size_t nul = raw.find('\0');
  if (nul != std::string::npos) raw.resize(nul);
  return raw;
}

}  // namespace qz
