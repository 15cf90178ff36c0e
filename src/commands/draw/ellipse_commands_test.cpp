// Tests of the ellipse commands and the circle/ellipse conversions, driven
// by events in model coordinates.
#include "commands/draw/ellipse_commands.h"

#include <cmath>
#include <numbers>
#include <string>

#include "commands/draw/draw_test_fixture.h"
#include "commands/draw/install_ellipse_curve_commands.h"
#include "document/geometry.h"
#include "shell/window/main_form.h"
#include "support/language_texts.h"

namespace qz::testing {
namespace {

constexpr double kPi = std::numbers::pi;

class EllipseTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    InstallEllipseCurveCommands();
    LoadLanguageTexts(MainForm->MessageTable, "draw-ellipse");
    EllipseValues = EllipseCommandValues{};
  }
  tgDrawBase& el(int i) { return doc().Elements[static_cast<std::size_t>(i)]; }
  int Ellipse(double rotation, double start = 0, double end = kTwoPi) {
    return doc().AddEllipse(3, 1, 2, 10, 20, rotation, 8, 4, start, end, 1);
  }
  int LiveCount() {
    int n = 0;
    for (int i = 0; i < Count(); ++i) n += doc().IsDeleted(i) ? 0 : 1;
    return n;
  }
  // Runs 2060 to the placement angle step with centre (1, 2), major 8, minor 3.
  void EllipseUpToAngle() {
    Start(2060);
    Click(1, 2);
    Number(8);
    Number(3);
  }
};

TEST_F(EllipseTest, EllipseFromCentreAxesAndAngle) {
  Start(2060);
  EXPECT_EQ(Prompt(), "楕円中心点を入力して下さい");
  Click(1, 2);
  EXPECT_EQ(Prompt(), "長軸径を入力して下さい");
  EXPECT_EQ(MainForm->RepeatValue, 10.0);
  Number(-8);
  EXPECT_EQ(Prompt(), "短軸径を入力して下さい");
  EXPECT_EQ(MainForm->RepeatValue, 5.0);
  Number(12);  // longer than the major axis: kept as entered
  EXPECT_EQ(Prompt(), "配置角度を入力して下さい");
  Number(-30);
  ASSERT_EQ(Count(), 1);
  const tgDrawBase& e = el(0);
  EXPECT_EQ(e.Kind, EK_ELLIPSE);
  EXPECT_EQ(e.LineType, 2);
  EXPECT_EQ(e.Width, 2);
  EXPECT_DOUBLE_EQ(e.Ellipse.Cx, 1);
  EXPECT_DOUBLE_EQ(e.Ellipse.Cy, 2);
  EXPECT_NEAR(e.Ellipse.Rotation, kPi / 6, 1e-12);  // -30 counts as 30
  EXPECT_DOUBLE_EQ(e.Ellipse.LengthX, 8);
  EXPECT_DOUBLE_EQ(e.Ellipse.LengthY, 12);
  EXPECT_DOUBLE_EQ(e.Ellipse.StartParam, 0);
  EXPECT_DOUBLE_EQ(e.Ellipse.EndParam, kTwoPi);
  EXPECT_EQ(doc().UndoStepNo, 1);
  EXPECT_EQ(Prompt(), "楕円中心点を入力して下さい");  // started again
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EllipseTest, EllipseRefusesBadValuesAndKeepsTheStep) {
  Start(2060);
  Pick(-1, 0, 0);  // a pick is not a centre
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "楕円中心点を入力して下さい");
  Click(1, 2);
  Number(0.005);
  EXPECT_EQ(Prompt(), "長軸径を入力して下さい");
  Number(8);
  Number(0);
  EXPECT_EQ(Prompt(), "短軸径を入力して下さい");
  Number(3);
  Number(180.5);
  EXPECT_EQ(Prompt(), "配置角度を入力して下さい");
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"長軸径の値がおかしい", "短軸径の値がおかしい",
                                                  "配置角度の値がおかしい"}));
  Number(180);  // the limit itself is accepted
  ASSERT_EQ(Count(), 1);
  EXPECT_NEAR(el(0).Ellipse.Rotation, kPi, 1e-12);
}

