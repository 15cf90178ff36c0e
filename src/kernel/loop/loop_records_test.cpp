#include "kernel/loop/loop_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

TEST(LoopRecords, EmptyLoopIsValidOpenAndBoxless) {
  KernelLoop* loop = NewLoop(nullptr, nullptr);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->closed, 0);
  EXPECT_EQ(ListCount(loop->edges), 0);
  EXPECT_EQ(LoopOrientation(loop), 2);
  Point2 p;
  EXPECT_FALSE(LoopStartPoint(loop, &p));
  FreeLoop(loop);
}

// The closing gap against the coarse tolerance: half of it closes the loop,
// twice it leaves the loop open.
class ClosingGap : public ::testing::TestWithParam<std::pair<double, int>> {};

TEST_P(ClosingGap, DecidesTheClosedFlag) {
  const auto [gap_in_coarse, closed] = GetParam();
  const double gap = gap_in_coarse * CoarseTolerance();
  KernelLoop* loop = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {gap, 0}}, false);
  EXPECT_EQ(loop->closed, closed);
  FreeLoop(loop);
}

INSTANTIATE_TEST_SUITE_P(Gaps, ClosingGap, ::testing::Values(std::pair{0.5, 1}, std::pair{2.0, 0}),
                         [](const auto& info) { return info.param.second ? "HalfCoarseCloses" : "TwiceCoarseOpen"; });

// Settling a loop's closing at once (its ends worked out one time) does what
// the closed test and then the closing within a distance do: ends within
// the coarse tolerance close as they are, a gap within the distance is
// joined, a wider one stays open.
TEST(LoopRecords, SettledClosingIsTheClosedTestThenTheClosingWithin) {
  const double close = 10 * CoarseTolerance();
  for (const double gap : {0.5 * CoarseTolerance(), 5 * CoarseTolerance(), 20 * CoarseTolerance()}) {
    const test::Points pts{{0, 0}, {10, 0}, {10, 10}, {gap, 0}};
    KernelLoop* stepwise = PolygonLoop(pts, false);
    LoopIsClosed(stepwise);
    CloseLoopWithin(stepwise, close);
    KernelLoop* settled = PolygonLoop(pts, false);
    SettleLoopClosure(settled, close);
    KernelLoop* made = PolygonLoop(pts, false);
    KernelList* edges = made->edges;
    made->edges = ListCreate();
    KernelLoop* closing = NewLoopClosingWithin(nullptr, edges, close);
    EXPECT_EQ(stepwise->closed, gap < 10 * CoarseTolerance() ? 1 : 0) << gap;
    for (const KernelLoop* l : {settled, closing}) {
      EXPECT_EQ(l->closed, stepwise->closed) << gap;
      Point2 a, b, c, d;
      ASSERT_TRUE(LoopStartPoint(stepwise, &a) && LoopStartPoint(l, &b));
      ASSERT_TRUE(LoopEndPoint(stepwise, &c) && LoopEndPoint(l, &d));
      EXPECT_TRUE(a.x == b.x && a.y == b.y && c.x == d.x && c.y == d.y) << gap;
      EXPECT_TRUE(stepwise->box.xmin == l->box.xmin && stepwise->box.xmax == l->box.xmax) << gap;
    }
    for (KernelLoop* l : {stepwise, settled, made, closing}) FreeLoop(l);
  }
}

// A run taken from edges out of order (some turned round, some joining at
// the front) chains end to start, stops at a gap, and reports the ends the
// loop of its edges has, to the bit.
TEST(LoopRecords, EdgeRunsChainAndReportTheirEnds) {
  const std::vector<Point2> pts{{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 5}};
  auto line = [&pts](size_t i, bool turned) {
    const Point2& a = pts[turned ? i + 1 : i];
    const Point2& b = pts[turned ? i : i + 1];
    return NewEdge(nullptr, i % 2 ? NewArcCurveByBulge(&a, &b, 0.2) : NewLineCurve(&a, &b), 1);
  };
  KernelList* edges = ListCreate();
  ListAppend(edges, line(1, false));
  ListAppend(edges, line(3, true));
  ListAppend(edges, line(0, false));
  ListAppend(edges, line(2, true));
  const Point2 far{100, 100}, farther{110, 100};
  ListAppend(edges, NewEdge(nullptr, NewLineCurve(&far, &farther), 1));
  KernelList* run = ListCreate();
  Point2 start, end;
  EXPECT_FALSE(TakeEdgeRun(edges, CoarseTolerance(), run, &start, &end));
  EXPECT_EQ(ListCount(run), 4);
  EXPECT_EQ(ListCount(edges), 1);
  KernelLoop* loop = NewLoop(nullptr, run);
  Point2 s, e;
  ASSERT_TRUE(LoopStartPoint(loop, &s) && LoopEndPoint(loop, &e));
  EXPECT_TRUE(start.x == s.x && start.y == s.y && end.x == e.x && end.y == e.y);
  EXPECT_TRUE(Point2Equal(&s, &pts.front()) || Point2Equal(&s, &pts.back()));
  FreeLoop(loop);
  ListDestroyWith(edges, FreeEdgeData);
}

