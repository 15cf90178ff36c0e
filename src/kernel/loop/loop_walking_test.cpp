#include "kernel/loop/loop_walking.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

TEST(LoopWalking, DividingEdgesAndStretchesIntoEqualParts) {
  KernelLoop* line = test::PolygonLoop({{0, 0}, {10, 0}}, false);
  Point2 p[5];
  ASSERT_TRUE(DivideEdge(LoopFirstEdge(line), 3, nullptr, nullptr, p, nullptr));
  EXPECT_NEAR(p[0].x, 0, 1e-12);
  EXPECT_NEAR(p[1].x, 5, 1e-12);
  EXPECT_NEAR(p[2].x, 10, 1e-12);
  // A reversed edge is divided in its running sense.
  LoopFirstEdge(line)->direction = -1;
  ASSERT_TRUE(DivideEdge(LoopFirstEdge(line), 5, nullptr, nullptr, p, nullptr));
  EXPECT_NEAR(p[0].x, 10, 1e-12);
  EXPECT_NEAR(p[1].x, 7.5, 1e-9);
  EXPECT_NEAR(p[4].x, 0, 1e-12);
  FreeLoop(line);

  KernelLoop* square = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  ASSERT_TRUE(DivideLoopStretch(square, 5, nullptr, nullptr, p, nullptr));
  const Point2 expected[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(p[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(p[i].y, expected[i].y, 1e-9) << i;
  }
  FreeLoop(square);

  // An arc: equal arc lengths, so equal angles.
  const Point2 c{0, 0};
  KernelEdge* arc = NewEdge(nullptr, NewArcCurve(&c, 2, 0, kPi, 1), 1);
  ASSERT_TRUE(DivideEdge(arc, 3, nullptr, nullptr, p, nullptr));
  EXPECT_NEAR(p[1].x, 0, 1e-9);
  EXPECT_NEAR(p[1].y, 2, 1e-9);
  FreeEdge(arc);
}

TEST(LoopWalking, WalkForwardBackwardAndOffTheEnd) {
  KernelLoop* chain = test::PolygonLoop({{0, 0}, {10, 0}, {10, 10}}, false);
  const EdgePosition start{LoopFirstEdge(chain), {0, 0}};
  EdgePosition at{};
  ASSERT_TRUE(WalkLoop(chain, &start, nullptr, 13, 1, &at));
  Point2 p;
  EdgePointAt(at.edge, &at.param, &p);
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 3, 1e-9);
  EXPECT_FALSE(WalkLoop(chain, &start, nullptr, 20.5, 1, &at));  // more than is left
  const EdgePosition end{LoopLastEdge(chain), {1, 1}};
  ASSERT_TRUE(WalkLoop(chain, &end, nullptr, 14, -1, &at));
  EdgePointAt(at.edge, &at.param, &p);
  EXPECT_NEAR(p.x, 6, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
  EXPECT_FALSE(WalkLoop(chain, &end, nullptr, 21, -1, &at));
  double remaining = 25;
  CurveParam q;
  EXPECT_EQ(EdgeStepFrom(LoopFirstEdge(chain), nullptr, nullptr, &remaining, &p, &q), 0);
  EXPECT_NEAR(remaining, 15, 1e-12);
  FreeLoop(chain);
}

TEST(LoopWalking, ExtremesAndMonotoneBreaks) {
  KernelLoop* l = test::PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}});
  double v = 0;
  ASSERT_TRUE(LoopExtreme(l, 1, 1, 0, &v));
  EXPECT_EQ(v, 10);
  ASSERT_TRUE(LoopExtreme(l, 1, -1, 0, &v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(LoopExtreme(l, 1, 1, 4, &v));  // no edge carries flag 4
  Point2 lo, hi;
  ASSERT_TRUE(LoopAxisExtremes(l, 0, &lo, &hi));
  EXPECT_EQ(lo.x, 0);
  EXPECT_EQ(hi.x, 10);
  EXPECT_EQ(hi.y, 0);  // the first of the equal ones
  std::vector<MonotoneBreak> breaks;
  // In y: flat (falling), rising, falling, rising, falling.
  EXPECT_EQ(MonotoneBreaks(l, 1, &breaks), 4);
  EXPECT_EQ(breaks[0].sense, -1);
  EXPECT_EQ(breaks[1].sense, 1);
  FreeLoop(l);
}

}  // namespace
}  // namespace kernel
