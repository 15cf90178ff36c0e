#pragma once
// The screen's device metrics as the library reads them, in the units of the
// Windows device capabilities, answered by the platform layer's screen
// metrics (platform/screen_metrics.h) each time they are asked.
#include "cadlib/base/ci_types.h"

namespace cadlib {

/// The device-capability indexes answered here; any other index gives 0.
enum TciDeviceCap : int {
  kHorzSize = 4,     // width in millimetres
  kVertSize = 6,     // height in millimetres
  kHorzRes = 8,      // width in pixels
  kVertRes = 10,     // height in pixels
  kLogPixelsX = 88,  // logical pixels per inch across
  kLogPixelsY = 90,  // logical pixels per inch down
};

/// The screen's value for a device-capability index (millimetres rounded to
/// whole ones, as the device reports them).
int GetDeviceCap(int index);
/// Millimetres per pixel across (HORZSIZE / HORZRES).
double GetScreenMMPerPixel();
/// Millimetres per pixel across and down.
TF2DPoint GetMMtoPixel();
/// Logical pixels per inch across and down.
TPoint GetLogPixelsPerInch();
/// The screen's size in pixels.
TPoint GetScreenResolution();

}  // namespace cadlib