TEST(LoopRecords, CopiesPointToTheFirstSource) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 1, 1));
  KernelEdge* e = LoopFirstEdge(loop);
  KernelEdge* copy = CopyEdge(e);
  KernelEdge* copy2 = CopyEdge(copy);
  EXPECT_EQ(copy->source, e);
  EXPECT_EQ(copy2->source, e);
  EXPECT_EQ(copy2->paired, nullptr);
  KernelLoop* c1 = CopyLoop(loop);
  KernelLoop* c2 = CopyLoop(c1);
  EXPECT_EQ(c2->parent, loop);
  EXPECT_EQ(LoopFirstEdge(c2)->source, e);
  KernelLoop* middle = CopyLoop(loop, NextEdge(e), NextEdge(NextEdge(e)));
  EXPECT_EQ(ListCount(middle->edges), 2);
  EXPECT_EQ(middle->closed, 0);
  FreeEdge(copy);
  FreeEdge(copy2);
  for (KernelLoop* l : {loop, c1, c2, middle}) FreeLoop(l);
}

TEST(LoopRecords, ProfileFreesItsLoopsAndTheShellDoesNot) {
  const int32_t loops = LoopLiveCount(), edges = EdgeLiveCount();
  KernelLoop* outer = PolygonLoop(Rect(0, 0, 10, 10));
  KernelLoop* island = PolygonLoop(Rect(2, 2, 4, 4, false));
  KernelList* list = ListCreate();
  ListAppend(list, outer);
  ListAppend(list, island);
  KernelProfile* shell = NewProfile(list);
  FreeProfileShell(shell);
  EXPECT_EQ(LoopLiveCount(), loops + 2);
  KernelProfile* p = ProfileOfLoop(outer);
  ListAppend(p->loops, island);
  KernelProfile* copy = CopyProfile(p);
  EXPECT_EQ(copy->origin, p);
  EXPECT_EQ(static_cast<KernelLoop*>(ListFirstData(copy->loops))->owner, copy);
  FreeProfile(p);
  FreeProfile(copy);
  EXPECT_EQ(LoopLiveCount(), loops);
  EXPECT_EQ(EdgeLiveCount(), edges);
}

TEST(LoopRecords, JoinLoopsMeetsTheEndsAndTakesTheEdges) {
  KernelLoop* a = PolygonLoop({{0, 0}, {10, 0}, {10, 10}}, false);
  // b starts a hair away from a's end.
  KernelLoop* b = PolygonLoop({{10, 10 + 1e-7}, {0, 10}, {0, 0}}, false);
  KernelEdge* a_last = LoopLastEdge(a);
  EXPECT_NEAR(JoinEdgeEnds(a_last, LoopFirstEdge(b)), 1e-7, 1e-12);
  JoinLoops(a, b);
  EXPECT_EQ(ListCount(a->edges), 4);
  EXPECT_EQ(ListCount(b->edges), 0);
  EXPECT_EQ(a->closed, 1);
  EXPECT_EQ(LoopLastEdge(a)->loop, a);
  EXPECT_NEAR(LoopSignedArea(a), 100, 1e-5);
  Point2 e, s;
  ASSERT_TRUE(EdgeEndPoint(a_last, &e));
  ASSERT_TRUE(EdgeStartPoint(NextEdge(a_last), &s));
  EXPECT_TRUE(Point2Equal(&e, &s));
  FreeLoop(a);
  FreeLoop(b);
}

}  // namespace
}  // namespace kernel
