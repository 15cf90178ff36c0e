#include "kernel/loop/live_records_fixture.h"
#include "kernel/loop/loose_curves.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_nesting.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeAt(const KernelLoop* l, int i) {
  ListNode* n = ListFirst(l->edges);
  while (i-- > 0 && n) n = n->next;
  return n ? static_cast<KernelEdge*>(n->data) : nullptr;
}

KernelCurve* Line(double x0, double y0, double x1, double y1) {
  const Point2 a{x0, y0}, b{x1, y1};
  return NewLineCurve(&a, &b);
}

KernelList* Curves(std::initializer_list<KernelCurve*> cs) {
  KernelList* l = ListCreate();
  for (KernelCurve* c : cs) ListAppend(l, c);
  return l;
}

// The four lines of a square of side s at (x, y), counter-clockwise.
void AddSquare(KernelList* curves, double x, double y, double s) {
  ListAppend(curves, Line(x, y, x + s, y));
  ListAppend(curves, Line(x + s, y, x + s, y + s));
  ListAppend(curves, Line(x + s, y + s, x, y + s));
  ListAppend(curves, Line(x, y + s, x, y));
}

// Consecutive edges of the loop meet (end of one = start of the next).
void ExpectChained(const KernelLoop* l, double tol) {
  for (ListNode* n = ListFirst(l->edges); n && n->next; n = n->next) {
    Point2 e, s;
    ASSERT_TRUE(EdgeEndPoint(static_cast<KernelEdge*>(n->data), &e));
    ASSERT_TRUE(EdgeStartPoint(static_cast<KernelEdge*>(n->next->data), &s));
    EXPECT_NEAR(e.x, s.x, tol);
    EXPECT_NEAR(e.y, s.y, tol);
  }
}

using LooseCurves = test::LiveLoopRecords;

TEST_F(LooseCurves, SquareInMixedOrderAndSensesChainsIntoOneClosedLoop) {
  // Bottom, top (drawn backwards), left, right (drawn backwards).
  KernelList* curves = Curves({Line(0, 0, 10, 0), Line(0, 10, 10, 10), Line(0, 10, 0, 0), Line(10, 10, 10, 0)});
  KernelList* loops = LoopsFromCurves(nullptr, curves, nullptr, 0, 1e-6);
  ASSERT_NE(loops, nullptr);
  ASSERT_EQ(ListCount(loops), 1);
  const KernelLoop* l = static_cast<KernelLoop*>(ListFirstData(loops));
  EXPECT_TRUE(l->closed);
  ASSERT_EQ(ListCount(l->edges), 4);
  int reversed = 0;
  for (ListNode* n = ListFirst(l->edges); n; n = n->next)
    reversed += static_cast<KernelEdge*>(n->data)->direction == -1 ? 1 : 0;
  EXPECT_EQ(reversed, 2);
  ExpectChained(l, 1e-12);
  EXPECT_NEAR(LoopSignedArea(l), 100, 1e-9);  // counter-clockwise as chained
  EXPECT_EQ(ListCount(curves), 0);
  ListDestroyWith(loops, FreeLoopData);
  ListDestroy(curves);
}

TEST_F(LooseCurves, EndsTwiceTheToleranceApartGiveTwoOpenLoops) {
  const double d = 0.01;
  KernelList* curves = Curves({Line(0, 0, 10, 0), Line(10 + 2 * d, 0, 20, 5)});
  KernelList* loops = LoopsFromCurves(nullptr, curves, nullptr, 0, d);
  ASSERT_NE(loops, nullptr);
  ASSERT_EQ(ListCount(loops), 2);
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    EXPECT_FALSE(static_cast<KernelLoop*>(n->data)->closed);
    EXPECT_EQ(ListCount(static_cast<KernelLoop*>(n->data)->edges), 1);
  }
  ListDestroyWith(loops, FreeLoopData);
  // With give-back the open loops' curves return to the list instead.
  KernelList* again = Curves({Line(0, 0, 10, 0), Line(10 + 2 * d, 0, 20, 5)});
  loops = LoopsFromCurves(nullptr, again, nullptr, 1, d);
  ASSERT_NE(loops, nullptr);
  EXPECT_EQ(ListCount(loops), 0);
  EXPECT_EQ(ListCount(again), 2);
  ListDestroy(loops);
  ListDestroyWith(again, FreeCurveData);
  ListDestroy(curves);
}

