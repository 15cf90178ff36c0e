// The Bezier spans of a curve through points.
#include "document/curve_spans.h"

#include <cmath>

namespace qz {

std::array<tgDPoint, 4> CurveSpanControls(tgDPoint p0, tgDPoint p1, tgDPoint p2, tgDPoint p3) {
  const double l = 0.3 * std::hypot(p2.x - p1.x, p2.y - p1.y);
  tgDPoint c1 = p1, c2 = p2;
  const double d1 = std::hypot(p2.x - p0.x, p2.y - p0.y);
  if (d1 > 0) c1 = {p1.x + l * (p2.x - p0.x) / d1, p1.y + l * (p2.y - p0.y) / d1};
  const double d2 = std::hypot(p1.x - p3.x, p1.y - p3.y);
  if (d2 > 0) c2 = {p2.x + l * (p1.x - p3.x) / d2, p2.y + l * (p1.y - p3.y) / d2};
  return {p1, c1, c2, p2};
}

tgDPoint BezierPoint(const std::array<tgDPoint, 4>& b, double t) {
  const double u = 1 - t;
  const double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
  return {w0 * b[0].x + w1 * b[1].x + w2 * b[2].x + w3 * b[3].x,
          w0 * b[0].y + w1 * b[1].y + w2 * b[2].y + w3 * b[3].y};
}

}  // namespace qz
