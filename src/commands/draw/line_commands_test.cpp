#include "commands/draw/line_commands.h"

#include <gtest/gtest.h>

#include "commands/draw/draw_test_fixture.h"

namespace qz {
namespace {

using testing::DrawTest;

class LineCommands : public DrawTest {
 protected:
  const LineBody& LineAt(int i) { return el(i).Line; }
  void ExpectLine(int i, double x1, double y1, double x2, double y2) {
    EXPECT_EQ(el(i).Kind, EK_LINE);
    EXPECT_NEAR(LineAt(i).X1, x1, 1e-9);
    EXPECT_NEAR(LineAt(i).Y1, y1, 1e-9);
    EXPECT_NEAR(LineAt(i).X2, x2, 1e-9);
    EXPECT_NEAR(LineAt(i).Y2, y2, 1e-9);
  }
};

TEST_F(LineCommands, TwoPointLineAddsOneUndoableLineWithTheCurrentPenAndRestarts) {
  Start(1000);
  EXPECT_EQ(Prompt(), "始点を入力して下さい");
  EXPECT_EQ(doc().InputFlags, IF_SNAP | IF_POINT);
  Click(0, 0);
  EXPECT_EQ(Prompt(), "終点を入力して下さい");
  EXPECT_EQ(doc().InputFlags, IF_SNAP | IF_REF_POINT | IF_POINT);
  EXPECT_EQ(doc().PickRefPoint.x, 0);
  EXPECT_EQ(doc().RubberMode, 2);
  At(CE_VALUE, 30, 40);
  ASSERT_EQ(Count(), 1);
  ExpectLine(0, 0, 0, 30, 40);
  EXPECT_EQ(el(0).Color, 5);
  EXPECT_EQ(el(0).LineType, 2);
  EXPECT_EQ(el(0).Width, 2);
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_EQ(Prompt(), "始点を入力して下さい");
  EXPECT_EQ(doc().RubberMode, 0);
  EXPECT_GT(XorCalls(), 0);
  EXPECT_TRUE(PreviewsBalanced());
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(0));
}

TEST_F(LineCommands, SameStartAndEndBeepsAndWaitsForAnotherEnd) {
  Start(1000);
  Click(5, 5);
  const int beeps = Beeps();
  Click(5, 5);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "終点を入力して下さい");
  EXPECT_EQ(Count(), 0);
  Click(5, 6);
  EXPECT_EQ(Count(), 1);
}

TEST_F(LineCommands, EndTooCloseForTheAdderMakesNoLineAndNoUndoStepButRestarts) {
  Start(1000);
  Click(0, 0);
  const int beeps = Beeps();
  Click(0.0005, 0);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(doc().UndoStepNo, 0);
  EXPECT_EQ(Beeps(), beeps);
  EXPECT_EQ(Prompt(), "始点を入力して下さい");
  EXPECT_TRUE(PreviewsBalanced());
}

TEST_F(LineCommands, EventsAStepDoesNotTakeOnlyBeep) {
  Start(1000);
  const int beeps = Beeps();
  CommandStep(doc(), CE_YES);
  CommandStep(doc(), CE_END);
  EXPECT_EQ(Beeps(), beeps + 2);
  EXPECT_EQ(Prompt(), "始点を入力して下さい");
}

TEST_F(LineCommands, PickedLineGivesItsNearerEnd) {
  AddLine(100, 100, 200, 100);
  Start(1000);
  Pick(0, 190, 101);
  Click(200, 200);
  ASSERT_EQ(Count(), 2);
  ExpectLine(1, 200, 100, 200, 200);
}

TEST_F(LineCommands, HorizontalVerticalRuleAndTieIsVertical) {
  struct Case {
    double x, y, ex, ey;
  } cases[] = {{10, 10, 0, 10}, {10, 3, 10, 0}, {-3, 10, 0, 10}, {10, -9, 10, 0}};
  for (const Case& c : cases) {
    double x = c.x, y = c.y;
    ApplyHorizontalVertical(0, 0, x, y);
    EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
  }
  Start(1010);
  Click(0, 0);
  EXPECT_EQ(doc().RubberMode, 3);
  Click(7, 7);
  ExpectLine(0, 0, 0, 0, 7);
}

