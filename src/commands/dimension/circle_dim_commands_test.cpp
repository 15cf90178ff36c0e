#include "commands/dimension/circle_dim_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "commands/dimension/dimension_test_fixture.h"
#include "render/view_transform.h"
#include "render/render_state.h"

namespace qz {
namespace {

class CircleDimCommands : public testing::DimensionTest {
 protected:
  // Picks element `index` for command `number` and places the text at (x, y).
  void Dimension(int number, int index, double x, double y) {
    Start(number);
    Pick(index, 0, 0);
    EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
    Click(x, y);
  }
  void ExpectOneStep(int index) {
    ASSERT_EQ(doc().UndoCount, 1);
    EXPECT_EQ(doc().UndoList[0].Op, UO_ADDED);
    EXPECT_EQ(doc().UndoList[0].Index, index);
    EXPECT_EQ(Step(), 1);
  }
};

TEST_F(CircleDimCommands, ChamferTextIsTheLegOfA45DegreeChamfer) {
  AddLine(0, 0, 2, 2);
  Start(4030);
  EXPECT_EQ(Prompt(), "面取り寸法要素を選択してください");
  EXPECT_EQ(doc().PickMask, unsigned(PM_LINE));
  Pick(0, 1, 1);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  EXPECT_EQ(doc().PickMask, unsigned(PM_FREE_POINT));
  Click(5, 6);
  ASSERT_EQ(Count(), 2);
  const tgDrawBase& d = el(1);
  EXPECT_EQ(d.Kind, EK_DIM_CHAMFER);
  EXPECT_EQ(Text(1), "C2");
  EXPECT_EQ(d.ChamferDim.X, 5);
  EXPECT_EQ(d.ChamferDim.Y, 6);
  EXPECT_EQ(d.ChamferDim.X2, 2);
  EXPECT_EQ(d.ChamferDim.Y2, 2);
  EXPECT_EQ(d.ChamferDim.Arrow, 9);
  ExpectOneStep(1);
}

struct RoundCase {
  const char* name;
  int command;
  int kind;
  const char* prompt;
  const char* text;
  int inner;  // radius dimensions only
};

class RoundDimensions : public CircleDimCommands,
                        public ::testing::WithParamInterface<RoundCase> {};

TEST_P(RoundDimensions, RecordAndText) {
  const RoundCase& c = GetParam();
  MainToolSwitches().ArrowButtonTag = 3;
  MainToolSwitches().TextSlantButtonDown = true;
  AddCircle(10, 20, 5);
  Start(c.command);
  EXPECT_EQ(Prompt(), c.prompt);
  EXPECT_EQ(doc().PickMask, PM_CIRCLE | PM_ARC);
  Pick(0, 15, 20);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  Click(30, 40);
  ASSERT_EQ(Count(), 2);
  const tgDrawBase& d = el(1);
  EXPECT_EQ(d.Kind, c.kind);
  EXPECT_EQ(Text(1), c.text);
  EXPECT_EQ(d.DiameterDim.X, 30);
  EXPECT_EQ(d.DiameterDim.Y, 40);
  EXPECT_EQ(d.DiameterDim.Cx, 10);
  EXPECT_EQ(d.DiameterDim.Cy, 20);
  EXPECT_EQ(d.DiameterDim.R, 5);
  if (c.kind == EK_DIM_RADIUS) {
    EXPECT_EQ(d.RadiusDim.LeaderStart, 0);
    EXPECT_EQ(d.RadiusDim.Arrow, 6);
    EXPECT_EQ(d.RadiusDim.Inside, c.inner);
    EXPECT_EQ(d.RadiusDim.Slant, 1);
  } else {
    EXPECT_EQ(d.DiameterDim.Arrow1, 6);
    EXPECT_EQ(d.DiameterDim.Arrow2, 6);
    EXPECT_EQ(d.DiameterDim.Slant, 1);
  }
  ExpectOneStep(1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundDimensions,
    ::testing::Values(
        RoundCase{"Diameter", 4040, EK_DIM_DIAMETER, "直径寸法要素を選択して下さい", "φ10", 0},
        RoundCase{"DiameterLeader", 4050, EK_DIM_LEADER, "直径寸法要素を選択して下さい", "φ10", 0},
        RoundCase{"Radius", 4060, EK_DIM_RADIUS, "半径寸法要素を選択して下さい", "R5", 0},
        RoundCase{"InnerRadius", 4080, EK_DIM_RADIUS, "半径寸法要素を選択して下さい", "R5", 1},
        RoundCase{"RadiusLeader", 4090, EK_DIM_LEADER, "半径寸法要素を選択して下さい", "R5", 0}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(CircleDimCommands, TextClickedOnTheCentreMovesRightByOne) {
  doc().AddArc(0, 0, 1, 3, 4, 2.5, 0, 1, 1);
  Dimension(4040, 0, 3, 4);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(el(1).DiameterDim.X, 4);
  EXPECT_EQ(el(1).DiameterDim.Y, 4);
  EXPECT_EQ(Text(1), "φ5");
}

TEST_F(CircleDimCommands, WrongElementsAndEventsOnlyBeep) {
  AddLine(0, 0, 5, 0);
  AddCircle(0, 0, 3);
  Start(4060);
  Pick(0, 1, 0);  // a line for a radius
  Click(1, 1);
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(Prompt(), "半径寸法要素を選択して下さい");
  Pick(1, 3, 0);
  Snap(9, 9);  // the position must be a free point
  EXPECT_EQ(Beeps(), 3);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(doc().UndoCount, 0);
}

class ShortenLeader : public CircleDimCommands {
 protected:
  void SetUp() override {
    CircleDimCommands::SetUp();
    AddCircle(0, 0, 10);
    Dimension(4060, 0, 20, 0);  // element 1: radius 10, leader from the centre
    Dimension(4080, 0, 5, 0);   // element 2: inner radius
    AddLine(0, 0, 5, 5);        // element 3
    doc().ClearUndo();
    redraws.clear();
    Start(4070);
  }
};

TEST_F(ShortenLeader, StoresTheDistanceWithUndoAndRedraw) {
  EXPECT_EQ(Prompt(), "補助線短縮半径寸法を選択して下さい");
  EXPECT_EQ(doc().PickMask, PM_DIMENSION | PM_CURRENT_LAYER);
  Pick(1, 15, 0);
  EXPECT_EQ(Prompt(), "短縮位置を入力して下さい。");
  EXPECT_EQ(doc().PickMask, PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_SYMBOL | PM_ELLIPSE);
  EXPECT_EQ(doc().InputFlags, IF_SNAP | IF_POINT);
  Click(0, 4);
  EXPECT_EQ(el(1).RadiusDim.LeaderStart, 4);
  ASSERT_EQ(doc().UndoCount, 1);
  EXPECT_EQ(doc().UndoList[0].Op, UO_CHANGED);
  EXPECT_EQ(doc().UndoList[0].Image.RadiusDim.LeaderStart, 0);  // the image before
  // Erased, drawn again with its new leader (the restart may draw it once
  // more when it takes the pick highlight off).
  ASSERT_GE(redraws.size(), 2u);
  EXPECT_EQ(redraws[0].index, 1);
  EXPECT_EQ(redraws[0].colour, 17);
  for (std::size_t k = 1; k < redraws.size(); ++k) {
    EXPECT_EQ(redraws[k].index, 1);
    EXPECT_EQ(redraws[k].colour, el(1).Color);
  }
  EXPECT_EQ(Prompt(), "補助線短縮半径寸法を選択して下さい");
}

// The shortening point picked on a line with the drawing window's mouse: the
// line's nearer end, or with Shift held at the press its mid point.
TEST_F(ShortenLeader, ShiftAtThePickedPointTakesTheMidPoint) {
  Button("AutoPointButton").SetDown(false);  // a click on an element picks it
  for (const auto& [shift, leader] :
       {std::pair<platform::ShiftState, double>{0, std::sqrt(50.0)},
        std::pair<platform::ShiftState, double>{platform::ssShift, std::sqrt(12.5)}}) {
    SCOPED_TRACE(shift);
    Start(4070);
    Pick(1, 15, 0);
    ASSERT_EQ(Prompt(), "短縮位置を入力して下さい。");
    const ScreenPoint s = WorldToScreen(doc(), 4, 4);
    const int X = static_cast<int>(s.x), Y = static_cast<int>(s.y);
    doc().IgnoreNextMove = 0;
    doc().LastMousePos = {-1, -1};  // the same place as the last case's move
    input().FormMouseMove(0, X, Y);
    ASSERT_EQ(doc().PickState, 3);
    input().FormMouseDown(platform::MouseButton::mbLeft, shift, X, Y);
    EXPECT_NEAR(el(1).RadiusDim.LeaderStart, leader, 1e-9);
  }
}

TEST_F(ShortenLeader, RefusesOtherDimensionsAndPointsOutsideTheRadius) {
  Pick(3, 1, 1);
  Pick(2, 5, 0);
  EXPECT_EQ(Prompt(), "補助線短縮半径寸法を選択して下さい");
  Pick(1, 15, 0);
  for (double y : {10.0, 12.0}) Click(0, y);
  EXPECT_EQ(Prompt(), "短縮位置を入力して下さい。");
  const std::vector<std::string> expected = {"対象は半径寸法のみです。", "内側半径は対象外です。",
                                             "位置が適切でありません。", "位置が適切でありません。"};
  EXPECT_EQ(Messages(), expected);
  EXPECT_EQ(el(1).RadiusDim.LeaderStart, 0);
  EXPECT_EQ(doc().UndoCount, 0);
  EXPECT_TRUE(redraws.empty());
  // A snapped point on the line's end still works after the refusals.
  doc().PickState = 3;
  At(CE_PICK, 5.2, 5.1);
  EXPECT_NEAR(el(1).RadiusDim.LeaderStart, std::sqrt(50.0), 1e-9);
}

}  // namespace
}  // namespace qz
