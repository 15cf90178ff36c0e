#include "platform/raster_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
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

// Texts painted from the canvas's glyph masks against the same texts painted
// through QPainter (a canvas over a painter keeps no masks): every pixel the
// same, whether the mask is new or reused, whole or cut by the image edge.
struct TextCase {
  const char* name;
  const char* font;
  const char* utf8;
  int height;
  int escapement;
  unsigned align;
  bool opaque;
};

class TextMasks : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextMasks, PaintTheSamePixelsAsQPainter) {
  const TextCase& tc = GetParam();
  const std::string text = Jp(tc.utf8);
  auto set_up = [&](Canvas& c) {
    c.Font.Name = Jp(tc.font);
    c.Font.Height = tc.height;
    c.Font.Escapement = tc.escapement;
    c.Font.Color = RGB(0x20, 0x40, 0x60);
    c.Brush.Color = RGB(0xF0, 0xE0, 0x10);
    c.Brush.Style = tc.opaque ? TBrushStyle::bsSolid : TBrushStyle::bsClear;
    c.SetTextAlign(tc.align);
  };
  // Inside, and cut by each edge of the image.
  const TPoint places[] = {{60, 60}, {2, 3}, {115, 60}, {60, 118}, {-4, -2}};
  for (const TPoint at : places) {
    Bitmap cached = NoiseBitmap(120, 120, 3);
    QImage direct(reinterpret_cast<const uchar*>(cached.Bits()), 120, 120, QImage::Format_RGB32);
    direct = direct.copy();
    Canvas& c = cached.GetCanvas();
    set_up(c);
    c.TextOut(at.x, at.y, text);
    c.TextOut(at.x, at.y, text);  // the second time from the mask
    EXPECT_EQ(static_cast<RasterCanvas&>(c).TextMaskCount(), 1u) << tc.name << ": painted without a mask";
    {
      QPainter painter(&direct);
      RasterCanvas reference(painter);
      set_up(reference);
      reference.TextOut(at.x, at.y, text);
    }
    int differing = 0, inked = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) {
        const std::uint32_t want = direct.pixel(x, y) | 0xFF000000u;
        differing += cached.Bits()[y * 120 + x] != want;
        inked += (want & 0xFFFFFF) == 0x204060;
      }
    EXPECT_EQ(differing, 0) << tc.name << " at " << at.x << "," << at.y;
    if (at.x == 60 && at.y == 60) {
      EXPECT_GT(inked, 0) << tc.name << ": nothing painted";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextMasks,
    ::testing::Values(
        // The renderer's per-character output of small dimension texts.
        TextCase{"latin_small", "ＭＳ ゴシック", "Q", 6, 0, TA_BOTTOM, false},
        TextCase{"latin_small_opaque", "ＭＳ ゴシック", "5", 5, 0, TA_BOTTOM, true},
        TextCase{"latin_word", "Arial", "QZ-12", 14, 0, TA_BASELINE | TA_CENTER, false},
        TextCase{"japanese", "ＭＳ 明朝", "寸法", 16, 0, TA_TOP, false},
        TextCase{"japanese_opaque_right", "ＭＳ ゴシック", "日本", 20, 0, TA_BOTTOM | TA_RIGHT, true},
        // Turned texts: quarter turns and odd angles.
        TextCase{"latin_900", "ＭＳ ゴシック", "QZ", 12, 900, TA_BOTTOM, false},
        TextCase{"latin_2700_opaque", "Arial", "Ab", 11, 2700, TA_BOTTOM, true},
        TextCase{"latin_300", "ＭＳ ゴシック", "W", 9, 300, TA_BOTTOM, false},
        TextCase{"japanese_450_opaque", "ＭＳ ゴシック", "字", 18, 450, TA_BASELINE, true},
        TextCase{"japanese_3150", "ＭＳ 明朝", "図面", 24, 3150, TA_BOTTOM, false},
        TextCase{"italic_em_height", "Times New Roman", "fy", -13, 1200, TA_TOP, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawing's texts at many angles, one character an output as the renderer
// draws them: hundreds of masks on one canvas (its table of short masks
// grows several times on the way), each painted as QPainter paints it, the
// first time and again from the kept mask. (Where the image's edge cuts a
// turned glyph, QPainter's clipped glyph may differ from the kept mask by a
// pixel or two; the quarter turns at the edge are held by TextMasks.)
TEST(RasterCanvas, TextsAtManyAnglesPaintAsQPainterFromTheirMasks) {
  constexpr int kW = 160, kH = 120;
  const std::string chars = "QZ-12345";
  Bitmap cached = NoiseBitmap(kW, kH, 11);
  QImage direct(reinterpret_cast<const uchar*>(cached.Bits()), kW, kH, QImage::Format_RGB32);
  direct = direct.copy();
  auto set_up = [&](Canvas& c, int escapement, int k) {
    c.Font.Name = Jp("ＭＳ ゴシック");
    c.Font.Height = 7 + k % 3;
    c.Font.Escapement = escapement;
    c.Font.Color = RGB(0x20 + k % 7, 0x40, 0x60);
    c.Brush.Style = TBrushStyle::bsClear;
    c.SetTextAlign(TA_BOTTOM);
  };
  auto draw_all = [&](Canvas& c) {
    int k = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (int escapement = 0; escapement < 3600; escapement += 53)
        for (std::size_t i = 0; i < chars.size(); ++i, ++k) {
          set_up(c, escapement, k);
          c.TextOut((k * 37) % (kW - 40) + 20, (k * 23) % (kH - 40) + 20, chars.substr(i, 1));
        }
  };
  draw_all(cached.GetCanvas());
  {
    QPainter painter(&direct);
    RasterCanvas reference(painter);
    draw_all(reference);
  }
  EXPECT_GT(static_cast<RasterCanvas&>(cached.GetCanvas()).TextMaskCount(), 1000u);
  int differing = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) differing += cached.Bits()[y * kW + x] != (direct.pixel(x, y) | 0xFF000000u);
  EXPECT_EQ(differing, 0);
}

TEST(RasterCanvas, MasksFollowFontAndColourChanges) {
  Bitmap b(80, 40);
  Canvas& c = b.GetCanvas();
  c.Brush.Style = TBrushStyle::bsClear;
  c.Font.Name = Jp("ＭＳ ゴシック");
  c.Font.Height = 12;
  c.Font.Color = clRed;
  c.TextOut(5, 5, "H");
  c.Font.Height = 24;
  c.Font.Color = clBlue;
  c.TextOut(40, 5, "H");
  Box red, blue;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      const TColor p = b.GetPixel(x, y);
      Box* box = p == clRed ? &red : p == clBlue ? &blue : nullptr;
      if (!box) continue;
      box->left = std::min(box->left, x), box->right = std::max(box->right, x);
      box->top = std::min(box->top, y), box->bottom = std::max(box->bottom, y);
      ++box->count;
    }
  ASSERT_FALSE(red.Empty());
  ASSERT_FALSE(blue.Empty());
  EXPECT_LT(red.right, 40);
  EXPECT_GE(blue.left, 40);
  EXPECT_GT(blue.bottom - blue.top, (red.bottom - red.top) * 3 / 2);
}

// Texts given together paint what a TextOut of each paints: with a clear
// and a solid brush, turned, cut by the image's edge, and too large for a
// mask (painted through Qt); an empty text paints nothing.
TEST(RasterCanvas, TextOutsPaintWhatTextOutPaintsForEach) {
  struct Case {
    const char* name;
    int height, escapement;
    bool solid;
  };
  const Case cases[] = {{"small", 12, 0, false},    {"filled", 16, 0, true},
                        {"turned", 14, 300, true}, {"beyond a mask", 300, 0, false}};
  const std::string kanji = Jp("漢");
  const std::vector<std::string_view> texts = {"Q", "", "Z", kanji, "-", "1", "2"};
  const std::vector<TPoint> points = {{5, 30}, {20, 30}, {30, 40}, {50, 45}, {150, 60}, {-4, 70}, {190, 118}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bitmap together = NoiseBitmap(200, 120, 3), one_by_one = NoiseBitmap(200, 120, 3);
    for (Bitmap* b : {&together, &one_by_one}) {
      Canvas& c = b->GetCanvas();
      c.Font.Name = Jp("ＭＳ ゴシック");
      c.Font.Height = k.height;
      c.Font.Escapement = k.escapement;
      c.Font.Color = clBlue;
      c.Brush = {clYellow, k.solid ? TBrushStyle::bsSolid : TBrushStyle::bsClear};
      c.SetTextAlign(TA_LEFT | TA_BOTTOM);
    }
    together.GetCanvas().TextOuts(points, texts);
    for (std::size_t i = 0; i < texts.size(); ++i) one_by_one.GetCanvas().TextOut(points[i].x, points[i].y, texts[i]);
    EXPECT_NE(PixelsOf(together), PixelsOf(NoiseBitmap(200, 120, 3)));
    EXPECT_EQ(PixelsOf(together), PixelsOf(one_by_one));
  }
}

// Ellipse outlines of every shape, from a 3 × 3 box to thin and flat ones:
// the whole outline reaches each side of its box, stays inside it, is
// connected, and every pixel is drawn once (XOR twice leaves no trace).
class ArcOutlines : public ::testing::TestWithParam<TRect> {};

TEST_P(ArcOutlines, FillTheirBoxOnceAndConnected) {
  const TRect box = GetParam();
  Bitmap b(120, 120);
  Canvas& c = b.GetCanvas();
  c.Arc(box.Left, box.Top, box.Right, box.Bottom, box.Right, 0, box.Right, 0);
  const Box ink = InkBox(b, clWhite);
  ASSERT_FALSE(ink.Empty());
  EXPECT_EQ(ink.left, box.Left);
  EXPECT_EQ(ink.top, box.Top);
  EXPECT_EQ(ink.right, box.Right - 1);
  EXPECT_EQ(ink.bottom, box.Bottom - 1);
  for (int y = box.Top; y < box.Bottom; ++y)
    for (int x = box.Left; x < box.Right; ++x) {
      if (b.GetPixel(x, y) == clWhite) continue;
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && b.GetPixel(x + dx, y + dy) == clBlack;
      EXPECT_GE(neighbours, 1) << x << "," << y;
    }
  Bitmap x = NoiseBitmap(120, 120, 11);
  const auto before = PixelsOf(x);
  Canvas& xc = x.GetCanvas();
  xc.Pen.Mode = TPenMode::pmXor;
  xc.Pen.Color = clWhite;
  xc.Arc(box.Left, box.Top, box.Right, box.Bottom, box.Right, 0, box.Right, 0);
  EXPECT_NE(PixelsOf(x), before);
  xc.Arc(box.Left, box.Top, box.Right, box.Bottom, box.Right, 0, box.Right, 0);
  EXPECT_EQ(PixelsOf(x), before);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ArcOutlines,
                         ::testing::Values(TRect{10, 10, 13, 13}, TRect{10, 10, 14, 15}, TRect{5, 5, 7, 60},
                                           TRect{5, 5, 100, 7}, TRect{5, 5, 8, 100}, TRect{2, 40, 118, 43},
                                           TRect{20, 20, 51, 51}, TRect{3, 10, 116, 50}, TRect{0, 0, 120, 120}));

// Whether the direction (x, y) lies in the counter-clockwise sweep from
// direction s to direction e, both ends included (equal directions: the
// whole turn); y upward. A point exactly on a radial counts as on it,
// decided by the exact cross product; others by their angles.
bool InSweep(long long x, long long y, long long sx, long long sy, long long ex, long long ey) {
  auto on = [&](long long dx, long long dy) {
    return static_cast<__int128>(x) * dy == static_cast<__int128>(y) * dx &&
           static_cast<__int128>(x) * dx + static_cast<__int128>(y) * dy > 0;
  };
  auto angle = [](long long dx, long long dy) {
    const long double a = std::atan2(static_cast<long double>(dy), static_cast<long double>(dx));
    return a < 0 ? a + 2 * 3.14159265358979323846264338327950288L : a;
  };
  if (on(sx, sy) || on(ex, ey)) return true;
  const long double s = angle(sx, sy), e = angle(ex, ey), p = angle(x, y);
  if (s == e) return true;
  return s < e ? (p > s && p < e) : (p > s || p < e);
}

// An arc is the outline pixels (those of the whole ellipse in its box) whose
// direction from the box centre lies in its sweep: boxes odd and even, round
// and flat, radials near and far, through outline pixels and along the axes.
TEST(RasterCanvas, ArcTakesTheOutlinePixelsInItsSweep) {
  const TRect boxes[] = {{10, 10, 13, 13}, {10, 10, 14, 15}, {5, 5, 8, 60},  {5, 5, 100, 8},
                         {20, 20, 51, 51}, {20, 20, 52, 52}, {3, 10, 116, 50}, {30, 2, 70, 118}};
  std::mt19937 rng(81);
  for (const TRect& box : boxes) {
    const long long sumx = box.Left + box.Right - 1, sumy = box.Top + box.Bottom - 1;
    Bitmap whole(120, 120);
    whole.GetCanvas().Arc(box.Left, box.Top, box.Right, box.Bottom, 0, 0, 0, 0);
    std::vector<TPoint> outline;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x)
        if (whole.GetPixel(x, y) == clBlack) outline.push_back({x, y});
    ASSERT_FALSE(outline.empty());
    // Radials: the centre's axes, outline pixels themselves, random points
    // near and far (the box centre may fall between pixels).
    std::vector<TPoint> radials = {{int(sumx / 2) + 500, int(sumy / 2)}, {int(sumx / 2), -400},
                                   {int(sumx / 2) - 300, int(sumy / 2)}, {int(sumx / 2), 700},
                                   {-100000, -70000},                  {200000, 90000}};
    for (int k = 0; k < 12; ++k) radials.push_back(outline[rng() % outline.size()]);
    std::uniform_int_distribution<int> near(-20, 140);
    for (int k = 0; k < 12; ++k) radials.push_back({near(rng), near(rng)});
    for (const TPoint& s : radials)
      for (const TPoint& e : radials) {
        Bitmap arc(120, 120);
        arc.GetCanvas().Arc(box.Left, box.Top, box.Right, box.Bottom, s.x, s.y, e.x, e.y);
        for (const TPoint& p : outline) {
          const bool expected = InSweep(2LL * p.x - sumx, sumy - 2LL * p.y, 2LL * s.x - sumx, sumy - 2LL * s.y,
                                        2LL * e.x - sumx, sumy - 2LL * e.y);
          ASSERT_EQ(arc.GetPixel(p.x, p.y) == clBlack, expected)
              << "box " << box.Left << "," << box.Top << "," << box.Right << "," << box.Bottom << " from " << s.x
              << "," << s.y << " to " << e.x << "," << e.y << " pixel " << p.x << "," << p.y;
        }
      }
  }
}

TEST(RasterCanvas, DashedArcsAndArcsBeyondTheImageEdge) {
  // A circle far larger than the image: only the visible part is drawn, and
  // XOR twice still restores every pixel.
  Bitmap b = NoiseBitmap(40, 30, 5);
  const auto before = PixelsOf(b);
  Canvas& c = b.GetCanvas();
  c.Pen.Mode = TPenMode::pmNotXor;
  c.Pen.Style = TPenStyle::psDashDot;
  c.Arc(-100, -200, 60, 25, 0, 0, 0, 0);
  EXPECT_NE(PixelsOf(b), before);
  c.Arc(-100, -200, 60, 25, 0, 0, 0, 0);
  EXPECT_EQ(PixelsOf(b), before);

  // A dashed arc covers less than the solid one, and only pixels of it.
  Bitmap solid(100, 100), dashed(100, 100);
  solid.GetCanvas().Arc(10, 10, 90, 90, 90, 50, 10, 50);
  dashed.GetCanvas().Pen.Style = TPenStyle::psDash;
  dashed.GetCanvas().Arc(10, 10, 90, 90, 90, 50, 10, 50);
  int solid_count = 0, dashed_count = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      solid_count += solid.GetPixel(x, y) == clBlack;
      if (dashed.GetPixel(x, y) == clBlack) {
        ++dashed_count;
        EXPECT_EQ(solid.GetPixel(x, y), clBlack) << x << "," << y;
      }
    }
  EXPECT_GT(dashed_count, solid_count / 2);
  EXPECT_LT(dashed_count, solid_count * 7 / 8);
}

