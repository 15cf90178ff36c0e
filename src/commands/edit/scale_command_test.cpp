#include "commands/edit/scale_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "commands/edit/install_scale_stretch_commands.h"
#include "commands/edit/offset_command.h"
#include "commands/edit/transform_test_fixture.h"
#include "shell/window/main_form.h"
#include "support/language_texts.h"

namespace qz::testing {
namespace {


class ScaleTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    InstallScaleStretchCommands();
    LoadLanguageTexts(MainForm->MessageTable, "edit-scale");
  }
  /// Runs scale about (bx, by) with factor k.
  void Scale(double bx, double by, double k) {
    Start(7140);
    Pair(bx, by);
    Number(k);
  }
};

TEST_F(ScaleTest, FactorLimitsAreInclusiveAndOneIsRefused) {
  struct Case {
    const char* name;
    double k;
    bool accepted;
  };
  const Case cases[] = {{"one changes nothing", 1.0, false},
                        {"lower end", 0.01, true},
                        {"below lower end", 0.0099, false},
                        {"upper end", 100.0, true},
                        {"above upper end", 100.01, false},
                        {"negative", -2.0, false},
                        {"not a number", std::nan(""), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int line = AddLine(1, 0, 2, 0);
    Trap(line);
    const int steps = UndoSteps();
    responder().shown.clear();
    Start(7140);
    EXPECT_EQ(Prompt(), "スケーリング基準点を入力して下さい");
    Pair(0, 0);
    EXPECT_EQ(Prompt(), "倍率を入力して下さい");
    Number(c.k);
    if (c.accepted) {
      EXPECT_NEAR(el(line).Line.X2, 2 * c.k, kEps);
      EXPECT_EQ(UndoSteps(), steps + 1);
      EXPECT_EQ(Prompt(), "スケーリング基準点を入力して下さい");  // restarted
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_EQ(el(line).Line.X2, 2.0);
      EXPECT_EQ(UndoSteps(), steps);
      EXPECT_EQ(LastMessage(), "倍率が異常です。");
      EXPECT_EQ(Prompt(), "倍率を入力して下さい");  // waits for a new factor
    }
    doc().SetDeleted(line, true);
    el(line).Trapped = 0;
  }
}

TEST_F(ScaleTest, DoublingScalesPointsRadiiSizesAndKeepsAngles) {
  const int circle = AddCircle(3, 4, 5);
  const int arc = child_->AddArc(0, 0, 1, 1, 1, 2, 0.5, 2.0, 1);
  const int text = AddText(6, 7, 0.3, "A");
  const int line = AddLine(1, 1, 3, 1);
  const int curve = AddCurve({{0, 0}, {5, 5}, {10, 0}});
  for (int i : {circle, arc, text, line, curve}) Trap(i);

  Scale(1, 1, 2);

  EXPECT_NEAR(el(circle).Arc.Cx, 5, kEps);
  EXPECT_NEAR(el(circle).Arc.Cy, 7, kEps);
  EXPECT_NEAR(el(circle).Arc.R, 10, kEps);
  EXPECT_NEAR(el(arc).Arc.R, 4, kEps);
  EXPECT_NEAR(el(arc).Arc.StartAngle, 0.5, kEps);
  EXPECT_NEAR(el(arc).Arc.EndAngle, 2.0, kEps);
  EXPECT_NEAR(el(text).Text.X, 11, kEps);
  EXPECT_NEAR(el(text).Text.Y, 13, kEps);
  EXPECT_NEAR(el(text).Text.Size, 7, kEps);
  EXPECT_NEAR(el(text).Text.Angle, 0.3, kEps);
  EXPECT_NEAR(el(line).Line.X1, 1, kEps);  // the base point stays put
  EXPECT_NEAR(el(line).Line.X2, 5, kEps);
  const tgP100& pts = doc().CurveBlocks[static_cast<std::size_t>(el(curve).Curve.Block)];
  EXPECT_NEAR(pts.p[1].x, 9, kEps);
  EXPECT_NEAR(pts.p[1].y, 9, kEps);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(el(circle).Trapped, 1);  // trap marks stay in place
  EXPECT_EQ(LastRedrawColour(circle), kTrapColour);
}

TEST_F(ScaleTest, ImageKeepsGeometryAndGetsNoCopy) {
  const int image = child_->AddImage(0, 0, 20, 10, 96, 100, 50, "a.bmp", 1);
  const int line = AddLine(1, 0, 2, 0);
  Trap(image);
  Trap(line);
  const tgDrawBase before = el(image);
  SetCopySwitch(true);
  const int count = doc().ElementCount;

  Scale(0, 0, 3);

  EXPECT_EQ(doc().ElementCount, count + 1);  // only the line is copied
  const int copy = count;
  EXPECT_EQ(el(copy).Kind, EK_LINE);
  EXPECT_NEAR(el(copy).Line.X2, 6, kEps);
  EXPECT_EQ(el(copy).Trapped, 1);
  EXPECT_EQ(LastRedrawColour(copy), kTrapColour);
  EXPECT_EQ(el(line).Line.X2, 2);  // the source stays and loses its trap mark
  EXPECT_EQ(el(line).Trapped, 0);
  EXPECT_EQ(el(image).Image.X2, before.Image.X2);

  SetCopySwitch(false);
  Trap(image);
  const int steps = UndoSteps();
  for (int i = 0; i < doc().ElementCount; ++i)
    if (i != image) el(i).Trapped = 0;
  Scale(0, 0, 3);
  EXPECT_EQ(el(image).Image.X2, before.Image.X2);
  EXPECT_EQ(UndoSteps(), steps);  // nothing changed, nothing recorded
}

TEST_F(ScaleTest, EmptyWorkingSetIsReportedAndRestarts) {
  const int line = AddLine(0, 0, 1, 0);
  Start(7140);
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");
  // The trap gone before the commit: the commit says so.
  Trap(line);
  Start(7140);
  el(line).Trapped = 0;
  Pair(0, 0);
  Number(2);
  EXPECT_EQ(LastMessage(), "トラップ要素がありません。");
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");  // started again, and saying why it waits
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ScaleTest, WrongEventsBeep) {
  Trap(AddLine(0, 0, 1, 0));
  Start(7140);
  int beeps = Beeps();
  CommandStep(doc(), CE_YES);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "スケーリング基準点を入力して下さい");
  Pair(0, 0);
  beeps = Beeps();
  Click(1, 1);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "倍率を入力して下さい");
}

