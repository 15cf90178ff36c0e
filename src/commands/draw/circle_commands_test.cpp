#include "commands/draw/circle_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/draw/draw_test_fixture.h"
#include "commands/picking.h"
#include "document/geometry.h"

namespace qz {
namespace {

using testing::DrawTest;

class CircleCommands : public DrawTest {
 protected:
  void ExpectRound(int i, int kind, double cx, double cy, double r) {
    EXPECT_EQ(el(i).Kind, kind);
    EXPECT_NEAR(el(i).Arc.Cx, cx, 1e-6);
    EXPECT_NEAR(el(i).Arc.Cy, cy, 1e-6);
    EXPECT_NEAR(el(i).Arc.R, r, 1e-6);
  }
  // The point of arc i at angle a.
  tgDPoint ArcPoint(int i, double a) {
    return {el(i).Arc.Cx + el(i).Arc.R * std::cos(a), el(i).Arc.Cy + el(i).Arc.R * std::sin(a)};
  }
  void ExpectNear(const tgDPoint& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-3);
    EXPECT_NEAR(p.y, y, 1e-3);
  }
};

TEST(CircleThrough3PointsTest, CentreRadiusAndTheRawDeterminantLimit) {
  double cx = -1, cy = -1, r = -1;
  ASSERT_EQ(CircleThrough3Points(0, 0, 10, 0, 0, 10, cx, cy, r), 1);
  EXPECT_NEAR(cx, 5, 1e-12);
  EXPECT_NEAR(cy, 5, 1e-12);
  EXPECT_NEAR(r, std::sqrt(50.0), 1e-12);
  cx = cy = r = -1;
  EXPECT_EQ(CircleThrough3Points(0, 0, 1, 1, 2, 2, cx, cy, r), 0);
  EXPECT_EQ(CircleThrough3Points(0, 0, 0.005, 0, 0, 0.005, cx, cy, r), 0);
  EXPECT_EQ(cx, -1);  // untouched
  EXPECT_EQ(CircleThrough3Points(0, 0, 0.01, 0, 0, 0.01, cx, cy, r), 1);
}

TEST_F(CircleCommands, CircleByCentreAndTypedRadius) {
  Start(2000);
  EXPECT_EQ(Prompt(), "中心点を入力して下さい");
  Click(10, 20);
  EXPECT_EQ(Prompt(), "半径を入力して下さい");
  EXPECT_EQ(doc().InputFlags, IF_SNAP | IF_REF_POINT | IF_NUMBER);
  EXPECT_EQ(doc().RubberMode, 11);
  EXPECT_EQ(MainForm->RepeatValue, 5.0);
  Number(-3);
  ASSERT_EQ(Count(), 1);
  ExpectRound(0, EK_CIRCLE, 10, 20, 3);
  EXPECT_EQ(el(0).LineType, 2);
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_EQ(Prompt(), "中心点を入力して下さい");
  EXPECT_TRUE(PreviewsBalanced());
}

TEST_F(CircleCommands, TooSmallRadiusBeepsAndIsOfferedNextTime) {
  Start(2000);
  Click(0, 0);
  const int beeps = Beeps();
  Number(0.0099);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "半径を入力して下さい");
  EXPECT_EQ(Count(), 0);
  Click(0, 7);  // radius to a point
  ExpectRound(0, EK_CIRCLE, 0, 0, 7);
  Click(1, 1);
  EXPECT_EQ(MainForm->RepeatValue, 7.0);
}

TEST_F(CircleCommands, RadiusFromAPickedCircle) {
  struct Case {
    double ox, entered, radius;
  } cases[] = {{4, 0, 6}, {30, 39, 40}, {30, 21, 20}};
  for (const Case& c : cases) {
    const int circle = AddCircle(c.ox, 0, 10);
    Start(2000);
    Click(0, 0);
    Pick(circle, 0, c.entered);
    ASSERT_EQ(Count(), circle + 2) << c.ox;
    EXPECT_NEAR(el(circle + 1).Arc.R, c.radius, 1e-9) << c.ox << " " << c.entered;
  }
}

TEST_F(CircleCommands, RadiusFromAPickedLineIsTheDistanceToTheInfiniteLine) {
  AddLine(100, 5, 110, 5);
  Start(2000);
  Click(0, 0);
  Pick(0, 105, 5);
  ExpectRound(1, EK_CIRCLE, 0, 0, 5);
}