// A plain rasteriser of one-pixel lines, apart from the canvas's: the line
// from a to z without its end pixel, the minor offset of step i the closed
// form i × minor / steps rounded half up, the cosmetic dash pattern counted
// from `phase` pixels, the pen mode applied to each pixel inside the image.
// Returns the phase after the line.
std::int64_t PlainLine(Bitmap& b, TPoint a, TPoint z, TPenStyle style, TPenMode mode, TColor colour,
                       std::int64_t phase) {
  const std::int64_t dx = std::llabs(std::int64_t(z.x) - a.x), dy = std::llabs(std::int64_t(z.y) - a.y);
  const bool x_major = dx >= dy;
  const std::int64_t steps = x_major ? dx : dy, minor = x_major ? dy : dx;
  const int sx = z.x >= a.x ? 1 : -1, sy = z.y >= a.y ? 1 : -1;
  const std::vector<int> runs = style == TPenStyle::psDash       ? std::vector<int>{18, 6}
                                : style == TPenStyle::psDot      ? std::vector<int>{3, 3}
                                : style == TPenStyle::psDashDot  ? std::vector<int>{9, 6, 3, 6}
                                : style == TPenStyle::psDashDotDot ? std::vector<int>{9, 3, 3, 3, 3, 3}
                                                                   : std::vector<int>{};
  int period = 0;
  for (int r : runs) period += r;
  auto on = [&](std::int64_t i) {
    if (runs.empty()) return true;
    int pos = static_cast<int>(i % period);
    for (size_t k = 0; k < runs.size(); ++k) {
      if (pos < runs[k]) return k % 2 == 0;
      pos -= runs[k];
    }
    return true;
  };
  const std::uint32_t pen = ColorToPixel(colour) & 0xFFFFFFu;
  // Only the steps whose major coordinate lies inside the image.
  const std::int64_t major0 = x_major ? a.x : a.y, limit = x_major ? b.Width() : b.Height();
  const int step = x_major ? sx : sy;
  const std::int64_t first = std::max<std::int64_t>(0, step > 0 ? -major0 : major0 - (limit - 1));
  const std::int64_t last = std::min<std::int64_t>(steps - 1, step > 0 ? limit - 1 - major0 : major0);
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t off =
        static_cast<std::int64_t>((static_cast<__int128>(2 * i) * minor + steps) / (2 * steps));
    const std::int64_t x = x_major ? a.x + sx * i : a.x + sx * off;
    const std::int64_t y = x_major ? a.y + sy * off : a.y + sy * i;
    if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height() || !on(phase + i)) continue;
    std::uint32_t& dst = b.Bits()[y * b.Width() + x];
    const std::uint32_t rgb = dst & 0xFFFFFFu;
    const std::uint32_t out = mode == TPenMode::pmXor      ? rgb ^ pen
                              : mode == TPenMode::pmNotXor ? ~(rgb ^ pen) & 0xFFFFFFu
                                                           : pen;
    dst = out | 0xFF000000u;
  }
  return phase + steps;
}

