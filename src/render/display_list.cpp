#include "render/display_list.h"

#include <cmath>

#include "document/geometry.h"
#include "document/mdi_child.h"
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

void ClearDrawBuf(TMDIChild& window) { RendererOf(window).DrawBufCount = 0; }

void AddDrawBuf(TMDIChild& window, int kind, const std::array<double, 8>& d,
                std::string_view text, std::uint8_t flag) {
  ScreenRenderer& r = RendererOf(window);
  if (r.DrawBufCount >= kDrawBufLimit) return;
  tgDrawBuf& e = r.DrawBuf[static_cast<std::size_t>(r.DrawBufCount)];
  e.Kind = static_cast<std::uint8_t>(kind);
  e.Color = static_cast<std::uint8_t>(*r.PenColor);
  e.LineType = static_cast<std::uint8_t>(*r.PenLineType);
  e.Width = static_cast<std::uint8_t>(*r.PenWidth);
  e.D = d;
  if (kind > DB_ARC) {
    e.Text.assign(text);
    e.Flag = flag;
  }
  ++r.DrawBufCount;
}

int DrawBufCount(const TMDIChild& window) { return RendererOf(window).DrawBufCount; }

const tgDrawBuf& DrawBufEntry(const TMDIChild& window, int i) {
  return RendererOf(window).DrawBuf[static_cast<std::size_t>(i)];
}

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
