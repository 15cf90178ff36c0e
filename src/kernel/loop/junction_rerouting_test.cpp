#include "kernel/loop/junction_rerouting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

class JunctionRerouting : public ::testing::Test {
 protected:
  void SetUp() override { edges_ = EdgeLiveCount(); }
  void TearDown() override { EXPECT_EQ(EdgeLiveCount(), edges_); }
  int32_t edges_ = 0;
  const ScopedBaseTolerance tolerance_{1e-5};  // healing tolerance 1e-3
};

KernelList* ListOf(KernelLoop* loop) {
  KernelList* l = ListCreate();
  ListAppend(l, loop);
  return l;
}

double MaxX(const KernelLoop* loop) {
  double x = -1e300;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    Point2 s;
    EdgeStartPoint(static_cast<const KernelEdge*>(n->data), &s);
    x = std::fmax(x, s.x);
  }
  return x;
}

TEST_F(JunctionRerouting, TipBeyondTheOtherBoundaryIsCutBack) {
  // a's corner at (10.0005, 5) pokes 0.0005 past b's left side x = 10: both
  // of its edges cross that side, so the tip is cut off along it.
  KernelList* a = ListOf(PolygonLoop({{0, 0}, {9.9, 0}, {10.0005, 5}, {9.9, 10}, {0, 10}}));
  KernelList* b = ListOf(PolygonLoop(Rect(10, 0, 20, 10)));
  const double before = LoopSignedArea(static_cast<KernelLoop*>(ListFirstData(a)));
  HealProfiles(&a, &b);
  const auto* la = static_cast<const KernelLoop*>(ListFirstData(a));
  EXPECT_EQ(ListCount(la->edges), 6);
  EXPECT_EQ(la->closed, 1);
  EXPECT_LE(MaxX(la), 10 + 1e-12);
  // The tip triangle: base 0.05 (from y 4.975 to 5.025), height 0.0005.
  const double tip = 0.5 * 0.0005 * (10 * 0.0005 / 0.1005);
  EXPECT_NEAR(before - LoopSignedArea(la), tip, 1e-12);
  EXPECT_NEAR(LoopSignedArea(static_cast<KernelLoop*>(ListFirstData(b))), 100, 1e-12);
  ListDestroyWith(a, FreeLoopData);
  ListDestroyWith(b, FreeLoopData);
}

