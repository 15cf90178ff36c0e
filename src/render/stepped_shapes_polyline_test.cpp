// Ellipses and curves wholly inside the view go to the canvas as one
// polyline of their steps when the pen is thin, solid and copying, instead
// of one line a step. The two ways must set the very same pixels: the
// stress pages of the repaint benchmark (lines, arcs and texts; every
// stepped kind from 0.1 to 20 mm), with solid, dashed, wide and XOR pens,
// are repainted both ways, fitted and magnified (shapes cut by the view's
// edges), with the dots for shapes under a pixel on and off, and compared
// pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/curve_spans.h"
#include "document/geometry.h"
#include "render/element_redraw.h"
#include "render/screen_pen.h"
#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/screen_primitives.h"
#include "render/view_transform.h"
#include "support/bundled_font.h"
#include "support/xorshift.h"

namespace qz {
namespace {

// The benchmark's page of lines, arcs and texts.
void BuildLinesArcsTexts(TMDIChild& w, int count) {
  w.Pages[0].Paper = 0;
  testing_support::XorShift r(0x9E3779B97F4A7C15ull);
  for (int i = 0; i < count; ++i) {
    const double x = r.Next(0, 1189), y = r.Next(0, 841);
    switch (i % 3) {
      case 0: w.AddLine(i % 16, i % 6, 1 + i % 3, x, y, x + r.Next(-40, 40), y + r.Next(-40, 40), 0); break;
      case 1: w.AddArc(i % 16, 0, 1, x, y, r.Next(1, 30), r.Next(0, 3), r.Next(3, 6), 0); break;
      default: w.AddText(i % 16, x, y, 0, 3.5, "QZ-12345", "", 0, 0); break;
    }
  }
}

// The benchmark's page of every stepped kind, sizes evenly spread on a log
// scale from 0.1 to 20 mm; every seventh element in a line type or width
// the polyline does not take.
void BuildEveryKind(TMDIChild& w, int count) {
  w.Pages[0].Paper = 0;
  testing_support::XorShift r(0x2545F4914F6CDD1Dull);
  for (int i = 0; i < count; ++i) {
    const double x = r.Next(0, 1189), y = r.Next(0, 841);
    const double size = 0.1 * std::pow(200.0, r.Next(0, 1));
    const int type = i % 7 == 3 ? 1 + i % 5 : 0, width = i % 7 == 5 ? 2 : 1;
    switch (i % 6) {
      case 0: w.AddLine(i % 16, type, width, x, y, x + size, y + r.Next(-1, 1) * size, 0); break;
      case 1: w.AddArc(i % 16, type, width, x, y, size / 2, r.Next(0, 3), r.Next(3, 6), 0); break;
      case 2: w.AddCircle(i % 16, type, width, x, y, size / 2, 0); break;
      case 3:
        w.AddEllipse(i % 16, type, width, x, y, r.Next(0, 3), size, size * r.Next(0.2, 1), r.Next(0, 2),
                     i % 4 == 0 ? r.Next(3, 6) : kTwoPi, 0);
        break;
      case 4: {
        const tgDPoint pts[4] = {{x, y}, {x + size / 3, y + size / 2}, {x + 2 * size / 3, y - size / 2}, {x + size, y}};
        w.AddCurve(i % 16, type, width, pts, 4, static_cast<std::uint8_t>(i % 5 == 0), 0);
        break;
      }
      default: w.AddText(i % 16, x, y, 0, std::min(size, 5.0), "QZ-12345", "", 0, 0); break;
    }
  }
}

std::vector<std::uint32_t> Repaint(TMDIChild& w, const platform::Bitmap& offscreen, bool polylines) {
  SetStepsAsPolylines(polylines);
  RepaintPage(w, false);
  return {offscreen.Bits(), offscreen.Bits() + std::size_t(offscreen.Width()) * offscreen.Height()};
}

std::size_t Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

class SteppedShapesPolylineTest : public ::testing::Test {
 protected:
  ~SteppedShapesPolylineTest() override {
    SetStepsAsPolylines(true);
    SetSmallShapesAsDots(true);
  }
  const testing::BundledFont font;  // the same glyphs on every machine

