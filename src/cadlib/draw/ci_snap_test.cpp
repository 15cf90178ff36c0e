// Object snaps of a small drawing: ends, middles, centres, quadrants,
// insertion points, the nearest point and crossings, as a table.
#include "cadlib/draw/ci_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {
namespace {

// Two crossing lines, a circle cut by a third line, a quarter arc, a light
// polyline and an insert (scale 2) of a block holding one line.
const char* const kDrawing =
    "0\nSECTION\n2\nBLOCKS\n"
    "0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
    "0\nENDBLK\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
    "0\nLINE\n8\n0\n10\n5\n20\n-5\n30\n0\n11\n5\n21\n5\n31\n0\n"
    "0\nCIRCLE\n8\n0\n10\n20\n20\n0\n30\n0\n40\n5\n"
    "0\nLINE\n8\n0\n10\n12\n20\n-3\n30\n0\n11\n28\n21\n-3\n31\n0\n"
    "0\nARC\n8\n0\n10\n0\n20\n10\n30\n0\n40\n4\n50\n0\n51\n90\n"
    "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n0\n10\n30\n20\n0\n10\n40\n20\n0\n10\n40\n20\n10\n"
    "0\nINSERT\n8\n0\n2\nB\n10\n50\n20\n0\n30\n0\n41\n2\n42\n2\n43\n2\n"
    "0\nENDSEC\n0\nEOF\n";

class CiSnap : public ::testing::Test {
 protected:
  void SetUp() override {
    image_.LoadFromStream(kDrawing);
    ASSERT_TRUE(image_.Converter());
    finder_.Collect(image_.Converter(), image_.CurrentLayout());
  }
  TciCADdxfImage image_;
  TciSnapFinder finder_;
};

TEST_F(CiSnap, PointsOfTheDrawingAsATable) {
  struct Row {
    double X, Y, Aperture;
    uint32_t Kinds;
    TciSnapKind Kind;
    double EX, EY;
  };
  const double h = std::sqrt(8.0);  // 4 cos 45 degrees
  const Row rows[] = {
      {10.2, 0.1, 1, cnstAllSnaps, skEnd, 10, 0},
      {5.3, 0.2, 1, SnapBit(skIntersection), skIntersection, 5, 0},
      {5.3, 0.2, 1, SnapBit(skMiddle), skMiddle, 5, 0},
      {20.5, 0.3, 1, SnapBit(skCenter), skCenter, 20, 0},
      {16.1, -2.9, 1, SnapBit(skIntersection), skIntersection, 16, -3},
      {24.2, -3.1, 1, SnapBit(skIntersection), skIntersection, 24, -3},
      {2.9, 12.9, 1, SnapBit(skMiddle), skMiddle, h, 10 + h},
      {4.1, 10.2, 1, SnapBit(skEnd), skEnd, 4, 10},
      {0.1, 13.8, 1, SnapBit(skEnd), skEnd, 0, 14},
      {20, 5.4, 1, SnapBit(skQuadrant), skQuadrant, 20, 5},
      {3, 3, 3, SnapBit(skNearest), skNearest, 5, 3},
      {3, 11.5, 3, SnapBit(skNearest), skNearest, 4 * 3 / std::sqrt(3 * 3 + 1.5 * 1.5), 10 + 4 * 1.5 / std::sqrt(3 * 3 + 1.5 * 1.5)},
      {35.2, 0.3, 1, SnapBit(skMiddle), skMiddle, 35, 0},
      {40.3, 5.2, 1, SnapBit(skMiddle), skMiddle, 40, 5},
      {39.8, 9.9, 1, SnapBit(skEnd), skEnd, 40, 10},
      // The block's line through the insert: scaled by 2 from (50, 0).
      {51.9, 0.1, 1, SnapBit(skEnd), skEnd, 52, 0},
      {50.1, 0.1, 1, SnapBit(skInsertion), skInsertion, 50, 0},
      // Kinds not asked for are not given: the nearest point instead of
      // the end.
      {9.5, 0.2, 1, SnapBit(skNearest), skNearest, 9.5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.X) + ", " + std::to_string(r.Y));
    TciSnapPoint p;
    ASSERT_TRUE(finder_.Find({r.X, r.Y, 0}, r.Aperture, r.Kinds, p));
    EXPECT_EQ(p.Kind, r.Kind);
    EXPECT_NEAR(p.Point.X, r.EX, 1e-9);
    EXPECT_NEAR(p.Point.Y, r.EY, 1e-9);
    EXPECT_NE(p.Entity, nullptr);
  }
  // Nothing within reach.
  TciSnapPoint none;
  EXPECT_FALSE(finder_.Find({100, 100, 0}, 1, cnstAllSnaps, none));
  EXPECT_FALSE(finder_.Find({2, 2, 0}, 0.5, SnapBit(skCenter), none));
}

