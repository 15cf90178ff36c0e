#include "kernel/loop/loop_copies.h"

#include <gtest/gtest.h>

#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

TEST(LoopCopies, ChangedCopiesLeaveTheSourceAlone) {
  KernelLoop* square = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  const int32_t live = LoopLiveCount();
  // Neither point nor position: a plain copy.
  KernelLoop* plain = CopyLoopFrom(square, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(ListCount(plain->edges), 4);
  EXPECT_NEAR(LoopSignedArea(plain), 100, 1e-12);
  FreeLoop(plain);
  // Restarted near a point on the top side.
  const Point2 near{4, 11};
  Point2 at;
  KernelLoop* restarted = CopyLoopStartingNear(square, &near, &at);
  ASSERT_NE(restarted, nullptr);
  Point2 s;
  LoopStartPoint(restarted, &s);
  EXPECT_NEAR(s.x, 4, 1e-12);
  EXPECT_NEAR(s.y, 10, 1e-12);
  EXPECT_NEAR(at.x, 4, 1e-12);
  FreeLoop(restarted);
  // At a position of the source: half way along its second edge.
  const EdgePosition pos{static_cast<KernelEdge*>(ListFirst(square->edges)->next->data), {0.5, 1}};
  KernelLoop* from = CopyLoopFrom(square, nullptr, &pos);
  ASSERT_NE(from, nullptr);
  LoopStartPoint(from, &s);
  EXPECT_NEAR(s.x, 10, 1e-12);
  EXPECT_NEAR(s.y, 5, 1e-12);
  FreeLoop(from);
  // No bridge edge: null; with one, the copy leaves it out and is open.
  EXPECT_EQ(CopyLoopOpenAtBridge(square), nullptr);
  static_cast<KernelEdge*>(ListFirst(square->edges)->next->data)->flags |= kEdgeBridge;
  KernelLoop* open = CopyLoopOpenAtBridge(square);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(ListCount(open->edges), 3);
  EXPECT_FALSE(open->closed);
  LoopStartPoint(open, &s);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, 10);
  FreeLoop(open);
  // A radius one corner cannot take: null.
  EXPECT_EQ(CopyLoopRounded(square, 6), nullptr);
  KernelLoop* rounded = CopyLoopRounded(square, 1);
  ASSERT_NE(rounded, nullptr);
  EXPECT_EQ(ListCount(rounded->edges), 8);
  FreeLoop(rounded);
  KernelLoop* returns = CopyLoopWithReturnLines(square);
  EXPECT_EQ(ListCount(returns->edges), 8);
  FreeLoop(returns);
  EXPECT_EQ(LoopLiveCount(), live);
  EXPECT_EQ(ListCount(square->edges), 4);
  EXPECT_NEAR(LoopSignedArea(square), 100, 1e-12);
  FreeLoop(square);
}

// Every copy of the family is a `CopyLoop` copy: the loop's flags, and the
// loop as its origin. A position left out restarts nothing; a loop that is
// all bridge has nothing left to copy.
TEST(LoopCopies, CopiesKeepTheLoopsFlagsAndOrigin) {
  KernelLoop* square = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  square->flags = 0x40;
  test::Edge(square, 2)->flags |= kEdgeBridge;
  KernelLoop* line = test::PolygonLoop({{0, 0}, {10, 0}}, false);
  test::Edge(line, 0)->flags |= kEdgeBridge;
  const int32_t live = LoopLiveCount();
  KernelLoop* open = CopyLoopOpenAtBridge(square);
  KernelLoop* at = CopyLoopStartingAt(square, nullptr);
  for (const KernelLoop* c : {open, at}) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flags, 0x40u);
    EXPECT_EQ(c->parent, square);
  }
  // Opened at the top side: from the left side round to the right side.
  EXPECT_EQ(test::Start(open).x, 0);
  EXPECT_EQ(test::Start(open).y, 10);
  EXPECT_EQ(test::Start(at).x, 0);
  EXPECT_EQ(test::Start(at).y, 0);
  FreeLoop(open);
  FreeLoop(at);
  EXPECT_EQ(CopyLoopOpenAtBridge(line), nullptr);
  EXPECT_EQ(LoopLiveCount(), live);
  FreeLoop(line);
  FreeLoop(square);
}

}  // namespace
}  // namespace kernel
