// The picture's pen and colour setters and its small drawing operations:
// the pen width in whole pixels that reaches the device only when it
// changes, fill colours as ARGB words by draw mode, drawing the layout
// into a rectangle of a device, and the axes of the view. Expected
// pixels come from plain computations of where things fall.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_proxy_graphics.h"
#include "cadlib/draw/ci_selection.h"
#include "cadlib/draw/ci_style_fills.h"
#include "cadlib/base/ci_test_support.h"

namespace cadlib {
namespace {

using citest::kWhite;

TciDXFLine* AddLine(TciDXFConverter& conv, double x1, double y1, double x2, double y2, int color = 1,
                    double weight = 0) {
  auto* l = new TciDXFLine;
  l->Point = {x1, y1, 0};
  l->Point1 = {x2, y2, 0};
  l->SetColorCAD(MakeColorCAD(acIndexColor, color));
  l->SetLineWeight(weight);
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(l);
  l->Loaded(&conv);
  return l;
}

// A clipped insert draws its block only inside its clip box (to the pixel
// round it); an unclipped insert of the same block and what comes after
// the clipped one are drawn whole.
TEST(CiPicturePen, AClippedInsertDrawsItsBlockInsideItsClipBoxOnly) {
  TciDXFConverter conv;
  TciDXFBlock* block = conv.AddBlock("B");
  auto* l = new TciDXFLine;
  l->Point = {0, 0, 0};
  l->Point1 = {10, 0, 0};
  block->AddEntity(l);
  l->Loaded(&conv);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  auto* clipped = new TciCADClipInsert;
  ASSERT_TRUE(clipped->SetBlock(block));
  clipped->SetClipBox({-1, 1, 0, 4, -1, 0});  // x from -1 to 4
  model->AddEntity(clipped);
  clipped->Loaded(&conv);
  auto* whole = new TciDXFInsert;
  ASSERT_TRUE(whole->SetBlock(block));
  whole->Point = {0, 5, 0};
  model->AddEntity(whole);
  whole->Loaded(&conv);
  AddLine(conv, 0, 10, 10, 10);
  TciCADPicture pic(&conv);
  pic.SetCurrentLayout(conv.GetLayout(0));
  TciRasterDevice d(220, 220);
  pic.DrawFitted(d);
  auto ink = [&](double x, double y) {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        n += d.GetPixel(int(std::lround(p.X)) + dx, int(std::lround(p.Y)) + dy) != kWhite;
    return n > 0;
  };
  EXPECT_TRUE(ink(1, 0));
  EXPECT_TRUE(ink(3.5, 0));
  EXPECT_FALSE(ink(5, 0));
  EXPECT_FALSE(ink(9, 0));
  EXPECT_TRUE(ink(9, 5));
  EXPECT_TRUE(ink(9, 10));
}

// A proxy entity is picked as a whole: the pixels of its graphics name
// the proxy in the selection matrix, while an entity drawn after it names
// itself again.
TEST(CiPicturePen, TheGraphicsOfAProxyAreSelectedAsTheProxy) {
  TciDXFConverter conv;
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  auto* proxy = new TciDXFProxy;
  for (double y : {0.0, 10.0}) {
    auto* l = new TciDXFLine;
    l->Point = {0, y, 0};
    l->Point1 = {20, y, 0};
    proxy->InsertEntity(proxy->GetCount(), l);
  }
  model->AddEntity(proxy);
  proxy->Loaded(&conv);
  TciDXFLine* after = AddLine(conv, 0, 20, 20, 20);
  TciCADPicture pic(&conv);
  pic.SetCurrentLayout(conv.GetLayout(0));
  TciRasterDevice d(120, 120);
  TciSelectionMatrix sel(120, 120);
  pic.SelectionMatrix = &sel;
  pic.DrawFitted(d);
  auto picked = [&](double x, double y) {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    return sel.GetElementInMatrix(int(std::lround(p.X)), int(std::lround(p.Y)));
  };
  EXPECT_EQ(picked(10, 0), proxy);
  EXPECT_EQ(picked(10, 10), proxy);
  EXPECT_EQ(picked(10, 20), after);
}

// Whether SetPenWidth sent a width to the device: the device's pen is
// given a width the picture never asks for first, and a width sent
// replaces it.
bool Sent(TciCADPicture& pic, TciRasterDevice& d, double width) {
  constexpr int kUntouched = 63;
  const int before = pic.PenWidth();
  d.SetPen(d.PenColor(), kUntouched);
  pic.SetPenWidth(width);
  const bool sent = d.PenWidth() != kUntouched;
  d.SetPen(d.PenColor(), sent ? d.PenWidth() : before);
  return sent;
}

TEST(CiPicturePen, TheWidthRoundsUpAndReachesTheDeviceOnlyWhenItChanges) {
  TciCADPicture pic;
  TciRasterDevice d(8, 8);
  pic.SetCanvas(&d);
  struct Step {
    double width;
    bool sent;
    int device;  // the device's pen width afterwards
  };
  const Step steps[] = {
      {1.2, true, 2},   // rounded up
      {2.0, false, 2},  // the same whole width: nothing sent
      {1.7, false, 2},
      {2.0000000000004, false, 2},  // a hair above a whole number stays it
      {3.0, true, 3},
      {0.0, true, 1},  // a width of 0 draws one pixel
      {-4, false, 1},  // not positive: 0 again
      {std::nan(""), false, 1},
      {0.3, true, 1},
      {1e9, true, 64},  // the device's widest pen
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.width);
    EXPECT_EQ(Sent(pic, d, s.width), s.sent);
    EXPECT_EQ(d.PenWidth(), s.device);
  }
  // A new canvas brings its own pen's width.
  TciRasterDevice other(8, 8);
  other.SetPen(0xFF000000, 2);
  pic.SetCanvas(&other);
  EXPECT_FALSE(Sent(pic, other, 2));
  EXPECT_TRUE(Sent(pic, other, 4));
}

// Rows of ink in the column through the middle of a horizontal line.
int Thickness(const TciRasterDevice& d, int x) {
  int n = 0;
  for (int y = 0; y < d.Height(); ++y) n += d.GetPixel(x, y) != kWhite;
  return n;
}

// The pipeline's widths go through the same setter: a weight of 1.2
// pixels is drawn with a pen 2 pixels wide, as thick as the device draws
// a line with a pen of that width.
TEST(CiPicturePen, LineWeightsAreDrawnWithTheWidthRoundedUp) {
  struct Case {
    double mm;
    int pen;  // at 4 pixels per millimetre
  };
  for (const Case c : {Case{0.25, 1}, Case{0.3, 2}, Case{0.5, 2}, Case{0.55, 3}, Case{1.0, 4}}) {
    SCOPED_TRACE(c.mm);
    TciDXFConverter conv;
    AddLine(conv, 0, 50, 100, 50, 7, c.mm);
    TciCADPicture pic(&conv);
    pic.IsWithoutBorder = true;
    pic.SetDrawingBox({0, 100, 0, 100, 0, 0});
    pic.PixelsPerMillimetre = 4;
    pic.ShowLineWeight = true;
    TciRasterDevice d(101, 101);
    pic.DrawFitted(d);
    TciRasterDevice plain(101, 101);
    plain.SetPen(0xFF000000, c.pen);
    plain.Line(10, 50, 90, 50);
    EXPECT_EQ(Thickness(d, 50), Thickness(plain, 50));
    // Between drawings no canvas is kept.
    EXPECT_EQ(pic.Canvas(), nullptr);
  }
}

TEST(CiPictureColors, GDIPlusColorsByDrawModeAndBackground) {
  struct Case {
    TciDXFDrawMode mode;
    uint32_t background, color, argb;
  };
  const Case cases[] = {
      {dmNormal, 0xFFFFFF, 0x000000FF, 0xFFFF0000},  // red: red and blue change places
      {dmNormal, 0xFFFFFF, 0x00123456, 0xFF563412},
      {dmNormal, 0xFFFFFF, 0x800000FF, 0x7FFF0000},  // the top byte takes from the alpha
      // The foreground, ByLayer and ByBlock codes: the pen colour, the
      // contrast of the background, whatever the mode.
      {dmNormal, 0xFFFFFF, 0x1FFFFFFF, 0xFF000000},
      {dmNormal, 0x000000, 0x2FFFFFFF, 0xFFFFFFFF},
      {dmGray, 0xFFFFFF, 0x3FFFFFFF, 0xFF000000},
      {dmBlack, 0x000000, 0x1FFFFFFF, 0xFFFFFFFF},
      {dmGray, 0xFFFFFF, 0x000000FF, 0xFF808080},
      {dmGray, 0x000000, 0x00FFFFFF, 0xFF808080},
      // Black and white: on white all black but white, on black all white
      // but black, on any other background the pen colour.
      {dmBlack, 0xFFFFFF, 0x000000FF, 0xFF000000},
      {dmBlack, 0xFFFFFF, 0x00FFFFFF, 0xFFFFFFFF},
      {dmBlack, 0x000000, 0x000000FF, 0xFFFFFFFF},
      {dmBlack, 0x000000, 0x00000000, 0xFF000000},
      {dmBlack, 0xE0E0E0, 0x00FFFFFF, 0xFF000000},
      {dmBlack, 0x202020, 0x00000000, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.mode) << " " << c.background << " " << c.color);
    TciCADPicture pic;
    pic.DrawMode = c.mode;
    pic.SetBackgroundColor(c.background);
    EXPECT_EQ(pic.GetGDIPlusColor(c.color), c.argb);
  }
}