TEST_F(LineCommands, HorizontalVerticalLineToAPickedCircleItMissesEndsLevelWithTheCentre) {
  AddCircle(50, 30, 5);  // the horizontal through (0, 0) misses it
  Start(1010);
  Click(0, 0);
  Pick(0, 50, 25);  // |dx| 50 > |dy| 25: horizontal
  ASSERT_EQ(Count(), 2);
  ExpectLine(1, 0, 0, 50, 0);
}

TEST_F(LineCommands, HorizontalVerticalLineToAPickedCircleTakesTheNearerCrossing) {
  AddCircle(50, 0, 5);
  Start(1010);
  Click(0, 0);
  Pick(0, 56, 1);
  ExpectLine(1, 0, 0, 55, 0);
}

TEST_F(LineCommands, HorizontalVerticalLineToAPickedLineEndsOnIt) {
  AddLine(20, -10, 40, 10);  // crosses y = 0 at x = 30
  Start(1010);
  Click(0, 0);
  Pick(0, 35, 5);
  ExpectLine(1, 0, 0, 30, 0);
}

TEST_F(LineCommands, ContinuousLineChainsSegmentsEachUndoneSeparately) {
  Start(1020);
  Click(0, 0);
  Click(10, 0);
  Click(10, 10);
  Click(0, 10);
  EXPECT_EQ(Prompt(), "終点を入力して下さい");
  ASSERT_EQ(Count(), 3);
  ExpectLine(1, 10, 0, 10, 10);
  ExpectLine(2, 10, 10, 0, 10);
  EXPECT_EQ(doc().UndoStepNo, 3);
  CommandStep(doc(), CE_END);
  EXPECT_EQ(Prompt(), "始点を入力して下さい");
  EXPECT_TRUE(PreviewsBalanced());
  // The reference point of the perpendicular snap stays at the chain's start.
  EXPECT_EQ(doc().PickRefPoint.x, 0);
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(2));
  EXPECT_FALSE(doc().IsDeleted(1));
}

TEST_F(LineCommands, RectangleSidesRunFromTheFirstCornerAsOneUndoStep) {
  Start(1030);
  EXPECT_EQ(Prompt(), "対角１を入力して下さい");
  Click(0, 0);
  EXPECT_EQ(doc().RubberMode, 4);
  Click(20, 10);
  ASSERT_EQ(Count(), 4);
  ExpectLine(0, 0, 0, 20, 0);
  ExpectLine(1, 20, 0, 20, 10);
  ExpectLine(2, 20, 10, 0, 10);
  ExpectLine(3, 0, 10, 0, 0);
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_TRUE(PreviewsBalanced());
  doc().UndoStep();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(doc().IsDeleted(i));
}

TEST_F(LineCommands, RectangleOnOneVerticalGivesTwoCoincidentLinesInOneUndoStep) {
  Start(1030);
  Click(5, 0);
  Click(5, 10);
  ASSERT_EQ(Count(), 2);
  ExpectLine(0, 5, 0, 5, 10);
  ExpectLine(1, 5, 10, 5, 0);
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(0));
  EXPECT_TRUE(doc().IsDeleted(1));
}

TEST_F(LineCommands, CentreRectangleFromACornerOrATypedSize) {
  Start(1170);
  Click(10, 10);
  EXPECT_EQ(doc().RubberMode, 6);
  Click(14, 7);  // half-width 4, half-height 3
  ASSERT_EQ(Count(), 4);
  ExpectLine(0, 6, 13, 14, 13);
  ExpectLine(3, 6, 7, 6, 13);
  Click(0, 0);
  doc().UserOriginOn = 1;
  doc().UserOrigin = {100, 100};
  At(CE_VALUE, 110, 106);  // "10,6" with the origin added by the input box
  ASSERT_EQ(Count(), 8);
  ExpectLine(4, -5, 3, 5, 3);
}

TEST_F(LineCommands, CentreRectangleRefusesANegativeTypedWidth) {
  Start(1170);
  Click(0, 0);
  const int beeps = Beeps();
  At(CE_VALUE, -10, 5);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "幅と高さを入力して下さい");
  EXPECT_EQ(Count(), 0);
}