TEST_F(EllipseTest, NotANumberIsRefusedLikeAnOutOfRangeValue) {
  const double nan = std::nan("");
  Start(2060);
  Click(0, 0);
  Number(nan);
  EXPECT_EQ(Prompt(), "長軸径を入力して下さい");
  const int i = Ellipse(0);
  Start(2080);
  Pick(i, 10, 20);
  Number(nan);
  EXPECT_EQ(Prompt(), "分割数を入力して下さい");
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(doc().IsDeleted(i));
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(EllipseTest, RefusedMajorIsOfferedAgainAtTheNextUse) {
  Start(2060);
  Click(0, 0);
  Number(0.005);
  Start(2060);
  Click(0, 0);
  EXPECT_EQ(MainForm->RepeatValue, 0.005);
}

TEST_F(EllipseTest, RotateSetsAnAbsoluteRotation) {
  const int i = Ellipse(1.0);
  Start(2070);
  EXPECT_EQ(Prompt(), "配置角度変更楕円を選択して下さい");
  Pick(i, 10, 20);
  EXPECT_EQ(Prompt(), "配置角度を入力して下さい");
  Number(181);
  EXPECT_EQ(Messages(), std::vector<std::string>{"配置角度の値がおかしい"});
  EXPECT_EQ(Prompt(), "配置角度を入力して下さい");
  EXPECT_DOUBLE_EQ(el(i).Ellipse.Rotation, 1.0);
  redraws.clear();
  Number(-30);
  EXPECT_NEAR(el(i).Ellipse.Rotation, -kPi / 6, 1e-12);
  // Erased in the background colour, then drawn again in its own.
  // (The restart may draw it once more as the pick highlight goes.)
  ASSERT_GE(redraws.size(), 2u);
  EXPECT_EQ(redraws[0].colour, 17);
  EXPECT_EQ(redraws[1].colour, 3);
  EXPECT_EQ(redraws.back().colour, 3);
  EXPECT_EQ(doc().UndoStepNo, 1);
  doc().UndoStep();
  EXPECT_DOUBLE_EQ(el(i).Ellipse.Rotation, 1.0);
}

TEST_F(EllipseTest, ElementStepsRefuseOtherKinds) {
  const int circle = doc().AddCircle(3, 1, 1, 0, 0, 5, 1);
  const int line = doc().AddLine(3, 1, 1, 0, 0, 5, 0, 1);
  struct Case {
    int command;
    int picked;
  } cases[] = {{2070, circle}, {2080, circle}, {2090, circle}, {2090, line}, {2100, line}};
  for (const Case& c : cases) {
    Start(c.command);
    const int before = Beeps();
    Pick(c.picked, 0, 0);
    EXPECT_EQ(Beeps(), before + 1) << c.command;
    EXPECT_EQ(Step(), 1) << c.command;
  }
  EXPECT_EQ(doc().UndoStepNo, 0);
}

TEST_F(EllipseTest, SplitCountOutOfRange) {
  const int i = Ellipse(0);
  for (double n : {9.0, 361.0}) {
    Start(2080);
    Pick(i, 10, 20);
    Number(n);
    EXPECT_EQ(Prompt(), "分割数を入力して下さい");
  }
  EXPECT_EQ(Messages(), (std::vector<std::string>{"分割数が範囲外です。（１０～３６０）",
                                                  "分割数が範囲外です。（１０～３６０）"}));
  EXPECT_EQ(Count(), 1);
  EXPECT_FALSE(doc().IsDeleted(i));
}

TEST_F(EllipseTest, SplitFullEllipseGivesAClosedPolygon) {
  const int i = Ellipse(0.4);
  const EllipseBody body = el(i).Ellipse;
  Start(2080);
  EXPECT_EQ(Prompt(), "分解する楕円を選択して下さい");
  Pick(i, 10, 20);
  EXPECT_EQ(MainForm->RepeatValue, 32);
  Number(32);
  ASSERT_EQ(Count(), 33);
  EXPECT_TRUE(doc().IsDeleted(i));
  const tgDPoint first = EllipsePointAt(body, 0);
  EXPECT_NEAR(el(1).Line.X1, first.x, 1e-9);
  EXPECT_NEAR(el(1).Line.Y1, first.y, 1e-9);
  EXPECT_NEAR(el(32).Line.X2, first.x, 1e-9);
  EXPECT_NEAR(el(32).Line.Y2, first.y, 1e-9);
  for (int k = 1; k <= 32; ++k) {
    EXPECT_EQ(el(k).Kind, EK_LINE);
    EXPECT_EQ(el(k).Color, 3);
    EXPECT_EQ(el(k).LineType, 1);
    EXPECT_EQ(el(k).Width, 2);
    if (k > 1) {
      EXPECT_NEAR(el(k).Line.X1, el(k - 1).Line.X2, 1e-12);
    }
  }
  // Two undo steps: the lines go first, then the ellipse comes back.
  EXPECT_EQ(doc().UndoStepNo, 2);
  doc().UndoStep();
  EXPECT_EQ(LiveCount(), 0);
  doc().UndoStep();
  EXPECT_EQ(LiveCount(), 1);
  EXPECT_FALSE(doc().IsDeleted(i));
  EXPECT_EQ(el(i).Kind, EK_ELLIPSE);
}

TEST_F(EllipseTest, SplitArcAndTruncatedCount) {
  const int i = Ellipse(0, 0, kPi);
  const EllipseBody body = el(i).Ellipse;
  Start(2080);
  Pick(i, 10, 20);
  Number(10.9);
  ASSERT_EQ(Count(), 11);
  const tgDPoint s = EllipsePointAt(body, 0), e = EllipsePointAt(body, kPi);
  EXPECT_NEAR(el(1).Line.X1, s.x, 1e-9);
  EXPECT_NEAR(el(1).Line.Y1, s.y, 1e-9);
  EXPECT_NEAR(el(10).Line.X2, e.x, 1e-9);
  EXPECT_NEAR(el(10).Line.Y2, e.y, 1e-9);
  const tgDPoint mid = EllipsePointAt(body, kPi / 2);  // end of the fifth line
  EXPECT_NEAR(el(5).Line.X2, mid.x, 1e-9);
  EXPECT_NEAR(el(5).Line.Y2, mid.y, 1e-9);
}

TEST_F(EllipseTest, EllipsePointFollowsRotationAndHalfAxes) {
  EllipseBody b{};
  b.Cx = 1;
  b.Cy = 2;
  b.Rotation = kPi / 2;
  b.LengthX = 8;
  b.LengthY = 4;
  const tgDPoint p0 = EllipsePointAt(b, 0), p1 = EllipsePointAt(b, kPi / 2);
  EXPECT_NEAR(p0.x, 1, 1e-12);
  EXPECT_NEAR(p0.y, 6, 1e-12);
  EXPECT_NEAR(p1.x, -1, 1e-12);
  EXPECT_NEAR(p1.y, 2, 1e-12);
}

TEST_F(EllipseTest, ArcBecomesCircleAndEllipticArcFullEllipse) {
  const int arc = doc().AddArc(3, 1, 1, 4, 5, 5, 0, kPi / 2, 1);
  const int part = Ellipse(0.3, 1, 2);
  Start(2090);
  EXPECT_EQ(Prompt(), "真円化円弧か楕円弧を選択して下さい");
  Pick(arc, 9, 5);
  EXPECT_EQ(el(arc).Kind, EK_CIRCLE);
  EXPECT_DOUBLE_EQ(el(arc).Arc.Cx, 4);
  EXPECT_DOUBLE_EQ(el(arc).Arc.Cy, 5);
  EXPECT_DOUBLE_EQ(el(arc).Arc.R, 5);
  EXPECT_DOUBLE_EQ(el(arc).Arc.StartAngle, 0);
  EXPECT_DOUBLE_EQ(el(arc).Arc.EndAngle, kTwoPi);
  Pick(part, 10, 20);
  EXPECT_EQ(el(part).Kind, EK_ELLIPSE);
  EXPECT_DOUBLE_EQ(el(part).Ellipse.StartParam, 0);
  EXPECT_DOUBLE_EQ(el(part).Ellipse.EndParam, kTwoPi);
  EXPECT_DOUBLE_EQ(el(part).Ellipse.Rotation, 0.3);
  EXPECT_EQ(doc().UndoStepNo, 2);
  doc().UndoStep();
  doc().UndoStep();
  EXPECT_EQ(el(arc).Kind, EK_ARC);
  EXPECT_DOUBLE_EQ(el(arc).Arc.EndAngle, kPi / 2);
  EXPECT_DOUBLE_EQ(el(part).Ellipse.StartParam, 1);
}

TEST_F(EllipseTest, FullEllipseToCircleRecordsNothing) {
  const int i = Ellipse(0);
  Start(2090);
  Pick(i, 10, 20);
  EXPECT_EQ(doc().UndoStepNo, 0);
  EXPECT_EQ(Prompt(), "真円化円弧か楕円弧を選択して下さい");
}

TEST_F(EllipseTest, CircleAndEllipseBecomeArcsWithAnglesAsEntered) {
  const int circle = doc().AddCircle(3, 1, 1, 0, 0, 5, 1);
  const int ellipse = Ellipse(0);
  Start(2100);
  EXPECT_EQ(Prompt(), "円弧化する円か楕円を選択して下さい");
  Pick(circle, 5, 0);
  EXPECT_EQ(Prompt(), "円弧開始角度を入力して下さい");
  Number(-360);
  EXPECT_EQ(Prompt(), "円弧終了角度を入力して下さい");
  Number(-1);
  EXPECT_EQ(el(circle).Kind, EK_ARC);
  EXPECT_NEAR(el(circle).Arc.StartAngle, -kTwoPi, 1e-12);
  EXPECT_NEAR(el(circle).Arc.EndAngle, DegToRad(-1), 1e-12);
  Pick(ellipse, 10, 20);
  EXPECT_EQ(MainForm->RepeatValue, -360);
  Number(-90);
  Number(90);
  EXPECT_EQ(el(ellipse).Kind, EK_ELLIPSE);
  EXPECT_NEAR(el(ellipse).Ellipse.StartParam, -kPi / 2, 1e-12);
  EXPECT_NEAR(el(ellipse).Ellipse.EndParam, kPi / 2, 1e-12);
  EXPECT_EQ(doc().UndoStepNo, 2);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(EllipseTest, CircleToArcChecks) {
  const int circle = doc().AddCircle(3, 1, 1, 0, 0, 5, 1);
  // A bad start keeps the step; every bad end starts the command again.
  Start(2100);
  Pick(circle, 5, 0);
  Number(361);
  EXPECT_EQ(Prompt(), "円弧開始角度を入力して下さい");
  struct Case {
    double start, end;
    const char* message;
  } cases[] = {
      {0, 361, "終了角度の値がおかしい。"},
      {40, 30, "開始角が終角より大きい。"},
      {-180, 180, "始角と終角の差が大きい。"},
      {30, 30.00005, "始角と終角の差が小さい。"},
  };
  for (const Case& c : cases) {
    responder().shown.clear();
    Start(2100);
    Pick(circle, 5, 0);
    Number(c.start);
    Number(c.end);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.start << " " << c.end;
    EXPECT_EQ(Step(), 1) << c.start << " " << c.end;
    EXPECT_EQ(Prompt(), "円弧化する円か楕円を選択して下さい");
  }
  EXPECT_EQ(el(circle).Kind, EK_CIRCLE);
  EXPECT_EQ(doc().UndoStepNo, 0);
}

}  // namespace
}  // namespace qz::testing
