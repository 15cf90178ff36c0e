#include "commands/dimension/ordinate_dim_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "commands/dimension/dimension2_test_fixture.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "render/render_state.h"

namespace qz {
namespace {

class OrdinateDimCommands : public testing::Dimension2Test {
 protected:
  const CoordinateDimBody& Coord(int i) { return el(i).CoordinateDim; }
  const BaselineDimBody& Base(int i) { return el(i).BaselineDim; }
};

TEST_F(OrdinateDimCommands, CoordinateTextsAlignRightWithTheRoundingDecimals) {
  Start(4120);
  EXPECT_EQ(Prompt(), "寸法原点を入力して下さい");
  EXPECT_EQ(doc().PickMask, PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_SYMBOL | PM_ELLIPSE);
  EXPECT_EQ(doc().InputFlags, IF_SNAP | IF_POINT);
  Snap(10, 10);
  EXPECT_EQ(Prompt(), "座標寸法要素を選択して下さい");
  At(CE_VALUE, 35.5, 12);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  EXPECT_EQ(doc().PickMask, unsigned(PM_FREE_POINT));
  Click(50, 30);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(el(0).Kind, EK_DIM_COORDINATE);
  EXPECT_EQ(Slot(0, 1), "");
  EXPECT_EQ(Slot(0, 2), "Y 2.00");
  EXPECT_EQ(Slot(0, 3), "X25.50");
  const CoordinateDimBody& d = Coord(0);
  EXPECT_EQ(d.V[0], 50);
  EXPECT_EQ(d.V[1], 30);
  EXPECT_EQ(d.V[2], 35.5);
  EXPECT_EQ(d.V[3], 12);
  EXPECT_EQ(d.Arrow, 9);
  ExpectOneStep(0);
  // Back at the point step with the same origin.
  EXPECT_EQ(Prompt(), "座標寸法要素を選択して下さい");
  EXPECT_EQ(doc().InputFlags, IF_SNAP | IF_POINT);
  Snap(-10, 110);
  Click(0, 0);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Slot(1, 2), "Y100.00");
  EXPECT_EQ(Slot(1, 3), "X-20.00");
  EXPECT_EQ(doc().UndoCount, 2);
}

TEST_F(OrdinateDimCommands, CoordinatePointOfAPickedElement) {
  AddLine(0, 0, 10, 0);
  Start(4120);
  Snap(0, 0);
  Pick(0, 9, 1);  // the nearer end
  Click(20, 20);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Coord(1).V[2], 10);
  EXPECT_EQ(Coord(1).V[3], 0);
  // A free click where a point is asked for only beeps.
  const int beeps = Beeps();
  Click(5, 5);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "座標寸法要素を選択して下さい");
}

TEST_F(OrdinateDimCommands, BaselineFromAVerticalLine) {
  AddLine(0, 0, 0, 50);
  Start(4140);
  EXPECT_EQ(Prompt(), "基準直線を選択して下さい");
  EXPECT_EQ(doc().PickMask, unsigned(PM_LINE));
  Pick(0, 0, 10);
  EXPECT_EQ(Prompt(), "寸法座標を選択して下さい");
  Snap(40, 15);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  // A position at the point's own height beeps and keeps the step.
  const int beeps = Beeps();
  Click(60, 15);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(doc().UndoCount, 0);
  Click(60, 50);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(el(1).Kind, EK_DIM_BASELINE);
  const double expected[6] = {40, 50, 40, 15, 40, 50};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Base(1).V[k], expected[k]) << k;
  EXPECT_EQ(Slot(1, 1), "40");
  ExpectOneStep(1);
  EXPECT_EQ(Prompt(), "寸法座標を選択して下さい");
}

TEST_F(OrdinateDimCommands, BaselineFromAHorizontalLineAndASlantedOneRefused) {
  AddLine(0, 0, 30, 10);
  AddLine(0, 5, 30, 5);
  MainToolSwitches().TextSlantButtonDown = true;
  Start(4140);
  Pick(0, 15, 5);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "基準直線が水平か垂直でない。");
  EXPECT_EQ(Prompt(), "基準直線を選択して下さい");
  Pick(1, 15, 5);
  Click(12, 25.5);  // a free point is accepted here
  Click(12.004, 40);  // at the point's own x: refused
  EXPECT_EQ(Count(), 2);
  Snap(-8, 40);
  ASSERT_EQ(Count(), 3);
  const double expected[6] = {-8, 25.5, 12, 25.5, -8, 25.5};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Base(2).V[k], expected[k]) << k;
  EXPECT_EQ(Slot(2, 1), "20.5");
  EXPECT_EQ(Base(2).Slant, 1);
}

class RunningDim : public OrdinateDimCommands {
 protected:
  void StartRunning(int image) {
    Button("DimRuisinButton").SetImageIndex(image);
    Start(4130);
  }
};

