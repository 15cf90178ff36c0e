#pragma once
// Installed fonts: the table that goes from a font file named in a drawing
// ("arial.ttf") to the face name the platform knows and back, font types by
// extension, face names split into name and style, and glyph probes. The
// table is built once from the platform's installed-font list (its face
// names read from the files' naming tables where they have one) and the
// usual Windows font files of the faces the platform's font map stands in
// for.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/base/ci_mv_font.h"
#include "cadlib/base/ci_object.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {

enum TciFontType : uint8_t { ftUndefined, ftTTF, ftTTC, ftFON, ftSHX, ftDFT };
/// A set of TciFontType (bit n for value n).
using TciFontTypes = uint8_t;
constexpr TciFontTypes ftBit(TciFontType t) { return TciFontTypes(1u << t); }

class TciTableFonts : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  /// Fills the table once; later calls do nothing.
  void AddFonts();
  /// Adds one font file under the face name read from it (`valueName` when
  /// the file gives none), cut before " (" and trimmed, at Names[index];
  /// index advances past the entries added.
  bool AddFontFilesInfo(int& index, const std::string& valueName, const std::string& fileName);
  void Sort();
  std::string GetFileName(const std::string& fontName);
  std::string GetFontName(const std::string& fileName);
  TciFontType GetFontType(const std::string& fontName);
  int Count() const { return int(Names_.size()); }
  const std::vector<std::string>& Names() const { return Names_; }
  const std::vector<std::string>& Files() const { return Files_; }

 private:
  void EnsureLoaded();
  void SetFile(int index, const std::string& file);
  int Lookup(const std::vector<int>& order, const std::vector<std::string>& keys, const std::string& key) const;

  /// GetFontName before the table is filled: the name the table would give.
  std::string FontNameOfFile(const std::string& fileName);

  bool Loaded_ = false;
  bool Listed_ = false;
  std::vector<std::pair<std::string, std::string>> ListedFonts_;  ///< installed faces: name, file
  std::map<std::string, std::string> FontNameByFile_;             ///< answers of FontNameOfFile
  std::vector<std::string> Names_;  ///< face name of entry i
  std::vector<std::string> Files_;  ///< file name (no folder) of entry i
  std::vector<TciFontType> Types_;  ///< its type by extension
  std::vector<int> NameOrder_;
  std::vector<int> FileOrder_;
};

/// The process-wide table.
TciTableFonts& GlobalTableFonts();

/// The full font name (name id 4) of a TrueType file's naming table, CP932;
/// US English preferred, then language 0. Empty when the file is not a
/// TrueType 1.0 file or has no usable record.
std::string ReadTTFFullName(const std::string& fileName);

std::string GetFileNameByFontName(const std::string& name);
std::string GetFontNameByFileName(const std::string& fileName);
TciFontType GetFontTypeByFontName(const std::string& name);
TciFontType GetFontTypeByFileNameExt(const std::string& fileName);
bool IsNotTTFFont(const std::string& name);
/// The name before " Bold", " Italic" or "  (" (a " Bold" after "  ("
/// does not count).
std::string GetFontNameWithoutStyle(const std::string& name);
TmvFontStyles GetFontStyleByFontName(const std::string& name);
/// name followed by the decimal style number (the glyph-cache key).
std::string GetFontIdByNameAndStyle(const std::string& name, TmvFontStyles style);
std::string GetNameOfFont(const TmvFont& font);
/// The types an installed face has ({ftUndefined} when it is not installed).
/// The installed font families as an XML document (built once): a root
/// "Fonts" (version="1.0"), a "FullName" per family (name) and under it a
/// "FaceName" per face (name, Style, CharSet, FontType, FontFlags, Script).
const TciParser& FontFamilyDocument();
TciFontTypes GetFontTypeEx(const std::string& faceName);
/// -1: not installed; 1: TrueType (or OpenType); 0: raster only.
int IsSystemNotRasterFontEx(const std::string& faceName);
/// Some installed family whose name occurs in `name` is not a raster font.
bool IsSystemNotRasterFont(const std::string& name);
/// Installed faces under their names with the object FontFlags + FontType
/// x 2^24 (FontType 4: TrueType, 1: raster); a name already listed gets
/// the value or-ed in.
void FindGDIFonts(TciStringList& strings, bool firstFaceOnly);
/// The font has its own glyph for the code (Unicode).
bool SymbolExistFont(const TmvFont& font, uint32_t code);
bool SymbolExistFontName(const std::string& name, uint32_t code);
/// Swaps the two bytes of each 16-bit word (length div 2 words).
void SwapBufferOfBytes(void* buffer, int length);
/// Frees every non-null object of the list, then the list.
void FreeListHasNil(TList*& list);

}  // namespace cadlib
