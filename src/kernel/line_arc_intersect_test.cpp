#include "kernel/line_arc_intersect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kernel {
namespace {

struct Out {
  double a[4], b[4];
  Point2 p[4];
  int32_t code[4];
  uint8_t flag[4];
};

TEST(LineArcIntersect, LineRecords) {
  const LineRecord x{0, 0, 10, 0}, v{5, -5, 5, 5}, parallel{0, 1, 10, 1}, on{20, 0, 30, 0};
  Out o;
  ASSERT_EQ(IntersectLineRecords(&x, &v, o.a, o.b, o.p, o.code, o.flag), 1);
  EXPECT_DOUBLE_EQ(o.a[0], 0.5);
  EXPECT_DOUBLE_EQ(o.b[0], 0.5);
  EXPECT_DOUBLE_EQ(o.p[0].x, 5);
  EXPECT_EQ(o.flag[0], 0);
  EXPECT_EQ(IntersectLineRecords(&x, &parallel, o.a, o.b, o.p, o.code, nullptr), 0);
  EXPECT_EQ(IntersectLineRecords(&x, &on, o.a, o.b, o.p, o.code, nullptr), -1);
  EXPECT_EQ(IntersectLinesWithin(&x, 0, 0.4, &v, 0, 1, o.a, o.b, o.p, o.code), 0);
}

TEST(LineArcIntersect, LineWithCircle) {
  const Point2 c{0, 0};
  ArcRecord circle;
  MakeCircle(&c, 2, &circle);
  const LineRecord touch{-5, 2, 5, 2}, cut{-5, 1, 5, 1};
  Out o;
  ASSERT_EQ(IntersectLineArc(&touch, &circle, o.a, o.b, o.p, o.code, o.flag), 1);
  EXPECT_EQ(o.code[0], 2);
  EXPECT_EQ(o.flag[0], 0);
  EXPECT_NEAR(o.p[0].x, 0, 1e-12);
  ASSERT_EQ(IntersectLineArc(&cut, &circle, o.a, o.b, o.p, o.code, o.flag), 2);
  EXPECT_EQ(o.code[0], 1);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(std::hypot(o.p[i].x, o.p[i].y), 2, 1e-14);
  // Within ranges: only the upper half of the circle.
  ASSERT_EQ(IntersectLineArcWithin(&cut, 0, 1, &circle, 0, 1, o.a, o.b, o.p, o.code), 2);
  const LineRecord low{-5, -1, 5, -1};
  EXPECT_EQ(IntersectLineArcWithin(&low, 0, 1, &circle, 0, 1, o.a, o.b, o.p, o.code), 0);
  ASSERT_EQ(IntersectLineArcWithin(&low, 0, 1, &circle, 0, 2, o.a, o.b, o.p, o.code), 2);
  EXPECT_GT(o.b[0], 1);
}

TEST(LineArcIntersect, Circles) {
  const Point2 o0{0, 0}, o1{1, 0}, o2{2, 0};
  ArcRecord a, b, c, big;
  MakeCircle(&o0, 1, &a);
  MakeCircle(&o2, 1, &b);
  MakeCircle(&o1, 1, &c);
  MakeCircle(&o0, 2, &big);
  Out o;
  ASSERT_EQ(IntersectArcs(&a, &b, o.a, o.b, o.p, o.code, o.flag), 1);
  EXPECT_EQ(o.code[0], 2);
  EXPECT_NEAR(o.p[0].x, 1, 1e-12);
  ASSERT_EQ(IntersectArcs(&a, &c, o.a, o.b, o.p, o.code, o.flag), 2);
  EXPECT_EQ(o.code[0], 1);
  EXPECT_EQ(o.flag[0], 0);
  EXPECT_EQ(IntersectArcs(&a, &a, o.a, o.b, o.p, o.code, o.flag), -1);
  EXPECT_EQ(IntersectArcs(&a, &big, o.a, o.b, o.p, o.code, o.flag), 0);
  // A full circle against a half arc finds crossings on both halves of the circle.
  ASSERT_EQ(IntersectArcsWithin(&a, 0, 2, &c, 0, 2, o.a, o.b, o.p, o.code), 2);
  EXPECT_LT(std::min(o.a[0], o.a[1]), 1);
  EXPECT_GT(std::max(o.a[0], o.a[1]), 1);
}

TEST(LineArcIntersect, OverlapOfEqualArcs) {
  const Point2 o0{0, 0};
  ArcRecord a;
  MakeCircle(&o0, 1, &a);
  Out o;
  ASSERT_EQ(OverlapArcs(&a, 0, 1, &a, 0, 1, o.a, o.b, o.p, o.code), 2);
  EXPECT_EQ(o.code[0], -2);
  EXPECT_EQ(o.code[1], -2);
  EXPECT_NEAR(o.a[0], 0, 1e-15);
  EXPECT_NEAR(o.a[1], 1, 1e-15);
}

}  // namespace
}  // namespace kernel
