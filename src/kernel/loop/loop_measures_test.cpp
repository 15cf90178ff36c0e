#include "kernel/loop/loop_measures.h"

#include <gtest/gtest.h>

#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

TEST(LoopMeasures, TurnAnglesOfSquaresBothWays) {
  KernelLoop* ccw = PolygonLoop(Rect(0, 0, 10, 10));
  KernelLoop* cw = PolygonLoop(Rect(0, 0, 10, 10, false));
  KernelEdge* e = nullptr;
  EXPECT_NEAR(MinTurnAngle(ccw, &e), kPi / 2, 1e-12);
  EXPECT_EQ(e, LoopFirstEdge(ccw));
  EXPECT_NEAR(MinTurnAngle(cw, nullptr), 3 * kPi / 2, 1e-12);
  KernelList* both = ListCreate();
  ListAppend(both, cw);
  ListAppend(both, ccw);
  EXPECT_NEAR(MinTurnAngleOfLoops(both, &e), kPi / 2, 1e-12);
  EXPECT_EQ(e->loop, ccw);
  KernelLoop* single = PolygonLoop({{0, 0}, {1, 0}}, false);
  EXPECT_EQ(MinTurnAngle(single, nullptr), kTwoPi);
  FreeLoop(single);
  ListDestroyWith(both, FreeLoopData);
}

TEST(LoopMeasures, LengthsOfEdgesAndStretches) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  ReversePathChain(loop);  // directions -1: stretches in the running sense
  KernelEdge* first = LoopFirstEdge(loop);
  const CurveParam quarter{0.25, 1};
  EXPECT_NEAR(EdgeLength(first, nullptr, nullptr), 10, 1e-12);
  // Running from the curve's end (t = 1) towards t = 0.25.
  EXPECT_NEAR(EdgeLength(first, nullptr, &quarter), 7.5, 1e-12);
  EXPECT_NEAR(EdgeLength(first, &quarter, nullptr), 2.5, 1e-12);
  EXPECT_NEAR(LoopStretchLength(loop, nullptr, nullptr, nullptr, nullptr), 40, 1e-12);
  EXPECT_NEAR(LoopStretchLength(loop, first, &quarter, LoopLastEdge(loop), &quarter), 2.5 + 20 + 7.5, 1e-12);
  FreeLoop(loop);
}

TEST(LoopMeasures, NearLinkFindsTheMiddleOfTheNearSideFirst) {
  KernelLoop* outer = PolygonLoop(Rect(0, 0, 100, 100));
  // Only the inner square's right side (x = 95) lies within 6 of the outer loop.
  KernelLoop* inner = PolygonLoop(Rect(45, 40, 95, 60));
  NearLink link{};
  ASSERT_TRUE(FindNearLink(inner, outer, 6, 0, &link));
  EXPECT_NEAR(link.inner_point.x, 95, 1e-12);
  EXPECT_NEAR(link.inner_point.y, 50, 1e-12);
  EXPECT_NEAR(link.outer_point.x, 100, 1e-12);
  EXPECT_NEAR(link.outer_point.y, 50, 1e-12);
  EXPECT_FALSE(FindNearLink(inner, outer, 4, 1, &link));
  FreeLoop(outer);
  FreeLoop(inner);
}

}  // namespace
}  // namespace kernel
