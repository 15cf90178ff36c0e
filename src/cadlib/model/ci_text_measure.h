#pragma once
// Measuring texts in their own fonts: SHX fonts of a font list and the
// TrueType faces of the platform (the text's box, the layout of
// multi-line texts).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "cadlib/model/ci_mtext_layout.h"

namespace cadlib {

class TciDXFConverter;
class TciDXFStyle;
class TciSHXFontList;
class TciTextGlyph;
struct TciTextStyle;
struct TciFontParams;

/// Measures runs: a TrueType face by its glyphs' advances, an SHX font
/// through the font list (a font the list cannot find is its default
/// font). Without a font list, or when neither font can draw the text, the
/// estimate without fonts answers.
class TciFontMeasurer {
 public:
  explicit TciFontMeasurer(TciSHXFontList* fonts);
  ~TciFontMeasurer();
  TciFontMeasurer(const TciFontMeasurer&) = delete;
  TciFontMeasurer& operator=(const TciFontMeasurer&) = delete;
  TciRunMetrics Measure(const TciMTextFormat& format, const std::string& text);
  /// The measurer as the layout takes it (refers to this object).
  TciRunMeasurer AsMeasurer() {
    return [this](const TciMTextFormat& f, const std::string& t) { return Measure(f, t); };
  }
  TciSHXFontList* Fonts() const { return fonts_; }

 private:
  bool MeasureTrueType(const std::string& face, const std::u16string& text, TciRunMetrics& out);
  bool MeasureSHX(const std::string& font, const std::u16string& text, TciRunMetrics& out);
  TciSHXFontList* fonts_;
  std::map<std::string, std::unique_ptr<TciTextGlyph>> faces_;
  std::map<std::string, TciTextStyle*> styles_;
};

/// The base format of a text style: its SHX font (without ".shx") or its
/// TrueType face, its width factor and oblique angle, at `height`.
TciMTextFormat FormatOfStyle(const TciDXFStyle* style, double height);

/// The base format of a tolerance: the text style and text height (times
/// the overall scale) of its dimension style, STANDARD's font and the
/// header's text height without one; its own height when it has one.
TciMTextFormat ToleranceFormat(TciDXFConverter* conv, const class TciDXFTolerance& tolerance);

/// What a text's codes are read as besides the "%%" codes (bits).
enum TciTextCodes : uint8_t {
  /// "\U+XXXX" (four hexadecimal digits, a wrong digit counting as 0) and
  /// "\M+NHHLL" (the double-byte character HHLL of code page kind N, see
  /// `GetMultibyteSymbol`; dropped when it converts to nothing) as their
  /// characters, any case; an escape cut short by the end of the text is
  /// dropped with it. Single-line texts have these; the runs of multi-line
  /// texts come decoded from their parser.
  tcEscapes = 1,
  /// Codes a drawing being imported cannot show: "%%127" and "%%179"
  /// become "?", "%%220" "U".
  tcCheckUnicode = 2,
};

/// The drawing's text codes: "%%d", "%%p", "%%c" as their characters,
/// "%%u", "%%o" (under- and overline switches) dropped, "%%%" a percent
/// sign, "%%nnn" the character of that number; with `codes` also the
/// codes above, all in one pass (a decoded character is never read as
/// part of a code again).
std::u16string ReplaceTextCodes(const std::u16string& s, uint8_t codes = 0);

/// True when the face draws the character (it has a glyph with ink).
bool FaceDraws(TciTextGlyph* face, char16_t c);

/// The part of an SHX run's ink above its nominal height, in heights (0
/// when nothing rises above it).
double RiseOf(const TciFontParams& params);

/// True when the text holds a "\U+" or "\M+" escape (any case).
bool HasTextEscapes(const std::string& text);

/// Where a TrueType face lacks the empty-set sign U+2205 (what "%%c"
/// stands for), the text takes U+00D8 for it; `hasGlyph` answers whether
/// the face draws a character.
void SubstituteMissingDiameter(std::u16string& text, const std::function<bool(char16_t)>& hasGlyph);

/// UTF-8 to UTF-16, as every text is read for a font (measured or drawn):
/// a byte that starts no valid sequence (a stray or missing continuation,
/// a longer form than needed, a surrogate half, past U+10FFFF) counts as
/// the character of its own value, so single-byte text kept in a drawing
/// that says UTF-8 keeps its letters.
std::u16string Utf8ToWide(const std::string& text);

/// A text's characters for a font: `Utf8ToWide`, then its codes replaced
/// as above.
std::u16string TextForFont(const std::string& text, uint8_t codes = 0);

/// A text as its drawing stores it (`utf8`: the texts of 2007 and later;
/// else the system page, ASCII read as it is) to the characters for a font,
/// its codes replaced as above.
std::u16string StoredTextForFont(const std::string& text, bool utf8, uint8_t codes);

/// The same characters as a measurer takes its text: UTF-8 in which no
/// code is left to replace (a percent sign as "%%%").
std::string StoredTextForMeasure(const std::string& text, bool utf8, uint8_t codes);

/// The codes a single-line text of the drawing is read with: its escapes,
/// and the replacements of a drawing being imported.
uint8_t SingleLineTextCodes(const TciDXFConverter* conv);

/// Measures every text, attribute and multi-line text of the drawing's
/// blocks and spaces (and the attributes of inserts) in its style's font.
void MeasureTexts(TciDXFConverter* conv, TciSHXFontList* fonts);

}  // namespace cadlib