TEST_F(LooseCurves, FullCircleBecomesOneClosedLoopOfTwoHalves) {
  const Point2 c{3, 4};
  KernelList* curves = Curves({NewCircleCurve(&c, 2)});
  KernelList* loops = LoopsFromCurves(nullptr, curves, nullptr, 0, 1e-6);
  ASSERT_NE(loops, nullptr);
  ASSERT_EQ(ListCount(loops), 1);
  const KernelLoop* l = static_cast<KernelLoop*>(ListFirstData(loops));
  EXPECT_TRUE(l->closed);
  EXPECT_EQ(ListCount(l->edges), 2);
  EXPECT_NEAR(std::fabs(LoopSignedArea(l)), kPi * 4, 1e-9);
  ListDestroyWith(loops, FreeLoopData);
  ListDestroy(curves);
}

TEST_F(LooseCurves, ChainEdgesUsesAReversedOpenChainWhole) {
  // The chain a -> b -> c, given as c, b, a.
  KernelList* curves = Curves({Line(2, 1, 3, 0), Line(1, 1, 2, 1), Line(0, 0, 1, 1)});
  KernelList* edges = EdgesFromCurves(curves, 0, nullptr);
  KernelList* out = ListCreate();
  EXPECT_EQ(ChainEdges(edges, 1e-6, out), 1);
  EXPECT_EQ(ListCount(edges), 0);
  ASSERT_EQ(ListCount(out), 3);
  Point2 s, e;
  EdgeStartPoint(static_cast<KernelEdge*>(ListFirstData(out)), &s);
  EdgeEndPoint(static_cast<KernelEdge*>(ListLastData(out)), &e);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(e.x, 3);
  // A stray edge far away stops the chain with 0 and stays in the list.
  KernelList* more = Curves({Line(0, 0, 1, 0), Line(50, 50, 51, 50)});
  KernelList* edges2 = EdgesFromCurves(more, 0, nullptr);
  KernelList* out2 = ListCreate();
  EXPECT_EQ(ChainEdges(edges2, 1e-6, out2), 0);
  EXPECT_EQ(ListCount(edges2), 1);
  ListDestroyWith(out, FreeEdgeData);
  ListDestroyWith(out2, FreeEdgeData);
  ListDestroyWith(edges2, FreeEdgeData);
  ListDestroy(edges);
  ListDestroy(curves);
  ListDestroy(more);
}

TEST_F(LooseCurves, JoinLoopGapsClosesInnerGapsOnceAndReportsTheLargest) {
  KernelList* edges = ListCreate();
  ListAppend(edges, NewEdge(nullptr, Line(0, 0, 10, 0), 1));
  ListAppend(edges, NewEdge(nullptr, Line(10, 0.001, 10, 10), 1));   // gap 0.001
  ListAppend(edges, NewEdge(nullptr, Line(9.99, 10, 0, 10), 1));     // gap 0.01
  KernelLoop* l = NewLoop(nullptr, edges);
  EXPECT_NEAR(JoinLoopGaps(l, 0.0001), 0.01, 1e-12);
  ExpectChained(l, 1e-9);
  EXPECT_FALSE(l->closed);  // the closing gap (10) is left alone
  EXPECT_TRUE(l->flags & kLoopGapsJoined);
  EXPECT_EQ(JoinLoopGaps(l, 0.0001), 0);
  FreeLoop(l);
}

TEST_F(LooseCurves, RotateToFlagChangeStartsAtTheFirstChangeOfMarks) {
  struct Case {
    std::vector<uint32_t> flags;
    uint32_t first_after;
  };
  const Case cases[] = {
      {{1, 2, 1}, 2},     // last and first share a bit: rotate to the 2
      {{1, 1, 2, 2}, 1},  // last and first differ: unchanged
      {{3, 3, 3}, 3},     // no change anywhere: unchanged
  };
  for (const Case& c : cases) {
    KernelList* edges = ListCreate();
    for (size_t i = 0; i < c.flags.size(); ++i) {
      KernelEdge* e = NewEdge(nullptr, Line(static_cast<double>(i), 0, static_cast<double>(i + 1), 0), 1);
      e->flags = c.flags[i];
      ListAppend(edges, e);
    }
    RotateToFlagChange(edges);
    EXPECT_EQ(static_cast<KernelEdge*>(ListFirstData(edges))->flags, c.first_after);
    EXPECT_EQ(ListCount(edges), static_cast<int32_t>(c.flags.size()));
    ListDestroyWith(edges, FreeEdgeData);
  }
}

