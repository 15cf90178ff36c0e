#include "commands/dimension/angle_dim_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "commands/dimension/dimension2_test_fixture.h"
#include "render/render_state.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

using qz::testing::kPi;

class AngleDimCommands : public testing::Dimension2Test {
 protected:
  int AddArc(double cx, double cy, double r, double a1, double a2) {
    return doc().AddArc(0, 0, 1, cx, cy, r, a1, a2, 1);
  }
  // Angle between lines `i` and `j` picked at p and q, text at t.
  void Angle(int i, tgDPoint p, int j, tgDPoint q, tgDPoint t) {
    Start(4100);
    Pick(i, p.x, p.y);
    Pick(j, q.x, q.y);
    ASSERT_EQ(Prompt(), "寸法配置位置を指示して下さい");
    Click(t.x, t.y);
  }
  const AngleDimBody& Dim(int i) { return el(i).AngleDim; }
};

TEST_F(AngleDimCommands, RightAngleBetweenTwoLinesMeetingAtTheOrigin) {
  AddLine(0, 0, 20, 0);
  AddLine(0, 0, 0, 20);
  Start(4100);
  EXPECT_EQ(Prompt(), "角度寸法直線１を選択して下さい");
  EXPECT_EQ(doc().PickMask, unsigned(PM_LINE));
  Pick(0, 10, 0.5);
  EXPECT_EQ(Prompt(), "角度寸法直線２を選択して下さい");
  Pick(1, 0.5, 10);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  EXPECT_EQ(doc().PickMask, unsigned(PM_FREE_POINT));
  Click(7, 7);
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(el(2).Kind, EK_DIM_ANGLE);
  const AngleDimBody& d = Dim(2);
  EXPECT_DOUBLE_EQ(d.V[0], 7);
  EXPECT_DOUBLE_EQ(d.V[1], 7);
  EXPECT_NEAR(d.V[2], 0, 1e-12);
  EXPECT_NEAR(d.V[3], 0, 1e-12);
  EXPECT_NEAR(d.V[4], 0, 1e-12);
  EXPECT_NEAR(d.V[5], kPi / 2, 1e-12);
  EXPECT_NEAR(d.V[6], std::hypot(7, 7), 1e-9);
  EXPECT_NEAR(d.V[7], std::hypot(7, 7), 1e-9);
  EXPECT_EQ(d.Arrow1, 9);
  EXPECT_EQ(d.Arrow2, 9);
  EXPECT_EQ(d.HideExt1, 0);
  EXPECT_EQ(d.HideExt2, 0);
  EXPECT_EQ(d.Slant, 0);
  EXPECT_EQ(Text(2), "90ﾟ");
  ExpectOneStep(2);
  EXPECT_EQ(Prompt(), "角度寸法直線１を選択して下さい");
}

struct AngleCase {
  const char* name;
  LineBody line1;
  tgDPoint pick1;
  LineBody line2;
  tgDPoint pick2;
  tgDPoint t;
  double a1, a2, r1, r2;  // r < 0: the radius |C T|
  const char* text;
};

TEST_F(AngleDimCommands, TheAngleIsTheWedgeThatHoldsThePlacement) {
  const double kR = -1;
  const AngleCase cases[] = {
      // Counter-clockwise from line 2 to line 1 when line 1 to line 2 misses
      // the placement: the order of the picks does not decide.
      {"other order, placed inside", {0, 20, 0, 0}, {0.5, 10}, {0, 0, 20, 0}, {10, 0.5}, {7, 7}, 0,
       kPi / 2, kR, kR, "90ﾟ"},
      {"other order, placed outside", {0, 20, 0, 0}, {0.5, 10}, {0, 0, 20, 0}, {10, 0.5}, {-7, -7},
       -3 * kPi / 2, 0, kR, kR, "270ﾟ"},
      {"placed outside", {0, 0, 20, 0}, {10, 0.5}, {0, 0, 0, 20}, {0.5, 10}, {-7, -7}, -3 * kPi / 2,
       0, kR, kR, "270ﾟ"},
      // The foot of a pick beyond the line's first end lies on the infinite
      // line; the arc's point on that ray lies outside the line.
      {"pick beyond the end", {0, 0, 20, 0}, {-10, 0.5}, {0, 0, 0, 20}, {0.5, 10}, {7, 7}, -kPi,
       kPi / 2, 0, kR, "270ﾟ"},
      // The arc (radius 5) misses the line: extension from the nearer end.
      {"arc misses the line", {20, 0, 30, 0}, {29, 0.5}, {0, 0, 0, 20}, {0.5, 10}, {3, 4}, 0,
       kPi / 2, 30, kR, "90ﾟ"},
      // Lines that stop short of their corner (a filleted corner), picked
      // vertical first and placed inside: the quarter from the horizontal,
      // whose extension lines start at the line ends near the picks.
      {"short of the corner", {0, 5, 0, 30}, {0.5, 8}, {5, 0, 30, 0}, {8, 0.5}, {3, 3}, 0, kPi / 2,
       5, 5, "90ﾟ"},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int base = Count();
    AddLine(c.line1.X1, c.line1.Y1, c.line1.X2, c.line1.Y2);
    AddLine(c.line2.X1, c.line2.Y1, c.line2.X2, c.line2.Y2);
    Angle(base, c.pick1, base + 1, c.pick2, c.t);
    ASSERT_EQ(Count(), base + 3);
    const AngleDimBody& d = Dim(base + 2);
    const double r = std::hypot(c.t.x, c.t.y);
    EXPECT_NEAR(d.V[4], c.a1, 1e-12);
    EXPECT_NEAR(d.V[5], c.a2, 1e-12);
    EXPECT_NEAR(d.V[6], c.r1 < 0 ? r : c.r1, 1e-9);
    EXPECT_NEAR(d.V[7], c.r2 < 0 ? r : c.r2, 1e-9);
    EXPECT_EQ(Text(base + 2), c.text);
  }
}

