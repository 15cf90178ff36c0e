#include "kernel/base/point2.h"

#include <gtest/gtest.h>

#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

TEST(Point2, NormalizeAndEquality) {
  Point2 v{3, 4}, out{7, 7};
  ASSERT_EQ(VectorNormalize(&v, &out), 1);
  EXPECT_DOUBLE_EQ(out.x, 0.6);
  EXPECT_DOUBLE_EQ(out.y, 0.8);
  const Point2 tiny{1e-13, 0};
  out = {7, 7};
  EXPECT_EQ(VectorNormalize(&tiny, &out), 0);
  EXPECT_EQ(out.x, 7);  // untouched
  const Point2 o{0, 0}, near{5e-12, -5e-12}, far{2e-11, 0};
  EXPECT_TRUE(Point2Equal(&o, &near));
  EXPECT_FALSE(Point2Equal(&o, &far));
}

TEST(Point2, Angles) {
  const Point2 down{0, -1}, zero{0, 0}, right{1, 0};
  EXPECT_EQ(VectorAngle(&down), kThreeHalvesPi);
  EXPECT_EQ(VectorAngle(&zero), 0.0);
  EXPECT_EQ(VectorAngleBetween(&right, &down), kThreeHalvesPi);
  const Point2 a{1, 0}, b{0, 1}, in{1, 1}, out{-1, -1};
  EXPECT_TRUE(VectorInsideAngle(&a, &b, &in));
  EXPECT_FALSE(VectorInsideAngle(&a, &b, &out));
  EXPECT_TRUE(VectorInsideAngle(&b, &a, &in));
}

TEST(Point2, SideRotateMirrorProject) {
  const Point2 p{0, 1}, q{0, 0}, d{1, 0};
  EXPECT_EQ(Point2Side(&p, &q, &d), -1);
  Point2 r;
  const Point2 c{1, 1}, x{2, 1};
  Point2Rotate(&x, &c, kPi / 2, &r);
  EXPECT_NEAR(r.x, 1, 1e-15);
  EXPECT_NEAR(r.y, 2, 1e-15);
  const Point2 n{1, 0};
  Point2Mirror(&x, &q, &n, &r);  // reflect in the y axis
  EXPECT_DOUBLE_EQ(r.x, -2);
  EXPECT_DOUBLE_EQ(r.y, 1);
  Point2 foot;
  const Point2 a{0, 0}, b{10, 0}, s{3, 4};
  EXPECT_DOUBLE_EQ(Point2ProjectParam(&a, &b, &s, &foot), 0.3);
  EXPECT_DOUBLE_EQ(foot.y, 0);
  // Outputs may alias inputs.
  Point2 v{1, 2};
  VectorAdd(&v, &v, &v);
  EXPECT_EQ(v.x, 2);
  EXPECT_EQ(v.y, 4);
}

}  // namespace
}  // namespace kernel
