#pragma once
// Font name map: the Windows face names that drawing files and settings carry
// ("ＭＳ ゴシック", "Arial", ...) resolved to fonts installed here through
// fontconfig. The Japanese names go to the IPA fonts (fixed-pitch names to
// IPAGothic / IPAMincho, proportional ones to IPAPGothic / IPAPMincho), the
// common Latin names to DejaVu; any other name is looked up as it is, then
// through fontconfig's best match.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

struct ResolvedFont {
  bool found = false;           ///< false: no font could be found at all
  std::string family;           ///< installed family name, UTF-8 ("IPAGothic")
  std::filesystem::path file;   ///< the font file
  int face_index = 0;           ///< face inside a collection file
};

/// The installed family standing in for a Windows face name (CP932), UTF-8;
/// "" when the name is not one of the mapped Windows names.
std::string_view MappedFamily(std::string_view cp932_name);

/// Drops the remembered answers of `MappedFamily` (after a font was added).
void ForgetMappedFamilies();

/// Resolves a face name (CP932) to an installed font: the mapped family when
/// the name is a known Windows name, else a font of that family, else
/// fontconfig's best match for it (a name with Japanese characters falls
/// back to IPAGothic). Results are cached per name.
ResolvedFont ResolveFontName(std::string_view cp932_name);

/// While a family is set, every face name resolves to it (when it is
/// installed or added with AddApplicationFont): tests that compare pixels
/// draw all text with the one font they bring. "" restores the map above.
void SetFontOverride(std::string family);

}  // namespace platform
