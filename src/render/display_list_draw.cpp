// Drawing the display list on the window's canvas: apart from the list
// itself, which the PDF writer reads without drawing anything.
#include <cmath>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/display_list.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/screen_text.h"
#include "render/view_transform.h"

namespace qz {

namespace {

bool DrawTriangle(TMDIChild& w, const tgDrawBuf& e) {
  ScreenPoint p[3];
  bool any_inside = false;
  for (int i = 0; i < 3; ++i) {
    p[i] = WorldToScreen(w, e.D[2 * i], e.D[2 * i + 1]);
    if (ClipOutcode(w, p[i].x, p[i].y) == 0) any_inside = true;
  }
  if (!any_inside) return false;
  ScreenRenderer& r = RendererOf(w);
  platform::Canvas& c = *r.Canvas;
  c.Pen.Color = PaletteColor(*r.PenColor);
  c.Brush.Style = platform::TBrushStyle::bsSolid;
  c.Brush.Color = PaletteColor(e.Kind == DB_HOLLOW_TRIANGLE ? PAL_BACKGROUND : *r.PenColor);
  const platform::TPoint pts[3] = {{Trunc(p[0].x), Trunc(p[0].y)},
                                   {Trunc(p[1].x), Trunc(p[1].y)},
                                   {Trunc(p[2].x), Trunc(p[2].y)}};
  c.Polygon(pts);
  return true;
}

bool DrawDisc(TMDIChild& w, const tgDrawBuf& e) {
  if (!(e.D[2] > 0)) return false;
  const ScreenPoint s = WorldToScreen(w, e.D[0], e.D[1]);
  const double r = e.D[2] * w.Scale * kPixelsPerMm;
  if (s.x + r < w.ClipRect[0] || s.x - r > w.ClipRect[2] || s.y + r < w.ClipRect[1] ||
      s.y - r > w.ClipRect[3])
    return false;
  ScreenRenderer& renderer = RendererOf(w);
  platform::Canvas& c = *renderer.Canvas;
  c.Pen.Color = PaletteColor(*renderer.PenColor);
  c.Brush.Style = platform::TBrushStyle::bsSolid;
  c.Brush.Color = PaletteColor(e.Kind == DB_HOLLOW_DISC ? PAL_BACKGROUND : *renderer.PenColor);
  c.Ellipse(Trunc(s.x - r), Trunc(s.y - r), Trunc(s.x + r), Trunc(s.y + r));
  return true;
}

}  // namespace

bool FlushDrawBuf(TMDIChild& window) {
  ScreenRenderer& r = RendererOf(window);
  bool visible = false;
  for (int i = 0; i < r.DrawBufCount; ++i) {
    const tgDrawBuf& e = r.DrawBuf[static_cast<std::size_t>(i)];
    SetDrawPen(window, e.Color, e.LineType, e.Width);
    bool shown = false;
    switch (e.Kind) {
      case DB_LINE: shown = DrawLine(window, e.D[0], e.D[1], e.D[2], e.D[3]); break;
      case DB_CIRCLE: shown = DrawArc(window, e.D[0], e.D[1], e.D[2], 0, kTwoPi); break;
      case DB_ARC: shown = DrawArc(window, e.D[0], e.D[1], e.D[2], e.D[3], e.D[4]); break;
      case DB_HOLLOW_TRIANGLE:
      case DB_FILLED_TRIANGLE: shown = DrawTriangle(window, e); break;
      case DB_HOLLOW_DISC:
      case DB_FILLED_DISC: shown = DrawDisc(window, e); break;
      case DB_TEXT:
        shown = DrawBufText(window, e.D[0], e.D[1], e.D[2], e.D[3], e.Text, e.Flag != 0);
        break;
      default: break;
    }
    visible = visible || shown;
  }
  return visible;
}

}  // namespace qz