using OffsetTest = ScaleTest;

TEST_F(OffsetTest, DistanceLimitsAndKeptRepeatValue) {
  struct Case {
    const char* name;
    double v;
    bool accepted;
  };
  const Case cases[] = {{"lower end", 0.001, true},
                        {"zero is refused though the message names it", 0.0, false},
                        {"below lower end", 0.0009, false},
                        {"upper end", 100000.0, true},
                        {"above upper end", 100000.5, false}};
  Start(7150);
  EXPECT_EQ(Prompt(), "オフセット量を入力して下さい");
  EXPECT_EQ(MainForm->RepeatOn, 1);
  EXPECT_EQ(MainForm->RepeatValue, 10.0);  // first use offers the start-up 10
  Number(MainForm->RepeatValue);           // which the Repeat gives and is taken
  EXPECT_EQ(Step(), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(7150);
    responder().shown.clear();
    Number(c.v);
    if (c.accepted) {
      EXPECT_EQ(Step(), 2);
      EXPECT_EQ(OffsetDistance, c.v);
      EXPECT_EQ(MainForm->RepeatOn, 0);
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_EQ(Prompt(), "オフセット量を入力して下さい");
      EXPECT_EQ(LastMessage(), "オフセット量が範囲外です(0～100000)");
    }
  }
  Number(2.5);
  EXPECT_EQ(Prompt(), "オフセット要素を選択して下さい　移動量=2.5");
  Start(7150);
  EXPECT_EQ(MainForm->RepeatValue, 2.5);  // later uses offer the last distance
}

TEST_F(OffsetTest, CircleSideAndTooSmallRadius) {
  const int circle = AddCircle(0, 0, 5);
  Start(7150);
  Number(5);
  const int count = doc().ElementCount;
  Pick(circle, 1, 0);  // inside: radius would be 0
  EXPECT_EQ(LastMessage(), "半径 が 負になります。");
  EXPECT_EQ(doc().ElementCount, count);
  EXPECT_EQ(UndoSteps(), 0);
  Pick(circle, 7, 0);  // outside
  ASSERT_EQ(doc().ElementCount, count + 1);
  EXPECT_EQ(el(count).Kind, EK_CIRCLE);
  EXPECT_NEAR(el(count).Arc.R, 10, kEps);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(Prompt(), "オフセット要素を選択して下さい　移動量=5");  // keeps taking picks
}

TEST_F(OffsetTest, LineGoesToClickSideAndLeftWhenOnTheLine) {
  struct Case {
    const char* name;
    double px, py, expectY;
  };
  const Case cases[] = {{"click above", 5, 3, 2},
                        {"click below", 5, -3, -2},
                        {"click on the line goes left", 5, 0, 2}};
  const int line = AddLine(0, 0, 10, 0);
  Start(7150);
  Number(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = doc().ElementCount;
    Pick(line, c.px, c.py);
    ASSERT_EQ(doc().ElementCount, count + 1);
    EXPECT_NEAR(el(count).Line.Y1, c.expectY, kEps);
    EXPECT_NEAR(el(count).Line.Y2, c.expectY, kEps);
    EXPECT_NEAR(el(count).Line.X2, 10, kEps);
  }
}

TEST_F(OffsetTest, ArcKeepsAnglesAndCopyGoesToCurrentLayer) {
  doc().AddLayer("second");
  const int arc = child_->AddArc(0, 0, 1, 0, 0, 4, 0.5, 2.0, 1);
  el(arc).Layer = 0;
  doc().CurrentLayer = 1;
  Start(7150);
  Number(1);
  const int count = doc().ElementCount;
  Pick(arc, 0, 1);  // inside
  ASSERT_EQ(doc().ElementCount, count + 1);
  EXPECT_EQ(el(count).Kind, EK_ARC);
  EXPECT_NEAR(el(count).Arc.R, 3, kEps);
  EXPECT_NEAR(el(count).Arc.StartAngle, 0.5, kEps);
  EXPECT_NEAR(el(count).Arc.EndAngle, 2.0, kEps);
  EXPECT_EQ(el(count).Layer, 1);
  const int beeps = Beeps();
  Click(3, 3);
  EXPECT_EQ(Beeps(), beeps + 1);
}

}  // namespace
}  // namespace qz::testing
