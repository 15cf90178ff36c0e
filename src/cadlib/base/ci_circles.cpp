#include "cadlib/base/ci_circles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {
constexpr double kPi = 3.14159265358979323846;
double Ang(const TFPoint& c, const TFPoint& p) { return GetAngleByPoints(c, p, false, 1e-9); }
}  // namespace

bool IsPointOnCircle(const TFPoint& c, const TFPoint& on, const TFPoint& p) {
  return IsEqual(DistanceFPoint2DSqr(c, p), DistanceFPoint2DSqr(c, on), 1e-9);
}
bool IsPointOnCircleCR(const TFPoint& c, double r, const TFPoint& p) { return IsEqual(DistanceFPoint2D(c, p), r, 1e-9); }
bool IsPointOnArc(const TFPoint& c, const TFPoint& s, const TFPoint& e, const TFPoint& p) {
  return IsPointOnCircle(c, s, p) && IsAngleInAngles(Ang(c, p), Ang(c, s), Ang(c, e));
}
bool IsPointOnArcs(const TFPoint* a1, const TFPoint* a2, const TFPoint& p) {
  return IsPointOnArc(a1[0], a1[1], a1[2], p) && IsPointOnArc(a2[0], a2[1], a2[2], p);
}
bool IsPointOnArcCR(const TFPoint& c, double r, double s, double e, const TFPoint& p) {
  return IsPointOnCircleCR(c, r, p) && IsAngleInAngles(Ang(c, p), s, e);
}
bool IsPointOnArcAP(const TciArcR& a, const TFPoint& p) { return IsPointOnArcCR(a.Center, a.Radius, a.AngleS, a.AngleE, p); }
bool IsPointInArc(const TFPoint* arc, double width, const TFPoint& p) {
  double d = std::fabs(DistanceFPoint2D(p, arc[0]) - DistanceFPoint2D(arc[1], arc[0]));
  bool band = d < width / 2 || IsEqual(d, width / 2, 1e-9);
  return band && IsAngleInAngles(Ang(arc[0], p), Ang(arc[0], arc[1]), Ang(arc[0], arc[2]));
}

int IsPointInSector(const TciArcsParams* params, const TFPoint& p, const TFRect* box) {
  if (!params) return 0;
  if (box && !IsPointInFRect2D(*box, p)) return 0;
  TciArcR a1, a2;
  MakeArcs(*params, a1, a2);
  const TFPoint c[4] = {GetPointOnCircle(a1.Center, a1.Radius, a1.AngleS),
                        GetPointOnCircle(a1.Center, a1.Radius, a1.AngleE),
                        GetPointOnCircle(a2.Center, a2.Radius, a2.AngleE),
                        GetPointOnCircle(a2.Center, a2.Radius, a2.AngleS)};
  auto on = [](TciPointClassify k) { return k == pcBETWEEN || k == pcORIGIN || k == pcDESTINATION; };
  if (on(PointClassify(p, c[0], c[3], 0)) || on(PointClassify(p, c[1], c[2], 0)) || IsPointOnArcAP(a1, p) ||
      IsPointOnArcAP(a2, p))
    return 1;
  double mr = std::max(params->Radius1, params->Radius2);
  double len = mr < 1e-9 ? 3.4e38 : 4 * mr;
  TFPoint q{p.X + len, p.Y, p.Z};
  auto step = [](const TciArcR& a) {
    double sweep = a.AngleE >= a.AngleS ? a.AngleE - a.AngleS : a.AngleE + 360 - a.AngleS;
    return sweep / GetNumberOfCircleParts();
  };
  const TFPoint nb[4][2] = {
      {GetPointOnCircle(a1.Center, a1.Radius, a1.AngleS + step(a1)), c[3]},
      {c[2], GetPointOnCircle(a1.Center, a1.Radius, a1.AngleE - step(a1))},
      {GetPointOnCircle(a2.Center, a2.Radius, a2.AngleE - step(a2)), c[1]},
      {c[0], GetPointOnCircle(a2.Center, a2.Radius, a2.AngleS + step(a2))}};
  std::vector<TFPoint> xs;
  TFPoint x;
  if (IsCrossSegmentsPts(c[0], c[3], p, q, &x)) xs.push_back(x);
  if (IsCrossSegmentsPts(c[1], c[2], p, q, &x)) xs.push_back(x);
  for (const TciArcR* a : {&a1, &a2}) {
    TFPoint x1, x2;
    int n = IsCrossArcAndSegmentAP(*a, {p, q}, &x1, &x2);
    // A ray that only touches the arc's circle (at its top or bottom)
    // does not cross the boundary there: counted, it turned the parity
    // (a point left of a sector whose inner arc the ray touches came out
    // inside). A touch at a corner is left to the corner rule below.
    auto touches = [a, &c](const TFPoint& t) {
      return IndexOfPts2D(c, t) < 0 && std::fabs(std::fabs(t.Y - a->Center.Y) - a->Radius) <= 1e-9 * std::max(1.0, a->Radius);
    };
    if (n >= 1 && !touches(x1)) xs.push_back(x1);
    if (n >= 2 && !touches(x2)) xs.push_back(x2);
  }
  bool seen[4] = {false, false, false, false};
  int count = 0;
  for (const auto& pt : xs) {
    int k = IndexOfPts2D(c, pt);
    if (k < 0) {
      ++count;
      continue;
    }
    if (seen[k]) continue;
    seen[k] = true;
    if (PointClassify(nb[k][0], p, pt, 0) != PointClassify(nb[k][1], p, pt, 0)) ++count;
  }
  return count % 2 == 1 ? 2 : 0;
}

