#include "kernel/loop/arc_junctions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelLoop* LoopOf(std::vector<std::pair<KernelCurve*, int32_t>> pieces) {
  KernelList* edges = ListCreate();
  for (auto [c, dir] : pieces) ListAppend(edges, NewEdge(nullptr, c, dir));
  return NewLoop(nullptr, edges);
}

using test::Edge;

void ExpectJunctionPoint(const Point2& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(ArcJunctions, LineThenArcIsLeftAlone) {
  const Point2 a{-1, 0}, o{0, 0}, c{0, 1}, m{std::sqrt(0.5), std::sqrt(0.5)}, e{1, 0};
  KernelCurve* arc = NewArcCurveThrough(&c, &m, &e);
  KernelLoop* loop = LoopOf({{NewLineCurve(&a, &o), 1}, {arc, -1}});
  LinkLoopArcJunctions(loop);
  EXPECT_EQ(Edge(loop, 1)->direction, -1);
  EXPECT_EQ(Edge(loop, 1)->curve, arc);
  FreeLoop(loop);
}

TEST(ArcJunctions, CornerBetweenArcsOnlyTurnsThemAlong) {
  // A quarter circle up to (0, 1), then a reversed arc leaving it to the
  // right at a right angle.
  const Point2 centre{0, 0}, c2{1, 1};
  KernelCurve* first = NewArcCurve(&centre, 1, 0, kPi / 2, 1);
  KernelCurve* second = NewArcCurve(&c2, 1, kPi / 2, kPi / 2, 1);  // from (1,2) to (0,1)
  KernelLoop* loop = LoopOf({{first, 1}, {second, -1}});
  LinkLoopArcJunctions(loop);
  EXPECT_EQ(Edge(loop, 1)->direction, 1);
  EXPECT_EQ(Edge(loop, 1)->curve, second);
  Point2 s, e;
  ASSERT_TRUE(EdgeStartPoint(Edge(loop, 1), &s));
  ASSERT_TRUE(EdgeEndPoint(Edge(loop, 1), &e));
  ExpectJunctionPoint(s, 0, 1);
  ExpectJunctionPoint(e, 1, 2);
  FreeLoop(loop);
}

TEST(ArcJunctions, TangentArcsAreRebuiltThroughTheSamePoints) {
  // An S: a quarter circle counter-clockwise up to (1, 1), then a quarter
  // circle clockwise, both tangent along +y at the junction.
  const Point2 c1{0, 1}, c2{2, 1};
  KernelLoop* loop = LoopOf({{NewArcCurve(&c1, 1, -kPi / 2, kPi / 2, 1), 1}, {NewArcCurve(&c2, 1, kPi, kPi / 2, -1), 1}});
  LinkLoopArcJunctions(loop);
  Point2 p, m, q;
  ASSERT_TRUE(EdgeEndPoint(Edge(loop, 0), &p));
  ExpectJunctionPoint(p, 1, 1);
  ASSERT_TRUE(EdgeCurveMidPoint(Edge(loop, 0), &m));
  ExpectJunctionPoint(m, std::sqrt(0.5), 1 - std::sqrt(0.5));
  ASSERT_TRUE(EdgeEndPoint(Edge(loop, 1), &q));
  ExpectJunctionPoint(q, 2, 2);
  EXPECT_EQ(Edge(loop, 0)->curve->start.t, 0);
  EXPECT_EQ(Edge(loop, 1)->curve->end.t, 1);
  FreeLoop(loop);
}

TEST(ArcJunctions, OnlyAClosedLoopJoinsItsLastAndFirstEdge) {
  // An upper half circle given turned round (direction -1), a line down, and
  // an arc back to the start (or short of it): the only arc pair is the
  // closing junction.
  const Point2 c{0, 0}, left{-1, 0}, low{-1, -2}, via{0.8, -1.5};
  for (bool close : {false, true}) {
    KernelCurve* upper = NewArcCurve(&c, 1, 0, kPi, 1);
    ReverseCurve(upper);
    const Point2 end = close ? Point2{1, 0} : Point2{1, 0.5};
    KernelLoop* loop =
        LoopOf({{upper, -1}, {NewLineCurve(&left, &low), 1}, {NewArcCurveThrough(&low, &via, &end), 1}});
    ASSERT_EQ(loop->closed, close ? 1 : 0);
    LinkLoopArcJunctions(loop);
    EXPECT_EQ(Edge(loop, 0)->direction, close ? 1 : -1);
    Point2 s;
    ASSERT_TRUE(EdgeStartPoint(Edge(loop, 0), &s));
    ExpectJunctionPoint(s, 1, 0);
    FreeLoop(loop);
  }
}

TEST(ArcJunctions, AllArcsLoop) {
  const Point2 c{3, 4};
  KernelLoop* circle = LoopOf({{NewArcCurve(&c, 2, 0, kPi, 1), 1}, {NewArcCurve(&c, 2, kPi, kPi, 1), 1}});
  Point2 centre;
  double radius = 0;
  ASSERT_TRUE(LoopIsAllArcs(circle, &centre, &radius));
  ExpectJunctionPoint(centre, 3, 4);
  EXPECT_NEAR(radius, 2, 1e-12);
  const Point2 a{0, 0}, b{1, 0};
  KernelLoop* line = LoopOf({{NewLineCurve(&a, &b), 1}});
  EXPECT_FALSE(LoopIsAllArcs(line, &centre, &radius));
  FreeLoop(circle);
  FreeLoop(line);
}

}  // namespace
}  // namespace kernel
