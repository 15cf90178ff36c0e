#include "kernel/loop/simple_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/curve/ray_crossings.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

std::vector<Point2> Starts(const KernelLoop* loop) {
  std::vector<Point2> v;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    Point2 s;
    EdgeStartPoint(static_cast<const KernelEdge*>(n->data), &s);
    v.push_back(s);
  }
  return v;
}

const KernelLoop* OuterOf(const KernelProfile* p) { return static_cast<const KernelLoop*>(ListFirstData(p->loops)); }

TEST(SimpleShapes, RectanglePolygonAndCircle) {
  const Point2 corner{1, 1};
  KernelProfile* r = RectangleProfile(&corner, 4, 2, 0);
  ASSERT_NE(r, nullptr);
  const KernelLoop* outer = OuterOf(r);
  EXPECT_EQ(outer->closed, 1);
  EXPECT_EQ(LoopOrientation(outer), 0);
  const std::vector<Point2> want{{1, 1}, {5, 1}, {5, 3}, {1, 3}};
  const std::vector<Point2> got = Starts(outer);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
  }
  FreeProfile(r);
  // Turned: the unit square turned and scaled keeps the area a b.
  for (double angle : {kPi / 6, kPi / 2, 2.0}) {
    KernelLoop* l = RectangleLoop(&corner, 4, 2, angle);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ListCount(l->edges), 4);
    EXPECT_NEAR(std::fabs(LoopSignedArea(l)), 8, 1e-9) << angle;
    FreeLoop(l);
  }
  const Point2 tri[] = {{0, 0}, {0, 3}, {4, 0}};  // clockwise as given
  KernelLoop* t = PolygonLoop(tri, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->closed, 1);
  EXPECT_NEAR(LoopSignedArea(t), -6, 1e-12);
  FreeLoop(t);
  KernelProfile* tp = PolygonProfile(tri, 3);
  EXPECT_NEAR(LoopSignedArea(OuterOf(tp)), 6, 1e-12);  // the outer loop runs counter-clockwise
  FreeProfile(tp);
  EXPECT_EQ(PolygonLoop(tri, 1), nullptr);
  EXPECT_EQ(PolygonProfile(nullptr, 3), nullptr);
  const Point2 c{2, -1};
  KernelProfile* cp = CircleProfile(&c, 3);
  EXPECT_NEAR(LoopSignedArea(OuterOf(cp)), 9 * kPi, 1e-9);
  FreeProfile(cp);
  KernelLoop* cl = CircleLoop(&c, 3);
  EXPECT_EQ(cl->closed, 1);
  EXPECT_NEAR(std::fabs(LoopSignedArea(cl)), 9 * kPi, 1e-9);
  FreeLoop(cl);
}

TEST(SimpleShapes, TangentRunsMergeIntoOneCurve) {
  // Two collinear lines along the bottom, then a corner.
  KernelLoop* rect = test::PolygonLoop({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {0, 5}});
  KernelCurve* line = MergeTangentRun(rect, nullptr, 1e-6);
  ASSERT_NE(line, nullptr);
  Point2 s, e;
  CurveStartPoint(line, &s);
  CurveEndPoint(line, &e);
  EXPECT_EQ(line->kind, kCurveLine);
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(e.x, 10, 1e-12);
  EXPECT_NEAR(e.y, 0, 1e-12);
  FreeCurve(line);
  // A run from the top side stops at the corner to the left side.
  KernelCurve* top = MergeTangentRun(rect, ListFirst(rect->edges)->next->next->next, 1e-6);
  ASSERT_NE(top, nullptr);
  CurveStartPoint(top, &s);
  CurveEndPoint(top, &e);
  EXPECT_NEAR(s.x, 10, 1e-12);
  EXPECT_NEAR(e.x, 0, 1e-12);
  FreeCurve(top);
  FreeLoop(rect);

  // Two quarter arcs of one circle, closed by a line: one half circle.
  const Point2 o{0, 0};
  KernelList* edges = ListCreate();
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&o, 5, 0, kPi / 2, 1), 1));
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&o, 5, kPi / 2, kPi / 2, 1), 1));
  const Point2 a{-5, 0}, b{5, 0};
  ListAppend(edges, NewEdge(nullptr, NewLineCurve(&a, &b), 1));
  KernelLoop* d = NewLoop(nullptr, edges);
  KernelCurve* half = MergeTangentRun(d, nullptr, 1e-6);
  ASSERT_NE(half, nullptr);
  ASSERT_EQ(half->kind, kCurveArc);
  Point2 centre;
  double radius = 0, a0 = 0, sweep = 0;
  ASSERT_TRUE(GetArcCurveData(half, &centre, &radius, &a0, &sweep, nullptr));
  EXPECT_NEAR(centre.x, 0, 1e-9);
  EXPECT_NEAR(centre.y, 0, 1e-9);
  EXPECT_NEAR(radius, 5, 1e-9);
  EXPECT_NEAR(sweep, kPi, 1e-9);
  EXPECT_NEAR(std::fabs(CurveSweptArea(half, &o)), 12.5 * kPi, 1e-9);
  FreeCurve(half);
  FreeLoop(d);

  // A closed circle of two halves comes back to its first edge: null; the
  // same halves as an open loop give the full circle.
  KernelLoop* circle = test::CircleLoop({1, 1}, 2);
  EXPECT_EQ(MergeTangentRun(circle, nullptr, 1e-6), nullptr);
  circle->closed = 0;
  KernelCurve* full = MergeTangentRun(circle, nullptr, 1e-6);
  ASSERT_NE(full, nullptr);
  EXPECT_TRUE(CurveIsClosed(full));
  FreeCurve(full);
  FreeLoop(circle);
}

TEST(SimpleShapes, ExtremesAcrossATurnedDirection) {
  struct Row {
    double angle;
    int edges;
    double split;  // angle on the circle of one new edge end
  };
  for (const Row& r : {Row{0, 4, kPi / 2}, Row{kPi / 2, 2, 0}, Row{kPi / 4, 4, 3 * kPi / 4}}) {
    KernelLoop* circle = test::CircleLoop({0, 0}, 2);
    EXPECT_EQ(SplitLoopAtExtremesRotated(circle, r.angle, 0), circle);
    EXPECT_EQ(ListCount(circle->edges), r.edges) << r.angle;
    bool found = false;
    for (const Point2& p : Starts(circle))
      found = found || (std::fabs(p.x - 2 * std::cos(r.split)) < 1e-9 && std::fabs(p.y - 2 * std::sin(r.split)) < 1e-9);
    EXPECT_TRUE(found) << r.angle;
    EXPECT_NEAR(LoopSignedArea(circle), 4 * kPi, 1e-9);
    FreeLoop(circle);
  }
}

}  // namespace
}  // namespace kernel