// A style gradient's stops are converted as fills convert colours: the
// special codes give the foreground (not the area's own colour), and the
// draw mode applies. A gradient whose two points coincide is the first
// stop throughout.
TEST(CiPictureColors, StyleGradientStopsFollowTheFillColourRule) {
  struct Case {
    TciDXFDrawMode mode;
    uint32_t background;
    int32_t stop;
    uint32_t inside;
  };
  const Case cases[] = {
      {dmNormal, 0xFFFFFF, 0x0000FF, 0xFFFF0000},
      {dmNormal, 0xFFFFFF, int32_t(0x2FFFFFFF), 0xFF000000},
      {dmNormal, 0x000000, int32_t(0x1FFFFFFF), 0xFFFFFFFF},
      {dmGray, 0xFFFFFF, 0x0000FF, 0xFF808080},
      {dmBlack, 0xFFFFFF, 0x0000FF, 0xFF000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.mode) << " " << c.stop);
    TciCADStyleGradient g;
    g.SetLinear(true);
    g.AddStops(c.stop, 0);
    g.AddStops(0x00FF00, 100);
    g.SetPoint1({50, 50, 0});
    g.SetPoint2({50.001, 50, 0});
    TciDXFConverter conv;
    auto* fill = new TciCADFill;
    auto* loop = fill->AddBoundaryList(1)->Add(std::make_unique<Tci2DPolyline>());
    for (const TF2DPoint& q : {TF2DPoint{0, 0}, TF2DPoint{100, 0}, TF2DPoint{100, 100}, TF2DPoint{0, 100}})
      loop->AddVertex(q);
    fill->SetStyleFill(&g);
    fill->SetColorCAD(MakeColorCAD(acIndexColor, 3));  // green: not what the codes give
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(fill);
    fill->Loaded(&conv);
    TciCADPicture pic(&conv);
    pic.DrawMode = c.mode;
    pic.SetBackgroundColor(c.background);
    TciRasterDevice d(120, 120);
    pic.DrawFitted(d);
    const TciDevPoint p = pic.View.ToDevice({30, 60, 0});
    EXPECT_EQ(d.GetPixel(int(p.X), int(p.Y)), c.inside);
  }
}