TEST_F(CircleCommands, TwoPointCircleOnItsDiameterAndTooCloseBeeps) {
  Start(2110);
  Click(0, 0);
  EXPECT_EQ(doc().RubberMode, 13);
  const int beeps = Beeps();
  Click(0.0005, 0);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "通過点２を入力して下さい");
  Click(10, 0);
  ExpectRound(0, EK_CIRCLE, 5, 0, 5);
  EXPECT_TRUE(PreviewsBalanced());
}

TEST_F(CircleCommands, ThreePointCircleAndCollinearPointsRestartWithTheMessage) {
  Start(2030);
  Click(0, 0);
  Click(10, 0);
  EXPECT_EQ(Prompt(), "通過点３を入力して下さい");
  EXPECT_EQ(doc().RubberMode, 14);
  Click(0, 10);
  ExpectRound(0, EK_CIRCLE, 5, 5, std::sqrt(50.0));
  EXPECT_TRUE(PreviewsBalanced());
  Click(0, 0);
  Click(1, 1);
  Click(2, 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"三点を通過する円は成立しません"}));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Prompt(), "通過点１を入力して下さい");
}

TEST_F(CircleCommands, ThreePointArcPassesThroughItsMiddlePointEitherWay) {
  Start(2050);
  EXPECT_EQ(Prompt(), "開始点を入力して下さい");
  Click(10, 0);
  Click(0, 10);
  EXPECT_EQ(doc().RubberMode, 17);
  Click(-10, 0);
  ExpectRound(0, EK_ARC, 0, 0, 10);
  ExpectNear(ArcPoint(0, el(0).Arc.StartAngle), 10, 0);
  ExpectNear(ArcPoint(0, el(0).Arc.EndAngle), -10, 0);
  EXPECT_TRUE(PreviewsBalanced());
  Click(10, 0);
  Click(0, -10);
  Click(-10, 0);
  ExpectRound(1, EK_ARC, 0, 0, 10);
  ExpectNear(ArcPoint(1, el(1).Arc.StartAngle), -10, 0);
  ExpectNear(ArcPoint(1, el(1).Arc.EndAngle), 10, 0);
  EXPECT_TRUE(AngleInArc(0, 0, el(1).Arc.StartAngle, el(1).Arc.EndAngle, 0, -10));
}

TEST_F(CircleCommands, TwoPointArcRefusesTouchingCirclesAndAClickChoosesTheLongArc) {
  Start(2040);
  Click(0, 0);
  const int beeps = Beeps();
  Click(0, 0.00001);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"座標値が不正です"}));
  EXPECT_EQ(Prompt(), "終了点を入力か選択して下さい");
  Click(10, 0);
  EXPECT_EQ(Prompt(), "半径を入力して下さい");
  Number(5);
  EXPECT_EQ(Messages().back(), "半径の値が不正です");
  EXPECT_EQ(Prompt(), "半径を入力して下さい");
  Number(6);
  EXPECT_EQ(doc().TempPreviewCount, 2);
  EXPECT_EQ(doc().InputFlags, unsigned(IF_FREE_POINT));
  Click(5, 9.6);
  EXPECT_EQ(doc().TempPreviewCount, 0);
  ASSERT_EQ(Count(), 1);
  ExpectRound(0, EK_ARC, 5, std::sqrt(11.0), 6);
  ExpectNear(ArcPoint(0, el(0).Arc.StartAngle), 10, 0);
  ExpectNear(ArcPoint(0, el(0).Arc.EndAngle), 0, 0);
  EXPECT_NEAR(RadToDeg(el(0).Arc.EndAngle - el(0).Arc.StartAngle), 247.0, 0.5);
  EXPECT_TRUE(PreviewsBalanced());
  EXPECT_GE(Beeps(), beeps);
}

TEST_F(CircleCommands, MoveCircleSkipsItselfAndOneUndoMovesItBack) {
  const int c = AddCircle(0, 0, 3);
  Start(2120);
  EXPECT_EQ(doc().PickMask, PM_CIRCLE | PM_ARC | PM_CURRENT_LAYER);
  Pick(c, 3, 0);
  EXPECT_EQ(doc().MovingElement, c);
  EXPECT_EQ(redraws.back().colour, 17);
  EXPECT_EQ(doc().RubberMode, 16);
  FindNearestElement(doc(), 3, 0);  // not offered as a target for its own new centre
  EXPECT_NE(doc().PickState, c);
  Click(20, 10);
  ExpectRound(c, EK_CIRCLE, 20, 10, 3);
  EXPECT_EQ(redraws.back().colour, el(c).Color);
  EXPECT_TRUE(PreviewsBalanced());
  doc().UndoStep();
  ExpectRound(c, EK_CIRCLE, 0, 0, 3);
}

