// The page view helpers the file readers need: paper sizes and fitting
// the current page into its window.
#include "document/page_view.h"
#include "document/imported_view.h"

#include <algorithm>
#include <cmath>

#include "document/geometry.h"
#include "document/mdi_child.h"

namespace qz {

namespace {

// Paper sizes A0 to A4, landscape, in millimetres.
constexpr double kPaper[5][2] = {{1189, 841}, {841, 594}, {594, 420}, {420, 297}, {297, 210}};
// ZoomToFit adds this beyond the paper's far edges.
constexpr double kFitMargin = 2.5;
// What the fit of the elements alone leaves beyond them on each side, as a
// share of their width and height.
constexpr double kImportMargin = 0.03;
// The largest zoom the view takes.
constexpr double kMaxFitZoom = 10000.0;

// A page's drawing scale, with 1 standing in for a value that cannot divide.
double DrawScaleOf(const tgPage& page) { return page.DrawScale > 0 ? page.DrawScale : 1.0; }

const tgPage* CurrentPageOf(const TMDIChild& w) {
  if (w.CurrentPage < 0 || w.CurrentPage >= static_cast<int>(w.Pages.size())) return nullptr;
  return &w.Pages[static_cast<std::size_t>(w.CurrentPage)];
}

bool LayerShown(const tgPage& page, int layer) {
  return layer >= 0 && layer < static_cast<int>(page.Layers.size()) &&
         page.Layers[static_cast<std::size_t>(layer)].Shown != 0;
}

// Widens a box by an arc's ends and the axis extremes it passes.
void WidenByArc(double cx, double cy, double r, double s, double e, double& xmin, double& ymin,
                double& xmax, double& ymax) {
  auto widen = [&](double x, double y) {
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  };
  widen(cx + r * std::cos(s), cy + r * std::sin(s));
  widen(cx + r * std::cos(e), cy + r * std::sin(e));
  const double s1 = s < 0 ? s + kTwoPi : s;
  const double e1 = e < 0 ? e + kTwoPi : e;
  const int qs = Trunc(s1 * 2 / kPi + 1);
  int qe = Trunc(e1 * 2 / kPi + 1);
  if (qe > 4) qe = 4;
  if (qs < 1 || qs > 4 || qe < 1) return;
  auto pass = [&](int q) {
    switch (q) {
      case 1: widen(cx, cy + r); break;
      case 2: widen(cx - r, cy); break;
      case 3: widen(cx, cy - r); break;
      default: widen(cx + r, cy); break;
    }
  };
  if (qs != qe) {
    for (int q = qs; q != qe; q = q % 4 + 1) pass(q);
  } else if (std::fabs(e - s) > kPi) {
    for (int q = 1; q <= 4; ++q) pass(q);
  }
}

}  // namespace

void PaperSize(const tgPage& page, bool margin, double& width, double& height) {
  const int code = page.Paper <= 4 ? page.Paper : 4;
  width = kPaper[code][0] + (margin ? kFitMargin : 0);
  height = kPaper[code][1] + (margin ? kFitMargin : 0);
  if (page.Orientation != 0) std::swap(width, height);
}

namespace {

// Fits the view to the current page: its paper with the elements, or the
// elements alone (false when there are none to fit).
bool Fit(TMDIChild& window, bool elementsOnly) {
  const tgPage* page = CurrentPageOf(window);
  if (!page) return false;
  const double s = DrawScaleOf(*page);
  double pw, ph;
  PaperSize(*page, true, pw, ph);
  double xmin = page->FrameX, ymin = page->FrameY;
  double xmax = page->FrameX + pw / s, ymax = page->FrameY + ph / s;
  if (elementsOnly) xmin = ymin = HUGE_VAL, xmax = ymax = -HUGE_VAL;
  auto widen = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  };
  for (int i = 0; i < window.ElementCount; ++i) {
    const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (window.IsDeleted(i) || e.Page != window.CurrentPage || !LayerShown(*page, e.Layer)) continue;
    switch (e.Kind) {
      case EK_POINT:
      case EK_SYMBOL: widen(e.D[0], e.D[1]); break;
      case EK_LINE:
        widen(e.Line.X1, e.Line.Y1);
        widen(e.Line.X2, e.Line.Y2);
        break;
      case EK_CIRCLE:
        widen(e.Arc.Cx - e.Arc.R, e.Arc.Cy - e.Arc.R);
        widen(e.Arc.Cx + e.Arc.R, e.Arc.Cy + e.Arc.R);
        break;
      case EK_ARC: {
        double x0 = xmin, y0 = ymin, x1 = xmax, y1 = ymax;
        WidenByArc(e.Arc.Cx, e.Arc.Cy, e.Arc.R, e.Arc.StartAngle, e.Arc.EndAngle, x0, y0, x1,
                   y1);
        widen(x0, y0);
        widen(x1, y1);
        break;
      }
      case EK_ELLIPSE: {
        // The box of the arc itself (its lengths are whole axes).
        const EllipseBody& l = e.Ellipse;
        double x0, y0, x1, y1;
        EllipseArcBox(l.Cx, l.Cy, l.Rotation, l.LengthX * 0.5, l.LengthY * 0.5, l.StartParam, l.EndParam,
                      x0, y0, x1, y1);
        widen(x0, y0);
        widen(x1, y1);
        break;
      }
      case EK_CURVE:
        if (e.Curve.Block >= 0 && e.Curve.Block < static_cast<int>(window.CurveBlocks.size())) {
          const tgP100& b = window.CurveBlocks[static_cast<std::size_t>(e.Curve.Block)];
          for (int k = 0; k < e.Curve.Count && k < kMaxCurvePoints; ++k) widen(b.p[k].x, b.p[k].y);
        }
        break;
      case EK_HATCH:
        if (e.Hatch.Block >= 0 && e.Hatch.Block < static_cast<int>(window.HatchBlocks.size())) {
          for (const tgP2& g : window.HatchBlocks[static_cast<std::size_t>(e.Hatch.Block)]) {
            widen(g.x1, g.y1);
            widen(g.x2, g.y2);
          }
        }
        break;
      case EK_TEXT: {
        // The box the screen draws the text in: its height in drawing units,
        // half of that a byte wide, turned by the text's angle about its
        // bottom-left corner.
        std::size_t bytes = 0;
        if (e.Str1 >= 0 && e.Str1 < window.StringCount)
          bytes = window.Strings[static_cast<std::size_t>(e.Str1)].size();
        const double h = page->DimScale * e.Text.Size;
        const double w = 0.5 * h * static_cast<double>(bytes);
        const double c = std::cos(e.Text.Angle), sn = std::sin(e.Text.Angle);
        const double x = e.Text.X, y = e.Text.Y;
        widen(x, y);
        widen(x + w * c, y + w * sn);
        widen(x - h * sn, y + h * c);
        widen(x + w * c - h * sn, y + w * sn + h * c);
        break;
      }
      case EK_DIM_LINEAR: case EK_DIM_DIAMETER: case EK_DIM_LEADER: case EK_DIM_RADIUS:
      case EK_DIM_CHAMFER: case EK_DIM_ANGLE: case EK_DIM_COORDINATE: case EK_DIM_BASELINE:
      case EK_LEADER_TEXT: case EK_ARROW: case EK_ARROW2: case EK_ARROW3:
      case EK_BALLOON:
        widen(e.D[0], e.D[1]);
        break;
      default: break;
    }
  }
  if (!(xmax >= xmin) || !(ymax >= ymin)) return false;  // nothing to fit
  const double wm = (window.ClipRect[2] - window.ClipRect[0]) * 0.28;
  const double hm = (window.ClipRect[3] - 0.0) * 0.28;
  double ew = xmax - xmin, eh = ymax - ymin;
  // Elements on one line, or one point: the box gets a hundredth of its
  // length, and at least a tenth of a millimetre, across.
  if (elementsOnly) {
    const double least = std::max(std::max(ew, eh) * 0.01, 0.1);
    ew = std::max(ew, least);
    eh = std::max(eh, least);
    // A margin on every side, as a sheet has around what is drawn on it:
    // fills and lines at the box's edges stay clear of the window's edge.
    ew *= 1 + 2 * kImportMargin;
    eh *= 1 + 2 * kImportMargin;
  }
  // A window that has no size yet cannot be fitted.
  if (!(wm > 0) || !(hm > 0) || !(ew > 0) || !(eh > 0)) return true;
  double zoom = (eh / hm >= ew / wm) ? hm / eh * 0.98 : wm / ew * 0.98;
  // However large the drawing, the window shows it whole (as far as the
  // smallest view scale reaches; beyond it as much as it can, centred).
  if (zoom < kMinViewScale) zoom = kMinViewScale;
  if (zoom > kMaxFitZoom) zoom = kMaxFitZoom;
  const double cx = xmin + (xmax - xmin) * 0.5;
  const double cy = ymin + (ymax - ymin) * 0.5;
  window.ViewOffset[0] = Trunc(-cx * zoom * kPixelsPerMm);
  window.ViewOffset[1] = Trunc(cy * zoom * kPixelsPerMm - 2);
  window.Scale = zoom;
  window.ShowScale();
  return true;
}

}  // namespace

void ZoomToFit(TMDIChild& window) { Fit(window, false); }

void ZoomToImportedDrawing(TMDIChild& window) {
  if (!Fit(window, true)) Fit(window, false);
}

}  // namespace qz