TEST_F(RunningDim, HorizontalTextStandsOnTheSideAwayFromThePoint) {
  ConfigDlg->DimCharSize = 3.2;
  ConfigDlg->DimOrdinateArrow = 0;
  StartRunning(13);
  EXPECT_EQ(Prompt(), "起点座標を入力して下さい");
  EXPECT_EQ(doc().PickMask, PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_SYMBOL | PM_ELLIPSE);
  Snap(0, 0);
  EXPECT_EQ(Prompt(), "寸法座標を選択して下さい");
  struct Case {
    tgDPoint p;
    double ey, ty;
  };
  const Case cases[] = {{{30, 20}, -1.6, -3.2}, {{30, -20}, 1.6, 3.2}};
  for (const Case& c : cases) {
    const int n = Count();
    Snap(c.p.x, c.p.y);
    ASSERT_EQ(Count(), n + 1);
    EXPECT_EQ(el(n).Kind, EK_DIM_RUNNING);
    const double expected[6] = {30, c.ty, c.p.x, c.p.y, 30, c.ey};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(Base(n).V[k], expected[k], 1e-12) << k;
    EXPECT_EQ(Slot(n, 1), "30");
    EXPECT_EQ(Prompt(), "寸法座標を選択して下さい");
  }
  EXPECT_EQ(doc().UndoCount, 2);
}

TEST_F(RunningDim, VerticalAndItsArrow) {
  ConfigDlg->DimCharSize = 2;
  ConfigDlg->DimOrdinateArrow = 1;
  StartRunning(14);
  Snap(1, 1);
  Snap(-5, 11);
  ASSERT_EQ(Count(), 2);
  const double expected[6] = {3, 11, -5, 11, 2, 11};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(Base(0).V[k], expected[k], 1e-12) << k;
  EXPECT_EQ(Slot(0, 1), "10");
  EXPECT_EQ(el(1).Kind, EK_ARROW);
  const double arrow[4] = {1, 1, 1, 11};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(el(1).Arrow.V[k], arrow[k], 1e-12) << k;
  EXPECT_EQ(el(1).Arrow.Arrow, 9);
  EXPECT_EQ(doc().UndoCount, 2);
  // A point on the start's own level has no arrow length: no arrow.
  Snap(7, 1);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(el(2).Kind, EK_DIM_RUNNING);
}

TEST_F(RunningDim, ParallelFromATypedAngle) {
  ConfigDlg->DimCharSize = 2;
  ConfigDlg->DimOrdinateArrow = 1;
  StartRunning(15);
  Snap(0, 0);
  EXPECT_EQ(Prompt(), "進行角度を入力か参照直線を選択して下さい");
  EXPECT_EQ(doc().PickMask, unsigned(PM_LINE));
  doc().InputNumber = 45;
  CommandStep(doc(), CE_VALUE);
  EXPECT_EQ(Prompt(), "寸法座標を選択して下さい");
  Snap(0, 10);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Slot(0, 1), "7.07");
  const double r = std::sqrt(0.5);
  // From P through F = (5, 5) and on: half a character, then one.
  const double expected[6] = {5 + 2 * r, 5 - 2 * r, 0, 10, 5 + r, 5 - r};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(Base(0).V[k], expected[k], 1e-9) << k;
  const double arrow[4] = {0, 0, 5, 5};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(el(1).Arrow.V[k], arrow[k], 1e-9) << k;
}

TEST_F(RunningDim, ParallelAlongAPickedLineOffersTheReferenceAngle) {
  ConfigDlg->DimCharSize = 2;
  ConfigDlg->DimOrdinateArrow = 0;
  doc().ReferenceAngle = std::numbers::pi / 6;
  AddLine(10, 0, 0, 0);  // runs towards -x
  StartRunning(15);
  Snap(0, 0);
  EXPECT_EQ(MainForm->RepeatOn, 1);
  EXPECT_NEAR(MainForm->RepeatValue, 30, 1e-9);
  // Neither a free point nor a picked arc gives a direction.
  const int beeps = Beeps();
  Click(3, 3);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "進行角度を入力か参照直線を選択して下さい");
  Pick(0, 5, 0);
  EXPECT_EQ(Prompt(), "寸法座標を選択して下さい");
  // Directly on the base line: the text goes to the right of the direction.
  Snap(-8, 0);
  ASSERT_EQ(Count(), 2);
  const double expected[6] = {-8, 2, -8, 0, -8, 1};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(Base(1).V[k], expected[k], 1e-9) << k;
  EXPECT_EQ(Slot(1, 1), "8");
}

TEST_F(RunningDim, RefusesAPointOnItsExtensionEnd) {
  ConfigDlg->DimCharSize = 0.01;
  StartRunning(13);
  Snap(0, 0);
  const int beeps = Beeps();
  Snap(30, 0.001);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(doc().UndoCount, 0);
  EXPECT_EQ(Prompt(), "寸法座標を選択して下さい");
}

}  // namespace
}  // namespace qz
