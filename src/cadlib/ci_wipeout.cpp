#include "cadlib/ci_wipeout.h"

#include <mutex>

#include "cadlib/ci_properties.h"

namespace cadlib {

namespace {
const TClassInfo kWipeout{"TciCADWipeout", TciDXFImageEnt::StaticClass()};
}  // namespace

TciCADWipeout::TciCADWipeout() {
  static std::once_flag once;
  std::call_once(once, [] { AddClass(StaticClass(), [] { return static_cast<TciObject*>(new TciCADWipeout); }); });
}

TClass TciCADWipeout::StaticClass() { return &kWipeout; }

std::vector<TFPoint> TciCADWipeout::Area() const {
  if (PolyPoints.size() >= 3) return PolyPoints;
  return {Point, Point1(), Point3(), Point2()};
}

}  // namespace cadlib