// The line rasteriser steps its minor coordinate incrementally; here it is
// checked against the closed form (i × minor / steps rounded half up) for
// seeded random lines, dashed ones and ones reaching far outside the image.
TEST(RasterCanvas, LinesMatchTheClosedFormPixelForPixel) {
  std::mt19937 rng(20261212);
  auto coordinate = [&](int limit) {
    switch (rng() % 4) {
      case 0:  // far away, anywhere in [-2e9, 2e9]
        return static_cast<int>(static_cast<std::int64_t>(rng() % 4000000001u) - 2000000000);
      default: return static_cast<int>(rng() % (limit + 40)) - 20;
    }
  };
  for (int round = 0; round < 300; ++round) {
    const TPoint a{coordinate(64), coordinate(48)}, z{coordinate(64), coordinate(48)};
    const TPenStyle style = static_cast<TPenStyle>(rng() % 5);
    Bitmap b(64, 48);
    Canvas& c = b.GetCanvas();
    c.Pen.Style = style;
    c.MoveTo(a.x, a.y);
    c.LineTo(z.x, z.y);

    Bitmap want(64, 48);
    PlainLine(want, a, z, style, TPenMode::pmCopy, clBlack, 0);
    ASSERT_EQ(PixelsOf(b), PixelsOf(want)) << "line " << a.x << "," << a.y << " to " << z.x << "," << z.y
                                           << " style " << static_cast<int>(style);
  }
}

