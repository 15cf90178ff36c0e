#include "render/print_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <numbers>

#include "document/mdi_child.h"
#include "platform/recording_canvas.h"
#include "render/display_list.h"

namespace qz {
namespace {

// An A3 landscape sheet at 254 ppi: one canvas unit is 0.1 mm.
class PrintRendererTest : public ::testing::Test {
 protected:
  PrintRendererTest() : canvas(4200, 2970, 254), renderer(window, line, settings) {
    line.Canvas = &canvas;
    line.SetDashUnits(settings.DashUnits);
    renderer.ClipRight = 4200;
    renderer.ClipBottom = 2970;
    renderer.SheetHeight = 2970;
    renderer.PageScale = 1.0;
    window.Pages[0].Paper = 3;
  }
  std::vector<std::string> Print() {
    canvas.Clear();
    renderer.PrintPage(false);
    return canvas.Calls();
  }
  static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    int n = 0;
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  static std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  TMDIChild window;
  platform::RecordingCanvas canvas;
  TQZLine line;
  PrintSettings settings;
  PrintRenderer renderer;
};

TEST_F(PrintRendererTest, TransformPutsTheFrameOffsetOnTheLowerLeftAndShiftsByTheMove) {
  window.Pages[0].FrameX = 100;
  window.Pages[0].FrameY = 50;
  window.Pages[0].DrawScale = 0.5;
  double X, Y;
  renderer.ToSheet(100, 50, X, Y);
  EXPECT_DOUBLE_EQ(X, 0.5);
  EXPECT_DOUBLE_EQ(Y, 2970.5);
  renderer.PageScale = 0.5;
  renderer.ToSheet(110, 60, X, Y);  // 10 mm at 1:2 = 5 mm = 50 units
  EXPECT_DOUBLE_EQ(X, 50.5);
  EXPECT_DOUBLE_EQ(Y, 2920.5);
  settings.MoveX = 50;
  settings.MoveY = 50;
  renderer.ToSheet(110, 60, X, Y);
  EXPECT_DOUBLE_EQ(X, 100.5);
  EXPECT_DOUBLE_EQ(Y, 2870.5);
}

TEST_F(PrintRendererTest, PenWidthsAndColours) {
  struct Case {
    int pen, width;
    bool dimension, colour;
    int expectedWidth;
    platform::TColor expectedColour;
  } cases[] = {
      {3, 3, false, true, 6, settings.Palette[3]},   // width x 2 by default
      {3, 3, true, true, 3, settings.Palette[3]},    // dimension work x 1
      {3, 0, true, true, 1, settings.Palette[3]},    // the plotter's minimum
      {7, 1, false, true, 2, settings.Palette[0]},   // white prints as pen 0
      {5, 1, false, false, 2, settings.Palette[0]},  // monochrome
  };
  for (const Case& c : cases) {
    settings.ColorPrint = c.colour;
    renderer.SetPrintPen(c.pen, 0, c.width, c.dimension);
    line.MoveTo(0, 0);
    EXPECT_EQ(canvas.Pen.Width, c.expectedWidth) << c.pen << " " << c.width;
    EXPECT_EQ(canvas.Pen.Color, c.expectedColour) << c.pen;
    EXPECT_EQ(window.PenColor, c.pen);
  }
}

TEST_F(PrintRendererTest, CircleChordsFollowTheRadius) {
  // Radius in sheet units: 1.5 mm = 15 units (10 degree chords), 1.6 mm = 16 (2 degrees).
  window.AddCircle(0, 0, 1, 100, 100, 1.5, 0);
  auto calls = Print();
  // The start step also meets itself once (a stroke of no length).
  EXPECT_EQ(Count(calls, "LineTo"), 1 + 36);
  window.Elements[0].Arc.R = 1.6;
  calls = Print();
  EXPECT_EQ(Count(calls, "LineTo"), 1 + 180);
  // The last chord ends at angle 2 pi, the start point.
  EXPECT_EQ(Only(calls, "LineTo").back(), "LineTo 1016,1970");
  EXPECT_EQ(Only(calls, "MoveTo").front(), "MoveTo 1016,1970");
}

// A large ellipse is printed in chords that keep within a unit of the
// curve: the step follows its size, not a fixed angle.
TEST_F(PrintRendererTest, EllipseChordsStayWithinAUnitOfTheCurve) {
  const double a = 190, b = 120;  // mm half-axes: 1,900 by 1,200 units
  window.AddEllipse(0, 0, 1, 200, 140, 0, 2 * a, 2 * b, 0, 2 * std::numbers::pi, 0);
  const auto calls = Print();
  std::vector<std::pair<double, double>> points;
  for (const std::string& c : calls) {
    if (c.rfind("MoveTo ", 0) != 0 && c.rfind("LineTo ", 0) != 0) continue;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(c.c_str() + 7, "%d,%d", &x, &y), 2) << c;
    points.emplace_back(x + 0.5, y + 0.5);  // the unit the step's point falls in
  }
  ASSERT_GT(points.size(), 20u);
  double X0, Y0;
  renderer.ToSheet(200, 140, X0, Y0);
  // Distance of a sheet point from the ellipse, to first order.
  auto distance = [&](double X, double Y) {
    const double u = X - X0, v = Y0 - Y, A = a * 10, B = b * 10;
    const double f = u * u / (A * A) + v * v / (B * B) - 1;
    return std::fabs(f) / (2 * std::hypot(u / (A * A), v / (B * B)));
  };
  double worst = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double mx = (points[i - 1].first + points[i].first) / 2, my = (points[i - 1].second + points[i].second) / 2;
    worst = std::max(worst, distance(mx, my));
  }
  EXPECT_LE(worst, 1.0);
}