TEST_F(CiSnap, CrossingsOfDifferentEntitiesOnly) {
  // The two lines at (5, 0), the cutting line through the circle twice;
  // the polyline's own corners are no crossings.
  const auto xs = finder_.Intersections();
  ASSERT_EQ(xs.size(), 3u);
  auto has = [&](double x, double y) {
    for (const auto& p : xs)
      if (std::fabs(p.Point.X - x) < 1e-9 && std::fabs(p.Point.Y - y) < 1e-9) return true;
    return false;
  };
  EXPECT_TRUE(has(5, 0));
  EXPECT_TRUE(has(16, -3));
  EXPECT_TRUE(has(24, -3));
  // The circle's four quadrants, the arc's two that lie on it (0 and 90).
  EXPECT_EQ(finder_.Points(SnapBit(skQuadrant)).size(), 6u);
  EXPECT_EQ(finder_.Points(SnapBit(skCenter)).size(), 2u);
}

// A paper layout: a window 100 x 50 centred on (100, 100) showing the
// model at scale 1 with model (100, 50) in its centre. The model's long
// line and circle reach beyond the window; only what the window shows
// snaps, and the frame's corners are ends.
TEST(CiSnapPaper, OnlyWhatAWindowShowsSnaps) {
  TciDXFConverter conv;
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  TciDXFLayout* layout = conv.LayoutsCount() > 1 ? conv.GetLayout(1) : conv.AddLayout("Layout1");
  TciDXFBlock* paper = layout->GetPaperSpaceBlock();
  auto* line = new TciDXFLine;
  line->Point = {0, 50, 0};
  line->Point1 = {200, 50, 0};
  model->AddEntity(line);
  line->Loaded(&conv);
  auto* circle = new TciDXFCircle;
  circle->Point = {100, 50, 0};
  circle->SetRadius(40);  // out through the window's top and bottom
  model->AddEntity(circle);
  circle->Loaded(&conv);
  auto viewport = [&](uint64_t handle, double w, double h) {
    auto* v = new TciDXFViewport;
    v->SetHandle(handle);
    v->PSpaceCenter = {handle == 0x20 ? 150.0 : 100.0, 100, 0};
    v->PSpaceWidth = w;
    v->PSpaceHeight = h;
    paper->AddEntity(v);
    return v;
  };
  TciDXFViewport* sheet = viewport(0x20, 300, 200);
  TciDXFViewport* window = viewport(0x30, 100, 50);
  window->MSpaceCenter = {100, 50, 0};
  window->MSpaceHeight = 50;
  conv.Loads(window);
  conv.Loads(sheet);
  TciSnapFinder f;
  f.Collect(&conv, layout);
  int lineEnds = 0, corners = 0, centres = 0, quadrants = 0;
  for (const TciSnapPoint& p : f.Points()) {
    EXPECT_TRUE(p.Point.X >= 50 && p.Point.X <= 150 && p.Point.Y >= 75 && p.Point.Y <= 125) << p.Point.X << " " << p.Point.Y;
    lineEnds += p.Entity == line && p.Kind == skEnd;
    corners += p.Entity == window && p.Kind == skEnd;
    centres += p.Entity == circle && p.Kind == skCenter;
    quadrants += p.Entity == circle && p.Kind == skQuadrant;
  }
  EXPECT_EQ(lineEnds, 0);
  EXPECT_EQ(corners, 4);
  EXPECT_EQ(centres, 1);
  EXPECT_EQ(quadrants, 2);  // left and right; top and bottom lie outside
  // The nearest point on the line inside the window, none outside; the
  // circle crosses the window's top side.
  TciSnapPoint r;
  ASSERT_TRUE(f.Find({120, 101, 0}, 2, SnapBit(skNearest), r));
  EXPECT_NEAR(r.Point.Y, 100, 1e-9);
  EXPECT_FALSE(f.Find({20, 100, 0}, 2, cnstAllSnaps, r));
  ASSERT_TRUE(f.Find({130, 125, 0}, 3, SnapBit(skIntersection), r));
  EXPECT_NEAR(r.Point.Y, 125, 1e-6);
  EXPECT_NEAR(std::hypot(r.Point.X - 100, r.Point.Y - 100), 40, 0.2);  // on the circle, as pieces
}

}  // namespace
}  // namespace cadlib
