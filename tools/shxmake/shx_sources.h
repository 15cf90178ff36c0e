#pragma once
// Sources of SHX fonts for the font generator and its tests: shape source
// text (.shp), Hershey fonts (.jhf), and the conversions that turn them and
// an existing Unicode font into shape files through the library's SHX
// writer.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cadlib/fonts/ci_shx.h"

namespace shxmake {

// ---- shape source (.shp) ----

struct ShpShape {
  uint16_t code = 0;
  std::string name;
  std::vector<uint8_t> bytes;  ///< the shape bytes, ending with 0
  int declared = 0;            ///< byte count the header line gives
};

struct ShpSource {
  enum Kind { kShapes, kUnifont, kBigfont } kind = kShapes;
  std::vector<ShpShape> shapes;  ///< in source order (a *UNIFONT descriptor as code 0)
  std::vector<std::pair<uint16_t, uint16_t>> ranges;  ///< *BIGFONT escape ranges
};

/// Parses shape source text: "*code,bytes,name" header lines (a code or
/// number with a leading 0 is hexadecimal), byte lists separated by commas
/// (parentheses ignored, negative numbers as signed bytes), ";" comments.
/// False with `error` on a malformed line or a byte count that differs from
/// the header's.
bool ParseShp(std::string_view text, ShpSource& out, std::string* error);

/// Adds every shape of a source to a font in source order.
void AddShpShapes(const ShpSource& src, cadlib::TciSHXFont& font);

// ---- Hershey fonts (.jhf) ----

struct HersheyGlyph {
  int left = 0, right = 0;  ///< horizontal bounds
  /// Pen-down runs of points, Hershey coordinates (y downward).
  std::vector<std::vector<std::pair<int, int>>> strokes;
};

/// Reads a Hershey font file; glyph i is character code 32 + i.
bool ReadHershey(std::string_view text, std::vector<HersheyGlyph>& out, std::string* error);

/// Hershey to shape coordinates: the glyph's left bound at x 0, the
/// baseline (Hershey y 9) at y 0, y upward.
inline double HersheyX(const HersheyGlyph& g, int x) { return x - g.left; }
inline double HersheyY(int y) { return 9 - y; }
/// Height above the baseline and depth below it, in shape units.
constexpr int kHersheyAbove = 21;
constexpr int kHersheyBelow = 7;

/// A text font ("AutoCAD-86 shapes 1.1") from Hershey glyphs: the
/// descriptor, a line feed (10), the glyphs at 32.. (the Roman Simplex
/// font's 96th glyph, a small circle, is the degree sign 127), and the
/// plus-minus (128) and diameter (129) signs.
void HersheyToFont(const std::vector<HersheyGlyph>& glyphs, const std::string& fontName,
                   cadlib::TciSHXFont& font);

/// The interpreter points of a shape as a fresh list (owned by the caller,
/// freed with SHXFreePoly).
cadlib::TList* ShapePoints(cadlib::TciSHXFont& font, uint16_t code);

/// A Japanese big font (Shift-JIS codes, escape ranges 0x81-0x9F and
/// 0xE0-0xFC) from a loaded Unicode font: every character that has a
/// two-byte Shift-JIS code is run through the interpreter and written again
/// as polylines. Written as "AutoCAD-86 bigfont 1.0"; the result is the
/// number of characters, -1 when the file cannot be written.
int WriteBigFontFromUnicode(cadlib::TciSHXFont& unifont, const std::string& fontName,
                            const std::string& fileName);

}  // namespace shxmake