TEST_F(CircleCommands, ChangeRadiusKeepsCentreAndAngles) {
  const int a = doc().AddArc(0, 0, 1, 1, 2, 4, 0.5, 2.0, 1);
  Start(2130);
  Pick(a, 5, 2);
  EXPECT_EQ(doc().RubberMode, 15);
  EXPECT_EQ(doc().PickRefPoint.x, 1);
  Number(9);
  EXPECT_NEAR(el(a).Arc.R, 9, 1e-12);
  EXPECT_NEAR(el(a).Arc.Cx, 1, 1e-12);
  EXPECT_NEAR(el(a).Arc.StartAngle, 0.5, 1e-12);
  EXPECT_NEAR(el(a).Arc.EndAngle, 2.0, 1e-12);
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_EQ(LastRadius, 9);
  // A refused radius still becomes the value offered next.
  Start(2130);
  Pick(a, 10, 2);
  Number(0.001);
  EXPECT_EQ(Prompt(), "半径を入力して下さい");
  EXPECT_NEAR(el(a).Arc.R, 9, 1e-12);
  CommandStep(doc(), CE_START);
  Pick(a, 10, 2);
  EXPECT_EQ(MainForm->RepeatValue, 0.001);
}

TEST_F(CircleCommands, CloudOfASquareEnteredClockwiseBulgesOutward) {
  Start(2140);
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 20.0}, {20.0, 20.0}, {20.0, 0.0}}) Click(x, y);
  CommandStep(doc(), CE_END);
  EXPECT_EQ(Prompt(), "雲ピッチを入力して下さい");
  EXPECT_EQ(MainForm->RepeatValue, 10.0);
  Number(10);
  ASSERT_EQ(Count(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(el(i).Arc.R, 10 / std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(el(i).Arc.EndAngle - el(i).Arc.StartAngle, DegToRad(120), 1e-9);
  }
  // The first side runs up x = 0; its arcs bulge to the left, outside.
  const tgDPoint top = ArcPoint(0, el(0).Arc.StartAngle + DegToRad(60));
  EXPECT_NEAR(top.x, -(10 / std::sqrt(3.0)) * 0.5, 1e-9);
  ExpectNear(ArcPoint(0, el(0).Arc.StartAngle), 0, 10);  // from B back to A
  ExpectNear(ArcPoint(0, el(0).Arc.EndAngle), 0, 0);
  EXPECT_EQ(doc().UndoStepNo, 1);
  doc().UndoStep();
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(doc().IsDeleted(i));
}

TEST_F(CircleCommands, CloudRefusesRepeatsTooFewPointsAndPitchesOutOfRange) {
  Start(2140);
  int beeps = Beeps();
  CommandStep(doc(), CE_BACKSPACE);
  EXPECT_EQ(Beeps(), ++beeps);
  Click(0, 0);
  Click(0, 0);
  EXPECT_EQ(Beeps(), ++beeps);
  Click(5, 0);
  CommandStep(doc(), CE_END);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"雲形の生成には３点以上必要です"}));
  EXPECT_EQ(Prompt(), "第3点を入力して下さい");
  Click(5, 5);
  CommandStep(doc(), CE_END);
  Number(0.5);
  Number(101);
  EXPECT_EQ(Messages().back(), "雲ピッチが範囲外です(1～100)");
  EXPECT_EQ(Prompt(), "雲ピッチを入力して下さい");
  EXPECT_EQ(Count(), 0);
}

TEST_F(CircleCommands, CloudTakesAtMostAHundredPoints) {
  Start(2140);
  for (int i = 0; i < 100; ++i) Click(i, i % 2);
  EXPECT_EQ(doc().CurveInputCount, 100);
  const int beeps = Beeps();
  Click(500, 500);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(doc().CurveInputCount, 100);
  CommandStep(doc(), CE_END);
  Number(100);
  EXPECT_EQ(Count(), 100);
}

}  // namespace
}  // namespace qz