TEST_F(LooseCurves, CloseLoopByTrimCutsOverlappingEndsAtTheirCrossing) {
  // An open triangle whose last edge runs past the first edge's start.
  KernelList* edges = ListCreate();
  ListAppend(edges, NewEdge(nullptr, Line(0.05, 0, 10, 0), 1));
  ListAppend(edges, NewEdge(nullptr, Line(10, 0, 0, 10), 1));
  ListAppend(edges, NewEdge(nullptr, Line(0, 10, 0, -0.05), 1));
  KernelLoop* l = NewLoop(nullptr, edges);
  ASSERT_FALSE(l->closed);
  EXPECT_FALSE(CloseLoopByTrim(l, 0.01));  // ends farther apart than the tolerance
  EXPECT_TRUE(CloseLoopByTrim(l, 0.2));
  EXPECT_TRUE(l->closed);
  Point2 s, e;
  LoopStartPoint(l, &s);
  LoopEndPoint(l, &e);
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(s.y, 0, 1e-12);
  EXPECT_NEAR(e.x, 0, 1e-12);
  EXPECT_NEAR(e.y, 0, 1e-12);
  FreeLoop(l);
}

// Each way an item can meet the loop's ends: where it goes, which way it
// runs, and which loop end moves to its far end; a loose curve and an edge
// are placed alike. The loop is one edge from (0,0) to (10,0).
TEST_F(LooseCurves, AttachedItemJoinsTheNearLoopEndAndMovesItToItsFarEnd) {
  struct Case {
    const char* what;
    Point2 a, b;  // the item as it runs
    bool in_front;
    Point2 loop_start, loop_end;
  };
  const Case cases[] = {
      {"start on the loop's end: appended as it runs", {10, 0}, {10, 5}, false, {0, 0}, {10, 5}},
      {"end on the loop's end: appended reversed", {10, 5}, {10, 0}, false, {0, 0}, {10, 5}},
      {"start on the loop's start: in front reversed", {0, 0}, {0, 5}, true, {0, 5}, {10, 0}},
      {"end on the loop's start: in front as it runs", {0, 5}, {0, 0}, true, {0, 5}, {10, 0}},
  };
  for (const bool as_edge : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(as_edge ? "edge, " : "curve, ") + c.what);
      KernelLoop* loop = NewLoop(nullptr, nullptr);
      ASSERT_NE(loop, nullptr);
      Point2 s{0, 0}, e{0, 0};
      ASSERT_NE(LoopAttachCurve(loop, Line(0, 0, 10, 0), &s, &e, nullptr, nullptr, kJoinUndecided, 1e-6), nullptr);
      KernelCurve* item = Line(c.a.x, c.a.y, c.b.x, c.b.y);
      KernelEdge* placed = nullptr;
      if (as_edge) {
        KernelEdge* edge = NewEdge(nullptr, item, 1);
        placed = LoopAttachEdge(loop, edge, &s, &e, nullptr, nullptr, kJoinUndecided, 1e-6);
        EXPECT_EQ(placed, edge);
      } else {
        placed = LoopAttachCurve(loop, item, &s, &e, nullptr, nullptr, kJoinUndecided, 1e-6);
      }
      ASSERT_NE(placed, nullptr);
      ASSERT_EQ(ListCount(loop->edges), 2);
      EXPECT_EQ(EdgeAt(loop, c.in_front ? 0 : 1), placed);
      ExpectChained(loop, 1e-12);
      Point2 ls, le;
      ASSERT_TRUE(LoopStartPoint(loop, &ls));
      ASSERT_TRUE(LoopEndPoint(loop, &le));
      for (const auto& [got, want] : {std::pair{s, c.loop_start}, std::pair{ls, c.loop_start},
                                      std::pair{e, c.loop_end}, std::pair{le, c.loop_end}}) {
        EXPECT_NEAR(got.x, want.x, 1e-12);
        EXPECT_NEAR(got.y, want.y, 1e-12);
      }
      FreeLoop(loop);
    }
}

TEST_F(LooseCurves, LoopsFromEdgesKeepMarksAndHandBackOpenChains) {
  KernelList* a = ListCreate();
  KernelList* b = ListCreate();
  ListAppend(a, Line(0, 0, 10, 0));
  ListAppend(a, Line(10, 10, 0, 10));
  ListAppend(a, Line(0, 10, 0, 0));
  ListAppend(b, Line(10, 0, 10, 10));
  ListAppend(b, Line(30, 0, 40, 0));  // alone: an open chain
  KernelList* edges = EdgesFromCurves(b, 2, EdgesFromCurves(a, 1, nullptr));
  ASSERT_EQ(ListCount(edges), 5);
  KernelList* loops = LoopsFromEdges(nullptr, edges, 1e-6);
  ASSERT_EQ(ListCount(loops), 1);
  const KernelLoop* l = static_cast<KernelLoop*>(ListFirstData(loops));
  EXPECT_TRUE(l->closed);
  uint32_t seen = 0;
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) seen |= static_cast<KernelEdge*>(n->data)->flags;
  EXPECT_EQ(seen, 3u);
  // The loop does not start inside the run of set-1 edges.
  EXPECT_EQ(EdgeAt(l, 0)->flags & static_cast<KernelEdge*>(ListLastData(l->edges))->flags, 0u);
  ASSERT_EQ(ListCount(edges), 1);
  EXPECT_EQ(static_cast<KernelEdge*>(ListFirstData(edges))->loop, nullptr);
  ListDestroyWith(edges, FreeEdgeData);
  ListDestroyWith(loops, FreeLoopData);
  ListDestroy(a);
  ListDestroy(b);
}

