// The math and geometry functions of scripts (one function per declaration): degrees at
// the script's side, the drawing's geometry primitives (radians) inside.
#include <cmath>

#include "document/geometry.h"
#include "script/host/host_functions.h"
#include "script/host/script_host.h"

namespace qz {

using script::TProcedure;
using script::TScPasScript;
using script::TScVariant;
using script::TVariableList;

namespace {
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
}  // namespace

namespace hostfn {

using namespace hostargs;

int Distance(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(PointDistance(R(0), R(1), R(2), R(3)));
  return 0;
}

int PosToAngl(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(qz::RadToDeg(PseudoAngleToRadian(VectorPseudoAngle(R(0), R(1), R(2), R(3)))));
  return 0;
}

int AnglCheck(const HostCall& c) {
  TVariableList* params = c.params;
  auto R = [&](int i) { return Real(params, i); };
  double sa = R(0) * kDegToRad, ea = R(1) * kDegToRad;
  NormalizeArcAngles(sa, ea);
  SetReal(params, 0, sa * kRadToDeg);
  SetReal(params, 1, ea * kRadToDeg);
  return 0;
}

int DegToRad(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(R(0) * kDegToRad);
  return 0;
}

int RadToDeg(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(R(0) * kRadToDeg);
  return 0;
}

int sin(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(std::sin(R(0) * kDegToRad));
  return 0;
}

int cos(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(std::cos(R(0) * kDegToRad));
  return 0;
}

int tan(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(std::tan(R(0) * kDegToRad));
  return 0;
}

int ArcSin(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(std::asin(R(0)) * kRadToDeg);
  return 0;
}

int ArcCos(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(std::acos(R(0)) * kRadToDeg);
  return 0;
}

int ArcTan(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(std::atan(R(0)) * kRadToDeg);
  return 0;
}

int ArcTan2(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(std::atan2(R(0), R(1)) * kRadToDeg);
  return 0;
}

int Log(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  result(std::log(R(0)));
  return 0;
}

int LineLineCross(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  double px = 0, py = 0;
  const int n = IntersectLines(R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), px, py);
  if (n) {
    SetReal(params, 8, px);
    SetReal(params, 9, py);
  }
  script::SetBoolean(res, n != 0);
  return 0;
}

int LineArcCross(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const int n = IntersectLineCircle(R(0), R(1), R(2), R(3), R(4), R(5), R(6), x1, y1, x2, y2);
  // Only the points the count promises are written.
  if (n >= 1) SetReal(params, 7, x1), SetReal(params, 8, y1);
  if (n >= 2) SetReal(params, 9, x2), SetReal(params, 10, y2);
  script::SetInteger(res, n);
  return 0;
}

int ArcArcCross(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const int n = IntersectCircles(R(0), R(1), R(2), R(3), R(4), R(5), x1, y1, x2, y2);
  if (n >= 1) SetReal(params, 6, x1), SetReal(params, 7, y1);
  if (n >= 2) SetReal(params, 8, x2), SetReal(params, 9, y2);
  script::SetInteger(res, n);
  return 0;
}

int LineInner(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  const double x1 = R(0), y1 = R(1), dx = R(2) - x1, dy = R(3) - y1;
  const double l = dx * dx + dy * dy;
  bool inside = true;
  if (l >= 0.0005) {
    const double t = ((R(4) - x1) * dx + (R(5) - y1) * dy) / l;
    inside = t > 0 && t < 1;
  }
  script::SetBoolean(res, inside);
  return 0;
}

int ArcInner(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  const double cx = R(0), cy = R(1), sa = R(2), ea = R(3), px = R(4), py = R(5);
  bool inside = false;
  if (PointDistance(cx, cy, px, py) >= 0.0005) {
    double a = std::atan2(py - cy, px - cx) * kRadToDeg - sa;
    if (a < 0) a += 360;
    inside = a > 0 && a < ea - sa;
  }
  script::SetBoolean(res, inside);
  return 0;
}

int Vector(const HostCall& c) {
  TVariableList* params = c.params;
  TScVariant* res = c.res;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  const double dx = R(2) - R(0), dy = R(3) - R(1);
  double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) len = 0.00001;
  SetReal(params, 4, dx / len);
  SetReal(params, 5, dy / len);
  result(len);
  return 0;
}

// Abs: the standard library's function of this name is registered before
// the SYSTEM declarations and is the one scripts reach; this one answers 0.
int Abs(const HostCall&) { return 0; }

}  // namespace hostfn

}  // namespace qz