// Lines and polylines of every pen style and mode over noise, against the
// plain rasteriser: polylines wholly inside the image (an arc's chords,
// the canvas's quick path), rows, columns, diagonals and chords under a
// pixel among them, and polylines that leave the image; the dash pattern
// runs on from segment to segment of a polyline and starts afresh at each
// LineTo.
TEST(RasterCanvas, PolylinesOfEveryPenMatchAPlainRasteriser) {
  constexpr int kW = 71, kH = 53;
  std::mt19937 rng(20261215);
  auto coordinate = [&](int limit, bool inside) {
    if (inside) return static_cast<int>(rng() % limit);
    switch (rng() % 6) {
      case 0: return static_cast<int>(static_cast<std::int64_t>(rng() % 4000000001u) - 2000000000);
      case 1: return -1 - static_cast<int>(rng() % 3);
      default: return static_cast<int>(rng() % (limit + 40)) - 20;
    }
  };
  const TPenMode modes[] = {TPenMode::pmCopy, TPenMode::pmXor, TPenMode::pmNotXor};
  for (int round = 0; round < 600; ++round) {
    const bool inside = round % 2 == 0;
    const TPenStyle style = static_cast<TPenStyle>(round % 3 == 0 ? rng() % 5 : 0);
    const TPenMode mode = modes[rng() % 3];
    const TColor colour = rng() & 0xFFFFFF;
    std::vector<TPoint> points;
    const int count = 2 + static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i) {
      TPoint p{coordinate(kW, inside), coordinate(kH, inside)};
      if (!points.empty()) {
        switch (rng() % 6) {  // a row, a column, a diagonal, a repeated point
          case 0: p.y = points.back().y; break;
          case 1: p.x = points.back().x; break;
          case 2: {
            const int d = static_cast<int>(rng() % 9) - 4;
            p = {points.back().x + d, points.back().y + (rng() % 2 ? d : -d)};
            if (inside) p = {std::clamp(p.x, 0, kW - 1), std::clamp(p.y, 0, kH - 1)};
            break;
          }
          case 3: p = points.back(); break;
          default: break;
        }
      }
      points.push_back(p);
    }
    Bitmap polyline = NoiseBitmap(kW, kH, static_cast<unsigned>(round));
    Bitmap segments = NoiseBitmap(kW, kH, static_cast<unsigned>(round));
    Bitmap want_polyline = NoiseBitmap(kW, kH, static_cast<unsigned>(round));
    Bitmap want_segments = NoiseBitmap(kW, kH, static_cast<unsigned>(round));
    for (Bitmap* b : {&polyline, &segments}) {
      Canvas& c = b->GetCanvas();
      c.Pen = {colour, 1, style, mode};
    }
    polyline.GetCanvas().Polyline(points);
    Canvas& seg = segments.GetCanvas();
    seg.MoveTo(points[0].x, points[0].y);
    std::int64_t phase = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      seg.LineTo(points[i].x, points[i].y);
      phase = PlainLine(want_polyline, points[i - 1], points[i], style, mode, colour, phase);
      PlainLine(want_segments, points[i - 1], points[i], style, mode, colour, 0);
    }
    std::string shape;
    for (const TPoint& p : points) shape += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    ASSERT_EQ(PixelsOf(polyline), PixelsOf(want_polyline))
        << "polyline" << shape << " style " << int(style) << " mode " << int(mode);
    ASSERT_EQ(PixelsOf(segments), PixelsOf(want_segments))
        << "segments" << shape << " style " << int(style) << " mode " << int(mode);
  }
}

