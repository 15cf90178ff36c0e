#include "commands/draw/point_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/draw/draw_test_fixture.h"
#include "document/geometry.h"

namespace qz {
namespace {

using testing::DrawTest;

class PointCommands : public DrawTest {
 protected:
  void ExpectPoint(int i, double x, double y) {
    EXPECT_EQ(el(i).Kind, EK_POINT) << i;
    EXPECT_NEAR(el(i).Point.X, x, 1e-9) << i;
    EXPECT_NEAR(el(i).Point.Y, y, 1e-9) << i;
  }
};

TEST_F(PointCommands, PointAtEachEnteredPositionWithTheDefaultPen) {
  Start(0);
  EXPECT_EQ(Prompt(), "点座標入力して下さい");
  Click(3, 4);
  ExpectPoint(0, 3, 4);
  EXPECT_EQ(el(0).Color, 5);
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_EQ(Prompt(), "点座標入力して下さい");
  const int beeps = Beeps();
  CommandStep(doc(), CE_YES);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Count(), 1);
}

TEST_F(PointCommands, RelativePointFromASnappedBaseAndAZeroOffsetBeeps) {
  Start(10);
  int beeps = Beeps();
  Click(1, 1);  // a free point is not a base point
  EXPECT_EQ(Beeps(), ++beeps);
  At(CE_SNAP_POINT, 10, 20);
  EXPECT_EQ(Prompt(), "相対座標を入力して下さい");
  EXPECT_EQ(doc().InputFlags, unsigned(IF_POINT));
  At(CE_VALUE, 0, 0);
  EXPECT_EQ(Beeps(), ++beeps);
  EXPECT_EQ(Prompt(), "相対座標を入力して下さい");
  At(CE_VALUE, 5, -5);
  ExpectPoint(0, 15, 15);
  EXPECT_EQ(Prompt(), "相対基準点を選択して下さい");
}

TEST_F(PointCommands, IntersectionsOfLinesAndCircles) {
  const int h = AddLine(0, 0, 10, 0);
  const int v = AddLine(20, 5, 20, 10);  // crosses h's line outside both segments
  const int c = AddCircle(50, 0, 5);
  Start(20);
  Pick(h, 1, 0);
  EXPECT_EQ(Prompt(), "交差要素２を選択して下さい");
  Pick(v, 20, 6);
  ExpectPoint(3, 20, 0);
  // Line and circle crossing twice: the crossing nearer to where the second was picked.
  Pick(h, 1, 0);
  Pick(c, 46, 1);
  ExpectPoint(4, 45, 0);
  Pick(c, 54, 1);
  Pick(h, 56, 0);
  ExpectPoint(5, 55, 0);
  EXPECT_EQ(doc().UndoStepNo, 3);
}

TEST_F(PointCommands, IntersectionTouchingPointAndMissingIntersections) {
  const int l = AddLine(0, 5, 10, 5);
  const int c = AddCircle(5, 0, 5);  // touches y = 5 at (5, 5)
  Start(20);
  Pick(l, 1, 5);
  Pick(c, 5, -5);
  ExpectPoint(2, 5, 5);
  Pick(l, 1, 5);
  Pick(l, 2, 5);
  Pick(c, 0, 0);
  Pick(c, 0, 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"２つの直線は同じか平行です。",
                                                  "円と円の交点・接点は存在しません。"}));
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Prompt(), "交差要素１を選択して下さい");
}

TEST_F(PointCommands, DefinitionPointsByKind) {
  const int l = AddLine(0, 0, 10, 0);
  const int c = AddCircle(20, 0, 3);
  const int a = doc().AddArc(0, 0, 1, 0, 30, 5, 0, kTwoPi / 4, 1);
  Start(30);
  Pick(l, 1, 0);
  ExpectPoint(3, 0, 0);
  ExpectPoint(4, 10, 0);
  Pick(c, 23, 0);
  EXPECT_EQ(Count(), 6);
  ExpectPoint(5, 20, 0);
  Pick(a, 5, 30);
  ASSERT_EQ(Count(), 9);
  ExpectPoint(6, 0, 30);
  EXPECT_NEAR(el(7).Point.X, 5, 1e-4);
  EXPECT_NEAR(el(7).Point.Y, 30, 1e-4);
  EXPECT_NEAR(el(8).Point.X, 0, 1e-4);
  EXPECT_NEAR(el(8).Point.Y, 35, 1e-4);
  EXPECT_EQ(doc().UndoStepNo, 3);
  doc().UndoStep();
  for (int i = 6; i < 9; ++i) EXPECT_TRUE(doc().IsDeleted(i));
}

