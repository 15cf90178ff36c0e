#include "render/dim_expansion_common.h"

#include <gtest/gtest.h>

#include "document/geometry.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

using expansion::AddArrowLine;
using expansion::AddDimensionLine;
using expansion::AddToleranceTexts;
using expansion::DimTextWidth;
using expansion::ReadableTextAngle;

using DimCommonTest = ExpansionTest;

struct HeadCase {
  const char* name;
  int code;
  std::vector<std::string> head;  // entries after the line (10,0)-(0,0)
};

class HeadCodeTest : public ExpansionTest, public ::testing::WithParamInterface<HeadCase> {};

// An arrow line from (10,0) to (0,0): the tip at the origin, the body toward +x.
TEST_P(HeadCodeTest, HeadAtTheTipOfAnArrowLine) {
  ClearDrawBuf(window);
  AddArrowLine(window, {10, 0}, {0, 0}, GetParam().code);
  std::vector<std::string> expected = {"L 10,0 0,0"};
  expected.insert(expected.end(), GetParam().head.begin(), GetParam().head.end());
  EXPECT_EQ(Entries(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, HeadCodeTest,
    ::testing::Values(
        HeadCase{"none", 0, {}},
        HeadCase{"open_arrow", 9, {"L 0,0 2.5,0.5", "L 0,0 2.5,-0.5"}},
        HeadCase{"closed_hollow_arrow", 1, {"T10 0,0 2.5,-0.5 2.5,0.5"}},
        HeadCase{"filled_arrow", 6, {"T11 0,0 2.5,-0.5 2.5,0.5"}},
        HeadCase{"hollow_dot", 3, {"D12 0,0 1"}},
        HeadCase{"hollow_dot_alias", 4, {"D12 0,0 1"}},
        HeadCase{"filled_dot", 7, {"D13 0,0 1"}},
        // 45 degrees to the line, the line pointing along pi.
        HeadCase{"oblique_stroke", 10, {"L -0.8839,-0.8839 0.8839,0.8839"}},
        // Base across the line at the tip, apex back along the line.
        HeadCase{"hollow_triangle", 12, {"T10 0,-1.25 0,1.25 1.25,0"}},
        HeadCase{"filled_triangle", 13, {"T11 0,-1.25 0,1.25 1.25,0"}},
        // Looks like code 1 but is three lines (the DXF writer writes lines).
        HeadCase{"closed_arrow_of_lines", 11,
                 {"L 0,0 2.5,0.5", "L 0,0 2.5,-0.5", "L 2.5,-0.5 2.5,0.5"}},
        HeadCase{"unused_2", 2, {}}, HeadCase{"unused_5", 5, {}}, HeadCase{"unused_8", 8, {}},
        HeadCase{"unused_14", 14, {}}, HeadCase{"unused_255", 255, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DimCommonTest, ArrowLineOfNoLengthPointsItsHeadAlongMinusX) {
  ClearDrawBuf(window);
  AddArrowLine(window, {3, 4}, {3, 4}, 6);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 3,4 3,4", "T11 3,4 5.5,3.5 5.5,4.5"}));
}

TEST_F(DimCommonTest, TextBetweenTheFeetPutsHeadsInsidePointingOut) {
  ClearDrawBuf(window);
  const double theta = AddDimensionLine(window, {0, 0}, {20, 0}, {8, 0}, 5, 6, 6);
  EXPECT_DOUBLE_EQ(theta, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 0,0 20,0", "T11 0,0 2.5,-0.5 2.5,0.5",
                                                 "T11 17.5,-0.5 17.5,0.5 20,0"}));
}

TEST_F(DimCommonTest, TextBeyondOneFootPutsHeadsOutsideAndRunsUnderTheText) {
  ClearDrawBuf(window);
  // The text point lies 10 past (20,0). Swapped so the nearer end comes
  // first, the line reads along pi and is turned: it runs on under the
  // text's width (5) and past the far foot by the extension length (5).
  const double theta = AddDimensionLine(window, {0, 0}, {20, 0}, {30, 0}, 5, 6, 1);
  EXPECT_DOUBLE_EQ(theta, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 35,0 -5,0", "T10 20,0 22.5,-0.5 22.5,0.5",
                                                 "T11 -2.5,-0.5 -2.5,0.5 0,0"}));
}

TEST_F(DimCommonTest, UnturnedTextBeyondTheFootNeedsNoExtraLength) {
  ClearDrawBuf(window);
  // Text before (0,0) along +x: it reads from the text point back over the line.
  AddDimensionLine(window, {0, 0}, {20, 0}, {-10, 0}, 5, 0, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L -10,0 25,0"}));
}

TEST_F(DimCommonTest, VerticalDimensionReadsUpwardEitherWay) {
  ClearDrawBuf(window);
  EXPECT_DOUBLE_EQ(AddDimensionLine(window, {0, 0}, {0, 20}, {-5, 10}, 3, 0, 0), kHalfPi);
  EXPECT_DOUBLE_EQ(AddDimensionLine(window, {0, 20}, {0, 0}, {-5, 10}, 3, 0, 0), kHalfPi);
  EXPECT_TRUE(ReadableTextAngle({0, 0}, {0, 1}).Unturned);
  EXPECT_FALSE(ReadableTextAngle({0, 1}, {0, 0}).Unturned);
  EXPECT_FALSE(ReadableTextAngle({1, 0}, {0, 0}).Unturned);
}

TEST_F(DimCommonTest, ObliqueStrokeOnTheDimensionLineLeansByTheTextAngle) {
  ClearDrawBuf(window);
  AddDimensionLine(window, {0, 0}, {20, 0}, {8, 0}, 5, 10, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 0,0 20,0", "L 0.8839,0.8839 -0.8839,-0.8839"}));
}

TEST_F(DimCommonTest, TextWidthAddsTheLongerDeviation) {
  // 5c + s * 4 * 0.666 * 3.2 / 2 + 0.5 with c = 1.6 and s = 1.
  EXPECT_NEAR(DimTextWidth(window, "12.50", "-.1", "+.05"), 12.7624, 1e-9);
  EXPECT_NEAR(DimTextWidth(window, "12.50", "", ""), 8.0, 1e-9);
  // On a page of dimension scale 2 c doubles; the 0.5 stays unscaled.
  window.Pages[0].DimScale = 2;
  ScaleDimSettings(window, 2);
  EXPECT_NEAR(DimTextWidth(window, "12.50", "-.1", "+.05"), 25.0248, 1e-9);
}

TEST_F(DimCommonTest, DeviationsStackAfterTheMainText) {
  ClearDrawBuf(window);
  AddToleranceTexts(window, {0, 0}, 0, 2, "-0.1", "+0.2", true);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"X 3.7,0.5 0 2.1312 -0.1 /",
                                                 "X 3.7,2.6312 0 2.1312 +0.2 /"}));
  ClearDrawBuf(window);
  AddToleranceTexts(window, {0, 0}, kHalfPi, 2, "", "+0.2", false);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"X -2.6312,3.7 1.5708 2.1312 +0.2"}));
}

}  // namespace
}  // namespace qz::testing
