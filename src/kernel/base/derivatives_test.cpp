#include "kernel/base/derivatives.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kernel {
namespace {

TEST(Derivatives, RationalSpeedOffset) {
  const Homogeneous h[2] = {{2, 4, 2}, {0, 0, 1}};
  Point2 p[2];
  ASSERT_TRUE(RationalDerivatives(h, 1, p));
  EXPECT_DOUBLE_EQ(p[0].x, 1);
  EXPECT_DOUBLE_EQ(p[0].y, 2);
  EXPECT_DOUBLE_EQ(p[1].x, -0.5);
  EXPECT_DOUBLE_EQ(p[1].y, -1);
  const Homogeneous light[1] = {{1, 1, 1e-13}};
  EXPECT_FALSE(RationalDerivatives(light, 0, p));

  const Point2 t[2] = {{3, 4}, {0, 5}};
  double bin[4] = {1, 0, 1, 1};
  double s[2];
  ASSERT_TRUE(SpeedDerivatives(t, bin, 1, s));
  EXPECT_DOUBLE_EQ(s[0], 5);
  EXPECT_DOUBLE_EQ(s[1], 4);

  const Point2 line[3] = {{0, 0}, {10, 0}, {0, 0}};
  Point2 o[2];
  ASSERT_TRUE(OffsetPointDerivatives(line, 2, 1, o));
  EXPECT_DOUBLE_EQ(o[0].x, 0);
  EXPECT_DOUBLE_EQ(o[0].y, -2);
  EXPECT_DOUBLE_EQ(o[1].x, 10);
  EXPECT_DOUBLE_EQ(o[1].y, 0);
  const Point2 stopped[3] = {{0, 0}, {0, 0}, {0, 0}};
  EXPECT_FALSE(UnitNormalDerivatives(stopped, 1, o));
  EXPECT_FALSE(OffsetPointDerivatives(stopped, 1, 0, o));
}

// Orders above 1 go through the binomial sum: the homogeneous quadratic
// (t, t^2, 1 + t) is the point (t / (1 + t), t^2 / (1 + t)), whose
// derivatives are known in closed form.
TEST(Derivatives, RationalHigherOrdersFollowTheQuotientRule) {
  const Homogeneous c[3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 0}};
  for (double t : {0.0, 0.5, 2.0}) {
    Homogeneous h[4];
    QuadraticDerivatives(c, t, 3, h);
    EXPECT_EQ(h[3].w, 0);
    Point2 p[4];
    ASSERT_TRUE(RationalDerivatives(h, 3, p));
    const double w = 1 + t;
    const Point2 want[4] = {{t / w, t * t / w},
                            {1 / (w * w), 1 - 1 / (w * w)},
                            {-2 / (w * w * w), 2 / (w * w * w)},
                            {6 / (w * w * w * w), -6 / (w * w * w * w)}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(p[k].x, want[k].x, 1e-14) << "t " << t << " order " << k;
      EXPECT_NEAR(p[k].y, want[k].y, 1e-14) << "t " << t << " order " << k;
    }
  }
}

TEST(Derivatives, CircleOffsetMatchesConcentricCircle) {
  // Unit circle (cos t, sin t), counter-clockwise: the right side is outside.
  const double t = 0.7;
  const Point2 d[4] = {{std::cos(t), std::sin(t)},
                       {-std::sin(t), std::cos(t)},
                       {-std::cos(t), -std::sin(t)},
                       {std::sin(t), -std::cos(t)}};
  Point2 o[3];
  ASSERT_TRUE(OffsetPointDerivatives(d, 0.5, 2, o));
  EXPECT_NEAR(o[0].x, 1.5 * std::cos(t), 1e-14);
  EXPECT_NEAR(o[1].y, 1.5 * std::cos(t), 1e-14);
  EXPECT_NEAR(o[2].x, -1.5 * std::cos(t), 1e-14);
}

}  // namespace
}  // namespace kernel