TEST_F(PointCommands, DefinitionPointsOfAnEllipticArcAreTurnedWithIt) {
  const int e = doc().AddEllipse(0, 0, 1, 10, 10, kTwoPi / 4, 8, 4, 0, kTwoPi / 4, 1);
  Start(30);
  Pick(e, 10, 10);
  ASSERT_EQ(Count(), 4);
  ExpectPoint(1, 10, 10);
  // Parameter 0 lies on the major axis (half 4), turned by 90 degrees.
  EXPECT_NEAR(el(2).Point.X, 10, 1e-9);
  EXPECT_NEAR(el(2).Point.Y, 14, 1e-9);
  EXPECT_NEAR(el(3).Point.X, 8, 1e-9);
  EXPECT_NEAR(el(3).Point.Y, 10, 1e-9);
}

TEST_F(PointCommands, DivideLineCircleAndArc) {
  const int l = AddLine(0, 0, 8, 0);
  const int c = AddCircle(0, 20, 2);
  const int a = doc().AddArc(0, 0, 1, 0, 40, 2, 0, kTwoPi / 4, 1);
  Start(40);
  Pick(l, 1, 0);
  EXPECT_EQ(MainForm->RepeatOn, 1);
  Number(4);
  ASSERT_EQ(Count(), 6);
  for (int k = 1; k <= 3; ++k) ExpectPoint(2 + k, 2.0 * k, 0);
  Pick(c, 2, 20);
  Number(4);
  ASSERT_EQ(Count(), 10);
  EXPECT_NEAR(el(6).Point.Y, 22, 1e-9);   // 90 degrees
  EXPECT_NEAR(el(9).Point.X, 2, 1e-9);    // 360 degrees
  Pick(a, 2, 40);
  Number(4);
  ASSERT_EQ(Count(), 14);
  EXPECT_NEAR(el(13).Point.X, 0, 1e-9);  // the last at the arc's end
  EXPECT_NEAR(el(13).Point.Y, 42, 1e-9);
  EXPECT_EQ(doc().UndoStepNo, 3);
}

TEST_F(PointCommands, DivideCountRules) {
  const int l = AddLine(0, 0, 10, 0);
  Start(40);
  Pick(l, 1, 0);
  Number(1);
  Number(101);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"分割個数の値が範囲外です。",
                                                  "分割個数の値が範囲外です。"}));
  EXPECT_EQ(Prompt(), "分割個数を入力して下さい");
  EXPECT_EQ(MainForm->RepeatOn, 0);
  Number(-5);
  EXPECT_EQ(Count(), 1 + 4);
  Pick(l, 1, 0);
  EXPECT_EQ(MainForm->RepeatValue, 5);
  Number(2.9);
  EXPECT_EQ(Count(), 5 + 1);
  ExpectPoint(5, 5, 0);
}

TEST_F(PointCommands, ShowPointsRedrawsOnlyPointsOfTheCurrentPageAndLayer) {
  const int p1 = doc().AddPoint(0, 1, 1, 1);
  const int p2 = doc().AddPoint(0, 2, 2, 1);
  AddLine(0, 0, 5, 5);
  el(p2).Layer = 1;
  Start(50);
  EXPECT_EQ(doc().InputFlags, unsigned(IF_YES_NO));
  redraws.clear();
  CommandStep(doc(), CE_YES);
  ASSERT_EQ(redraws.size(), 1u);
  EXPECT_EQ(redraws[0].index, p1);
  EXPECT_EQ(redraws[0].colour, 21);
  EXPECT_EQ(doc().UndoStepNo, 0);
  EXPECT_EQ(Prompt(), "点強調表示しますか ｙ/ｎ");
}

TEST_F(PointCommands, DeletePointsOfThePageAndLayerComeBackWithOneUndo) {
  const int p1 = doc().AddPoint(0, 1, 1, 1);
  const int p2 = doc().AddPoint(0, 2, 2, 1);
  const int other = doc().AddPoint(0, 3, 3, 1);
  const int line = AddLine(0, 0, 5, 5);
  el(other).Page = 1;
  Start(60);
  CommandStep(doc(), CE_NO);
  EXPECT_FALSE(doc().IsDeleted(p1));
  CommandStep(doc(), CE_YES);
  EXPECT_TRUE(doc().IsDeleted(p1));
  EXPECT_TRUE(doc().IsDeleted(p2));
  EXPECT_FALSE(doc().IsDeleted(other));
  EXPECT_FALSE(doc().IsDeleted(line));
  EXPECT_EQ(doc().UndoStepNo, 1);
  doc().UndoStep();
  EXPECT_FALSE(doc().IsDeleted(p1));
  EXPECT_FALSE(doc().IsDeleted(p2));
}

}  // namespace
}  // namespace qz
