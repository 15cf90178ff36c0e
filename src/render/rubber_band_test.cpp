#include "render/rubber_band.h"

#include <QImage>
#include <cstring>

#include "document/geometry.h"
#include "platform/bitmap.h"
#include "render/render_state.h"
#include "render/render_test_support.h"
#include "render/screen_pen.h"

namespace qz {
namespace {

using testing::RenderTest;

class RubberBandTest : public RenderTest {};

TEST_F(RubberBandTest, LinePreviewStartsAtTheAnchorAndMovesWithTheCursor) {
  RubberLine(window, 0, 0, RB_START | RB_DRAW);
  EXPECT_EQ(window.RubberMode, 2);
  EXPECT_EQ(Only(Take(), "LineTo"), (std::vector<std::string>{"LineTo 500,400"}));
  EXPECT_EQ(canvas.Pen.Mode, platform::TPenMode::pmCopy);
  window.InputPoint = {50, 0};
  DrawRubberBand(window, RB_ERASE | RB_DRAW);
  EXPECT_EQ(Only(Take(), "LineTo"),
            (std::vector<std::string>{"LineTo 500,400", "LineTo 550,400"}));
  EraseRubberBand(window);
  EXPECT_EQ(Only(Take(), "LineTo"), (std::vector<std::string>{"LineTo 550,400"}));
  EXPECT_EQ(window.RubberMode, 0);
  EXPECT_EQ(canvas.Pen.Mode, platform::TPenMode::pmCopy);
}

TEST_F(RubberBandTest, HorizontalVerticalLineRunsVerticallyOnATie) {
  RubberHVLine(window, 0, 0, RB_START);
  RubberHVLine(window, 30, 30, RB_DRAW);
  EXPECT_EQ(Only(Take(), "LineTo"), (std::vector<std::string>{"LineTo 500,370"}));
}

TEST_F(RubberBandTest, DegenerateCirclesDrawNothingAndEraseNothing) {
  RubberCircle2P(window, 0, 0, RB_START | RB_DRAW);
  EXPECT_TRUE(Take().empty());
  RubberCircle2P(window, 0.0005, 0, RB_ERASE | RB_DRAW);
  EXPECT_EQ(Count(Take(), "LineTo"), 0);
  RubberCircle2P(window, 40, 0, RB_ERASE | RB_DRAW);
  EXPECT_EQ(Count(Take(), "LineTo"), 180);  // XOR circles are 2-degree chords

  RubberCircle3P(window, 0, 0, RB_START);
  RubberCircle3P(window, 10, 0, RB_SECOND | RB_DRAW);  // on the line: nothing
  EXPECT_EQ(window.RubberMode, 14);
  EXPECT_EQ(Count(Take(), "LineTo"), 0);
  RubberCircle3P(window, 20, 0, RB_ERASE | RB_DRAW);
  EXPECT_EQ(Count(Take(), "LineTo"), 0);
  RubberCircle3P(window, 5, 20, RB_ERASE | RB_DRAW);
  EXPECT_EQ(Count(Take(), "LineTo"), 36);  // radius under 16 px: 10-degree chords
}

// The three-point previews refuse what the commands refuse: points whose
// determinant is below 0.00005 show no circle (a preview the command would
// then answer with its collinear message), points just above it one.
TEST_F(RubberBandTest, ThreePointPreviewsAreRefusedWhereTheCommandRefuses) {
  window.Scale = 280;  // 1000 pixels a millimetre: a circle of some pixels
  struct Case {
    const char* name;
    tgDPoint cursor;
    bool drawn;
  };
  const Case cases[] = {
      {"determinant 0.00004: collinear for the command", {0.005, 0.004}, false},
      {"determinant 0.00006: a circle", {0.005, 0.006}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double cx = 0, cy = 0, r = 0;
    EXPECT_EQ(CircleThrough3Points(0, 0, 0.01, 0, c.cursor.x, c.cursor.y, cx, cy, r), c.drawn ? 1 : 0);
    for (const bool arc : {false, true}) {
      auto preview = arc ? &RubberArc3P : &RubberCircle3P;
      preview(window, 0, 0, RB_START);
      preview(window, 0.01, 0, RB_SECOND);
      Take();
      preview(window, c.cursor.x, c.cursor.y, RB_DRAW);
      EXPECT_EQ(Count(Take(), "LineTo") > 0, c.drawn) << (arc ? "arc" : "circle");
      preview(window, c.cursor.x, c.cursor.y, RB_ERASE);
      EXPECT_EQ(Count(Take(), "LineTo") > 0, c.drawn) << (arc ? "arc" : "circle");
    }
  }
}

TEST_F(RubberBandTest, ImageBoxUsesASmallDyWhenLevelWithTheAnchor) {
  renderer.ImageAspect = 0.5;
  RubberImageBox(window, 0, 0, RB_START);
  RubberImageBox(window, 40, 0, RB_DRAW);  // 0.5 > 0.00005 / 40: the corner follows x
  const auto lines = Only(Take(), "LineTo");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "LineTo 540,380");
}

TEST_F(RubberBandTest, CurvePreviewNeedsTwoPointsAndSkipsTheCursorOnAPoint) {
  window.CurveInputCount = 1;
  window.CurveInput[0] = {0, 0};
  RubberCurve(window, 10, 10, RB_START | RB_DRAW);
  EXPECT_TRUE(Take().empty());
  window.CurveInputCount = 2;
  window.CurveInput[1] = {50, 0};
  RubberCurve(window, 50, 0, RB_START | RB_DRAW);  // on an entered point
  EXPECT_TRUE(Take().empty());
  RubberCurve(window, 100, 40, RB_START | RB_DRAW);
  EXPECT_EQ(Count(Take(), "LineTo"), 40);  // two spans of 20 pieces
  // With every slot taken there is no room for the cursor point.
  window.CurveInputCount = kMaxCurvePoints;
  RubberCurve(window, 7, 7, RB_ERASE | RB_DRAW);
  EXPECT_TRUE(Take().empty());
}

TEST_F(RubberBandTest, TemporaryPreviewListHoldsEightCandidates) {
  ClearTempPreview(window);
  for (int i = 0; i < 9; ++i) AddTempPreview(window, TP_LINE, 0, i, 10, i, 0);
  EXPECT_EQ(window.TempPreviewCount, 8);
  AddTempPreview(window, TP_CIRCLE, 0, 0, 5, 0, 0);
  DrawTempPreview(window);
  EXPECT_EQ(Count(Take(), "LineTo"), 8);
  EXPECT_EQ(canvas.Pen.Mode, platform::TPenMode::pmCopy);
}

// Pixel check on the raster canvas: a preview drawn and erased leaves the
// image exactly as it was.
TEST(RubberBandPixels, DrawingEveryPreviewTwiceRestoresTheImage) {
  platform::Bitmap image(320, 240);
  TMDIChild window;
  ScreenRenderer renderer(window, image.GetCanvas());
  SetClientArea(window, 320, 240, false);
  window.Scale = 0.28;
  platform::Canvas& c = image.GetCanvas();
  // A background with some content of its own.
  c.Brush = {platform::RGB(250, 250, 240), platform::TBrushStyle::bsSolid};
  c.FillRect({0, 0, 320, 240});
  c.Pen = {platform::RGB(10, 80, 200), 3, platform::TPenStyle::psSolid, platform::TPenMode::pmCopy};
  c.MoveTo(0, 0);
  c.LineTo(319, 239);
  c.Ellipse(40, 40, 200, 160);
  const std::vector<std::uint32_t> before(image.Bits(), image.Bits() + 320 * 240);

  RubberBox(window, -50, -40, RB_START | RB_DRAW);
  for (double x : {10.0, 30.5, 70.0}) RubberBox(window, x, x / 2, RB_ERASE | RB_DRAW);
  RubberBox(window, 0, 0, RB_ERASE);
  EXPECT_EQ(std::memcmp(before.data(), image.Bits(), before.size() * 4), 0);

  window.InputPoint = {20, 10};
  RubberCircle(window, 0, 0, RB_START | RB_DRAW);
  DrawRubberBand(window, RB_ERASE | RB_DRAW);
  EraseRubberBand(window);
  EXPECT_EQ(std::memcmp(before.data(), image.Bits(), before.size() * 4), 0);

  DrawPickMarker(window, 12, 7);
  DrawPickMarker(window, 12, 7);
  EXPECT_EQ(std::memcmp(before.data(), image.Bits(), before.size() * 4), 0);
}

// Mode 30: the tool's footprint from the anchor to the cursor; anchoring
// draws nothing, erasing draws the same picture again (XOR), and with
// MillMouseCtrlButton down the cursor end keeps the anchor's y (or x).
TEST_F(RubberBandTest, ToolSweepFollowsTheCursorAndStraightensWithTheMouseMillButton) {
  RubberToolSweep(window, 0, 0, 5, RB_RESET);
  EXPECT_EQ(window.RubberMode, 30);
  EXPECT_TRUE(Take().empty());
  window.InputPoint = {30, 0};
  DrawRubberBand(window, RB_DRAW);
  const auto level = Take();
  EXPECT_GT(Count(level, "LineTo"), 2);
  DrawRubberBand(window, RB_ERASE);
  EXPECT_EQ(Take(), level);
  MainToolSwitches().MillMouseCtrl = true;
  window.InputPoint = {30, 10};
  DrawRubberBand(window, RB_DRAW);
  EXPECT_EQ(Take(), level);
  EraseRubberBand(window);
  MainToolSwitches().MillMouseCtrl = false;
  EXPECT_EQ(Take(), level);
  EXPECT_EQ(window.RubberMode, 0);
}

}  // namespace
}  // namespace qz
