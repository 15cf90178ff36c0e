// Tests of the curve-to-lines command, driven by events in model coordinates.
#include "commands/draw/curve_commands.h"

#include <string>
#include <vector>

#include "commands/draw/draw_test_fixture.h"
#include "commands/draw/install_ellipse_curve_commands.h"
#include "render/rubber_band.h"
#include "shell/window/main_form.h"
#include "support/language_texts.h"

namespace qz::testing {
namespace {

class CurveTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    InstallEllipseCurveCommands();
    LoadLanguageTexts(MainForm->MessageTable, "draw-ellipse");
    CurveResolution = 10;
  }
  tgDrawBase& el(int i) { return doc().Elements[static_cast<std::size_t>(i)]; }
  int Curve(bool closed) {
    const tgDPoint pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    return doc().AddCurve(4, 3, 2, pts, 4, closed ? 1 : 0, 1);
  }
  int LiveCount() {
    int n = 0;
    for (int i = 0; i < Count(); ++i) n += doc().IsDeleted(i) ? 0 : 1;
    return n;
  }
  // The cursor moves to (x, y) and clicks there, as the drawing input does.
  void MoveAndClick(double x, double y) {
    doc().InputPoint = {x, y};
    DrawRubberBand(doc(), RB_ERASE | RB_DRAW);
    Click(x, y);
  }
  void Convert(int curve, double resolution) {
    Start(1160);
    Pick(curve, 0, 0);
    Number(resolution);
  }
};

TEST_F(CurveTest, EndNeedsThreePointsThenAddsTheCurve) {
  Start(1130);
  Click(0, 0);
  Click(10, 0);
  CommandStep(doc(), CE_END);
  EXPECT_EQ(Messages(), std::vector<std::string>{"曲線の生成には３点以上必要です。"});
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Prompt(), "第3点を入力して下さい");
  Click(10, 10);
  CommandStep(doc(), CE_END);
  ASSERT_EQ(Count(), 1);
  const tgDrawBase& c = el(0);
  EXPECT_EQ(c.Kind, EK_CURVE);
  EXPECT_EQ(c.Curve.Count, 3);
  EXPECT_EQ(c.Curve.Closed, 0);
  EXPECT_EQ(c.LineType, 2);
  const tgP100& block = doc().CurveBlocks[static_cast<std::size_t>(c.Curve.Block)];
  EXPECT_DOUBLE_EQ(block.p[1].x, 10);
  EXPECT_DOUBLE_EQ(block.p[2].y, 10);
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_EQ(doc().CurveInputCount, 0);  // started again
  EXPECT_TRUE(PreviewsBalanced());
}

TEST_F(CurveTest, ClosedCurveAndRepeatedPoints) {
  Start(1140);
  Click(0, 0);
  Click(10, 0);
  Click(10, 0);  // the same point again
  EXPECT_EQ(Beeps(), 1);
  Click(5, 8);
  CommandStep(doc(), CE_END);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(el(0).Curve.Count, 3);
  EXPECT_EQ(el(0).Curve.Closed, 1);
}

TEST_F(CurveTest, BackSpaceTakesBackPoints) {
  Start(1130);
  Click(0, 0);
  Click(10, 0);
  Click(10, 10);
  EXPECT_EQ(doc().RubberMode, 9);
  CommandStep(doc(), CE_BACKSPACE);
  EXPECT_EQ(doc().CurveInputCount, 2);
  CommandStep(doc(), CE_BACKSPACE);
  EXPECT_EQ(doc().CurveInputCount, 1);
  EXPECT_EQ(doc().RubberMode, 0);
  CommandStep(doc(), CE_BACKSPACE);
  EXPECT_EQ(doc().CurveInputCount, 0);
  EXPECT_EQ(Beeps(), 0);
  CommandStep(doc(), CE_BACKSPACE);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_TRUE(PreviewsBalanced());
}

TEST_F(CurveTest, HundredPointsFitAndTheNextBeeps) {
  Start(1130);
  for (int i = 0; i < 100; ++i) MoveAndClick(i, (i % 2) * 3.0);
  EXPECT_EQ(doc().CurveInputCount, 100);
  EXPECT_EQ(Beeps(), 0);
  Click(200, 0);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(doc().CurveInputCount, 100);
  CommandStep(doc(), CE_END);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(el(0).Curve.Count, 100);
  EXPECT_TRUE(PreviewsBalanced());
}

