#pragma once
// Measuring texts in their own fonts: SHX fonts of a font list and the
// TrueType faces of the platform (the text's box, the layout of
// multi-line texts).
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

/// The drawing's text codes: "%%d", "%%p", "%%c" as their characters,
/// "%%u", "%%o" (under- and overline switches) dropped, "%%%" a percent
/// sign, "%%nnn" the character of that number.
std::u16string ReplaceTextCodes(const std::u16string& s);

/// UTF-8 to UTF-16, as every text is read for a font (measured or drawn):
/// a byte that starts no valid sequence (a stray or missing continuation,
/// a longer form than needed, a surrogate half, past U+10FFFF) counts as
/// the character of its own value, so single-byte text kept in a drawing
/// that says UTF-8 keeps its letters.
std::u16string Utf8ToWide(const std::string& text);

/// A text's characters for a font: `Utf8ToWide`, then its codes replaced
/// as above.
std::u16string TextForFont(const std::string& text);

/// Measures every text, attribute and multi-line text of the drawing's
/// blocks and spaces (and the attributes of inserts) in its style's font.
void MeasureTexts(TciDXFConverter* conv, TciSHXFontList* fonts);

}  // namespace cadlib
