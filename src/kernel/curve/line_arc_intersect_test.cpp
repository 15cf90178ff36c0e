#include "kernel/curve/line_arc_intersect.h"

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
  // A range up to the end of the circle holds its start point (2, 0) at 2;
  // the line also crosses the range at (1.2, -1.6).
  const LineRecord slanted{1, -2, 3, 2};
  ASSERT_EQ(IntersectLineArcWithin(&slanted, 0, 1, &circle, 1.5, 2, o.a, o.b, o.p, o.code), 2);
  const int seam = std::fabs(o.p[0].x - 2) < 1e-12 ? 0 : 1;
  EXPECT_NEAR(o.p[seam].x, 2, 1e-12);
  EXPECT_EQ(o.b[seam], 2);
  EXPECT_NEAR(o.p[1 - seam].x, 1.2, 1e-12);
  const Point2 through_start{3, 2};
  ArcRecord other;
  MakeCircle(&through_start, std::sqrt(5.0), &other);
  ASSERT_EQ(IntersectArcsWithin(&circle, 1.5, 2, &other, 0, 2, o.a, o.b, o.p, o.code), 1);
  EXPECT_EQ(o.a[0], 2);
  EXPECT_NEAR(o.p[0].y, 0, 1e-12);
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

#include <cstdio>
#include <random>
#include <vector>

#include "kernel/curve/segment_intersect.h"

namespace kernel {
namespace {

// Two independent paths must agree: the Bernstein form on the segments and
// the circle-circle construction on their full circles, cut to the segments.
TEST(LineArcIntersect, SeededSegmentsAgreeWithCircles) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> coord(-10, 10), bulge(-2, 2);
  int compared = 0;
  for (int iter = 0; iter < 3000; ++iter) {
    ArcRecord a{{coord(rng), coord(rng), bulge(rng), coord(rng), coord(rng)}, 0};
    ArcRecord b{{coord(rng), coord(rng), bulge(rng), coord(rng), coord(rng)}, 0};
    if (std::fabs(a.segment.bulge) < 0.05 || std::fabs(b.segment.bulge) < 0.05) continue;
    Out s, c;
    const int ns = IntersectSegments(&a.segment, &b.segment, s.a, s.b, s.p, s.code);
    const int nc = IntersectArcs(&a, &b, c.a, c.b, c.p, c.code, c.flag);
    if (ns < 0 || nc < 0) continue;
    // Leave out configurations on a tolerance boundary: near tangency or a crossing near an end.
    bool borderline = nc == 2 && c.flag[0];
    for (int i = 0; i < nc; ++i)
      for (double t : {c.a[i], c.b[i]})
        if (std::fabs(t) < 1e-6 || std::fabs(t - 1) < 1e-6 || std::fabs(t - 2) < 1e-6) borderline = true;
    for (int i = 0; i < nc; ++i)
      if (c.code[i] == 2) borderline = true;
    if (borderline) continue;
    std::vector<Point2> inside;
    for (int i = 0; i < nc; ++i)
      if (c.a[i] <= 1 && c.b[i] <= 1) inside.push_back(c.p[i]);
    char row[256];
    std::snprintf(row, sizeof row, "{{%.17g, %.17g, %.17g, %.17g, %.17g}, {%.17g, %.17g, %.17g, %.17g, %.17g}}",
                  a.segment.sx, a.segment.sy, a.segment.bulge, a.segment.ex, a.segment.ey, b.segment.sx,
                  b.segment.sy, b.segment.bulge, b.segment.ex, b.segment.ey);
    ASSERT_EQ(ns, static_cast<int>(inside.size())) << row;
    for (int i = 0; i < ns; ++i) {
      double best = 1e300;
      for (const Point2& q : inside) best = std::fmin(best, Point2Distance(&s.p[i], &q));
      ASSERT_LT(best, 1e-8) << row;
    }
    ++compared;
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace kernel
