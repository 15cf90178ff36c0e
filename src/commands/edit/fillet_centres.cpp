#include "commands/edit/fillet_centres.h"

#include <cmath>

#include "document/geometry.h"

namespace qz {

bool TangentCentreList::Append(double x, double y) {
  if (count >= kCapacity) return false;
  TangentCentre& c = items[static_cast<std::size_t>(count++)];
  c.x = x;
  c.y = y;
  c.distance = 0;
  return true;
}

namespace {

// The points at offset k against the unit normal n and at distance d from O.
void LineOffsetCircleCentres(double nx, double ny, double k, double d, double ox, double oy,
                             TangentCentreList& list) {
  const double q = d * d - k * k;
  if (q <= kGeomTolerance) return;
  const double fx = ox - k * nx, fy = oy - k * ny;
  const double w = std::sqrt(q);
  list.Append(fx + w * -ny, fy + w * nx);
  list.Append(fx - w * -ny, fy - w * nx);
}

// The points at distance |rho1| from C1 and |rho2| from C1 + (dx, dy).
void TwoDistanceCentres(long double c1x, long double c1y, long double d2, long double dx,
                        long double dy, long double rho1, long double rho2,
                        TangentCentreList& list) {
  const long double m = d2 + rho1 * rho1 - rho2 * rho2;
  const long double q = 4 * d2 * rho1 * rho1 - m * m;
  if (q <= -0.0000000005L) return;
  const long double fx = c1x + dx * m / (2 * d2), fy = c1y + dy * m / (2 * d2);
  if (q < 0.00005L) {
    list.Append(static_cast<double>(fx), static_cast<double>(fy));
    return;
  }
  const long double w = std::sqrt(q) / (2 * d2);
  list.Append(static_cast<double>(fx + w * -dy), static_cast<double>(fy + w * dx));
  list.Append(static_cast<double>(fx - w * -dy), static_cast<double>(fy - w * dx));
}

}  // namespace

void TangentCentresLineLine(double x1, double y1, double x2, double y2, double x3, double y3,
                            double x4, double y4, double r, TangentCentreList& list) {
  double a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
  LineEquation(x1, y1, x2, y2, a1, b1, c1);
  LineEquation(x3, y3, x4, y4, a2, b2, c2);
  const double det = a2 * b1 - a1 * b2;
  if (std::fabs(det) < kGeomTolerance) return;
  const double n1 = std::sqrt(a1 * a1 + b1 * b1), n2 = std::sqrt(a2 * a2 + b2 * b2);
  constexpr int kSigns[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  for (const auto& s : kSigns) {
    const double k1 = c1 + s[0] * r * n1, k2 = c2 + s[1] * r * n2;
    list.Append((b2 * k1 - b1 * k2) / det, (a1 * k2 - a2 * k1) / det);
  }
}

void TangentCentresLineCircle(double x1, double y1, double x2, double y2, double cx, double cy,
                              double R, double r, TangentCentreList& list) {
  double a = 0, b = 0, c = 0;
  LineEquation(x1, y1, x2, y2, a, b, c);
  const double s = a * cx + b * cy + c;
  LineOffsetCircleCentres(-a, -b, r - s, r + R, cx, cy, list);
  LineOffsetCircleCentres(a, b, r + s, r + R, cx, cy, list);
  LineOffsetCircleCentres(-a, -b, r - s, r - R, cx, cy, list);
  LineOffsetCircleCentres(a, b, r + s, r - R, cx, cy, list);
}

void TangentCentresCircleCircle(double cx1, double cy1, double R1, double cx2, double cy2,
                                double R2, double r, TangentCentreList& list) {
  const long double dx = static_cast<long double>(cx2) - cx1;
  const long double dy = static_cast<long double>(cy2) - cy1;
  const long double d2 = dx * dx + dy * dy;
  if (d2 < 0.00005L) return;
  const long double lr = r, r1 = R1, r2 = R2;
  TwoDistanceCentres(cx1, cy1, d2, dx, dy, lr + r1, lr + r2, list);
  TwoDistanceCentres(cx1, cy1, d2, dx, dy, r1 - lr, r2 - lr, list);
  TwoDistanceCentres(cx1, cy1, d2, dx, dy, lr - r1, lr + r2, list);
  TwoDistanceCentres(cx1, cy1, d2, dx, dy, lr + r1, lr - r2, list);
}

}  // namespace qz
