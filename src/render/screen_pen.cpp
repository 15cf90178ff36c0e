#include "render/screen_pen.h"

#include <cmath>
#include <cstdlib>

#include "document/mdi_child.h"
#include "render/render_state.h"
#include "render/view_transform.h"
#include "appstate/settings_state.h"

namespace qz {

namespace {

// Longest run the dash walk steps pixel by pixel. Longer strokes only
// happen for segments reaching far outside the window; they are drawn as
// one straight stroke rather than walked for minutes.
constexpr int kLongestWalk = 1 << 16;

platform::TPenStyle StyleOf(int lineType) {
  switch (lineType) {
    case 1: return platform::TPenStyle::psDash;
    case 2: return platform::TPenStyle::psDot;
    case 3: return platform::TPenStyle::psDashDot;
    case 4: return platform::TPenStyle::psDashDotDot;
    default: return platform::TPenStyle::psSolid;
  }
}

bool MaskBit(std::uint32_t mask, std::int32_t count) {
  return (mask >> (31 - (count & 31))) & 1u;
}

}  // namespace

platform::TColor PaletteColor(int index) {
  if (index < 0 || index > 28) return platform::clBlack;
  return static_cast<platform::TColor>(Settings().PenPalette[index]) & 0xFFFFFF;
}

std::uint32_t DashMask(int lineType) {
  switch (lineType) {
    case 1: return 0xFFF0FFF0u;
    case 2: return 0xF000F000u;
    case 3: return 0xFFF0F0FFu;
    case 4: return 0xFFF0F0F0u;
    case 5: return 0x7FFC6318u;
    default: return 0xFFFFFFFFu;
  }
}

void SetDrawPen(TMDIChild& window, int colour, int lineType, int width) {
  ScreenRenderer& r = RendererOf(window);
  platform::Canvas& c = *r.Canvas;
  if (lineType == 6) {
    *r.PenColor = colour < PAL_CONSTRUCTION ? PAL_CONSTRUCTION : colour;
    *r.PenLineType = 0;
    *r.PenWidth = 1;
    c.Pen.Style = platform::TPenStyle::psSolid;
    c.Pen.Width = 1;
    c.Pen.Color = PaletteColor(*r.PenColor);
    return;
  }
  *r.PenColor = colour;
  *r.PenLineType = lineType;
  *r.PenWidth = MainScreenSwitches().ThinDisplay ? 1 : width;
  c.Pen.Style = lineType < 5 ? StyleOf(lineType) : platform::TPenStyle::psSolid;
  c.Pen.Width = *r.PenWidth;
  c.Pen.Color = PaletteColor(colour);
  c.Font.Color = c.Pen.Color;
}

void PenMoveTo(TMDIChild& window, double x, double y) {
  ScreenRenderer& r = RendererOf(window);
  r.Canvas->MoveTo(Trunc(x), Trunc(y));
  r.DashCount = 0;
  r.PenDown = 0;
}

void PenLineTo(TMDIChild& window, double x, double y) {
  ScreenRenderer& r = RendererOf(window);
  platform::Canvas& c = *r.Canvas;
  const int ex = Trunc(x), ey = Trunc(y);
  const int line_type = *r.PenLineType;
  if ((line_type != 5 && *r.PenWidth == 1) || line_type == 0) {
    c.LineTo(ex, ey);
    return;
  }
  const std::uint32_t mask = DashMask(line_type);
  const platform::TPoint start = c.PenPos();
  if (start.x == ex && start.y == ey) return;
  const int sx = start.x < x ? 1 : -1;
  const int sy = start.y < y ? 1 : -1;
  const int dx = std::abs(Trunc(x - start.x));
  const int dy = std::abs(Trunc(y - start.y));
  if (dx > kLongestWalk || dy > kLongestWalk) {
    c.LineTo(ex, ey);
    return;
  }
  int px = start.x, py = start.y;
  auto visit = [&](int vx, int vy) {
    if (!MaskBit(mask, r.DashCount)) {
      r.PenDown = 0;
    } else if (!r.PenDown) {
      c.MoveTo(vx, vy);
      r.PenDown = 1;
    } else if (!MaskBit(mask, r.DashCount + 1)) {
      c.LineTo(vx, vy);
    }
    ++r.DashCount;
  };
  if (dx > dy) {
    int err = dx >> 1;
    for (int i = 0; i < dx; ++i) {
      visit(px, py);
      err += dy;
      if (err > dx) {
        err -= dx;
        py += sy;
      }
      px += sx;
    }
  } else {
    int err = dy >> 1;
    for (int i = 0; i < dy; ++i) {
      visit(px, py);
      err += dx;
      if (err > dy) {
        err -= dy;
        px += sx;
      }
      py += sy;
    }
  }
  if (r.PenDown)
    c.LineTo(ex, ey);
  else
    c.MoveTo(ex, ey);
}

bool PolylineStep(TMDIChild& window, double x, double y, bool start) {
  thread_local double last_x = 0, last_y = 0;
  if (start) {
    last_x = x;
    last_y = y;
    PenMoveTo(window, x, y);
    return false;
  }
  const bool drawn = (ClipOutcode(window, last_x, last_y) & ClipOutcode(window, x, y)) == 0;
  if (drawn)
    PenLineTo(window, x, y);
  else
    PenMoveTo(window, x, y);
  last_x = x;
  last_y = y;
  return drawn;
}

bool DrawScreenSegment(TMDIChild& window, double x1, double y1, double x2, double y2) {
  if (!ClipLine(window, x1, y1, x2, y2)) return false;
  PenMoveTo(window, x1, y1);
  PenLineTo(window, x2, y2);
  return true;
}

}  // namespace qz
