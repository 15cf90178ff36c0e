#include "kernel/base/tolerances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace kernel {
namespace {

TEST(Tolerances, RescaleKeepsRatioAndScopeRestores) {
  EXPECT_DOUBLE_EQ(GetCoarseToleranceRatio(), 10.0);
  {
    ScopedBaseTolerance scope(1e-5);
    EXPECT_DOUBLE_EQ(BaseTolerance(), 1e-5);
    EXPECT_NEAR(CoarseTolerance(), 1e-4, 1e-18);
    EXPECT_NEAR(FineTolerance(), 1e-7, 1e-20);
    SetBaseTolerance(1e-5);  // setting the same value again leaves coarse as it was
    EXPECT_NEAR(CoarseTolerance(), 1e-4, 1e-18);
    SetCoarseToleranceRatio(20);
    SetBaseTolerance(1e-6);
    EXPECT_NEAR(CoarseTolerance(), 2e-5, 1e-19);
  }
  // The scope restores all three values exactly, whatever happened inside.
  EXPECT_EQ(BaseTolerance(), kInitialBaseTolerance);
  EXPECT_EQ(CoarseTolerance(), kInitialCoarseTolerance);
  EXPECT_EQ(FineTolerance(), kInitialFineTolerance);
}

TEST(Tolerances, TestsAreNonStrict) {
  EXPECT_TRUE(IsZeroCoarse(1e-11));
  EXPECT_FALSE(IsZeroCoarse(2e-11));
  EXPECT_TRUE(IsZeroBase(-1e-12));
  EXPECT_TRUE(IntervalsOverlap(0, 1, 1 + 1e-11, 2));
  EXPECT_FALSE(IntervalsOverlap(0, 1, 1.1, 2));
}

struct AngleCase {
  std::string name;
  double y, x, expected;
  bool exact;
};

// Printed by name (gtest would dump raw bytes otherwise).
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

class AngleFromComponentsTest : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleFromComponentsTest, GivesKernelAngle) {
  const AngleCase& c = GetParam();
  const double a = AngleFromComponents(c.y, c.x);
  if (c.exact) {
    EXPECT_EQ(a, c.expected) << c.name;
  } else {
    EXPECT_NEAR(a, c.expected, 1e-15) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AngleFromComponentsTest,
    ::testing::ValuesIn(std::vector<AngleCase>{
        {"zero_vector", 0, 0, 0.0, true},
        {"tiny_y_left_is_pi", 1e-12, -5, kPi, true},
        // The axis constants are bit-exact, not the nearest doubles.
        {"down_is_three_halves_pi_constant", -3, 0, 4.7123889803846915, true},
        {"up_is_half_pi_constant", 2, 0, 1.570796326794897, true},
        {"tiny_negative_y_right_is_zero", -1e-13, 1, 0.0, true},
        // atan2 of about -2e-14 lies within -base .. 0 and stays negative.
        {"slightly_negative_stays", -2e-11, 1000, std::atan2(-2e-11, 1000), true},
        {"third_quadrant_wrapped", -1, -1, std::atan2(-1, -1) + kTwoPi, true},
    }),
    [](const auto& info) { return info.param.name; });

struct QuadCase {
  std::string name;
  bool bernstein;
  double a, b, c;
  int count;
  double r0, r1;
  int f0;
};

// Printed by name (gtest would dump raw bytes otherwise).
void PrintTo(const QuadCase& c, std::ostream* os) { *os << c.name; }

class QuadraticTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadraticTest, RootsAndFlags) {
  const QuadCase& q = GetParam();
  double roots[2] = {99, 99};
  int32_t flags[2] = {9, 9};
  const int n = q.bernstein ? SolveBernsteinQuadratic(q.a, q.b, q.c, roots, flags)
                            : SolveQuadratic(q.a, q.b, q.c, roots, flags);
  ASSERT_EQ(n, q.count) << q.name;
  if (n >= 1) {
    EXPECT_NEAR(roots[0], q.r0, 1e-12) << q.name;
    EXPECT_EQ(flags[0], q.f0) << q.name;
  }
  if (n == 2) {
    EXPECT_NEAR(roots[1], q.r1, 1e-12) << q.name;
  }
  if (n < 2) {
    EXPECT_EQ(flags[1], 0) << q.name;
  }
  if (n <= 0) {
    EXPECT_EQ(flags[0], 0) << q.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuadraticTest,
    ::testing::ValuesIn(std::vector<QuadCase>{
        {"two_roots", false, 1, -3, 2, 2, 1, 2, 1},
        {"negative_leading_still_ascending", false, -1, 3, -2, 2, 1, 2, 1},
        {"double_root", false, 1, 2, 1, 1, -1, 0, 2},
        {"no_real_root", false, 1, 0, 1, 0, 0, 0, 0},
        {"linear_case", false, 0, 2, -4, 1, 2, 0, 1},
        {"all_zero_degenerate", false, 0, 0, 0, -1, 0, 0, 0},
        {"bernstein_root_at_zero", true, 0, 1, 3, 2, -2, 0, 1},
        {"bernstein_double_half", true, 1, -1, 1, 1, 0.5, 0, 2},
        // 2 (1 - t): d = b0 - 2 b1 = 0, one simple root at 1.
        {"bernstein_single_root_at_one", true, 2, 1, 0, 1, 1, 0, 1},
    }),
    [](const auto& info) { return info.param.name; });

TEST(Solve3x3, IdentityAndSingular) {
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double r[3] = {3, -4, 5};
  double x[3] = {0, 0, 0};
  ASSERT_TRUE(Solve3x3(id, r, x));
  EXPECT_DOUBLE_EQ(x[0], 3);
  EXPECT_DOUBLE_EQ(x[1], -4);
  EXPECT_DOUBLE_EQ(x[2], 5);
  const double twin[9] = {1, 2, 3, 1, 2, 3, 0, 1, 4};
  double y[3] = {7, 7, 7};
  EXPECT_FALSE(Solve3x3(twin, r, y));
  EXPECT_EQ(y[0], 7);  // untouched on failure
}

TEST(BulgeFormulas, SubArcsAndAngles) {
  for (double b : {0.3, 1.0, -0.7, 2.5}) {
    EXPECT_NEAR(SubArcBulge(b, 0, 1), b, 1e-15);
    EXPECT_NEAR(SubArcBulge(b, 0, 0.5), HalfArcBulge(b), 1e-15);
    // The swept angle at t is consistent with the bulge of the sub-arc 0..t.
    for (double t : {0.2, 0.5, 0.9}) {
      const double swept = 4 * std::atan(SubArcBulge(b, 0, t));
      double a = BulgeParamToAngle(t, b);
      if (b < 0) a -= kTwoPi;
      EXPECT_NEAR(a, swept, 1e-12) << b << " " << t;
      if (b > 0) {
        EXPECT_NEAR(BulgeAngleToParam(swept, b), t, 1e-12);
      }
    }
  }
  EXPECT_NEAR(BulgeParamToAngle(0.5, 1), kPi / 2, 1e-15);
  EXPECT_NEAR(BulgeAngleToParam(kPi / 2, 1), 0.5, 1e-15);
}

TEST(Arrays, SortTwoAndBinomial) {
  double lo = 0, hi = 0;
  SortTwo(2, 2, &lo, &hi);
  EXPECT_EQ(lo, 2);
  SortTwo(5, 1, &lo, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 5);
  double table[25] = {};
  BinomialTable(5, table);
  const double row4[5] = {1, 4, 6, 4, 1};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(table[4 * 5 + j], row4[j]);
  EXPECT_EQ(table[2 * 5 + 1], 2);
}

}  // namespace
}  // namespace kernel