// A box's one-pixel outline is the closed polyline through its corners
// (the right and bottom edges left out), whatever the pen: small boxes
// (a curve's point marks are 3 x 3), boxes at and over the image's edges,
// copying and XOR pens over noise, solid and dashed.
TEST(RasterCanvas, BoxOutlinesMatchTheirRingPolyline) {
  constexpr int kW = 41, kH = 37;
  std::mt19937 rng(20261216);
  const TPenMode modes[] = {TPenMode::pmCopy, TPenMode::pmXor, TPenMode::pmNotXor};
  for (int round = 0; round < 300; ++round) {
    const int w = 2 + static_cast<int>(rng() % (round % 3 == 0 ? 30 : 4));
    const int h = 2 + static_cast<int>(rng() % (round % 3 == 0 ? 30 : 4));
    const int x1 = static_cast<int>(rng() % (kW + 6)) - 3 - (round % 5 == 0 ? w : 0);
    const int y1 = static_cast<int>(rng() % (kH + 6)) - 3;
    const TPenStyle style = round % 4 == 3 ? TPenStyle::psDot : TPenStyle::psSolid;
    const TPenMode mode = modes[rng() % 3];
    const TColor colour = rng() & 0xFFFFFF;
    Bitmap got = NoiseBitmap(kW, kH, static_cast<unsigned>(round));
    Bitmap want = NoiseBitmap(kW, kH, static_cast<unsigned>(round));
    Canvas& c = got.GetCanvas();
    c.Pen = {colour, 1, style, mode};
    c.Brush.Style = TBrushStyle::bsClear;
    c.Rectangle(x1, y1, x1 + w, y1 + h);
    const TPoint ring[5] = {{x1, y1}, {x1 + w - 1, y1}, {x1 + w - 1, y1 + h - 1}, {x1, y1 + h - 1}, {x1, y1}};
    std::int64_t phase = 0;
    for (int i = 1; i < 5; ++i) phase = PlainLine(want, ring[i - 1], ring[i], style, mode, colour, phase);
    ASSERT_EQ(PixelsOf(got), PixelsOf(want)) << "box " << x1 << "," << y1 << " " << w << "x" << h << " style "
                                             << int(style) << " mode " << int(mode);
  }
}

