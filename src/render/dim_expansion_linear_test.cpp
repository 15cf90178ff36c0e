// Linear, diameter, leader, radius and chamfer dimensions on the display list.
#include <gtest/gtest.h>

#include "document/geometry.h"
#include "render/element_expansions.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

// Body layouts: linear T, P1, P2, g then slant, head 1, head 2, hide 1,
// hide 2, slanted at byte 56; diameter and leader T, C, R then heads and
// slanted at 40; radius T, C, R, f then head, inner, slanted at 48;
// chamfer T, L1, L2 then head and slanted at 48.
tgDrawBase Linear(double tx, double ty, double x1, double y1, double x2, double y2, double g,
                  int slant = 0, int hide1 = 0, int hide2 = 0) {
  return Record(EK_DIM_LINEAR, {tx, ty, x1, y1, x2, y2, g}, 56,
                               {slant, 6, 6, hide1, hide2, 0});
}

using LinearDimTest = ExpansionTest;

TEST_F(LinearDimTest, WorkedExampleGivesTheListedEntries) {
  ExpandLinearDim(window, Linear(8, 10, 0, 0, 20, 0, kHalfPi), "20", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "L 0,1 0,12", "L 20,1 20,12", "L 0,10 20,10",
                           "T11 0,10 2.5,10.5 2.5,9.5", "T11 17.5,10.5 17.5,9.5 20,10",
                           "X 8,10.5 0 3.2 20"}));
}