int IsCrossCirclesCR(const TFPoint& c1, double r1, const TFPoint& c2, double r2, TFPoint* p1, TFPoint* p2) {
  double dx = c2.X - c1.X, dy = c2.Y - c1.Y, d2 = dx * dx + dy * dy;
  if (d2 <= 1e-9) return 0;
  double d = std::sqrt(d2), ux = dx / d, uy = dy / d;
  if (IsEqual(r1 + r2, d, 1e-9)) {
    if (p1) *p1 = {c1.X + r1 * ux, c1.Y + r1 * uy, 0};
    return 1;
  }
  if (d >= r1 + r2 || r1 > r2 + d || r2 > r1 + d) return 0;
  if (!p1 || !p2) return 2;
  double a = (r1 * r1 - r2 * r2 + d2) / (2 * d), h2 = r1 * r1 - a * a;
  if (h2 > 1e-9) {
    double h = std::sqrt(h2), bx = c1.X + a * ux, by = c1.Y + a * uy;
    *p1 = {bx + h * uy, by - h * ux, 0};
    *p2 = {bx - h * uy, by + h * ux, 0};
    return 2;
  }
  *p1 = r1 >= r2 ? TFPoint{c1.X + r1 * ux, c1.Y + r1 * uy, 0} : TFPoint{c2.X - r2 * ux, c2.Y - r2 * uy, 0};
  return 1;
}
int IsCrossCirclesAP(const TciArcR& a1, const TciArcR& a2, TFPoint* p1, TFPoint* p2) {
  return IsCrossCirclesCR(a1.Center, a1.Radius, a2.Center, a2.Radius, p1, p2);
}
int IsCrossCircles(const TFPoint* c1, const TFPoint* c2, TFPoint* p1, TFPoint* p2) {
  return IsCrossCirclesCR(c1[0], DistanceFPoint2D(c1[0], c1[1]), c2[0], DistanceFPoint2D(c2[0], c2[1]), p1, p2);
}
int GetRezOfQuadraticEquation(double a, double b, double c, double& x1, double& x2) {
  bool az = ciIsZero(a), bz = ciIsZero(b);
  if (az && !bz) {
    x1 = -c / b;
    return 1;
  }
  if (!az && bz) {
    x1 = -c / a;
    if (x1 > 0) {
      x1 = std::sqrt(x1);
      x2 = -x1;
      return 2;
    }
    return 0;
  }
  if (!az && !bz) {
    double d = b * b - 4 * a * c;
    if (d > 1e-9) {
      x1 = (-b + std::sqrt(d)) / (2 * a);
      x2 = (-b - std::sqrt(d)) / (2 * a);
      return 2;
    }
    if (std::fabs(d) <= 1e-9) {
      x1 = -b / (2 * a);
      return 1;
    }
  }
  return 0;
}
int IsCrossCircleAndLineCR(const TFPoint& c, double r, const TciLine& line, TFPoint* p1, TFPoint* p2) {
  TFPoint f = PointCrossedPerpendicularLines(line.Point1, line.Point2, c);
  double dist = DistanceFPoint2D(c, f);
  if (IsEqual(r, dist, 1e-9)) {
    if (p1) *p1 = f;
    return 1;
  }
  if (r <= dist) return 0;
  double dx = line.Point2.X - line.Point1.X, dy = line.Point2.Y - line.Point1.Y;
  bool solveX;
  if (!ciIsZero(dx)) solveX = true;
  else if (!ciIsZero(dy)) solveX = false;
  else return 0;
  double du = solveX ? dx : dy, dv = solveX ? dy : dx;
  double su = solveX ? line.Point1.X : line.Point1.Y, sv = solveX ? line.Point1.Y : line.Point1.X;
  double cu = solveX ? c.X : c.Y, cv = solveX ? c.Y : c.X;
  double k = dv / du, b = sv - k * su, e = b - cv;
  double x1 = 0, x2 = 0;
  int n = GetRezOfQuadraticEquation(k * k + 1, 2 * (k * e - cu), e * e + cu * cu - r * r, x1, x2);
  if (n > 0 && p1 && p2) {
    auto mk = [&](double u) { double v = k * u + b; return solveX ? TFPoint{u, v, 0} : TFPoint{v, u, 0}; };
    *p1 = mk(x1);
    *p2 = n == 1 ? *p1 : mk(x2);
  }
  return n;
}
int IsCrossCircleAndLineAP(const TciArcR& a, const TciLine& l, TFPoint* p1, TFPoint* p2) {
  return IsCrossCircleAndLineCR(a.Center, a.Radius, l, p1, p2);
}
int IsCrossCircleAndLine(const TFPoint* c, const TciLine& l, TFPoint* p1, TFPoint* p2) {
  return IsCrossCircleAndLineCR(c[0], DistanceFPoint2D(c[0], c[1]), l, p1, p2);
}

