// Leader notes, arrows and balloons on the display list.
#include <gtest/gtest.h>

#include "render/element_expansions.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

using NoteTest = ExpansionTest;

// Leader note as stored: tip P, note position T, then head and slanted at byte 32.
TEST_F(NoteTest, LeaderNoteLandsRightWhenTheBendStandsAboveTheTip) {
  ExpandLeaderText(window, Record(EK_LEADER_TEXT, {0, 0, 0, 10}, 32, {0, 1}), "AB", "", "");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"L 0,10 0,0", "L 0,10 3.2,10", "X 0,10.5 0 3.2 AB /"}));
}

TEST_F(NoteTest, LeaderNoteLandsLeftOfABendLeftOfTheTip) {
  ExpandLeaderText(window, Record(EK_LEADER_TEXT, {0, 0, -5, 10}, 32, {0, 0}), "AB", "", "");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"L -5,10 0,0", "L -5,10 -8.2,10", "X -8.2,10.5 0 3.2 AB"}));
}

// Arrows: P1 start, P2 tip, P3 bend next to the tip, P4 bend next to the
// start; head at byte 64. The path runs P1, (P4,) P3, P2.
TEST_F(NoteTest, ArrowsDrawTheirSegmentsWithTheHeadOnTheLastOne) {
  const std::vector<double> v = {0, 0, 30, 10, 20, 10, 10, 0};
  ExpandArrow(window, Record(EK_ARROW, v, 64, {0}), "", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 0,0 30,10"}));
  ExpandArrow2(window, Record(EK_ARROW2, v, 64, {0}), "", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 20,10 30,10", "L 20,10 0,0"}));
  ExpandArrow3(window, Record(EK_ARROW3, v, 64, {6}), "", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 20,10 30,10", "T11 27.5,10.5 27.5,9.5 30,10",
                                                 "L 20,10 10,0", "L 10,0 0,0"}));
}

struct BalloonCase {
  const char* name;
  std::string text;
  std::vector<std::string> texts;  // text and divider entries between leader and circle
};

class BalloonTest : public ExpansionTest, public ::testing::WithParamInterface<BalloonCase> {};

// Balloon as stored: tip P, centre C, R, then head and slanted at byte 40; centre at the origin,
// radius 5, leader to (20, 0).
TEST_P(BalloonTest, Entries) {
  ExpandBalloon(window, Record(EK_BALLOON, {20, 0, 0, 0, 5}, 40, {0, 0}), GetParam().text, "", "");
  std::vector<std::string> expected = {"L 5,0 20,0"};
  expected.insert(expected.end(), GetParam().texts.begin(), GetParam().texts.end());
  expected.push_back("C 0,0 5");
  EXPECT_EQ(Entries(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BalloonTest,
    ::testing::Values(
        BalloonCase{"two_bytes", "12", {"X -3.25,-3.25 0 6.5 12"}},
        BalloonCase{"one_byte", "1", {"X -1.625,-3.25 0 6.5 1"}},
        BalloonCase{"split", "a,b", {"X -0.875,0.1 0 3.5 b", "X -0.875,-3.6 0 3.5 a", "L -5,0 5,0"}},
        BalloonCase{"leading_comma", ",b",
                    {"X -0.875,0.1 0 3.5 b", "X -0.875,-3.6 0 3.5  ", "L -5,0 5,0"}},
        BalloonCase{"trailing_comma", "a,",
                    {"X -0.875,0.1 0 3.5  ", "X -0.875,-3.6 0 3.5 a", "L -5,0 5,0"}},
        // Split at the first comma only: the upper part keeps the second.
        BalloonCase{"two_commas", "a,b,c",
                    {"X -2.5,0.4 0 3.3333 b,c", "X -0.8333,-3.7333 0 3.3333 a", "L -5,0 5,0"}},
        // Nothing to size a text by: circle and leader only.
        BalloonCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTest, BalloonTextsAreSizedInDrawingUnitsOnAScaledPage) {
  window.Pages[0].DimScale = 2;
  ExpandBalloon(window, Record(EK_BALLOON, {20, 0, 0, 0, 5}, 40, {0, 0}), "12", "", "");
  EXPECT_EQ(EntriesOf("X"), (std::vector<std::string>{"X -3.25,-3.25 0 3.25 12"}));
}

TEST_F(NoteTest, BalloonLeaderTipAtTheCentreStartsThereAndPointsAlongMinusX) {
  ExpandBalloon(window, Record(EK_BALLOON, {0, 0, 0, 0, 5}, 40, {6, 0}), "12", "", "");
  const std::vector<std::string> e = Entries();
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[0], "L 0,0 0,0");
  EXPECT_EQ(e[1], "T11 0,0 2.5,-0.5 2.5,0.5");
}

}  // namespace
}  // namespace qz::testing
