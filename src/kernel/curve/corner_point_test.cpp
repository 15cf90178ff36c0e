#include "kernel/curve/corner_point.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/arc_record.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

TEST(CornerPoint, OffsetArcOnTheOutsideOfALeftTurn) {
  const CornerPoint c{{0, 0}, {1, 0}, {0, 1}};
  ArcRecord a{};
  ASSERT_EQ(CornerOffsetArc(&c, 1, &a), 1);
  EXPECT_NEAR(a.segment.sx, 0, 1e-15);
  EXPECT_NEAR(a.segment.sy, -1, 1e-15);
  EXPECT_NEAR(a.segment.ex, 1, 1e-15);
  EXPECT_NEAR(a.segment.ey, 0, 1e-15);
  EXPECT_NEAR(a.segment.bulge, std::tan(kPi / 8), 1e-15);
  EXPECT_EQ(a.zero_radius, 0);
  EXPECT_EQ(CornerOffsetArc(&c, 0, &a), 0);
}

TEST(CornerPoint, TangentsOnlyAtTheEnds) {
  const CornerPoint c{{2, 3}, {1, 0}, {0, 1}};
  Point2 p, t;
  EXPECT_EQ(CornerPointAt(&c, 0.5, &p, &t), 0);
  EXPECT_EQ(CornerPointAt(&c, 0.5, &p, nullptr), 1);
  EXPECT_EQ(p.x, 2);
  Point2 d[4];
  ASSERT_TRUE(CornerEvaluate(&c, 1, 3, d));
  EXPECT_EQ(d[0].y, 3);
  EXPECT_EQ(d[1].y, 1);
  EXPECT_EQ(d[2].x, 0);
  EXPECT_EQ(d[3].y, 0);
}

}  // namespace
}  // namespace kernel