TEST_F(LooseCurves, BadInputGivesNothingAndKeepsTheCurves) {
  KernelList* empty = ListCreate();
  KernelList* loops = LoopsFromCurves(nullptr, empty, nullptr, 0, 1e-6);
  ASSERT_NE(loops, nullptr);
  EXPECT_EQ(ListCount(loops), 0);
  ListDestroy(loops);
  EXPECT_EQ(ProfilesFromCurves(empty, nullptr, 1e-6, nullptr), nullptr);
  EXPECT_EQ(ProfileFromCurves(empty, nullptr, 1e-6), nullptr);
  EXPECT_EQ(LoopsFromCurves(nullptr, nullptr, nullptr, 0, 1e-6), nullptr);
  // A first curve that is not in the list is ignored, not attached twice.
  KernelCurve* stranger = Line(0, 0, 1, 0);
  KernelList* curves = Curves({Line(5, 5, 6, 5)});
  loops = LoopsFromCurves(nullptr, curves, stranger, 0, 1e-6);
  ASSERT_EQ(ListCount(loops), 1);
  EXPECT_EQ(EdgeAt(static_cast<KernelLoop*>(ListFirstData(loops)), 0)->curve->box.xmin, 5);
  ListDestroyWith(loops, FreeLoopData);
  FreeCurve(stranger);
  ListDestroy(curves);
  ListDestroy(empty);
}

// Profiles from loose curves.

struct ProfileShape {
  double xmax;
  double area;
  int loops;
};

std::vector<ProfileShape> ShapesOf(const KernelList* profiles) {
  std::vector<ProfileShape> out;
  for (ListNode* n = ListFirst(profiles); n; n = n->next) {
    const auto* p = static_cast<const KernelProfile*>(n->data);
    const auto* outer = static_cast<const KernelLoop*>(ListFirstData(p->loops));
    // Outer loop counter-clockwise, islands clockwise.
    EXPECT_EQ(LoopOrientation(outer), 0);
    for (ListNode* m = ListFirst(p->loops)->next; m; m = m->next)
      EXPECT_EQ(LoopOrientation(static_cast<const KernelLoop*>(m->data)), 1);
    out.push_back({outer->box.xmax, LoopListArea(p->loops), ListCount(p->loops)});
  }
  return out;
}

TEST_F(LooseCurves, ProfilesNestByContainment) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> squares;  // x, y, side
    std::vector<ProfileShape> expected;
  };
  const Case cases[] = {
      {"three nested squares", {{0, 0, 10}, {2, 2, 6}, {4, 4, 2}}, {{10, 100 - 36, 2}, {6, 4, 1}}},
      {"two separate squares", {{0, 0, 4}, {10, 0, 5}}, {{15, 25, 1}, {4, 16, 1}}},
      {"square with two islands", {{3, 3, 1}, {0, 0, 10}, {6, 6, 2}}, {{10, 100 - 1 - 4, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelList* curves = ListCreate();
    for (const auto& s : c.squares) AddSquare(curves, s[0], s[1], s[2]);
    KernelList* profiles = ProfilesFromCurves(curves, nullptr, 1e-6, nullptr);
    ASSERT_NE(profiles, nullptr);
    const auto got = ShapesOf(profiles);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].xmax, c.expected[i].xmax, 1e-12);
      EXPECT_NEAR(got[i].area, c.expected[i].area, 1e-9);
      EXPECT_EQ(got[i].loops, c.expected[i].loops);
    }
    EXPECT_EQ(ListCount(curves), 0);
    ListDestroyWith(profiles, [](void* p) { FreeProfile(static_cast<KernelProfile*>(p)); });
    ListDestroy(curves);
  }
}