// A text started exactly on an extension line (a grid point) lies within
// the span: the dimension line from foot to foot and both heads inside, their
// bases an arrow length within the span, for a horizontal dimension (whose
// feet carry the rounding of cos(pi/2)) as for a vertical one.
TEST_F(LinearDimTest, TextOnAnExtensionLineKeepsTheHeadsInside) {
  struct Case {
    const char* name;
    tgDrawBase record;
    std::vector<std::string> lineAndHeads;
  };
  const Case cases[] = {
      {"horizontal_first", Linear(50, 70, 50, 0, 100, 50, kHalfPi),
       {"L 50,70 100,70", "T11 50,70 52.5,69.5 52.5,70.5", "T11 100,70 97.5,69.5 97.5,70.5"}},
      {"horizontal_second", Linear(150, 70, 50, 0, 150, 50, kHalfPi),
       {"L 150,70 50,70", "T11 147.5,69.5 147.5,70.5 150,70", "T11 50,70 52.5,69.5 52.5,70.5"}},
      {"vertical_first", Linear(70, 50, 0, 50, 0, 100, 0),
       {"L 70,50 70,100", "T11 69.5,52.5 70,50 70.5,52.5", "T11 69.5,97.5 70,100 70.5,97.5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpandLinearDim(window, c.record, "50", "", "");
    std::vector<std::string> got = EntriesOf("L");
    ASSERT_FALSE(got.empty());
    got.erase(got.begin(), got.end() - 1);  // the dimension line follows the extensions
    for (const std::string& h : EntriesOf("T11")) got.push_back(h);
    EXPECT_EQ(got, c.lineAndHeads);
  }
}

struct ExtensionCase {
  const char* name;
  tgDrawBase record;
  std::vector<std::string> extensions;  // the line entries before the dimension line
};

class LinearExtensionTest : public ExpansionTest,
                            public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(LinearExtensionTest, ExtensionLines) {
  ExpandLinearDim(window, GetParam().record, "20", "", "");
  std::vector<std::string> lines = EntriesOf("L");
  ASSERT_FALSE(lines.empty());
  lines.pop_back();  // the dimension line
  EXPECT_EQ(lines, GetParam().extensions);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinearExtensionTest,
    ::testing::Values(
        ExtensionCase{"point_above_runs_down", Linear(8, 10, 0, 0, 20, 15, kHalfPi),
                      {"L 0,1 0,12", "L 20,14 20,8"}},
        // Measured point on the dimension line: no extension for it.
        ExtensionCase{"point_on_the_line", Linear(8, 10, 0, 10, 20, 0, kHalfPi),
                      {"L 20,1 20,12"}},
        ExtensionCase{"hidden_first", Linear(8, 10, 0, 0, 20, 0, kHalfPi, 0, 1, 0),
                      {"L 20,1 20,12"}},
        ExtensionCase{"hidden_both", Linear(8, 10, 0, 0, 20, 0, kHalfPi, 0, 1, 1), {}},
        // Leaning 30 degrees from g, ending on the unchanged line y = 10 and
        // passing it by the overshoot measured along the lean.
        ExtensionCase{"slant_30", Linear(8, 10, 0, 0, 20, 0, kHalfPi, 30),
                      {"L -0.5,0.866 -6.7735,11.7321", "L 19.5,0.866 13.2265,11.7321"}},
        // A vertical dimension (g = 0) with its line at x = 30.
        ExtensionCase{"vertical", Linear(30, 5, 0, 0, 0, 20, 0), {"L 1,0 32,0", "L 1,20 32,20"}},
        // A right-angle slant runs parallel to the line: upright extensions.
        ExtensionCase{"slant_90_keeps_upright", Linear(8, 10, 0, 0, 20, 0, kHalfPi, 90),
                      {"L 0,1 0,12", "L 20,1 20,12"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinearDimTest, HideFlagsKeepHeadsAndText) {
  ExpandLinearDim(window, Linear(8, 10, 0, 0, 20, 0, kHalfPi, 0, 1, 1), "20", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 0,10 20,10", "T11 0,10 2.5,10.5 2.5,9.5",
                                                 "T11 17.5,10.5 17.5,9.5 20,10",
                                                 "X 8,10.5 0 3.2 20"}));
}

TEST_F(LinearDimTest, DeviationsFollowTheMainText) {
  ExpandLinearDim(window, Linear(8, 10, 0, 0, 20, 0, kHalfPi), "20", "-0.1", "+0.2");
  EXPECT_EQ(EntriesOf("X"), (std::vector<std::string>{"X 8,10.5 0 3.2 20", "X 11.7,10.5 0 2.1312 -0.1",
                                                      "X 11.7,12.6312 0 2.1312 +0.2"}));
}

using CircleDimTest = ExpansionTest;

TEST_F(CircleDimTest, DiameterWithTextAtTheCentreTakesTheHorizontalDiameter) {
  const tgDrawBase e = Record(EK_DIM_DIAMETER, {0, 0, 0, 0, 10}, 40, {6, 6, 0});
  ExpandDiameterDim(window, e, "D20", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 10,0 -10,0", "T11 10,0 7.5,-0.5 7.5,0.5",
                                                 "T11 -10,0 -7.5,-0.5 -7.5,0.5",
                                                 "X 0,0.5 0 3.2 D20"}));
}

TEST_F(CircleDimTest, DiameterWithTextOutsidePointsTheHeadsInward) {
  const tgDrawBase e = Record(EK_DIM_DIAMETER, {15, 0, 0, 0, 10}, 40, {6, 6, 1});
  ExpandDiameterDim(window, e, "D20", "", "");
  // Nearer end first; the line runs from past the far end to the text point.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 19.8,0 -15,0", "T11 10,0 12.5,-0.5 12.5,0.5",
                                                 "T11 -10,0 -12.5,-0.5 -12.5,0.5",
                                                 "X 15,0.5 0 3.2 D20 /"}));
}

TEST_F(CircleDimTest, LeaderLandsRightWhenTheBendStandsAboveTheCirclePoint) {
  const tgDrawBase e = Record(EK_DIM_LEADER, {0, 15, 0, 0, 5}, 40, {6, 9, 0});
  ExpandLeaderDim(window, e, "R10", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 0,15 0,5", "T11 -0.5,7.5 0,5 0.5,7.5",
                                                 "L 0,15 4.8,15", "X 0,15.5 0 3.2 R10"}));
}