TEST(RasterCanvas, PainterFollowsTheBitmapWhenItsPixelsMove) {
  Bitmap b(40, 20);
  Canvas& c = b.GetCanvas();
  c.Pen.Width = 3;  // wide pens go through QPainter
  c.MoveTo(2, 10);
  c.LineTo(30, 10);
  EXPECT_EQ(b.GetPixel(15, 10), clBlack);
  b.SetSize(200, 100);  // new pixels
  c.MoveTo(100, 80);
  c.LineTo(190, 80);
  EXPECT_EQ(b.GetPixel(150, 80), clBlack);
  EXPECT_EQ(b.GetPixel(15, 10), clBlack);  // kept by the resize
  b.Assign(10, 10, TPixelFormat::pf24bit, std::vector<std::uint32_t>(100, ColorToPixel(clWhite)));
  c.Pen.Color = clRed;
  c.MoveTo(0, 5);
  c.LineTo(10, 5);
  EXPECT_EQ(b.GetPixel(5, 5), clRed);
  Bitmap moved(std::move(b));  // the canvas stays with `b`, now empty
  c.MoveTo(0, 1);
  c.LineTo(10, 1);
  EXPECT_EQ(moved.GetPixel(5, 1), clWhite);
  EXPECT_EQ(moved.GetPixel(5, 5), clRed);
}

