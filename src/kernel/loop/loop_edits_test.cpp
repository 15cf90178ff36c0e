#include "kernel/loop/loop_edits.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

void ExpectFollowing(const KernelList* pieces, const Point2& start, const Point2& end) {
  Point2 p = start;
  for (ListNode* n = ListFirst(pieces); n; n = n->next) {
    Point2 s, e;
    ASSERT_TRUE(EdgeStartPoint(static_cast<KernelEdge*>(n->data), &s));
    ASSERT_TRUE(EdgeEndPoint(static_cast<KernelEdge*>(n->data), &e));
    EXPECT_NEAR(Point2Distance(&s, &p), 0, 1e-9);
    p = e;
  }
  EXPECT_NEAR(Point2Distance(&p, &end), 0, 1e-9);
}

TEST(LoopEdits, EdgesSplitWhereTheyTurnBackAlongTheAxis) {
  const Point2 c{0, 0};
  struct Case {
    const char* name;
    KernelCurve* curve;
    int32_t direction;
    int axis;
    int pieces;  // 0: not split
  };
  const Case cases[] = {
      {"full circle along x", NewCircleCurve(&c, 2), 1, 0, 2},
      {"quarter arc, monotone in x", NewArcCurve(&c, 2, 0, kPi / 2, 1), 1, 0, 0},
      {"reversed arc with two y extremes", NewArcCurve(&c, 2, 0.2, 2 * kPi - 0.4, 1), -1, 1, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    KernelEdge* e = NewEdge(nullptr, k.curve, k.direction);
    KernelList* pieces = SplitEdgeAtExtremes(e, k.axis);
    if (k.pieces == 0) {
      EXPECT_EQ(pieces, nullptr);
    } else {
      ASSERT_NE(pieces, nullptr);
      ASSERT_EQ(ListCount(pieces), k.pieces);
      Point2 s, t;
      EdgeStartPoint(e, &s);
      EdgeEndPoint(e, &t);
      ExpectFollowing(pieces, s, t);
      if (k.axis == 0) {  // the circle's halves meet at its leftmost point
        Point2 m;
        EdgeEndPoint(static_cast<KernelEdge*>(ListFirstData(pieces)), &m);
        EXPECT_NEAR(m.x, -2, 1e-12);
      }
      ListDestroyWith(pieces, FreeEdgeData);
    }
    FreeEdge(e);
  }
}

TEST(LoopEdits, CollinearLinesMergeButNotAcrossOuterAndIsland) {
  const test::Points pts{{0, 0}, {3, 0}, {7, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    uint32_t middle_flag;
    int edges;
  };
  for (const Case& k : {Case{kEdgeOuter, 4}, Case{kEdgeIsland, 6}}) {
    KernelList* loops = ListCreate();
    KernelLoop* l = test::PolygonLoop(pts);
    for (ListNode* n = ListFirst(l->edges); n; n = n->next) static_cast<KernelEdge*>(n->data)->flags = kEdgeOuter;
    static_cast<KernelEdge*>(ListFirst(l->edges)->next->data)->flags = k.middle_flag;
    ListAppend(loops, l);
    KernelProfile* p = NewProfile(loops);
    MergeCollinearLinesInProfile(p);
    EXPECT_EQ(ListCount(l->edges), k.edges);
    EXPECT_NEAR(LoopSignedArea(l), 100, 1e-9);
    FreeProfile(p);
  }
}

TEST(LoopEdits, RoundedCornersAndARadiusTooLarge) {
  KernelLoop* l = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  EXPECT_TRUE(RoundLoopCorners(l, 2));
  EXPECT_EQ(ListCount(l->edges), 8);
  EXPECT_NEAR(LoopSignedArea(l), 100 - (4 - kPi) * 4, 1e-6);
  FreeLoop(l);
  KernelLoop* m = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  EXPECT_FALSE(RoundLoopCorners(m, 6));
  FreeLoop(m);
}

TEST(LoopEdits, ExtendOpenLoopAddsLeadsAlongTheEndTangents) {
  KernelLoop* l = test::PolygonLoop({{0, 0}, {10, 0}}, false);
  ASSERT_TRUE(ExtendOpenLoop(l, 2));
  ASSERT_EQ(ListCount(l->edges), 3);
  Point2 s, e;
  LoopStartPoint(l, &s);
  LoopEndPoint(l, &e);
  EXPECT_NEAR(s.x, -2, 1e-12);
  EXPECT_NEAR(e.x, 12, 1e-12);
  FreeLoop(l);
  KernelLoop* closed = test::PolygonLoop(test::Rect(0, 0, 1, 1));
  EXPECT_FALSE(ExtendOpenLoop(closed, 2));
  EXPECT_EQ(ListCount(closed->edges), 4);
  FreeLoop(closed);
}

TEST(LoopEdits, SlotRightmostPointAndNearestOrder) {
  const Point2 p{0, 0}, q{10, 0};
  KernelLoop* slot = SlotAroundSegment(&p, &q, 1);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->closed);
  EXPECT_NEAR(LoopSignedArea(slot), 20 + kPi, 1e-9);
  EdgePosition at{};
  EXPECT_NEAR(LoopRightmostPoint(slot, &at), 11, 1e-12);
  EXPECT_EQ(at.edge->curve->kind, kCurveArc);
  FreeLoop(slot);

  KernelList* loops = ListCreate();
  ListAppend(loops, test::PolygonLoop({{20, 0}, {30, 0}}, false));
  ListAppend(loops, test::PolygonLoop({{11, 0}, {19, 0}}, false));
  ListAppend(loops, test::PolygonLoop({{0, 0}, {10, 0}}, false));
  const Point2 origin{0, 0};
  OrderLoopsByNearestEnds(loops, &origin);
  double last = -1;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    Point2 s;
    LoopStartPoint(static_cast<KernelLoop*>(n->data), &s);
    EXPECT_GT(s.x, last);
    last = s.x;
  }
  ListDestroyWith(loops, FreeLoopData);
}

}  // namespace
}  // namespace kernel
