#include "files/native_records.h"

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
  ElementHeader h;
  h.Kind = in.ReadI16();
  h.Page = in.ReadI16();
  h.Layer = in.ReadI16();
  h.Group = in.ReadI16();
  h.LineType = in.ReadI16();
  h.Width = in.ReadI16();
  for (std::int16_t& len : h.Length) len = in.ReadI16();
  in.Skip(2);
  h.Color = in.ReadI32();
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
  ElementHeaderV7 h;
  h.Kind = in.ReadI16();
  h.Page = in.ReadI16();
  h.Layer = in.ReadI16();
  h.LineType = in.ReadI16();
  h.Width = in.ReadI16();
  for (std::int16_t& len : h.Length) len = in.ReadI16();
  h.Color = in.ReadI32();
  return h;
}

}  // namespace qz
