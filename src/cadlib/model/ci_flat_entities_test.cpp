#include "cadlib/model/ci_flat_entities.h"

#include <gtest/gtest.h>

#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_polylines.h"

namespace cadlib {
namespace {

TEST(FlatEntities, SegmentsAndPoints) {
  TciFlatPoly f;
  EXPECT_EQ(f.GetXYLast().X, 1.7e308);
  EXPECT_EQ(f.AddSegmentPoint({1, 2, 5}, false), 1);  // starts the first segment
  EXPECT_EQ(f.GetXY(0).Z, 0);  // only X and Y are kept
  f.AddPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true, nullptr);
  EXPECT_EQ(f.Counts().back(), 4);
  EXPECT_EQ(f.PCount(), 5);
  EXPECT_TRUE(f.AddSegment({{0, 0, 0}, {5, 5, 0}, {6, 5, 0}}, true));
  EXPECT_EQ(f.Counts().back(), 6);
  EXPECT_FALSE(f.AddSegment({{9, 9, 0}, {8, 8, 0}}, true));
  EXPECT_EQ(f.Counts().back(), 2);
  EXPECT_EQ(f.GetBox().Right, 9);
}

TEST(FlatEntities, PartsOnDemand) {
  TciDXFConverter c;
  TciFlatPoly f;
  f.AddPoints({{0, 0, 0}, {1, 0, 0}}, false, nullptr);
  f.AddPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, nullptr);
  f.AddPoints({{7, 7, 0}}, false, nullptr);
  ASSERT_TRUE(f.GroupFill(&c));
  ASSERT_EQ(f.GroupCount(), 2);
  EXPECT_NE(dynamic_cast<TciDXFLine*>(f.GroupEntity(0)), nullptr);
  auto* lw = dynamic_cast<TciDXFLWPolyline*>(f.GroupEntity(1));
  ASSERT_NE(lw, nullptr);
  EXPECT_EQ(lw->GetCount(), 3);

  TciFlatPoly3D f3;
  f3.AddPoints({{0, 0, 0}, {1, 0, 2}, {1, 1, 0}}, false, nullptr);
  ASSERT_TRUE(f3.GroupFill(&c));
  auto* p3 = dynamic_cast<TciDXFPolyline*>(f3.GroupEntity(0));
  ASSERT_NE(p3, nullptr);
  EXPECT_TRUE(p3->Is3dPolyline());
  EXPECT_EQ(p3->GetVertex(1)->Point.Z, 2);

  TciFlatHatch h;
  TciCADPolyPolygon square;
  TF2DPointList* loop = square.AddPolygon();
  for (TF2DPoint p : {TF2DPoint{0, 0}, TF2DPoint{4, 0}, TF2DPoint{4, 4}, TF2DPoint{0, 4}}) loop->Add(p);
  EXPECT_TRUE(h.Accepts(&square));
  h.Add(&square);
  EXPECT_EQ(h.Counts(), (std::vector<int>{1, 4, 4}));
  ASSERT_TRUE(h.GroupFill(&c));
  auto* m = dynamic_cast<TciCADMPolygon*>(h.GroupEntity(0));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->GetBoundaryDataCount(), 1);
  ASSERT_EQ(m->GetBoundaryData(0)->GetCount(), 4);
  auto* closing = dynamic_cast<Tci2DLine*>(m->GetBoundaryData(0)->GetItem(3));
  ASSERT_NE(closing, nullptr);
  EXPECT_EQ(closing->EndPoint.X, 0);  // closes back to the first point
  EXPECT_EQ(closing->StartPoint.Y, 4);
  EXPECT_TRUE(m->GetSolidFill());
  EXPECT_EQ(m->GetBox().Right, 4);

  // Accepting polylines: same colour and weight, room left.
  TciFlatPoly pool;
  TciDXFLWPolyline red, blue;
  red.SetColorCAD(MakeColorCAD(acIndexColor, 1));
  blue.SetColorCAD(MakeColorCAD(acIndexColor, 5));
  pool.SetColorCAD(MakeColorCAD(acIndexColor, 1));
  EXPECT_TRUE(pool.Accepts(&red));
  EXPECT_FALSE(pool.Accepts(&blue));
  EXPECT_FALSE(pool.Accepts(&square));
}

}  // namespace
}  // namespace cadlib
