#include "render/screen_primitives.h"

#include <array>
#include <cmath>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/view_transform.h"
#include "appstate/settings_state.h"

namespace qz {

namespace {

// A window position rounded half away from zero once more, to a pixel.
int Round2(double v) { return Trunc(v >= 0 ? v + 0.5 : v - 0.5); }

constexpr double kDeg = kPi / 180.0;

// The boundary angle (1: 90, 2: 180, 3: 270, 4: 0 degrees) after quadrant q
// widens the box of a circle of radius r about (cx, cy) in window pixels.
void PassBoundary(int q, double cx, double cy, double r, double& left, double& top,
                  double& right, double& bottom) {
  switch (q) {
    case 1: top = cy - r; break;
    case 2: left = cx - r; break;
    case 3: bottom = cy + r; break;
    default: right = cx + r; break;
  }
}

}  // namespace

bool DrawLine(TMDIChild& window, double x1, double y1, double x2, double y2) {
  ScreenPoint a = WorldToScreen(window, x1, y1);
  ScreenPoint b = WorldToScreen(window, x2, y2);
  if (!ClipLine(window, a.x, a.y, b.x, b.y)) return false;
  PenMoveTo(window, a.x, a.y);
  PenLineTo(window, b.x, b.y);
  return true;
}

void DrawRect(TMDIChild& window, double x1, double y1, double x2, double y2) {
  DrawLine(window, x1, y1, x2, y1);
  DrawLine(window, x2, y1, x2, y2);
  DrawLine(window, x1, y2, x2, y2);
  DrawLine(window, x1, y1, x1, y2);
}

bool DrawArc(TMDIChild& window, double cx0, double cy0, double radius, double s, double e) {
  const ScreenPoint c = WorldToScreen(window, cx0, cy0);
  const double cx = c.x, cy = c.y;
  const double R = radius * window.Scale * kPixelsPerMm;
  if (!(R > 0)) return false;
  const double sx = cx + R * std::cos(s), sy = cy - R * std::sin(s);
  const double ex = cx + R * std::cos(e), ey = cy - R * std::sin(e);

  double left = std::min(sx, ex), right = std::max(sx, ex);
  double top = std::min(sy, ey), bottom = std::max(sy, ey);
  const double s1 = s < 0 ? s + kTwoPi : s;
  const double e1 = e < 0 ? e + kTwoPi : e;
  const int qs = Trunc(s1 * 2 / kPi + 1);
  int qe = Trunc(e1 * 2 / kPi + 1);
  if (qe > 4) qe = 4;
  if (qs >= 1 && qs <= 4 && qe >= 1) {
    if (qs != qe) {
      for (int q = qs; q != qe; q = q % 4 + 1) PassBoundary(q, cx, cy, R, left, top, right, bottom);
    } else if (std::fabs(e - s) > kPi) {
      left = cx - R, right = cx + R, top = cy - R, bottom = cy + R;
    }
  }
  const auto& clip = window.ClipRect;
  if (right < clip[0] || left > clip[2] || bottom < clip[1] || top > clip[3]) return false;

  ScreenRenderer& r = RendererOf(window);
  platform::Canvas& canvas = *r.Canvas;
  if (R < 1) {
    PenMoveTo(window, cx, cy);
    PenLineTo(window, cx + 1, cy);
    return true;
  }
  if (R >= 16 && R < 160 && window.PenLineType < 5 && window.PenWidth == 1 &&
      canvas.Pen.Mode != platform::TPenMode::pmNotXor) {
    static constexpr platform::TPenStyle kStyles[5] = {
        platform::TPenStyle::psSolid, platform::TPenStyle::psDash, platform::TPenStyle::psDot,
        platform::TPenStyle::psDashDot, platform::TPenStyle::psDashDotDot};
    canvas.Pen.Style = kStyles[window.PenLineType < 0 ? 0 : window.PenLineType];
    if (std::fabs(s - e) >= 0.087) {
      canvas.Arc(Trunc(cx - R), Trunc(cy - R), Trunc(cx + R), Trunc(cy + R), Trunc(sx), Trunc(sy),
                 Trunc(ex), Trunc(ey));
    } else {
      PenMoveTo(window, sx, sy);
      PenLineTo(window, ex, ey);
    }
    return true;
  }
  // The chord step by radius, with its rotation worked out once.
  struct ChordStep {
    double step, cs, ss;
  };
  static const std::array<ChordStep, 6> kSteps = [] {
    std::array<ChordStep, 6> t{};
    const double degrees[6] = {10, 2, 1, 0.5, 0.25, 0.125};
    for (std::size_t k = 0; k < t.size(); ++k) {
      const double step = degrees[k] * kDeg;
      t[k] = {step, std::cos(step), std::sin(step)};
    }
    return t;
  }();
  const ChordStep& chord =
      kSteps[R < 16 ? 0 : R < 3200 ? 1 : R < 6400 ? 2 : R < 12800 ? 3 : R < 25600 ? 4 : 5];
  const double step = chord.step;
  PenMoveTo(window, sx, sy);
  // Angles are counted from the start rather than summed, and a step that
  // would land on the end within rounding is left to the final stroke. The
  // chord ends turn by the step's rotation, taken afresh from the angle every
  // few steps so that rounding cannot build up.
  const double cs = chord.cs, ss = chord.ss;
  double ca = 0, sa = 0;
  // A damaged element's range may run far beyond one turn, or be infinite:
  // the chords stop after one turn, then the end is joined.
  const int max_steps = static_cast<int>(kTwoPi / step + 0.5);
  for (int i = 1; i <= max_steps; ++i) {
    const double a = s + step * i;
    if (!(a < e - 1e-9)) break;
    if ((i & 15) == 1) {
      ca = std::cos(a);
      sa = std::sin(a);
    } else {
      const double c = ca * cs - sa * ss;
      sa = sa * cs + ca * ss;
      ca = c;
    }
    PenLineTo(window, cx + R * ca, cy - R * sa);
  }
  PenLineTo(window, ex, ey);
  return true;
}

bool DrawEllipse(TMDIChild& window, double cx0, double cy0, double rotation, double majorAxis,
                 double minorAxis, double s, double e) {
  const ScreenPoint c = WorldToScreen(window, cx0, cy0);
  const double k = window.Scale * kPixelsPerMm;
  const double a = majorAxis * 0.5 * k, b = minorAxis * 0.5 * k;
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  auto at = [&](double t, double& x, double& y) {
    const double ct = std::cos(t), st = std::sin(t);
    x = c.x + (a * ct * cr - b * st * sr);
    y = c.y - (a * ct * sr + b * st * cr);
  };
  double x, y;
  at(s, x, y);
  PolylineStep(window, x, y, true);
  bool drawn = false;
  const double step = 3 * kDeg;
  // The count bound guards against a range far beyond one turn.
  for (int i = 1; i < 100000 && s + step * (i + 1) <= e + 0.00005; ++i) {
    at(s + step * i, x, y);
    drawn = PolylineStep(window, x, y, false) || drawn;
  }
  at(e, x, y);
  drawn = PolylineStep(window, x, y, false) || drawn;
  return drawn;
}

bool DrawCurveElement(TMDIChild& window, int block, int count, bool closed) {
  if (block < 0 || block >= static_cast<int>(window.CurveBlocks.size())) return false;
  if (count < 1 || count > kMaxCurvePoints) return false;
  const tgP100& pts = window.CurveBlocks[static_cast<std::size_t>(block)];
  tgDPoint p[kMaxCurvePoints];
  platform::Canvas& canvas = *RendererOf(window).Canvas;
  for (int i = 0; i < count; ++i) {
    const ScreenPoint s = WorldToScreen(window, pts.p[i].x, pts.p[i].y);
    p[i] = {s.x, s.y};
    canvas.Rectangle(Trunc(s.x) - 1, Trunc(s.y) - 1, Trunc(s.x) + 2, Trunc(s.y) + 2);
  }
  const int n = count;
  auto q = [&](int k) -> tgDPoint {
    if (closed) return p[((k - 2) % n + n) % n];
    if (k <= 0) return p[0];
    if (k > n) return p[n - 1];
    return p[k - 1];
  };
  bool drawn = false;
  PolylineStep(window, p[0].x, p[0].y, true);
  const int spans = closed ? n : n - 1;
  for (int j = 0; j < spans; ++j) {
    const std::array<tgDPoint, 4> b =
        closed ? CurveSpanControls(q(j + 1), q(j + 2), q(j + 3), q(j + 4))
               : CurveSpanControls(q(j), q(j + 1), q(j + 2), q(j + 3));
    for (int i = 1; i <= 20; ++i) {
      const tgDPoint v = BezierPoint(b, i * 0.05);
      drawn = PolylineStep(window, v.x, v.y, false) || drawn;
    }
  }
  return drawn;
}

bool DrawHatchElement(TMDIChild& window, int block) {
  if (block < 0 || block >= static_cast<int>(window.HatchBlocks.size())) return false;
  bool visible = false;
  for (const tgP2& s : window.HatchBlocks[static_cast<std::size_t>(block)])
    visible = DrawLine(window, s.x1, s.y1, s.x2, s.y2) || visible;
  return visible;
}

bool DrawPointMark(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return false;
  const int size = Settings().PointSize;
  if (size < 0 || size > 2) return false;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen.Color = PaletteColor(window.PenColor);
  c.Pen.Width = size + 1;
  c.Brush.Style = platform::TBrushStyle::bsClear;
  const int px = Round2(s.x), py = Round2(s.y);
  if (size == 0)
    c.Ellipse(px - 2, py - 2, px + 1, py + 1);
  else
    c.Ellipse(px - 2, py - 2, px + 2, py + 2);
  return true;
}

void MarkRepairPoint(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen = {PaletteColor(PAL_HIT), 2, platform::TPenStyle::psSolid, platform::TPenMode::pmCopy};
  c.Brush = {platform::clWhite, platform::TBrushStyle::bsSolid};
  const int px = Round2(s.x), py = Round2(s.y);
  c.Rectangle(px - 5, py - 5, px + 5, py + 5);
}

void MarkSnapPoint(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen = {platform::RGB(255, 165, 0), 2, platform::TPenStyle::psSolid,
           platform::TPenMode::pmCopy};
  const int px = Trunc(s.x), py = Trunc(s.y);
  c.MoveTo(px - 3, py - 3);
  c.LineTo(px + 3, py - 3);
  c.LineTo(px + 3, py + 3);
  c.LineTo(px - 3, py + 3);
  c.LineTo(px - 3, py - 3);
}

void MarkDivisionPoint(TMDIChild& window, double x, double y) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen = {platform::clRed, 1, platform::TPenStyle::psSolid, platform::TPenMode::pmCopy};
  c.Brush = {platform::clRed, platform::TBrushStyle::bsSolid};
  c.Rectangle(Trunc(s.x - 2), Trunc(s.y - 2), Trunc(s.x + 2), Trunc(s.y + 2));
  c.Brush.Color = PaletteColor(PAL_BACKGROUND);
}

void MarkHolePoint(TMDIChild& window, double x, double y, int paletteIndex) {
  const ScreenPoint s = WorldToScreen(window, x, y);
  if (ClipOutcode(window, s.x, s.y) != 0) return;
  platform::Canvas& c = *RendererOf(window).Canvas;
  c.Pen.Color = PaletteColor(paletteIndex);
  c.Brush = {PaletteColor(paletteIndex), platform::TBrushStyle::bsSolid};
  c.Ellipse(Trunc(s.x - 4), Trunc(s.y - 4), Trunc(s.x + 4), Trunc(s.y + 4));
}

}  // namespace qz
