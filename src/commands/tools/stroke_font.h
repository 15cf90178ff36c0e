#pragma once
// The built-in stroke font and the stroke-font text layouts. A glyph is a
// run of 2-byte points on a 100 x 100 cell: the first byte holds x (bits
// 0-6) and the last-point bit (7), the second y upward (bits 0-6) and the
// move bit (7: no stroke to this point). Glyphs are indexed by Shift-JIS
// code; an index without a glyph points to offset 0, a single point that
// draws nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qz {

class TCADPanel;

inline constexpr int kStrokeFontIndexCount = 10592;

/// A stroke font table: offsets per glyph index into the glyph stream.
struct StrokeFontTable {
  const std::uint32_t* Offsets = nullptr;  ///< kStrokeFontIndexCount entries
  const std::uint8_t* Glyphs = nullptr;
  std::size_t GlyphBytes = 0;
};

/// The font built into the program (data/StrokeFont).
const StrokeFontTable& BuiltInStrokeFont();

/// Glyph index of a Shift-JIS double-byte code: codes above 0xA000 are
/// lowered by 0x4000 first, then the index is code - 0x813F.
int StrokeGlyphIndex(int code);
/// Whether the code is a valid double-byte character of JIS level 0, 1 or 2.
bool StrokeCodeDrawable(int code);

struct StrokePoint {
  int X = 0, Y = 0;
  bool Move = false;
};
/// The points of the glyph at `index`; empty for an index outside the table.
/// Reading stops at the end of the stream even when no last bit came.
std::vector<StrokePoint> StrokeGlyphPoints(const StrokeFontTable& font, int index);

/// The character codes of a text (CP932) as the layouts read them: a lead
/// byte 0x81-0x9F or 0xE0-0xFF starts a double-byte code, any other byte is
/// widened to its full-width code; a lead byte at the very end ends the text.
std::vector<int> StrokeTextCodes(std::string_view text);

/// Cell size and slant of the characters.
struct StrokeCharShape {
  double Width = 3.2;
  double Height = 3.2;
  double SlantDegrees = 0;  ///< its absolute value, at most 10, is used
};

/// Panel layer of the strokes.
inline constexpr char kStrokeLayer[] = "Layer0";

/// The line layout: characters from (0, 0) along the direction `angle`
/// (degrees), `pitch` apart; strokes added to the panel as lines. Codes that
/// are not drawable keep their place empty.
void LayoutStrokeTextOnLine(TCADPanel& panel, const StrokeFontTable& font, std::string_view text,
                            const StrokeCharShape& shape, double angleDegrees, double pitch);
/// The arc layout about (0, 0): the first character at one end of the arc
/// from `startDegrees` to `endDegrees` of radius `radius`, the last at the
/// other; `inner` turns the characters' tops to the centre. False (nothing
/// added) for a text of fewer than two characters.
bool LayoutStrokeTextOnArc(TCADPanel& panel, const StrokeFontTable& font, std::string_view text,
                           const StrokeCharShape& shape, double radius, double startDegrees,
                           double endDegrees, bool inner);

}  // namespace qz
