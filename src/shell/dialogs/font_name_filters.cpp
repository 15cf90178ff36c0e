// Font-name box filter rules (see font_name_filters.h).
#include "shell/dialogs/font_name_filters.h"

#include <algorithm>

#include "shell/files/mru_files.h"

namespace qz {

namespace {

constexpr TFontNameFilter kKinds[] = {fnfDevice, fnfVector, fnfRaster, fnfTrueType};
constexpr TFontNameFilter kAttributes[] = {fnfPrinter, fnfSymbolFont, fnfJapanese, fnfFixedPitch,
                                           fnfLyingFont};

bool Listed(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return SameTextIgnoringCase(n, name); });
}

}  // namespace

TFontNameFilters FontAttributes(const TFontListEntry& font) {
  TFontNameFilters set;
  const uint32_t type = font.Flags & 7;
  if (type & kFontTypeDevice) set.Include(fnfDevice);
  if (font.Flags & kFontVector) set.Include(fnfVector);
  if (type & kFontTypeRaster) set.Include(fnfRaster);
  if (type & kFontTypeTrueType) set.Include(fnfTrueType);
  if (font.Flags & kFontFixedPitch) set.Include(fnfFixedPitch);
  const uint32_t charset = (font.Flags >> 16) & 0xFF;
  if (charset == 2) set.Include(fnfSymbolFont);
  if (charset == 128) set.Include(fnfJapanese);
  if (font.Flags & kFontOnPrinter) set.Include(fnfPrinter);
  if (!font.Name.empty() && font.Name[0] == '@') set.Include(fnfLyingFont);
  return set;
}

std::vector<TFontListEntry> FillFontList(const std::vector<TFontListEntry>& fontList,
                                         const std::vector<std::string>& visible,
                                         const std::vector<std::string>& invisible,
                                         TFontNameFilters collect, TFontNameFilters exclusive) {
  std::vector<TFontListEntry> items;
  for (const auto& font : fontList) {
    bool show;
    if (Listed(visible, font.Name)) {
      show = true;
    } else if (Listed(invisible, font.Name)) {
      show = false;
    } else {
      TFontNameFilters has = FontAttributes(font);
      if (!(font.Flags & kFontPrinterOnly)) has.Exclude(fnfPrinter);
      bool attributesCollected = std::all_of(std::begin(kAttributes), std::end(kAttributes),
          [&](TFontNameFilter f) { return !has.Contains(f) || collect.Contains(f); });
      bool kindCollected = std::any_of(std::begin(kKinds), std::end(kKinds),
          [&](TFontNameFilter f) { return has.Contains(f) && collect.Contains(f); });
      bool exclusiveHeld = (exclusive.Bits() & ~has.Bits()) == 0;
      show = attributesCollected && kindCollected && exclusiveHeld;
    }
    if (show) items.push_back(font);
  }
  return items;
}

TFontNameFilters NewExclusiveFilters(TFontNameFilters current, TFontNameFilters requested) {
  for (auto kind : kKinds) {
    if (requested.Contains(kind) && !current.Contains(kind)) {
      for (auto other : kKinds)
        if (other != kind) requested.Exclude(other);
      break;
    }
  }
  return requested;
}

void AddFontNameExclusive(std::vector<std::string>& to, std::vector<std::string>& from,
                          std::string_view name) {
  std::erase_if(from, [&](const std::string& n) { return SameTextIgnoringCase(n, name); });
  if (!Listed(to, name)) to.emplace_back(name);
}

}  // namespace qz
