#include "cadlib/model/ci_flat_entities.h"

#include <gtest/gtest.h>

#include "cadlib/base/ci_colors.h"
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

// Points are set by index in the dimensions the class keeps; a copy takes
// the box, counts and points of a flat entity of the same point kind, and
// only a flat polyline takes the line weight.
TEST(FlatEntities, SetPointsAndCopies) {
  TciFlatPoly flat;
  flat.AddPoints({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, false, nullptr);
  flat.SetXY(1, {5, 1, 7});
  EXPECT_DOUBLE_EQ(flat.GetXY(1).X, 5);
  EXPECT_DOUBLE_EQ(flat.GetXY(1).Y, 1);
  EXPECT_DOUBLE_EQ(flat.GetXY(1).Z, 0);
  flat.SetXY(3, {9, 9, 9});  // outside: nothing
  EXPECT_EQ(flat.PCount(), 3);
  TciFlatPoly3D space;
  space.AddPoint(1, 2, 3);
  space.SetXY(0, {4, 5, 6});
  EXPECT_DOUBLE_EQ(space.GetXY(0).Z, 6);

  flat.SetColorCAD(MakeColorCAD(acIndexColor, 3));
  flat.SetLineWeight(0.5);
  TciFlatPoly copy;
  copy.AssignEntity(flat);
  EXPECT_EQ(copy.PCount(), 3);
  EXPECT_DOUBLE_EQ(copy.GetXY(1).X, 5);
  EXPECT_EQ(copy.Counts(), flat.Counts());
  EXPECT_DOUBLE_EQ(copy.GetBox().Right, flat.GetBox().Right);
  EXPECT_EQ(copy.GetColorCAD().Color, 3u);
  EXPECT_DOUBLE_EQ(copy.GetLineWeight(), 0.5);
  TciFlatHatch hatch;
  const double weight = hatch.GetLineWeight();
  hatch.AssignEntity(flat);
  EXPECT_EQ(hatch.PCount(), 3);
  EXPECT_DOUBLE_EQ(hatch.GetLineWeight(), weight) << "a hatch keeps its own weight";
  TciFlatPoly3D other;
  other.AssignEntity(flat);
  EXPECT_EQ(other.PCount(), 0) << "two-dimensional points are not taken into a 3D list";
  other.AssignEntity(space);
  EXPECT_EQ(other.PCount(), 1);
}

}  // namespace
}  // namespace cadlib
