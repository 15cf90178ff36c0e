#include "shell/window/easy_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qz {
namespace {

struct Case {
  const char* name;
  const char* text;
  bool ok;
  double value;  // checked when ok
};

// Each row is evaluated by a fresh evaluator.
const std::vector<Case> kCases = {
    {"sum", "10+5", true, 15},
    {"parentheses", "2*(3+4)", true, 14},
    {"remainder", "7%3", true, 1},
    {"remainder_takes_sign_of_left", "-7%3", true, -1},
    {"remainder_truncates_operands", "7.9%3.2", true, 1},
    {"zero_to_the_zero", "0^0", true, 1},
    {"zero_to_a_power", "0^5", true, 0},
    {"power_is_right_associative", "2^3^2", true, 512},
    {"power_keeps_sign_of_base", "(0-2)^2", true, -4},
    {"negative_exponent", "2^-1", true, 0.5},
    {"sign_before_any_atom", "2*-3", true, -6},
    {"leading_plus", "+4", true, 4},
    {"left_to_right", "10-4-3", true, 3},
    {"division", "7/2", true, 3.5},
    {"blanks_and_tabs", " 1 +\t2 ", true, 3},
    {"sin_of_half_pi", "sin(PI/2)", true, 1},
    {"blank_before_parenthesis_makes_a_variable", "SIN (PI/2)", true, 0},
    {"function_names_in_any_case", "Sqrt(16)+abs(-2)", true, 6},
    {"sqr_and_sqrt_do_not_clash", "SQR(3)+SQRT(9)", true, 12},
    {"log10_and_log2_do_not_clash", "LOG10(1000)+LOG2(8)", true, 6},
    {"constant_e", "LN(E)", true, 1},
    {"exp", "EXP(0)", true, 1},
    {"arctan", "ARCTAN(1)*4", true, 3.141592653589793},
    {"arcsin", "ARCSIN(0.5)", true, std::asin(0.5)},
    {"arccos_negative_for_negative_argument", "ARCCOS(-0.5)", true, std::atan(std::sqrt(0.75) / -0.5)},
    {"cos_tan_cotan", "COS(0)+TAN(PI/4)+COTAN(PI/4)", true, 3},
    {"round_halves_to_even", "ROUND(2.5)+ROUND(3.5)", true, 6},
    {"trunc_toward_zero", "TRUNC(-2.7)", true, -2},
    {"exponent_in_number", "1E5+1", true, 100001},
    {"sign_after_exponent_ends_the_number", "1E-5", true, -5},
    {"leading_dot", ".5*4", true, 2},
    {"malformed_number_reads_as_zero", "1.2.3+1", true, 1},
    {"text_after_expression_ignored", "5+3)", true, 8},
    {"unknown_variable_is_zero", "Q+1", true, 1},
    {"empty_text", "", true, 0},
    {"only_blanks", "   ", true, 0},
    {"separator_first", ";5", true, 0},
    {"other_character_first", "?5", true, 0},
    {"assignment_in_parentheses", "(A=3)*2", true, 6},
    {"division_by_zero", "1/0", false, 0},
    {"remainder_by_zero", "7%0", false, 0},
    {"remainder_by_fraction_truncated_to_zero", "7%0.5", false, 0},
    {"remainder_out_of_64_bit_range", "1E30%7", false, 0},
    {"operator_at_end_of_sum", "5-", false, 0},
    {"operator_at_end_of_product", "5*", false, 0},
    {"missing_operand_before_parenthesis", "5+)", false, 0},
    {"missing_operand_at_start", "*5", false, 0},
    {"double_sign", "--5", false, 0},
    {"missing_close_parenthesis", "(2+3", false, 0},
    {"missing_function_close", "SIN(1", false, 0},
    {"unknown_function", "FOO(1)", false, 0},
    {"ln_of_zero", "LN(0)", false, 0},
    {"log10_of_negative", "LOG10(-1)", false, 0},
    {"log2_of_zero", "LOG2(0)", false, 0},
    {"tan_and_cotan_of_zero", "TAN(0)+COTAN(0)", false, 0},
    {"arcsin_of_one", "ARCSIN(1)", false, 0},
    {"arccos_of_zero", "ARCCOS(0)", false, 0},
    {"arccos_of_one", "ARCCOS(1)", false, 0},
    {"arccos_below_minus_one", "ARCCOS(-2)", false, 0},
    {"sqrt_of_negative", "SQRT(-1)", false, 0},
    {"exp_overflow", "EXP(1000)", false, 0},
    {"power_overflow", "10^400", false, 0},
    {"product_overflow", "1E300*1E300", false, 0},
    {"number_out_of_range", "1E400", false, 0},
};

class EasyCalcCases : public ::testing::TestWithParam<Case> {};

TEST_P(EasyCalcCases, Evaluates) {
  const Case& c = GetParam();
  TEasyCalc calc;
  double value = 12345;
  bool ok = calc.Evaluate(c.text, value);
  ASSERT_EQ(ok, c.ok) << "text: \"" << c.text << "\" value " << value;
  if (ok) {
    EXPECT_NEAR(value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << c.text;
  } else {
    EXPECT_EQ(value, 0) << "a failed evaluation hands back no stray value";
    EXPECT_GT(calc.ErrorPosition(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EasyCalcCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(EasyCalc, VariablesLiveBetweenEvaluations) {
  TEasyCalc calc;
  double v = 0;
  ASSERT_TRUE(calc.Evaluate("X=4", v));
  EXPECT_EQ(v, 4);
  ASSERT_TRUE(calc.Evaluate("X*X+1", v));
  EXPECT_EQ(v, 17);
  ASSERT_TRUE(calc.Evaluate("a=2*3", v));
  ASSERT_TRUE(calc.Evaluate("A*2", v));
  EXPECT_EQ(v, 12);
  // An assignment whose value fails leaves the variable as it was.
  EXPECT_FALSE(calc.Evaluate("X=1/0", v));
  ASSERT_TRUE(calc.Evaluate("X", v));
  EXPECT_EQ(v, 4);
  // Separate evaluators keep separate variables.
  TEasyCalc other;
  ASSERT_TRUE(other.Evaluate("X", v));
  EXPECT_EQ(v, 0);
}

TEST(EasyCalc, AssignmentNeedsEqualsRightAfterTheName) {
  TEasyCalc calc;
  double v = 0;
  // "B =3" is the variable B (0) followed by ignored text: B stays unset.
  ASSERT_TRUE(calc.Evaluate("B =3", v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(calc.Evaluate("B", v));
  EXPECT_EQ(v, 0);
}

TEST(EasyCalc, AnErrorDoesNotSpoilTheNextEvaluation) {
  TEasyCalc calc;
  double v = 0;
  EXPECT_FALSE(calc.Evaluate("(2+3", v));
  ASSERT_TRUE(calc.Evaluate("2+3", v));
  EXPECT_EQ(v, 5);
}

TEST(EasyCalc, ErrorPositionPointsAtTheFault) {
  TEasyCalc calc;
  double v = 0;
  ASSERT_FALSE(calc.Evaluate("1+2+)", v));
  EXPECT_EQ(calc.ErrorPosition(), 5);
}

TEST(EasyCalc, RandomStaysInRange) {
  TEasyCalc calc;
  double v = 0;
  bool seen_other_than_zero = false;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(calc.Evaluate("RANDOM(6.9)", v));
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 5);
    EXPECT_EQ(v, std::trunc(v));
    seen_other_than_zero = seen_other_than_zero || v != 0;
  }
  EXPECT_TRUE(seen_other_than_zero);
  ASSERT_TRUE(calc.Evaluate("RANDOM(0)", v));
  EXPECT_EQ(v, 0);
}

TEST(EasyCalc, LongTextsAreEvaluatedWhole) {
  std::string text = "1";
  for (int i = 0; i < 300; ++i) text += "+1";
  TEasyCalc calc;
  double v = 0;
  ASSERT_TRUE(calc.Evaluate(text, v));
  EXPECT_EQ(v, 301);
}

TEST(EasyCalc, DeepNestingIsRefusedNotOverflowingTheStack) {
  TEasyCalc calc;
  double v = 0;
  // Nesting as deep as a 255-character text can hold still evaluates.
  ASSERT_TRUE(calc.Evaluate(std::string(120, '(') + "2" + std::string(120, ')') + "*SQRT(" +
                                std::string(100, '(') + "9" + std::string(100, ')') + ")",
                            v));
  EXPECT_EQ(v, 6);
  // Pasted runs of "(", "SIN(" or "^-" fail cleanly.
  EXPECT_FALSE(calc.Evaluate(std::string(200000, '('), v));
  std::string calls;
  for (int i = 0; i < 50000; ++i) calls += "SIN(";
  EXPECT_FALSE(calc.Evaluate(calls + "1", v));
  std::string powers = "1";
  for (int i = 0; i < 50000; ++i) powers += "^-1";
  EXPECT_FALSE(calc.Evaluate(powers, v));
  // The evaluator is fine afterwards.
  ASSERT_TRUE(calc.Evaluate("((1+2))", v));
  EXPECT_EQ(v, 3);
}

}  // namespace
}  // namespace qz
