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
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(PointDistance(c.R(0), c.R(1), c.R(2), c.R(3)));
  return 0;
}

int PosToAngl(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(qz::RadToDeg(PseudoAngleToRadian(VectorPseudoAngle(c.R(0), c.R(1), c.R(2), c.R(3)))));
  return 0;
}

int AnglCheck(const HostCall& c) {
  double sa = c.R(0) * kDegToRad, ea = c.R(1) * kDegToRad;
  NormalizeArcAngles(sa, ea);
  SetReal(c.params, 0, sa * kRadToDeg);
  SetReal(c.params, 1, ea * kRadToDeg);
  return 0;
}

int DegToRad(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(c.R(0) * kDegToRad);
  return 0;
}

int RadToDeg(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(c.R(0) * kRadToDeg);
  return 0;
}

int sin(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(std::sin(c.R(0) * kDegToRad));
  return 0;
}

int cos(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(std::cos(c.R(0) * kDegToRad));
  return 0;
}

int tan(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(std::tan(c.R(0) * kDegToRad));
  return 0;
}

int ArcSin(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(std::asin(c.R(0)) * kRadToDeg);
  return 0;
}

int ArcCos(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(std::acos(c.R(0)) * kRadToDeg);
  return 0;
}

int ArcTan(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(std::atan(c.R(0)) * kRadToDeg);
  return 0;
}

int ArcTan2(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(std::atan2(c.R(0), c.R(1)) * kRadToDeg);
  return 0;
}

int Log(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  result(std::log(c.R(0)));
  return 0;
}

int LineLineCross(const HostCall& c) {
  double px = 0, py = 0;
  const int n = IntersectLines(c.R(0), c.R(1), c.R(2), c.R(3), c.R(4), c.R(5), c.R(6), c.R(7), px, py);
  if (n) {
    SetReal(c.params, 8, px);
    SetReal(c.params, 9, py);
  }
  script::SetBoolean(c.res, n != 0);
  return 0;
}

int LineArcCross(const HostCall& c) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const int n = IntersectLineCircle(c.R(0), c.R(1), c.R(2), c.R(3), c.R(4), c.R(5), c.R(6), x1, y1, x2, y2);
  // Only the points the count promises are written.
  if (n >= 1) SetReal(c.params, 7, x1), SetReal(c.params, 8, y1);
  if (n >= 2) SetReal(c.params, 9, x2), SetReal(c.params, 10, y2);
  script::SetInteger(c.res, n);
  return 0;
}

int ArcArcCross(const HostCall& c) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const int n = IntersectCircles(c.R(0), c.R(1), c.R(2), c.R(3), c.R(4), c.R(5), x1, y1, x2, y2);
  if (n >= 1) SetReal(c.params, 6, x1), SetReal(c.params, 7, y1);
  if (n >= 2) SetReal(c.params, 8, x2), SetReal(c.params, 9, y2);
  script::SetInteger(c.res, n);
  return 0;
}

int LineInner(const HostCall& c) {
  const double x1 = c.R(0), y1 = c.R(1), dx = c.R(2) - x1, dy = c.R(3) - y1;
  const double l = dx * dx + dy * dy;
  bool inside = true;
  if (l >= 0.0005) {
    const double t = ((c.R(4) - x1) * dx + (c.R(5) - y1) * dy) / l;
    inside = t > 0 && t < 1;
  }
  script::SetBoolean(c.res, inside);
  return 0;
}

int ArcInner(const HostCall& c) {
  const double cx = c.R(0), cy = c.R(1), sa = c.R(2), ea = c.R(3), px = c.R(4), py = c.R(5);
  bool inside = false;
  if (PointDistance(cx, cy, px, py) >= 0.0005) {
    double a = std::atan2(py - cy, px - cx) * kRadToDeg - sa;
    if (a < 0) a += 360;
    inside = a > 0 && a < ea - sa;
  }
  script::SetBoolean(c.res, inside);
  return 0;
}

int Vector(const HostCall& c) {
  auto result = [&](double v) { script::SetReal(c.res, v); };
  const double dx = c.R(2) - c.R(0), dy = c.R(3) - c.R(1);
  double len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) len = 0.00001;
  SetReal(c.params, 4, dx / len);
  SetReal(c.params, 5, dy / len);
  result(len);
  return 0;
}

// Abs: the standard library's function of this name is registered before
// the SYSTEM declarations and is the one scripts reach; this one answers 0.
int Abs(const HostCall&) { return 0; }

}  // namespace hostfn

}  // namespace qz