// A one-to-one CopyRect (the repaint image onto the window) copies rows
// itself; the result is what QPainter gives, also when cut by the edges.
TEST(RasterCanvas, OneToOneCopyRectMatchesThePainterPath) {
  const Bitmap source = NoiseBitmap(50, 40, 21);
  struct Case {
    TRect dest, from;
  } cases[] = {{{0, 0, 50, 40}, {0, 0, 50, 40}},
               {{-5, 10, 25, 40}, {8, 3, 38, 33}},
               {{40, -6, 70, 20}, {20, 10, 50, 36}}};
  for (const Case& k : cases) {
    Bitmap ours = NoiseBitmap(60, 45, 22);
    QImage theirs = QImage(reinterpret_cast<const uchar*>(ours.Bits()), 60, 45, QImage::Format_RGB32).copy();
    ours.GetCanvas().CopyRect(k.dest, source, k.from, false);
    {
      QPainter painter(&theirs);
      RasterCanvas reference(painter);
      reference.CopyRect(k.dest, source, k.from, false);
    }
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 60; ++x)
        ASSERT_EQ(ours.Bits()[y * 60 + x], theirs.pixel(x, y) | 0xFF000000u)
            << x << "," << y << " dest " << k.dest.Left << "," << k.dest.Top;
  }
}

// Coordinates, radials and escapements at the ends of the int range draw
// what is visible of them (often nothing) and never fail.
TEST(RasterCanvas, ExtremeArgumentsAreDrawnSafely) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  Bitmap b(50, 40);
  const auto before = PixelsOf(b);
  Canvas& c = b.GetCanvas();
  c.Font.Name = "Arial";
  c.Font.Height = 12;
  for (const int escapement : {kMin, kMax, -900}) {
    c.Font.Escapement = escapement;
    c.TextOut(kMax, kMin, "W");
    c.TextOut(kMin, kMax, "W");
  }
  c.Arc(kMax - 100, kMax - 100, kMax, kMax, kMin, kMin, kMax, kMax);
  c.Arc(kMin, kMin, kMin + 50, kMin + 50, 0, 0, 0, 0);
  c.MoveTo(kMin, kMin);
  c.LineTo(kMax, kMin);
  EXPECT_EQ(PixelsOf(b), before);
  // A box reaching into the image from far away: its visible edge is drawn.
  c.Arc(-8000, -3980, 41, 4020, 0, 0, 0, 0);
  EXPECT_NE(PixelsOf(b), before);
  c.Font.Escapement = kMin;
  c.TextOut(10, 10, "W");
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
