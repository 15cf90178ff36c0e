#include "commands/contour/contour_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <numbers>

#include "commands/command_test_fixture.h"
#include "platform/dialogs.h"
#include "render/view_transform.h"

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
    if (StartContourSearch(doc(), element, x, y, PickedSide::kLeft, false) != 1) return -100;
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
  Run(arc, 50, 60);  // on the arc's circle: outside
  EXPECT_EQ(Chain()[0].Kind, 2);
  EXPECT_EQ(StartContourSearch(doc(), AddCircle(0, 50, 5), 0, 50, PickedSide::kLeft, false), -1);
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
  doc().SetDeleted(deleted, true);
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
  ASSERT_EQ(StartContourSearch(doc(), 0, 5, 1, PickedSide::kLeft, false), 1);
  doc().ContourMode = 1;
  EXPECT_EQ(FollowContour(doc()), CE_CONTOUR_OPEN);
  EXPECT_EQ(doc().ContourMode, 1);  // left as it was
  EXPECT_EQ(Chain().size(), 1u);
}


TEST_F(ContourSearch, TheRightSideTurnsTheFirstElementTheOtherWay) {
  AddLine(0, 0, 10, 0);
  ASSERT_EQ(StartContourSearch(doc(), 0, 5, 1, PickedSide::kRight, false), 1);  // picked on its left
  EXPECT_EQ(Chain()[0].G[0], 10);
  EXPECT_EQ(Chain()[0].G[2], 0);
}

// One search runs at a time: a drawing left waiting at a branch while a
// search in another drawing branched too takes no candidate of the other
// drawing's on its next click; its search is over.
TEST_F(ContourSearch, AClickOnADrawingWhoseSearchAnotherReplacedStopsIt) {
  AddLine(0, 0, 10, 0);
  AddLine(10, 0, 10, 10);
  AddLine(10, 0, 20, 0);
  EXPECT_EQ(Run(0, 5, 1), 22);
  TMDIChild other(Hooks());
  for (int i = 0; i < 20; ++i) other.AddLine(0, 0, 1, 100 + i, 0, 100 + i + 1, 0, 1);
  other.AddLine(0, 0, 1, 120, 0, 120, 10, 1);  // a branch at (120, 0)
  other.AddLine(0, 0, 1, 120, 0, 130, 0, 1);
  ASSERT_EQ(StartContourSearch(other, 19, 119.5, 1, PickedSide::kLeft, false), 1);
  other.ContourMode = 1;
  ASSERT_EQ(ContourSearchStep(other, 119.5, 1), 22);
  EXPECT_EQ(ContourSearchStep(doc(), 18, 0.5), CE_CONTOUR_STOPPED);
  EXPECT_EQ(doc().ContourMode, 0);
  EXPECT_EQ(Chain().size(), 1u);
  ForgetWorkContour(other);
}

// A chain's free end outside the window comes to the window's centre; one
// inside leaves the view where it is.
TEST_F(ContourSearch, AnOpenEndOutsideTheWindowIsBroughtToItsCentre) {
  AddLine(0, 0, 10, 0);
  AddLine(10, 0, 100000, 0);
  const ScreenPoint far = WorldToScreen(doc(), 100000, 0);
  ASSERT_NE(ClipOutcode(doc(), far.x, far.y), 0);
  EXPECT_EQ(Run(0, 5, 1), CE_CONTOUR_OPEN);
  const ScreenPoint end = WorldToScreen(doc(), 100000, 0);
  EXPECT_NEAR(end.x, doc().ViewCentre[0], 1);
  EXPECT_NEAR(end.y, doc().ViewCentre[1], 1);

  const int near = AddLine(100000, 20, 100001, 20);
  const ScreenPoint shown = WorldToScreen(doc(), 100001, 20);
  ASSERT_EQ(ClipOutcode(doc(), shown.x, shown.y), 0);
  const auto view = doc().ViewOffset;
  EXPECT_EQ(Run(near, 100000.5, 21), CE_CONTOUR_OPEN);
  EXPECT_EQ(doc().ViewOffset, view);
}

