#include "files/title_frame_file.h"

#include <cstring>

#include "document/mdi_child.h"
#include "files/element_tag_v4.h"
#include "files/native_records.h"
#include "platform/binary_stream.h"
#include "platform/paths.h"
#include "appstate/settings_state.h"

namespace qz {
namespace {

constexpr double kFullCircle = 6.283185307179586;


// A stored string of `length` bytes and its NUL: false when it is not all there.
bool ReadString(platform::BinaryReader& in, int length, std::string& out) {
  std::string raw = in.ReadBytes(static_cast<std::size_t>(length) + 1);
  if (!in.good()) return false;
  raw.resize(std::min({raw.find('\0'), static_cast<std::size_t>(length), kFrameStringLimit}));
  out = std::move(raw);
  return true;
}

// The V8 and V7 records: the same fields, but V8 stores a font-name length
// after the text length and pads its head to 16 bytes (V7: 8).
void ParseRecords(platform::BinaryReader& in, std::vector<TitleFrameItem>& items, bool v8) {
  const std::size_t recordSize = v8 ? kTitleRecordSizeV8 : kTitleRecordSizeV7;
  while (in.remaining() >= recordSize) {
    TitleFrameItem it;
    it.Kind = in.ReadU8();
    it.Color = in.ReadU8();
    it.LineType = in.ReadU8();
    it.Width = in.ReadU8();
    const std::int16_t textLength = in.ReadI16();
    const std::int16_t fontLength = v8 ? in.ReadI16() : std::int16_t{0};
    it.Slant = in.ReadU8();
    in.Skip(v8 ? 7 : 1);
    for (double& d : it.D) d = in.ReadDouble();
    switch (it.Kind) {
      case 0: case 1: case 3:
        items.push_back(std::move(it));
        break;
      case 2:
        it.D[3] = 0.0, it.D[4] = kFullCircle;
        items.push_back(std::move(it));
        break;
      case 32:
        if (textLength < 1) break;
        if (!ReadString(in, textLength, it.Text)) return;
        if (fontLength > 0 && !ReadString(in, fontLength, it.Font)) return;
        items.push_back(std::move(it));
        break;
      default:
        break;
    }
  }
}

void ParseV4(platform::BinaryReader& in, std::vector<TitleFrameItem>& items) {
  static constexpr std::uint8_t kLineTypes[8] = {0, 2, 2, 3, 4, 0, 0, 0};
  while (in.remaining() >= 4) {
    const ElementTagV4 tag = ElementTagV4::Read(in);
    TitleFrameItem it;
    it.Kind = tag.Kind;
    it.LineType = kLineTypes[tag.LineType & 7];
    it.Width = 1;
    switch (tag.Kind) {
      case 1:
        for (int i = 0; i < 4; ++i) it.D[i] = in.ReadDouble();
        break;
      case 2:
        for (int i = 0; i < 3; ++i) it.D[i] = in.ReadDouble();
        in.Skip(16);
        it.D[3] = 0.0, it.D[4] = kFullCircle;
        break;
      case 3:
        for (double& d : it.D) d = in.ReadDouble();
        break;
      case 32: {
        for (int i = 0; i < 4; ++i) it.D[i] = in.ReadFloat();
        const std::int32_t flag = in.ReadI32();
        if (!in.good()) return;
        if (flag == -1) continue;
        it.Text = CutCp932(ReadStringV4(in), kFrameStringLimit);
        break;
      }
      default:
        continue;
    }
    if (!in.good()) return;
    items.push_back(std::move(it));
  }
}

void WriteMagic(platform::BinaryWriter& out, const char* magic) {
  out.WriteBytes(magic, std::strlen(magic));
  out.WriteU8(0);
}

void WriteRecordV8(platform::BinaryWriter& out, const TitleFrameItem& it) {
  const std::string text = CutCp932(it.Text, kFrameStringLimit);
  const std::string font = text.empty() ? std::string() : CutCp932(it.Font, kFrameStringLimit);
  out.WriteU8(it.Kind);
  out.WriteU8(it.Color);
  out.WriteU8(it.LineType);
  out.WriteU8(it.Width);
  out.WriteI16(static_cast<std::int16_t>(text.size()));
  out.WriteI16(static_cast<std::int16_t>(font.size()));
  out.WriteU8(it.Slant);
  for (int i = 0; i < 7; ++i) out.WriteU8(0);
  for (double d : it.D) out.WriteDouble(d);
  if (!text.empty()) out.WriteCString(text);
  if (!font.empty()) out.WriteCString(font);
}

}  // namespace

bool FileMagicMatches(const std::uint8_t* data, std::size_t size, const char* magic,
                      std::size_t stored, MagicCheck check) {
  if (!data || size < stored) return false;
  const std::size_t n = std::strlen(magic);
  if (check == MagicCheck::Characters) return std::memcmp(data, magic, n) == 0;
  const char* p = reinterpret_cast<const char*>(data);
  return std::string_view(p, strnlen(p, stored)) == magic;
}

bool ParseTitleFrame(const std::uint8_t* data, std::size_t size, TitleFrameFormat format,
                     std::vector<TitleFrameItem>& items, MagicCheck check) {
  items.clear();
  const char* magic = format == TitleFrameFormat::V8   ? kTitleMagicV8
                      : format == TitleFrameFormat::V7 ? kTitleMagicV7
                                                       : kTitleMagicV4;
  // The V4 frames are read by the preview only, which compares the text.
  if (format == TitleFrameFormat::V4) check = MagicCheck::TextBeforeNul;
  if (!FileMagicMatches(data, size, magic, kTitleMagicSize, check)) return false;
  platform::BinaryReader in(data + kTitleMagicSize, size - kTitleMagicSize);
  switch (format) {
    case TitleFrameFormat::V8: ParseRecords(in, items, true); break;
    case TitleFrameFormat::V7: ParseRecords(in, items, false); break;
    case TitleFrameFormat::V4: ParseV4(in, items); break;
  }
  return true;
}

std::optional<std::string> TitleFramePath(std::string_view name) {
  return platform::PathInsideFolder(Settings().TitleFolder, name);
}

bool ReadTitleFrame(std::string_view name, std::vector<TitleFrameItem>& items) {
  items.clear();
  const auto path = TitleFramePath(name);
  std::string bytes;
  if (!path || !platform::LoadFileBytes(*path, bytes)) return false;
  return ParseTitleFrame(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                         TitleFrameFormat::V8, items);
}

TitleFrameItem PlaceFrameItem(const TitleFrameItem& item, const tgPage& page) {
  TitleFrameItem p = item;
  // A page read from a file may hold a scale of 0 (or a drawing scale
  // below 0): such a scale stands as 1, as the screen's paper outline
  // takes it, so no placed value divides by nothing.
  const double s = page.DrawScale > 0 ? page.DrawScale : 1.0;
  const double t = page.DimScale != 0 ? page.DimScale : 1.0;
  auto place = [&](int i) {
    p.D[i] = item.D[i] / s + page.FrameX;
    p.D[i + 1] = item.D[i + 1] / s + page.FrameY;
  };
  place(0);
  switch (item.Kind) {
    case 1: place(2); break;
    case 2: case 3: p.D[2] = item.D[2] / s; break;
    case 32: p.D[3] = item.D[3] / (t * s); break;
    default: break;
  }
  return p;
}

bool WriteTitleFrameV8(const TMDIChild& doc, std::string_view path) {
  platform::BinaryWriter out;
  WriteMagic(out, kTitleMagicV8);
  for (std::int32_t i = 0; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (doc.IsDeleted(i) || e.Page != doc.CurrentPage) continue;
    TitleFrameItem it;
    it.Kind = e.Kind;
    it.Color = e.Color;
    it.LineType = e.LineType;
    it.Width = e.Width;
    switch (e.Kind) {
      case EK_POINT: it.D[0] = e.Point.X, it.D[1] = e.Point.Y; break;
      case EK_LINE: for (int k = 0; k < 4; ++k) it.D[k] = e.D[k]; break;
      case EK_CIRCLE:
        it.D[0] = e.Arc.Cx, it.D[1] = e.Arc.Cy, it.D[2] = e.Arc.R, it.D[4] = kFullCircle;
        break;
      case EK_ARC: for (int k = 0; k < 5; ++k) it.D[k] = e.D[k]; break;
      case EK_TEXT:
        for (int k = 0; k < 4; ++k) it.D[k] = e.D[k];
        it.Slant = e.Text.Slant;
        it.D[4] = it.Slant ? 1.0 : 0.0;
        it.Text = doc.ElementString(e.Str1);
        it.Font = doc.ElementString(e.Str2);
        break;
      default:
        continue;
    }
    WriteRecordV8(out, it);
  }
  return out.SaveToFile(path);
}

bool ConvertTitleFrameV7(std::string_view v7path, std::string_view v8path) {
  std::string bytes;
  if (!platform::LoadFileBytes(v7path, bytes)) return false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() < kTitleMagicSize || std::memcmp(data, kTitleMagicV7, 10) != 0) return false;
  platform::BinaryReader in(data + kTitleMagicSize, bytes.size() - kTitleMagicSize);
  platform::BinaryWriter out;
  WriteMagic(out, kTitleMagicV8);
  while (in.remaining() >= kTitleRecordSizeV7) {
    TitleFrameItem it;
    it.Kind = in.ReadU8();
    it.Color = in.ReadU8();
    it.LineType = in.ReadU8();
    it.Width = in.ReadU8();
    const std::int16_t len = in.ReadI16();
    it.Slant = in.ReadU8();
    in.Skip(1);
    for (double& d : it.D) d = in.ReadDouble();
    switch (it.Kind) {
      case 0: it.D[2] = it.D[3] = it.D[4] = 0; break;
      case 1: it.D[4] = 0; break;
      case 2: it.D[3] = it.D[4] = 0; break;
      case 3: break;
      case 32: {
        if (len == 0) continue;
        // A negative length announces no text the V8 record could hold.
        if (len < 0) continue;
        std::string raw = in.ReadBytes(static_cast<std::size_t>(len) + 1);
        if (!in.good()) break;
        raw.resize(std::min(raw.find('\0'), static_cast<std::size_t>(len)));
        it.Text = std::move(raw);
        break;
      }
      default:
        continue;
    }
    if (!in.good()) break;
    if (it.Kind != 32) it.Slant = 0;
    WriteRecordV8(out, it);
  }
  return out.SaveToFile(v8path);
}

FolderConversion ConvertTitleFrameFolder(std::string_view folder) {
  FolderConversion result;
  for (const std::string& name : platform::FindFiles(platform::JoinPath(folder, "*.wk7"))) {
    const std::string source = platform::JoinPath(folder, name);
    std::string bytes;
    if (!platform::LoadFileBytes(source, bytes) ||
        bytes.compare(0, std::strlen(kTitleMagicV7), kTitleMagicV7) != 0)
      continue;
    const std::string target = platform::ChangeFileExt(source, ".WK8");
    if (platform::FileExists(target)) {
      result.Skipped.push_back(name);
      continue;
    }
    if (ConvertTitleFrameV7(source, target)) ++result.Converted;
  }
  return result;
}

}  // namespace qz
