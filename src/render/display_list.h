#pragma once
// The display list: the primitives one complex element expands into
// (lines, circles, arcs, filled triangles and discs, one-line texts). An
// expansion clears the window's list and fills it; the screen, the printer,
// the PDF and DXF writers, hit testing and the previews then read it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

class TMDIChild;

/// Primitive kinds of a display-list entry.
enum DrawBufKind : std::uint8_t {
  DB_LINE = 1,             ///< d0,d1 start; d2,d3 end
  DB_CIRCLE = 2,           ///< d0,d1 centre; d2 radius
  DB_ARC = 3,              ///< d0,d1 centre; d2 radius; d3 start; d4 end (counter-clockwise)
  DB_HOLLOW_TRIANGLE = 10, ///< three vertices, filled with the background
  DB_FILLED_TRIANGLE = 11, ///< three vertices, filled with the pen colour
  DB_HOLLOW_DISC = 12,     ///< d0,d1 centre; d2 radius, filled with the background
  DB_FILLED_DISC = 13,     ///< d0,d1 centre; d2 radius, filled with the pen colour
  DB_TEXT = 20,            ///< d0,d1 left end of the bottom edge; d2 angle; d3 size (paper mm)
};

/// One display-list primitive. Geometry in drawing millimetres, angles in radians.
struct tgDrawBuf {
  std::uint8_t Kind = 0;
  std::uint8_t Color = 0;     ///< palette index, copied from the current pen
  std::uint8_t LineType = 0;  ///< copied from the current pen
  std::uint8_t Width = 0;     ///< copied from the current pen
  std::string Text;           ///< kind 20 only (CP932)
  std::uint8_t Flag = 0;      ///< kind 20: italic when non-zero
  std::array<double, 8> D{};  ///< d6 and d7 are carried but never read
};

/// Slots of a window's list, and the most entries ever used.
inline constexpr int kDrawBufSlots = 3000;
inline constexpr int kDrawBufLimit = 2999;

/// Empties the list (the slots keep their old contents).
void ClearDrawBuf(TMDIChild& window);
/// Appends an entry with the window's current pen colour, line type and
/// width. Dropped silently when 2,999 entries are held. Kinds 1-3 leave the
/// slot's text and flag as they were; an empty text is stored as "".
void AddDrawBuf(TMDIChild& window, int kind, const std::array<double, 8>& d,
                std::string_view text = {}, std::uint8_t flag = 0);
/// Entries in use.
int DrawBufCount(const TMDIChild& window);
/// Entry i (0 <= i < DrawBufCount).
const tgDrawBuf& DrawBufEntry(const TMDIChild& window, int i);
/// Draws every entry in order on the window's current canvas, each with its
/// own pen; true when any entry was visible. The list is left as it is.
bool FlushDrawBuf(TMDIChild& window);

}  // namespace qz
