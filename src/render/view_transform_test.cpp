#include "render/view_transform.h"

#include <cmath>

#include "platform/dialogs.h"
#include "render/render_test_support.h"

namespace qz {
namespace {

using testing::RenderTest;

class ViewTransformTest : public RenderTest {};

TEST_F(ViewTransformTest, WorldToScreenRoundsHalvesAwayFromZeroOnTruncation) {
  // Centre at 0 so that the drawing point maps to its own value in pixels.
  window.ViewOffset = {-500, -400};
  struct Case {
    double in;
    int pixel;
  } cases[] = {{-3.2, -3}, {3.2, 3}, {2.5, 3}, {-2.5, -3}, {0.0, 0}};
  for (const Case& c : cases) {
    const ScreenPoint p = WorldToScreen(window, c.in, -c.in);
    EXPECT_EQ(static_cast<int>(std::trunc(p.x)), c.pixel) << c.in;
    EXPECT_EQ(static_cast<int>(std::trunc(p.y)), c.pixel) << c.in;
  }
  EXPECT_DOUBLE_EQ(WorldToScreen(window, -3.2, 0).x, -3.7);
}

TEST_F(ViewTransformTest, ScreenToWorldInvertsTheExactTransform) {
  window.Scale = 2.0;
  window.ViewOffset = {37, -12};
  const ScreenPoint p = WorldToScreenExact(window, 12.5, -7.25);
  const tgDPoint w = ScreenToWorld(window, static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_NEAR(w.x, 12.5, 1 / (2.0 * kPixelsPerMm));
  EXPECT_NEAR(w.y, -7.25, 1 / (2.0 * kPixelsPerMm));
}

TEST_F(ViewTransformTest, SnappedInverseRoundsHalfGridsAwayFromZero) {
  // Zoom 0.28 is one pixel per millimetre; grid 10.
  EXPECT_DOUBLE_EQ(ScreenToWorldSnapped(window, 500 + 15, 400).x, 20);
  EXPECT_DOUBLE_EQ(ScreenToWorldSnapped(window, 500 - 15, 400).x, -20);
  EXPECT_DOUBLE_EQ(ScreenToWorldSnapped(window, 500, 400 - 14).y, 10);
  EXPECT_DOUBLE_EQ(ScreenToWorldSnapped(window, 500, 400 + 15).y, -20);
}

TEST_F(ViewTransformTest, SetZoomAtAcceptsTheLimitsAndRefusesBeyondWithABeep) {
  window.ViewOffset = {40, -30};
  EXPECT_TRUE(SetZoomAt(window, 1e-5));
  EXPECT_TRUE(SetZoomAt(window, 10000));
  EXPECT_EQ(platform::HeadlessResponder().beeps, 0);
  const auto offset = window.ViewOffset;
  for (double bad : {9.9e-6, 10000.01}) {
    EXPECT_FALSE(SetZoomAt(window, bad)) << bad;
    EXPECT_DOUBLE_EQ(window.Scale, 10000);
    EXPECT_EQ(window.ViewOffset, offset);
  }
  EXPECT_EQ(platform::HeadlessResponder().beeps, 2);
}

TEST_F(ViewTransformTest, SetZoomAtKeepsTheDrawingPointUnderTheCentre) {
  window.ViewOffset = {123, -77};
  for (double zoom : {0.5, 3.0, 0.01}) {
    const tgDPoint before = ScreenToWorld(window, 500, 400);
    ASSERT_TRUE(SetZoomAt(window, zoom));
    const tgDPoint after = ScreenToWorld(window, 500, 400);
    // The half pixel of WorldToScreen and the truncated offset together
    // leave the centre up to one and a half pixels off.
    const double pixel = 1.5 / (zoom * kPixelsPerMm);
    EXPECT_NEAR(after.x, before.x, pixel) << zoom;
    EXPECT_NEAR(after.y, before.y, pixel) << zoom;
  }
}

TEST_F(ViewTransformTest, SetZoomAtRefusesAViewItsPanCannotHold) {
  // A drawing 100 km from its origin (survey coordinates) at zoom 1: the
  // pan is 3.6e8 pixels; ten times that no longer fits.
  window.Scale = 1;
  window.ViewOffset = {-357142857, 357142857};
  const tgDPoint before = ScreenToWorld(window, 500, 400);
  EXPECT_TRUE(SetZoomAt(window, 2));
  const auto offset = window.ViewOffset;
  EXPECT_FALSE(SetZoomAt(window, 20));
  EXPECT_DOUBLE_EQ(window.Scale, 2);
  EXPECT_EQ(window.ViewOffset, offset);
  EXPECT_EQ(platform::HeadlessResponder().beeps, 1);
  const tgDPoint after = ScreenToWorld(window, 500, 400);
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_NEAR(after.y, before.y, 1);
}

TEST_F(ViewTransformTest, OutcodesTreatEdgesAsInside) {
  EXPECT_EQ(ClipOutcode(window, 1000, 800), 0);
  EXPECT_EQ(ClipOutcode(window, 0, 0), 0);
  EXPECT_EQ(ClipOutcode(window, 1000.5, 800.5), CLIP_RIGHT | CLIP_BOTTOM);
  EXPECT_EQ(ClipOutcode(window, -1, -1), CLIP_LEFT | CLIP_TOP);
}

TEST_F(ViewTransformTest, ClipLineCutsCrossingSegmentsAndRejectsOutsideOnes) {
  double x1 = -50, y1 = 300, x2 = 1200, y2 = 300;
  ASSERT_TRUE(ClipLine(window, x1, y1, x2, y2));
  EXPECT_DOUBLE_EQ(std::min(x1, x2), 0);
  EXPECT_DOUBLE_EQ(std::max(x1, x2), 1000);
  EXPECT_DOUBLE_EQ(y1, 300);
  EXPECT_DOUBLE_EQ(y2, 300);

  double a = -10, b = 5, c = -20, d = 700;
  EXPECT_FALSE(ClipLine(window, a, b, c, d));
  EXPECT_EQ(a, -10);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, -20);
  EXPECT_EQ(d, 700);

  // A diagonal passing outside the corner touches nothing.
  double e = 900, f = -200, g = 1200, h = 100;
  EXPECT_FALSE(ClipLine(window, e, f, g, h));
}

TEST_F(ViewTransformTest, ResizeInsetsTheClipRectangle) {
  SetClientArea(window, 640, 480, true);
  EXPECT_EQ(window.ViewCentre[0], 320);
  EXPECT_EQ(window.ViewCentre[1], 240);
  EXPECT_EQ(window.ClipRect, (std::array<double, 4>{1, 0, 639, 479}));
}

}  // namespace
}  // namespace qz
