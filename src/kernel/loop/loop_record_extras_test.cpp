#include "kernel/loop/loop_record_extras.h"

#include <gtest/gtest.h>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

KernelEdge* ExtrasLineEdge(Point2 a, Point2 b) { return NewEdge(nullptr, NewLineCurve(&a, &b), 1); }

// Three sides of a square appended to an empty loop, then the closing side:
// owners, box and closed flag follow each append.
TEST(LoopRecordExtras, AppendLoopEdgesMovesTheEdgesAndKeepsBoxAndClosedFlag) {
  KernelLoop* loop = NewLoop(nullptr, nullptr);
  ASSERT_NE(loop, nullptr);
  KernelList* edges = ListCreate();
  ListAppend(edges, ExtrasLineEdge({0, 0}, {10, 0}));
  ListAppend(edges, ExtrasLineEdge({10, 0}, {10, 10}));
  ListAppend(edges, ExtrasLineEdge({10, 10}, {0, 10}));
  ASSERT_TRUE(AppendLoopEdges(loop, edges));
  EXPECT_EQ(ListCount(edges), 0);
  ASSERT_EQ(ListCount(loop->edges), 3);
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) EXPECT_EQ(static_cast<KernelEdge*>(n->data)->loop, loop);
  EXPECT_EQ(loop->closed, 0);
  EXPECT_DOUBLE_EQ(loop->box.xmin, 0);
  EXPECT_DOUBLE_EQ(loop->box.xmax, 10);
  EXPECT_DOUBLE_EQ(loop->box.ymax, 10);
  ListAppend(edges, ExtrasLineEdge({0, 10}, {0, 0}));
  ASSERT_TRUE(AppendLoopEdges(loop, edges));
  EXPECT_EQ(ListCount(loop->edges), 4);
  EXPECT_EQ(loop->closed, 1);
  EXPECT_FALSE(AppendLoopEdges(nullptr, edges));
  ListDestroy(edges);
  FreeLoop(loop);
}

// The cursor walks the inner lists in order, skips an empty one, ends with
// null, and starts over after ClearPair.
TEST(LoopRecordExtras, NextNestedItemWalksTheInnerListsInOrder) {
  int items[4] = {1, 2, 3, 4};
  KernelList* a = ListCreate();
  KernelList* empty = ListCreate();
  KernelList* b = ListCreate();
  ListAppend(a, &items[0]);
  ListAppend(a, &items[1]);
  ListAppend(b, &items[2]);
  ListAppend(b, &items[3]);
  KernelList* lists = ListCreate();
  ListAppend(lists, a);
  ListAppend(lists, empty);
  ListAppend(lists, b);
  NestedCursor cursor{5, 7};
  ClearPair(&cursor);
  EXPECT_EQ(cursor.outer, 0);
  EXPECT_EQ(cursor.inner, 0);
  for (int& item : items) EXPECT_EQ(NextNestedItem(lists, &cursor), &item);
  EXPECT_EQ(NextNestedItem(lists, &cursor), nullptr);
  EXPECT_EQ(NextNestedItem(lists, &cursor), nullptr);
  ClearPair(&cursor);
  EXPECT_EQ(NextNestedItem(lists, &cursor), &items[0]);
  EXPECT_EQ(NextNestedItem(nullptr, &cursor), nullptr);
  for (KernelList* l : {a, empty, b, lists}) ListDestroy(l);
}

// The position on the loop nearest q (to name stretch ends by points).
EdgePosition ExtrasPositionAt(const KernelLoop* loop, Point2 q) {
  EdgePosition at{nullptr, {}};
  EXPECT_TRUE(NearestPointOnLoop(loop, &q, 1, &at.edge, &at.param, nullptr));
  return at;
}

// On the square 0..10, the stretch from the middle of the bottom round the
// right side to the middle of the top, and the stretch the other way round
// (past the loop's end): the nearest point to (0, 5) on each.
TEST(LoopRecordExtras, NearestPointOnStretchSearchesOnlyTheStretch) {
  KernelLoop* square = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  const EdgePosition bottom = ExtrasPositionAt(square, {5, 0});
  const EdgePosition top = ExtrasPositionAt(square, {5, 10});
  ASSERT_NE(bottom.edge, top.edge);
  const Point2 p{0, 5};
  EdgePosition at{};
  Point2 foot{};
  // With the edge ends: the stretch's own ends are nearest, the first of
  // equal ones (the bottom's).
  ASSERT_TRUE(NearestPointOnStretch(square, &bottom, &top, &p, 1, &at, &foot));
  EXPECT_EQ(at.edge, bottom.edge) << "the position names the loop's own edge";
  EXPECT_NEAR(foot.x, 5, 1e-9);
  EXPECT_NEAR(foot.y, 0, 1e-9);
  // Without them: only the right side has a foot.
  ASSERT_TRUE(NearestPointOnStretch(square, &bottom, &top, &p, 0, &at, &foot));
  EXPECT_NEAR(foot.x, 10, 1e-9);
  EXPECT_NEAR(foot.y, 5, 1e-9);
  // The other way round the loop holds the left side.
  ASSERT_TRUE(NearestPointOnStretch(square, &top, &bottom, &p, 1, &at, &foot));
  EXPECT_NEAR(foot.x, 0, 1e-9);
  EXPECT_NEAR(foot.y, 5, 1e-9);
  EXPECT_EQ(at.edge, ExtrasPositionAt(square, {0, 5}).edge);
  // An edge of another loop names no stretch.
  KernelLoop* other = test::PolygonLoop(test::Rect(20, 0, 30, 10));
  const EdgePosition elsewhere = ExtrasPositionAt(other, {25, 0});
  EXPECT_FALSE(NearestPointOnStretch(square, &elsewhere, &top, &p, 1, &at, &foot));
  FreeLoop(other);
  FreeLoop(square);
}

}  // namespace
}  // namespace kernel
