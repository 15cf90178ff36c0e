#include "platform/raster_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

// A bitmap of seeded noise, so that XOR results cannot pass by accident.
Bitmap NoiseBitmap(int w, int h, unsigned seed) {
  Bitmap b(w, h, TPixelFormat::pf32bit);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, rng() & 0xFFFFFF);
  return b;
}

std::vector<std::uint32_t> PixelsOf(const Bitmap& b) {
  return std::vector<std::uint32_t>(b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height());
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  int count = 0;
  bool Empty() const { return count == 0; }
};

// Box of the pixels that differ from `background`.
Box InkBox(const Bitmap& b, TColor background) {
  Box box;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != background) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
        ++box.count;
      }
  return box;
}

struct RopShape {
  const char* name;
  std::function<void(Canvas&)> draw;
};

class RopTwiceRestores : public ::testing::TestWithParam<std::tuple<RopShape, TPenMode>> {};

TEST_P(RopTwiceRestores, BitForBit) {
  const auto& [shape, mode] = GetParam();
  Bitmap b = NoiseBitmap(120, 90, 7);
  const auto before = PixelsOf(b);
  Canvas& c = b.GetCanvas();
  c.Pen.Mode = mode;
  c.Pen.Color = RGB(0x40, 0x80, 0xC0);
  c.Brush.Color = RGB(0x12, 0x34, 0x56);
  shape.draw(c);
  EXPECT_NE(PixelsOf(b), before) << shape.name << ": the first drawing changed nothing";
  shape.draw(c);
  EXPECT_EQ(PixelsOf(b), before) << shape.name;
}

const RopShape kShapes[] = {
    {"line", [](Canvas& c) { c.MoveTo(3, 4); c.LineTo(110, 70); }},
    {"line run sharing ends", [](Canvas& c) { c.MoveTo(10, 10); c.LineTo(60, 10); c.LineTo(60, 50); c.LineTo(10, 10); }},
    {"dashed line", [](Canvas& c) { c.Pen.Style = TPenStyle::psDashDot; c.MoveTo(0, 45); c.LineTo(119, 46); }},
    {"wide line", [](Canvas& c) { c.Pen.Width = 3; c.MoveTo(5, 80); c.LineTo(100, 20); }},
    {"polyline", [](Canvas& c) { const TPoint p[] = {{5, 5}, {50, 80}, {90, 5}, {5, 5}}; c.Polyline(p); }},
    {"filled rectangle", [](Canvas& c) { c.Rectangle(10, 10, 70, 50); }},
    {"hollow rectangle", [](Canvas& c) { c.Brush.Style = TBrushStyle::bsClear; c.Rectangle(20, 15, 90, 60); }},
    {"ellipse", [](Canvas& c) { c.Ellipse(10, 5, 100, 85); }},
    {"arc", [](Canvas& c) { c.Arc(10, 5, 100, 85, 100, 45, 55, 85); }},
    {"full circle arc", [](Canvas& c) { c.Arc(20, 5, 100, 85, 60, 0, 60, 0); }},
    {"polygon", [](Canvas& c) { const TPoint p[] = {{10, 80}, {60, 5}, {110, 80}}; c.Polygon(p); }},
};

INSTANTIATE_TEST_SUITE_P(Shapes, RopTwiceRestores,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::Values(TPenMode::pmXor, TPenMode::pmNotXor)),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param).name;
                           for (auto& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n + (std::get<1>(info.param) == TPenMode::pmXor ? "_xor" : "_notxor");
                         });

