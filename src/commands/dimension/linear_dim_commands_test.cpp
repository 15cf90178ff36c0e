#include "commands/dimension/linear_dim_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "commands/dimension/dimension_test_fixture.h"
#include "render/view_transform.h"
#include "render/render_state.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

using qz::testing::kPi;
const char* const kNoDistance = "二つの要素に距離はありません。";

class LinearDimCommands : public testing::DimensionTest {
 protected:
  int AddPoint(double x, double y) { return doc().AddPoint(0, x, y, 1); }

  // The last element is a linear dimension with these points and text.
  void ExpectLinear(double x1, double y1, double x2, double y2, double dir, const std::string& text) {
    const int i = Count() - 1;
    ASSERT_GE(i, 0);
    const LinearDimBody& d = el(i).LinearDim;
    EXPECT_EQ(el(i).Kind, EK_DIM_LINEAR);
    EXPECT_NEAR(d.X1, x1, 1e-9);
    EXPECT_NEAR(d.Y1, y1, 1e-9);
    EXPECT_NEAR(d.X2, x2, 1e-9);
    EXPECT_NEAR(d.Y2, y2, 1e-9);
    EXPECT_NEAR(d.Direction, dir, 1e-9);
    EXPECT_EQ(Text(i), text);
  }
  // One dimension was added as one undo step and the command started over.
  void ExpectAddedAndRestarted(int before) {
    EXPECT_EQ(Count(), before + 1);
    EXPECT_EQ(doc().UndoCount, 1);
    EXPECT_EQ(doc().UndoList[0].Op, UO_ADDED);
    EXPECT_EQ(doc().UndoList[0].Index, before);
    EXPECT_EQ(doc().UndoStepNo, 1);
    EXPECT_EQ(Prompt(), "寸法要素１を選択して下さい");
  }
  // Nothing added, nothing recorded, the message shown, the command back at its first step.
  void ExpectRefused(int before, const char* message) {
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(doc().UndoCount, 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], message);
    EXPECT_EQ(Prompt(), "寸法要素１を選択して下さい");
  }
};

TEST_F(LinearDimCommands, HorizontalLineIsDimensionedEndToEnd) {
  AddLine(0, 0, 30, 0);
  Start(4000);
  EXPECT_EQ(Prompt(), "寸法要素１を選択して下さい");
  EXPECT_EQ(doc().PickMask, PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_SYMBOL | PM_ELLIPSE);
  EXPECT_EQ(doc().InputFlags, unsigned(IF_SNAP));
  Pick(0, 10, 0);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  EXPECT_EQ(doc().PickMask, unsigned(PM_FREE_POINT));
  EXPECT_EQ(doc().InputFlags, 0u);
  Click(10, 8);
  ExpectLinear(0, 0, 30, 0, kPi / 2, "30");
  const tgDrawBase& d = el(1);
  EXPECT_EQ(d.LinearDim.X, 10);
  EXPECT_EQ(d.LinearDim.Y, 8);
  EXPECT_EQ(d.LinearDim.Arrow1, 9);  // open arrow, the tool bar's default
  EXPECT_EQ(d.LinearDim.Arrow2, 9);
  EXPECT_EQ(d.LinearDim.Slant, 0);
  EXPECT_EQ(d.Color, 5);
  EXPECT_EQ(d.Width, 2);
  EXPECT_EQ(d.Str2, -1);  // empty deviations
  EXPECT_EQ(d.Str3, -1);
  ExpectAddedAndRestarted(1);
  EXPECT_EQ(Prompt(), "寸法要素１を選択して下さい");
}

struct CircleSideCase {
  const char* name;
  double pickX, pickY;
  bool shift;
  double x2;
  const char* text;
};

class HorizontalToCircle : public LinearDimCommands,
                           public ::testing::WithParamInterface<CircleSideCase> {};

TEST_P(HorizontalToCircle, TakesTheCircleSideOfThePickOrItsCentre) {
  const CircleSideCase& c = GetParam();
  AddPoint(0, 0);
  AddCircle(50, 0, 10);
  Start(4000);
  Pick(0, 0, 0);
  EXPECT_EQ(Prompt(), "寸法要素２を選択して下さい");
  Pick(1, c.pickX, c.pickY, c.shift);
  Click(20, 15);
  ExpectLinear(0, 0, c.x2, 0, kPi / 2, c.text);
  ExpectAddedAndRestarted(2);
}

