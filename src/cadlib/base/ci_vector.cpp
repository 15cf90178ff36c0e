#include "cadlib/base/ci_vector.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "cadlib/base/ci_angles.h"
#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_predicates.h"

namespace cadlib {

namespace {
constexpr Extended kPi = 3.141592653589793238462643383279502884L;
}

// ---- arithmetic ----
TFPoint AddFPoint(const TFPoint& a, const TFPoint& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
TFPoint SubFPoint(const TFPoint& a, const TFPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TFPoint MultiplyFPoint(const TFPoint& a, const TFPoint& b) { return {a.X * b.X, a.Y * b.Y, a.Z * b.Z}; }
TFPoint AddFPoint2D(const TFPoint& a, const TFPoint& b) { return {a.X + b.X, a.Y + b.Y, 0}; }
TFPoint SubFPoint2D(const TFPoint& a, const TFPoint& b) { return {a.X - b.X, a.Y - b.Y, 0}; }
TF2DPoint AddF2DPoint(const TF2DPoint& a, const TF2DPoint& b) { return {a.X + b.X, a.Y + b.Y}; }
TF2DPoint SubF2DPoint(const TF2DPoint& a, const TF2DPoint& b) { return {a.X - b.X, a.Y - b.Y}; }
TPoint AddPoint(const TPoint& a, const TPoint& b) { return {a.X + b.X, a.Y + b.Y}; }
TPoint SubPoint(const TPoint& a, const TPoint& b) { return {a.X - b.X, a.Y - b.Y}; }
TFPoint MiddleFPoint(const TFPoint& a, const TFPoint& b) {
  return {(a.X + b.X) * 0.5, (a.Y + b.Y) * 0.5, (a.Z + b.Z) * 0.5};
}
TFPoint MiddleFPoint2D(const TFPoint& a, const TFPoint& b) { return {(a.X + b.X) * 0.5, (a.Y + b.Y) * 0.5, 0}; }
TF2DPoint MiddleF2DPoint(const TF2DPoint& a, const TF2DPoint& b) { return {(a.X + b.X) * 0.5, (a.Y + b.Y) * 0.5}; }
TPoint MiddlePoint(const TPoint& a, const TPoint& b) {
  return {int32_t(std::nearbyint((double(a.X) + b.X) / 2)), int32_t(std::nearbyint((double(a.Y) + b.Y) / 2))};
}
TFPoint DivFPoint(const TFPoint& a, const TFPoint& b) {
  auto d = [](double x, double y) { return ciIsZero(y) ? x * 1e9 : x / y; };
  return {d(a.X, b.X), d(a.Y, b.Y), d(a.Z, b.Z)};
}
TFPoint AbsFPoint(const TFPoint& p) { return {std::fabs(p.X), std::fabs(p.Y), std::fabs(p.Z)}; }
TF2DPoint AbsF2DPoint(const TF2DPoint& p) { return {std::fabs(p.X), std::fabs(p.Y)}; }
TFPoint AbsFPoint2D(const TFPoint& p) { return {std::fabs(p.X), std::fabs(p.Y), p.Z}; }
TFPoint SignFPoint(const TFPoint& p) { return {double(ciSign(p.X)), double(ciSign(p.Y)), double(ciSign(p.Z))}; }
TFPoint MirrorFPoint(const TFPoint& p, const TFPoint& c) {
  return {2 * c.X - p.X, 2 * c.Y - p.Y, 2 * c.Z - p.Z};
}
TFPoint MinorFPoint(const TFPoint& p, const TFPoint& c, uint8_t index) {
  TFPoint r = p;
  if (index == 0) r.X = 2 * c.X - p.X;
  else if (index == 1) r.Y = 2 * c.Y - p.Y;
  else if (index == 2) r.Z = 2 * c.Z - p.Z;
  else r = MirrorFPoint(p, c);
  return r;
}
TFPoint Reverse(const TFPoint& v) { return {-v.X, -v.Y, -v.Z}; }
TFPoint ReverseScale(const TFPoint& s) {
  if (s.X == 0 || s.Y == 0 || s.Z == 0) return cnstFPointSingle;
  return {1 / s.X, 1 / s.Y, 1 / s.Z};
}
TFPoint PtXScalar(const TFPoint& p, double k) { return {p.X * k, p.Y * k, p.Z * k}; }
TF2DPoint Pt2XScalar(const TF2DPoint& p, double k) { return {p.X * k, p.Y * k}; }
TFPoint F2DPointTo3D(const TF2DPoint& p) { return {p.X, p.Y, 0}; }
TF2DPoint F3DPointTo2D(const TFPoint& p) { return {p.X, p.Y}; }
TciLine F2DLineTo3D(const TF2DLine& l) { return {F2DPointTo3D(l.Point1), F2DPointTo3D(l.Point2)}; }
TF2DLine F3DLineTo2D(const TciLine& l) { return {F3DPointTo2D(l.Point1), F3DPointTo2D(l.Point2)}; }
TFPoint FPointTrimExtents(const TFPoint& p) {
  TFPoint r = p;
  CheckValueExtents(r.X);
  CheckValueExtents(r.Y);
  CheckValueExtents(r.Z);
  return r;
}
TFPoint Ort(const TFPoint& v) {
  Extended len = std::sqrt(Extended(v.X) * v.X + Extended(v.Y) * v.Y + Extended(v.Z) * v.Z);
  if (len == 0) len = 1;
  return {double(v.X / len), double(v.Y / len), double(v.Z / len)};
}
TFPoint Vector(const TFPoint& a, const TFPoint& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
TFPoint PointCrossProduct(const TFPoint& a, const TFPoint& b) { return Vector(a, b); }
Extended ScalarMultiplyVectors(const TFPoint& a, const TFPoint& b) {
  return Extended(a.X) * b.X + Extended(a.Y) * b.Y + Extended(a.Z) * b.Z;
}
double PointDotProduct(const TFPoint& a, const TFPoint& b) { return double(ScalarMultiplyVectors(a, b)); }
double ScalarMultiplyVectorsCoords(double x1, double y1, double x2, double y2) { return x1 * x2 + y1 * y2; }
double DenomVectors(double a, double b, double c, double d) { return a * d - b * c; }
double DenomFPoint2D(const TFPoint& a, const TFPoint& b) { return a.X * b.Y - a.Y * b.X; }
TFPoint PlaneNormal(const TFPoint& p1, const TFPoint& p2, const TFPoint& p3) {
  return Ort(Vector(SubFPoint(p2, p1), SubFPoint(p3, p1)));
}
TFPoint RelativePtXMat(const TFPoint&, const TFPoint& base, const TFMatrix& m) {
  return SubFPoint(FPointXMat(base, m), FPointXMat(cnstFPointZero, m));
}

// ---- distances ----
Extended DistanceVector(Extended x, Extended y, Extended z) {
  Extended s = x * x + y * y + z * z;
  return s <= 1e-9L ? 0 : std::sqrt(s);
}
Extended DistanceVectorSqr(Extended x, Extended y, Extended z) { return x * x + y * y + z * z; }
double DistanceVector2D(double x, double y) {
  double s = std::fabs(x * x + y * y);
  return std::isfinite(s) ? std::sqrt(s) : 0.0;
}
double DistanceFVector(const TFPoint& v) { return double(DistanceVector(v.X, v.Y, v.Z)); }
double DistanceFPoint2D(const TFPoint& a, const TFPoint& b) {
  return double(DistanceVector(Extended(b.X) - a.X, Extended(b.Y) - a.Y, 0));
}
double DistanceF2DPoint(const TF2DPoint& a, const TF2DPoint& b) {
  return double(DistanceVector(Extended(b.X) - a.X, Extended(b.Y) - a.Y, 0));
}
double DistanceFPointSqr(const TFPoint& a, const TFPoint& b) {
  double dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
  return dx * dx + dy * dy + dz * dz;
}
double DistanceFPoint2DSqr(const TFPoint& a, const TFPoint& b) {
  double dx = a.X - b.X, dy = a.Y - b.Y;
  return dx * dx + dy * dy;
}
double DistanceF2DPointSqr(const TF2DPoint& a, const TF2DPoint& b) {
  double dx = a.X - b.X, dy = a.Y - b.Y;
  return dx * dx + dy * dy;
}
double DistancePoint(const TPoint& a, const TPoint& b) { return std::sqrt(DistancePointSqr(a, b)); }
double DistancePointSqr(const TPoint& a, const TPoint& b) {
  double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y;
  return dx * dx + dy * dy;
}
double DistanceFPointToLine(const TciLine& line, const TFPoint& p) {
  double dx = line.Point2.X - line.Point1.X, dy = line.Point2.Y - line.Point1.Y;
  double d2 = dx * dx + dy * dy;
  if (ciIsZero(d2)) return DistanceFPoint2D(line.Point1, p);
  return std::fabs(dx * (line.Point1.Y - p.Y) - dy * (line.Point1.X - p.X)) / std::sqrt(std::fabs(d2));
}
double DistanceFPoints(const IciArrayFPoint& pts) {
  double sum = 0;
  for (int i = 1; i < pts.GetFPointCount(); ++i)
    sum += DistanceFPoint(pts.GetFPoint(i - 1), pts.GetFPoint(i), 1e-9);
  return sum;
}
double GetLengthLine(const TciLine& l) { return DistanceFPoint(l.Point1, l.Point2, 1e-9); }
double GetLengthCircle(double r) { return double(2 * kPi * r); }
double GetLengthArc(double r, double a1, double a2) { return double(std::fabs(a1 - a2) * r * fPiDividedBy180); }
double GetLengthArcByPoints(const TFPoint& c, const TFPoint& p1, const TFPoint& p2) {
  return (GetAngleByPoints(c, p2, true) - GetAngleByPoints(c, p1, true)) * DistanceFPoint2D(c, p1);
}

// ---- numbers ----
int ciSign(double x) { return x >= 0 ? 1 : -1; }
int ciSignZ(double x) { return x > 1e-9 ? 1 : x < -1e-9 ? -1 : 0; }
double ciArcSin(double x) {
  if (x >= 1) return double(kPi / 2);
  if (x <= -1) return double(-kPi / 2);
  return std::asin(x);
}
Extended ciArcTan2(Extended x, Extended y) {
  if (std::fabs(x) < 1e-9L) return y >= 0 ? 90 : 270;
  Extended r = std::atan(std::fabs(y) / std::fabs(x)) * f180DividedByPi;
  if (x >= 0) return y >= 0 ? r : 360 - r;
  return y >= 0 ? 180 - r : 180 + r;
}
bool ciIsNan(double x) { return IsEqual(x, 1.7e308, 1e-9); }
int64_t ciFloorZ(Extended x) {
  Extended t = std::trunc(x);
  if (!(t > -9.2e18L && t < 9.2e18L)) return t > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return int64_t(t);
}
Extended ciMod(Extended x, Extended y) {
  if (y == 0) return x;
  return x - y * Extended(ciFloorZ(x / y));
}
bool ciModAngle(Extended angle, Extended& result, bool radians) {
  if (std::fabs(angle) < 2147483647.0L) {
    result = ciMod(angle, radians ? 2 * kPi : 360);
    return true;
  }
  result = angle;
  return false;
}
Extended ciPower10(Extended x, int n) { return x * std::pow(10.0L, Extended(n)); }
double ciSqrt(Extended x) { return x <= 1e-9L ? 0.0 : double(std::sqrt(x)); }
TciArcR NormalizeArcAngels(const TciArcR& arc) {
  TciArcR r = arc;
  r.AngleS = double(ciMod(arc.AngleS, 360));
  if (arc.AngleE > 360) r.AngleE = double(ciMod(arc.AngleE, 360));
  return r;
}
Extended Radian(Extended degrees) { return degrees * fPiDividedBy180; }
Extended Degree(Extended radians) { return radians * f180DividedByPi; }
void CheckAngles(double& start, double& end) {
  if (start < 0) start += 360;
  if (end < 0) end += 360;
  start = double(ciMod(start, 360));
  end = double(ciMod(end, 360));
  if (start == end) end = start + 360;
}
double Max(double a, double b) { return b > a ? b : a; }
double Min(double a, double b) { return b < a ? b : a; }
int MaxI(int a, int b) { return b < a ? a : b; }
int MinI(int a, int b) { return b > a ? a : b; }
void SwapCIFloats(double& a, double& b) { std::swap(a, b); }
void SetMaxSize(double& a, double& b, double limit) {
  double larger = std::max(a, b);
  if (larger == 0) return;  // nothing to scale
  if (a == b) { a = b = limit; return; }
  if (a >= b) { b = limit * b / a; a = limit; }
  else { a = limit * a / b; b = limit; }
}
double Proportional(double a, double b, double c, bool invert) {
  if (a == 0 || b == 0) return c;
  return invert ? b * c / a : a * c / b;
}
double GetAccuracy(double x) { return std::max(1e-9, x * 1e-9); }
double GetAccuracyByFPoints(const TFPoint& a, const TFPoint& b) { return GetAccuracy(DistanceFPoint(a, b, 1e-9)); }

// ---- OCS ----
void DoNewAutoCADAxes(const TFPoint& n, TFPoint& ax, TFPoint& ay, TFPoint& az) {
  az = Ort(n);
  if (std::fabs(az.X) < 0.015625 && std::fabs(az.Y) < 0.015625) ax = Ort(Vector(cnstYOrtAxis, az));
  else ax = Ort(Vector(cnstZOrtAxis, az));
  ay = Ort(Vector(az, ax));
}
void DoPreExtrusion(TFPoint& p, const TFPoint& n) {
  TFPoint ax, ay, az;
  DoNewAutoCADAxes(n, ax, ay, az);
  p = {PointDotProduct(p, ax), PointDotProduct(p, ay), PointDotProduct(p, az)};
}
void DoExtrusion(TFPoint& p, const TFPoint& n) {
  // Rows of the inverse basis: the unit vectors taken into OCS coordinates.
  TFPoint bx = cnstXOrtAxis, by = cnstYOrtAxis, bz = cnstZOrtAxis;
  DoPreExtrusion(bx, n);
  DoPreExtrusion(by, n);
  DoPreExtrusion(bz, n);
  bx = Ort(bx);
  by = Ort(by);
  bz = Ort(bz);
  p = {PointDotProduct(p, bx), PointDotProduct(p, by), PointDotProduct(p, bz)};
}
TFPoint ExtrutionFPoint(const TFPoint& p, const TFPoint& n) {
  TFPoint r = p;
  DoExtrusion(r, n);
  return r;
}
bool Extruded(const TFPoint& n) { return n.X != 0 || n.Y != 0 || n.Z != 1; }
TFMatrix ExtrusionToMatrix(const TFPoint& n) {
  TFMatrix m;
  for (int i = 0; i < 3; ++i) {
    TFPoint r{cnstIdentityMat.M[i][0], cnstIdentityMat.M[i][1], cnstIdentityMat.M[i][2]};
    DoPreExtrusion(r, n);
    m.M[i][0] = r.X;
    m.M[i][1] = r.Y;
    m.M[i][2] = r.Z;
  }
  return FMatTranspose(m);
}
TFMatrix MatFromExtr(const TFPoint& n, double angle) { return FMatXMat(FMatByAngle(angle), ExtrusionToMatrix(n)); }
TFMatrix GetViewTwistMatrix(const TFPoint& direction, double twist) {
  TFPoint ax, ay, az;
  DoNewAutoCADAxes(direction, ax, ay, az);
  double t = -double(Radian(twist));
  ax = TurnAroundOfVector(ax, az, t);
  ay = TurnAroundOfVector(ay, az, t);
  TFMatrix m;
  const TFPoint rows[3] = {ax, ay, az};
  for (int i = 0; i < 3; ++i) {
    m.M[i][0] = rows[i].X;
    m.M[i][1] = rows[i].Y;
    m.M[i][2] = rows[i].Z;
  }
  return FMatTranspose(m);
}
TFPoint TurnAroundOfVector(const TFPoint& p, const TFPoint& axis, double angle) {
  if (std::fabs(angle) < 1e-6) return p;
  double l2 = axis.X * axis.X + axis.Y * axis.Y + axis.Z * axis.Z;
  if (l2 == 0) return p;
  TFPoint k = l2 != 1 ? Ort(axis) : axis;
  double c = std::cos(angle), s = std::sin(angle);
  TFPoint kxp = Vector(k, p);
  double kp = PointDotProduct(k, p);
  return {p.X * c + kxp.X * s + k.X * kp * (1 - c), p.Y * c + kxp.Y * s + k.Y * kp * (1 - c),
          p.Z * c + kxp.Z * s + k.Z * kp * (1 - c)};
}

// ---- matrices ----
TFPoint FPointXMat(const TFPoint& p, const TFMatrix& m) {
  TFPoint r;
  double* out[3] = {&r.X, &r.Y, &r.Z};
  for (int j = 0; j < 3; ++j)
    *out[j] = double(Extended(p.X) * m.M[0][j] + Extended(p.Y) * m.M[1][j] + Extended(p.Z) * m.M[2][j] + m.M[3][j]);
  return r;
}
TFPoint AffineTransformPoint(const TFPoint& p, const TFMatrix& m) {
  TFPoint r;
  double* out[3] = {&r.X, &r.Y, &r.Z};
  for (int j = 0; j < 3; ++j)
    *out[j] = double(Extended(p.X) * m.M[0][j] + Extended(p.Y) * m.M[1][j] + Extended(p.Z) * m.M[2][j]);
  return r;
}
static int32_t LimitRound(double v) {
  if (std::isnan(v)) return 0;
  if (std::fabs(v) >= 2147483647.0) return 2147483647;
  return int32_t(std::nearbyint(v));
}
TPoint FPointXMat2DLongint(const TFPoint& p, const TFMatrix& m) {
  TFPoint r = FPointXMat(p, m);
  return {LimitRound(r.X), LimitRound(r.Y)};
}
TF2DPoint FPointXMat2D(const TFPoint& p, const TFMatrix& m) {
  TFPoint r = FPointXMat(p, m);
  return {r.X, r.Y};
}
TF2DPoint Pt2DXMat(const TF2DPoint& p, const TFMatrix& m) {
  return {p.X * m.M[0][0] + p.Y * m.M[1][0] + m.M[3][0], p.X * m.M[0][1] + p.Y * m.M[1][1] + m.M[3][1]};
}
TFPoint FPointXMatInverse(const TFPoint& p, const TFMatrix& m) {
  TFPoint q{p.X + m.M[3][0], p.Y + m.M[3][1], p.Z + m.M[3][2]};
  return AffineTransformPoint(q, m);
}
TFMatrix StdMat(const TFPoint& s, const TFPoint& t) {
  TFMatrix m;
  m.M[0][0] = s.X;
  m.M[1][1] = s.Y;
  m.M[2][2] = s.Z;
  FMatOffset(m, t);
  return m;
}
void FMatOffset(TFMatrix& m, const TFPoint& p) {
  m.M[3][0] = p.X;
  m.M[3][1] = p.Y;
  m.M[3][2] = p.Z;
}
TFMatrix FMatTranslate(const TFMatrix& m, double dx, double dy, double dz) {
  return FMatXMat(m, FMatByTranslate(dx, dy, dz));
}
TFMatrix FMatTranslate(const TFMatrix& m, const TFPoint& t) { return FMatTranslate(m, t.X, t.Y, t.Z); }
TFMatrix FMatTranspose(const TFMatrix& m) {
  TFMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.M[i][j] = m.M[j][i];
  for (int j = 0; j < 3; ++j) r.M[3][j] = -m.M[3][j];
  return r;
}
TFMatrix FMatTransform(const TFMatrix& m) {
  TFMatrix r = FMatTranspose(m);
  for (int j = 0; j < 3; ++j) r.M[3][j] = m.M[3][j];
  return r;
}
TFMatrix BuildRotMatrix(TciAxes axis, double angle, double eps) {
  Extended q = Extended(angle) / (kPi / 2);
  int64_t n = ciFloorZ(q);
  Extended f = q - Extended(n);
  bool exact = false;
  if (std::fabs(1 - std::fabs(f)) < eps) {
    n += f > 0 ? 1 : -1;
    exact = true;
  } else if (std::fabs(f) < eps) {
    exact = true;
  }
  double c, s;
  if (exact) {
    switch (int(n % 4)) {
      case 0: c = 1; s = 0; break;
      case 1: case -3: c = 0; s = 1; break;
      case 2: case -2: c = -1; s = 0; break;
      default: c = 0; s = -1; break;
    }
  } else {
    c = std::cos(angle);
    s = std::sin(angle);
  }
  if (axis == axisY) s = -s;
  int i = 0, j = 1;
  if (axis == axisX) { i = 1; j = 2; }
  else if (axis == axisY) { i = 0; j = 2; }
  TFMatrix m = cnstIdentityMat;
  m.M[i][i] = c;
  m.M[j][j] = c;
  m.M[i][j] = s;
  m.M[j][i] = -s;
  return m;
}
TFMatrix FMatByTranslate(double dx, double dy, double dz) {
  TFMatrix m = cnstIdentityMat;
  m.M[3][0] = dx;
  m.M[3][1] = dy;
  m.M[3][2] = dz;
  return m;
}
TFMatrix FMatByTranslate(const TFPoint& t) { return FMatByTranslate(t.X, t.Y, t.Z); }
TFMatrix FMatByScale(double s) { return FMatByScales(s, s, s); }
TFMatrix FMatByScales(double sx, double sy, double sz) {
  TFMatrix m = cnstIdentityMat;
  m.M[0][0] = sx;
  m.M[1][1] = sy;
  m.M[2][2] = sz;
  return m;
}
TFMatrix FMatByScales(const TFPoint& s) { return FMatByScales(s.X, s.Y, s.Z); }
TFMatrix FMatByAngle(double angle) { return BuildRotMatrix(axisZ, double(Radian(angle)), 1e-9); }
TFMatrix FMatBySkew(double ax, double ay) {
  double tx = std::tan(double(Radian(ax))), ty = std::tan(double(Radian(ay)));
  if (!std::isfinite(tx) || !std::isfinite(ty)) return cnstIdentityMat;
  TFMatrix m = cnstIdentityMat;
  m.M[1][0] = tx;
  m.M[0][1] = ty;
  return m;
}
TFMatrix FMat2DByParams(double a, double b, double c, double d, double e, double f) {
  TFMatrix m = cnstIdentityMat;
  m.M[0][0] = a;
  m.M[0][1] = b;
  m.M[1][0] = c;
  m.M[1][1] = d;
  m.M[3][0] = e;
  m.M[3][1] = f;
  return m;
}
TFMatrix FMatByMirror(const TFPoint& p1, const TFPoint& p2) {
  TFMatrix m = cnstIdentityMat;
  m.M[0][0] = -1;
  m = FMatXMat(m, FMatByAngle(2 * GetAngleByPoints(p1, p2) - 180));
  return FMatXMat(m, FMatByTranslate(MirrorFPointOfLine(cnstFPointZero, p1, p2)));
}
TFMatrix FMat2DByImage(const TFPoint& p, const TFPoint& v1, const TFPoint& v2, double size1, double size2) {
  double l1 = double(DistanceVector(v1.X, v1.Y, 0)), l2 = double(DistanceVector(v2.X, v2.Y, 0));
  TFMatrix s = FMatByScales(size1 != 0 ? l2 / size1 : 1, size2 != 0 ? l1 / size2 : 1, 1);
  TFMatrix r = cnstIdentityMat;
  if (l2 != 0) { r.M[0][0] = v2.X / l2; r.M[0][1] = v2.Y / l2; }
  if (l1 != 0) { r.M[1][0] = v1.X / l1; r.M[1][1] = v1.Y / l1; }
  TFMatrix t = FMatByTranslate(p.X, p.Y, 0);
  // FMatXMat2D(A, B) applies B first.
  return FMatXMat2D(t, FMatXMat2D(r, s));
}
TFMatrix FMatXMat(const TFMatrix& a, const TFMatrix& b) {
  TFMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      Extended s = 0;
      for (int k = 0; k < 3; ++k) s += Extended(a.M[i][k]) * b.M[k][j];
      if (i == 3) s += b.M[3][j];
      r.M[i][j] = double(s);
    }
  return r;
}
TFMatrix FMatXMat2D(const TFMatrix& a, const TFMatrix& b) {
  TFMatrix r = cnstIdentityMat;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) r.M[i][j] = b.M[i][0] * a.M[0][j] + b.M[i][1] * a.M[1][j];
  for (int j = 0; j < 2; ++j) r.M[3][j] = b.M[3][0] * a.M[0][j] + b.M[3][1] * a.M[1][j] + a.M[3][j];
  return r;
}
TFMatrix FMatXMatBase(const TFMatrix& a, const TFMatrix& b, const TFPoint& base) {
  TFMatrix r = FMatXMat(a, FMatByTranslate(-base.X, -base.Y, -base.Z));
  r = FMatXMat(r, b);
  return FMatXMat(r, FMatByTranslate(base));
}
TFMatrix FMatScale(const TFMatrix& m, const TFPoint& s) {
  TFMatrix r = m;
  for (int i = 0; i < 4; ++i) {
    r.M[i][0] *= s.X;
    r.M[i][1] *= s.Y;
    r.M[i][2] *= s.Z;
  }
  return r;
}
TFMatrix FMatScale(const TFMatrix& m, double s) { return FMatScale(m, MakeFPoint(s, s, s)); }
TFRect FRectXMat(const TFRect& r, const TFMatrix& m) {
  TFPoint a = FPointXMat({r.Left, r.Top, r.Z1}, m), b = FPointXMat({r.Right, r.Bottom, r.Z2}, m);
  return MakeFRectByPoints(a, b);
}
bool IsRotatedFMat(const TFMatrix& m, bool checkScale) {
  const double eps = 1e-6;
  if (checkScale) {
    if (m.M[0][0] <= eps || m.M[1][1] >= eps) return true;
    if (std::fabs(m.M[1][1]) <= eps) {
      if (std::fabs(m.M[0][0]) > eps) return true;
    } else if (std::fabs(std::fabs(m.M[0][0] / m.M[1][1]) - 1) > 0.15) {
      return true;
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j && std::fabs(m.M[i][j]) > eps) return true;
  return false;
}
bool IsBadMatrix(const TFMatrix& m) {
  for (const auto& row : m.M)
    for (double v : row)
      if (!std::isfinite(v)) return true;
  return false;
}
double ScalarXMat(double value, int axis, const TFMatrix& m) {
  TFPoint v;
  if (axis <= 0) v.X = value;
  else if (axis == 1) v.Y = value;
  else v.Z = value;
  return DistanceFVector(AffineTransformPoint(v, m));
}
void BuildMatrix(const TFPoint& point, const TFPoint& scale, const TFPoint& extrusion, const TFPoint& base,
                 double angle, TFMatrix& m) {
  TFPoint w = ExtrutionFPoint(point, extrusion);
  TFMatrix r = FMatTranslate(m, base);
  r = FMatScale(r, scale);
  r = FMatXMat(r, MatFromExtr(extrusion, angle));
  m = FMatTranslate(r, w);
}
TFPoint ExtractMatrixAbsoluteScale(const TFMatrix& m, double eps) {
  TFPoint o{m.M[3][0], m.M[3][1], m.M[3][2]};
  TFPoint s{DistanceFPoint(o, FPointXMat(cnstXOrtAxis, m), eps), DistanceFPoint(o, FPointXMat(cnstYOrtAxis, m), eps),
            DistanceFPoint(o, FPointXMat(cnstZOrtAxis, m), eps)};
  switch (GetBoxType(s, eps)) {
    case bxEmpty: s = {10 * eps, 10 * eps, 10 * eps}; break;
    case bxX: s.Y = s.Z = s.X; break;
    case bxY: s.X = s.Z = s.Y; break;
    case bxZ: s.X = s.Y = s.Z; break;
    case bxXY: s.Z = (s.X + s.Y) / 2; break;
    case bxXZ: s.Y = (s.X + s.Z) / 2; break;
    case bxYZ: s.X = (s.Y + s.Z) / 2; break;
    case bxXYZ: break;
  }
  return s;
}
static int Sign3(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
void ExtractMatrixParams(const TFMatrix& m, TFPoint& origin, TFPoint& scale, TFPoint& extrusion, double& angle) {
  TFPoint s = ExtractMatrixAbsoluteScale(m, 1e-100);
  TFMatrix a = m;
  FMatOffset(a, cnstFPointZero);
  a = FMatScale(a, MakeFPoint(1 / s.X, 1 / s.Y, 1 / s.Z));
  extrusion = {a.M[2][0], a.M[2][1], a.M[2][2]};
  TFPoint ax, ay, az;
  DoNewAutoCADAxes(extrusion, ax, ay, az);
  TFMatrix t;
  const TFPoint rows[3] = {ax, ay, az};
  for (int i = 0; i < 3; ++i) {
    t.M[i][0] = rows[i].X;
    t.M[i][1] = rows[i].Y;
    t.M[i][2] = rows[i].Z;
  }
  t = FMatTranspose(t);
  origin = FPointXMat({m.M[3][0], m.M[3][1], m.M[3][2]}, t);
  a = FMatXMat(a, t);
  double c = a.M[0][0];
  if (std::fabs(c) > 1 || 1 - std::fabs(c) <= 1e-9) {
    angle = 0;
  } else {
    double r = std::acos(c);
    if (a.M[0][1] < 0) r = double(kPi) - r;
    angle = double(Degree(r));
  }
  a = FMatXMat(a, FMatByAngle(-angle));
  scale = {s.X * Sign3(a.M[0][0]), s.Y * Sign3(a.M[1][1]), s.Z * Sign3(a.M[2][2])};
}
bool FMatExtractParams2D(const TFMatrix& m, TFPoint& origin, TFPoint& scale, double& angle) {
  TFMatrix b = m;
  b.M[0][2] = 0;
  b.M[1][2] = 0;
  b.M[3][2] = 0;
  b.M[2][2] = 1;
  TFPoint x = FPointXMat(cnstXOrtAxis, b), y = FPointXMat(cnstYOrtAxis, b), o = FPointXMat(cnstFPointZero, b);
  bool result = IsEqual(GetAngleOfVectors(SubFPoint(x, o), SubFPoint(y, o), false), 90.0, 1e-9);
  angle = GetAngleByPoints(o, x);
  origin = {o.X, o.Y, 0};
  scale = {DistanceFPoint(x, o, 1e-9), DistanceFPoint(y, o, 1e-9), 1};
  TFMatrix c = FMatXMat(StdMat(scale, cnstFPointZero), FMatByAngle(angle));
  c = FMatXMat(c, FMatByTranslate(origin));
  TFPoint cx = FPointXMat(cnstXOrtAxis, c), cy = FPointXMat(cnstYOrtAxis, c);
  if (!IsEqualDirection(cx, x, o)) scale.X = -scale.X;
  if (!IsEqualDirection(cy, y, o)) scale.Y = -scale.Y;
  return result;
}
void InvertMatrix(TFMatrix& m, double) {
  TFPoint d;
  double* dd[3] = {&d.X, &d.Y, &d.Z};
  for (int i = 0; i < 3; ++i) *dd[i] = m.M[i][0] * m.M[i][0] + m.M[i][1] * m.M[i][1] + m.M[i][2] * m.M[i][2];
  TFPoint k = ReverseScale(d);
  const double kk[3] = {k.X, k.Y, k.Z};
  TFMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.M[j][i] = m.M[i][j] * kk[j];
  TFPoint t = AffineTransformPoint({m.M[3][0], m.M[3][1], m.M[3][2]}, r);
  FMatOffset(r, Reverse(t));
  m = r;
}
TFMatrix FMatInverse(const TFMatrix& m, double eps) {
  TFMatrix r = m;
  InvertMatrix(r, eps);
  return r;
}
TFMatrix FMatInverseGausse_Jordan(const TFMatrix& m, double eps) {
  TFMatrix a = m, r = cnstIdentityMat;
  for (int c = 0; c < 3; ++c) {
    for (int row = c; row <= 2; ++row) {
      if (std::fabs(a.M[row][c]) >= eps) {
        if (row != c)
          for (int j = 0; j < 3; ++j) {
            std::swap(a.M[row][j], a.M[c][j]);
            std::swap(r.M[row][j], r.M[c][j]);
          }
        break;
      }
    }
    double p = a.M[c][c];
    if (p != 1) {
      double div = p == 0 ? eps : p;
      for (int j = 0; j < 3; ++j) {
        a.M[c][j] /= div;
        r.M[c][j] /= div;
      }
    }
    for (int i = 0; i < 4; ++i) {
      if (i == c) continue;
      double f = a.M[i][c];
      if (f == 0) continue;
      for (int j = 0; j < 3; ++j) {
        a.M[i][j] -= f * a.M[c][j];
        r.M[i][j] -= f * r.M[c][j];
      }
    }
  }
  return r;
}
bool FMatInverse3x3(const TFMatrix& m, TFMatrix& r) {
  const auto& a = m.M;
  Extended det = Extended(a[0][0]) * (Extended(a[1][1]) * a[2][2] - Extended(a[1][2]) * a[2][1]) -
                 Extended(a[0][1]) * (Extended(a[1][0]) * a[2][2] - Extended(a[1][2]) * a[2][0]) +
                 Extended(a[0][2]) * (Extended(a[1][0]) * a[2][1] - Extended(a[1][1]) * a[2][0]);
  if (ciIsZero(double(det))) {
    r = cnstIdentityMat;
    return false;
  }
  auto cof = [&](int i, int j) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    return Extended(a[i1][j1]) * a[i2][j2] - Extended(a[i1][j2]) * a[i2][j1];
  };
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.M[i][j] = double(cof(j, i) / det);
  for (int j = 0; j < 3; ++j) r.M[3][j] = -m.M[3][j];
  return true;
}
TFMatrix ApplyScale(const TFMatrix& m, const TFPoint& p, const TFRect& box, double x1, double y1, double x2,
                    double y2, bool stretch, bool mirrorY) {
  double w = x2 - x1, h = y2 - y1;
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  double bw = box.Right - box.Left, bh = box.Top - box.Bottom;
  if (bw == 0) bw = w;
  if (bh == 0) bh = h;
  double sx = w / bw, sy = h / bh;
  if (!stretch) {
    if (std::fabs(sy) < std::fabs(sx)) sx = sy;
    else sy = sx;
  }
  double sz = std::fabs(sy) < std::fabs(sx) ? sy : sx;
  if (mirrorY) sy = -sy;
  TFMatrix r = FMatScale(m, MakeFPoint(sx, sy, sz));
  TFPoint q = FPointXMat(p, r);
  FMatOffset(r, {(x1 + x2) / 2 - q.X, (y1 + y2) / 2 - q.Y, -q.Z});
  return r;
}

// ---- rotations ----
TFPoint RotateFPoint(const TFPoint& p, Extended angle) {
  Extended a = Radian(angle), c = std::cos(a), s = std::sin(a);
  return {double(p.X * c - p.Y * s), double(p.X * s + p.Y * c), p.Z};
}
TPoint RotatePoint(const TPoint& p, Extended angle) {
  TFPoint r = RotateFPoint(MakeFPointFromPoint(p), angle);
  return {int32_t(std::nearbyint(r.X)), int32_t(std::nearbyint(r.Y))};
}
TFPoint RotateAroundFPoint(const TFPoint& p, const TFPoint& center, bool absolute, double angle) {
  double dx = p.X - center.X, dy = p.Y - center.Y;
  double d2 = dx * dx + dy * dy;
  if (d2 <= 1e-9) return p;
  double d = std::sqrt(d2);
  double a = absolute ? angle : angle + GetAngleByPoints(center, p, true);
  return {center.X + d * std::cos(a), center.Y + d * std::sin(a), p.Z};
}
TFPoint RotateFPointOfLine(const TFPoint& p, const TFPoint& c, const TFPoint& q) {
  return RotateAroundFPoint(p, c, false, GetAngleByPoints(c, q, true));
}
void RotateFRect(TFRect& box, Extended angle) {
  if (angle == 0) return;
  TFRect r = cnstBadRect;
  for (double x : {box.Left, box.Right})
    for (double y : {box.Top, box.Bottom})
      for (double z : {box.Z1, box.Z2}) ExpandFRect(r, RotateFPoint({x, y, z}, angle));
  box = r;
}

// ---- boxes ----
void TransRectCorners(TFRect& box, const TFMatrix& m) {
  TFRect r = cnstBadRect;
  for (double x : {box.Left, box.Right})
    for (double y : {box.Top, box.Bottom})
      for (double z : {box.Z1, box.Z2}) ExpandFRect(r, FPointXMat({x, y, z}, m));
  box = r;
}
bool IsBadRect(const TFRect& r) {
  for (double v : {r.Left, r.Top, r.Z1, r.Right, r.Bottom, r.Z2})
    if (std::isnan(v)) return true;
  return r.Right < r.Left || r.Top < r.Bottom || r.Z2 < r.Z1;
}
TciBoxType GetBoxType(const TFPoint& v, double eps) {
  int bits = (IsZero(v.X, eps) ? 0 : 1) | (IsZero(v.Y, eps) ? 0 : 2) | (IsZero(v.Z, eps) ? 0 : 4);
  static const TciBoxType kTypes[8] = {bxEmpty, bxX, bxY, bxXY, bxZ, bxXZ, bxYZ, bxXYZ};
  return kTypes[bits];
}
TciBoxType GetBoxType(const TFRect& box, double eps) {
  return GetBoxType(MakeFPoint(box.Right - box.Left, box.Bottom - box.Top, box.Z2 - box.Z1), eps);
}
TFPoint AlignByBox(int attachment, const TFRect& box, double d) {
  TFPoint p{box.Left, box.Top, box.Z1};
  if (attachment == 10) return {0, (box.Top + box.Bottom - d) / 2, box.Z1};
  if (attachment == 2 || attachment == 5 || attachment == 8) p.X = (box.Left + box.Right) / 2;
  if (attachment == 3 || attachment == 6 || attachment == 9) p.X = box.Right;
  if (attachment >= 4 && attachment <= 6) p.Y = (box.Top + box.Bottom) / 2;
  if (attachment >= 7 && attachment <= 9) p.Y = box.Bottom;
  return p;
}
void CalcDistanceParameters(const TFPoint& p1, const TFPoint& p2, double scale, double& distance, double& angle,
                            double& elevation, TFPoint& delta) {
  delta = PtXScalar(SubFPoint(p2, p1), scale);
  distance = DistanceFPoint(p1, p2, 1e-9) * scale;
  if (delta.X == 0) {
    angle = p2.Y > p1.Y ? 90 : 270;
  } else {
    angle = double(Degree(std::atan2(delta.Y, delta.X)));
    if (angle < 0) angle += 360;
  }
  double len = std::sqrt(delta.X * delta.X + delta.Y * delta.Y + delta.Z * delta.Z);
  elevation = 0;
  if (len > 1e-12) {
    elevation = double(Degree(std::asin(std::fabs(delta.Z) / len)));
    if (delta.Z < 0) elevation = 360 - elevation;
  }
}

uint32_t GetColorByBackgroud(uint32_t bg) {
  if (bg == 0) return 0x00FFFFFF;
  double r = bg & 0xFF, g = (bg >> 8) & 0xFF, b = (bg >> 16) & 0xFF;
  auto l = uint32_t(std::nearbyint((r * 0.2126 + g * 0.7152 + b * 0.0722) * 0.7)) & 0xFF;
  return l | (l << 8) | (l << 16);
}

}  // namespace cadlib
