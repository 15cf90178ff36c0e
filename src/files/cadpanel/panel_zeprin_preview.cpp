// Previews of the older vendor's files: ZEPRIN drawings (".zp1"), their
// "ZEPRIN WK1" title frames and "ZEPRIN SYM1" symbols (".zps"). Frames and
// symbols are 56-byte records of the title-frame layout; a text record is
// followed by its text when its first length is above 0 and by a second
// string (read and dropped) whenever the second length is above 0.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/native_preview.h"
#include "files/symbol_file.h"
#include "files/title_frame_file.h"
#include "platform/binary_stream.h"
#include "platform/paths.h"

namespace qz {

namespace {

constexpr char kZeprinFrameMagic[] = "ZEPRIN WK1";
constexpr char kZeprinSymbolMagic[] = "ZEPRIN SYM1";
constexpr std::size_t kZeprinRecordSize = 56;
constexpr std::size_t kZeprinStringLimit = 255;

struct ZeprinItem {
  int Kind = 0, Pen = 0, LineType = 0;
  double D[5] = {0, 0, 0, 0, 0};
  std::string Text;
};

// Reads the records after a magic of `magicSize` bytes whose text before
// the first NUL must be `magic`; nothing for a missing file or another magic.
std::vector<ZeprinItem> ReadZeprinRecords(const std::string& path, const char* magic, std::size_t magicSize) {
  std::vector<ZeprinItem> items;
  if (path.empty() || !platform::FileExists(path)) return items;
  platform::BinaryReader in;
  if (!in.OpenFile(path) || in.size() < magicSize) return items;
  const std::string head = in.ReadBytes(magicSize);
  if (std::string_view(head.data(), strnlen(head.data(), magicSize)) != magic) return items;
  auto readString = [&](int length, std::string* out) {
    std::string raw = in.ReadBytes(static_cast<std::size_t>(length) + 1);
    if (!in.good()) return false;
    if (out) {
      raw.resize(std::min({raw.find('\0'), static_cast<std::size_t>(length), kZeprinStringLimit}));
      *out = std::move(raw);
    }
    return true;
  };
  while (in.remaining() >= kZeprinRecordSize) {
    ZeprinItem it;
    it.Kind = in.ReadU8();
    it.Pen = in.ReadU8();
    it.LineType = in.ReadU8();
    in.Skip(1);
    const std::int16_t len1 = in.ReadI16();
    const std::int16_t len2 = in.ReadI16();
    in.Skip(8);
    for (double& d : it.D) d = in.ReadDouble();
    if (it.Kind == 32) {
      if (len1 > 0 && !readString(len1, &it.Text)) break;
      if (len2 > 0 && !readString(len2, nullptr)) break;
      if (len1 <= 0) continue;
    }
    if (it.Kind == 1 || it.Kind == 2 || it.Kind == 3 || it.Kind == 32) items.push_back(std::move(it));
  }
  return items;
}

}  // namespace

void PreviewZeprinFrame(TCADPanel& panel, const PreviewPage& page) {
  const auto path = PreviewFramePath(panel.TitlePath, page.FrameFile);
  if (!path) return;
  std::vector<TitleFrameItem> items;
  for (const ZeprinItem& z : ReadZeprinRecords(*path, kZeprinFrameMagic, std::strlen(kZeprinFrameMagic) + 1)) {
    TitleFrameItem it;
    it.Kind = static_cast<std::uint8_t>(z.Kind);
    it.LineType = static_cast<std::uint8_t>(z.LineType);
    std::memcpy(it.D, z.D, sizeof it.D);
    if (it.Kind == 2) it.D[3] = 0.0, it.D[4] = 6.283185307179586;
    it.Text = z.Text;
    items.push_back(std::move(it));
  }
  AddFrameItems(panel, items, page);
}

void TCADPanel::LoadZeprinSymbol(const std::string& fileName) {
  std::vector<SymbolItem> items;
  for (const ZeprinItem& z : ReadZeprinRecords(fileName, kZeprinSymbolMagic, std::strlen(kZeprinSymbolMagic) + 1)) {
    SymbolItem it;
    it.Kind = static_cast<std::uint8_t>(z.Kind);
    it.Color = static_cast<std::uint8_t>(z.Pen);
    it.LineType = static_cast<std::uint8_t>(z.LineType);
    std::memcpy(it.D, z.D, sizeof it.D);
    it.Text = z.Text;
    items.push_back(std::move(it));
  }
  AddSymbolItems(*this, items, true);
}

}  // namespace qz