  // Both ways at the fit and magnified, dots on and off: the same pixels.
  void CompareBothWays(void (*build)(TMDIChild&, int), int count) {
    platform::Bitmap window_image(960, 640), offscreen(960, 640);
    TMDIChild w;
    ScreenRenderer renderer(w, window_image.GetCanvas(), &offscreen);
    SetClientArea(w, 960, 640, false);
    build(w, count);
    ZoomToFit(w);
    const double fit = w.Scale;
    for (const double magnify : {1.0, 8.0, 40.0}) {
      ASSERT_TRUE(SetZoomAt(w, fit * magnify));
      for (const bool dots : {true, false}) {
        SetSmallShapesAsDots(dots);
        const auto stepped = Repaint(w, offscreen, false);
        const auto joined = Repaint(w, offscreen, true);
        SCOPED_TRACE(::testing::Message() << "magnified " << magnify << (dots ? ", dots" : ", no dots"));
        std::size_t drawn = 0;
        for (const std::uint32_t p : stepped) drawn += p != stepped[0];
        EXPECT_GT(drawn, stepped.size() / 500);
        EXPECT_EQ(Differences(stepped, joined), 0u);
      }
    }
  }
};

TEST_F(SteppedShapesPolylineTest, ThePageOfEveryKindKeepsItsPixels) { CompareBothWays(BuildEveryKind, 12000); }

TEST_F(SteppedShapesPolylineTest, ThePageOfLinesArcsAndTextsKeepsItsPixels) {
  CompareBothWays(BuildLinesArcsTexts, 6000);
}

// Drawn with an XOR pen (a rubber band's), a shape's steps are not joined:
// each step's line flips its pixels as before.
TEST_F(SteppedShapesPolylineTest, AnXorPenStepsAsBefore) {
  platform::Bitmap image(200, 200);
  TMDIChild w;
  ScreenRenderer renderer(w, image.GetCanvas());
  SetClientArea(w, 200, 200, false);
  w.Scale = 1;
  w.ViewOffset = {0, 0};
  auto draw = [&](bool polylines) {
    SetStepsAsPolylines(polylines);
    image.Fill(platform::clWhite);
    platform::Canvas& c = *RendererOf(w).Canvas;
    c.Pen = {platform::clBlack, 1, platform::TPenStyle::psSolid, platform::TPenMode::pmXor};
    w.PenLineType = 0;
    w.PenWidth = 1;
    EXPECT_TRUE(DrawEllipse(w, 0, 0, 0.3, 30, 12, 0, kTwoPi));
    return std::vector<std::uint32_t>(image.Bits(), image.Bits() + 200 * 200);
  };
  const auto stepped = draw(false), joined = draw(true);
  EXPECT_EQ(Differences(stepped, joined), 0u);
}

// A curve's steps are the points of its Bezier spans at t = 1/20 .. 20/20:
// drawn either way (joined or step by step), every step's pixel is inked,
// and so is the pixel of a full ellipse's start at angle 0.
TEST_F(SteppedShapesPolylineTest, CurveAndEllipseStepsLieOnTheirFormulas) {
  platform::Bitmap image(400, 400);
  TMDIChild w;
  ScreenRenderer renderer(w, image.GetCanvas());
  SetClientArea(w, 400, 400, false);
  w.Scale = 1;
  w.ViewOffset = {0, 0};
  const tgDPoint pts[3] = {{-40, -20}, {0, 30}, {40, -10}};
  const int curve = w.AddCurve(0, 0, 1, pts, 3, 0, 0);
  const int ellipse = w.AddEllipse(0, 0, 1, 0, -20, 0.4, 60, 25, 0, kTwoPi, 0);
  ASSERT_GE(curve, 0);
  ASSERT_GE(ellipse, 0);
  const std::uint32_t paper = 0xFFFFFFFFu;
  auto inked = [&](double x, double y) {
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    return px >= 0 && py >= 0 && px < 400 && py < 400 &&
           (image.Bits()[std::size_t(py) * 400 + std::size_t(px)] | 0xFF000000u) != paper;
  };
  // The spans of an open curve through p0 p1 p2, its ends doubled.
  tgDPoint s[3];
  for (int i = 0; i < 3; ++i) {
    const ScreenPoint p = WorldToScreen(w, pts[i].x, pts[i].y);
    s[i] = {p.x, p.y};
  }
  const std::array<tgDPoint, 4> spans[2] = {CurveSpanControls(s[0], s[0], s[1], s[2]),
                                            CurveSpanControls(s[0], s[1], s[2], s[2])};
  const ScreenPoint c = WorldToScreen(w, 0, -20);
  const double k = w.Scale * kPixelsPerMm;
  for (const bool joined : {true, false}) {
    SCOPED_TRACE(joined ? "joined" : "step by step");
    SetStepsAsPolylines(joined);
    image.Fill(platform::clWhite);
    RendererOf(w).Canvas->Pen = {platform::clBlack, 1, platform::TPenStyle::psSolid, platform::TPenMode::pmCopy};
    SetDrawPen(w, 0, 0, 1);
    ASSERT_EQ(DrawElementShape(w, w.Elements[static_cast<std::size_t>(curve)]), 1);
    ASSERT_EQ(DrawElementShape(w, w.Elements[static_cast<std::size_t>(ellipse)]), 1);
    int missing = 0;
    for (const auto& b : spans)
      for (int i = 1; i < 20; ++i) {  // the last step's end pixel is left out
        const tgDPoint v = BezierPoint(b, i * 0.05);
        missing += !inked(v.x, v.y);
      }
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(inked(c.x + 30 * k * std::cos(0.4), c.y - 30 * k * std::sin(0.4)));
  }
}

}  // namespace
}  // namespace qz