TEST_F(CircleDimTest, LeaderLandsLeftOfABendLeftOfTheCircle) {
  const tgDrawBase e = Record(EK_DIM_LEADER, {-10, 10, 0, 0, 5}, 40, {0, 0, 0});
  ExpandLeaderDim(window, e, "R10", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L -10,10 -3.5355,3.5355", "L -10,10 -14.8,10",
                                                 "X -14.8,10.5 0 3.2 R10"}));
}

struct RadiusCase {
  const char* name;
  std::vector<double> values;  // T, C, R, f
  int inner;
  std::vector<std::string> entries;
};

class RadiusDimTest : public ExpansionTest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(RadiusDimTest, Entries) {
  const tgDrawBase e = Record(EK_DIM_RADIUS, GetParam().values, 48, {6, GetParam().inner, 0});
  ExpandRadiusDim(window, e, "R10", "", "");
  EXPECT_EQ(Entries(), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadiusDimTest,
    ::testing::Values(
        // Outside: centre to circle, then the head on the circle pointing in,
        // its line running on to the far end of the text.
        RadiusCase{"outside", {15, 0, 0, 0, 10, 0}, 0,
                   {"L 0,0 10,0", "L 19.8,0 10,0", "T11 10,0 12.5,-0.5 12.5,0.5",
                    "X 15,0.5 0 3.2 R10"}},
        // A start offset beyond the text point still draws from there to the circle.
        RadiusCase{"offset_past_text", {15, 0, 0, 0, 10, 20}, 0,
                   {"L 20,0 10,0", "L 15,0 10,0", "T11 10,0 12.5,-0.5 12.5,0.5",
                    "X 15,0.5 0 3.2 R10"}},
        RadiusCase{"inside_points_out", {5, 0, 0, 0, 10, 0}, 0,
                   {"L 0,0 10,0", "T11 10,0 7.5,-0.5 7.5,0.5", "X 5,0.5 0 3.2 R10"}},
        RadiusCase{"text_at_centre_moves_right", {0, 0, 0, 0, 10, 0}, 0,
                   {"L 0,0 10,0", "T11 10,0 7.5,-0.5 7.5,0.5", "X 1,0.5 0 3.2 R10"}},
        // Inner: from the text's far end through the centre to the far side.
        RadiusCase{"inner", {5, 0, 0, 0, 10, 0}, 1,
                   {"L 9.8,0 -10,0", "T11 -10,0 -7.5,-0.5 -7.5,0.5", "X 5,0.5 0 3.2 R10"}}),
    [](const auto& info) { return std::string(info.param.name); });

using ChamferDimTest = ExpansionTest;

TEST_F(ChamferDimTest, TextPointOnTheEdgeMovesATenthToItsRight) {
  const tgDrawBase e = Record(EK_DIM_CHAMFER, {5, 5, 0, 0, 10, 10}, 48, {6, 0});
  ExpandChamferDim(window, e, "C1", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 7.3335,2.6665 5,5",
                                                 "T11 5,5 6.4142,2.8787 7.1213,3.5858",
                                                 "X 5.4243,5.2828 5.4978 3.2 C1"}));
}

TEST_F(ChamferDimTest, TextPastTheEdgeExtendsTheEdgeBeyondTheFoot) {
  const tgDrawBase e = Record(EK_DIM_CHAMFER, {15, 5, 0, 0, 10, 0}, 48, {0, 0});
  ExpandChamferDim(window, e, "C1", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 15,8.2 15,0", "L 11,0 17,0",
                                                 "X 14.5,5 1.5708 3.2 C1"}));
}

TEST_F(ChamferDimTest, EdgeOfNoLengthStillDraws) {
  const tgDrawBase e = Record(EK_DIM_CHAMFER, {5, 5, 1, 1, 1, 1}, 48, {6, 0});
  ExpandChamferDim(window, e, "C1", "", "");
  for (int i = 0; i < DrawBufCount(window); ++i)
    for (double d : DrawBufEntry(window, i).D) EXPECT_TRUE(std::isfinite(d));
  EXPECT_EQ(EntriesOf("X").size(), 1u);
}

}  // namespace
}  // namespace qz::testing
