#include "files/symbol_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "document/mdi_child.h"
#include "files/native_records.h"
#include "platform/binary_stream.h"
#include "platform/paths.h"
#include "appstate/settings_state.h"
#include "appstate/main_window_state.h"

namespace qz {
namespace {

constexpr double kFullCircle = 6.283185307179586;

void FullCircle(SymbolItem& it) {
  if (it.Kind == 2) it.D[3] = 0.0, it.D[4] = kFullCircle;
}

void ParseV7(platform::BinaryReader& in, std::vector<SymbolItem>& items) {
  while (in.remaining() >= kSymbolRecordSizeV7) {
    SymbolItem it;
    it.Kind = in.ReadU8();
    it.Color = in.ReadU8();
    it.LineType = in.ReadU8();
    it.Width = in.ReadU8();
    const std::int16_t len = in.ReadI16();
    it.Slant = in.ReadU8();
    in.Skip(1);
    for (double& d : it.D) d = in.ReadDouble();
    if (it.Kind == 1 || it.Kind == 2 || it.Kind == 3) {
      FullCircle(it);
      items.push_back(std::move(it));
    } else if (it.Kind == 32 && len >= 1) {
      std::string raw = in.ReadBytes(static_cast<std::size_t>(len) + 1);
      if (!in.good()) return;
      raw.resize(std::min({raw.find('\0'), static_cast<std::size_t>(len), kSymbolTextLimit}));
      it.Text = std::move(raw);
      items.push_back(std::move(it));
    }
  }
}

void ParseV1(platform::BinaryReader& in, std::vector<SymbolItem>& items) {
  while (in.remaining() >= kSymbolRecordSizeV1) {
    SymbolItem it;
    const std::uint8_t b0 = in.ReadU8();
    const std::uint8_t b1 = in.ReadU8();
    for (double& d : it.D) d = in.ReadDouble();
    it.Kind = b0 & 0x0F;
    const int code = b0 >> 4;
    it.LineType = static_cast<std::uint8_t>(code >= 5 ? 0 : code);
    it.Width = static_cast<std::uint8_t>(((b1 >> 4) & 0x03) + 1);
    if (it.Kind < 1 || it.Kind > 3) continue;
    FullCircle(it);
    items.push_back(std::move(it));
  }
}

void ParseV2(platform::BinaryReader& in, std::vector<SymbolItem>& items) {
  while (in.remaining() >= kSymbolRecordSizeV2) {
    SymbolItem it;
    it.Kind = in.ReadU8();
    const std::uint8_t lineType = in.ReadU8();
    in.Skip(2);
    for (double& d : it.D) d = in.ReadDouble();
    it.LineType = lineType <= 4 ? lineType : 0;
    if (it.Kind < 1 || it.Kind > 3) continue;
    FullCircle(it);
    items.push_back(std::move(it));
  }
}

void WriteMagic(platform::BinaryWriter& out) {
  out.WriteBytes(kSymbolMagicV7, std::strlen(kSymbolMagicV7));
  out.WriteU8(0);
}

void WriteRecordV7(platform::BinaryWriter& out, const SymbolItem& it) {
  const std::string text = it.Kind == 32 ? CutCp932(it.Text, kSymbolTextLimit) : std::string();
  out.WriteU8(it.Kind);
  out.WriteU8(it.Color);
  out.WriteU8(it.LineType);
  out.WriteU8(it.Width);
  out.WriteI16(static_cast<std::int16_t>(text.size()));
  out.WriteU8(it.Kind == 32 ? it.Slant : 0);
  out.WriteU8(0);
  for (double d : it.D) out.WriteDouble(d);
  if (!text.empty()) out.WriteCString(text);
}

}  // namespace

bool ParseSymbolFile(const std::uint8_t* data, std::size_t size, SymbolFormat format,
                     std::vector<SymbolItem>& items, MagicCheck check) {
  items.clear();
  const char* magic = format == SymbolFormat::V7   ? kSymbolMagicV7
                      : format == SymbolFormat::V1 ? kSymbolMagicV1
                                                   : kSymbolMagicV2;
  if (!FileMagicMatches(data, size, magic, kSymbolMagicSize, check)) return false;
  platform::BinaryReader in(data + kSymbolMagicSize, size - kSymbolMagicSize);
  switch (format) {
    case SymbolFormat::V7: ParseV7(in, items); break;
    case SymbolFormat::V1: ParseV1(in, items); break;
    case SymbolFormat::V2: ParseV2(in, items); break;
  }
  return true;
}

std::optional<std::string> SymbolFilePath(std::string_view name) {
  return platform::PathInsideFolder(Settings().SymbolFolder, name);
}

bool ReadSymbolFile(std::string_view name, std::vector<SymbolItem>& items) {
  items.clear();
  const auto path = SymbolFilePath(name);
  std::string bytes;
  if (!path || !platform::LoadFileBytes(*path, bytes)) return false;
  return ParseSymbolFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                         SymbolFormat::V7, items);
}