TEST(RasterCanvas, NotXorGivesTheInverseOfXor) {
  Bitmap b(4, 1);
  b.Fill(RGB(0x10, 0x20, 0x30));
  Canvas& c = b.GetCanvas();
  c.Pen.Color = RGB(0x01, 0x02, 0x03);
  c.Pen.Mode = TPenMode::pmXor;
  c.MoveTo(0, 0);
  c.LineTo(1, 0);
  c.Pen.Mode = TPenMode::pmNotXor;
  c.MoveTo(1, 0);
  c.LineTo(2, 0);
  EXPECT_EQ(b.GetPixel(0, 0), RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(b.GetPixel(1, 0), RGB(0xEE, 0xDD, 0xCC));
  EXPECT_EQ(b.GetPixel(2, 0), RGB(0x10, 0x20, 0x30));
}

TEST(RasterCanvas, LineToLeavesOutTheEndPixelAndMovesThePen) {
  Bitmap b(20, 20);
  Canvas& c = b.GetCanvas();
  c.MoveTo(2, 5);
  c.LineTo(10, 5);
  EXPECT_EQ(c.PenPos(), (TPoint{10, 5}));
  for (int x = 2; x < 10; ++x) EXPECT_EQ(b.GetPixel(x, 5), clBlack) << x;
  EXPECT_EQ(b.GetPixel(10, 5), clWhite);
  EXPECT_EQ(b.GetPixel(1, 5), clWhite);
  c.LineTo(10, 12);  // continues from the pen position
  EXPECT_EQ(b.GetPixel(10, 5), clBlack);
  EXPECT_EQ(b.GetPixel(10, 11), clBlack);
  EXPECT_EQ(b.GetPixel(10, 12), clWhite);
}

TEST(RasterCanvas, LineFarOutsideTheImageDrawsOnlyItsVisiblePart) {
  Bitmap b(50, 10);
  Canvas& c = b.GetCanvas();
  c.MoveTo(-2000000000, 4);
  c.LineTo(2000000000, 4);
  const Box box = InkBox(b, clWhite);
  EXPECT_EQ(box.count, 50);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.bottom, 4);
}

// Run lengths of the pixels of row y from x = 0, starting with an "on" run.
std::vector<int> Runs(const Bitmap& b, int y, int width) {
  std::vector<int> runs;
  bool on = true;
  int n = 0;
  for (int x = 0; x < width; ++x) {
    const bool px = b.GetPixel(x, y) != clWhite;
    if (px == on) {
      ++n;
    } else {
      runs.push_back(n);
      on = px;
      n = 1;
    }
  }
  runs.push_back(n);
  return runs;
}

struct DashCase {
  const char* name;
  TPenStyle style;
  std::vector<int> runs;  // over 48 pixels, on first
};

