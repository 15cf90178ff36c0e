#include "commands/dimension/dim_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "commands/dimension/dimension_test_fixture.h"
#include "render/render_state.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

using testing::DimensionTest;
using qz::testing::kPi;

struct FormatCase {
  const char* name;
  double scale;
  int tag;
  double value;
  bool cut;
  const char* expected;
};

class FormatDimValueTest : public DimensionTest,
                           public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatDimValueTest, FormatsByTagAndScale) {
  const FormatCase& c = GetParam();
  MainForm->DimValueScale = c.scale;
  MainToolSwitches().DimRoundButtonTag = c.tag;
  EXPECT_EQ(FormatDimValue(c.value, c.cut), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDimValueTest,
    ::testing::Values(
        // The false scale applies before rounding: 2.5 rounds away from zero.
        FormatCase{"ScaledUp", 2.0, 0, 1.25, true, "3"},
        FormatCase{"ScaledUpNegative", 2.0, 0, -1.25, true, "-3"},
        FormatCase{"HalfAwayFromZero", 1.0, 0, 2.5, false, "3"},
        // A small negative value rounds to a plain 0, never "-0".
        FormatCase{"SmallNegative", 1.0, 0, -0.3, true, "0"},
        // ...nor "-0.00" at any number of decimals (a coordinate a hair
        // left of its origin).
        FormatCase{"SmallNegativeTwoDecimals", 1.0, 2, -0.001, false, "0.00"},
        FormatCase{"NegativeZeroFiveDecimalsCut", 1.0, 5, -0.0, true, "0"},
        FormatCase{"SmallNegativeOneDecimalKeepsOtherNegatives", 1.0, 1, -0.06, false, "-0.1"},
        FormatCase{"TwoDecimalsCut", 1.0, 2, 12.5, true, "12.5"},
        FormatCase{"TwoDecimalsKept", 1.0, 2, 12.5, false, "12.50"},
        FormatCase{"CutToInteger", 1.0, 3, 10.0004, true, "10"},
        FormatCase{"FiveDecimals", 1.0, 5, 0.1, true, "0.1"},
        FormatCase{"ZeroCut", 1.0, 5, 0.0, true, "0"},
        FormatCase{"IntegerKeepsItsZeros", 1.0, 0, 100.0, true, "100"},
        FormatCase{"TagAboveRange", 1.0, 6, 1.0, true, ""},
        FormatCase{"TagBelowRange", 1.0, -1, 1.0, true, ""}),
    [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

TEST(ArrowCodeTest, TableBothWaysAndOutOfRange) {
  const int codes[9] = {0, 9, 1, 6, 3, 7, 10, 12, 13};
  for (int tag = 1; tag <= 8; ++tag) {
    EXPECT_EQ(ArrowCodeFromButton(tag), codes[tag]) << tag;
    EXPECT_EQ(ArrowButtonFromCode(codes[tag]), tag) << tag;
  }
  EXPECT_EQ(ArrowCodeFromButton(0), 0);
  EXPECT_EQ(ArrowCodeFromButton(9), 0);
  EXPECT_EQ(ArrowCodeFromButton(-1), 0);
  EXPECT_EQ(ArrowButtonFromCode(2), 0);
  EXPECT_EQ(ArrowButtonFromCode(0), 0);
}

TEST(NearerValueTest, TieGoesToTheSecond) {
  EXPECT_EQ(NearerValue(1.0, 0.0, 5.0), 0.0);
  EXPECT_EQ(NearerValue(4.0, 0.0, 5.0), 5.0);
  EXPECT_EQ(NearerValue(2.5, 0.0, 5.0), 5.0);
}

tgDrawBase Linear(double tx, double ty, double x1, double y1, double x2, double y2, double dir) {
  tgDrawBase r;
  std::memset(&r, 0, sizeof r);
  r.Kind = EK_DIM_LINEAR;
  r.LinearDim.X = tx;
  r.LinearDim.Y = ty;
  r.LinearDim.X1 = x1;
  r.LinearDim.Y1 = y1;
  r.LinearDim.X2 = x2;
  r.LinearDim.Y2 = y2;
  r.LinearDim.Direction = dir;
  return r;
}

TEST_F(DimensionTest, CentredLinearTextStartsBeforeTheMiddleAndReadsLeftToRight) {
  ConfigDlg->DimCharSize = 3.2;
  doc().Pages[0].DimScale = 1.0;
  // 4 bytes x 0.25 x 3.2 = 3.2 before the middle (10, 10), whichever way round.
  for (bool reversed : {false, true}) {
    tgDrawBase d = reversed ? Linear(5, 10, 20, 0, 0, 0, kPi / 2) : Linear(5, 10, 0, 0, 20, 0, kPi / 2);
    CenterLinearDimText(doc(), d, 4);
    EXPECT_NEAR(d.LinearDim.X, 6.8, 1e-9) << reversed;
    EXPECT_NEAR(d.LinearDim.Y, 10, 1e-9) << reversed;
  }
  // A vertical dimension line reads upward; the page's dimension scale counts.
  doc().Pages[0].DimScale = 2.0;
  tgDrawBase v = Linear(10, 3, 0, 20, 0, 0, 0);
  CenterLinearDimText(doc(), v, 2);
  EXPECT_NEAR(v.LinearDim.X, 10, 1e-9);
  EXPECT_NEAR(v.LinearDim.Y, 10 - 3.2, 1e-9);
}

TEST_F(DimensionTest, LinearSpanTest) {
  EXPECT_TRUE(LinearDimTextInSpan(doc(), Linear(5, 10, 0, 0, 20, 0, kPi / 2)));
  EXPECT_FALSE(LinearDimTextInSpan(doc(), Linear(25, 10, 0, 0, 20, 0, kPi / 2)));
  EXPECT_FALSE(LinearDimTextInSpan(doc(), Linear(0, 10, 0, 0, 20, 0, kPi / 2)));
  // Both extension lines meet the dimension line at one point.
  EXPECT_TRUE(LinearDimTextInSpan(doc(), Linear(50, 10, 3, 0, 3, 5, kPi / 2)));
}

TEST_F(DimensionTest, AngularTextGoesToTheMiddleAngleAndSpanTest) {
  tgDrawBase a;
  std::memset(&a, 0, sizeof a);
  a.Kind = EK_DIM_ANGLE;
  double* v = a.AngleDim.V;
  v[0] = 0, v[1] = -10, v[2] = 0, v[3] = 0, v[4] = -0.5, v[5] = 1.0;
  EXPECT_FALSE(AngularDimTextInSpan(doc(), a));
  CenterAngularDimText(doc(), a);
  EXPECT_NEAR(v[0], 10 * std::cos(0.25), 1e-9);
  EXPECT_NEAR(v[1], 10 * std::sin(0.25), 1e-9);
  EXPECT_TRUE(AngularDimTextInSpan(doc(), a));
  // A text on the centre stays there.
  v[0] = 0, v[1] = 0;
  CenterAngularDimText(doc(), a);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 0);
}

}  // namespace
}  // namespace qz