// A drawing whose extents are 0..100 x 0..50: a vertical line through the
// middle and a red horizontal one reaching far beyond the extents.
struct RectScene {
  TciDXFConverter conv;
  TciCADPicture pic{&conv};
  RectScene() {
    AddLine(conv, 50, 10, 50, 40);
    AddLine(conv, -100, 25, 200, 25);
    AddLine(conv, 10, 10, 10, 40);
    pic.GetExtents();
    pic.IsWithoutBorder = true;
    pic.SetDrawingBox({0, 50, 0, 100, 0, 0});
  }
};

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

TEST(CiPictureDrawRect, FittedIntoTheRectangleOverWhatTheDeviceShows) {
  RectScene s;
  s.pic.View.Scale = 3, s.pic.View.OffsetX = 7, s.pic.View.OffsetY = 9;
  s.pic.RotationAngle = 15;
  TciRasterDevice d(200, 200, kBlue);
  const TRect rect{20, 30, 121, 131};  // 101 x 101 pixels
  s.pic.DrawRectInt(d, rect);
  // The extents' middle (50, 25) lands on the rectangle's middle pixel
  // (70, 80); the scale is min(101 / 100, 101 / 50).
  const double k = 1.01;
  auto dx = [&](double x) { return int(std::lround(70 + (x - 50) * k)); };
  auto dy = [&](double y) { return int(std::lround(80 - (y - 25) * k)); };
  EXPECT_EQ(d.GetPixel(dx(50), dy(25)), kRed);
  EXPECT_EQ(d.GetPixel(dx(50), dy(38)), kRed);
  EXPECT_EQ(d.GetPixel(dx(10), dy(15)), kRed);
  // The long line is cut at the rectangle's edges, the device outside it
  // untouched.
  EXPECT_EQ(d.GetPixel(20, 80), kRed);
  EXPECT_EQ(d.GetPixel(120, 80), kRed);
  int outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (x < rect.Left || x >= rect.Right || y < rect.Top || y >= rect.Bottom) outside += d.GetPixel(x, y) != kBlue;
  EXPECT_EQ(outside, 0);
  // The picture's own view is not this drawing's.
  EXPECT_EQ(s.pic.View.Scale, 3);
  EXPECT_EQ(s.pic.View.OffsetX, 7);
  EXPECT_EQ(s.pic.View.OffsetY, 9);
  EXPECT_EQ(s.pic.RotationAngle, 0);
  EXPECT_EQ(s.pic.DrawScale, -1);
}