TEST_F(LooseCurves, CircleTouchingTheSquaresRightSideIsItsIsland) {
  KernelList* curves = ListCreate();
  AddSquare(curves, 0, 0, 10);
  const Point2 c{7, 5};
  ListAppend(curves, NewCircleCurve(&c, 3));  // reaches x = 10 too
  KernelList* profiles = ProfilesFromCurves(curves, nullptr, 1e-6, nullptr);
  ASSERT_NE(profiles, nullptr);
  const auto got = ShapesOf(profiles);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].loops, 2);
  EXPECT_NEAR(got[0].area, 100 - 9 * kPi, 1e-9);
  ListDestroyWith(profiles, [](void* p) { FreeProfile(static_cast<KernelProfile*>(p)); });
  ListDestroy(curves);
}

TEST_F(LooseCurves, OpenChainsTakeNoPartAndTheirCurvesComeBack) {
  KernelList* curves = ListCreate();
  AddSquare(curves, 0, 0, 10);
  ListAppend(curves, Line(20, 0, 25, 3));
  ListAppend(curves, Line(25, 3, 30, 0));
  KernelList* profiles = ProfilesFromCurves(curves, nullptr, 1e-6, nullptr);
  ASSERT_NE(profiles, nullptr);
  const auto got = ShapesOf(profiles);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].area, 100, 1e-9);
  EXPECT_EQ(ListCount(curves), 2);  // the open chain's two lines
  ListDestroyWith(profiles, [](void* p) { FreeProfile(static_cast<KernelProfile*>(p)); });
  ListDestroyWith(curves, FreeCurveData);
}

TEST_F(LooseCurves, SingleProfileKeepsTheRightmostSquareAndReturnsTheOther) {
  KernelList* curves = ListCreate();
  AddSquare(curves, 0, 0, 4);
  AddSquare(curves, 10, 0, 5);
  KernelProfile* p = ProfileFromCurves(curves, nullptr, 1e-6);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(ListCount(p->loops), 1);
  const auto* outer = static_cast<const KernelLoop*>(ListFirstData(p->loops));
  EXPECT_EQ(outer->box.xmax, 15);
  EXPECT_EQ(LoopOrientation(outer), 0);
  ASSERT_EQ(ListCount(curves), 4);
  for (ListNode* n = ListFirst(curves); n; n = n->next)
    EXPECT_LE(static_cast<KernelCurve*>(n->data)->box.xmax, 4);
  FreeProfile(p);
  ListDestroyWith(curves, FreeCurveData);
}

TEST_F(LooseCurves, TwoCurveSetsKeepTheirMarksAndSplitBack) {
  // A square whose right side comes from the second set, and a stray line
  // of each set that closes nothing.
  KernelList* a = ListCreate();
  KernelList* b = ListCreate();
  ListAppend(a, Line(0, 0, 10, 0));
  ListAppend(a, Line(10, 10, 0, 10));
  ListAppend(a, Line(0, 10, 0, 0));
  ListAppend(a, Line(50, 0, 60, 0));
  ListAppend(b, Line(10, 10, 10, 0));
  ListAppend(b, Line(50, 50, 60, 60));
  KernelList* profiles = ProfilesFromTwoCurveSets(a, 1, b, 2, 1e-6, nullptr);
  ASSERT_NE(profiles, nullptr);
  ASSERT_EQ(ListCount(profiles), 1);
  const auto* p = static_cast<const KernelProfile*>(ListFirstData(profiles));
  const auto* l = static_cast<const KernelLoop*>(ListFirstData(p->loops));
  EXPECT_NEAR(LoopSignedArea(l), 100, 1e-9);
  int marked2 = 0;
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) marked2 += static_cast<KernelEdge*>(n->data)->flags == 2;
  EXPECT_EQ(marked2, 1);
  // The stray lines are back in the lists of their sets.
  ASSERT_EQ(ListCount(a), 1);
  ASSERT_EQ(ListCount(b), 1);
  EXPECT_EQ(static_cast<KernelCurve*>(ListFirstData(a))->box.xmin, 50);
  EXPECT_EQ(static_cast<KernelCurve*>(ListFirstData(b))->box.ymin, 50);

  KernelLoop *outer = nullptr, *island = nullptr;
  SplitLoopByMark2(l, &outer, &island);
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(island, nullptr);
  EXPECT_EQ(ListCount(outer->edges), 3);
  EXPECT_EQ(ListCount(island->edges), 1);
  EXPECT_EQ(outer->flags, 1u);
  EXPECT_EQ(island->flags, 2u);
  ExpectChained(outer, 1e-12);
  FreeLoop(outer);
  FreeLoop(island);
  ListDestroyWith(profiles, [](void* q) { FreeProfile(static_cast<KernelProfile*>(q)); });
  ListDestroyWith(a, FreeCurveData);
  ListDestroyWith(b, FreeCurveData);
}

}  // namespace
}  // namespace kernel