namespace {
// Keeps the points that pass the filter, first passing point in p1.
template <class F>
int Compact(int n, const TFPoint& q1, const TFPoint& q2, F pass, TFPoint* p1, TFPoint* p2, bool needBoth) {
  if (n <= 0) return 0;
  TFPoint out[2];
  int k = 0;
  if (pass(q1)) out[k++] = q1;
  if (n >= 2 && pass(q2)) out[k++] = q2;
  if (needBoth && (!p1 || !p2)) return k;
  if (k >= 1 && p1) *p1 = out[0];
  if (k >= 2 && p2) *p2 = out[1];
  return k;
}
}  // namespace

int IsCrossCircleAndSegmentCR(const TFPoint& c, double r, const TciLine& seg, TFPoint* p1, TFPoint* p2) {
  TFPoint q1, q2;
  int n = IsCrossCircleAndLineCR(c, r, seg, &q1, &q2);
  return Compact(n, q1, q2, [&](const TFPoint& q) { return IsPointOnSegment(seg, q, 0); }, p1, p2, false);
}
int IsCrossCircleAndSegmentAP(const TciArcR& a, const TciLine& seg, TFPoint* p1, TFPoint* p2) {
  return IsCrossCircleAndSegmentCR(a.Center, a.Radius, seg, p1, p2);
}
int IsCrossCircleAndArcAP(const TciArcR& circle, const TciArcR& arc, TFPoint* p1, TFPoint* p2) {
  TFPoint q1, q2;
  int n = IsCrossCirclesAP(circle, arc, &q1, &q2);
  return Compact(n, q1, q2, [&](const TFPoint& q) { return IsPointOnArcAP(arc, q); }, p1, p2, false);
}
int IsCrossArcsAP(const TciArcR& a1, const TciArcR& a2, TFPoint* p1, TFPoint* p2) {
  TFPoint q1, q2;
  int n = IsCrossCirclesAP(a1, a2, &q1, &q2);
  return Compact(n, q1, q2, [&](const TFPoint& q) { return IsPointOnArcAP(a1, q) && IsPointOnArcAP(a2, q); }, p1,
                 p2, true);
}
int IsCrossArcs(const TFPoint* a1, const TFPoint* a2, TFPoint* p1, TFPoint* p2) {
  TFPoint q1, q2;
  int n = IsCrossCircles(a1, a2, &q1, &q2);
  return Compact(n, q1, q2, [&](const TFPoint& q) { return IsPointOnArcs(a1, a2, q); }, p1, p2, true);
}
int IsCrossArcAndSegmentCR(const TFPoint& c, double r, double s, double e, const TciLine& seg, TFPoint* p1,
                           TFPoint* p2) {
  TFPoint q1, q2;
  int n = IsCrossCircleAndLineCR(c, r, seg, &q1, &q2);
  return Compact(
      n, q1, q2,
      [&](const TFPoint& q) { return IsPointOnSegment(seg, q, 0) && IsAngleInAngles(Ang(c, q), s, e); }, p1, p2,
      true);
}
int IsCrossArcAndSegmentAP(const TciArcR& a, const TciLine& seg, TFPoint* p1, TFPoint* p2) {
  return IsCrossArcAndSegmentCR(a.Center, a.Radius, a.AngleS, a.AngleE, seg, p1, p2);
}
int IsCrossArcAndSegment(const TFPoint* arc, const TciLine& seg, TFPoint* p1, TFPoint* p2) {
  TFPoint q1, q2;
  int n = IsCrossCircleAndLine(arc, seg, &q1, &q2);
  return Compact(
      n, q1, q2,
      [&](const TFPoint& q) { return IsPointOnSegment(seg, q, 1e-9) && IsPointOnArc(arc[0], arc[1], arc[2], q); },
      p1, p2, true);
}
bool IsCrossArcAndPntsAP(const TciArcR& arc, const TFPoint& p1, const TFPoint& p2, TFPoint* r) {
  TFPoint q1, q2;
  int n = IsCrossCircleAndLineCR(arc.Center, arc.Radius, {p1, p2}, &q1, &q2);
  if (n <= 0) return false;
  if (n == 1) {
    if (r) *r = q1;
    return true;
  }
  if (r) {
    auto nearer = [&](const TFPoint& p) { return DistanceFPoint2DSqr(q1, p) < DistanceFPoint2DSqr(q2, p) ? q1 : q2; };
    if (IsPointOnCircleCR(arc.Center, arc.Radius, p1)) *r = nearer(p1);
    else if (IsPointOnCircleCR(arc.Center, arc.Radius, p2)) *r = nearer(p2);
    else *r = IsEqualDirection(q1, p1, arc.Center) ? q1 : q2;
  }
  return true;
}
bool GetPointOfDoubleOffset(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, double d1, double d2, TFPoint* r) {
  TFPoint q1, q2;
  int n = IsCrossCirclesCR(p1, d1, p2, d2, &q1, &q2);
  if (n <= 0) return false;
  if (r) {
    if (n == 1) *r = q1;
    else *r = PointClassifyEx({p1, p2}, q1) == PointClassifyEx({p1, p2}, p3) ? q1 : q2;
  }
  return true;
}
int IsTangentOfCircle(const TFPoint& c, double r, const TFPoint& p, TFPoint& t1, TFPoint& t2) {
  double d = DistanceFPoint(c, p, 1e-9);
  if (r <= 1e-9 || d <= r) return 0;
  double t = std::sqrt(d * d - r * r);
  TFPoint q1, q2;
  int n = IsCrossCirclesCR(c, r, p, t, &q1, &q2);
  if (n >= 1) t1 = q1;
  if (n == 2) t2 = q2;
  return n;
}
static int ArcFilter(const TFPoint& c, double s, double e, int n, TFPoint& t1, TFPoint& t2) {
  if (n <= 0) return n;
  CheckAngles(s, e);
  if (IsAngleInAngles(Ang(c, t1), s, e)) {
    if (n > 1 && !IsAngleInAngles(Ang(c, t2), s, e)) --n;
  } else {
    --n;
    if (n > 0) {
      if (IsAngleInAngles(Ang(c, t2), s, e)) t1 = t2;
      else --n;
    }
  }
  return n;
}
int IsTangentOfArc(const TFPoint& c, double r, double s, double e, const TFPoint& p, TFPoint& t1, TFPoint& t2) {
  return ArcFilter(c, s, e, IsTangentOfCircle(c, r, p, t1, t2), t1, t2);
}
int IsTangentOfEllipse(const TFPoint& c, const TFPoint& m, double ratio, double s, double e, const TFPoint& p,
                       TFPoint& t1, TFPoint& t2) {
  double a = std::sqrt(m.X * m.X + m.Y * m.Y + m.Z * m.Z);
  if (ratio == 1) return ArcFilter(c, s, e, IsTangentOfCircle(c, a, p, t1, t2), t1, t2);
  double b = a * ratio, phi = GetAngleOfVector(m, false);
  TFPoint q = RotateFPoint(SubFPoint(p, c), -phi);
  double x = q.X, y = q.Y, o = x * x - a * a;
  if (o == 0) return 0;
  double d = (a * y) * (a * y) + (b * x) * (b * x) - (a * b) * (a * b);
  if (d < 0) return 0;
  double ks[2];
  int nk;
  if (d == 0) {
    ks[0] = x * y / o;
    nk = 1;
  } else {
    ks[0] = (x * y - std::sqrt(d)) / o;
    ks[1] = (x * y + std::sqrt(d)) / o;
    nk = 2;
  }
  TFPoint pts[2];
  int n = 0;
  for (int i = 0; i < nk; ++i) {
    double k = ks[i], qd = b * b + a * a * k * k;
    if (qd == 0) continue;
    double cc = y - k * x, tx = -a * a * k * cc / qd;
    pts[n++] = {tx, k * tx + cc, 0};
  }
  auto back = [&](const TFPoint& t) {
    TFPoint r = AddFPoint(RotateFPoint(t, phi), c);
    r.Z = p.Z;
    return r;
  };
  if (n >= 1) {
    t1 = back(pts[0]);
    t2 = n >= 2 ? back(pts[1]) : t1;
  }
  return ArcFilter(c, s, e, n, t1, t2);
}