class DashStyles : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashStyles, AlternateWithTheCosmeticPattern) {
  const DashCase& dc = GetParam();
  for (bool vertical : {false, true}) {
    Bitmap b(60, 60);
    Canvas& c = b.GetCanvas();
    c.Pen.Style = dc.style;
    c.MoveTo(0, 0);
    if (vertical) {
      c.LineTo(0, 48);
      Bitmap row(48, 1);
      for (int y = 0; y < 48; ++y) row.SetPixel(y, 0, b.GetPixel(0, y));
      EXPECT_EQ(Runs(row, 0, 48), dc.runs) << "vertical";
    } else {
      c.LineTo(48, 0);
      EXPECT_EQ(Runs(b, 0, 48), dc.runs) << "horizontal";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DashStyles,
    ::testing::Values(DashCase{"solid", TPenStyle::psSolid, {48}},
                      DashCase{"dash", TPenStyle::psDash, {18, 6, 18, 6}},
                      DashCase{"dot", TPenStyle::psDot, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
                      DashCase{"dash_dot", TPenStyle::psDashDot, {9, 6, 3, 6, 9, 6, 3, 6}},
                      DashCase{"dash_dot_dot", TPenStyle::psDashDotDot, {9, 3, 3, 3, 3, 3, 9, 3, 3, 3, 3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RasterCanvas, WidePenDrawsDashedStylesSolid) {
  Bitmap b(60, 20);
  Canvas& c = b.GetCanvas();
  c.Pen.Style = TPenStyle::psDash;
  c.Pen.Width = 3;
  c.MoveTo(5, 10);
  c.LineTo(50, 10);
  for (int x = 6; x < 50; ++x) EXPECT_EQ(b.GetPixel(x, 10), clBlack) << x;
}

// Which quadrants (screen: 0 upper right, 1 upper left, 2 lower left,
// 3 lower right) hold pixels of an arc, ignoring the axes.
std::array<int, 4> QuadrantCounts(const Bitmap& b, int cx, int cy) {
  std::array<int, 4> q{};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      if (b.GetPixel(x, y) == clWhite || std::abs(x - cx) < 3 || std::abs(y - cy) < 3) continue;
      q[x > cx ? (y < cy ? 0 : 3) : (y < cy ? 1 : 2)]++;
    }
  return q;
}

struct ArcCase {
  const char* name;
  TPoint start, end;
  std::array<bool, 4> covered;  // quadrants 0..3 as above
};

class GdiArc : public ::testing::TestWithParam<ArcCase> {};

TEST_P(GdiArc, CoversTheCounterClockwisePart) {
  const ArcCase& ac = GetParam();
  Bitmap b(121, 121);
  Canvas& c = b.GetCanvas();
  c.Arc(10, 10, 111, 111, ac.start.x, ac.start.y, ac.end.x, ac.end.y);
  const auto q = QuadrantCounts(b, 60, 60);
  for (int i = 0; i < 4; ++i) {
    if (ac.covered[i])
      EXPECT_GT(q[i], 20) << "quadrant " << i;
    else
      EXPECT_EQ(q[i], 0) << "quadrant " << i;
  }
  // Every pixel lies on the circle of radius 50.
  for (int y = 0; y < 121; ++y)
    for (int x = 0; x < 121; ++x)
      if (b.GetPixel(x, y) != clWhite) {
        const double r = std::hypot(x - 60.0, y - 60.0);
        EXPECT_NEAR(r, 50.0, 1.5) << x << "," << y;
      }
}

INSTANTIATE_TEST_SUITE_P(
    Arcs, GdiArc,
    ::testing::Values(
        // East to north runs up through the upper right quadrant.
        ArcCase{"east_to_north", {200, 60}, {60, -100}, {true, false, false, false}},
        // North to east goes the long way round.
        ArcCase{"north_to_east", {60, 0}, {120, 60}, {false, true, true, true}},
        // West to east passes the bottom (counter-clockwise on the screen).
        ArcCase{"west_to_east", {0, 60}, {120, 60}, {false, false, true, true}},
        // Radials far outside the box only give directions: 135 to 315 degrees.
        ArcCase{"far_radials", {-500, -500}, {500, 500}, {false, true, true, true}},
        ArcCase{"start_equals_end_full_circle", {120, 60}, {120, 60}, {true, true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// On an ellipse the radials are directions: the arc ends where the ray meets
// the ellipse, not at the ellipse's parameter angle.
TEST(RasterCanvas, EllipticArcEndsWhereTheRadialsMeetTheEllipse) {
  Bitmap b(260, 160);
  // Box 200 × 100 around (129.5, 79.5); from 45 degrees up to 90 degrees.
  b.GetCanvas().Arc(30, 30, 230, 130, 230, -20, 130, -100);
  const Box box = InkBox(b, clWhite);
  // The 45-degree ray meets the ellipse at x = cx + 44.7 (the parameter
  // angle 45 would end at cx + 70.7).
  EXPECT_NEAR(box.right, 129.5 + 44.7, 2);
  EXPECT_NEAR(box.top, 30, 1);
  EXPECT_GE(box.left, 128);
}

TEST(RasterCanvas, FullCircleArcMatchesTheEllipseOutline) {
  Bitmap arc(121, 121), ellipse(121, 121);
  arc.GetCanvas().Arc(10, 10, 111, 111, 70, 10, 70, 10);
  ellipse.GetCanvas().Brush.Style = TBrushStyle::bsClear;
  ellipse.GetCanvas().Ellipse(10, 10, 111, 111);
  const Box a = InkBox(arc, clWhite), e = InkBox(ellipse, clWhite);
  EXPECT_NEAR(a.count, e.count, e.count / 50);
  EXPECT_EQ(a.left, e.left);
  EXPECT_EQ(a.right, e.right);
  EXPECT_EQ(a.top, e.top);
  EXPECT_EQ(a.bottom, e.bottom);
}

TEST(RasterCanvas, BoxesLeaveOutTheirRightAndBottomEdges) {
  Bitmap b(30, 30);
  Canvas& c = b.GetCanvas();
  c.Brush.Color = clRed;
  c.Rectangle(5, 5, 15, 12);
  Box box = InkBox(b, clWhite);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.right, 14);
  EXPECT_EQ(box.bottom, 11);
  EXPECT_EQ(b.GetPixel(5, 5), clBlack);  // the outline
  EXPECT_EQ(b.GetPixel(8, 8), clRed);    // the fill

  Bitmap e(30, 30);
  e.GetCanvas().Ellipse(5, 5, 25, 15);
  box = InkBox(e, clWhite);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 24);
  EXPECT_EQ(box.top, 5);
  EXPECT_EQ(box.bottom, 14);
}

// Glyph outlines are filled as one shape: the fill mode decides whether an
// inner contour of the same direction is a hole.
TEST(RasterCanvas, PolyPolygonFillsByTheFillMode) {
  const TPoint rings[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {30, 30}, {70, 30}, {70, 70}, {30, 70}};
  const int counts[] = {4, 4};
  for (auto [mode, centre] : {std::pair{TPolyFillMode::Alternate, clWhite}, std::pair{TPolyFillMode::Winding, clRed}}) {
    Bitmap b(100, 100);
    Canvas& c = b.GetCanvas();
    c.Pen.Style = TPenStyle::psClear;
    c.Brush.Color = clRed;
    c.SetPolyFillMode(mode);
    c.PolyPolygon(rings, counts);
    EXPECT_EQ(b.GetPixel(50, 50), centre);
    EXPECT_EQ(b.GetPixel(20, 50), clRed);
    EXPECT_EQ(b.GetPixel(5, 5), clWhite);
  }
}

TEST(RasterCanvas, FillRectCopiesWhateverThePenMode) {
  Bitmap b(10, 10);
  Canvas& c = b.GetCanvas();
  c.Pen.Mode = TPenMode::pmNotXor;
  c.Brush.Color = clBlue;
  c.FillRect({2, 2, 5, 5});
  c.FillRect({2, 2, 5, 5});
  EXPECT_EQ(b.GetPixel(2, 2), clBlue);
  EXPECT_EQ(b.GetPixel(4, 4), clBlue);
  EXPECT_EQ(b.GetPixel(5, 5), clWhite);
  c.Brush.Style = TBrushStyle::bsClear;
  c.Brush.Color = clRed;
  c.FillRect({0, 0, 10, 10});
  EXPECT_EQ(b.GetPixel(0, 0), clWhite);
}

TEST(RasterCanvas, TextWithEscapement900RunsUpward) {
  Bitmap b(200, 200);
  Canvas& c = b.GetCanvas();
  c.Brush.Style = TBrushStyle::bsClear;
  c.Font.Name = Jp("ＭＳ ゴシック");
  c.Font.Height = 24;
  c.Font.Escapement = 900;
  c.SetTextAlign(TA_LEFT | TA_BASELINE);
  c.TextOut(100, 150, "HHHHHH");
  const Box box = InkBox(b, clWhite);
  ASSERT_FALSE(box.Empty());
  const int extent = c.TextWidth("HHHHHH");
  EXPECT_LE(box.bottom, 151);                 // nothing below the reference point
  EXPECT_GE(box.top, 150 - extent - 1);       // runs up by the text's width
  EXPECT_LE(box.top, 150 - extent * 3 / 4);
  EXPECT_LE(box.right, 101);                  // the glyphs stand left of the base line
  EXPECT_GT(box.bottom - box.top, 3 * (box.right - box.left));
}

class TextExtentCoverage : public ::testing::TestWithParam<std::tuple<const char*, const char*, int>> {};

// An opaque TextOut fills exactly the TextExtent cell, and the glyphs stay in it.
TEST_P(TextExtentCoverage, MatchesWhatTextOutCovers) {
  const auto& [font, utf8, height] = GetParam();
  const std::string text = Jp(utf8);
  Bitmap b(400, 120);
  Canvas& c = b.GetCanvas();
  c.Font.Name = Jp(font);
  c.Font.Height = height;
  const TSize ext = c.TextExtent(text);
  ASSERT_GT(ext.cx, 0);
  if (height > 0) {
    EXPECT_NEAR(ext.cy, height, 1);
  }

  c.Brush.Color = clYellow;
  c.TextOut(20, 30, text);
  const Box cell = InkBox(b, clWhite);
  EXPECT_EQ(cell.left, 20);
  EXPECT_EQ(cell.top, 30);
  EXPECT_EQ(cell.right, 20 + ext.cx - 1);
  EXPECT_EQ(cell.bottom, 30 + ext.cy - 1);

  Bitmap g(400, 120);
  Canvas& gc = g.GetCanvas();
  gc.Font = c.Font;
  gc.Brush.Style = TBrushStyle::bsClear;
  gc.TextOut(20, 30, text);
  const Box ink = InkBox(g, clWhite);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.left, 20);
  EXPECT_GE(ink.top, 30);
  EXPECT_LT(ink.right, 20 + ext.cx);
  EXPECT_LT(ink.bottom, 30 + ext.cy);
  EXPECT_GT(ink.right - ink.left, ext.cx * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextExtentCoverage,
                         ::testing::Values(std::make_tuple("ＭＳ ゴシック", "寸法ABC12", 20),
                                           std::make_tuple("ＭＳ 明朝", "日本語テキスト", 32),
                                           std::make_tuple("Arial", "Drawing 42", -18)));

TEST(RasterCanvas, TextAlignmentBottomPutsTheCellAboveThePoint) {
  Bitmap b(200, 100);
  Canvas& c = b.GetCanvas();
  c.Font.Name = Jp("ＭＳ ゴシック");
  c.Font.Height = 20;
  c.Brush.Color = clAqua;
  c.SetTextAlign(TA_BOTTOM | TA_RIGHT);
  c.TextOut(150, 80, "AB");
  const TSize ext = c.TextExtent("AB");
  const Box cell = InkBox(b, clWhite);
  EXPECT_EQ(cell.bottom, 79);
  EXPECT_EQ(cell.top, 80 - ext.cy);
  EXPECT_EQ(cell.right, 149);
  EXPECT_EQ(cell.left, 150 - ext.cx);
}

TEST(RasterCanvas, DrawsThroughAPainterOnAPrinterLikeDevice) {
  QImage page(300, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  page.setDotsPerMeterX(23622);  // 600 dpi
  page.setDotsPerMeterY(23622);
  {
    QPainter painter(&page);
    RasterCanvas c(painter);
    EXPECT_EQ(c.PixelsPerInch(), 600);
    EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 300, 200}));
    c.Pen.Width = 3;
    c.MoveTo(10, 100);
    c.LineTo(290, 100);
    c.Brush.Color = clRed;
    c.Rectangle(20, 20, 60, 60);
  }
  EXPECT_EQ(page.pixel(150, 100) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(page.pixel(40, 40) & 0xFFFFFF, 0xFF0000u);  // red in Qt's 0xRRGGBB
  EXPECT_EQ(page.pixel(150, 150) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(RasterCanvas, BitmapsAreCopiedAndStretched) {
  Bitmap src(2, 2);
  src.SetPixel(0, 0, clRed);
  src.SetPixel(1, 1, clBlue);
  Bitmap dst(20, 20);
  Canvas& c = dst.GetCanvas();
  c.Pen.Mode = TPenMode::pmXor;  // does not affect bitmaps
  c.Draw(3, 4, src);
  EXPECT_EQ(dst.GetPixel(3, 4), clRed);
  EXPECT_EQ(dst.GetPixel(4, 5), clBlue);
  EXPECT_EQ(dst.GetPixel(4, 4), clWhite);
  c.Draw(-1, -1, src);  // clipped at the image edge
  EXPECT_EQ(dst.GetPixel(0, 0), clBlue);
  c.StretchDraw({10, 10, 20, 20}, src);
  EXPECT_EQ(dst.GetPixel(10, 10), clRed);
  EXPECT_EQ(dst.GetPixel(14, 14), clRed);
  EXPECT_EQ(dst.GetPixel(19, 19), clBlue);
  EXPECT_EQ(dst.GetPixel(19, 10), clWhite);
}

TEST(RasterCanvas, CanvasOfABitmapFollowsItsSize) {
  Bitmap b(10, 10);
  Canvas& c = b.GetCanvas();
  b.SetSize(40, 30);
  EXPECT_EQ(c.ClipRect(), (TRect{0, 0, 40, 30}));
  c.MoveTo(35, 25);
  c.LineTo(39, 25);
  EXPECT_EQ(b.GetPixel(36, 25), clBlack);
  EXPECT_EQ(c.GetPixel(36, 25), clBlack);
  EXPECT_EQ(c.GetPixel(40, 25), clNone);
}

}  // namespace
}  // namespace platform
