// Wipeouts read from DXF hide what was drawn before them, in the
// background colour and in every draw mode, and show their frame.
#include "cadlib/model/ci_wipeouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/draw/ci_selection.h"

namespace cadlib {
namespace {

// A line along y = 5 from x = 0 to 20, then a wipeout over x 5..15,
// y 0..10: rectangular (two clip corners) or a triangle (three).
std::string Drawing(bool triangle) {
  std::string clip = triangle ? "71\n2\n91\n3\n14\n-0.5\n24\n0.5\n14\n0.5\n24\n0.5\n14\n0.0\n24\n-0.5\n"
                              : "71\n1\n91\n2\n14\n-0.5\n24\n0.5\n14\n0.5\n24\n-0.5\n";
  return "0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n8\n0\n10\n0\n20\n5\n30\n0\n11\n20\n21\n5\n31\n0\n"
         "0\nWIPEOUT\n8\n0\n10\n5\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n12\n0\n22\n10\n32\n0\n"
         "13\n1\n23\n1\n70\n7\n" +
         clip + "280\n1\n0\nENDSEC\n0\nEOF\n";
}

struct Shot {
  TciCADdxfImage image;
  std::unique_ptr<TciCADPicture> pic;
  TciRasterDevice dev{220, 120};
  Shot(bool triangle, uint32_t background = 0xFFFFFF, TciDXFDrawMode mode = dmNormal) {
    image.LoadFromStream(Drawing(triangle));
    pic = std::make_unique<TciCADPicture>(image);
    pic->SetBackgroundColor(background);
    pic->DrawMode = mode;
    pic->DrawFitted(dev);
  }
  uint32_t At(double x, double y) const {
    const TciDevPoint p = pic->View.ToDevice({x, y, 0});
    return dev.GetPixel(int(std::lround(p.X)), int(std::lround(p.Y)));
  }
};

TEST(CiWipeout, TheReaderMakesItAndItHidesTheLineBeneath) {
  for (uint32_t background : {0xFFFFFFu, 0x202020u}) {
    for (TciDXFDrawMode mode : {dmNormal, dmBlack}) {
      Shot s(false, background, mode);
      auto* w = dynamic_cast<TciCADWipeout*>(s.image.CurrentLayout()->GetPaperSpaceBlock()->GetEntity(1));
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->EntName(), "WIPEOUT");
      const uint32_t bg = WinColorToPixel(background);
      EXPECT_NE(s.At(2, 5), bg);   // the line before the area
      EXPECT_EQ(s.At(10, 5), bg);  // under the area
      EXPECT_EQ(s.At(12, 5), bg);
      EXPECT_NE(s.At(18, 5), bg);  // beyond it
      EXPECT_NE(s.At(10, 0), bg);  // the frame
      EXPECT_NE(s.At(5, 8), bg);
    }
  }
}

TEST(CiWipeout, APolygonalBoundaryHidesOnlyItsInside) {
  Shot s(true);
  // The triangle (5, 0), (15, 0), (10, 10): the line at y = 5 is hidden
  // between x = 7.5 and 12.5 only.
  EXPECT_EQ(s.At(10, 5), 0xFFFFFFFFu);
  EXPECT_NE(s.At(6, 5), 0xFFFFFFFFu);
  EXPECT_NE(s.At(14, 5), 0xFFFFFFFFu);
}

TEST(CiWipeout, TheSelectionMatrixGetsTheFrameOnly) {
  TciCADdxfImage image;
  image.LoadFromStream(Drawing(false));
  TciCADPicture pic(image);
  TciRasterDevice dev(220, 120);
  TciSelectionMatrix m(220, 120);
  m.SetSearchMode(smPoint);
  pic.SelectionMatrix = &m;
  pic.DrawFitted(dev);
  TciDXFEntity* line = image.CurrentLayout()->GetPaperSpaceBlock()->GetEntity(0);
  TciDXFEntity* wipeout = image.CurrentLayout()->GetPaperSpaceBlock()->GetEntity(1);
  auto at = [&](double x, double y) {
    const TciDevPoint p = pic.View.ToDevice({x, y, 0});
    return m.GetElementInMatrix(int(std::lround(p.X)), int(std::lround(p.Y)));
  };
  EXPECT_EQ(at(10, 0), wipeout);
  EXPECT_EQ(at(10, 5), line);  // the area hides the line's picture, not its pick
  EXPECT_EQ(at(10, 7), nullptr);
}

TEST(CiWipeout, APolygonKeepsEveryClipPointAsAnImageDoes) {
  // Clip polygons as drawings keep them: the first point repeated at the
  // end. Wipeouts and images give the same outline, every point in turn.
  const std::vector<TF2DPoint> clip = {{-0.5, -0.5}, {9.5, -0.5}, {4.5, 4.5}, {-0.5, -0.5}};
  TciCADWipeout w;
  TciDXFImageEnt im;
  w.ClipType = im.ClipType = 2;
  w.Size = im.Size = {10, 5, 1};
  w.ClipVertices = im.ClipVertices = clip;
  w.LoadedInternal(nullptr);
  im.LoadedInternal(nullptr);
  const double expect[4][2] = {{0, 5}, {10, 5}, {5, 0}, {0, 5}};
  ASSERT_EQ(w.PolyPoints.size(), 4u);
  ASSERT_EQ(im.PolyPoints.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(w.PolyPoints[i].X, expect[i][0]) << i;
    EXPECT_DOUBLE_EQ(w.PolyPoints[i].Y, expect[i][1]) << i;
    EXPECT_DOUBLE_EQ(im.PolyPoints[i].X, expect[i][0]) << i;
    EXPECT_DOUBLE_EQ(im.PolyPoints[i].Y, expect[i][1]) << i;
  }
}

TEST(CiWipeout, OutlineFromPixelCornersAndSizesByTheVectors) {
  TciCADWipeout fresh;
  EXPECT_EQ(fresh.GetWidth(), 1);
  EXPECT_EQ(fresh.GetHeight(), 1);
  fresh.LoadedInternal(nullptr);
  EXPECT_TRUE(fresh.PolyPoints.empty());

  // Pixel corners (-0.5, -0.5) and (9.5, 4.5) of a 10 x 5 picture, rows
  // counted from the top: the whole placed rectangle, top left first.
  TciCADWipeout rect;
  rect.ClipType = 1;
  rect.Size = {10, 5, 1};
  rect.ClipVertices = {{-0.5, -0.5}, {9.5, 4.5}};
  rect.LoadedInternal(nullptr);
  ASSERT_EQ(rect.PolyPoints.size(), 4u);
  const double corners[4][2] = {{0, 5}, {10, 5}, {10, 0}, {0, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(rect.PolyPoints[i].X, corners[i][0]) << i;
    EXPECT_DOUBLE_EQ(rect.PolyPoints[i].Y, corners[i][1]) << i;
  }
  // One clip point: no rectangle, a one-point polygon.
  rect.ClipVertices.resize(1);
  rect.LoadedInternal(nullptr);
  EXPECT_TRUE(rect.PolyPoints.empty());
  rect.ClipType = 2;
  rect.LoadedInternal(nullptr);
  EXPECT_EQ(rect.PolyPoints.size(), 1u);

  TciCADWipeout w;
  w.Point = {1, 1, 0};
  w.UVector = {2, 0, 0};
  w.VVector = {0, 2, 0};
  w.Size = {3, 4, 1};
  const TFPoint p1 = w.GetPoint1(), p2 = w.GetPoint2(), p3 = w.GetPoint3();
  EXPECT_EQ(p1.X, 7);
  EXPECT_EQ(p1.Y, 1);
  EXPECT_EQ(p2.X, 1);
  EXPECT_EQ(p2.Y, 9);
  EXPECT_EQ(p3.X, 7);
  EXPECT_EQ(p3.Y, 9);
  // Width 6 to 12: both vectors double, so the height doubles too.
  w.SetWidth(12);
  EXPECT_DOUBLE_EQ(w.GetWidth(), 12);
  EXPECT_DOUBLE_EQ(w.GetHeight(), 16);
  w.ChangeSizes(-0.5);  // the sign is dropped
  EXPECT_DOUBLE_EQ(w.UVector.X, 2);
  EXPECT_DOUBLE_EQ(w.VVector.Y, 2);
  w.ChangeSizes(0);
  EXPECT_DOUBLE_EQ(w.GetWidth(), 6);
  w.SetHeight(4);
  EXPECT_DOUBLE_EQ(w.GetHeight(), 4);
  EXPECT_DOUBLE_EQ(w.GetWidth(), 3);
  // Without a width there is nothing to scale: the vectors stay finite.
  TciCADWipeout flat;
  flat.UVector = {0, 0, 1};
  flat.SetWidth(5);
  EXPECT_EQ(flat.GetWidth(), 0);
  EXPECT_EQ(flat.VVector.Y, 1);
}

}  // namespace
}  // namespace cadlib