INSTANTIATE_TEST_SUITE_P(Cases, HorizontalToCircle,
                         ::testing::Values(CircleSideCase{"NearSide", 42, 3, false, 40, "40"},
                                           CircleSideCase{"FarSide", 58, 3, false, 60, "60"},
                                           CircleSideCase{"ShiftTakesCentre", 42, 3, true, 50, "50"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(LinearDimCommands, VerticalLineAgainstPointFollowsTheClickWithinTheLine) {
  struct Case {
    double clickY, y2;
  };
  for (const Case c : {Case{25, 25}, Case{60, 40}}) {
    SCOPED_TRACE(c.clickY);
    const int before = Count();
    if (before == 0) {
      AddLine(20, 0, 20, 40);
      AddPoint(50, 10);
    }
    Start(4000);
    Pick(0, 20, 5);
    Pick(1, 50, 10);
    Click(35, c.clickY);
    // The point comes first even though the line was picked first.
    ExpectLinear(50, 10, 20, c.y2, kPi / 2, "30");
  }
}

TEST_F(LinearDimCommands, VerticalFromPointToTopOfCircle) {
  AddPoint(0, 0);
  AddCircle(10, 50, 5);
  Start(4010);
  EXPECT_EQ(Prompt(), "寸法要素１を選択して下さい");
  Pick(0, 0, 0);
  Pick(1, 11, 54);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  Click(30, 30);
  ExpectLinear(0, 0, 10, 55, 0, "55");
  ExpectAddedAndRestarted(2);
}

TEST_F(LinearDimCommands, VerticalLineIsDimensionedEndToEndByTheVerticalCommand) {
  AddLine(5, 0, 5, 12.5);
  Start(4010);
  Pick(0, 5, 3);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  Click(20, 6);
  ExpectLinear(5, 0, 5, 12.5, 0, "12.5");
}

TEST_F(LinearDimCommands, SnappedPointsWithoutDistanceAreRefused) {
  Start(4000);
  Snap(5, 0);
  Snap(5, 10);
  Click(20, 20);
  ExpectRefused(0, kNoDistance);
}

TEST_F(LinearDimCommands, UnacceptedEventsOnlyBeep) {
  AddLine(0, 0, 10, 10);
  Start(4000);
  Click(1, 1);  // a free point where an element is asked for
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "寸法要素１を選択して下さい");
  Pick(0, 1, 1);
  Snap(3, 0);
  Snap(7, 7);  // a snapped point where the position is asked for
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  EXPECT_EQ(Count(), 1);
}

TEST_F(LinearDimCommands, CentredByTheToolBarOrCtrl) {
  ConfigDlg->DimCharSize = 4.0;
  AddLine(0, 0, 30, 0);
  for (int mode = 0; mode < 2; ++mode) {
    MainToolSwitches().DimCenterButtonDown = mode == 0;
    const EventKeyScope keys(mode == 1 ? static_cast<std::uint32_t>(platform::ssCtrl) : 0u);
    MainToolSwitches().TextSlantButtonDown = true;
    MainToolSwitches().ArrowButtonTag = 4;
    Start(4000);
    Pick(0, 1, 0);
    Click(2, 8);
    const LinearDimBody& d = el(Count() - 1).LinearDim;
    // "30" is 2 bytes: 2 x 0.25 x 4 = 2 before the middle (15, 8).
    EXPECT_NEAR(d.X, 13, 1e-9) << mode;
    EXPECT_NEAR(d.Y, 8, 1e-9) << mode;
    EXPECT_EQ(d.Arrow1, 3);
    EXPECT_EQ(d.Slant, 1);
  }
}

// Shift at a pick and Ctrl at the final click, pressed on the drawing
// window's mouse, reach the dimension commands: Shift takes a circle's
// centre, Ctrl centres the text.
TEST_F(LinearDimCommands, KeysOfTheMousePressesReachTheCommand) {
  using platform::ssCtrl;
  using platform::ssShift;
  struct Case {
    int command;
    platform::ShiftState atCircle, atPlace;
    const char* text;
    bool centred;
  };
  const Case cases[] = {
      {4000, 0, 0, "40", false},       {4000, ssShift, 0, "50", false},
      {4000, 0, ssCtrl, "40", true},   {4000, ssShift, ssCtrl, "50", true},
      {4020, 0, 0, "40", false},       {4020, ssShift, 0, "50", false},
  };
  ConfigDlg->DimCharSize = 4.0;
  Button("AutoPointButton").SetDown(false);  // a click on an element picks it
  AddPoint(0, 0);
  AddCircle(50, 0, 10);
  auto press = [&](double x, double y, platform::ShiftState shift) {
    const ScreenPoint s = WorldToScreen(doc(), x, y);
    const int X = static_cast<int>(s.x), Y = static_cast<int>(s.y);
    doc().IgnoreNextMove = 0;
    input().FormMouseMove(0, X, Y);
    input().FormMouseDown(platform::MouseButton::mbLeft, shift, X, Y);
    input().FormMouseUp(platform::MouseButton::mbLeft, shift, X, Y);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.command << " " << c.atCircle << " " << c.atPlace);
    const int before = Count();
    Start(c.command);
    press(0, 0, 0);
    press(42, 3, c.atCircle);
    press(25, 15, c.atPlace);
    ASSERT_EQ(Count(), before + 1);
    EXPECT_EQ(Text(before), c.text);
    if (c.command == 4000) {
      // Centred: the middle of the dimension line less a quarter of the
      // character size per byte of the two-byte text.
      const double centre = (c.atCircle ? 50 : 40) / 2.0 - 2;
      EXPECT_EQ(std::abs(el(before).LinearDim.X - centre) < 1e-9, c.centred);
    }
    doc().SetDeleted(before, true);  // out of the way of the next case's picks
  }
}

// ---- distance

TEST_F(LinearDimCommands, DistancePointToLineSlidesToTheLineEnd) {
  AddPoint(0, 0);
  AddLine(10, -5, 10, 5);
  Start(4020);
  EXPECT_EQ(Prompt(), "寸法要素１を選択して下さい");
  Pick(0, 0, 0);
  EXPECT_EQ(Prompt(), "寸法要素２を選択して下さい");
  EXPECT_EQ(doc().InputFlags, IF_SNAP | IF_REF_POINT);
  EXPECT_EQ(doc().PickRefPoint.x, 0);
  Pick(1, 10, 1);
  Click(5, 20);
  ExpectLinear(0, 0, 10, 5, kPi / 2, "10");
  ExpectAddedAndRestarted(2);
}

TEST_F(LinearDimCommands, DistanceLineToPointPutsThePointFirst) {
  AddLine(10, -5, 10, 5);
  AddPoint(0, 0);
  Start(4020);
  Pick(0, 10, 1);
  Pick(1, 0, 0);
  Click(5, -2);  // right of (0,0)->(10,0), foot (10,-2) within the line
  ExpectLinear(0, 0, 10, -2, -kPi / 2 + 2 * kPi, "10");
}

TEST_F(LinearDimCommands, DistanceBetweenParallelLinesSlidesBothEnds) {
  AddLine(0, 0, 40, 0);
  AddLine(0, 10, 40, 10);
  Start(4020);
  Pick(0, 5, 0);
  Pick(1, 5, 10);
  Click(25, 5);
  ExpectLinear(25, 0, 25, 10, 0, "10");
}

TEST_F(LinearDimCommands, DistanceLineToCircleAlongThePerpendicularDiameter) {
  AddLine(0, 0, 40, 0);
  AddCircle(20, 30, 10);
  Start(4020);
  Pick(0, 5, 0);
  Pick(1, 20, 21);
  Click(25, 10);
  ExpectLinear(25, 0, 20, 20, 0, "20");
}

TEST_F(LinearDimCommands, DistanceBetweenConcentricCirclesFollowsTheClick) {
  AddCircle(0, 0, 10);
  AddCircle(0, 0, 15);
  Start(4020);
  Pick(0, 10, 0);
  Pick(1, 15, 0);
  Click(0, 30);
  ExpectLinear(0, 10, 0, 15, 0, "5");
}

TEST_F(LinearDimCommands, DistancePointToCircleTakesTheCrossingNearThePick) {
  AddPoint(0, 0);
  AddCircle(30, 0, 10);
  Start(4020);
  Pick(0, 0, 0);
  Pick(1, 39, 2);
  Click(10, 5);
  ExpectLinear(0, 0, 40, 0, kPi / 2, "40");
}

struct RefusalCase {
  const char* name;
  int kind1;  // 0 point, 1 line, 2 circle
  double a[4];
  int kind2;
  double b[4];
  const char* message;
};

class DistanceRefusals : public LinearDimCommands,
                         public ::testing::WithParamInterface<RefusalCase> {
 protected:
  void Add(int kind, const double* v) {
    if (kind == 0) AddPoint(v[0], v[1]);
    if (kind == 1) AddLine(v[0], v[1], v[2], v[3]);
    if (kind == 2) AddCircle(v[0], v[1], v[2]);
  }
};

TEST_P(DistanceRefusals, ShowTheMessageAndStartOver) {
  const RefusalCase& c = GetParam();
  Add(c.kind1, c.a);
  Add(c.kind2, c.b);
  Start(4020);
  Pick(0, c.a[0], c.a[1]);
  Pick(1, c.b[0], c.b[1]);
  Click(3, 7);
  ExpectRefused(2, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistanceRefusals,
    ::testing::Values(
        RefusalCase{"PointOnCircle", 0, {10, 0}, 2, {0, 0, 10}, kNoDistance},
        RefusalCase{"LinesNotParallel", 1, {0, 0, 10, 0}, 1, {0, 5, 10, 6},
                    "この直線は平行ではありません。"},
        RefusalCase{"CoincidentLines", 1, {0, 0, 10, 0}, 1, {20, 0, 30, 0}, kNoDistance},
        RefusalCase{"IdenticalConcentricCircles", 2, {0, 0, 5}, 2, {0, 0, 5},
                    "違う要素を選択して下さい。"},
        RefusalCase{"PointOnLine", 0, {5, 0}, 1, {0, 0, 10, 0}, kNoDistance}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(LinearDimCommands, DistanceRefusesTheFirstElementAgainAndWaits) {
  AddLine(0, 0, 10, 0);
  AddPoint(5, 5);
  Start(4020);
  Pick(0, 1, 0);
  Pick(0, 2, 0);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "違う要素を選択して下さい。");
  EXPECT_EQ(Prompt(), "寸法要素２を選択して下さい");
  Pick(1, 5, 5);
  Click(8, 3);
  ExpectLinear(5, 5, 8, 0, 0, "5");
}

}  // namespace
}  // namespace qz
