#pragma once
// The installed-font table, read from fontconfig, with the flags that font
// lists filter on.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct FontListEntry {
  /// Face name as font lists show it, CP932: the Japanese family name where
  /// the font has one ("IPAゴシック"), else its first family name.
  std::string name;
  std::string family;          ///< the family name fontconfig matches, UTF-8
  std::filesystem::path file;  ///< file of the regular face
  bool true_type = false;      ///< scalable outline font (TrueType or OpenType/CFF)
  bool fixed_pitch = false;    ///< every glyph (or every half-width glyph) has one advance
  bool japanese = false;       ///< covers Japanese (Shift-JIS character set)
  bool alias = false;          ///< a mapped Windows name (font_map.h) standing for `family`
};

/// Every installed family once, sorted by name, followed by the mapped
/// Windows Japanese names ("ＭＳ ゴシック", ...) whose stand-ins are installed,
/// so that names stored in settings and drawings can be chosen from a list.
std::vector<FontListEntry> EnumerateFonts();

}  // namespace platform
