#include "document/geometry.h"

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

constexpr double kZeroSquaredDistance = 1e-10;
constexpr double kZeroAngle = 1e-12;
constexpr double kUnitVectorMinLength = 1e-5;
constexpr double kFootSideMinSquaredLength = 5e-8;
constexpr double kInteriorMinEndDistance = 0.1;
constexpr double kInteriorMinEndDegrees = 0.1;

// Projection of p on the segment p1->p2: squared length h and parameter t.
struct Projection {
  double dx, dy, h, t;
};
Projection Project(double x1, double y1, double x2, double y2, double px, double py) {
  Projection r;
  r.dx = x2 - x1;
  r.dy = y2 - y1;
  r.h = r.dx * r.dx + r.dy * r.dy;
  r.t = r.h > 0.0 ? -((x1 - px) * r.dx + (y1 - py) * r.dy) / r.h : 0.0;
  return r;
}

// tan of half the angle whose tangent is k (k > 0).
double HalfTan(double k) { return (std::sqrt(k * k + 1.0) - 1.0) / k; }

}  // namespace

double RoundToNearest(double x) { return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5); }

double DegToRad(double degrees) { return degrees * 0.017453292519943295; }

double RadToDeg(double radians) { return radians * 57.29577951308232; }

void RotatePoint(double x, double y, double cx, double cy, double angle, double& ox, double& oy) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double rx = x - cx, ry = y - cy;
  ox = cx + c * rx - s * ry;
  oy = cy + s * rx + c * ry;
}

void RotatePointInPlace(double& x, double& y, double cx, double cy, double angle) {
  double ox, oy;
  RotatePoint(x, y, cx, cy, angle, ox, oy);
  x = ox;
  y = oy;
}

void RotateVector(double vx, double vy, double& ox, double& oy, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  ox = c * vx - s * vy;
  oy = s * vx + c * vy;
}

double PointDistance(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double d2 = dx * dx + dy * dy;
  return d2 < kZeroSquaredDistance ? 0.0 : std::sqrt(d2);
}

void NearerPoint(double x1, double y1, double x2, double y2, double rx, double ry, double& ox,
                 double& oy) {
  if (PointDistance(x1, y1, rx, ry) < PointDistance(x2, y2, rx, ry)) {
    ox = x1;
    oy = y1;
  } else {
    ox = x2;
    oy = y2;
  }
}

double UnitVector(double x1, double y1, double x2, double y2, double& ux, double& uy) {
  const double len = PointDistance(x1, y1, x2, y2);
  if (len == 0.0) {
    ux = 0.0;
    uy = 0.0;
    return kUnitVectorMinLength;
  }
  ux = (x2 - x1) / len;
  uy = (y2 - y1) / len;
  return len;
}

void LineEquation(double x1, double y1, double x2, double y2, double& a, double& b, double& c) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  a = -dy / len;
  b = dx / len;
  c = (x1 * y2 - x2 * y1) / len;
}

double SignedLineDistance(double x1, double y1, double x2, double y2, double px, double py) {
  double a, b, c;
  LineEquation(x1, y1, x2, y2, a, b, c);
  return a * px + b * py + c;
}

bool IsLeftOfLine(double x1, double y1, double x2, double y2, double px, double py) {
  return SignedLineDistance(x1, y1, x2, y2, px, py) > 0.0;
}

void LineBaseAndDirection(double a, double b, double c, double& bx, double& by, double& ux,
                          double& uy) {
  const double n2 = a * a + b * b;
  bx = -c * a / n2;
  by = -c * b / n2;
  const double n = std::sqrt(n2);
  ux = b / n;
  uy = -a / n;
}

void PerpendicularFoot(double x1, double y1, double x2, double y2, double px, double py,
                       double& fx, double& fy) {
  double a, b, c;
  LineEquation(x1, y1, x2, y2, a, b, c);
  const double d = a * px + b * py + c;
  fx = px - a * d;
  fy = py - b * d;
}

bool FootWithinSegment(double x1, double y1, double x2, double y2, double px, double py) {
  const Projection p = Project(x1, y1, x2, y2, px, py);
  if (p.h < kGeomTolerance) return true;
  return p.t > 0.0 && p.t < 1.0;
}

