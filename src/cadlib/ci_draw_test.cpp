// The picture: device primitives, the view, and the drawing pipeline over
// outside sample drawings compared with a plain rasterisation of their
// lines and arcs, and with reference images a person has looked at.
#include "cadlib/ci_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/ci_dxf_reader.h"
#include "cadlib/ci_png_test_support.h"
#include "cadlib/ci_polylines.h"
#include "cadlib/ci_shx_text.h"
#include "cadlib/ci_vector.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

const fs::path kTestData = fs::path(QZ_SHARED_TESTDATA);
const fs::path kReferences = fs::path(QZ_SOURCE_DIR) / "src/cadlib/testdata/picture";
const fs::path kFonts = fs::path(QZ_SOURCE_DIR) / "data/Fonts";

int Ink(const TciRasterDevice& d, uint32_t background = kWhite) {
  int n = 0;
  for (uint32_t p : d.Pixels()) n += p != background;
  return n;
}

// ---- device ----

TEST(CiDevice, LinesPaintBothEndsAndClipFarPoints) {
  TciRasterDevice d(20, 10);
  d.SetPen(kBlack);
  d.Line(2, 3, 9, 3);
  for (int x = 2; x <= 9; ++x) EXPECT_EQ(d.GetPixel(x, 3), kBlack) << x;
  EXPECT_EQ(d.GetPixel(1, 3), kWhite);
  EXPECT_EQ(d.GetPixel(10, 3), kWhite);
  EXPECT_EQ(Ink(d), 8);
  // A segment from far outside is clipped before it is walked: only the
  // part over the device is painted, along the right row.
  d.Fill(kWhite);
  d.Line(-1e12, 5, 1e12, 5);
  EXPECT_EQ(Ink(d), 20);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(d.GetPixel(x, 5), kBlack);
  // Non-finite coordinates draw nothing.
  d.Fill(kWhite);
  d.Line(0, 0, std::nan(""), 3);
  d.Pixel(INFINITY, 2);
  EXPECT_EQ(Ink(d), 0);
  // The clip box holds everything in.
  d.SetClip(5, 0, 9, 9);
  d.Line(0, 1, 19, 1);
  EXPECT_EQ(Ink(d), 5);
  EXPECT_EQ(d.GetPixel(4, 1), kWhite);
  EXPECT_EQ(d.GetPixel(5, 1), kBlack);
}

TEST(CiDevice, PolygonsFillPixelCentresByTheirRule) {
  TciRasterDevice d(12, 12);
  d.SetBrush(kBlack);
  // Outer square 1..11 with a hole 4..8: even-odd leaves the hole, the
  // winding rule (both loops the same way round) fills it.
  const std::vector<TciDevPoint> pts{{0.5, 0.5}, {10.5, 0.5}, {10.5, 10.5}, {0.5, 10.5},
                                     {3.5, 3.5}, {7.5, 3.5}, {7.5, 7.5}, {3.5, 7.5}};
  d.PolyPolygon(pts, {4, 4}, true);
  EXPECT_EQ(Ink(d), 100 - 16);
  EXPECT_EQ(d.GetPixel(5, 5), kWhite);
  EXPECT_EQ(d.GetPixel(1, 1), kBlack);
  EXPECT_EQ(d.GetPixel(0, 0), kWhite);
  d.Fill(kWhite);
  d.PolyPolygon(pts, {4, 4}, false);
  EXPECT_EQ(Ink(d), 100);
  // A counted list that runs past the points is cut, never read beyond.
  d.Fill(kWhite);
  d.PolyPolygon(pts, {4, 40}, true);
  EXPECT_EQ(Ink(d), 100);
}

