#include "kernel/base/number_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

double RatioAt(const double p[3], const double q[3], double t) {
  return (p[0] * t * t + p[1] * t + p[2]) / (q[0] * t * t + q[1] * t + q[2]);
}

// Stationary points checked by the ratio itself: its slope by central
// differences is flat at every root, and the minimum is the smallest ratio
// among the roots within 0..1.
TEST(RationalStationary, RootsAreFlatAndTheMinimumIsTheSmallestInRange) {
  struct Case {
    double p[3], q[3];
    int roots;
    bool inRange;
    double minimum;
  };
  const Case cases[] = {
      {{1, -1, 1}, {0, 0, 1}, 1, true, 0.5},   // t^2 - t + 1
      {{0, 1, 0}, {1, 0, 1}, 2, true, 1.0},    // t / (t^2 + 1): -1 and 1, only 1 inside
      {{1, 0, 0}, {0, 1, 1}, 2, true, 0.0},    // t^2 / (t + 1): -2 and 0
      {{1, -4, 0}, {0, 0, 1}, 1, false, 0.0},  // t^2 - 4 t: its minimum at 2 lies outside
  };
  for (const Case& c : cases) {
    double roots[2] = {0, 0};
    int32_t flags[2] = {0, 0};
    const int n = RationalStationaryParams(c.p[0], c.p[1], c.p[2], c.q[0], c.q[1], c.q[2], roots, flags);
    ASSERT_EQ(n, c.roots);
    for (int i = 0; i < n; ++i) {
      const double h = 1e-6;
      const double slope = (RatioAt(c.p, c.q, roots[i] + h) - RatioAt(c.p, c.q, roots[i] - h)) / (2 * h);
      EXPECT_NEAR(slope, 0.0, 1e-6) << "root " << roots[i];
      EXPECT_NE(flags[i], 0);
    }
    double t = -7;
    ASSERT_EQ(RationalMinimumParam(c.p[0], c.p[1], c.p[2], c.q[0], c.q[1], c.q[2], &t), c.inRange);
    if (c.inRange) EXPECT_NEAR(t, c.minimum, 1e-12);
    else EXPECT_EQ(t, -7) << "no parameter is written when none qualifies";
  }
  // A triple of zeros has no ratio.
  double roots[2];
  int32_t flags[2];
  EXPECT_EQ(RationalStationaryParams(0, 0, 0, 1, 0, 1, roots, flags), 0);
  double t = 0;
  EXPECT_FALSE(RationalMinimumParam(1, 0, 1, 0, 0, 0, &t));
}

TEST(DoubleArrays, SwapZeroAndLargestMagnitude) {
  std::vector<double> a{1, -2, 3}, b{4, 5, -6};
  SwapDoubleArrays(a.data(), b.data(), 2);
  EXPECT_EQ(a, (std::vector<double>{4, 5, 3}));
  EXPECT_EQ(b, (std::vector<double>{1, -2, -6}));
  SwapDoubleArrays(a.data(), b.data(), -1);
  EXPECT_EQ(a, (std::vector<double>{4, 5, 3}));

  EXPECT_EQ(MaxAbsDouble(b.data(), 3), 6.0);
  EXPECT_EQ(MaxAbsDouble(b.data(), 2), 2.0);
  EXPECT_EQ(MaxAbsDouble(b.data(), 0), 0.0);
  EXPECT_EQ(MaxAbsDouble(nullptr, 3), 1.0);
  EXPECT_EQ(MaxAbsDouble(nullptr, 0), 1.0);

  ZeroDoubles(b.data(), 2);
  EXPECT_EQ(b, (std::vector<double>{0, 0, -6}));
  ZeroDoubles(b.data(), 0);
  EXPECT_EQ(b[2], -6);
}

}  // namespace
}  // namespace kernel
