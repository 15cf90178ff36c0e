#pragma once
// The per-drawing SHX font list (text styles resolved to font files along a
// search path, with substitutions and the default font) and the text layer
// that turns one line of text into polylines and measures it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cadlib/fonts/ci_font_params.h"
#include "cadlib/base/ci_object.h"
#include "cadlib/fonts/ci_shx.h"
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// One resolved text style.
struct TciTextStyle {
  std::string FontPath;     ///< the font in use (the default font's path when not found)
  std::string BigFontPath;  ///< empty without a big font
  std::string Name;         ///< upper-cased
  double ObliqueAngle = 0;
  double WidthFactor = 0;
  uint8_t Vertical = 0;
  uint8_t UpsideDown = 0;
  uint8_t Backward = 0;
  int32_t FontIndex = -1;
  int32_t BigFontIndex = -1;
  uint8_t Found = 0;
};

/// Strings with attached fonts and an exact (case-sensitive) key index.
/// Entries are only appended, so indices never change.
class TciFontStrings {
 public:
  int Count() const { return list_.Count(); }
  int Add(const std::string& key, TciSHXFont* font);
  int IndexOf(const std::string& key) const;
  const std::string& Get(int i) const { return list_.Get(i); }
  TciSHXFont* Font(int i) const { return static_cast<TciSHXFont*>(list_.Object(i)); }
  void SetFont(int i, TciSHXFont* font) { list_.SetObject(i, font); }

 private:
  TciStringList list_;
  std::unordered_map<std::string, int> index_;
};

/// The built-in substitutions (name=value lines): fonts that drawings name
/// and that are not shipped, mapped to the fonts in the program's Fonts
/// folder. A new list starts with them; SetSubstFonts replaces them.
const TciStringList& DefaultSHXSubstitutions();

class TciSHXFontList : public TObject {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }

  /// `searchPath`: folders separated by ";" (folders that do not exist are
  /// dropped); `defaultFont`: the font used when a style's font is missing.
  TciSHXFontList(const std::string& searchPath, const std::string& defaultFont);
  ~TciSHXFontList() override;
  TciSHXFontList(const TciSHXFontList&) = delete;
  TciSHXFontList& operator=(const TciSHXFontList&) = delete;

  /// Registers a text style (an empty name: a shape style) and returns its
  /// record (owned by the list).
  TciTextStyle* AddStyle(const std::string& name, const std::string& fontName, const std::string& bigFontName,
                         bool vertical, bool upsideDown, bool backward, double obliqueAngle,
                         double widthFactor);

  TciFontStrings& GetFonts() { return Fonts_; }
  TciStringList& GetShapeFonts() { return ShapeFonts_; }
  TciStringList& GetStyles() { return Styles_; }
  TciStringList& GetSearchPath() { return SearchPath_; }
  TciStringList& GetMissedFonts() { return MissedFonts_; }
  const TciStringList& GetSubstFonts() const { return SubstFonts_; }
  const std::string& GetDefaultFontPath() const { return DefaultFontPath_; }
  const std::string& GetDefaultFontName() const { return DefaultFontName_; }
  void SetDefaultFontPath(const std::string& path) { DefaultFontPath_ = path; }
  void SetSubstFonts(const TciStringList& lines);
  TciSHXFont* GetDefaultFont() const { return DefaultFont_; }
  int AddFont(const std::string&) { return 0; }
  int AddNewFont(const std::string&) { return 0; }

 private:
  std::string Substitute(const std::string& upperName) const;
  std::string SearchFolders(const std::string& fileName) const;

  std::string DefaultFontName_;
  TciSHXFont* DefaultFont_ = nullptr;
  std::string DefaultFontPath_;
  TciFontStrings Fonts_;
  TciStringList ShapeFonts_;
  TciStringList Styles_;
  TciStringList SearchPath_;
  TciStringList MissedFonts_;
  TciStringList SubstFonts_;
};

/// Finds a shape in the fonts of the shape styles, by name when `name` is
/// not empty, else by code; `fontName` receives the font's path.
bool FindShape(TciSHXFontList* list, uint16_t& code, std::string& name, std::string& fontName);

/// The first font entry named like `name`: the whole path when it has a
/// folder, else the file name with the extension ".SHX" (case ignored).
bool FindFontEntry(const TciFontStrings& strings, const std::string& name, int& index);

// Style bits read by the text layer (the font style set).
constexpr int kSHXUnderlineBit = 1 << 2;
constexpr int kSHXOverlineBit = 1 << 3;

// ---- measuring (fills Above..Advance) ----
// A text is the byte text when it is not empty (each byte a code), else the
// UTF-16 text (each unit a code). False when the style or the fonts cannot
// be had; `params` is then untouched.
bool GetSHXTextBoxFromStyle(TciSHXFontList* list, TciTextStyle* style, const std::string& text,
                            const std::u16string& wideText, int codePage, int flag, int styleBits,
                            TciFontParams& params);
bool GetSHXTextBox(TciSHXFontList* list, const std::string& styleName, const std::string& text,
                   const std::u16string& wideText, int codePage, int flag, int styleBits, TciFontParams& params);
bool DrawSHXTextBox(TciSHXFontList* list, const std::string& fontName, const std::string& text,
                    const std::u16string& wideText, int codePage, bool vertical, int styleBits,
                    TciFontParams& params);

// ---- drawing (appends TciSHXPoint records; fills Above, Below, Left,
// Bottom, Right and Top) ----
bool GetSHXTextFromStyle(TciSHXFontList* list, TciTextStyle* style, const std::string& text,
                         const std::u16string& wideText, int codePage, int flag1, int flag2, TList* polylines,
                         int styleBits, TciFontParams& params);
bool GetSHXText(TciSHXFontList* list, const std::string& styleName, const std::string& text,
                const std::u16string& wideText, int codePage, TList* polylines, int styleBits,
                TciFontParams& params);
bool DrawSHXText(TciSHXFontList* list, const std::string& fontName, const std::string& text,
                 const std::u16string& wideText, int codePage, bool vertical, bool reserved, TList* polylines,
                 int styleBits, TciFontParams& params);

/// The points an SHX drawing gives (TciSHXPoint records) as polylines in
/// font units: a pen-up point starts a new one, a bulge ending at a point
/// becomes chords of at most a 32nd of a turn. The records stay the caller's.
std::vector<std::vector<TF2DPoint>> SHXPointsToLines(const TList& points);

/// The style's font (with an empty fontName) or the named font is a Unicode
/// SHX font; the font is loaded and registered when needed.
bool IsUnicodeSHX(TciSHXFontList* list, TciTextStyle* style, const std::string& fontName);

}  // namespace cadlib
