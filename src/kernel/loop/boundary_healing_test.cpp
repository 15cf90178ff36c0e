#include "kernel/loop/boundary_healing.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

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

// Ends and junctions snapped through the box trees over the other boundary
// land exactly where the plain walk over its edges puts them: a wavy loop
// against a copy whose vertices are moved a little.
TEST(BoundaryHealing, BoxTreesSnapAsThePlainWalk) {
  const ScopedBaseTolerance tolerance(1e-6);
  const double tb = BaseTolerance();
  const test::Points exact = test::Wavy(2000);
  // Each vertex moved by up to 9 steps in x and 5 in y: some within the
  // snapping distance (100 base tolerances for ends, 10 for junctions),
  // some beyond it.
  auto moved = [&](double step) {
    test::Points out = exact;
    for (size_t i = 0; i < out.size(); ++i) {
      out[i].x += static_cast<double>(static_cast<int>(i * 7 % 19) - 9) * step;
      out[i].y += static_cast<double>(static_cast<int>(i * 5 % 11) - 5) * step;
    }
    return out;
  };
  KernelProfile* a = ProfileOf(test::PolygonLoop(exact));
  const auto* target = static_cast<const KernelLoop*>(ListFirstData(a->loops));
  auto ends = [](const KernelProfile* p) {
    std::vector<Point2> out;
    for (ListNode* n = ListFirst(static_cast<const KernelLoop*>(ListFirstData(p->loops))->edges); n; n = n->next) {
      Point2 s, e;
      EdgeStartPoint(static_cast<KernelEdge*>(n->data), &s);
      EdgeEndPoint(static_cast<KernelEdge*>(n->data), &e);
      out.push_back(s);
      out.push_back(e);
    }
    return out;
  };
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "edge ends" : "junctions");
    const test::Points start = moved(kind == 0 ? 13 * tb : 1.3 * tb);
    KernelProfile* tree = ProfileOf(test::PolygonLoop(start));
    KernelProfile* walk = ProfileOf(test::PolygonLoop(start));
    const std::vector<Point2> before = ends(walk);
    auto* walk_loop = static_cast<KernelLoop*>(ListFirstData(walk->loops));
    if (kind == 0) {
      SnapEdgeEndsToLoop(static_cast<KernelLoop*>(ListFirstData(tree->loops))->edges, target, 100 * tb);
      for (ListNode* n = ListFirst(walk_loop->edges); n; n = n->next)
        SnapEdgeEnds(static_cast<KernelEdge*>(n->data), target, 100 * tb);
    } else {
      SnapProfileJunctions(tree, a);
      for (ListNode* n = ListFirst(walk_loop->edges); n; n = n->next)
        SnapJunctionToLoops(static_cast<KernelEdge*>(n->prev ? n->prev->data : ListLastData(walk_loop->edges)),
                            static_cast<KernelEdge*>(n->data), a->loops, 10 * tb);
    }
    const std::vector<Point2> by_tree = ends(tree), by_walk = ends(walk);
    ASSERT_EQ(by_tree.size(), by_walk.size());
    size_t changed = 0;
    for (size_t i = 0; i < by_tree.size(); ++i) {
      EXPECT_EQ(by_tree[i].x, by_walk[i].x) << i;
      EXPECT_EQ(by_tree[i].y, by_walk[i].y) << i;
      if (by_walk[i].x != before[i].x || by_walk[i].y != before[i].y) ++changed;
    }
    // Some ends moved and some stayed, so both branches were taken.
    EXPECT_GT(changed, 0u);
    EXPECT_LT(changed, by_walk.size());
    FreeProfile(tree);
    FreeProfile(walk);
  }
  FreeProfile(a);
}

}  // namespace
}  // namespace kernel