// With notes asked for, a line of the chain after the first carries the
// first leader note (in element order) whose leader point lies within 0.01
// of it, on the current page, on a shown layer, not deleted; a note whose
// text holds a double-byte character gives none, and no later note is
// looked for on that line.
TEST_F(ContourSearch, LinesOfTheChainCarryTheLeaderNoteOnThem) {
  const int first = AddLine(0, 0, 10, 0);
  AddLine(10, 0, 10, 10);
  AddLine(10, 10, 0, 10);
  AddLine(0, 10, 0, 0);
  auto note = [&](double x, double y, const char* text) {
    return doc().AddLeaderText(0, 1, {x, y, x + 5, y + 5}, text, 0, 0, 1);
  };
  note(5, -0.01, "ON FIRST");                   // the first entry carries none
  const int right = note(10.01, 5, "RIGHT");     // 0.01 off the right side
  note(10.02, 6, "FAR");                         // beyond reach
  note(5, 10.005, "\x8a\xdb");                    // a double-byte text on the top...
  note(6, 10, "TOP");                            // ...so this one is not looked for
  const int hidden = note(0, 5, "HIDDEN");       // on the left side, but on a hidden layer
  const int layer = doc().AddLayer("L1");
  doc().Elements[static_cast<std::size_t>(hidden)].Layer = static_cast<std::int16_t>(layer);
  doc().SetLayerShown(layer, 0);
  const int deleted = note(0, 4, "DELETED");
  doc().SetDeleted(deleted, true);

  ASSERT_EQ(StartContourSearch(doc(), first, 5, 1, PickedSide::kLeft, true), 1);
  doc().ContourMode = 1;
  ASSERT_EQ(ContourSearchStep(doc(), 5, 1), CE_CONTOUR_CLOSED);
  std::vector<int> notes;
  for (const tgCont& entry : Chain()) notes.push_back(entry.Note);
  EXPECT_EQ(notes, (std::vector<int>{-1, right, -1, -1}));

  // Without notes asked for, none.
  ASSERT_EQ(StartContourSearch(doc(), first, 5, 1, PickedSide::kLeft, false), 1);
  doc().ContourMode = 1;
  ASSERT_EQ(ContourSearchStep(doc(), 5, 1), CE_CONTOUR_CLOSED);
  for (const tgCont& entry : Chain()) EXPECT_EQ(entry.Note, -1);
}

// A ring of 3,000 lines whose elements are stored in shuffled order and
// each the other way round every second time: the chain closes with every
// line once, each entry starting where the one before ended.
TEST_F(ContourSearch, AShuffledRingClosesWithEveryLineOnce) {
  constexpr int kEdges = 3000;
  std::vector<int> order(kEdges);
  for (int i = 0; i < kEdges; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  auto at = [](int i) {
    const double a = 2 * kPi * i / kEdges;
    return std::pair<double, double>{100 * std::cos(a), 100 * std::sin(a)};
  };
  int first = -1;
  for (int k : order) {
    const auto [x1, y1] = at(k);
    const auto [x2, y2] = at((k + 1) % kEdges);
    const int e = k % 2 ? AddLine(x2, y2, x1, y1) : AddLine(x1, y1, x2, y2);
    if (k == 0) first = e;
  }
  EXPECT_EQ(Run(first, 50, 0.1), CE_CONTOUR_CLOSED);
  ASSERT_EQ(Chain().size(), static_cast<std::size_t>(kEdges));
  std::vector<int> seen;
  for (std::size_t i = 0; i < Chain().size(); ++i) {
    const tgCont& a = Chain()[i];
    const tgCont& b = Chain()[(i + 1) % Chain().size()];
    ASSERT_LT(std::hypot(a.G[2] - b.G[0], a.G[3] - b.G[1]), 0.0005) << i;
    seen.push_back(a.Element);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

// Nine lines leaving one point: only the first eight in element order are
// offered, so a click right on the ninth takes one of the others.
TEST_F(ContourSearch, OnlyTheFirstEightCandidatesAtAPointAreOffered) {
  AddLine(-10, 0, 0, 0);
  std::vector<int> spokes;
  for (int k = 0; k < 9; ++k) {
    const double a = -kPi / 2 + kPi * k / 8.5;
    spokes.push_back(AddLine(0, 0, 10 * std::cos(a), 10 * std::sin(a)));
  }
  EXPECT_EQ(Run(0, -5, 1), 22);
  const double a9 = -kPi / 2 + kPi * 8 / 8.5;
  ContourSearchStep(doc(), 9 * std::cos(a9), 9 * std::sin(a9));
  ASSERT_GE(Chain().size(), 2u);
  EXPECT_NE(Chain()[1].Element, spokes[8]);
  EXPECT_EQ(Chain()[1].Element, spokes[7]);  // the nearest of the eight offered
}

// An open chain of 5,100 lines stops at 4,999 entries with the message
// and the stopped event; the entries found stay.
TEST_F(ContourSearch, AChainAtTheEntryLimitStopsWithItsMessage) {
  for (int i = 0; i < 5100; ++i) AddLine(i, (i % 2) * 3.0, i + 1, ((i + 1) % 2) * 3.0);
  const std::size_t shown = platform::HeadlessResponder().shown.size();
  EXPECT_EQ(Run(0, 0, 3), CE_CONTOUR_STOPPED);
  EXPECT_EQ(Chain().size(), 4999u);
  ASSERT_EQ(platform::HeadlessResponder().shown.size(), shown + 1);
  EXPECT_EQ(platform::HeadlessResponder().shown.back().text, "too many");
}

}  // namespace
}  // namespace qz::testing
