// The panel's mouse: wheel notifications counted in pairs, zoom around the
// cursor, the scale limits, the pan with the middle button and the hint.
#include <gtest/gtest.h>

#include "files/cadpanel/cad_panel.h"
#include "platform/dialogs.h"

namespace qz {
namespace {

class CadPanelMouseTest : public ::testing::Test {
 protected:
  void SetUp() override { panel.Resize(400, 300); }
  void World(int px, int py, double& x, double& y) const { panel.ScreenToWorld(px, py, x, y); }
  TCADPanel panel;
};

TEST_F(CadPanelMouseTest, EverySecondWheelNotificationZoomsAroundTheCursor) {
  double x0, y0;
  World(300, 100, x0, y0);
  bool zoomed = true;
  EXPECT_TRUE(panel.MouseWheel(120, 300, 100, zoomed));  // the first of a pair only counts
  EXPECT_FALSE(zoomed);
  EXPECT_EQ(1.0, panel.Scale);
  EXPECT_TRUE(panel.MouseWheel(120, 300, 100, zoomed));
  EXPECT_TRUE(zoomed);
  EXPECT_DOUBLE_EQ(1.5, panel.Scale);
  double x1, y1;
  World(300, 100, x1, y1);  // the point under the cursor stays (to a pixel)
  EXPECT_NEAR(x0, x1, 0.28 / 1.5);
  EXPECT_NEAR(y0, y1, 0.28 / 1.5);

  // A zooming notification outside the client area does nothing, is not
  // handled and keeps the toggle: the next one inside zooms (out).
  panel.MouseWheel(-120, 300, 100, zoomed);
  EXPECT_FALSE(panel.MouseWheel(-120, 400, 100, zoomed));
  EXPECT_FALSE(zoomed);
  EXPECT_TRUE(panel.MouseWheel(-120, 10, 10, zoomed));
  EXPECT_TRUE(zoomed);
  EXPECT_DOUBLE_EQ(1.0, panel.Scale);

  // Beyond the limits: a beep and no change.
  auto& r = platform::HeadlessResponder();
  const int beeps = r.beeps;
  panel.Scale = 20000;
  panel.MouseWheel(120, 5, 5, zoomed);
  EXPECT_TRUE(panel.MouseWheel(120, 5, 5, zoomed));
  EXPECT_FALSE(zoomed);
  EXPECT_EQ(beeps + 1, r.beeps);
  EXPECT_EQ(20000, panel.Scale);

  // With MouseAction off nothing is handled.
  panel.MouseAction = false;
  EXPECT_FALSE(panel.MouseWheel(120, 5, 5, zoomed));
  EXPECT_FALSE(panel.MouseWheel(120, 5, 5, zoomed));
  EXPECT_EQ(20000, panel.Scale);
}

TEST_F(CadPanelMouseTest, MiddleButtonPansAndTheHintShowsTheCursorInDrawingUnits) {
  // The view centre is (200, 152): the drawing origin sits there.
  EXPECT_FALSE(panel.MouseMove(200, 152));
  EXPECT_EQ("X0.00 Y0.00", panel.Hint);
  panel.MouseMove(200 + 25, 152 - 50);  // 25 and 50 pixels of 0.28 mm
  EXPECT_EQ("X7.00 Y14.00", panel.Hint);

  panel.MouseDown(false, 10, 10);  // the left button does not pan
  EXPECT_FALSE(panel.MouseMove(60, 10));
  EXPECT_FALSE(panel.Panning);
  panel.MouseDown(true, 10, 10);
  EXPECT_TRUE(panel.Panning);
  EXPECT_TRUE(panel.MouseMove(60, 30));
  EXPECT_TRUE(panel.MouseMove(70, 30));
  EXPECT_EQ(60, panel.PanX);
  EXPECT_EQ(20, panel.PanY);
  panel.MouseUp(true);
  EXPECT_FALSE(panel.Panning);
  EXPECT_FALSE(panel.MouseMove(200, 200));
  EXPECT_EQ(60, panel.PanX);
}

}  // namespace
}  // namespace qz
