#include "commands/edit/contour_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "commands/command_test_fixture.h"

namespace qz::testing {
namespace {

constexpr double kPi = std::numbers::pi;

class ContourSearch : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    MainForm->MessageTable.push_back({0x91020, "branch"});
    MainForm->MessageTable.push_back({0x91010, "too many"});
  }
  int AddArc(double cx, double cy, double r, double a0, double a1) {
    return doc().AddArc(0, 0, 1, cx, cy, r, a0, a1, 1);
  }
  /// Starts at `element` picked at (x, y) and follows as a command would.
  int Run(int element, double x, double y) {
    if (StartContourSearch(doc(), element, x, y, 0, 0) != 1) return -100;
    doc().ContourMode = 1;
    return ContourSearchStep(doc(), x, y);
  }
  std::vector<tgCont>& Chain() { return WorkContour(doc()); }
};

TEST_F(ContourSearch, AClosedSquareOfFourLinesClosesWithFourEntriesEachTouchingTheNext) {
  AddLine(0, 0, 10, 0);
  AddLine(10, 10, 10, 0);  // stored the other way round
  AddLine(10, 10, 0, 10);
  AddLine(0, 10, 0, 0);
  AddLine(30, 30, 40, 30);  // apart
  EXPECT_EQ(Run(0, 5, 1), CE_CONTOUR_CLOSED);  // picked on its left
  ASSERT_EQ(Chain().size(), 4u);
  EXPECT_EQ(doc().ContourMode, 0);
  const tgCont& first = Chain()[0];
  EXPECT_EQ(first.Element, 0);
  EXPECT_EQ(first.G[0], 0);  // from its first point to its second
  EXPECT_EQ(first.G[2], 10);
  for (std::size_t i = 0; i < 4; ++i) {
    const tgCont& a = Chain()[i];
    const tgCont& b = Chain()[(i + 1) % 4];
    EXPECT_LT(std::hypot(a.G[2] - b.G[0], a.G[3] - b.G[1]), 0.0005) << i;
  }
  EXPECT_EQ(Chain()[1].Element, 1);
  EXPECT_EQ(Chain()[1].G[0], 10);  // travelled from (10, 0) up
  EXPECT_EQ(Chain()[1].G[1], 0);
}

TEST_F(ContourSearch, ThePickSideDecidesTheDirectionOfLinesAndArcs) {
  AddLine(0, 0, 10, 0);
  EXPECT_EQ(Run(0, 5, -1), CE_CONTOUR_OPEN);  // right side: travelled backwards
  EXPECT_EQ(Chain()[0].G[0], 10);
  EXPECT_EQ(Chain()[0].G[2], 0);
  const int arc = AddArc(50, 50, 10, 0, kPi / 2);
  Run(arc, 52, 52);  // inside
  EXPECT_EQ(Chain()[0].Kind, 3);
  Run(arc, 50 + 10 * std::cos(kPi / 4), 50 + 10 * std::sin(kPi / 4) + 1);  // outside
  EXPECT_EQ(Chain()[0].Kind, 2);
  EXPECT_EQ(StartContourSearch(doc(), AddCircle(0, 50, 5), 0, 50, 0, 0), -1);
}

TEST_F(ContourSearch, AGapOfHalfAThousandthDoesNotConnectButALittleLessDoes) {
  AddLine(0, 0, 10, 0);
  AddLine(10.0005, 0, 20, 0);
  EXPECT_EQ(Run(0, 5, 1), CE_CONTOUR_OPEN);
  EXPECT_EQ(Chain().size(), 1u);
  doc().Elements[1].Line.X1 = 10.00049;
  EXPECT_EQ(Run(0, 5, 1), CE_CONTOUR_OPEN);
  EXPECT_EQ(Chain().size(), 2u);
}

TEST_F(ContourSearch, OtherLayersDeletedElementsAndCirclesNeverJoin) {
  AddLine(0, 0, 10, 0);
  const int other = AddLine(10, 0, 20, 0);
  doc().Elements[static_cast<std::size_t>(other)].Layer = static_cast<std::int16_t>(doc().AddLayer("L1"));
  const int deleted = AddLine(10, 0, 10, 10);
  doc().Elements[static_cast<std::size_t>(deleted)].Deleted = 1;
  AddCircle(10, 5, 5);  // passes through (10, 0)
  EXPECT_EQ(Run(0, 5, 1), CE_CONTOUR_OPEN);
  EXPECT_EQ(Chain().size(), 1u);
}

TEST_F(ContourSearch, ABranchWaitsForAClickAndTheOtherWayIsNeverOfferedAgain) {
  AddLine(0, 0, 10, 0);
  const int up = AddLine(10, 0, 10, 10);
  const int on = AddLine(10, 0, 20, 0);
  AddLine(20, 0, 10, 10);  // closes either way back to the branch point's neighbours
  EXPECT_EQ(Run(0, 5, 1), 22);
  EXPECT_EQ(doc().ContourMode, 2);
  EXPECT_EQ(Panel(1), "branch");
  // A click near the line going on to the right chooses it.
  const int r = ContourSearchStep(doc(), 18, 0.5);
  ASSERT_GE(Chain().size(), 2u);
  EXPECT_EQ(Chain()[1].Element, on);
  // From (20, 0) the slanted line leads to (10, 10), where only the upright
  // line is left: it was passed over at the branch and is not offered again.
  EXPECT_EQ(r, CE_CONTOUR_OPEN);
  for (const tgCont& entry : Chain()) EXPECT_NE(entry.Element, up);
}

TEST_F(ContourSearch, FollowingWithoutQuestionsStopsAtABranch) {
  AddLine(0, 0, 10, 0);
  AddLine(10, 0, 10, 10);
  AddLine(10, 0, 20, 0);
  ASSERT_EQ(StartContourSearch(doc(), 0, 5, 1, 0, 0), 1);
  doc().ContourMode = 1;
  EXPECT_EQ(FollowContour(doc()), CE_CONTOUR_OPEN);
  EXPECT_EQ(doc().ContourMode, 1);  // left as it was
  EXPECT_EQ(Chain().size(), 1u);
}

}  // namespace
}  // namespace qz::testing
