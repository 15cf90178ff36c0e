#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/cadpanel/cad_panel.h"
#include "platform/dialogs.h"
#include "platform/recording_canvas.h"

namespace qz {
namespace {

constexpr double kPi = 3.14159265358979323846;

class CadPanelPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel.ShowGrid = false;
    panel.Resize(400, 300);
  }
  /// The drawing calls of one paint (pen, brush and font changes left out).
  std::vector<std::string> Paint() {
    platform::RecordingCanvas c(400, 300);
    panel.Paint(c);
    std::vector<std::string> out;
    for (const auto& s : c.Calls())
      if (s.rfind("pen", 0) && s.rfind("brush", 0) && s.rfind("FillRect", 0) &&
          s.rfind("align", 0))
        out.push_back(s);
    return out;
  }
  TCADPanel panel;
};

TEST_F(CadPanelPaintTest, TransformPutsTenMillimetresAt36Pixels) {
  panel.AddLine(0, 0, 0, 0, 10, 0, 2, "L");
  int x, y;
  panel.WorldToScreen(10, 0, x, y);
  EXPECT_EQ(x, 236);  // 200 + Nearest(35.71)
  EXPECT_EQ(y, 152);  // the view centre is 2 pixels below the middle
  const auto calls = Paint();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE(calls[0].find("MoveTo"), std::string::npos);
  EXPECT_NE(calls[0].find("200"), std::string::npos);
  EXPECT_NE(calls[1].find("LineTo"), std::string::npos);
  EXPECT_NE(calls[1].find("236"), std::string::npos);
  double wx, wy;
  panel.ScreenToWorld(236, 152, wx, wy);
  EXPECT_NEAR(wx, 10.08, 1e-9);
  EXPECT_NEAR(wy, 0, 1e-12);
}

TEST_F(CadPanelPaintTest, PointOutsideTheClipDrawsNothing) {
  panel.AddPoint(2, "L", 1000, 0);
  EXPECT_TRUE(Paint().empty());
  panel.AddPoint(2, "L", 0, 0);
  EXPECT_EQ(Paint().size(), 5u);  // the 3 x 3 square
}

TEST_F(CadPanelPaintTest, TextsWrittenOrBoxedByPixelHeight) {
  struct Case {
    const char* name;
    double height, angle;
    bool written;
    const char* escapement;
  };
  const Case cases[] = {
      {"3 pixels is a box", 0.84, 0, false, ""},
      {"4 pixels is written", 1.12, 0, true, ""},
      {"1000 pixels is written", 280, 0, true, ""},
      {"1001 pixels is a box", 280.28, 0, false, ""},
      {"-90 degrees is escapement 2700", 5, -kPi / 2, true, "esc 2700"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    panel.ClearEntities();
    panel.AddText(2, "AB", 0, 0, c.angle, c.height, "T");
    platform::RecordingCanvas canvas(400, 300);
    panel.Paint(canvas);
    const std::string all = canvas.Text();
    EXPECT_EQ(all.find("TextOut") != std::string::npos, c.written);
    EXPECT_EQ(all.find("dash-dot-dot") != std::string::npos, !c.written);
    if (*c.escapement) {
      EXPECT_NE(all.find(c.escapement), std::string::npos);
    }
  }
}

TEST_F(CadPanelPaintTest, FitToExtents) {
  panel.AddPoint(2, "P", 50, 50);
  panel.FitToExtents();
  // A point counts as a 2 x 2 box: 0.95 x min(W / 2, H / 2), W and H in mm.
  EXPECT_NEAR(panel.Scale, 0.95 * (300 * 0.28) / 2, 1e-9);
  int x, y;
  panel.WorldToScreen(50, 50, x, y);
  EXPECT_NEAR(x, 200, 1);
  EXPECT_NEAR(y, 152, 3);

  TCADPanel dims;
  dims.Resize(400, 300);
  dims.Scale = 2.5;
  dims.AddLinearDim(6, 6, 5, 8, 0, 0, 10, 0, kPi / 2, 2, "10", "D");
  dims.PanX = 40;
  dims.FitToExtents();
  EXPECT_EQ(dims.Scale, 2.5);
  EXPECT_EQ(dims.PanX, 0);
}

TEST_F(CadPanelPaintTest, ScaleLimitsBeep) {
  auto& r = platform::HeadlessResponder();
  const int beeps = r.beeps;
  EXPECT_FALSE(panel.SetScale(0.000001));
  EXPECT_FALSE(panel.SetScale(20000));
  EXPECT_EQ(r.beeps, beeps + 2);
  EXPECT_EQ(panel.Scale, 1.0);
  panel.PanX = 30;
  double x0, y0;
  panel.ScreenToWorld(200, 152, x0, y0);
  EXPECT_TRUE(panel.SetScale(2));
  double x1, y1;
  panel.ScreenToWorld(200, 152, x1, y1);
  EXPECT_NEAR(x1, x0, 0.3);  // the point under the centre stays (to a pixel)
  EXPECT_NEAR(y1, y0, 0.3);
}

}  // namespace
}  // namespace qz
