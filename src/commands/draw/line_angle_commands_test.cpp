#include "commands/draw/line_angle_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "commands/draw/draw_test_fixture.h"
#include "document/geometry.h"
#include "render/render_state.h"

namespace qz {
namespace {

using testing::DrawTest;

class AngleLines : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    testing::LoadLanguageTexts(MainForm->MessageTable, "draw-angle");
  }
  void ExpectLine(int i, double x1, double y1, double x2, double y2, double tol = 1e-9) {
    ASSERT_LT(i, Count());
    EXPECT_EQ(el(i).Kind, EK_LINE);
    EXPECT_NEAR(el(i).Line.X1, x1, tol);
    EXPECT_NEAR(el(i).Line.Y1, y1, tol);
    EXPECT_NEAR(el(i).Line.X2, x2, tol);
    EXPECT_NEAR(el(i).Line.Y2, y2, tol);
  }
  double LineLength(int i) {
    const LineBody& l = el(i).Line;
    return std::hypot(l.X2 - l.X1, l.Y2 - l.Y1);
  }
};

TEST_F(AngleLines, TypedAngleProjectsTheEndAndIsOfferedAgain) {
  Start(1040);
  EXPECT_EQ(Prompt(), "角度を入力して下さい");
  Number(30);
  EXPECT_EQ(Prompt(), "始点を入力して下さい");
  EXPECT_FALSE(MainForm->RepeatOn);
  Click(10, 10);
  EXPECT_EQ(Prompt(), "終点を入力して下さい");
  EXPECT_EQ(doc().RubberMode, 8);
  Click(10 + 20 * std::cos(M_PI / 6) - 3 * std::sin(M_PI / 6), 10 + 20 * std::sin(M_PI / 6) + 3 * std::cos(M_PI / 6));
  ASSERT_EQ(Count(), 1);
  ExpectLine(0, 10, 10, 10 + 20 * std::cos(M_PI / 6), 10 + 20 * std::sin(M_PI / 6));
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_TRUE(PreviewsBalanced());
  // Restarted: the angle of the last use is offered on the Repeat button.
  EXPECT_EQ(Prompt(), "角度を入力して下さい");
  EXPECT_TRUE(MainForm->RepeatOn);
  EXPECT_NEAR(MainForm->RepeatValue, 30.0, 1e-12);
}

TEST_F(AngleLines, AngleOfAPickedLineAndEndsOnPickedElements) {
  const int slope = AddLine(0, 0, 10, 10);            // 45 degrees
  const int vertical = AddLine(20, -50, 20, 50);
  const int circle = AddCircle(30, 0, 5);
  const int parallel = AddLine(0, 5, 10, 15);
  Start(1040);
  Pick(slope, 5, 5);
  EXPECT_NEAR(doc().ReferenceAngle, M_PI / 4, 1e-12);
  Click(0, 0);
  Pick(vertical, 20, 0);  // the direction line meets it at (20, 20)
  ExpectLine(Count() - 1, 0, 0, 20, 20);

  // A picked line parallel to the direction beeps and keeps the step.
  Pick(slope, 5, 5);
  Click(0, 0);
  const int beeps = Beeps(), before = Count();
  Pick(parallel, 5, 10);
  Pick(slope, 5, 5);  // the same direction, through the start point
  EXPECT_EQ(Beeps(), beeps + 2);
  EXPECT_EQ(Count(), before);
  EXPECT_EQ(Prompt(), "終点を入力して下さい");
  // A circle: the crossing nearer to the pick point.
  Start(1040);
  Number(0);
  Click(0, 0);
  Pick(circle, 36, 1);
  ExpectLine(Count() - 1, 0, 0, 35, 0);
  // A circle the direction line misses beeps.
  Number(90);
  Click(0, 0);
  const int beeps2 = Beeps(), before2 = Count();
  Pick(circle, 30, 5);
  EXPECT_EQ(Beeps(), beeps2 + 1);
  EXPECT_EQ(Count(), before2);
}

