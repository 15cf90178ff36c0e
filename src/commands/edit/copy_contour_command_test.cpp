#include "commands/edit/copy_contour_command.h"

#include <gtest/gtest.h>

#include "commands/command_seams.h"
#include "commands/edit/transform_test_fixture.h"

namespace qz::testing {
namespace {

// Contour copy against a stand-in search: the chain is the square of four
// lines on layer 1, and each search step answers `answer`.
class ContourCopyTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    doc().AddLayer("source");
    doc().CurrentLayer = 0;
    for (const auto& s : {std::array<double, 4>{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10},
                          {0, 10, 0, 0}}) {
      const int i = AddLine(s[0], s[1], s[2], s[3]);
      el(i).Layer = 1;
      square.push_back(i);
    }
    ContourCopySeam().Start = [this](TMDIChild&, int element, double, double, int, int) {
      started = element;
      return startResult;
    };
    ContourCopySeam().ContourElements = [this](const TMDIChild&) { return square; };
    Seams().ContourSearchStep = [this](TMDIChild&, int, int) { return answer; };
  }
  void TearDown() override {
    ContourCopySeam() = ContourCopySearch{};
    TransformTest::TearDown();
  }

  std::vector<int> square;
  int started = -1;
  int startResult = 1;
  int answer = CE_CONTOUR_CLOSED;
};

TEST_F(ContourCopyTest, ClosedChainOfFourLinesIsCopiedOnceEach) {
  Start(7200);
  EXPECT_EQ(Prompt(), "輪郭コピー開始要素を選択して下さい");
  Pick(square[1], 10, 5);
  EXPECT_EQ(started, square[1]);
  ASSERT_EQ(Count(), 8);
  for (int k = 0; k < 4; ++k) {
    const tgDrawBase& copy = el(4 + k);
    EXPECT_EQ(copy.Layer, 0);
    EXPECT_EQ(copy.Line.X1, el(square[static_cast<std::size_t>(k)]).Line.X1);
    EXPECT_EQ(copy.Line.Y2, el(square[static_cast<std::size_t>(k)]).Line.Y2);
  }
  EXPECT_EQ(UndoEntries(), 4);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(Prompt(), "輪郭コピー開始要素を選択して下さい");  // restarted
}

TEST_F(ContourCopyTest, StoppedSearchCopiesNothing) {
  answer = CE_CONTOUR_STOPPED;
  Start(7200);
  Pick(square[0], 5, 0);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(UndoEntries(), 0);
  EXPECT_EQ(Prompt(), "輪郭コピー開始要素を選択して下さい");
}

TEST_F(ContourCopyTest, WaitsSilentlyWhileTheSearchRuns) {
  answer = 0;  // the search needs the user's choice
  Start(7200);
  Pick(square[0], 5, 0);
  EXPECT_EQ(Prompt(), "輪郭コピー開始要素を選択して下さい");
  const int beeps = Beeps();
  Click(3, 3);
  EXPECT_EQ(Beeps(), beeps);
  CommandStep(doc(), CE_CONTOUR_OPEN);
  EXPECT_EQ(Count(), 8);
}

TEST_F(ContourCopyTest, RefusalsKeepTheStep) {
  const int own = AddLine(0, 20, 10, 20);  // on the current layer
  Start(7200);
  Pick(own, 5, 20);
  EXPECT_EQ(LastMessage(), "アクティブなレイヤの要素です。");
  EXPECT_EQ(Prompt(), "輪郭コピー開始要素を選択して下さい");
  startResult = 0;  // no contour starts at the pick
  Pick(square[0], 5, 0);
  EXPECT_EQ(Prompt(), "輪郭コピー開始要素を選択して下さい");
  EXPECT_EQ(Count(), 5);
}

}  // namespace
}  // namespace qz::testing
