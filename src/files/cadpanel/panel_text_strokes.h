#pragma once
// TrueType text to strokes: the glyph outlines of a font (through the
// platform's FreeType layer), their line, quadratic and cubic pieces cut
// into chords, added to a TCADPanel as line entities along a base line.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/font_spec.h"

namespace platform {
struct GlyphOutline;
class OutlineFont;
}

namespace qz {

class TCADPanel;

/// One stroke of a glyph, in glyph units (the outline at the size 1024
/// points on a 96-pixel-per-inch screen, y upward, rounded to the nearest
/// integer with ties to even).
struct TStroke {
  std::int32_t Contour = 0;
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TStrokeRect {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TStrokeCollection {
 public:
  std::vector<TStroke> Items;
  int Count() const { return static_cast<int>(Items.size()); }
  /// Left = least x, Right = greatest x, Top = least y, Bottom = greatest y
  /// of all stroke ends; all 0 when empty.
  TStrokeRect BoundingRect() const;
};

/// The panel's TrueType settings; the setters ignore values outside their ranges.
class TPanelTrueType {
 public:
  platform::FontSpec TTFont{"Arial", 28, 0, 0};
  int Precision() const { return precision_; }
  int TTInterval() const { return interval_; }
  int TTXfac() const { return xfac_; }
  int TTYfac() const { return yfac_; }
  void SetPrecision(int v) { if (v >= 1 && v <= 10) precision_ = v; }
  void SetTTInterval(int v) { if (v >= 50 && v <= 150) interval_ = v; }
  void SetTTXfac(int v) { if (v >= 50 && v <= 150) xfac_ = v; }
  void SetTTYfac(int v) { if (v >= 50 && v <= 150) yfac_ = v; }

 private:
  int precision_ = 5, interval_ = 120, xfac_ = 100, yfac_ = 100;
};

/// Em size in glyph units of a font at 1024 points on the screen.
inline constexpr double kGlyphEm = 1024.0 * 96.0 / 72.0;

/// The strokes of an outline (already in glyph units): lines as they are,
/// each quadratic and cubic piece cut into `precision` chords; strokes
/// between equal points are left out, and each contour is closed back to
/// its start unless it ends there.
TStrokeCollection OutlineToStrokes(const platform::GlyphOutline& outline, int precision);

/// The strokes of one character, or nothing when the font has no outline
/// for it (a blank has none either).
std::optional<TStrokeCollection> GlyphToStrokes(const platform::OutlineFont& font, char32_t code,
                                                int precision);

/// Adds the strokes of `text` (UTF-16) to the panel as lines (line type 0,
/// width 1, colour 0, layer "0") from x = 0 on the base line y = 0. A glyph
/// keeps its left bearing in its cell; the next one starts TTInterval
/// percent of its outline's width (times TTXfac) further on. A blank
/// advances by its advance width the same way. A character the font lacks
/// ends the text there. Returns the number of characters converted.
int TextToStrokes(TCADPanel& panel, const TPanelTrueType& tt, std::u16string_view text);

}  // namespace qz
