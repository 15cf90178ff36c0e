#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "files/cadpanel/cad_panel.h"
#include "platform/dialogs.h"
#include "platform/recording_canvas.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

using qz::testing::kPi;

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

// Circles and ellipses of imported drawings, small and far beyond the
// view: the chords in sight keep within a pixel and a half of the curve
// (a quarter pixel of stepping, the rest the pixel grid), whatever the
// size; a fixed angle step leaves large curves as polygons.
TEST_F(CadPanelPaintTest, ChordsOfCirclesAndEllipsesFollowTheCurveAtEverySize) {
  struct Case {
    const char* name;
    bool ellipse;
    double r, b;  // pixels: radius or half-axes
  };
  const Case cases[] = {{"circle r 30", false, 30, 0},          {"circle r 500", false, 500, 0},
                        {"circle r 2,000,000", false, 2e6, 0}, {"ellipse 60 x 30", true, 60, 30},
                        {"ellipse 5,000 x 3,000", true, 5000, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.ClearEntities();
    const double k = panel.Scale / 0.28;  // pixels per mm
    // Centred below the view's middle so that its top runs through it.
    const double top = c.ellipse ? c.b : c.r;
    const double cy = top > 100 ? -(top - 20) / k : 0;
    if (c.ellipse)
      panel.AddEllipse(0, 1, 0, cy, 0, c.r / k, c.b / k, 0, 2 * kPi, 2, "E");
    else
      panel.AddCircle(0, 1, 0, cy, c.r / k, 2, "C");
    int ix, iy;
    panel.WorldToScreen(0, cy, ix, iy);
    std::vector<std::pair<double, double>> pts;
    int segments = 0;
    double worst = 0;
    for (const std::string& call : Paint()) {
      int x = 0, y = 0;
      const bool move = call.rfind("MoveTo ", 0) == 0, line = call.rfind("LineTo ", 0) == 0;
      if (!move && !line) continue;
      ASSERT_EQ(std::sscanf(call.c_str() + 7, "%d,%d", &x, &y), 2) << call;
      if (line && !pts.empty()) {
        const double mx = (pts.back().first + x) / 2, my = (pts.back().second + y) / 2;
        const double u = mx - ix, v = iy - my;
        double d;
        if (c.ellipse) {
          const double f = u * u / (c.r * c.r) + v * v / (c.b * c.b) - 1;
          d = std::fabs(f) / (2 * std::hypot(u / (c.r * c.r), v / (c.b * c.b)));
        } else {
          d = std::fabs(std::hypot(u, v) - c.r);
        }
        worst = std::max(worst, d);
        ++segments;
      }
      pts.emplace_back(x, y);
    }
    EXPECT_GE(segments, 1) << "the curve runs through the view";
    EXPECT_LE(worst, 1.5);
  }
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

// One pixel per millimetre (Scale 0.28), dimension scale 2: extension
// lines, dimension line and text of a dimension read off the canvas.
class CadPanelDimensionTest : public CadPanelPaintTest {
 protected:
  void SetUp() override {
    CadPanelPaintTest::SetUp();
    panel.Scale = 0.28;
    panel.DimScale = 2;
  }
  /// Segments drawn, as "x1,y1-x2,y2" in drawing millimetres (y up).
  std::vector<std::string> Segments(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    std::string from;
    for (const auto& c : calls) {
      int x, y;
      if (std::sscanf(c.c_str(), "MoveTo %d,%d", &x, &y) == 2) {
        from = std::to_string(x - 200) + "," + std::to_string(152 - y);
      } else if (std::sscanf(c.c_str(), "LineTo %d,%d", &x, &y) == 2) {
        const std::string to = std::to_string(x - 200) + "," + std::to_string(152 - y);
        out.push_back(from + "-" + to);
        from = to;
      }
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }
};

TEST_F(CadPanelDimensionTest, LinearDimensionWithTheTextBetweenTheFeet) {
  panel.AddLinearDim(9, 9, 5, 8, 0, 0, 10, 0, kPi / 2, 2, "10", "D");
  const auto calls = Paint();
  const auto seg = Segments(calls);
  EXPECT_TRUE(Has(seg, "0,2-0,13")) << ::testing::PrintToString(seg);   // gap 1s, overshoot 2.5s
  EXPECT_TRUE(Has(seg, "10,2-10,13"));
  EXPECT_TRUE(Has(seg, "0,8-10,8"));   // the dimension line between the feet
  EXPECT_TRUE(Has(seg, "0,8-5,9"));    // open arrow at the first foot, body inside
  EXPECT_TRUE(Has(seg, "10,8-5,9"));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "TextOut 205,143 \"10\""), calls.end());
}

TEST_F(CadPanelDimensionTest, LinearDimensionWithTheTextBeyondAFoot) {
  panel.AddLinearDim(9, 9, 15, 8, 0, 0, 10, 0, kPi / 2, 2, "10", "D");
  const auto seg = Segments(Paint());
  // The nearer foot is (10, 8); the text angle 180 is turned to 0, so the
  // line runs from 4s before the far foot to the text point plus its length.
  // From the nearer foot's side: 15 + 2 bytes x 1.6 x 2 = 21.4 to -4s = -8.
  EXPECT_TRUE(Has(seg, "21,8--8,8")) << ::testing::PrintToString(seg);
  EXPECT_TRUE(Has(seg, "10,8-15,9"));  // arrows point inward from outside
  EXPECT_TRUE(Has(seg, "0,8--5,9"));
}

TEST_F(CadPanelDimensionTest, AngularDimensionArcAndExtensionLines) {
  // A right angle at the origin, text point at radius 20 on the bisector,
  // extension lines from 5 mm out along both sides.
  panel.AddAngularDim(9, 9, 20 * std::cos(kPi / 4), 20 * std::sin(kPi / 4), 0, 0, 0, kPi / 2, 5,
                      5, 2, "90", "D");
  const auto seg = Segments(Paint());
  EXPECT_TRUE(Has(seg, "7,0-25,0")) << ::testing::PrintToString(seg);  // 5 + 1s to 20 + 2.5s
  EXPECT_TRUE(Has(seg, "0,7-0,25"));
  // The arc runs from (20, 0) to (0, 20); its open arrows have their bodies
  // inside the arc, along the tangent: above the axis at the start, right
  // of the y axis at the end.
  EXPECT_TRUE(Has(seg, "20,0-21,5"));
  EXPECT_TRUE(Has(seg, "20,0-19,5"));
  EXPECT_TRUE(Has(seg, "0,20-5,21"));
  EXPECT_TRUE(Has(seg, "0,20-5,19"));
}

TEST_F(CadPanelDimensionTest, BalloonTextSpansItsCircle) {
  panel.DimScale = 1;
  panel.AddBalloon(0, 2, 0, 0, 10, 10, 5, "AB", "D");
  platform::RecordingCanvas c(400, 300);
  panel.Scale = 2.8;  // 10 pixels a millimetre: the 7 mm text is written
  panel.Paint(c);
  const std::string all = c.Text();
  // Height 2 x 1.4 x 5 / 2 = 7 mm = 70 pixels, base at (x1 - 3.5, y1 - 3.5).
  EXPECT_NE(all.find("height 70"), std::string::npos) << all;
  EXPECT_NE(all.find("TextOut 165,187 \"AB\""), std::string::npos) << all;
}

}  // namespace
}  // namespace qz