// ---- constructions ----
TFPoint GetPointOnCircle(const TFPoint& c, double r, double angle) {
  double a = angle * kPi / 180;
  return {c.X + r * std::cos(a), c.Y + r * std::sin(a), c.Z};
}
TPoint GetPointOnCircleI(const TPoint& c, double r, double angle) {
  TFPoint p = GetPointOnCircle(MakeFPointFromPoint(c), r, angle);
  return {int32_t(std::nearbyint(p.X)), int32_t(std::nearbyint(p.Y))};
}
TF2DPoint GetStartF2DPoint(const TciArcR& a) { return F3DPointTo2D(GetPointOnCircle(a.Center, a.Radius, a.AngleS)); }
TF2DPoint GetEndF2DPoint(const TciArcR& a) { return F3DPointTo2D(GetPointOnCircle(a.Center, a.Radius, a.AngleE)); }
TFPoint GetPointOnEllipse(const TFPoint& c, double a, double b, double sn, double cs, double t) {
  return {c.X + a * std::cos(t) * cs - b * std::sin(t) * sn, c.Y + a * std::cos(t) * sn + b * std::sin(t) * cs, c.Z};
}
bool GetCircleParams(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, TFPoint& center, double& radius) {
  double ux = p2.X - p1.X, uy = p2.Y - p1.Y, vx = p3.X - p1.X, vy = p3.Y - p1.Y;
  double b1 = (p1.X + p2.X) * ux + (p1.Y + p2.Y) * uy, b2 = (p1.X + p3.X) * vx + (p1.Y + p3.Y) * vy;
  double den = 2 * (ux * (p3.Y - p2.Y) - uy * (p3.X - p2.X));
  if (ciIsZero(den)) return false;
  center = {(b1 * vy - b2 * uy) / den, (b2 * ux - b1 * vx) / den, p1.Z};
  radius = DistanceFPoint(p1, center, 1e-9);
  return true;
}
bool GetArcParams(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, TFPoint& center, double& radius,
                  double& start, double& end) {
  if (!GetCircleParams(p1, p2, p3, center, radius)) return false;
  start = Ang(center, p1);
  end = Ang(center, p2);
  if (start > end) std::swap(start, end);
  double a = Ang(center, p3);
  if (a < start || a > end) std::swap(start, end);
  return true;
}
bool GetArcParamsAP(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, TciArcR& arc) {
  return GetArcParams(p1, p2, p3, arc.Center, arc.Radius, arc.AngleS, arc.AngleE);
}
TFPoint GetCenterOfCircle(double r, const TFPoint& p1, const TFPoint& p2, const TFPoint& p3) {
  TFPoint m = MiddleFPoint2D(p1, p2);
  double dx = p1.X - p2.X, dy = p1.Y - p2.Y;
  double h = std::sqrt(std::max(0.0, r * r - (dx * dx + dy * dy) / 4));
  if (dy == 0) return m;  // a horizontal chord has no centre in this form
  double k = h / std::sqrt((dx / dy) * (dx / dy) + 1), mm = -k * dx / dy;
  if (p3.X >= p2.X && p3.Y >= p2.Y) return {m.X - k, m.Y - mm, 0};
  return {m.X + k, m.Y + mm, 0};
}
double GetRadiusOfCircle(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3) {
  double a = DistanceFPoint2D(p1, p2), b = DistanceFPoint2D(p2, p3), c = DistanceFPoint2D(p3, p1);
  double s = (a + b + c) / 2, a2 = s * (s - a) * (s - b) * (s - c);
  if (a2 <= 1e-9) return 0;
  return a * b * c / (4 * std::sqrt(a2));
}
TFPoint GetCenterOfBulge(const TFPoint& p1, const TFPoint& p2, double bulge) {
  TFPoint m = MiddleFPoint2D(p1, p2);
  double k = (1 - bulge * bulge) / (2 * bulge);
  return {m.X + k * (p1.Y - m.Y), m.Y - k * (p1.X - m.X), p1.Z};
}
bool BulgeIsChord(const TFPoint& p1, const TFPoint& p2, double bulge) {
  const double half = std::hypot(p2.X - p1.X, p2.Y - p1.Y) / 2;
  if (!std::isfinite(bulge) || !std::isfinite(half)) return true;
  return std::fabs(bulge) * half <= 1e-9;
}
void CreateBulgesArc(const TFPoint& p1, const TFPoint& p2, double b, TciArcR& arc) {
  arc = TciArcR{};
  if (BulgeIsChord(p1, p2, b)) return;  // a straight segment has no arc
  TFPoint m = MiddleFPoint2D(p1, p2);
  double k = (1 - b * b) / (2 * b);
  arc.Center = {m.X + k * (p1.Y - m.Y), m.Y - k * (p1.X - m.X), p1.Z};
  TFPoint mid{m.X + b * (-(p1.Y - m.Y)), m.Y + b * (p1.X - m.X), 0};
  arc.Radius = DistanceFPoint2D(arc.Center, mid);
  double a1 = GetAngleByPoints(arc.Center, p1, true), a2 = GetAngleByPoints(arc.Center, p2, true);
  if (b > 0 && a1 > a2) a1 -= 2 * kPi;
  if (b < 0 && a1 < a2) a2 -= 2 * kPi;
  arc.AngleS = a2 * 180 / kPi;
  arc.AngleE = a1 * 180 / kPi;
  if (arc.AngleS > arc.AngleE) std::swap(arc.AngleS, arc.AngleE);
}
TciArcR GetArcROfBulge(const TFPoint& p1, const TFPoint& p2, double bulge, bool normalise) {
  TciArcR a;
  CreateBulgesArc(p1, p2, bulge, a);
  if (normalise) CheckAngles(a.AngleS, a.AngleE);
  return a;
}
double GetRadiusByChordAndHeight(double c, double h) { return (c * c + 4 * h * h) / (8 * h); }
double GetLengthByChordAndHeight(double c, double h) {
  double v = c * c + 16 * h * h / 3;
  return v <= 1e-9 ? 0 : std::sqrt(v);
}
double GetHeightByChordAndLength(double c, double s) {
  double v = s * s - c * c;
  return v <= 1e-9 ? 0 : std::sqrt(3 * v / 16);
}
double GetHeightByChordAndRadius(double c, Extended r) {
  Extended v = r * r - Extended(c) * c / 4;
  return v <= 1e-9L ? double(r) : double(r - std::sqrt(v));
}
bool GetEllipseParams(const TFPoint& c, const TFPoint& bp, const TFPoint& dp, TFPoint& ax1, TFPoint& ax2) {
  double ux = bp.X - c.X, uy = bp.Y - c.Y, vx = dp.X - c.X, vy = dp.Y - c.Y;
  double s = (vy - ux) / 2, t = (vx + uy) / 2;
  if (ciIsZero(t)) return false;
  double th1 = std::atan(s / t);
  if (ciIsZero(std::cos(th1))) return false;
  double k = t / std::cos(th1);
  if (ciIsZero(vx - t)) return false;
  double th2 = std::atan((s - vy) / (vx - t));
  double p = k * std::cos(th2) + t, q = s - k * std::sin(th2), r = k * std::sin(th2) + s;
  if (ciIsZero(p)) return false;
  double phi = std::atan(q / p) * 180 / kPi;
  if (ciIsZero(std::sin(th2))) return false;
  double m = (r - vy) / std::sin(th2), n = (vy - q) / std::sin(th2);
  ax1 = AddFPoint(c, RotateFPoint({m, 0, 0}, phi));
  ax2 = AddFPoint(c, RotateFPoint({0, n, 0}, phi));
  return true;
}
bool SetRatioAndMajorPointByPoints(const TFPoint& c, const TFPoint& p1, const TFPoint& p2, double& ratio,
                                   TFPoint& major) {
  double d1 = DistanceFPoint(p1, c, 1e-9), d2 = DistanceFPoint(p2, c, 1e-9);
  if (d1 <= 1e-9 || d2 <= 1e-9) return false;
  if (d1 > d2) {
    major = SubFPoint(p1, c);
    ratio = d2 / d1;
  } else {
    major = SubFPoint(p2, c);
    ratio = d1 / d2;
  }
  return true;
}
bool SetRatioAndMajorPoint(double a, double b, double& ratio, TFPoint& major) {
  return SetRatioAndMajorPointByPoints(cnstFPointZero, {a, 0, 0}, {0, b, 0}, ratio, major);
}
TFPoint GetPointOnLine(const TFPoint& a, const TFPoint& b, double d) {
  TFPoint v = SubFPoint(b, a);
  double l2 = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
  if (l2 <= 1e-9) return a;
  double k = d / std::sqrt(l2);
  return {a.X + k * v.X, a.Y + k * v.Y, a.Z + k * v.Z};
}
TPoint GetPointOnLineI(const TPoint& a, const TPoint& b, double d) {
  TFPoint p = GetPointOnLine(MakeFPointFromPoint(a), MakeFPointFromPoint(b), d);
  return {int32_t(std::ceil(p.X)), int32_t(std::ceil(p.Y))};
}
TciLine ChangeLineLength(const TciLine& l, double len) { return {l.Point1, GetPointOnLine(l.Point1, l.Point2, len)}; }
TciLine GetLineParalleniar(const TFPoint& p0, const TFPoint& a, const TFPoint& b, double d) {
  TFPoint v = SubFPoint(b, a);
  if (d == 0) return {p0, AddFPoint(p0, v)};
  double l2 = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
  if (l2 <= 1e-9) return {p0, p0};
  return {p0, AddFPoint(p0, PtXScalar(v, d / std::sqrt(l2)))};
}
TciLine GetLinePerpendicular2D(const TFPoint& p0, const TFPoint& a, const TFPoint& b, double d) {
  double vx = b.X - a.X, vy = b.Y - a.Y, l2 = vx * vx + vy * vy;
  if (d == 0) return {p0, {p0.X + vy, p0.Y - vx, p0.Z}};  // full-length right normal
  if (l2 <= 1e-9) return {p0, p0};
  double k = d / std::sqrt(l2);
  return {p0, {p0.X - k * vy, p0.Y + k * vx, p0.Z}};
}
TFPoint GetNormalPt(const TFPoint& a, const TFPoint& b, const TFPoint& p, double d) {
  double t = GetAngleByPoints(a, b, true);
  return {p.X + d * std::sin(t), p.Y - d * std::cos(t), p.Z};
}
static double QuietNaN() {
  uint64_t bits = 0xFFF8000000000000ULL;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
double GetResYFunction(double x1, double y1, double x2, double y2, double x) {
  if (ciIsZero(x2 - x1)) return QuietNaN();
  return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}
double GetResXFunction(double x1, double y1, double x2, double y2, double y) {
  if (ciIsZero(y2 - y1)) return QuietNaN();
  return x1 + (y - y1) * (x2 - x1) / (y2 - y1);
}
TciLine GetCenterPts(const TFPoint* f) { return {MiddleFPoint2D(f[0], f[3]), MiddleFPoint2D(f[1], f[2])}; }
TciLine GetCenterPPts(const TFPoint* const* f) { return {MiddleFPoint(*f[0], *f[3]), MiddleFPoint(*f[1], *f[2])}; }
TciLine GetLineByAxis(const TFPoint& p1, const TFPoint& p2, double w, TciAxisType axis) {
  if (axis == atCenter) return {p1, p2};
  double t = GetAngleByPoints(p1, p2, true), h = w / 2;
  double dx = axis == atLeft ? -h * std::sin(t) : h * std::sin(t);
  double dy = axis == atLeft ? h * std::cos(t) : -h * std::cos(t);
  return {{p1.X + dx, p1.Y + dy, p1.Z}, {p2.X + dx, p2.Y + dy, p2.Z}};
}
static TciAxisType Opposite(TciAxisType a) { return a == atLeft ? atRight : a == atRight ? atLeft : atCenter; }
TciLine GetAxisByLine(const TFPoint& p1, const TFPoint& p2, double w, TciAxisType axis) {
  return GetLineByAxis(p1, p2, w, Opposite(axis));
}
bool SetArcByAxis(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, double w, TciAxisType axis, TFPoint* out) {
  TFPoint c;
  double r;
  if (!GetCircleParams(p1, p2, p3, c, r)) return false;
  const TFPoint in[3] = {p1, p2, p3};
  for (int i = 0; i < 3; ++i) {
    if (axis == atCenter) out[i] = in[i];
    else out[i] = GetPointOnLine(c, in[i], axis == atLeft ? r + w / 2 : r - w / 2);
  }
  return true;
}
bool SetAxisByArc(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3, double w, TciAxisType axis, TFPoint* out) {
  return SetArcByAxis(p1, p2, p3, w, Opposite(axis), out);
}

}  // namespace cadlib
