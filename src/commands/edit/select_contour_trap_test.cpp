#include "commands/edit/select_contour_trap.h"

#include <gtest/gtest.h>

#include "commands/edit/copy_contour_command.h"
#include "commands/edit/select_test_fixture.h"

namespace qz::testing {
namespace {

class ContourTrap : public SelectTest {
 protected:
  void SetUp() override {
    SelectTest::SetUp();
    a = Line(0, 0, 10, 0, 4);
    b = Line(10, 0, 10, 10, 4);
    c = Line(50, 50, 60, 50);
    ContourCopySeam().Start = [this](TMDIChild&, int element, double, double, int, int) {
      started.push_back(element);
      return startResult;
    };
    ContourCopySeam().ContourElements = [this](const TMDIChild&) { return std::vector<int>{a, b}; };
    Seams().ContourSearchStep = [this](TMDIChild& w, int, int) {
      EXPECT_EQ(w.ContourMode, 1);
      return searchResult;
    };
  }
  void TearDown() override {
    ContourCopySeam() = ContourCopySearch{};
    SelectTest::TearDown();
  }
  int a = -1, b = -1, c = -1;
  int startResult = 1;
  int searchResult = CE_CONTOUR_CLOSED;
  std::vector<int> started;
};

TEST_F(ContourTrap, TrapsTheFoundChainThenReleasesItFromATrappedStart) {
  Start(7020);
  EXPECT_EQ(Prompt(), "輪郭トラップ開始要素を選択して下さい");
  EXPECT_EQ(doc().PickMask, PM_LINE | PM_ARC | PM_CURRENT_PAGE);
  Click(1, 1);
  EXPECT_EQ(Beeps(), 1);
  Pick(a, 5, 0);
  EXPECT_EQ(started, std::vector<int>{a});
  EXPECT_EQ(el(a).Trapped + el(b).Trapped, 2);
  EXPECT_EQ(el(c).Trapped, 0);
  EXPECT_EQ(RedrawsOf(b).at(0), 20);
  EXPECT_EQ(Prompt(), "輪郭トラップ開始要素を選択して下さい");
  EXPECT_EQ(doc().ContourMode, 0);

  searchResult = CE_CONTOUR_OPEN;
  Pick(b, 10, 5);
  EXPECT_EQ(el(a).Trapped + el(b).Trapped, 0);
  EXPECT_EQ(RedrawsOf(a).back(), 4);
}

TEST_F(ContourTrap, FailedStartStaysAndStoppedSearchChangesNothing) {
  startResult = 0;
  Start(7020);
  Pick(a, 5, 0);
  EXPECT_EQ(Prompt(), "輪郭トラップ開始要素を選択して下さい");
  EXPECT_EQ(Traps(), 0);

  startResult = 1;
  searchResult = CE_CONTOUR_STOPPED;
  Pick(a, 5, 0);
  EXPECT_EQ(Traps(), 0);
  EXPECT_EQ(Prompt(), "輪郭トラップ開始要素を選択して下さい");
}

}  // namespace
}  // namespace qz::testing