TEST_F(LineCommands, CentreLineLengthRangeAndCrossesAtEveryCentre) {
  Start(1100);
  EXPECT_EQ(MainForm->RepeatOn, 1);
  for (double bad : {0.5, 20000.0}) {
    Number(bad);
    EXPECT_EQ(Prompt(), "中心線の長さを入力して下さい");
  }
  EXPECT_EQ(Messages(), (std::vector<std::string>{"長さの値が範囲外です。", "長さの値が範囲外です。"}));
  Number(-50);
  EXPECT_EQ(Prompt(), "中心座標を入力して下さい");
  EXPECT_EQ(MainForm->RepeatOn, 0);
  Click(0, 0);
  Click(100, 0);
  EXPECT_EQ(Prompt(), "中心座標を入力して下さい");
  ASSERT_EQ(Count(), 4);
  ExpectLine(0, -25, 0, 25, 0);
  ExpectLine(1, 0, 25, 0, -25);
  ExpectLine(2, 75, 0, 125, 0);
  EXPECT_EQ(doc().UndoStepNo, 2);
  // The length is offered again at the next use.
  Start(1100);
  EXPECT_EQ(MainForm->RepeatValue, 50);
}

TEST_F(LineCommands, CircleCentreLinesOfAnArcAreDashDotOverItsWholeCircle) {
  const int arc = doc().AddArc(0, 0, 1, 10, 20, 4, 0, 1, 1);
  Start(1110);
  Number(11);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"係数値が範囲外です。"}));
  Number(2);
  EXPECT_EQ(Prompt(), "円または円弧を選択して下さい");
  Pick(arc, 14, 20);
  ASSERT_EQ(Count(), 3);
  ExpectLine(1, 2, 20, 18, 20);
  ExpectLine(2, 10, 28, 10, 12);
  EXPECT_EQ(el(1).LineType, 3);
  EXPECT_EQ(el(2).LineType, 3);
  EXPECT_EQ(Prompt(), "円または円弧を選択して下さい");
  const int beeps = Beeps();
  AddLine(0, 0, 1, 1);
  Pick(3, 0, 0);  // a line is not taken
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Count(), 4);
}

TEST_F(LineCommands, MoveLineEndMovesTheNearerEndAndOneUndoRestoresIt) {
  AddLine(0, 0, 10, 0);
  Start(1120);
  Pick(0, 9, 0);
  EXPECT_EQ(doc().MovingElement, 0);
  ASSERT_FALSE(redraws.empty());
  EXPECT_EQ(redraws.back().colour, 17);
  Click(10, 5);
  ExpectLine(0, 0, 0, 10, 5);
  EXPECT_EQ(redraws.back().colour, el(0).Color);
  EXPECT_EQ(doc().MovingElement, -1);
  EXPECT_TRUE(PreviewsBalanced());
  doc().UndoStep();
  ExpectLine(0, 0, 0, 10, 0);
}

TEST_F(LineCommands, MoveLineEndOntoTheOtherEndBeepsAndCancelRedrawsTheLine) {
  AddLine(0, 0, 10, 0);
  Start(1120);
  Pick(0, 1, 0);  // the start moves, the end anchors
  const int beeps = Beeps();
  Click(10, 0);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "移動先の座標を入力して下さい");
  EXPECT_EQ(doc().UndoStepNo, 0);
  redraws.clear();
  CommandStep(doc(), CE_START);
  ASSERT_FALSE(redraws.empty());
  for (const Redraw& r : redraws) EXPECT_EQ(r.colour, el(0).Color);
  ExpectLine(0, 0, 0, 10, 0);
}

TEST_F(LineCommands, MoveLineEndAfterARestartEventThatLetTheLineGoStartsOver) {
  AddLine(0, 0, 10, 0);
  Start(1120);
  Pick(0, 9, 0);
  CommandStep(doc(), CE_RESTART);  // keeps the step, clears the edited element
  EXPECT_EQ(doc().MovingElement, -1);
  Click(10, 5);
  ExpectLine(0, 0, 0, 10, 0);
  EXPECT_EQ(doc().UndoStepNo, 0);
  EXPECT_EQ(Prompt(), "端点を移動する直線を選択して下さい");
}

}  // namespace
}  // namespace qz