TEST_F(AngleLines, RelativeAngleTakesUpTo180EitherWay) {
  const int base = AddLine(0, 0, 10, 0);
  const struct {
    double angle;
    bool accepted;
  } cases[] = {{180, true}, {-180, true}, {180.5, false}, {-181, false}, {45, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    Start(1050);
    EXPECT_EQ(Prompt(), "角度基準直線を選択して下さい");
    Pick(base, 5, 0);
    EXPECT_EQ(Prompt(), "相対角度を入力して下さい");
    const std::size_t shown = responder().shown.size();
    Number(c.angle);
    if (!c.accepted) {
      ASSERT_EQ(responder().shown.size(), shown + 1);
      EXPECT_EQ(Messages().back(), "相対角度の設定範囲は180ﾟ以下です。");
      EXPECT_EQ(Prompt(), "相対角度を入力して下さい");
      continue;
    }
    EXPECT_EQ(Prompt(), "始点座標を入力して下さい");
    EXPECT_NEAR(doc().ReferenceAngle, c.angle * M_PI / 180, 1e-12);
  }
  // The last accepted angle is offered again; typed points beep.
  Start(1050);
  Pick(base, 5, 0);
  EXPECT_NEAR(MainForm->RepeatValue, 45, 1e-12);
  Number(45);
  const int beeps = Beeps();
  At(CE_VALUE, 1, 1);
  EXPECT_EQ(Beeps(), beeps + 1);
  Click(0, 0);
  At(CE_VALUE, 10, 0);
  EXPECT_EQ(Beeps(), beeps + 2);
  Click(10, 0);  // foot at (5, 5)
  ExpectLine(Count() - 1, 0, 0, 5, 5);
}

TEST_F(AngleLines, ParallelAndPerpendicularRunThroughTheStartInTheLinesDirection) {
  const int base = AddLine(0, 0, 30, 40);  // direction (0.6, 0.8)
  Start(1060);
  EXPECT_EQ(Prompt(), "平行基準直線を選択して下さい");
  Pick(base, 15, 20);
  EXPECT_EQ(Prompt(), "始点座標を入力して下さい");
  const int beeps = Beeps();
  At(CE_VALUE, 100, 0);  // typed coordinates beep
  EXPECT_EQ(Beeps(), beeps + 1);
  Click(100, 0);
  EXPECT_EQ(Prompt(), "終点座標を入力して下さい");
  At(CE_VALUE, 200, 0);
  EXPECT_EQ(Beeps(), beeps + 2);
  Click(100 + 6 - 8, 8 + 6);  // 10 along, 10 to the side
  ExpectLine(Count() - 1, 100, 0, 106, 8);

  Start(1070);
  EXPECT_EQ(Prompt(), "直角基準直線を選択して下さい");
  Pick(base, 15, 20);
  Click(0, 0);
  Click(-8 + 6, 6 + 8);  // 10 along the normal (-0.8, 0.6), 10 aside
  ExpectLine(Count() - 1, 0, 0, -8, 6);
}

TEST_F(AngleLines, ParallelLineStartedOnACircleTouchesIt) {
  const int base = AddLine(0, 0, 10, 0);
  const int circle = AddCircle(50, 50, 10);
  Start(1060);
  Pick(base, 5, 0);
  Pick(circle, 52, 61);  // the touching point at 90 degrees is nearer
  Click(80, 70);
  ExpectLine(Count() - 1, 50, 60, 80, 60);
}

TEST_F(AngleLines, TangentCandidatesOfTheWorkedCases) {
  TangentCandidate list[4];
  // Two equal circles side by side: four tangents, outer ones first.
  int n = 0;
  for (const auto& s : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
    CircleCircleTangent(0, 0, s.first * 5.0, 20, 0, s.second * 5.0, list, n);
  ASSERT_EQ(n, 4);
  EXPECT_NEAR(std::fabs(list[0].sy), 5, 1e-12);
  EXPECT_NEAR(list[0].sy, list[0].ey, 1e-12);
  // Every candidate touches both circles at right angles to the radii.
  for (int i = 0; i < n; ++i) {
    const TangentCandidate& c = list[i];
    EXPECT_NEAR(PointSegmentDistance(c.sx, c.sy, c.ex, c.ey, 0, 0), 5, 1e-9);
    EXPECT_NEAR(std::hypot(c.sx, c.sy), 5, 1e-9);
    EXPECT_NEAR(std::hypot(c.ex - 20, c.ey), 5, 1e-9);
  }
  // Crossing circles: the two outer ones only; concentric: none.
  n = 0;
  for (const auto& s : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
    CircleCircleTangent(0, 0, s.first * 5.0, 6, 0, s.second * 5.0, list, n);
  EXPECT_EQ(n, 2);
  n = 0;
  CircleCircleTangent(0, 0, 5, 0, 0, 3, list, n);
  EXPECT_EQ(n, 0);
  // From a point outside: two lines ending on the circle at right angles.
  n = 0;
  PointCircleTangents(10, 0, 0, 0, 6, list, n);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(std::hypot(list[i].ex, list[i].ey), 6, 1e-12);
    EXPECT_NEAR((list[i].ex - 10) * list[i].ex + list[i].ey * list[i].ey, 0, 1e-9);
    EXPECT_DOUBLE_EQ(list[i].sx, 10);
  }
  EXPECT_NEAR(list[0].ey, -list[1].ey, 1e-12);
  // Inside: none.
  n = 0;
  PointCircleTangents(1, 0, 0, 0, 6, list, n);
  EXPECT_EQ(n, 0);
}

TEST_F(AngleLines, SeededTangentsTouchBothCircles) {
  std::mt19937 rng(19);
  std::uniform_real_distribution<double> pos(-100, 100), rad(0.5, 40);
  int seen = 0;
  for (int round = 0; round < 500; ++round) {
    const double x1 = pos(rng), y1 = pos(rng), r1 = rad(rng), x2 = pos(rng), y2 = pos(rng),
                 r2 = rad(rng);
    TangentCandidate list[4];
    int n = 0;
    for (const auto& s : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
      CircleCircleTangent(x1, y1, s.first * r1, x2, y2, s.second * r2, list, n);
    seen += n;
    for (int i = 0; i < n; ++i) {
      const TangentCandidate& c = list[i];
      const double len = std::hypot(c.ex - c.sx, c.ey - c.sy);
      if (len < 1e-6) continue;  // circles touching from inside at one point
      EXPECT_NEAR(std::fabs(SignedLineDistance(c.sx, c.sy, c.ex, c.ey, x1, y1)), r1, 1e-7);
      EXPECT_NEAR(std::fabs(SignedLineDistance(c.sx, c.sy, c.ex, c.ey, x2, y2)), r2, 1e-7);
    }
  }
  EXPECT_GT(seen, 500);
}

TEST_F(AngleLines, TangentBetweenTwoCirclesIsChosenByAClick) {
  const int a = AddCircle(0, 0, 5);
  const int b = AddCircle(20, 0, 5);
  Start(1080);
  EXPECT_EQ(Prompt(), "接線対象要素１を選択して下さい");
  Pick(a, 0, 5);
  EXPECT_EQ(Prompt(), "接線対象要素２を選択して下さい");
  Pick(b, 20, 5);
  EXPECT_EQ(Prompt(), "接線を選択して下さい");
  EXPECT_EQ(doc().TempPreviewCount, 4);
  const int beeps = Beeps();
  At(CE_SNAP_POINT, 10, 6);
  EXPECT_EQ(Beeps(), beeps + 1);
  Click(10, -6);  // nearest the lower outer tangent
  ASSERT_EQ(Count(), 3);
  ExpectLine(2, 0, -5, 20, -5);
  EXPECT_EQ(doc().TempPreviewCount, 0);
  EXPECT_TRUE(PreviewsBalanced());
  EXPECT_EQ(Prompt(), "接線対象要素１を選択して下さい");
}

TEST_F(AngleLines, TangentCasesMadeAtOnceOrRefused) {
  const int circle = AddCircle(0, 0, 10);
  const int inner = AddCircle(0, 0, 4);
  const int line = AddLine(30, 30, 40, 30);
  // From a point on the circle: one line 200 long at right angles to the radius.
  Start(1080);
  Snap(10, 0);
  Pick(circle, 0, 10);
  ASSERT_EQ(Count(), 4);
  ExpectLine(3, 10, -100, 10, 100);
  EXPECT_NEAR(LineLength(3), 200, 1e-9);
  // A line's nearer end and a point: the line between them.
  Pick(line, 39, 30);
  Snap(40, 50);
  ExpectLine(4, 40, 30, 40, 50);
  // Concentric circles: the message, no line, a fresh start.
  Pick(circle, 10, 0);
  Pick(inner, 4, 0);
  EXPECT_EQ(Messages().back(), "接線 は 存在しません。");
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(Prompt(), "接線対象要素１を選択して下さい");
  // Cancelling the choice erases the candidates.
  AddCircle(100, 0, 5);
  Pick(circle, 10, 0);
  Pick(Count() - 1, 105, 0);
  EXPECT_EQ(doc().TempPreviewCount, 4);
  Start(1080);
  EXPECT_EQ(doc().TempPreviewCount, 0);
  EXPECT_TRUE(PreviewsBalanced());
}

TEST_F(AngleLines, BisectorFollowsTheSweepFromTheFirstPickedRay) {
  const int east = AddLine(-10, 0, 10, 0);
  const int north = AddLine(0, -10, 0, 10);
  Start(1090);
  EXPECT_EQ(Prompt(), "中線対象直線１を選択して下さい");
  Pick(east, 5, 0);
  EXPECT_EQ(Prompt(), "中線対象直線２を選択して下さい");
  Pick(east, 6, 0);
  EXPECT_EQ(Messages().back(), "違う要素を選択して下さい。");
  EXPECT_EQ(Prompt(), "中線対象直線２を選択して下さい");
  Pick(north, 0, 5);
  EXPECT_EQ(Prompt(), "終点座標を入力して下さい");
  EXPECT_NEAR(doc().ReferenceAngle, M_PI / 4, 1e-12);
  Click(10, 0);  // projected: (5, 5)
  ExpectLine(Count() - 1, 0, 0, 5, 5);
  // The other order: the bisector of the 270-degree sweep.
  Pick(north, 0, 5);
  Pick(east, 5, 0);
  EXPECT_NEAR(std::remainder(doc().ReferenceAngle - 5 * M_PI / 4, 2 * M_PI), 0, 1e-12);
  At(CE_VALUE, 3, 7);  // typed: not projected
  ExpectLine(Count() - 1, 0, 0, 3, 7);
  // Parallel lines.
  const int other = AddLine(-10, 3, 10, 3);
  Pick(east, 5, 0);
  Pick(other, 5, 3);
  EXPECT_EQ(Messages().back(), "直線１と直線２は同じか平行です。");
  EXPECT_EQ(Prompt(), "中線対象直線２を選択して下さい");
}

}  // namespace
}  // namespace qz
