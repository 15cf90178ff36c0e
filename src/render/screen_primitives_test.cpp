#include "render/screen_primitives.h"

#include <cmath>
#include <limits>

#include "document/geometry.h"
#include "render/display_list.h"
#include "render/render_test_support.h"
#include "render/screen_pen.h"

namespace qz {
namespace {

using testing::RenderTest;

class ScreenPrimitivesTest : public RenderTest {};

TEST_F(ScreenPrimitivesTest, LineOutsideMovesNoPenAndCrossingLineIsClipped) {
  SetDrawPen(window, 0, 0, 1);
  canvas.Clear();
  EXPECT_FALSE(DrawLine(window, -600, 0, -550, 10));
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(DrawLine(window, -600, 0, 100, 0));
  EXPECT_EQ(Take(), (std::vector<std::string>{"MoveTo 600,400", "LineTo 0,400"}));
}

TEST_F(ScreenPrimitivesTest, FullCircleIsOneNativeArcOnlyForAThinSolidCopyPen) {
  // Screen radius 100 at one pixel per millimetre.
  SetDrawPen(window, 0, 0, 1);
  canvas.Clear();
  EXPECT_TRUE(DrawArc(window, 0, 0, 100, 0, kTwoPi));
  auto calls = Take();
  EXPECT_EQ(Count(calls, "Arc "), 1);
  EXPECT_EQ(Count(calls, "LineTo"), 0);

  struct Variant {
    const char* name;
    int lineType, width;
    bool xorMode;
  } variants[] = {{"width 2", 0, 2, false}, {"XOR", 0, 1, true}, {"three-dot chain", 5, 2, false}};
  for (const Variant& v : variants) {
    SetDrawPen(window, 0, v.lineType, v.width);
    canvas.Pen.Mode = v.xorMode ? platform::TPenMode::pmNotXor : platform::TPenMode::pmCopy;
    canvas.Clear();
    EXPECT_TRUE(DrawArc(window, 0, 0, 100, 0, kTwoPi)) << v.name;
    calls = Take();
    EXPECT_EQ(Count(calls, "Arc "), 0) << v.name;
    if (v.lineType == 0) EXPECT_EQ(Count(calls, "LineTo"), 180) << v.name;  // 2-degree chords
    else EXPECT_GT(Count(calls, "LineTo"), 20) << v.name;  // dashes along the chords
  }
}

TEST_F(ScreenPrimitivesTest, ArcVisibilityUsesTheQuadrantBox) {
  SetDrawPen(window, 0, 0, 1);
  const double deg = kPi / 180;
  // Centre 500 mm below the window's top edge region: the 90-degree point
  // sits at y = 400 - (-470 + 450) ... below: compute from the centre.
  EXPECT_FALSE(DrawArc(window, 0, -900, 400, 80 * deg, 100 * deg));  // top at -500: below window
  EXPECT_TRUE(DrawArc(window, 0, -700, 400, 80 * deg, 100 * deg));   // top reaches y = 700 px
  // Ends below the window; only the top of the arc (90 degrees) is inside.
  EXPECT_TRUE(DrawArc(window, 0, -810, 420, 60 * deg, 120 * deg));
  EXPECT_FALSE(DrawArc(window, 0, 1500, 10, 0, kTwoPi));
}

TEST_F(ScreenPrimitivesTest, TinyArcIsADotAndShortArcIsAChord) {
  SetDrawPen(window, 0, 0, 1);
  canvas.Clear();
  EXPECT_TRUE(DrawArc(window, 0, 0, 0.5, 0, kTwoPi));
  EXPECT_EQ(Take(), (std::vector<std::string>{"MoveTo 500,400", "LineTo 501,400"}));
  EXPECT_TRUE(DrawArc(window, 0, 0, 50, 0, 0.05));
  auto calls = Take();
  EXPECT_EQ(Count(calls, "Arc "), 0);
  EXPECT_EQ(Count(calls, "LineTo"), 1);
}

TEST_F(ScreenPrimitivesTest, ChordEndsOfALargeArcLieWhereTheirAnglesSayAndOnlyThoseNearTheViewAreDrawn) {
  // Screen radius 20,000 px: quarter-degree chords from 80 to 100 degrees,
  // every end at trunc(centre + R (cos a, -sin a)). The arc is 7,000 px
  // wide; the 1,000 px view sees about three degrees of it, so one run of
  // chords is drawn, from beyond the right edge to beyond the left one.
  SetDrawPen(window, 0, 0, 2);
  canvas.Clear();
  const double deg = kPi / 180, s = 80 * deg, e = 100 * deg;
  const double R = 20000 * window.Scale * kPixelsPerMm;
  ASSERT_TRUE(DrawArc(window, 0, -19800, 20000, s, e));
  const auto calls = Take();
  const auto moves = Only(calls, "MoveTo"), lines = Only(calls, "LineTo");
  ASSERT_EQ(moves.size(), 1u);
  ASSERT_GE(lines.size(), 10u);
  ASSERT_LT(lines.size(), 20u);
  const double cx = 500.5, cy = 400 + 19800 * window.Scale * kPixelsPerMm + 0.5;
  auto end = [&](int i) {
    const double a = s + 0.25 * deg * i;
    return std::to_string(static_cast<int>(cx + R * std::cos(a))) + "," +
           std::to_string(static_cast<int>(cy - R * std::sin(a)));
  };
  int first = -1;
  for (int i = 0; i <= 80 && first < 0; ++i)
    if (moves[0] == "MoveTo " + end(i)) first = i;
  ASSERT_GE(first, 0) << moves[0] << " is no chord end";
  for (std::size_t k = 0; k < lines.size(); ++k)
    EXPECT_EQ(lines[k], "LineTo " + end(first + 1 + static_cast<int>(k))) << "chord " << first + 1 + k;
  // The run starts right of the view and ends left of it.
  EXPECT_GT(std::stoi(moves[0].substr(7)), 1000);
  EXPECT_LT(std::stoi(lines.back().substr(7)), 0);
}

TEST_F(ScreenPrimitivesTest, ReversedRangeIsOneChordEvenWhenItsEndsLieOutsideTheView) {
  // End before start: one chord from the start to the end, here from left
  // of the view to right of it across the middle.
  SetDrawPen(window, 0, 0, 2);
  canvas.Clear();
  const double deg = kPi / 180;
  ASSERT_TRUE(DrawArc(window, 0, 0, 600, 170 * deg, 10 * deg));
  const auto calls = Take();
  ASSERT_EQ(Count(calls, "LineTo"), 1);
  const auto x = [&](double a) { return static_cast<int>(500.5 + 600 * std::cos(a * deg)); };
  EXPECT_LT(x(170), 0);
  EXPECT_GT(x(10), 1000);
  EXPECT_EQ(Only(calls, "LineTo")[0].rfind("LineTo " + std::to_string(x(10)) + ",", 0), 0u);
}

TEST_F(ScreenPrimitivesTest, ArcRangeBeyondOneTurnDrawsOneTurnOfChordsAndTheEnd) {
  // Screen radius 100 px with a wide pen: two-degree chords, 180 to a turn.
  SetDrawPen(window, 0, 0, 2);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double s, e;
    std::size_t chords;
  };
  const Case cases[] = {
      {"one turn", 0, kTwoPi, 180},
      {"a thousand turns", 0, 2000 * kPi, 181},
      {"endless end", 0, inf, 181},
      {"endless start", -inf, 0, 181},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.Clear();
    DrawArc(window, 0, 0, 100, c.s, c.e);
    EXPECT_EQ(Count(Take(), "LineTo"), static_cast<int>(c.chords));
  }
}

TEST_F(ScreenPrimitivesTest, EllipseStepsThreeDegreesAndEndsOnTheEndAngle) {
  SetDrawPen(window, 0, 0, 1);
  canvas.Clear();
  const double deg = kPi / 180;
  EXPECT_TRUE(DrawEllipse(window, 0, 0, 0, 400, 400, 0, 10 * deg));
  auto calls = Take();
  auto at = [&](double a) {
    return std::to_string(static_cast<int>(500.5 + 200 * std::cos(a * deg))) + "," +
           std::to_string(static_cast<int>(400.5 - 200 * std::sin(a * deg)));
  };
  // The steps as one polyline (a thin solid pen, wholly in the view), the
  // pen left on the end point.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "MoveTo " + at(0));
  EXPECT_EQ(calls[1], "Polyline " + at(0) + " " + at(3) + " " + at(6) + " " + at(10));
  EXPECT_EQ(calls[2], "MoveTo " + at(10));
  // A step at a time, the same points.
  SetStepsAsPolylines(false);
  EXPECT_TRUE(DrawEllipse(window, 0, 0, 0, 400, 400, 0, 10 * deg));
  SetStepsAsPolylines(true);
  calls = Take();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "MoveTo " + at(0));
  EXPECT_EQ(calls[1], "LineTo " + at(3));
  EXPECT_EQ(calls[2], "LineTo " + at(6));
  EXPECT_EQ(calls[3], "LineTo " + at(10));
}