TEST_F(CurveTest, EditMovesTheNearestThroughPointLowerIndexOnATie) {
  const int curve = Curve(false);  // (0,0) (10,0) (10,10) (0,10)
  const int block = el(curve).Curve.Block;
  Start(1150);
  EXPECT_EQ(Prompt(), "編集する曲線の経由点を選択して下さい");
  Pick(curve, 5, 0);  // as near to Q0 as to Q1
  EXPECT_EQ(Prompt(), "移動先を入力して下さい");
  EXPECT_EQ(doc().MovingElement, curve);
  ASSERT_FALSE(redraws.empty());
  EXPECT_EQ(redraws.front().colour, 17);
  // The cursor drags Q0 to (-3, 2); the click there ends the move.
  doc().InputPoint = {-3, 2};
  DrawRubberBand(doc(), RB_ERASE | RB_DRAW);
  doc().Modified = 0;
  Click(-3, 2);
  const tgP100& q = doc().CurveBlocks[static_cast<std::size_t>(block)];
  EXPECT_DOUBLE_EQ(q.p[0].x, -3);
  EXPECT_DOUBLE_EQ(q.p[0].y, 2);
  EXPECT_DOUBLE_EQ(q.p[1].x, 10);
  EXPECT_EQ(Prompt(), "編集する曲線の経由点を選択して下さい");
  EXPECT_EQ(doc().Modified, 1);
  EXPECT_EQ(redraws.back().colour, 4);
  EXPECT_TRUE(PreviewsBalanced());
}

TEST_F(CurveTest, EditRefusesAPickInTheMoveStep) {
  const int curve = Curve(false);
  Start(1150);
  Pick(curve, 10, 9);
  Pick(curve, 0, 0);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "移動先を入力して下さい");
  CommandStep(doc(), CE_START);  // cancel: the curve stays as it was
  const tgP100& q = doc().CurveBlocks[static_cast<std::size_t>(el(curve).Curve.Block)];
  EXPECT_DOUBLE_EQ(q.p[2].x, 10);
  EXPECT_DOUBLE_EQ(q.p[2].y, 10);
}

TEST_F(CurveTest, OpenAndClosedCurvesGiveLinesPerSpan) {
  struct Case {
    bool closed;
    int lines;
    double endX, endY;
  } cases[] = {{false, 30, 0, 10}, {true, 40, 0, 0}};
  for (const Case& c : cases) {
    const int first = Count();
    const int curve = Curve(c.closed);
    Convert(curve, 10);
    ASSERT_EQ(Count(), first + 1 + c.lines) << c.closed;
    EXPECT_TRUE(doc().IsDeleted(curve));
    EXPECT_DOUBLE_EQ(el(curve + 1).Line.X1, 0);
    EXPECT_DOUBLE_EQ(el(curve + 1).Line.Y1, 0);
    const tgDrawBase& last = el(Count() - 1);
    EXPECT_NEAR(last.Line.X2, c.endX, 1e-9) << c.closed;
    EXPECT_NEAR(last.Line.Y2, c.endY, 1e-9) << c.closed;
    // The chain is joined and takes the curve's own pen.
    for (int i = curve + 2; i < Count(); ++i) {
      EXPECT_NEAR(el(i).Line.X1, el(i - 1).Line.X2, 1e-12);
      EXPECT_EQ(el(i).Color, 4);
      EXPECT_EQ(el(i).LineType, 3);
    }
    // Through-point Q1 is the end of the tenth line.
    EXPECT_NEAR(el(curve + 10).Line.X2, 10, 1e-9);
    EXPECT_NEAR(el(curve + 10).Line.Y2, 0, 1e-9);
  }
}

TEST_F(CurveTest, ResolutionRangeAndSign) {
  const int curve = Curve(false);
  Start(1160);
  EXPECT_EQ(Prompt(), "直線化する曲線を選択して下さい");
  Pick(curve, 0, 0);
  EXPECT_EQ(Prompt(), "分解能を入力して下さい(3～20)");
  EXPECT_EQ(MainForm->RepeatValue, 10);
  Number(2.9);
  Number(20.5);
  EXPECT_EQ(Prompt(), "分解能を入力して下さい(3～20)");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"分解能の値が範囲外です。",
                                                  "分解能の値が範囲外です。"}));
  Number(-5.7);
  EXPECT_EQ(Count(), 1 + 3 * 5);
  EXPECT_EQ(CurveResolution, 5);
  EXPECT_EQ(Prompt(), "直線化する曲線を選択して下さい");
}

TEST_F(CurveTest, OnlyCurvesArePicked) {
  const int line = doc().AddLine(3, 1, 1, 0, 0, 5, 0, 1);
  Start(1160);
  Pick(line, 0, 0);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "直線化する曲線を選択して下さい");
}

TEST_F(CurveTest, UndoBringsTheCurveBackThenRemovesTheLines) {
  const int curve = Curve(false);
  Convert(curve, 3);
  ASSERT_EQ(LiveCount(), 9);
  EXPECT_EQ(doc().UndoStepNo, 2);
  doc().UndoStep();
  EXPECT_FALSE(doc().IsDeleted(curve));
  EXPECT_EQ(LiveCount(), 10);
  doc().UndoStep();
  EXPECT_EQ(LiveCount(), 1);
  EXPECT_FALSE(doc().IsDeleted(curve));
}

}  // namespace
}  // namespace qz::testing