bool FootWithinSegmentInterior(double x1, double y1, double x2, double y2, double px,
                               double py) {
  const Projection p = Project(x1, y1, x2, y2, px, py);
  if (p.h < kGeomTolerance) return true;
  if (!(p.t > 0.0 && p.t < 1.0)) return false;
  const double fx = x1 + p.t * p.dx, fy = y1 + p.t * p.dy;
  return PointDistance(fx, fy, x1, y1) >= kInteriorMinEndDistance &&
         PointDistance(fx, fy, x2, y2) >= kInteriorMinEndDistance;
}

bool FootOnSegment(double x1, double y1, double x2, double y2, double px, double py) {
  const Projection p = Project(x1, y1, x2, y2, px, py);
  if (p.h < kGeomTolerance) return false;
  return p.t >= -kGeomTolerance && p.t <= 1.0 + kGeomTolerance;
}

int FootSideOfSegment(double x1, double y1, double x2, double y2, double px, double py) {
  const Projection p = Project(x1, y1, x2, y2, px, py);
  if (p.h < kFootSideMinSquaredLength) return 0;
  if (p.t < 0.0) return -1;
  if (p.t > 1.0) return 1;
  return 0;
}

double PointSegmentDistance(double x1, double y1, double x2, double y2, double px, double py) {
  const Projection p = Project(x1, y1, x2, y2, px, py);
  if (p.h < kGeomTolerance || p.t < 0.0) return PointDistance(x1, y1, px, py);
  if (p.t > 1.0) return PointDistance(x2, y2, px, py);
  return PointDistance(x1 + p.t * p.dx, y1 + p.t * p.dy, px, py);
}

double CircleDistance(double cx, double cy, double r, double px, double py) {
  return std::fabs(PointDistance(cx, cy, px, py) - r);
}

double ArcDistance(double cx, double cy, double r, double startAngle, double endAngle, double px,
                   double py) {
  if (AngleInArc(cx, cy, startAngle, endAngle, px, py)) return CircleDistance(cx, cy, r, px, py);
  double sx, sy, ex, ey;
  PseudoAnglePoint(cx, cy, r, RadianToPseudoAngle(startAngle), sx, sy);
  PseudoAnglePoint(cx, cy, r, RadianToPseudoAngle(endAngle), ex, ey);
  const double ds = PointDistance(sx, sy, px, py), de = PointDistance(ex, ey, px, py);
  return ds < de ? ds : de;
}

double RadianToPseudoAngle(double a) {
  if (a != 0.0 && std::fabs(a) < kZeroAngle) {
    a = 0.0;
  } else if (a < -kTwoPi) {
    a += kTwoPi;
  } else if (a > kTwoPi) {
    a -= kTwoPi;
  }
  if (a < 0.0) a += kTwoPi;
  int q;
  if (a < kHalfPi) {
    q = 0;
  } else if (a < kPi) {
    q = 1;
    a -= kHalfPi;
  } else if (a < kThreeHalfPi) {
    q = 2;
    a -= kPi;
  } else {
    q = 3;
    a -= kThreeHalfPi;
  }
  return q + std::tan(a / 2.0);
}

double PseudoAngleToRadian(double p) {
  const double i = std::trunc(p);
  const double f = p - i;
  const double angle = 2.0 * std::atan(f);
  if (i == 0.0 || i == 1.0 || i == 2.0 || i == 3.0) return angle + i * kHalfPi;
  return 0.0;
}

void PseudoAnglePoint(double cx, double cy, double r, double p, double& ox, double& oy) {
  const double t = p - std::trunc(p);
  const double c = r * (1.0 - t * t) / (1.0 + t * t);
  const double s = 2.0 * r * t / (1.0 + t * t);
  if (p < 1.0 || p == 4.0) {
    ox = cx + c;
    oy = cy + s;
  } else if (p < 2.0) {
    ox = cx - s;
    oy = cy + c;
  } else if (p < 3.0) {
    ox = cx - c;
    oy = cy - s;
  } else {
    ox = cx + s;
    oy = cy - c;
  }
}

double VectorPseudoAngle(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  if (dx >= 0.0 && dy >= 0.0) {
    if (dx > kGeomTolerance) {
      const double k = dy / dx;
      return k == 0.0 ? 0.0 : HalfTan(k);
    }
    return 1.0;
  }
  if (dx <= 0.0 && dy >= 0.0) return dy > kGeomTolerance ? 1.0 + HalfTan(-dx / dy) : 2.0;
  if (dx <= 0.0 && dy <= 0.0) return dx < -kGeomTolerance ? 2.0 + HalfTan(dy / dx) : 3.0;
  return dy < -kGeomTolerance ? 3.0 + HalfTan(-dx / dy) : 4.0;
}

