// The math and geometry functions of scripts (CallMathFunction): degrees at
// the script's side, the drawing's geometry primitives (radians) inside.
#include <cmath>

#include "document/geometry.h"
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

int CallMathFunction(TScPasScript*, void*, TProcedure* proc, TVariableList* params, TScVariant* res) {
  using namespace hostargs;
  const std::string& name = proc->Name;
  auto R = [&](int i) { return Real(params, i); };
  auto result = [&](double v) { script::SetReal(res, v); };
  if (name == "DISTANCE") {
    result(PointDistance(R(0), R(1), R(2), R(3)));
  } else if (name == "POSTOANGL") {
    result(RadToDeg(PseudoAngleToRadian(VectorPseudoAngle(R(0), R(1), R(2), R(3)))));
  } else if (name == "ANGLCHECK") {
    double sa = R(0) * kDegToRad, ea = R(1) * kDegToRad;
    NormalizeArcAngles(sa, ea);
    SetReal(params, 0, sa * kRadToDeg);
    SetReal(params, 1, ea * kRadToDeg);
  } else if (name == "DEGTORAD") {
    result(R(0) * kDegToRad);
  } else if (name == "RADTODEG") {
    result(R(0) * kRadToDeg);
  } else if (name == "SIN") {
    result(std::sin(R(0) * kDegToRad));
  } else if (name == "COS") {
    result(std::cos(R(0) * kDegToRad));
  } else if (name == "TAN") {
    result(std::tan(R(0) * kDegToRad));
  } else if (name == "ARCSIN") {
    result(std::asin(R(0)) * kRadToDeg);
  } else if (name == "ARCCOS") {
    result(std::acos(R(0)) * kRadToDeg);
  } else if (name == "ARCTAN") {
    result(std::atan(R(0)) * kRadToDeg);
  } else if (name == "ARCTAN2") {
    result(std::atan2(R(0), R(1)) * kRadToDeg);
  } else if (name == "LOG") {
    result(std::log(R(0)));
  } else if (name == "LINELINECROSS") {
    double px = 0, py = 0;
    const int n = IntersectLines(R(0), R(1), R(2), R(3), R(4), R(5), R(6), R(7), px, py);
    if (n) {
      SetReal(params, 8, px);
      SetReal(params, 9, py);
    }
    script::SetBoolean(res, n != 0);
  } else if (name == "LINEARCCROSS") {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const int n = IntersectLineCircle(R(0), R(1), R(2), R(3), R(4), R(5), R(6), x1, y1, x2, y2);
    // Only the points the count promises are written.
    if (n >= 1) SetReal(params, 7, x1), SetReal(params, 8, y1);
    if (n >= 2) SetReal(params, 9, x2), SetReal(params, 10, y2);
    script::SetInteger(res, n);
  } else if (name == "ARCARCCROSS") {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const int n = IntersectCircles(R(0), R(1), R(2), R(3), R(4), R(5), x1, y1, x2, y2);
    if (n >= 1) SetReal(params, 6, x1), SetReal(params, 7, y1);
    if (n >= 2) SetReal(params, 8, x2), SetReal(params, 9, y2);
    script::SetInteger(res, n);
  } else if (name == "LINEINNER") {
    const double x1 = R(0), y1 = R(1), dx = R(2) - x1, dy = R(3) - y1;
    const double l = dx * dx + dy * dy;
    bool inside = true;
    if (l >= 0.0005) {
      const double t = ((R(4) - x1) * dx + (R(5) - y1) * dy) / l;
      inside = t > 0 && t < 1;
    }
    script::SetBoolean(res, inside);
  } else if (name == "ARCINNER") {
    const double cx = R(0), cy = R(1), sa = R(2), ea = R(3), px = R(4), py = R(5);
    bool inside = false;
    if (PointDistance(cx, cy, px, py) >= 0.0005) {
      double a = std::atan2(py - cy, px - cx) * kRadToDeg - sa;
      if (a < 0) a += 360;
      inside = a > 0 && a < ea - sa;
    }
    script::SetBoolean(res, inside);
  } else if (name == "VECTOR") {
    const double dx = R(2) - R(0), dy = R(3) - R(1);
    double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) len = 0.00001;
    SetReal(params, 4, dx / len);
    SetReal(params, 5, dy / len);
    result(len);
  }
  return 0;
}

}  // namespace qz
