#include "kernel/boundary_healing.h"

#include <gtest/gtest.h>

#include "kernel/curve_eval.h"
#include "kernel/curve_query.h"
#include "kernel/kernel_curve.h"
#include "kernel/test_shapes.h"
#include "kernel/tolerances.h"

namespace kernel {
namespace {

KernelProfile* ProfileOf(KernelLoop* l) {
  KernelList* loops = ListCreate();
  ListAppend(loops, l);
  return NewProfile(loops);
}

TEST(BoundaryHealing, ShortEdgesGoAndTheirNeighboursMeet) {
  const ScopedBaseTolerance tolerance(1e-6);
  const double tb = BaseTolerance();
  struct Case {
    double length;
    int edges;
  };
  for (const Case& c : {Case{50 * tb, 4}, Case{150 * tb, 5}}) {
    KernelList* loops = ListCreate();
    ListAppend(loops, test::PolygonLoop({{0, 0}, {10, 0}, {10, c.length}, {10, 10}, {0, 10}}));
    RemoveShortEdges(&loops);
    const auto* l = static_cast<const KernelLoop*>(ListFirstData(loops));
    EXPECT_EQ(ListCount(l->edges), c.edges);
    EXPECT_TRUE(l->closed);
    for (ListNode* n = ListFirst(l->edges); n && n->next; n = n->next) {
      Point2 e, s;
      EdgeEndPoint(static_cast<KernelEdge*>(n->data), &e);
      EdgeStartPoint(static_cast<KernelEdge*>(n->next->data), &s);
      EXPECT_NEAR(Point2Distance(&e, &s), 0, 1e-12);
    }
    ListDestroyWith(loops, FreeLoopData);
  }
}

TEST(BoundaryHealing, JunctionNearAVertexOfTheOtherProfileMovesOntoIt) {
  const ScopedBaseTolerance tolerance(1e-6);
  const double tb = BaseTolerance();
  struct Case {
    double dx, dy;
    bool moves;
  };
  for (const Case& c : {Case{3 * tb, 4 * tb, true}, Case{9 * tb, 12 * tb, false}}) {
    KernelProfile* a = ProfileOf(test::PolygonLoop(test::Rect(0, 0, 10, 10)));
    const Point2 v{10 + c.dx, 10 + c.dy};
    KernelProfile* b = ProfileOf(test::PolygonLoop(test::Rect(v.x, v.y, 20, 20)));
    SnapProfileJunctions(a, b);
    // The junction at (10, 10): end of the right side, start of the top.
    const auto* l = static_cast<const KernelLoop*>(ListFirstData(a->loops));
    Point2 end, start;
    EdgeEndPoint(static_cast<KernelEdge*>(ListFirst(l->edges)->next->data), &end);
    EdgeStartPoint(static_cast<KernelEdge*>(ListFirst(l->edges)->next->next->data), &start);
    const Point2 expected = c.moves ? v : Point2{10, 10};
    EXPECT_NEAR(Point2Distance(&end, &expected), 0, 1e-12);
    EXPECT_NEAR(Point2Distance(&start, &expected), 0, 1e-12);
    FreeProfile(a);
    FreeProfile(b);
  }
}

TEST(BoundaryHealing, SnappedArcStaysAnArcThroughItsOldMiddle) {
  for (const int32_t direction : {1, -1}) {
    const Point2 s{0, 0}, e{10, 0};
    KernelEdge* edge = NewEdge(nullptr, NewArcCurveByBulge(&s, &e, 0.4), direction);
    Point2 mid, old_start;
    CurveMidPoint(edge->curve, &mid);
    EdgeStartPoint(edge, &old_start);
    const Point2 target{10.01, 0.02};
    ASSERT_TRUE(MoveEdgeEnd(edge, &target));
    EXPECT_EQ(edge->curve->kind, kCurveArc);
    Point2 now_end, now_start, foot;
    CurveParam q;
    EdgeEndPoint(edge, &now_end);
    EdgeStartPoint(edge, &now_start);
    EXPECT_NEAR(Point2Distance(&now_end, &target), 0, 1e-9);
    EXPECT_NEAR(Point2Distance(&now_start, &old_start), 0, 1e-9);
    ASSERT_TRUE(CurveNearestPointInRange(edge->curve, &mid, &q, &foot));
    EXPECT_NEAR(Point2Distance(&foot, &mid), 0, 1e-9);
    FreeEdge(edge);
  }
}

}  // namespace
}  // namespace kernel
