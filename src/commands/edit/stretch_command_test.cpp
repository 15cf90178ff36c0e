#include "commands/edit/stretch_command.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/dimension/dim_values.h"
#include "commands/edit/install_scale_stretch_commands.h"
#include "commands/edit/transform_test_fixture.h"
#include "document/geometry.h"
#include "shell/window/main_form.h"
#include "support/language_texts.h"
#include "render/render_state.h"

namespace qz::testing {
namespace {


class StretchTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    InstallScaleStretchCommands();
    LoadLanguageTexts(MainForm->MessageTable, "edit-scale");
    Button("DimShowButton").SetDown(false);
    Button("TextShowButton").SetDown(false);
  }
  /// Stretches the window (x1, y1)-(x2, y2) by (dx, dy).
  void Stretch(double x1, double y1, double x2, double y2, double dx, double dy) {
    Start(7180);
    Pair(x1, y1);
    Pair(x2, y2);
    Pair(dx, dy);
  }
};

TEST_F(StretchTest, LinesMoveOnlyTheirEndsInsideTheWindow) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;  // the line
    double ex1, ex2;        // expected x of its ends after (3, 0)
    bool recorded;
  };
  const Case cases[] = {
      {"crossing with both ends outside stays", -5, 0, 15, 0, -5, 15, false},
      {"one end inside moves that end", 5, 0, 20, 0, 8, 20, true},
      {"both ends inside moves whole", 2, 1, 8, 1, 5, 11, true},
      {"ends brought together stay", 5, 0, 13, 0, 5, 13, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int line = AddLine(c.x1, c.y1, c.x2, c.y2);
    const int steps = UndoSteps();
    const double dx = std::string(c.name).rfind("ends brought", 0) == 0 ? 8 : 3;
    Stretch(0, -2, 10, 2, dx, 0);
    EXPECT_NEAR(el(line).Line.X1, c.ex1, kEps);
    EXPECT_NEAR(el(line).Line.X2, c.ex2, kEps);
    EXPECT_EQ(UndoSteps(), steps + (c.recorded ? 1 : 0));
    EXPECT_EQ(Prompt(), "ストレッチ範囲１を入力して下さい");
    doc().SetDeleted(line, true);
  }
}

TEST_F(StretchTest, CircleByBorderMovesWholeEllipseAndConstructionArcNever) {
  const int circle = AddCircle(-4, 0, 5);  // border at x = 1 passes the window
  const int ellipse = child_->AddEllipse(0, 0, 1, 5, 5, 0, 4, 2, 0, kTwoPi, 1);
  const int arc = child_->AddArc(0, 6, 1, 5, 5, 1, 0, kTwoPi - 0.1, 1);
  const tgDrawBase ellipseBefore = el(ellipse);
  Stretch(0, -1, 10, 10, 2, 3);
  EXPECT_NEAR(el(circle).Arc.Cx, -2, kEps);
  EXPECT_NEAR(el(circle).Arc.Cy, 3, kEps);
  EXPECT_NEAR(el(circle).Arc.R, 5, kEps);
  EXPECT_EQ(el(ellipse).Ellipse.Cx, ellipseBefore.Ellipse.Cx);
  EXPECT_EQ(el(arc).Arc.Cx, 5);
  EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(StretchTest, OtherPagesHiddenLayersAndHiddenDimensionsAreNeverTouched) {
  doc().AddLayer("hidden");
  doc().Pages[0].Layers.back().Shown = 0;
  const int hidden = AddLine(1, 1, 2, 1);
  el(hidden).Layer = 1;
  doc().AddPage("other");
  const int other = AddLine(1, 1, 2, 1);
  el(other).Page = 1;
  doc().CurrentPage = 0;
  doc().CurrentLayer = 0;
  DimGeometry g;
  const double v[] = {5, -5, 0, 0, 10, 0, kHalfPi};
  for (int k = 0; k < 7; ++k) g.Values[k] = v[k];
  const int dim = child_->AddLinearDim(0, 1, g, "10", "", "", 1);
  Button("DimShowButton").SetDown(true);

  Start(7180);
  Pair(-1, -1);
  Pair(3, 3);

  EXPECT_EQ(LastMessage(), "指定範囲に対象要素がありません。");
  EXPECT_EQ(Prompt(), "ストレッチ範囲１を入力して下さい");
  EXPECT_EQ(el(hidden).Line.X1, 1);
  EXPECT_EQ(el(other).Line.X1, 1);
  EXPECT_EQ(el(dim).LinearDim.X1, 0);
  EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(StretchTest, LinearDimensionIsRemeasuredWithCutZeros) {
  MainToolSwitches().DimRoundButtonTag = 2;
  DimGeometry g;
  const double v[] = {5, -5, 0, 0, 10, 0, kHalfPi};
  for (int k = 0; k < 7; ++k) g.Values[k] = v[k];
  const int dim = child_->AddLinearDim(0, 1, g, "10", "", "", 1);
  ASSERT_GE(dim, 0);
  Stretch(-1, -1, 1, 1, 5, 0);
  EXPECT_NEAR(el(dim).LinearDim.X1, 5, kEps);
  EXPECT_NEAR(el(dim).LinearDim.X2, 10, kEps);
  EXPECT_NEAR(el(dim).LinearDim.X, 10, kEps);  // the dimension line point moves
  EXPECT_EQ(doc().ElementString(el(dim).Str1), "5");
  EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(StretchTest, CloseCornersAndWrongEventsBeep) {
  AddLine(0, 0, 1, 0);
  Start(7180);
  EXPECT_EQ(Prompt(), "ストレッチ範囲１を入力して下さい");
  Pair(0, 0);
  EXPECT_EQ(Prompt(), "ストレッチ範囲２を入力して下さい");
  int beeps = Beeps();
  Pair(0.00005, 0);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "ストレッチ範囲２を入力して下さい");
  Pair(2, 2);
  EXPECT_EQ(Prompt(), "変位量を入力して下さい (X,Y)");
  EXPECT_EQ(LastRedrawColour(0), 21);
  beeps = Beeps();
  Click(1, 1);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "変位量を入力して下さい (X,Y)");
}

}  // namespace
}  // namespace qz::testing
