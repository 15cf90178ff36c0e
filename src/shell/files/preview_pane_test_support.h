// Helpers of the tests that drive the open dialog's preview pane: a pane
// mouse event, the coordinates of a pane hint, two pictures compared pixel
// for pixel. Header only, for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/events.h"

namespace qz::testing_support {

using PaneMouse = platform::FilePreviewPane::PaneMouse;

inline PaneMouse PreviewAt(PaneMouse::Kind kind, int x, int y, platform::MouseButton b = platform::MouseButton::mbLeft,
                           int delta = 0) {
  PaneMouse m;
  m.kind = kind, m.x = x, m.y = y, m.button = b, m.delta = delta;
  return m;
}

// "X12.34 Y-5.60" -> 12.34, -5.6.
inline std::pair<double, double> PreviewHintXY(const std::string& hint) {
  double x = 1e300, y = 1e300;
  EXPECT_EQ(2, std::sscanf(hint.c_str(), "X%lf Y%lf", &x, &y)) << hint;
  return {x, y};
}

inline bool SamePreview(const platform::Bitmap& a, const platform::Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

}  // namespace qz::testing_support
