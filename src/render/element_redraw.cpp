#include "render/element_redraw.h"

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "render/render_state.h"
#include "render/screen_image.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/screen_text.h"

namespace qz {

namespace {

// A string of the table as it lies there ("" for an index outside it): the
// repaint reads one or two per text, with no copy of each.
std::string_view StringAt(const TMDIChild& window, std::int32_t index) {
  if (index < 0 || index >= window.StringCount) return {};
  return window.Strings[static_cast<std::size_t>(index)];
}

}  // namespace

int DrawElementShape(TMDIChild& window, const tgDrawBase& e) {
  bool shown = false;
  switch (e.Kind) {
    case EK_POINT: shown = DrawPointMark(window, e.Point.X, e.Point.Y); break;
    case EK_LINE: shown = DrawLine(window, e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2); break;
    case EK_CIRCLE: shown = DrawArc(window, e.Arc.Cx, e.Arc.Cy, e.Arc.R, 0, kTwoPi); break;
    case EK_ARC:
      shown = DrawArc(window, e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle);
      break;
    case EK_SYMBOL:
      ExpandSymbol(window, e.Symbol.X, e.Symbol.Y, e.Symbol.Angle, e.Symbol.Scale,
                   window.ElementString(e.Str1), false);
      shown = FlushDrawBuf(window);
      break;
    case EK_ELLIPSE:
      shown = DrawEllipse(window, e.Ellipse.Cx, e.Ellipse.Cy, e.Ellipse.Rotation,
                          e.Ellipse.LengthX, e.Ellipse.LengthY, e.Ellipse.StartParam,
                          e.Ellipse.EndParam);
      break;
    case EK_CURVE:
      shown = DrawCurveElement(window, e.Curve.Block, e.Curve.Count, e.Curve.Closed != 0);
      break;
    case EK_HATCH: shown = DrawHatchElement(window, e.Hatch.Block); break;
    case EK_TEXT:
      shown = DrawTextElement(window, e.Text.X, e.Text.Y, e.Text.Angle, e.Text.Size,
                              StringAt(window, e.Str1), StringAt(window, e.Str2),
                              e.Text.Slant != 0);
      break;
    case EK_MULTI_TEXT:
      shown = DrawMultiTextElement(window, e.MultiText.X, e.MultiText.Y, e.MultiText.Angle,
                                   e.MultiText.Size, StringAt(window, e.Str1),
                                   StringAt(window, e.Str2), e.MultiText.LongestLine,
                                   e.MultiText.LineCount, e.MultiText.Align,
                                   e.MultiText.Slant != 0);
      break;
    case EK_IMAGE:
      shown = DrawImageElement(window, e.Image.X1, e.Image.Y1, e.Image.X2, e.Image.Y2,
                               e.Image.WidthPx, e.Image.HeightPx, window.ElementString(e.Str1));
      break;
    default:
      if (!ExpandElement(window, e)) return -1;
      shown = FlushDrawBuf(window);
      break;
  }
  return shown ? 1 : 0;
}

namespace {

// The highlight pen: solid, in `colour`, one pixel wider than the element.
void SetHighlightPen(TMDIChild& window, platform::Canvas& c, const tgDrawBase& e, int colour) {
  ScreenRenderer& r = RendererOf(window);
  *r.PenColor = colour;
  *r.PenLineType = 0;
  *r.PenWidth = e.Width + 1;
  c.Pen.Style = platform::TPenStyle::psSolid;
  c.Pen.Width = *r.PenWidth;
  c.Pen.Color = PaletteColor(colour);
  c.Font.Color = c.Pen.Color;
}

}  // namespace

void RedrawElement(TMDIChild& window, int index, int colour, bool highlight) {
  if (index < 0 || index >= window.ElementCount) return;
  tgDrawBase& e = window.Elements[static_cast<std::size_t>(index)];
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen.Mode = platform::TPenMode::pmCopy;
  if (highlight) {
    SetHighlightPen(window, c, e, colour);
  } else {
    // A highlight is one pixel wider than the element's own pen: its rim is
    // cleared first, so that neither taking a highlight away nor erasing a
    // highlighted element leaves it on screen. Only what the element draws
    // is cleared: a text's glyphs, not its cells, so the lines under it stay.
    SetHighlightPen(window, c, e, PAL_BACKGROUND);
    ScreenRenderer& r = RendererOf(window);
    r.ErasingRim = true;
    DrawElementShape(window, e);
    r.ErasingRim = false;
    if (colour != PAL_BACKGROUND && colour != PAL_HIT && e.Trapped) colour = PAL_TRAP;
    SetDrawPen(window, colour, e.LineType, e.Width);
    // A redrawn element may have changed: the pick search places it anew.
    window.PickGrid.MarkChanged(index);
  }
  const int shown = DrawElementShape(window, e);
  if (shown >= 0) e.Shown = static_cast<std::uint8_t>(shown);
}

}  // namespace qz
