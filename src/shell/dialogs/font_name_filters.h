#pragma once
// The filter rules of the font-name boxes (TFontNameComboBox): which
// entries of the installed-font list a box shows for its filter sets and
// its lists of names always or never shown. No window needed.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// Bits 0-3: the font's kind; bits 4-8: its attributes.
enum TFontNameFilter {
  fnfDevice = 0,
  fnfVector = 1,
  fnfRaster = 2,
  fnfTrueType = 3,
  fnfPrinter = 4,
  fnfSymbolFont = 5,
  fnfJapanese = 6,
  fnfFixedPitch = 7,
  fnfLyingFont = 8,  // vertical font, name beginning with "@"
};

// A set of TFontNameFilter.
class TFontNameFilters {
 public:
  constexpr TFontNameFilters() = default;
  constexpr TFontNameFilters(std::initializer_list<TFontNameFilter> filters) {
    for (auto f : filters) bits_ |= Bit(f);
  }
  constexpr bool Contains(TFontNameFilter f) const { return (bits_ & Bit(f)) != 0; }
  constexpr void Include(TFontNameFilter f) { bits_ |= Bit(f); }
  constexpr void Exclude(TFontNameFilter f) { bits_ &= static_cast<uint16_t>(~Bit(f)); }
  constexpr uint16_t Bits() const { return bits_; }
  constexpr bool operator==(const TFontNameFilters&) const = default;

  /// Every filter but fnfLyingFont: the default collect set.
  static constexpr TFontNameFilters AllButLying() {
    TFontNameFilters s;
    s.bits_ = 0x1FF & ~Bit(fnfLyingFont);
    return s;
  }

 private:
  static constexpr uint16_t Bit(TFontNameFilter f) { return static_cast<uint16_t>(1u << f); }
  uint16_t bits_ = 0;
};

// Flag word bits of a font-list entry.
enum : uint32_t {
  kFontTypeRaster = 1,
  kFontTypeDevice = 2,
  kFontTypeTrueType = 4,
  kFontVector = 0x200,
  kFontFixedPitch = 0x400,
  kFontPrinterOnly = 0x800,
  kFontOnPrinter = 0x80000000u,
};

// One installed font family: its name (CP932) and flag word (font type in
// bits 0-2, character set in bits 16-23, and the bits above).
struct TFontListEntry {
  std::string Name;
  uint32_t Flags = 0;
};

/// The filter set of a font-list entry.
TFontNameFilters FontAttributes(const TFontListEntry& font);

/// The entries of `fontList` (in its order) that a box shows: a name in
/// `visible` always, else not when in `invisible`, else when every
/// attribute it has is collected, one of its kinds is collected and it has
/// every exclusive filter (fnfPrinter counts only for printer-only fonts).
/// Names compare ignoring ASCII case.
std::vector<TFontListEntry> FillFontList(const std::vector<TFontListEntry>& fontList,
                                         const std::vector<std::string>& visible,
                                         const std::vector<std::string>& invisible,
                                         TFontNameFilters collect, TFontNameFilters exclusive);

/// The exclusive set after writing `requested` over `current`: when it adds
/// a kind (device, vector, raster, TrueType) that `current` lacked, only
/// that kind stays of the four.
TFontNameFilters NewExclusiveFilters(TFontNameFilters current, TFontNameFilters requested);

/// Adds `name` to `to` and removes it from `from` (the always and never
/// shown lists exclude each other).
void AddFontNameExclusive(std::vector<std::string>& to, std::vector<std::string>& from,
                          std::string_view name);

}  // namespace qz