TEST_F(JunctionRerouting, VerticesAndFeetWithinTheTolerance) {
  struct Row {
    const char* name;
    Point2 corner;  // a's third vertex, the junction healed
    Point2 want;
  };
  const Row rows[] = {
      // 0.0005 from b's vertex (10,10): moved onto it.
      {"near a vertex", {10.0005, 10.0003}, {10, 10}},
      // Off b's side but crossing nothing: moved to the foot.
      {"off a side", {10.0005, 5}, {10, 5}},
      // 0.002 away: beyond the tolerance, left alone.
      {"too far", {10.002, 5}, {10.002, 5}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KernelList* a = ListOf(PolygonLoop({{0, 0}, {10, 0}, r.corner, {0, 10}}));
    KernelList* b = ListOf(PolygonLoop(Rect(10, 0, 20, 10)));
    HealProfiles(&a, &b);
    const auto* la = static_cast<const KernelLoop*>(ListFirstData(a));
    ASSERT_EQ(ListCount(la->edges), 4);
    Point2 p;
    EdgeStartPoint(static_cast<const KernelEdge*>(ListFirst(la->edges)->next->next->data), &p);
    EXPECT_NEAR(p.x, r.want.x, 1e-12);
    EXPECT_NEAR(p.y, r.want.y, 1e-12);
    EXPECT_EQ(la->closed, 1);
    ListDestroyWith(a, FreeLoopData);
    ListDestroyWith(b, FreeLoopData);
  }
}

// Only the edge before the junction crosses the circle; the edge after,
// moved to the foot (10, 0), then dips inside the circle and crosses it
// again at y = 0.2 (the line from (10, 0) to (9.95, 5) against x = 10 -
// y^2/20 near the foot): that edge follows the circle up to there too.
// From the junction itself (10.0009, 0) the same line misses the circle.
TEST_F(JunctionRerouting, SecondCrossingOfTheEdgeMovedToTheFootFollowsTheOther) {
  // Fine enough for the stretch of 0.0009 from the first crossing to the
  // foot.
  const ScopedBaseTolerance fine(1e-9);
  const Point2 o{0, 0}, j{10.0009, 0}, from{9, -1}, to{9.95, 5};
  KernelCurve* circle = NewArcCurve(&o, 10, -kPi / 6, kPi / 2, 1);
  KernelEdge* c = NewEdge(nullptr, circle, 1);
  KernelEdge* before = NewEdge(nullptr, NewLineCurve(&from, &j), 1);
  KernelEdge* after = NewEdge(nullptr, NewLineCurve(&j, &to), 1);
  CurveParam f;
  Point2 foot;
  ASSERT_TRUE(CurveNearestPointInRange(c->curve, &j, &f, &foot));
  KernelList* out = ListCreate();
  ASSERT_TRUE(RerouteJunction(before, after, c, &f, 1e-3, out));
  ASSERT_EQ(ListCount(out), 4);
  std::vector<Point2> ends;
  Point2 p, q;
  for (ListNode* n = ListFirst(out); n; n = n->next) {
    EdgeStartPoint(static_cast<KernelEdge*>(n->data), &p);
    if (!ends.empty()) {
      EXPECT_NEAR(p.x, ends.back().x, 1e-9);
      EXPECT_NEAR(p.y, ends.back().y, 1e-9);
    }
    EdgeEndPoint(static_cast<KernelEdge*>(n->data), &q);
    ends.push_back(q);
  }
  // The two middle edges lie on the circle: from the first crossing to
  // the foot, and from the foot to the second crossing.
  EXPECT_NEAR(ends[1].x, 10, 1e-9);
  EXPECT_NEAR(ends[1].y, 0, 1e-9);
  EXPECT_NEAR(std::hypot(ends[2].x, ends[2].y), 10, 1e-9);
  EXPECT_NEAR(ends[2].y, 0.2, 2e-3);
  EXPECT_NEAR(ends[3].x, to.x, 1e-12);
  EXPECT_NEAR(ends[3].y, to.y, 1e-12);
  for (ListNode* n : {ListFirst(out)->next, ListFirst(out)->next->next}) {
    Point2 m;
    ASSERT_TRUE(EdgeCurveMidPoint(static_cast<KernelEdge*>(ListNodeData(n)), &m));
    EXPECT_NEAR(std::hypot(m.x, m.y), 10, 1e-9);
  }
  ListDestroyWith(out, FreeEdgeData);
  FreeEdge(before);
  FreeEdge(after);
  FreeEdge(c);
}

// The junction (0, 0) of a V lies 0.05 from two edges of the other boundary:
// the bottom one, which neither edge of the V crosses even with the
// junction moved onto it, and then the right one, which the V's second edge
// crosses. The search goes on past the first edge and reroutes the junction
// along the second.
TEST_F(JunctionRerouting, SearchGoesOnPastAnEdgeThatCannotTakeTheJunction) {
  const Point2 top_left{-10, 5}, tip{0, 0}, top_right{10, 5};
  KernelEdge* before = NewEdge(nullptr, NewLineCurve(&top_left, &tip), 1);
  KernelEdge* after = NewEdge(nullptr, NewLineCurve(&tip, &top_right), 1);
  KernelList* other = ListOf(PolygonLoop({{-5, -0.05}, {0.05, -0.05}, {0.05, 5}}, false));
  KernelList* out = ListCreate();
  ASSERT_TRUE(SnapJunctionToCurves(before, after, other, 0.1, out));
  ASSERT_EQ(ListCount(out), 3);
  // The V's first edge, a stretch along x = 0.05, the V's second edge: in
  // a chain whose joints lie on that side.
  Point2 end, start;
  for (ListNode* n = ListFirst(out); n->next; n = n->next) {
    ASSERT_TRUE(EdgeEndPoint(static_cast<const KernelEdge*>(n->data), &end));
    ASSERT_TRUE(EdgeStartPoint(static_cast<const KernelEdge*>(n->next->data), &start));
    EXPECT_NEAR(end.x, start.x, 1e-9);
    EXPECT_NEAR(end.y, start.y, 1e-9);
    EXPECT_NEAR(end.x, 0.05, 1e-9);
  }
  ListDestroyWith(out, FreeEdgeData);
  ListDestroyWith(other, FreeLoopData);
  FreeEdge(before);
  FreeEdge(after);
}

}  // namespace
}  // namespace kernel
