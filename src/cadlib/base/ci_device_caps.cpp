#include "cadlib/base/ci_device_caps.h"

#include <cmath>

#include "platform/screen_metrics.h"

namespace cadlib {
namespace {

int CapOf(const platform::ScreenMetrics& m, int index) {
  switch (index) {
    case kHorzSize: return static_cast<int>(std::lround(m.width_mm));
    case kVertSize: return static_cast<int>(std::lround(m.height_mm));
    case kHorzRes: return m.width_px;
    case kVertRes: return m.height_px;
    case kLogPixelsX: return m.logical_dpi_x;
    case kLogPixelsY: return m.logical_dpi_y;
    default: return 0;
  }
}

// A per-pixel ratio; a screen of no pixels gives 0 rather than a division by zero.
double Ratio(int mm, int px) { return px > 0 ? static_cast<double>(mm) / px : 0.0; }

}  // namespace

int GetDeviceCap(int index) { return CapOf(platform::GetScreenMetrics(), index); }

double GetScreenMMPerPixel() {
  const platform::ScreenMetrics m = platform::GetScreenMetrics();
  return Ratio(CapOf(m, kHorzSize), CapOf(m, kHorzRes));
}

TF2DPoint GetMMtoPixel() {
  const platform::ScreenMetrics m = platform::GetScreenMetrics();
  return {Ratio(CapOf(m, kHorzSize), CapOf(m, kHorzRes)), Ratio(CapOf(m, kVertSize), CapOf(m, kVertRes))};
}

TPoint GetLogPixelsPerInch() {
  const platform::ScreenMetrics m = platform::GetScreenMetrics();
  return {CapOf(m, kLogPixelsX), CapOf(m, kLogPixelsY)};
}

TPoint GetScreenResolution() {
  const platform::ScreenMetrics m = platform::GetScreenMetrics();
  return {CapOf(m, kHorzRes), CapOf(m, kVertRes)};
}

}  // namespace cadlib