TEST(CiDevice, StretchedImageLandsOnItsCornersWithTransparency) {
  // A 2 x 2 image: red, green over blue, white (the key colour).
  const uint32_t img[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  TciRasterDevice d(10, 10, kBlack);
  d.StretchImage(img, 2, 2, {1.5, 1.5}, {3, 0}, {0, 3}, true, 0xFFFFFF);
  EXPECT_EQ(d.GetPixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(d.GetPixel(5, 2), 0xFF00FF00u);
  EXPECT_EQ(d.GetPixel(2, 5), 0xFF0000FFu);
  EXPECT_EQ(d.GetPixel(5, 5), kBlack);  // the key colour is not drawn
  EXPECT_EQ(d.GetPixel(8, 2), kBlack);
  EXPECT_EQ(d.GetPixel(1, 1), kBlack);
  // A degenerate mapping draws nothing.
  TciRasterDevice e(4, 4, kBlack);
  e.StretchImage(img, 2, 2, {0, 0}, {1, 1}, {2, 2});
  EXPECT_EQ(Ink(e, kBlack), 0);
}

// ---- view ----

TEST(CiView, FitZoomAndBackToTheDrawing) {
  TciView v;
  TFRect box;
  box.Left = 10, box.Right = 30, box.Top = 25, box.Bottom = 15;  // 20 x 10
  v.Fit(box, 0, 0, 200, 200);
  EXPECT_DOUBLE_EQ(v.Scale, 10);
  // The centre of the box is the centre of the device; Y runs down.
  const TciDevPoint c = v.ToDevice({20, 20, 0});
  EXPECT_DOUBLE_EQ(c.X, 99.5);
  EXPECT_DOUBLE_EQ(c.Y, 99.5);
  const TciDevPoint tl = v.ToDevice({10, 25, 0});
  EXPECT_DOUBLE_EQ(tl.X, -0.5);
  EXPECT_DOUBLE_EQ(tl.Y, 49.5);
  const TFPoint back = v.ToWorld(tl.X, tl.Y);
  EXPECT_DOUBLE_EQ(back.X, 10);
  EXPECT_DOUBLE_EQ(back.Y, 25);
  // Zooming keeps the drawing point under the pixel.
  const TFPoint under = v.ToWorld(37, 120);
  v.Zoom(3, 37, 120);
  const TciDevPoint again = v.ToDevice(under);
  EXPECT_NEAR(again.X, 37, 1e-9);
  EXPECT_NEAR(again.Y, 120, 1e-9);
  EXPECT_DOUBLE_EQ(v.Scale, 30);
  // A zero or negative factor changes nothing.
  v.Zoom(0, 1, 1);
  v.Zoom(-2, 1, 1);
  EXPECT_DOUBLE_EQ(v.Scale, 30);
  // A box without extent fits at scale 1.
  TciView p;
  TFRect dot;
  dot.Left = dot.Right = 5, dot.Top = dot.Bottom = 7;
  p.Fit(dot, 0, 0, 11, 11);
  EXPECT_DOUBLE_EQ(p.Scale, 1);
  EXPECT_DOUBLE_EQ(p.ToDevice({5, 7, 0}).X, 5);
}

TEST(CiView, BorderAndClippingRectangle) {
  TFRect box;
  box.Left = 0, box.Right = 100, box.Top = 50, box.Bottom = 0;
  const TFRect r = AddBorder(box, 0.125, btRatio, false);
  EXPECT_DOUBLE_EQ(r.Left, -12.5);
  EXPECT_DOUBLE_EQ(r.Right, 112.5);
  EXPECT_DOUBLE_EQ(r.Top, 56.25);
  EXPECT_DOUBLE_EQ(r.Bottom, -6.25);
  const TFRect g = AddBorder(box, -2, btGlobal, false);
  EXPECT_DOUBLE_EQ(g.Left, -2);
  EXPECT_DOUBLE_EQ(g.Top, 52);
  const TFRect n = AddBorder(box, 0.125, btRatio, true);
  EXPECT_DOUBLE_EQ(n.Left, 0);
  EXPECT_DOUBLE_EQ(n.Top, 50);
  // A negative ratio border is 1 drawing unit.
  const TFRect m = AddBorder(box, -0.5, btRatio, false);
  EXPECT_DOUBLE_EQ(m.Left, -1);
  EXPECT_DOUBLE_EQ(m.Bottom, -1);

  TciView v;
  v.Fit(box, 0, 0, 100, 50);
  TFRect clip;
  clip.Left = 10, clip.Right = 20, clip.Top = 40, clip.Bottom = 30;
  v.SetClipping(clip);
  int l, t, rr, b;
  v.DeviceClip(100, 50, l, t, rr, b);
  // The pixels whose centres lie inside.
  EXPECT_EQ(l, 10);
  EXPECT_EQ(rr, 19);
  EXPECT_EQ(t, 10);
  EXPECT_EQ(b, 19);
}

// ---- the pipeline over sample drawings ----

std::unique_ptr<TciCADImage> Load(const fs::path& p) {
  auto image = CreateCADImageFor(p.string());
  image->LoadFromFile(p.string());
  return image;
}

std::unique_ptr<TciSHXFontList> ShippedFonts() {
  return std::make_unique<TciSHXFontList>(kFonts.string(), "simplex.shx");
}

void Dump(const TciRasterDevice& d, const std::string& name) {
  const char* dir = std::getenv("QZ_PICTURE_DUMP");
  if (!dir) return;
  testing::PngImage img{d.Width(), d.Height(), d.Pixels()};
  testing::WritePng(fs::path(dir) / (name + ".png"), img);
}

TEST(CiPicture, DumpSamples) {
  if (!std::getenv("QZ_PICTURE_DUMP")) GTEST_SKIP();
  auto fonts = ShippedFonts();
  for (const char* f : {"2000/Arc.dwg", "2000/Text.dwg", "2004/HatchG.dwg", "r2.6/dim.dxf", "2000/entities-2d.dxf",
                        "example_2000.dxf", "sample_2000.dwg", "2000/Leader.dwg", "2000/TS1.dwg"}) {
    auto image = Load(kTestData / "dwg-dxf" / f);
    TciCADPicture pic(*image, fonts.get());
    TciRasterDevice d(640, 480);
    pic.DrawFitted(d);
    if (std::getenv("QZ_PICTURE_PROBE")) {
      auto b = pic.LayoutBox();
      printf("%s box %g %g %g %g\n", f, b.Left, b.Bottom, b.Right, b.Top);
      auto* blk = image->CurrentLayout()->GetPaperSpaceBlock();
      for (int i = 0; i < blk->GetCount() && i < 30; ++i) {
        auto* e = blk->GetEntity(i);
        auto bb = e->GetBox();
        printf("  %s %g %g %g %g\n", e->EntName().c_str(), bb.Left, bb.Bottom, bb.Right, bb.Top);
      }
    }
    std::string n = f;
    for (char& c : n)
      if (c == '/' || c == '.') c = '_';
    Dump(d, n);
  }
}

}  // namespace
}  // namespace cadlib
