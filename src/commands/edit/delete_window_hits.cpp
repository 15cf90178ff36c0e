#include "commands/edit/delete_window_hits.h"

#include <algorithm>
#include <cmath>

#include "document/mdi_child.h"
#include "render/display_list.h"
#include "render/element_expansions.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

constexpr double kSampleStep = 0.087;
constexpr double kFullTurn = 6.283185307179586;
// A full turn holds 73 samples; an arc wider than a turn (or a damaged
// angle) adds nothing new past that many.
constexpr int kMaxArcSamples = 74;

struct Window {
  double l, b, r, t;
  bool Holds(double x, double y) const {
    return RectOutcode(TClipRect{l, t, r, b}, x, y) == 0;
  }
  bool Touches(double x1, double y1, double x2, double y2) const {
    return SegmentTouchesRect(TClipRect{l, t, r, b}, x1, y1, x2, y2) != 0;
  }
};

bool CircleSampled(const Window& w, double cx, double cy, double r) {
  for (double a = 0.0; a < kFullTurn; a += kSampleStep)
    if (w.Holds(cx + r * std::cos(a), cy + r * std::sin(a))) return true;
  return false;
}

bool ArcSampled(const Window& w, double cx, double cy, double r, double start, double end) {
  double a = start;
  for (int n = 0; n < kMaxArcSamples; ++n) {
    if (w.Holds(cx + r * std::cos(a), cy + r * std::sin(a))) return true;
    a += kSampleStep;
    if (!(a < end)) break;
  }
  return false;
}

bool MultiTextCorner(const TMDIChild& window, const tgDrawBase& e, const Window& w) {
  double dimScale = 1.0;
  if (window.CurrentPage >= 0 && static_cast<std::size_t>(window.CurrentPage) < window.Pages.size())
    dimScale = window.Pages[static_cast<std::size_t>(window.CurrentPage)].DimScale;
  const double k = e.MultiText.Size * dimScale;
  const double x = e.MultiText.X, y = e.MultiText.Y;
  const double width = e.MultiText.LongestLine * k * 0.5;
  const double height = e.MultiText.LineCount * k;
  return w.Holds(x, y) || w.Holds(x + width, y) || w.Holds(x + width, y - height) ||
         w.Holds(x, y - height);
}

}  // namespace

bool ElementTouchesWindow(const TMDIChild& window, double left, double bottom, double right,
                          double top) {
  const Window w{left, bottom, right, top};
  const int n = DrawBufCount(window);
  for (int i = 0; i < n; ++i) {
    const tgDrawBuf& p = DrawBufEntry(window, i);
    const auto& d = p.D;
    switch (p.Kind) {
      case 0:
      case DB_TEXT:
        if (w.Holds(d[0], d[1])) return true;
        break;
      case DB_LINE:
        if (w.Touches(d[0], d[1], d[2], d[3])) return true;
        break;
      case DB_CIRCLE:
      case DB_HOLLOW_DISC:
      case DB_FILLED_DISC:
        if (CircleSampled(w, d[0], d[1], d[2])) return true;
        break;
      case DB_ARC:
        if (ArcSampled(w, d[0], d[1], d[2], d[3], d[4])) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

bool ElementInWindow(TMDIChild& window, int index, double left, double bottom, double right,
                     double top, WindowTestVariant variant) {
  if (index < 0 || index >= window.ElementCount) return false;
  const tgDrawBase& e = window.Elements[static_cast<std::size_t>(index)];
  const Window w{left, bottom, right, top};
  switch (e.Kind) {
    case EK_POINT:
    case EK_ELLIPSE:
    case EK_TEXT:
      return w.Holds(e.D[0], e.D[1]);
    case EK_LINE:
      return w.Touches(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2);
    case EK_CIRCLE:
      return CircleSampled(w, e.Arc.Cx, e.Arc.Cy, e.Arc.R);
    case EK_ARC:
      return ArcSampled(w, e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle);
    case EK_SYMBOL:
      ClearDrawBuf(window);
      ExpandSymbol(window, e.Symbol.X, e.Symbol.Y, e.Symbol.Angle, e.Symbol.Scale,
                   window.ElementString(e.Str1), false);
      return ElementTouchesWindow(window, left, bottom, right, top);
    case EK_CURVE: {
      const int block = e.Curve.Block;
      if (block < 0 || static_cast<std::size_t>(block) >= window.CurveBlocks.size()) return false;
      const int count = std::clamp(e.Curve.Count, 0, kMaxCurvePoints);
      const tgP100& pts = window.CurveBlocks[static_cast<std::size_t>(block)];
      for (int i = 0; i < count; ++i)
        if (w.Holds(pts.p[i].x, pts.p[i].y)) return true;
      return false;
    }
    case EK_HATCH: {
      const int block = e.Hatch.Block;
      if (block < 0 || static_cast<std::size_t>(block) >= window.HatchBlocks.size()) return false;
      for (const tgP2& s : window.HatchBlocks[static_cast<std::size_t>(block)])
        if (w.Touches(s.x1, s.y1, s.x2, s.y2)) return true;
      return false;
    }
    case EK_DIM_LINEAR:
    case EK_DIM_DIAMETER:
    case EK_DIM_LEADER:
    case EK_DIM_RADIUS:
    case EK_DIM_CHAMFER:
    case EK_DIM_ANGLE:
    case EK_DIM_COORDINATE:
    case EK_DIM_BASELINE:
    case EK_DIM_RUNNING:
    case EK_LEADER_TEXT:
    case EK_ARROW:
    case EK_ARROW2:
    case EK_ARROW3:
    case EK_BALLOON:
    case EK_GEOM_TOLERANCE:
    case EK_ROUGHNESS_MARK:
    case EK_FINISH_MARK: {
      ClearDrawBuf(window);
      const tgDrawBase copy = e;  // the expansion may refill what `e` refers to
      if (!ExpandElement(window, copy)) return false;
      return ElementTouchesWindow(window, left, bottom, right, top);
    }
    case EK_MULTI_TEXT:
      return MultiTextCorner(window, e, w);
    case EK_IMAGE:
      if (variant == WindowTestVariant::Delete) return false;
      return w.Holds(e.Image.X1, e.Image.Y1) || w.Holds(e.Image.X2, e.Image.Y1) ||
             w.Holds(e.Image.X2, e.Image.Y2) || w.Holds(e.Image.X1, e.Image.Y2);
    default:
      return false;
  }
}

}  // namespace qz
