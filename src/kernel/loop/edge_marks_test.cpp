#include "kernel/loop/edge_marks.h"

#include <gtest/gtest.h>

#include "kernel/loop/edge_ranges.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

TEST(EdgeMarks, BoundaryMarksSwapTheTwoBitsAndKeepTheOthers) {
  KernelList* loops = ListCreate();
  ListAppend(loops, test::PolygonLoop(test::Rect(0, 0, 4, 4)));
  KernelProfile* p = NewProfile(loops);
  for (ListNode* n = ListFirst(static_cast<KernelLoop*>(ListFirstData(p->loops))->edges); n; n = n->next)
    static_cast<KernelEdge*>(n->data)->flags = kEdgeIsland | 0x200;
  MarkOuterBoundary(p);
  const KernelLoop* l = static_cast<KernelLoop*>(ListFirstData(p->loops));
  for (ListNode* n = ListFirst(l->edges); n; n = n->next)
    EXPECT_EQ(static_cast<KernelEdge*>(n->data)->flags, kEdgeOuter | 0x200u);
  MarkIslandBoundary(p);
  EXPECT_EQ(FirstEdgeMarked(l, kEdgeOuter), nullptr);
  EXPECT_EQ(FirstEdgeMarked(l, kEdgeIsland), LoopFirstEdge(l));
  KernelList* list = p->loops;
  ClearEdgeFlags(&list);
  EXPECT_EQ(FindEdgeWithFlagsInLoops(&list, 0xFFFFFFFFu), nullptr);
  SetEdgeFlagsInLoops(&list, 4);
  EXPECT_EQ(FindEdgeWithFlagsInLoops(&list, 4), LoopFirstEdge(l));
  FreeProfile(p);
}

TEST(EdgeMarks, CopyOfACopyIsFoundThroughItsFirstSource) {
  KernelLoop* source = test::PolygonLoop(test::Rect(0, 0, 4, 4));
  KernelEdge* original = LoopFirstEdge(source);
  KernelEdge* copy = CopyEdge(original);
  KernelEdge* copy2 = CopyEdge(copy);
  KernelList* edges = ListCreate();
  const Point2 p0{9, 9}, p1{10, 9};
  ListAppend(edges, NewEdge(nullptr, NewLineCurve(&p0, &p1), 1));
  ListAppend(edges, copy2);
  KernelLoop* holder = NewLoop(nullptr, edges);
  EXPECT_EQ(FindCopyOfEdge(original, holder), copy2);
  // Not found: the edge's own origin.
  EXPECT_EQ(FindCopyOfEdge(copy, source), original);
  EXPECT_EQ(FindCopyOfEdge(original, source), nullptr);
  FreeEdge(copy);
  FreeLoop(holder);
  FreeLoop(source);
}

TEST(EdgeMarks, InnerLoopOfTwoNestedSquares) {
  KernelLoop* big = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  KernelLoop* small = test::PolygonLoop(test::Rect(2, 2, 4, 4));
  KernelLoop* apart = test::PolygonLoop(test::Rect(20, 0, 22, 2));
  EXPECT_EQ(InnerLoopOf(small, big), small);
  EXPECT_EQ(InnerLoopOf(big, small), small);
  EXPECT_EQ(InnerLoopOf(big, apart), nullptr);
  FreeLoop(big);
  FreeLoop(small);
  FreeLoop(apart);
}

TEST(EdgeRanges, CopiesAndSeamSplits) {
  const ScopedBaseTolerance tolerance(1e-9);
  const double tb = BaseTolerance();
  KernelLoop* l = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  KernelEdge* e = LoopFirstEdge(l);
  const CurveParam a{0.5, 0}, b{0.5 + 0.5 * tb, 0}, c{0.75, 0};
  EXPECT_EQ(CopyEdgeRange(e, &a, &b), nullptr);
  KernelEdge* piece = CopyEdgeRange(e, &a, &c);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->curve->start.t, 0.5);
  EXPECT_EQ(piece->curve->end.t, 0.75);
  FreeEdge(piece);
  // A reversed edge takes its start from the curve's end parameter.
  e->direction = -1;
  ASSERT_TRUE(SetEdgeRange(e, &c, &a));
  EXPECT_EQ(e->curve->start.t, 0.5);
  EXPECT_EQ(e->curve->end.t, 0.75);
  EXPECT_FALSE(SetEdgeRange(e, &a, &c));  // reversed range: unchanged
  FreeLoop(l);

  // Half circle 1.5..2 of a full circle asked for 1.8..0.3: over the seam.
  const Point2 centre{0, 0};
  KernelCurve* circle = NewCircleCurve(&centre, 1);
  SetCurveRangeT(circle, 1.5, 2);
  KernelEdge* arc = NewEdge(nullptr, circle, 1);
  const CurveParam from{1.8, 1}, to{0.3, 0};
  KernelEdge* rest = CopyEdgeRangeWrap(arc, &from, &to);
  ASSERT_NE(rest, nullptr);
  ASSERT_NE(rest, arc);
  EXPECT_EQ(arc->curve->start.t, 0);
  EXPECT_EQ(arc->curve->end.t, 0.3);
  EXPECT_EQ(rest->curve->start.t, 1.8);
  EXPECT_EQ(rest->curve->end.t, 2);
  FreeEdge(rest);
  FreeEdge(arc);
}

TEST(EdgeRanges, TrimLoopEnds) {
  const ScopedBaseTolerance tolerance(1e-9);
  // Four edges of an open chain trimmed to 0.5 on the second and 0.25 on the third.
  KernelLoop* l = test::PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false);
  ASSERT_EQ(ListCount(l->edges), 4);
  KernelEdge* second = static_cast<KernelEdge*>(ListFirst(l->edges)->next->data);
  KernelEdge* third = static_cast<KernelEdge*>(ListFirst(l->edges)->next->next->data);
  const CurveParam from{0.5, 1}, to{0.25, 1};
  EXPECT_FALSE(TrimLoopEnds(l, second, &from, third, &to));
  ASSERT_EQ(ListCount(l->edges), 2);
  Point2 s, e;
  LoopStartPoint(l, &s);
  LoopEndPoint(l, &e);
  EXPECT_NEAR(s.y, 5, 1e-12);
  EXPECT_NEAR(e.x, 7.5, 1e-12);
  FreeLoop(l);
  // A one-edge loop left shorter than the base tolerance loses its edge.
  KernelLoop* one = test::PolygonLoop({{0, 0}, {1, 0}}, false);
  const CurveParam p{0.5, 1}, q{0.5 + 1e-10, 1};
  EXPECT_FALSE(TrimLoopEnds(one, nullptr, &p, nullptr, &q));
  EXPECT_EQ(ListCount(one->edges), 0);
  FreeLoop(one);
}

}  // namespace
}  // namespace kernel
