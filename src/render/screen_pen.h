#pragma once
// The current pen of a drawing window and the stroke drawing of the screen
// renderer: palette lookup, SetDrawPen, and the dash walk that keeps its own
// dash phase so that dashed line types stay dashed on wide pens and the
// three-dot chain is drawn at all.
#include <cstdint>

#include "platform/canvas.h"

namespace qz {

class TMDIChild;

/// Palette roles of PenPalette entries 16 to 28.
enum PaletteRole : int {
  PAL_CONSTRUCTION = 16,
  PAL_BACKGROUND = 17,
  PAL_GRID = 18,
  PAL_TITLE = 19,
  PAL_TRAP = 20,
  PAL_HIT = 21,
  PAL_PREVIEW = 22,
  PAL_BACK_PAGE = 23,
  PAL_SEEK = 24,
  PAL_CROSS_CURSOR = 25,
  PAL_PICTURE = 26,
  PAL_GROUP1 = 27,
  PAL_GROUP2 = 28,
};

/// PenPalette[index] of the settings (their defaults without a settings
/// store); black for an index outside 0-28.
platform::TColor PaletteColor(int index);

/// The 32-pixel dash pattern of a line type, walked from bit 31.
std::uint32_t DashMask(int lineType);

/// Sets the window's current pen (colour, line type, width), the canvas pen
/// and the canvas font colour. Line type 6 becomes a solid one-pixel pen of
/// at least colour 16 stored as type 0; thin display makes every width 1.
void SetDrawPen(TMDIChild& window, int colour, int lineType, int width);
/// Moves the canvas pen to (trunc x, trunc y) and restarts the dash phase.
void PenMoveTo(TMDIChild& window, double x, double y);
/// Draws to (trunc x, trunc y) with the current pen, carrying the dash phase.
void PenLineTo(TMDIChild& window, double x, double y);
/// One vertex of a window-space polyline; true when the segment to it was
/// drawn. The last vertex is shared by every window.
bool PolylineStep(TMDIChild& window, double x, double y, bool start);
/// Clips a window-space segment and draws what is left; true when drawn.
bool DrawScreenSegment(TMDIChild& window, double x1, double y1, double x2, double y2);

}  // namespace qz
