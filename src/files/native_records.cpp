#include "files/native_records.h"

#include <cstdint>
#include <cstring>

#include "platform/binary_stream.h"
#include "platform/paths.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

constexpr std::size_t kNameField = 256;

// A fixed text field: at most size - 1 bytes of text, NUL-filled.
void WriteField(platform::BinaryWriter& out, std::string_view text, std::size_t size) {
  const std::string cut = CutCp932(text, size - 1);
  out.WriteBytes(cut);
  for (std::size_t i = cut.size(); i < size; ++i) out.WriteU8(0);
}

// A fixed text field read back: the bytes before the first NUL, at most size - 1.
std::string ReadField(platform::BinaryReader& in, std::size_t size) {
  std::string raw = in.ReadBytes(size);
  if (raw.size() != size) return {};
  const std::size_t end = std::min(raw.find('\0'), size - 1);
  raw.resize(end);
  return raw;
}

// Little-endian fields of a header read as one block.
std::int16_t I16At(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
}
std::int32_t I32At(const std::uint8_t* b, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) |
                                   (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                                   (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                                   (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

}  // namespace

void WriteTagBlock(platform::BinaryWriter& out, std::int16_t tag, std::size_t size) {
  out.WriteI16(tag);
  for (std::size_t i = 2; i < size; ++i) out.WriteU8(0);
}

std::string CutCp932(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = 0;
  while (end < limit) {
    const std::size_t step =
        platform::IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + step > limit) break;
    end += step;
  }
  return std::string(text.substr(0, end));
}

std::string UpgradeFrameName(std::string_view name) {
  if (name.find(".wk7") == std::string_view::npos && name.find(".WK7") == std::string_view::npos)
    return std::string(name);
  return platform::ChangeFileExt(name, ".WK8");
}

PageFileRecord PageFileRecord::FromPage(const tgPage& page) {
  PageFileRecord r;
  r.Name = page.Name;
  r.FrameFile = page.FrameFile;
  r.Paper = page.Paper;
  r.Orientation = page.Orientation;
  r.FrameX = page.FrameX;
  r.FrameY = page.FrameY;
  r.DrawScale = page.DrawScale;
  r.DimScale = page.DimScale;
  return r;
}

void PageFileRecord::Write(platform::BinaryWriter& out) const {
  WriteField(out, Name, kNameField);
  WriteField(out, FrameFile, kNameField);
  out.WriteI16(Paper);
  out.WriteI16(Orientation);
  out.WriteU32(0);
  out.WriteDouble(FrameX);
  out.WriteDouble(FrameY);
  out.WriteDouble(DrawScale);
  out.WriteDouble(DimScale);
}

PageFileRecord PageFileRecord::Read(platform::BinaryReader& in) {
  PageFileRecord r;
  r.Name = ReadField(in, kNameField);
  r.FrameFile = ReadField(in, kNameField);
  r.Paper = in.ReadI16();
  r.Orientation = in.ReadI16();
  in.Skip(4);
  r.FrameX = in.ReadDouble();
  r.FrameY = in.ReadDouble();
  r.DrawScale = in.ReadDouble();
  r.DimScale = in.ReadDouble();
  return r;
}

void LayerFileRecord::Write(platform::BinaryWriter& out) const {
  WriteField(out, Name, kNameField);
  out.WriteI32(Reserved1);
  out.WriteI16(Reserved2);
  out.WriteU16(0);
}

LayerFileRecord LayerFileRecord::Read(platform::BinaryReader& in) {
  LayerFileRecord r;
  r.Name = ReadField(in, kNameField);
  r.Reserved1 = in.ReadI32();
  r.Reserved2 = in.ReadI16();
  in.Skip(2);
  return r;
}

void ElementHeader::Write(platform::BinaryWriter& out) const {
  out.WriteI16(Kind);
  out.WriteI16(Page);
  out.WriteI16(Layer);
  out.WriteI16(Group);
  out.WriteI16(LineType);
  out.WriteI16(Width);
  for (std::int16_t len : Length) out.WriteI16(len);
  out.WriteU16(0);
  out.WriteI32(Color);
}

ElementHeader ElementHeader::Read(platform::BinaryReader& in) {
  // One read for the whole header (a drawing holds one per element); a
  // short one leaves it zero and the reader failed.
  std::uint8_t b[kSize];
  in.ReadBytes(b, sizeof b);
  ElementHeader h;
  h.Kind = I16At(b, 0);
  h.Page = I16At(b, 2);
  h.Layer = I16At(b, 4);
  h.Group = I16At(b, 6);
  h.LineType = I16At(b, 8);
  h.Width = I16At(b, 10);
  for (int i = 0; i < 3; ++i) h.Length[i] = I16At(b, 12 + 2 * static_cast<std::size_t>(i));
  h.Color = I32At(b, 20);  // after two bytes of padding
  return h;
}

void ElementHeaderV7::Write(platform::BinaryWriter& out) const {
  out.WriteI16(Kind);
  out.WriteI16(Page);
  out.WriteI16(Layer);
  out.WriteI16(LineType);
  out.WriteI16(Width);
  for (std::int16_t len : Length) out.WriteI16(len);
  out.WriteI32(Color);
}

ElementHeaderV7 ElementHeaderV7::Read(platform::BinaryReader& in) {
  std::uint8_t b[kSize];
  in.ReadBytes(b, sizeof b);
  ElementHeaderV7 h;
  h.Kind = I16At(b, 0);
  h.Page = I16At(b, 2);
  h.Layer = I16At(b, 4);
  h.LineType = I16At(b, 6);
  h.Width = I16At(b, 8);
  for (int i = 0; i < 3; ++i) h.Length[i] = I16At(b, 10 + 2 * static_cast<std::size_t>(i));
  h.Color = I32At(b, 16);
  return h;
}

}  // namespace qz