void ArcEndPoints(double cx, double cy, double r, double startAngle, double endAngle, double& sx,
                  double& sy, double& ex, double& ey) {
  sx = cx + r * std::cos(startAngle);
  sy = cy + r * std::sin(startAngle);
  ex = cx + r * std::cos(endAngle);
  ey = cy + r * std::sin(endAngle);
}

double AddTurnsUpTo(double v, double least, double turn, bool strict) {
  const auto below = [&](double x) { return strict ? x <= least : x < least; };
  if (!std::isfinite(v) || !std::isfinite(least) || !(turn > 0) || !below(v)) return v;
  const double k = std::ceil((least - v) / turn);
  double r = v + k * turn;
  // Rounding may leave the sum a turn short of the bound or a turn past it.
  if (below(r)) r += turn;
  else if (k >= 1 && !below(r - turn)) r -= turn;
  return r;
}

void NormalizeArcAngles(double& s, double& e) {
  // Angles beyond any sensible range would loop for ages; they are no arc.
  if (!std::isfinite(s) || !std::isfinite(e)) return;
  // Whole turns come off as many at a time as the value allows; a value so
  // large that taking turns off no longer changes it stops the loop.
  while (e > kTwoPi) {
    const double turns = std::max(1.0, std::floor((e - kTwoPi) / kTwoPi));
    const double before = e;
    s -= turns * kTwoPi;
    e -= turns * kTwoPi;
    if (e == before) break;
  }
  while (s < -kTwoPi) {
    const double turns = std::max(1.0, std::floor((-kTwoPi - s) / kTwoPi));
    const double before = s;
    s += turns * kTwoPi;
    e += turns * kTwoPi;
    if (s == before) break;
  }
  if (s > e) {
    s -= kTwoPi;
    if (s < -kTwoPi) {
      s += kTwoPi;
      e += kTwoPi;
    }
  }
  if (std::fabs(s - e) > kTwoPi) s += kTwoPi;
}

bool AngleInArc(double cx, double cy, double startAngle, double endAngle, double px, double py) {
  const double g = VectorPseudoAngle(cx, cy, px, py);
  const double ps = RadianToPseudoAngle(startAngle), pe = RadianToPseudoAngle(endAngle);
  if (pe >= ps) return ps < g && g < pe;
  return g > ps || g < pe;
}

bool AngleInArcInterior(double cx, double cy, double startAngle, double endAngle, double px,
                        double py) {
  const double g = VectorPseudoAngle(cx, cy, px, py);
  const double ps = RadianToPseudoAngle(startAngle), pe = RadianToPseudoAngle(endAngle);
  const double m = RadianToPseudoAngle(DegToRad(kInteriorMinEndDegrees));
  if (std::fabs(ps - g) < m || std::fabs(pe - g) < m) return false;
  if (pe >= ps) return ps < g && g < pe;
  return g > ps || g < pe;
}

bool AngleInArcTolerant(double cx, double cy, double startAngle, double endAngle, double px,
                        double py) {
  const double g = VectorPseudoAngle(cx, cy, px, py);
  const double ps = RadianToPseudoAngle(startAngle), pe = RadianToPseudoAngle(endAngle);
  if (pe >= ps) return ps - kGeomTolerance <= g && g <= pe + kGeomTolerance;
  return g >= ps - kGeomTolerance || g <= pe + kGeomTolerance;
}

int IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                   double y4, double& ox, double& oy) {
  double a1, b1, c1, a2, b2, c2;
  LineEquation(x1, y1, x2, y2, a1, b1, c1);
  LineEquation(x3, y3, x4, y4, a2, b2, c2);
  const double det = a1 * b2 - a2 * b1;
  if (std::fabs(det) < kGeomTolerance) return 0;
  ox = (b1 * c2 - b2 * c1) / det;
  oy = (a2 * c1 - a1 * c2) / det;
  return 1;
}

int IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy,
                        double r, double& ox1, double& oy1, double& ox2, double& oy2) {
  double a, b, c, bx, by, ux, uy;
  LineEquation(x1, y1, x2, y2, a, b, c);
  LineBaseAndDirection(a, b, c, bx, by, ux, uy);
  const double m = ux * ux + uy * uy;
  if (!(m >= kGeomTolerance)) return 0;
  const double wx = cx - bx, wy = cy - by;
  const double cross = ux * wy - uy * wx;
  const double d = r * r * m - cross * cross;
  if (d < -kGeomTolerance) return 0;
  const double proj = ux * wx + uy * wy;
  if (d < kGeomTolerance) {
    ox1 = bx + ux * proj / m;
    oy1 = by + uy * proj / m;
    return 1;
  }
  const double q = std::sqrt(d);
  ox1 = bx + ux * (proj - q) / m;
  oy1 = by + uy * (proj - q) / m;
  ox2 = bx + ux * (proj + q) / m;
  oy2 = by + uy * (proj + q) / m;
  return 2;
}

int IntersectCircles(double cx1, double cy1, double r1, double cx2, double cy2, double r2,
                     double& ox1, double& oy1, double& ox2, double& oy2) {
  const double l = std::sqrt((cx2 - cx1) * (cx2 - cx1) + (cy2 - cy1) * (cy2 - cy1));
  if (l < kGeomTolerance) return 0;
  const double ux = (cx2 - cx1) / l, uy = (cy2 - cy1) / l;
  const double ar1 = std::fabs(r1), ar2 = std::fabs(r2);
  if (std::fabs(l + ar2 - ar1) < kGeomTolerance || std::fabs(ar1 + ar2 - l) < kGeomTolerance) {
    ox1 = cx1 + ux * ar1;
    oy1 = cy1 + uy * ar1;
    return 1;
  }
  if (std::fabs(l + ar1 - ar2) < kGeomTolerance) {
    ox1 = cx1 - ux * ar1;
    oy1 = cy1 - uy * ar1;
    return 1;
  }
  const double dx = cx2 - cx1, dy = cy2 - cy1;
  const double d2 = dx * dx + dy * dy;
  if (d2 < kGeomTolerance) return 0;
  const double q = r2 * r2 - r1 * r1;
  const double k2 = 2.0 * (r1 * r1 + r2 * r2) * d2 - d2 * d2 - q * q;
  if (k2 < -kGeomTolerance) return 0;
  const double mx = cx1 + dx * (0.5 - q * 0.5 / d2), my = cy1 + dy * (0.5 - q * 0.5 / d2);
  if (k2 < kGeomTolerance) {
    ox1 = mx;
    oy1 = my;
    return 1;
  }
  const double k = std::sqrt(k2) * 0.5 / d2;
  ox1 = mx - dy * k;
  oy1 = my + dx * k;
  ox2 = mx + dy * k;
  oy2 = my - dx * k;
  return 2;
}

void EllipseArcBox(double cx, double cy, double rotation, double a, double b, double start,
                   double end, double& xmin, double& ymin, double& xmax, double& ymax) {
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  auto at = [&](double t, double& x, double& y) {
    const double u = a * std::cos(t), v = b * std::sin(t);
    x = cx + u * cr - v * sr;
    y = cy + u * sr + v * cr;
  };
  double x, y;
  at(start, x, y);
  xmin = xmax = x, ymin = ymax = y;
  auto widen = [&](double t) {
    at(t, x, y);
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  };
  widen(end);
  // x' = -a sin t cos r - b cos t sin r and y' = -a sin t sin r + b cos t cos r
  // vanish at these parameters and half a turn on: the ellipse's leftmost,
  // rightmost, lowest and highest points, where the arc passes them.
  const double tx = std::atan2(-b * sr, a * cr), ty = std::atan2(b * cr, a * sr);
  for (const double t : {tx, tx + kPi, ty, ty + kPi})
    if (AddTurnsUpTo(t, start, kTwoPi) <= end) widen(t);
}

int CircleThrough3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                         double& cx, double& cy, double& r) {
  const double dx2 = x2 - x1, dy2 = y2 - y1, dx3 = x3 - x1, dy3 = y3 - y1;
  const double det = dx2 * dy3 - dx3 * dy2;
  if (std::fabs(det) < 0.00005) return 0;
  const double s2 = dx2 * dx2 + dy2 * dy2, s3 = dx3 * dx3 + dy3 * dy3, k = 0.5 / det;
  const double ux = (s2 * dy3 - s3 * dy2) * k, uy = (dx2 * s3 - dx3 * s2) * k;
  cx = x1 + ux;
  cy = y1 + uy;
  r = std::sqrt(ux * ux + uy * uy);
  return 1;
}

}  // namespace qz