// A circle kilometres across whose rim crosses the sheet: its chords are
// cut to the sheet, so no position far beyond the page reaches the device,
// and the part on the sheet is drawn.
TEST_F(PrintRendererTest, ChordsOfAHugeCircleAreCutToTheSheet) {
  window.AddCircle(0, 0, 1, 200, -1e6 + 150, 1e6, 0);  // its top passes y = 150 mm
  const auto calls = Print();
  int drawn = 0;
  for (const std::string& c : calls) {
    if (c.rfind("MoveTo ", 0) != 0 && c.rfind("LineTo ", 0) != 0) continue;
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(c.c_str() + 7, "%d,%d", &x, &y), 2) << c;
    if (c[0] == 'L') {
      ++drawn;
      EXPECT_TRUE(x >= 0 && x <= 4200 && y >= 0 && y <= 2970) << c;
    }
  }
  EXPECT_GE(drawn, 2) << "the rim across the sheet is drawn";
}

TEST_F(PrintRendererTest, LinesAreClippedAtTheSheetEdgeAndHiddenKindsSkipped) {
  window.AddLine(0, 0, 1, -50, 100, 50, 100, 0);    // crosses the left edge
  window.AddLine(0, 0, 1, -90, 10, -50, 10, 0);     // wholly to the left
  window.AddLine(0, 6, 1, 10, 10, 20, 20, 0);       // construction line
  window.AddPoint(0, 30, 30, 0);
  auto lines = Only(Print(), "LineTo");
  // The end inside is drawn from, the clipped end drawn to.
  EXPECT_EQ(lines, (std::vector<std::string>{"LineTo 0,1970"}));
  EXPECT_EQ(Only(canvas.Calls(), "MoveTo").front(), "MoveTo 500,1970");

  window.AddText(0, 10, 10, 0, 3.5, "AB", "", 0, 0);
  window.AddMultiText(0, 10, 200, 0, 3.5, "CD", "", 0, 0, 0);
  settings.TextHidden = true;
  auto calls = Print();
  EXPECT_EQ(Count(calls, "TextOut"), 2);  // only the multi-line text's two characters
  settings.TextHidden = false;
  EXPECT_EQ(Count(Print(), "TextOut"), 4);
}

TEST_F(PrintRendererTest, MultiLineTextShiftsAndDrawsOnlyTheLinesItHas) {
  // Size 4 mm: m = 40 units. Centre alignment, longest line 10, a line of 6:
  // shift 0.25 x 40 x 4 = 40 units, one character height.
  const int i = window.AddMultiText(0, 0, 100, 0, 4, "0123456789\r\nabcdef", "", 1, 0, 0);
  ASSERT_GE(i, 0);
  window.Elements[static_cast<std::size_t>(i)].MultiText.LongestLine = 10;
  window.Elements[static_cast<std::size_t>(i)].MultiText.LineCount = 5;  // claims more lines than it holds
  auto texts = Only(Print(), "TextOut");
  ASSERT_EQ(texts.size(), 16u);
  EXPECT_EQ(texts[0], "TextOut 1,2011 \"0\"");
  EXPECT_EQ(texts[10], "TextOut 41,2051 \"a\"");  // shifted by 40, a line further down
  EXPECT_EQ(texts[11], "TextOut 61,2051 \"b\"");  // single-byte characters advance m/2
}

TEST_F(PrintRendererTest, DashedCircleKeepsOnePatternAndHugeCoordinatesStayBounded) {
  window.AddCircle(0, 1, 1, 100, 100, 50, 0);
  auto calls = Print();
  // The dash phase runs around the circle: one MoveTo starts it, then the
  // plotter lifts the pen only at gaps (more moves than the one start).
  EXPECT_GT(Count(calls, "MoveTo"), 10);
  EXPECT_GT(Count(calls, "LineTo"), Count(calls, "MoveTo"));
  window.AddLine(0, 0, 1, -1e300, 5, 1e300, 5, 0);
  window.AddArc(0, 0, 1, 0, 0, 1e200, 0, std::numbers::pi, 0);
  calls = Print();
  EXPECT_EQ(Only(calls, "LineTo").back().substr(0, 7), "LineTo ");
}

}  // namespace
}  // namespace qz
