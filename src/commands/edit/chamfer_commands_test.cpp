#include "commands/edit/chamfer_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/edit/fillet_test_fixture.h"
#include "document/geometry.h"

namespace qz::testing {
namespace {

using CornerCommands = FilletTest;

constexpr double kTol = 1e-6;

struct RangeCase {
  const char* name;
  int command;
  double value;
  bool accepted;
};

TEST_F(CornerCommands, SizeRangeAtTheFirstStep) {
  const std::vector<RangeCase> cases = {
      {"chamfer smallest", kChamfer, 0.00005, true},
      {"chamfer largest", kChamfer, 1000, true},
      {"chamfer too small", kChamfer, 0.00004, false},
      {"chamfer too large", kChamfer, 1000.001, false},
      {"fillet smallest", kFillet, 0.00005, true},
      {"fillet largest", kFillet, 1000, true},
      {"fillet too small", kFillet, 0.00004, false},
      {"fillet too large", kFillet, 1000.001, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    responder().shown.clear();
    ChamferSize = FilletRadius = 10.0;
    StartWith(tc.command, tc.value);
    EXPECT_EQ(Step(), tc.accepted ? 2 : 1);
    const std::string refusal =
        tc.command == kChamfer ? "面取り値が範囲外です。" : "Ｒ取り値が範囲外です。";
    EXPECT_EQ(Messages(), tc.accepted ? std::vector<std::string>{}
                                      : std::vector<std::string>{refusal});
    EXPECT_DOUBLE_EQ(tc.command == kChamfer ? ChamferSize : FilletRadius,
                     tc.accepted ? tc.value : 10.0);
  }
}

TEST_F(CornerCommands, SizeTypedWhilePickingShowsAtOnceAndIsOfferedNextTime) {
  Start(kChamfer);
  EXPECT_EQ(Prompt(), "面取りの大きさを入力して下さい");
  EXPECT_EQ(MainForm->RepeatOn, 1);
  Number(2);
  EXPECT_EQ(MainForm->RepeatOn, 0);
  EXPECT_EQ(Prompt(), "面取り要素１を選択して下さい C=2");
  Number(2.5);
  EXPECT_EQ(Prompt(), "面取り要素１を選択して下さい C=2.5");
  Number(2000);  // refused: the prompt and the size stay
  EXPECT_EQ(Messages(), std::vector<std::string>{"面取り値が範囲外です。"});
  EXPECT_EQ(Prompt(), "面取り要素１を選択して下さい C=2.5");
  const int a = Line(-10, 0, 10, 0);
  Pick(a, 5, 0);
  EXPECT_EQ(Prompt(), "面取り要素２を選択して下さい C=2.5");
  Number(0.125);
  EXPECT_EQ(Prompt(), "面取り要素２を選択して下さい C=0.125");
  Start(kChamfer);
  EXPECT_EQ(MainForm->RepeatOn, 1);
  EXPECT_DOUBLE_EQ(ChamferSize, 0.125);

  Start(kFillet);
  Number(3);
  EXPECT_EQ(Prompt(), "Ｒ取り要素１を選択して下さい R=3");
}

TEST_F(CornerCommands, ParallelLinesHaveNoCornerAndRestart) {
  for (const int command : {kChamfer, kFillet}) {
    SCOPED_TRACE(command);
    responder().shown.clear();
    const int a = Line(0, 0, 10, 0);
    const int b = Line(0, 5, 10, 5);
    StartWith(command, 2);
    PickBoth(a, 5, 0, b, 5, 5);
    EXPECT_EQ(Messages(), std::vector<std::string>{command == kChamfer ? "面取りは不可能です。"
                                                                       : "Ｒ取りは不可能です。"});
    EXPECT_EQ(Prompt(), command == kChamfer ? "面取りの大きさを入力して下さい"
                                            : "Ｒ取りの大きさを入力して下さい");
    EXPECT_EQ(Undos(), 0);
    EXPECT_DOUBLE_EQ(el(a).Line.Y1, 0);
    EXPECT_DOUBLE_EQ(el(b).Line.Y1, 5);
  }
}

TEST_F(CornerCommands, ChamferOfCrossingLinesCutsBothAwayFromTheCorner) {
  const int a = Line(-10, 0, 10, 0);
  const int b = Line(0, -10, 0, 10);
  StartWith(kChamfer, 2);
  canvas.Clear();
  PickBoth(a, 8, 0, b, 0, 8);
  EXPECT_EQ(Previews(), 4);
  EXPECT_GT(XorCalls(), 0);
  EXPECT_EQ(Prompt(), "面取り方向を選択して下さい");
  Click(1.5, 1.5);  // nearest the chamfer (2,0)-(0,2)
  EXPECT_TRUE(PreviewsBalanced());
  EXPECT_EQ(Previews(), 0);
  ASSERT_EQ(Count(), 3);
  EXPECT_NEAR(el(a).Line.X1, 2, kTol);
  EXPECT_NEAR(el(a).Line.X2, 10, kTol);
  EXPECT_NEAR(el(b).Line.Y1, 2, kTol);
  EXPECT_NEAR(el(b).Line.Y2, 10, kTol);
  const tgDrawBase& c = el(2);
  EXPECT_EQ(c.Kind, EK_LINE);
  EXPECT_NEAR(c.Line.X1, 2, kTol);
  EXPECT_NEAR(c.Line.Y1, 0, kTol);
  EXPECT_NEAR(c.Line.X2, 0, kTol);
  EXPECT_NEAR(c.Line.Y2, 2, kTol);
  EXPECT_EQ(c.Color, doc().DefaultLinePen());
  EXPECT_EQ(c.LineType, 2);
  EXPECT_EQ(c.Width, 2);
  // Straight back to element 1 with the same size.
  EXPECT_EQ(Prompt(), "面取り要素１を選択して下さい C=2");
  EXPECT_EQ(Undos(), 2);

  // The first undo gives back both lines, the second takes the chamfer away.
  doc().UndoStep();
  EXPECT_NEAR(el(a).Line.X1, -10, kTol);
  EXPECT_NEAR(el(b).Line.Y1, -10, kTol);
  EXPECT_FALSE(doc().IsDeleted(2));
  doc().UndoStep();
  EXPECT_NE(doc().IsDeleted(2), 0);
}

struct ExtendCase {
  const char* name;
  int command;
  double size;
};

// The lines end short of their corner (10, 0): both are drawn out to the
// new element, whose ends are (8, 0) and (10, 2).
TEST_F(CornerCommands, LinesThatDoNotReachEachOtherAreExtendedToTheNewElement) {
  const std::vector<ExtendCase> cases = {{"chamfer", kChamfer, 2}, {"fillet", kFillet, 2}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const int a = Line(0, 0, 5, 0);
    const int b = Line(10, 4, 10, 8);
    StartWith(tc.command, tc.size);
    canvas.Clear();
    PickBoth(a, 2, 0, b, 10, 6);
    EXPECT_EQ(Previews(), 4);
    Click(9, 1);
    EXPECT_TRUE(PreviewsBalanced());
    const int added = Count() - 1;
    const tgDrawBase& n = el(added);
    double sx = 0, sy = 0, ex = 0, ey = 0;
    if (tc.command == kChamfer) {
      ASSERT_EQ(n.Kind, EK_LINE);
      sx = n.Line.X1, sy = n.Line.Y1, ex = n.Line.X2, ey = n.Line.Y2;
    } else {
      ASSERT_EQ(n.Kind, EK_ARC);
      EXPECT_NEAR(n.Arc.Cx, 8, kTol);
      EXPECT_NEAR(n.Arc.Cy, 2, kTol);
      EXPECT_NEAR(n.Arc.R, 2, kTol);
      // The quarter towards the corner, not the three quarters away from it.
      EXPECT_NEAR(std::fmod(n.Arc.EndAngle - n.Arc.StartAngle + 2 * kTwoPi, kTwoPi), kHalfPi,
                  kTol);
      ArcEndPoints(n.Arc.Cx, n.Arc.Cy, n.Arc.R, n.Arc.StartAngle, n.Arc.EndAngle, sx, sy, ex, ey);
    }
    EXPECT_NEAR(sx, 8, kTol);
    EXPECT_NEAR(sy, 0, kTol);
    EXPECT_NEAR(ex, 10, kTol);
    EXPECT_NEAR(ey, 2, kTol);
    EXPECT_NEAR(el(a).Line.X1, 0, kTol);
    EXPECT_NEAR(el(a).Line.X2, 8, kTol);
    EXPECT_NEAR(el(b).Line.Y1, 2, kTol);
    EXPECT_NEAR(el(b).Line.Y2, 8, kTol);
    Start(kChamfer);
  }
}

struct PreviewCase {
  const char* name;
  int command;
  double ly;  // the line y = ly against the circle (0, 0, 5)
  int previews;
};

TEST_F(CornerCommands, LineAgainstCircleShowsEveryCandidate) {
  const std::vector<PreviewCase> cases = {
      {"chamfer, line crossing", kChamfer, 0, 8},
      {"chamfer, line touching", kChamfer, 5, 2},
      {"fillet, line crossing", kFillet, 0, 8},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const int l = Line(-20, tc.ly, 20, tc.ly);
    const int k = Circle(0, 0, 5);
    StartWith(tc.command, 1);
    canvas.Clear();
    PickBoth(l, 15, tc.ly, k, 0, -5);
    EXPECT_EQ(Step(), 4);
    EXPECT_EQ(Previews(), tc.previews);
    Start(tc.command);  // leaving erases the previews
    EXPECT_TRUE(PreviewsBalanced());
  }
}

TEST_F(CornerCommands, FilletOfLineAndCircleTouchesBothBesideTheirMeetingPoint) {
  const int l = Line(-20, 0, 20, 0);
  const int k = Circle(0, 3, 5);  // crosses the line at (-4, 0) and (4, 0)
  StartWith(kFillet, 2);
  PickBoth(l, 15, 0, k, 0, 8);
  Click(6.5, 1.5);  // outside the circle, above the line, beside (4, 0)
  ASSERT_EQ(Count(), 3);
  const tgDrawBase& f = el(2);
  ASSERT_EQ(f.Kind, EK_ARC);
  EXPECT_NEAR(f.Arc.R, 2, kTol);
  EXPECT_NEAR(f.Arc.Cy, 2, kTol);                                    // touches the line
  EXPECT_NEAR(PointDistance(f.Arc.Cx, f.Arc.Cy, 0, 3), 7, kTol);     // touches the circle outside
  EXPECT_GT(f.Arc.Cx, 4);
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ArcEndPoints(f.Arc.Cx, f.Arc.Cy, f.Arc.R, f.Arc.StartAngle, f.Arc.EndAngle, sx, sy, ex, ey);
  // One end on the line, where the line now ends; the other on the circle,
  // which is now an arc ending there.
  const double lineEndX = sy < ey ? sx : ex;
  const double circleEndX = sy < ey ? ex : sx, circleEndY = sy < ey ? ey : sy;
  EXPECT_NEAR(std::fmin(sy, ey), 0, kTol);
  EXPECT_NEAR(PointDistance(circleEndX, circleEndY, 0, 3), 5, kTol);
  EXPECT_NEAR(el(l).Line.X1, lineEndX, kTol);
  EXPECT_NEAR(el(l).Line.X2, 20, kTol);
  ASSERT_EQ(el(k).Kind, EK_ARC);
  double ksx = 0, ksy = 0, kex = 0, key = 0;
  ArcEndPoints(0, 3, 5, el(k).Arc.StartAngle, el(k).Arc.EndAngle, ksx, ksy, kex, key);
  EXPECT_NEAR(std::fmin(PointDistance(ksx, ksy, circleEndX, circleEndY),
                        PointDistance(kex, key, circleEndX, circleEndY)),
              0, kTol);
  // The arc lies by the corner (4, 0), not around the far side.
  EXPECT_LT(ArcDistance(f.Arc.Cx, f.Arc.Cy, 2, f.Arc.StartAngle, f.Arc.EndAngle, 4, 0),
            ArcDistance(f.Arc.Cx, f.Arc.Cy, 2, f.Arc.EndAngle, f.Arc.StartAngle + kTwoPi, 4, 0));
  EXPECT_LT(f.Arc.EndAngle - f.Arc.StartAngle, kPi);
  // Undo gives back the whole circle.
  doc().UndoStep();
  EXPECT_EQ(el(k).Kind, EK_CIRCLE);
  EXPECT_NEAR(el(l).Line.X1, -20, kTol);
}

TEST_F(CornerCommands, OtherEventsAtTheChoiceBeepAndALaterClickStillChooses) {
  const int a = Line(-10, 0, 10, 0);
  const int b = Line(0, -10, 0, 10);
  StartWith(kChamfer, 2);
  canvas.Clear();
  PickBoth(a, 8, 0, b, 0, 8);
  const int beeps = Beeps();
  Number(5);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Previews(), 0);
  EXPECT_TRUE(PreviewsBalanced());
  EXPECT_EQ(Prompt(), "面取り方向を選択して下さい");
  EXPECT_EQ(Count(), 2);
  Click(-1.5, -1.5);
  ASSERT_EQ(Count(), 3);
  EXPECT_NEAR(el(2).Line.X1, -2, kTol);
  EXPECT_NEAR(el(2).Line.Y2, -2, kTol);
  EXPECT_NEAR(el(a).Line.X2, -2, kTol);
  EXPECT_NEAR(el(a).Line.X1, -10, kTol);
}

// With a circle involved the side comes from the clicked point: the line
// keeps its part outside the chamfer, the circle becomes the arc from the
// chamfer end round the side the click lies on.
TEST_F(CornerCommands, ChamferOfLineAndCircleTrimsTheCircleToAnArc) {
  const int l = Line(-20, 0, 20, 0);
  const int k = Circle(0, 0, 5);
  StartWith(kChamfer, 1);
  PickBoth(l, 15, 0, k, 0, 5);
  EXPECT_EQ(Previews(), 8);
  Click(5.6, 0.6);  // nearest the chamfer (6, 0)-(4.9, 0.995) above the line
  ASSERT_EQ(Count(), 3);
  const double py = std::sqrt(1 - 0.1 * 0.1);
  const tgDrawBase& c = el(2);
  EXPECT_NEAR(c.Line.X1, 6, kTol);
  EXPECT_NEAR(c.Line.Y1, 0, kTol);
  EXPECT_NEAR(c.Line.X2, 4.9, kTol);
  EXPECT_NEAR(c.Line.Y2, py, kTol);
  EXPECT_NEAR(el(l).Line.X1, 6, kTol);
  EXPECT_NEAR(el(l).Line.X2, 20, kTol);
  ASSERT_EQ(el(k).Kind, EK_ARC);
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ArcEndPoints(0, 0, 5, el(k).Arc.StartAngle, el(k).Arc.EndAngle, sx, sy, ex, ey);
  EXPECT_NEAR(sx, 4.9, kTol);
  EXPECT_NEAR(sy, py, kTol);
  EXPECT_TRUE(AngleInArc(0, 0, el(k).Arc.StartAngle, el(k).Arc.EndAngle, 0, 5));
  EXPECT_EQ(Undos(), 2);
}

// Two circles apart: the corner is the middle of the gap (6, 0); the fillet
// bridges the gap on the clicked side and both circles end where it touches.
TEST_F(CornerCommands, FilletBridgesTwoCirclesApart) {
  const int k1 = Circle(0, 0, 5);
  const int k2 = Circle(12, 0, 5);
  StartWith(kFillet, 2);
  PickBoth(k1, 5, 0, k2, 7, 0);
  EXPECT_EQ(Previews(), 2);
  Click(6, 2);
  ASSERT_EQ(Count(), 3);
  const tgDrawBase& f = el(2);
  ASSERT_EQ(f.Kind, EK_ARC);
  EXPECT_NEAR(f.Arc.Cx, 6, kTol);
  EXPECT_NEAR(f.Arc.Cy, std::sqrt(13.0), kTol);
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ArcEndPoints(f.Arc.Cx, f.Arc.Cy, 2, f.Arc.StartAngle, f.Arc.EndAngle, sx, sy, ex, ey);
  EXPECT_NEAR(PointDistance(sx, sy, 0, 0), 5, kTol);
  EXPECT_NEAR(PointDistance(ex, ey, 12, 0), 5, kTol);
  // The fillet's lowest point faces the gap.
  EXPECT_TRUE(AngleInArc(f.Arc.Cx, f.Arc.Cy, f.Arc.StartAngle, f.Arc.EndAngle, 6, 0));
  for (const int k : {k1, k2}) {
    ASSERT_EQ(el(k).Kind, EK_ARC) << k;
    double ax = 0, ay = 0, bx = 0, by = 0;
    ArcEndPoints(el(k).Arc.Cx, 0, 5, el(k).Arc.StartAngle, el(k).Arc.EndAngle, ax, ay, bx, by);
    const double tx = k == k1 ? sx : ex, ty = k == k1 ? sy : ey;
    EXPECT_NEAR(std::fmin(PointDistance(ax, ay, tx, ty), PointDistance(bx, by, tx, ty)), 0, kTol)
        << k;
  }
}

// A chamfer line shorter than the adder takes is not added and leaves no
// undo record of its own; the trims still happen as one undo step.
TEST_F(CornerCommands, RefusedChamferLineStillTrimsWithOneUndoStep) {
  const int a = Line(-10, 0, 10, 0);
  const int b = Line(0, -10, 0, 10);
  StartWith(kChamfer, 0.0001);
  PickBoth(a, 8, 0, b, 0, 8);
  Click(1, 1);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Undos(), 1);
  EXPECT_NEAR(el(a).Line.X1, 0.0001, kTol);
  EXPECT_NEAR(el(b).Line.Y1, 0.0001, kTol);
  EXPECT_EQ(Prompt(), "面取り要素１を選択して下さい C=0.0001");
  doc().UndoStep();
  EXPECT_NEAR(el(a).Line.X1, -10, kTol);
  EXPECT_NEAR(el(b).Line.Y1, -10, kTol);
}

}  // namespace
}  // namespace qz::testing