TEST(CiPictureDrawRect, WithAScaleDrawingUnitsArePixels) {
  RectScene s;
  s.pic.Rotate(axisZ, 90);  // the view's rotation does not apply
  TciRasterDevice d(200, 200);
  s.pic.DrawRectInt(d, {150, 150, 160, 160}, 2.5);
  EXPECT_EQ(s.pic.DrawScale, 2.5);
  EXPECT_EQ(s.pic.RotationAngle, 0);
  // (10, 10)-(10, 40) on the pixels (10, 10)-(10, 40): Y is not turned.
  for (int y : {10, 25, 40}) EXPECT_EQ(d.GetPixel(10, y), kRed) << y;
  EXPECT_EQ(d.GetPixel(10, 45), kWhite);
  EXPECT_EQ(d.GetPixel(50, 25), kRed);
  // The long line runs from the device's left edge to its right.
  EXPECT_EQ(d.GetPixel(0, 25), kRed);
  EXPECT_EQ(d.GetPixel(199, 25), kRed);
  // Without a layout nothing is drawn.
  TciCADPicture none;
  TciRasterDevice e(20, 20);
  none.DrawRectInt(e, {0, 0, 20, 20});
  EXPECT_EQ(citest::Ink(e), 0);
}

TEST(CiPictureAxes, ThreeAxesFromTheMiddleAQuarterOfTheLargerSide) {
  TciDXFConverter conv;
  AddLine(conv, 0, 0, 100, 0);
  AddLine(conv, 0, 100, 100, 100);
  TciCADPicture pic(&conv);
  pic.IsWithoutBorder = true;
  pic.SetDrawingBox({0, 100, 0, 100, 0, 0});
  // 201 pixels for 100 units: the middle (50, 50) on pixel (100, 100),
  // an axis of 25 units 50.25 pixels long.
  constexpr int kSide = 201;
  constexpr double kLen = 25 * 2.01;
  const uint32_t red = 0xFFFF0000, green = 0xFF44EA8C, blue = 0xFF0000FF, cyan = 0xFF00FFFF;
  {
    TciRasterDevice d(kSide, kSide);
    pic.FitToDevice(kSide, kSide);
    pic.Draw3DAxes(d);
    const int xEnd = int(std::floor(100 + kLen)), yEnd = int(std::ceil(100 - kLen));
    EXPECT_EQ(d.GetPixel(xEnd - 1, 100), red);
    EXPECT_EQ(d.GetPixel(130, 100), red);
    EXPECT_EQ(d.GetPixel(100, yEnd + 1), green);
    EXPECT_EQ(d.GetPixel(100, 130), kWhite);  // the Y axis points up
    EXPECT_EQ(d.GetPixel(xEnd + 6, 100), kWhite);
    // Z looks at the viewer: a dot in the middle; the circle round it.
    EXPECT_EQ(d.GetPixel(100, 100), blue);
    EXPECT_EQ(d.GetPixel(97, 100), cyan);
    EXPECT_EQ(d.GetPixel(100, 103), cyan);
    // A pen 2 pixels wide: as thick as the device draws such a line.
    TciRasterDevice plain(kSide, kSide);
    plain.SetPen(red, 2);
    plain.Line(100, 100, 100 + kLen, 100);
    int across = 0, plainAcross = 0;
    for (int y = 90; y <= 110; ++y) across += d.GetPixel(130, y) == red, plainAcross += plain.GetPixel(130, y) == red;
    EXPECT_EQ(across, plainAcross);
    plain.SetPen(red, 1);
    plain.Line(100, 110, 100 + kLen, 110);
    int thin = 0;
    for (int y = 105; y <= 115; ++y) thin += plain.GetPixel(130, y) == red;
    EXPECT_GT(across, thin);
    // Each label in its axis's colour just above and right of its end.
    auto labelInk = [&](int ex, int ey, uint32_t color) {
      int n = 0;
      for (int y = ey - 9; y <= ey - 1; ++y)
        for (int x = ex + 1; x <= ex + 7; ++x) n += d.GetPixel(x, y) == color;
      return n;
    };
    EXPECT_GE(labelInk(int(std::lround(100 + kLen)), 100, red), 6);
    EXPECT_GE(labelInk(100, int(std::lround(100 - kLen)), green), 6);
    EXPECT_GE(labelInk(100, 100, blue), 6);
  }
  {
    // Turned about X by a quarter: Z lies along the screen's vertical, Y
    // looks at the viewer.
    pic.Rotate(axisX, 90);
    pic.FitToDevice(kSide, kSide);
    TciRasterDevice d(kSide, kSide);
    pic.Draw3DAxes(d);
    EXPECT_TRUE(d.GetPixel(100, int(std::ceil(100 - kLen)) + 1) == blue ||
                d.GetPixel(100, int(std::floor(100 + kLen)) - 1) == blue);
    EXPECT_NE(d.GetPixel(100, int(std::ceil(100 - kLen)) + 1), green);
    EXPECT_EQ(d.GetPixel(130, 100), red);
  }
  // An empty picture: axes of a quarter unit.
  TciCADPicture empty;
  TciRasterDevice e(21, 21);
  empty.FitToDevice(21, 21);
  empty.Draw3DAxes(e);
  EXPECT_GT(citest::Ink(e), 0);
}

}  // namespace
}  // namespace cadlib
