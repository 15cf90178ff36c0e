#include "render/screen_pen.h"

#include "render/render_test_support.h"

namespace qz {
namespace {

using testing::RenderTest;

class ScreenPenTest : public RenderTest {
 protected:
  // The pen moves and strokes only.
  std::vector<std::string> Strokes() {
    std::vector<std::string> out;
    for (const auto& c : Take())
      if (c.rfind("MoveTo", 0) == 0 || c.rfind("LineTo", 0) == 0) out.push_back(c);
    return out;
  }
};

TEST_F(ScreenPenTest, ConstructionLinesBecomeSolidThinPensOfAtLeastColour16) {
  SetDrawPen(window, 5, 6, 3);
  EXPECT_EQ(window.PenColor, 16);
  EXPECT_EQ(window.PenLineType, 0);
  EXPECT_EQ(window.PenWidth, 1);
  EXPECT_EQ(canvas.Pen.Width, 1);
  EXPECT_EQ(canvas.Pen.Style, platform::TPenStyle::psSolid);
  EXPECT_EQ(canvas.Pen.Color, PaletteColor(16));
  SetDrawPen(window, 18, 6, 1);
  EXPECT_EQ(window.PenColor, 18);
}

TEST_F(ScreenPenTest, PenStyleAndWidthFollowTheLineTypeAndThinDisplay) {
  SetDrawPen(window, 3, 4, 2);
  EXPECT_EQ(canvas.Pen.Style, platform::TPenStyle::psDashDotDot);
  EXPECT_EQ(canvas.Pen.Width, 2);
  EXPECT_EQ(canvas.Font.Color, PaletteColor(3));
  SetDrawPen(window, 3, 5, 2);  // no window-system style for the three-dot chain
  EXPECT_EQ(canvas.Pen.Style, platform::TPenStyle::psSolid);

  MainScreenSwitches().ThinDisplay = true;
  SetDrawPen(window, 1, 1, 3);
  EXPECT_EQ(window.PenWidth, 1);
  PenMoveTo(window, 0, 10);
  PenLineTo(window, 40, 10);
  // Width 1 leaves the dashes to the window system: one stroke.
  EXPECT_EQ(Strokes(), (std::vector<std::string>{"MoveTo 0,10", "LineTo 40,10"}));
}

TEST_F(ScreenPenTest, DashWalkOfAWideDashedLine) {
  SetDrawPen(window, 0, 1, 2);
  PenMoveTo(window, 0, 10);
  PenLineTo(window, 40, 10);
  EXPECT_EQ(Strokes(), (std::vector<std::string>{"MoveTo 0,10", "MoveTo 0,10", "LineTo 11,10",
                                                 "MoveTo 16,10", "LineTo 27,10", "MoveTo 32,10",
                                                 "LineTo 40,10"}));
}

TEST_F(ScreenPenTest, DashPhaseCarriesAcrossLineToCallsUntilTheNextMove) {
  SetDrawPen(window, 0, 1, 2);
  PenMoveTo(window, 0, 10);
  PenLineTo(window, 8, 10);
  PenLineTo(window, 16, 10);
  EXPECT_EQ(Strokes(), (std::vector<std::string>{"MoveTo 0,10", "MoveTo 0,10", "LineTo 8,10",
                                                 "LineTo 11,10", "MoveTo 16,10"}));
  EXPECT_EQ(renderer.DashCount, 16);

  // A zero-length step draws nothing and keeps the phase.
  PenLineTo(window, 16, 10);
  EXPECT_TRUE(Strokes().empty());
  EXPECT_EQ(renderer.DashCount, 16);

  PenMoveTo(window, 0, 20);
  EXPECT_EQ(renderer.DashCount, 0);
}

TEST_F(ScreenPenTest, VerticalWalkIsYMajorAndThreeDotChainIsAlwaysWalked) {
  SetDrawPen(window, 0, 5, 1);
  PenMoveTo(window, 5, 0);
  PenLineTo(window, 5, 32);
  // 7FFC6318: 1 off, 13 on, 3 off, 2 on, 3 off, 2 on, 3 off, 2 on, 3 off.
  EXPECT_EQ(Strokes(),
            (std::vector<std::string>{"MoveTo 5,0", "MoveTo 5,1", "LineTo 5,13", "MoveTo 5,17",
                                      "LineTo 5,18", "MoveTo 5,22", "LineTo 5,23", "MoveTo 5,27",
                                      "LineTo 5,28", "MoveTo 5,32"}));
}

TEST_F(ScreenPenTest, FarOffStrokesAreNotWalkedPixelByPixel) {
  SetDrawPen(window, 0, 1, 2);
  PenMoveTo(window, -2e9, 10);
  PenLineTo(window, 2e9, 10);
  const auto s = Strokes();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1], "LineTo 1000000000,10");
}

TEST_F(ScreenPenTest, PolylineStepDrawsAcrossTheWindowButNotAlongOneOutsideSide) {
  SetDrawPen(window, 0, 0, 1);
  EXPECT_FALSE(PolylineStep(window, 500, -50, true));
  EXPECT_TRUE(PolylineStep(window, 500, 900, false));  // above to below
  EXPECT_FALSE(PolylineStep(window, -10, 100, true));
  EXPECT_FALSE(PolylineStep(window, -20, 700, false));  // left to left
  EXPECT_EQ(Strokes(), (std::vector<std::string>{"MoveTo 500,-50", "LineTo 500,900",
                                                 "MoveTo -10,100", "MoveTo -20,700"}));
}

TEST_F(ScreenPenTest, DrawScreenSegmentClipsFirst) {
  SetDrawPen(window, 0, 0, 1);
  EXPECT_TRUE(DrawScreenSegment(window, -100, 50, 100, 50));
  EXPECT_FALSE(DrawScreenSegment(window, -100, 50, -10, 60));
  EXPECT_EQ(Strokes(), (std::vector<std::string>{"MoveTo 100,50", "LineTo 0,50"}));
}

}  // namespace
}  // namespace qz