TEST_F(ScreenPrimitivesTest, CurveSpanControlsSurviveCoincidentNeighbours) {
  // Neighbours on the far end of the span (a repeated point, a closed
  // curve of two points): the controls fall on the span's own ends.
  const tgDPoint a{0, 0}, b{10, 0};
  auto c = CurveSpanControls(b, a, b, a);
  for (const tgDPoint& p : c) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  EXPECT_DOUBLE_EQ(c[1].x, 0);
  EXPECT_DOUBLE_EQ(c[2].x, 10);
  // Open two-point curve: the Bezier is the straight span.
  c = CurveSpanControls(a, a, b, b);
  EXPECT_DOUBLE_EQ(c[1].x, 3);
  EXPECT_DOUBLE_EQ(c[2].x, 7);
  const tgDPoint mid = BezierPoint(c, 0.5);
  EXPECT_DOUBLE_EQ(mid.x, 5);
  EXPECT_DOUBLE_EQ(mid.y, 0);
}

TEST_F(ScreenPrimitivesTest, CurveAndHatchWithBadBlockIndicesDrawNothing) {
  EXPECT_FALSE(DrawCurveElement(window, 7, 3, false));
  EXPECT_FALSE(DrawHatchElement(window, -1));
  window.CurveBlocks.push_back(tgP100{});
  window.CurveBlocks[0].p[0] = {0, 0};
  window.CurveBlocks[0].p[1] = {50, 0};
  EXPECT_FALSE(DrawCurveElement(window, 0, 101, false));
  EXPECT_TRUE(DrawCurveElement(window, 0, 2, false));
  EXPECT_TRUE(DrawCurveElement(window, 0, 2, true));
}

TEST_F(ScreenPrimitivesTest, MarkersSetTheCanvasPenButNotTheWindowPen) {
  SetDrawPen(window, 4, 1, 2);
  MarkSnapPoint(window, 0, 0);
  EXPECT_EQ(canvas.Pen.Color, platform::RGB(255, 165, 0));
  EXPECT_EQ(window.PenColor, 4);
  EXPECT_EQ(window.PenWidth, 2);
  canvas.Clear();
  MarkHolePoint(window, 900, 0, 12);  // outside: nothing
  EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace qz