bool WriteSymbolV7(const TMDIChild& doc, const std::vector<int>& elements, double ox, double oy,
                   std::string_view path) {
  platform::BinaryWriter out;
  WriteMagic(out);
  for (int index : elements) {
    if (index < 0 || index >= doc.ElementCount) continue;
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(index)];
    SymbolItem it;
    it.Kind = e.Kind;
    it.Color = e.Color;
    it.LineType = e.LineType;
    it.Width = e.Width;
    switch (e.Kind) {
      case EK_LINE:
        it.D[0] = e.Line.X1 - ox, it.D[1] = e.Line.Y1 - oy;
        it.D[2] = e.Line.X2 - ox, it.D[3] = e.Line.Y2 - oy;
        break;
      case EK_CIRCLE:
        it.D[0] = e.Arc.Cx - ox, it.D[1] = e.Arc.Cy - oy, it.D[2] = e.Arc.R;
        it.D[3] = 0.0, it.D[4] = kFullCircle;
        break;
      case EK_ARC:
        it.D[0] = e.Arc.Cx - ox, it.D[1] = e.Arc.Cy - oy, it.D[2] = e.Arc.R;
        it.D[3] = e.Arc.StartAngle, it.D[4] = e.Arc.EndAngle;
        break;
      case EK_TEXT:
        it.D[0] = e.Text.X - ox, it.D[1] = e.Text.Y - oy;
        it.D[2] = e.Text.Angle, it.D[3] = e.Text.Size;
        it.Slant = e.Text.Slant;
        it.Text = doc.ElementString(e.Str1);
        break;
      default:
        continue;
    }
    WriteRecordV7(out, it);
  }
  return out.SaveToFile(path);
}

bool ConvertSymbolV1(std::string_view v1path, std::string_view v7path, int pen) {
  std::string bytes;
  if (!platform::LoadFileBytes(v1path, bytes)) return false;
  std::vector<SymbolItem> items;
  if (!ParseSymbolFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                       SymbolFormat::V1, items))
    return false;
  platform::BinaryWriter out;
  WriteMagic(out);
  for (SymbolItem it : items) {
    it.Color = static_cast<std::uint8_t>(pen);
    if (it.Kind == 1) it.D[4] = 0.0;
    WriteRecordV7(out, it);
  }
  return out.SaveToFile(v7path);
}

namespace {
// Whether the file begins with `magic` (its characters).
bool HasMagic(const std::string& path, std::string_view magic) {
  std::string bytes;
  return platform::LoadFileBytes(path, bytes) && bytes.compare(0, magic.size(), magic) == 0;
}
}  // namespace

FolderConversion ConvertSymbolFolder(std::string_view folder) {
  FolderConversion result;
  for (const std::string& name : platform::FindFiles(platform::JoinPath(folder, "*.QZS7"))) {
    const std::string from = platform::JoinPath(folder, name);
    const std::string to = platform::ChangeFileExt(from, ".QS7");
    if (platform::FileExists(to)) {
      result.Skipped.push_back(name);
      continue;
    }
    std::error_code ec;
    std::filesystem::rename(platform::ResolvePath(from), platform::ResolvePath(to), ec);
  }
  const int chosen = MainState().ChosenColor;
  const int pen = chosen < 0 ? 2 : chosen;
  for (const std::string& name : platform::FindFiles(platform::JoinPath(folder, "*.qzs"))) {
    const std::string source = platform::JoinPath(folder, name);
    if (!HasMagic(source, kSymbolMagicV1)) continue;
    const std::string target = platform::ChangeFileExt(source, ".QS7");
    if (platform::FileExists(target)) {
      result.Skipped.push_back(name);
      continue;
    }
    if (ConvertSymbolV1(source, target, pen)) ++result.Converted;
  }
  return result;
}

}  // namespace qz
