#include "kernel/curve/line_record.h"

#include <gtest/gtest.h>

namespace kernel {
namespace {

TEST(LineRecord, EvaluateProjectLength) {
  const LineRecord l{0, 0, 10, 0};
  Point2 p;
  LinePointAt(&l, 1.5, &p, nullptr);
  EXPECT_EQ(p.x, 15);  // no clamping
  Point2 foot;
  const Point2 x{3, 4};
  EXPECT_DOUBLE_EQ(LineParamOfPoint(&l, &x, &foot), 0.3);
  EXPECT_EQ(foot.y, 0);
  const LineRecord dot{2, 2, 2, 2};
  EXPECT_EQ(LineParamOfPoint(&dot, &x, &foot), 0);
  EXPECT_EQ(foot.x, 2);
  const LineRecord l34{0, 0, 3, 4};
  EXPECT_DOUBLE_EQ(LineLength(&l34, 0.2, 0.7), 2.5);
  EXPECT_DOUBLE_EQ(LineLength(&l34, 0.7, 0.2), -2.5);
  Point2 d[4];
  LineDerivatives(&l34, 0.5, 3, d);
  EXPECT_EQ(d[1].y, 4);
  EXPECT_EQ(d[3].x, 0);
}

TEST(LineRecord, OffsetAndFind) {
  const LineRecord up{0, 0, 0, 10};
  LineRecord o;
  OffsetLine(&up, 2, &o);
  EXPECT_EQ(o.sx, 2);
  EXPECT_EQ(o.ey, 10);
  const LineRecord l{0, 0, 10, 0};
  const Point2 near_end{10.4, 0.3}, beyond{11, 0};
  double t = 0, dist = 0;
  ASSERT_TRUE(LineFindPoint(&l, 0, 1, &near_end, 0.5, &t, &dist));
  EXPECT_DOUBLE_EQ(t, 1.04);
  EXPECT_NEAR(dist, 0.3, 1e-15);
  EXPECT_FALSE(LineFindPoint(&l, 0, 1, &beyond, 0.5, &t, &dist));
  const LineRecord dot{1, 1, 1, 1};
  EXPECT_FALSE(LineFindPoint(&dot, 0, 1, &beyond, 0.5, &t, &dist));  // no extent: refused, not a crash
}

}  // namespace
}  // namespace kernel
