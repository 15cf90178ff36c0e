#include "cadlib/base/ci_angles.h"

#include <cmath>

#include "cadlib/base/ci_location.h"
#include "cadlib/base/ci_predicates.h"
#include "cadlib/base/ci_vector.h"

namespace cadlib {

namespace {
constexpr double kPi = 3.14159265358979323846;
}
const double cnstAngleConvert[2] = {57.29577951308232, 1.0};
const double cnstAnglePi[2] = {180, kPi};
const double cnstAnglePiDiv2[2] = {90, kPi / 2};
const double cnstAnglePiMul2[2] = {360, 2 * kPi};

bool IsAngleInAngles(double a, double s, double e) {
  auto eq = [](double x, double y) { return IsEqual(x, y, 1e-9); };
  if (eq(s, e)) return eq(a, s);
  if (s < e) return (s <= a && a <= e) || eq(a, s) || eq(a, e);
  return (s <= a && a <= 360) || (0 <= a && a <= e) || eq(a, s) || eq(a, e) || eq(a, 360) || eq(a, 0);
}
bool IsAngleInAnglesAP(const TciArcR& arc, double angle) { return IsAngleInAngles(angle, arc.AngleS, arc.AngleE); }
bool IsAnglesInAngles(double a1, double a2, double s, double e) {
  return IsAngleInAngles(a1, s, e) && (IsEqual(a1, a2, 1e-9) || !IsAngleInAngles(a1, e, s));
}

double GetAngleByPoints(const TFPoint& c, const TFPoint& p, bool radians, double eps, int kx, int ky) {
  const int u = radians ? 1 : 0;
  double dx = (p.X - c.X) * kx, dy = (p.Y - c.Y) * ky;
  if (std::fabs(dx) <= eps) return cnstAnglePiDiv2[u] + (dy < 0 ? cnstAnglePi[u] : 0);
  double g = std::atan(std::fabs(dy) / std::fabs(dx)) * cnstAngleConvert[u];
  if (dx > 0) {
    if (dy >= 0) return g;
    double r = cnstAnglePiMul2[u] - g;
    return IsEqual(r, cnstAnglePiMul2[u], 1e-9) ? 0 : r;
  }
  return dy >= 0 ? cnstAnglePi[u] - g : cnstAnglePi[u] + g;
}
double GetAngleByF2DPoints(const TF2DPoint& c, const TF2DPoint& p, bool radians, double eps) {
  return GetAngleByPoints(MakeFPointFrom2D(c), MakeFPointFrom2D(p), radians, eps, 1, 1);
}
double GetAngleByPointsI(const TPoint& c, const TPoint& p, bool radians) {
  return GetAngleByPoints(MakeFPointFromPoint(c), MakeFPointFromPoint(p), radians, 1e-9, 1, 1);
}
double GetAngleOfVector(const TFPoint& v, bool radians) { return GetAngleByPoints(cnstFPointZero, v, radians); }
double GetAngleByCoords(double angle, int sx, int sy) {
  double a = angle * kPi / 180;
  TFPoint p{100 * std::cos(a) * sx, 100 * std::sin(a) * sy, 0};
  return GetAngleOfVector(p, false);
}
double GetAngleOfVectorsDirect(const TFPoint& v1, const TFPoint& v2, bool radians) {
  double d = GetAngleOfVector(v2, radians) - GetAngleOfVector(v1, radians);
  if (d < 0) d += radians ? 2 * kPi : 360;
  return d;
}
double GetCosAngleOfVectors(const TFPoint& v1, const TFPoint& v2) {
  double a = v1.X * v1.X + v1.Y * v1.Y, b = v2.X * v2.X + v2.Y * v2.Y;
  if (a * b <= 1e-9) return 1;
  double c = (v1.X * v2.X + v1.Y * v2.Y) / std::sqrt(a * b);
  return c > 1 ? 1 : c < -1 ? -1 : c;
}
double GetAngleOfVectors(const TFPoint& v1, const TFPoint& v2, bool radians) {
  double r = std::acos(GetCosAngleOfVectors(v1, v2));
  return radians ? r : r * 180 / kPi;
}
double GetAngleOfF2DVectors(const TF2DPoint& v1, const TF2DPoint& v2, bool radians) {
  return GetAngleOfVectors(MakeFPointFrom2D(v1), MakeFPointFrom2D(v2), radians);
}
static TFPoint FarEnd(const TciLine& l, const TFPoint& x) {
  double d1 = DistanceFPoint2DSqr(l.Point1, x), d2 = DistanceFPoint2DSqr(l.Point2, x);
  bool at1 = d1 <= 1e-18, at2 = d2 <= 1e-18;  // within 1e-9 in X/Y
  if (at1 && !at2) return l.Point2;
  if (at2 && !at1) return l.Point1;
  if (at1 && at2) return l.Point1;
  return d2 < d1 ? l.Point2 : l.Point1;
}
double GetAngleOfLines(const TciLine& l1, const TciLine& l2) {
  TFPoint x;
  if (!IsCrossLines(l1, l2, &x)) return 0;
  TFPoint e1 = FarEnd(l1, x), e2 = FarEnd(l2, x);
  double a = DistanceFPoint2DSqr(e1, x), b = DistanceFPoint2DSqr(e2, x);
  if (4 * a * b <= 1e-9) return 90;
  double c = (a + b - DistanceFPoint2DSqr(e1, e2)) / std::sqrt(4 * a * b);
  if (std::fabs(c) < 1) return std::acos(c) * 180 / kPi;
  return c > 0 ? 0 : 180;
}
double GetAngleOfLinesEx(const TFPoint& a, const TFPoint& b, const TFPoint& c) {
  double ab = DistanceFPoint2DSqr(a, b), ac = DistanceFPoint2DSqr(a, c);
  double s = ciSqrt(Extended(ab) * ac);
  if (2 * s <= 1e-9) return 90;
  double cs = (ab + ac - DistanceFPoint2DSqr(b, c)) / (2 * s);
  if (cs >= 1) return 0;
  if (cs <= -1) return 180;
  return std::acos(cs) * 180 / kPi;
}
double GetAngleOfLinesEx(const void* a, const void* b, const void* c, TciObjProcGetFPoint getter) {
  TFPoint pa = getter(a), pb = getter(b), pc = getter(c);
  return GetAngleOfLinesEx(pa, pb, pc);
}
TFPoint GetFPointSinCosByAngle(double r) { return {std::cos(r), std::sin(r), 0}; }
TFPoint GetFPointSinCosByFPoints(const TFPoint& p1, const TFPoint& p2) {
  TFPoint d = SubFPoint(p2, p1);
  double l2 = d.X * d.X + d.Y * d.Y + d.Z * d.Z;
  if (!(l2 > 0)) return cnstFPointZero;
  double l = std::sqrt(l2);
  return {d.X / l, d.Y / l, d.Z / l};
}
void SinCosRot90(Extended& sine, Extended& cosine) {
  Extended s = sine;
  sine = -cosine;
  cosine = s;
}
void FPointSinCosRot90(TFPoint& p) { p = {p.Y, -p.X, p.Z}; }
double GetAngleByLen(double radius, double length, bool radians) {
  double r = length / radius;
  return radians ? r : r * 180 / kPi;
}
double GetAngleByChordAndRadius(double chord, double radius) { return ciArcSin(chord / 2 / radius); }
double GetAngleParam(const TFPoint& c, const TFPoint& m, double ratio, const TFPoint& p, bool absolute) {
  double m2 = m.X * m.X + m.Y * m.Y;
  if (m2 <= 1e-9 || IsZero(ratio, 0)) return 90;
  double ml = std::sqrt(m2), ux = m.X / ml, uy = m.Y / ml;
  TFPoint q = absolute ? SubFPoint(p, c) : p;
  double x = ux * q.X + uy * q.Y, y = ux * q.Y - uy * q.X;
  return double(ciArcTan2(1024 * x / ml, 1024 * y / (ratio * ml)));
}
double GetParamByAngle(double ratio, double angle) {
  double t = angle * kPi / 180;
  double c = std::cos(t);
  if (ciIsZero(c)) return angle;
  double g = std::atan(std::tan(t) / ratio) * 180 / kPi;
  if (c < 0) {
    double v = g + 180;
    return v - 360 * std::floor(v / 360);
  }
  return g;
}
double GetMiddleAngle(double s, double e) {
  if (s > e) s -= 360 * std::nearbyint(s / 360);
  double m = e >= s ? (s + e) / 2 : (s + e + 360) / 2;
  return m > 360 ? m - 360 : m;
}
double GetMiddleAngleAP(const TciArcR& arc) { return GetMiddleAngle(arc.AngleS, arc.AngleE); }
void GetAnglesFromRotMatrix(const TFMatrix& m, double& ax, double& ay, double& az) {
  ax = ay = az = 0;
  if (!IsRotatedFMat(m, false)) return;
  auto clean = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
  auto pair = [&](double y, double x) {
    y = clean(y);
    x = clean(x);
    if (std::fabs(x) < 1e-9) return 0.0;
    return clean(std::atan2(y, x)) * 180 / kPi;
  };
  double m20 = clean(m.M[2][0]), m22 = clean(m.M[2][2]);
  ax = -pair(m.M[2][1], std::sqrt(m22 * m22 + m20 * m20));
  if (std::fabs(ax) <= 1e-9) ax = 0;
  ay = pair(m.M[2][0], m.M[2][2]);
  az = pair(m.M[0][1], m.M[1][1]);
}

}  // namespace cadlib
