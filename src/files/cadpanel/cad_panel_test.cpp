#include "files/cadpanel/cad_panel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qz {
namespace {

constexpr double kTwoPi = 6.283185307179586;

TEST(CadPanelStore, RefusalsStoreNothingNotEvenTheLayerName) {
  TCADPanel p;
  p.AddLine(0, 1, 0, 0, 0.0000499, 0, 1, "L1");
  p.AddCircle(0, 1, 0, 0, 0.00004, 1, "L2");
  p.AddArc(0, 1, 0, 0, 1, 8.0, 1.0, 1, "L3");       // still above the end after one turn
  p.AddEllipse(0, 1, 0, 0, 0, 2, 1, 1.0, 0.5, 1, "L4");  // no turn correction for ellipses
  p.AddSolid(1, "L5", 1, 1, 1, 1, 2, 0, 3, 3);        // corners 1 and 2 equal
  p.AddPolyline({{0, 0}, {1, 1}, {1, 1}}, 1, "L6");   // repeated neighbour
  p.AddCurve({{0, 0}, {1, 1}}, false, 0, 1, 1, "L7"); // fewer than 3 points
  p.AddLinearDim(6, 6, 0, 5, 1, 1, 1, 1.00004, 0, 1, "x", "L8");
  p.AddLine(0, 1, 0, 0, 0.0001, 0, 1, "L1");
  EXPECT_EQ(p.GetEntityCount(), 1);
  EXPECT_EQ(p.GetLayerList(), std::vector<std::string>{"L1"});
  EXPECT_EQ(p.PointCount(), 2);
  EXPECT_EQ(p.PointListCount(), 0);
}

TEST(CadPanelStore, AcceptedEdgeValuesAndTheirStoredForm) {
  TCADPanel p;
  p.AddLine(2, 3, 0, 0, 0.00005, 0, 5, "A");         // exactly the limit
  p.AddArc(1, 1, 1, 2, 3, 3.0, 1.0, 4, "a");          // start moved back one turn
  p.AddSolid(7, "A", 0, 0, 1, 0, 1, 1, 1, 1);         // corners 3 and 4 equal: a triangle
  p.AddPolyline({}, 2, "A");
  p.AddCurve({{0, 0}, {1, 1}, {2, 0}}, true, 3, 9, 6, "A");
  ASSERT_EQ(p.GetEntityCount(), 5);
  PanelEntityAttr at;
  ASSERT_TRUE(p.GetEntityAttr(0, at));
  EXPECT_EQ(at.Kind, PK_LINE);
  EXPECT_EQ(at.LineType, 2);
  EXPECT_EQ(at.Width, 3);
  EXPECT_EQ(at.Color, 5);
  double cx, cy, r, s, e;
  ASSERT_TRUE(p.GetArc(1, cx, cy, r, s, e));
  EXPECT_DOUBLE_EQ(s, 3.0 - kTwoPi);
  EXPECT_DOUBLE_EQ(e, 1.0);
  // Layers compare case-sensitively: A, a, A -> two names, indices 0, 1, 0.
  EXPECT_EQ(p.GetLayerList(), (std::vector<std::string>{"A", "a"}));
  EXPECT_EQ(p.Entity(1).Layer, 1);
  EXPECT_EQ(p.Entity(2).Layer, 0);
  EXPECT_EQ(p.PointList(p.Entity(3).P[0]).size(), 0u);
  EXPECT_EQ(p.Entity(4).Width, 0);  // the curve's width is not stored
  EXPECT_EQ(p.Entity(4).T[0], 1);
  // Points are appended in P1..P4 order and never shared.
  EXPECT_EQ(p.Entity(2).P[0] + 1, p.Entity(2).P[1]);
  EXPECT_EQ(p.Entity(2).P[3], p.PointCount() - 1);
}

TEST(CadPanelStore, ReadsRefuseIndicesOutsideAndLeaveOutputs) {
  TCADPanel p;
  p.AddText(3, "abc", 1, 2, 0.5, 3.5, "T");
  double x = -7, y = -7, a = -7, h = -7;
  std::string t = "keep";
  EXPECT_FALSE(p.GetText(1, x, y, a, h, t));
  EXPECT_FALSE(p.GetText(-1, x, y, a, h, t));
  EXPECT_EQ(t, "keep");
  EXPECT_EQ(x, -7);
  ASSERT_TRUE(p.GetText(0, x, y, a, h, t));
  EXPECT_EQ(t, "abc");
  EXPECT_EQ(h, 3.5);
  EXPECT_EQ(p.GetLayerName(5), "");
}

TEST(CadPanelStore, GrowsTenThousandAtATimeAndClearsWhole) {
  TCADPanel p;
  p.ExtMinX = 100;
  p.ExtMinY = -5;
  for (int i = 0; i < 10000; ++i) p.AddPoint(1, "P", i, 0);
  EXPECT_EQ(p.EntityCapacity(), 10000u);
  p.AddPoint(1, "P", 0, 1);
  EXPECT_EQ(p.EntityCapacity(), 20000u);
  p.ClearEntities();
  EXPECT_EQ(p.GetEntityCount(), 0);
  EXPECT_EQ(p.ExtMinX, 0.0);  // a later JWW or SXF import is not shifted
  EXPECT_EQ(p.ExtMinY, 0.0);
  p.AddPoint(1, "Q", 4, 5);
  EXPECT_EQ(p.Entity(0).P[0], 0);
  EXPECT_EQ(p.Entity(0).Layer, 0);
}

// Fresh chunks come zeroed from the system; text index 0 is a real text,
// so an entity added there must still say it has none, and its fields unused
// by its kind stay zero, in the first chunk as in a later one.
TEST(CadPanelStore, EntitiesWithoutTextHaveNoneInEveryChunk) {
  TCADPanel p;
  p.AddText(1, "A", 0, 0, 0, 2.5, "T");
  for (int i = 0; i < 10000; ++i) p.AddLine(0, 1, i, 0, i, 1, 2, "L");
  ASSERT_EQ(p.GetEntityCount(), 10001);
  EXPECT_EQ(p.EntityText(0), "A");
  for (std::int32_t i : {1, 9999, 10000}) {
    SCOPED_TRACE(i);
    const TDrawBase& e = p.Entity(i);
    EXPECT_EQ(e.Kind, PK_LINE);
    EXPECT_EQ(e.TextIndex, TDrawBase::kNoText);
    EXPECT_EQ(p.EntityText(i), "");
    EXPECT_EQ(e.T[0] | e.T[1], 0);
    EXPECT_EQ(e.P[2] | e.P[3], 0);
    for (double d : e.D) EXPECT_EQ(d, 0.0);
  }
}

}  // namespace
}  // namespace qz
