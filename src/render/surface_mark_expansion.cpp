// Roughness marks (the older finish grades: a wave or one to four triangles)
// and finish marks (the check-mark surface symbol). Both stand with their
// apex on a line of the drawing, on the side of the picked position, and
// draw in a local frame: x along the mark's axis away from the line, y
// across it, in units of U (a paper millimetre at the default character size).
#include <algorithm>
#include <initializer_list>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "render/dim_expansion_common.h"
#include "render/display_list.h"
#include "render/element_expansions.h"

namespace qz {

using namespace expansion;

namespace {

struct MarkFrame {
  TMDIChild& W;
  tgDPoint Foot;
  double Axis;  // theta: from the line toward the picked position
  double U;

  tgDPoint At(double x, double y) const { return Foot + U * Rotated({x, y}, Axis); }
  void Line(double x1, double y1, double x2, double y2) const {
    AddLineEntry(W, At(x1, y1), At(x2, y2));
  }
  void Path(std::initializer_list<tgDPoint> points) const {
    const tgDPoint* prev = nullptr;
    for (const tgDPoint& p : points) {
      if (prev) Line(prev->x, prev->y, p.x, p.y);
      prev = &p;
    }
  }
};

MarkFrame FrameOf(TMDIChild& window, const tgDrawBase& e) {
  const MarkBody& b = e.Mark;
  const tgDPoint a{b.X, b.Y}, p{b.X1, b.Y1}, q{b.X2, b.Y2};
  const DimSizes z = SizesOf(window);
  const double u = z.Scale * z.CharSize * 0.3125;
  if (Distance(p, q) == 0) {
    // A line of no length: the mark stands on its point, its axis toward the
    // picked position (upward when that is the point too).
    const double axis = Distance(p, a) > 0 ? std::atan2(a.y - p.y, a.x - p.x) : kHalfPi;
    return {window, p, axis, u};
  }
  double la = 0, lb = 0, lc = 0;
  LineEquation(p.x, p.y, q.x, q.y, la, lb, lc);
  const double d = la * a.x + lb * a.y + lc;  // positive on the left of p->q
  const tgDPoint foot{a.x - la * d, a.y - lb * d};
  const double along = std::atan2(q.y - p.y, q.x - p.x);
  return {window, foot, d >= 0 ? along + kHalfPi : along - kHalfPi, u};
}

}  // namespace

void ExpandRoughnessMark(TMDIChild& window, const tgDrawBase& e, std::string_view,
                         std::string_view, std::string_view) {
  const MarkFrame f = FrameOf(window, e);
  ClearDrawBuf(window);
  switch (e.Mark.MarkType) {
    case 0: {  // unmachined: a wave of two half circles
      const double deg = kPi / 180;
      AddArcEntry(window, f.At(0.53, 1.51), 1.6 * f.U, f.Axis - 70.53 * deg,
                  f.Axis + 109.47 * deg);
      AddArcEntry(window, f.At(1.6, -1.51), 1.6 * f.U, f.Axis + 109.47 * deg,
                  f.Axis + 289.47 * deg);
      break;
    }
    case 1:
      f.Path({{0, 0}, {3.2, 1.8}, {3.2, -1.8}, {0, 0}});
      break;
    case 2:
      f.Path({{3.2, 3.6}, {0, 1.8}, {3.2, 0}, {0, -1.8}, {3.2, -3.6}});
      f.Line(3.2, -3.6, 3.2, 3.6);
      break;
    case 3:
      f.Path({{3.2, 5.4}, {0, 3.6}, {3.2, 1.8}, {0, 0}, {3.2, -1.8}, {0, -3.6}, {3.2, -5.4}});
      f.Line(3.2, -5.4, 3.2, 5.4);
      break;
    case 4:
      f.Path({{3.2, 7.2}, {0, 5.4}, {3.2, 3.6}, {0, 1.8}, {3.2, 0}, {0, -1.8}, {3.2, -3.6},
              {0, -5.4}, {3.2, -7.2}});
      f.Line(3.2, -7.2, 3.2, 7.2);
      break;
    default: break;  // no such grade: nothing to draw
  }
}

void ExpandFinishMark(TMDIChild& window, const tgDrawBase& e, std::string_view s1,
                      std::string_view s2, std::string_view s3) {
  const MarkFrame f = FrameOf(window, e);
  ClearDrawBuf(window);
  switch (e.Mark.MarkType) {
    case 0:  // removal of material prohibited
    case 1:  // removal allowed
      f.Line(0, 0, 3.2, 1.85);
      f.Line(0, 0, 6.4, -3.7);
      if (e.Mark.MarkType == 0) AddCircleEntry(window, f.At(2.4, 0), 1.2 * f.U);
      return;
    case 2:
    case 3: {  // removal required, with its texts
      f.Line(3.2, -1.85, 3.2, 1.85);
      f.Line(3.2, 1.85, 0, 0);
      f.Line(0, 0, 6.4, -3.7);
      const double angle = f.Axis - kHalfPi;
      const int len1 = Bytes(s1), len2 = Bytes(s2), len3 = Bytes(s3);
      if (len1 > 0) AddTextEntry(window, f.At(3.5, 1.25 * len1 - 1.3), angle, 2.5, s1, false);
      if (len3 > 0) AddTextEntry(window, f.At(6.9, -4.2), angle, 2.5, s3, false);
      if (len2 > 0) AddTextEntry(window, f.At(3.5, -4.2), angle, 2.5, s2, false);
      const int m = std::max(len2, len3);
      if (m > 0) f.Line(6.4, -3.7, 6.4, -(1.25 * m + 4.2));
      return;
    }
    default: return;  // no such variant: nothing to draw
  }
}

}  // namespace qz