TEST_F(AngleDimCommands, FalseScaleLeavesTheAngleAlone) {
  MainForm->DimValueScale = 2.0;
  AddLine(0, 0, 20, 0);
  AddLine(0, 0, 20, 20);
  Angle(0, {10, 0.5}, 1, {10, 10.5}, {9, 3});
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Text(2), "45ﾟ");
}

TEST_F(AngleDimCommands, SecondLineMustDifferAndMeetTheFirst) {
  AddLine(0, 0, 20, 0);
  AddLine(0, 5, 20, 5);
  AddLine(0, 0, 0, 20);
  Start(4100);
  Pick(0, 10, 0);
  Pick(0, 12, 0);
  Pick(1, 10, 5);
  EXPECT_EQ(Prompt(), "角度寸法直線２を選択して下さい");
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0], "違う要素を選択して下さい。");
  EXPECT_EQ(Messages()[1], "直線１と直線２は同じか平行です。");
  // A point instead of a pick beeps and keeps the step.
  const int beeps = Beeps();
  Click(1, 1);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "角度寸法直線２を選択して下さい");
  Pick(2, 0, 10);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(doc().UndoCount, 0);
}

TEST_F(AngleDimCommands, CentredByTheToolBarOrCtrl) {
  for (int mode = 0; mode < 2; ++mode) {
    SCOPED_TRACE(mode);
    MainToolSwitches().DimCenterButtonDown = mode == 0;
    const int base = Count();
    AddLine(0, 0, 20, 0);
    AddLine(0, 0, 0, 20);
    Start(4100);
    Pick(base, 10, 0.5);
    Pick(base + 1, 0.5, 10);
    {
      const EventKeyScope keys(mode == 1 ? static_cast<std::uint32_t>(platform::ssCtrl)
                                                  : 0u);
      Click(10, 0);
    }
    ASSERT_EQ(Count(), base + 3);
    EXPECT_NEAR(Dim(base + 2).V[0], 10 * std::cos(kPi / 4), 1e-9);
    EXPECT_NEAR(Dim(base + 2).V[1], 10 * std::sin(kPi / 4), 1e-9);
  }
}

TEST_F(AngleDimCommands, ArcLengthCarriesTheArcsOwnAngles) {
  AddArc(1, 2, 10, 0, kPi / 2);
  MainToolSwitches().TextSlantButtonDown = true;
  Start(4110);
  EXPECT_EQ(Prompt(), "円弧を選択して下さい");
  EXPECT_EQ(doc().PickMask, unsigned(PM_ARC));
  Pick(0, 11, 2);
  EXPECT_EQ(Prompt(), "寸法配置位置を指示して下さい");
  Click(20, 20);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(el(1).Kind, EK_DIM_ANGLE);
  const AngleDimBody& d = Dim(1);
  const double expected[8] = {20, 20, 1, 2, 0, kPi / 2, 10, 10};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(d.V[k], expected[k], 1e-12) << k;
  EXPECT_EQ(d.Slant, 1);
  EXPECT_EQ(Text(1), "弧15.71");
  ExpectOneStep(1);
  EXPECT_EQ(Prompt(), "円弧を選択して下さい");
}

TEST_F(AngleDimCommands, ArcLengthWithoutItsTextInTheTable) {
  MainForm->MessageTable.clear();
  AddArc(0, 0, 10, 0, kPi);
  Start(4110);
  Pick(0, 10, 0);
  Click(0, 20);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(Text(1), "***31.42");
}

TEST_F(AngleDimCommands, ArcLengthRestartsWhenTheArcIsGone) {
  AddArc(0, 0, 10, 0, kPi);
  Start(4110);
  Pick(0, 10, 0);
  el(0).Kind = EK_LINE;  // no longer the arc the command picked
  Click(0, 20);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(doc().UndoCount, 0);
  EXPECT_EQ(Prompt(), "円弧を選択して下さい");
}

}  // namespace
}  // namespace qz
