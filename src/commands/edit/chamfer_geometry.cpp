#include "commands/edit/chamfer_geometry.h"

#include <cmath>
#include <utility>

#include "document/geometry.h"

namespace qz {

bool ChamferCandidateList::Append(double p1x, double p1y, double p2x, double p2y) {
  if (count >= kCapacity) return false;
  ChamferCandidate& k = items[count++];
  k.p1x = p1x;
  k.p1y = p1y;
  k.p2x = p2x;
  k.p2y = p2y;
  k.mx = (p1x + p2x) / 2;
  k.my = (p1y + p2y) / 2;
  k.distance = 0;
  return true;
}

namespace {

struct Pair {
  double x1, y1, x2, y2;
};

// The two points at distance c from X (a point of the line) on the infinite
// line, first along its direction as the line-circle intersection gives them.
// Taken straight from the direction, so that a size too small for the
// intersection's tangency tolerance still gives both points.
bool LineCrossing(const CornerLine& l, double xx, double xy, double c, Pair& out) {
  double ux = 0, uy = 0;
  if (UnitVector(l.x1, l.y1, l.x2, l.y2, ux, uy) < kGeomTolerance) return false;
  out = {xx - c * ux, xy - c * uy, xx + c * ux, xy + c * uy};
  return true;
}

// The two points at distance c from X on the circle; false unless there are two.
bool CircleCrossing(const CornerCircle& k, double xx, double xy, double c, Pair& out) {
  return IntersectCircles(k.cx, k.cy, k.r, xx, xy, c, out.x1, out.y1, out.x2, out.y2) == 2;
}

void AppendFourPairs(const Pair& a, const Pair& b, ChamferCandidateList& list) {
  list.Append(a.x1, a.y1, b.x1, b.y1);
  list.Append(a.x1, a.y1, b.x2, b.y2);
  list.Append(a.x2, a.y2, b.x1, b.y1);
  list.Append(a.x2, a.y2, b.x2, b.y2);
}

}  // namespace

void ChamferCandidatesLineLine(const CornerLine& line1, const CornerLine& line2, double c,
                               ChamferCandidateList& list) {
  double xx = 0, xy = 0;
  if (IntersectLines(line1.x1, line1.y1, line1.x2, line1.y2, line2.x1, line2.y1, line2.x2,
                     line2.y2, xx, xy) == 0)
    return;
  Pair a{}, b{};
  if (!LineCrossing(line1, xx, xy, c, a) || !LineCrossing(line2, xx, xy, c, b)) return;
  AppendFourPairs(a, b, list);
}

void ChamferCandidatesLineCircle(const CornerLine& line, const CornerCircle& circle, double c,
                                 ChamferCandidateList& list) {
  Pair x{};
  const int n = IntersectLineCircle(line.x1, line.y1, line.x2, line.y2, circle.cx, circle.cy,
                                    circle.r, x.x1, x.y1, x.x2, x.y2);
  if (n == 0) return;
  if (n == 1) {
    // A touching line: orient it so that the circle lies on its right, which
    // makes the pairs (A1, B1) and (A2, B2) the two sides of the touch point.
    CornerLine l = line;
    if (SignedLineDistance(l.x1, l.y1, l.x2, l.y2, circle.cx, circle.cy) > 0)
      l = {line.x2, line.y2, line.x1, line.y1};
    Pair a{}, b{};
    if (!LineCrossing(l, x.x1, x.y1, c, a) || !CircleCrossing(circle, x.x1, x.y1, c, b)) return;
    list.Append(a.x1, a.y1, b.x1, b.y1);
    list.Append(a.x2, a.y2, b.x2, b.y2);
    return;
  }
  const double xs[2][2] = {{x.x1, x.y1}, {x.x2, x.y2}};
  for (const auto& p : xs) {
    Pair a{}, b{};
    if (!LineCrossing(line, p[0], p[1], c, a) || !CircleCrossing(circle, p[0], p[1], c, b))
      continue;
    AppendFourPairs(a, b, list);
  }
}

void ChamferCandidatesCircleLine(const CornerLine& line, const CornerCircle& circle, double c,
                                 ChamferCandidateList& list) {
  const int first = list.count;
  ChamferCandidatesLineCircle(line, circle, c, list);
  for (int i = first; i < list.count; ++i) {
    ChamferCandidate& k = list.items[i];
    std::swap(k.p1x, k.p2x);
    std::swap(k.p1y, k.p2y);
  }
}

void ChamferCandidatesCircleCircle(const CornerCircle& circle1, const CornerCircle& circle2,
                                   double c, ChamferCandidateList& list) {
  Pair x{};
  const int n = IntersectCircles(circle1.cx, circle1.cy, circle1.r, circle2.cx, circle2.cy,
                                 circle2.r, x.x1, x.y1, x.x2, x.y2);
  if (n == 0) return;
  if (n == 1) {
    Pair a{}, b{};
    if (!CircleCrossing(circle1, x.x1, x.y1, c, a) || !CircleCrossing(circle2, x.x1, x.y1, c, b))
      return;
    list.Append(a.x1, a.y1, b.x2, b.y2);
    list.Append(a.x2, a.y2, b.x1, b.y1);
    return;
  }
  const double xs[2][2] = {{x.x1, x.y1}, {x.x2, x.y2}};
  for (const auto& p : xs) {
    Pair a{}, b{};
    if (!CircleCrossing(circle1, p[0], p[1], c, a) || !CircleCrossing(circle2, p[0], p[1], c, b))
      continue;
    AppendFourPairs(a, b, list);
  }
}

void LineCircleMeetPoint(const CornerLine& line, const CornerCircle& circle, double qx, double qy,
                         double& ox, double& oy) {
  Pair x{};
  const int n = IntersectLineCircle(line.x1, line.y1, line.x2, line.y2, circle.cx, circle.cy,
                                    circle.r, x.x1, x.y1, x.x2, x.y2);
  if (n == 1) {
    ox = x.x1;
    oy = x.y1;
    return;
  }
  if (n == 2) {
    NearerPoint(x.x1, x.y1, x.x2, x.y2, qx, qy, ox, oy);
    return;
  }
  double a = 0, b = 0, c = 0;
  LineEquation(line.x1, line.y1, line.x2, line.y2, a, b, c);
  const double t = a * circle.cx + b * circle.cy + c;
  ox = circle.cx - a * t;
  oy = circle.cy - b * t;
}

void CircleCircleMeetPoint(const CornerCircle& circle1, const CornerCircle& circle2, double qx,
                           double qy, double& ox, double& oy) {
  Pair x{};
  const int n = IntersectCircles(circle1.cx, circle1.cy, circle1.r, circle2.cx, circle2.cy,
                                 circle2.r, x.x1, x.y1, x.x2, x.y2);
  if (n == 1) {
    ox = x.x1;
    oy = x.y1;
    return;
  }
  if (n == 2) {
    NearerPoint(x.x1, x.y1, x.x2, x.y2, qx, qy, ox, oy);
    return;
  }
  const double d = PointDistance(circle1.cx, circle1.cy, circle2.cx, circle2.cy);
  double ux = 0, uy = 0;
  if (d > 0) {
    ux = (circle2.cx - circle1.cx) / d;
    uy = (circle2.cy - circle1.cy) / d;
  }
  const double r1 = circle1.r, r2 = circle2.r;
  if (d > r1 + r2) {
    const double s = r1 + (d - r1 - r2) / 2;
    ox = circle1.cx + s * ux;
    oy = circle1.cy + s * uy;
    return;
  }
  const double w = (std::fabs(r1 - r2) - d) / 2;
  if (r1 > r2) {
    ox = circle2.cx + (r2 + w) * ux;
    oy = circle2.cy + (r2 + w) * uy;
  } else {
    ox = circle1.cx - (r1 + w) * ux;
    oy = circle1.cy - (r1 + w) * uy;
  }
}

void PointBeyond(double ax, double ay, double bx, double by, double d, double& ox, double& oy) {
  double ux = 0, uy = 0;
  UnitVector(ax, ay, bx, by, ux, uy);
  ox = bx + d * ux;
  oy = by + d * uy;
}

}  // namespace qz
