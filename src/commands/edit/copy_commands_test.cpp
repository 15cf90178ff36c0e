#include "commands/edit/copy_commands.h"

#include <gtest/gtest.h>

#include "commands/edit/transform_test_fixture.h"
#include "document/geometry.h"

namespace qz::testing {
namespace {

class SingleCopyTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    doc().AddLayer("second");
    doc().CurrentLayer = 0;
  }
};

TEST_F(SingleCopyTest, CurveOfAnotherLayerGetsItsOwnBlockOnTheCurrentLayer) {
  const int curve = AddCurve({{0, 0}, {5, 5}, {10, 0}});
  el(curve).Layer = 1;
  el(curve).Trapped = 1;
  Start(7190);
  EXPECT_EQ(Prompt(), "コピー要素を選択して下さい");
  Pick(curve, 5, 5);
  ASSERT_EQ(Count(), 2);
  const tgDrawBase& copy = el(1);
  EXPECT_EQ(copy.Kind, EK_CURVE);
  EXPECT_EQ(copy.Layer, 0);
  EXPECT_EQ(copy.Trapped, 0);
  EXPECT_EQ(copy.Curve.Count, 3);
  ASSERT_NE(copy.Curve.Block, el(curve).Curve.Block);
  doc().CurveBlocks[static_cast<std::size_t>(el(curve).Curve.Block)].p[1].x = 99;
  EXPECT_EQ(doc().CurveBlocks[static_cast<std::size_t>(copy.Curve.Block)].p[1].x, 5);
  EXPECT_EQ(doc().PickState, -1);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(Prompt(), "コピー要素を選択して下さい");  // restarted
}

TEST_F(SingleCopyTest, ElementOfTheCurrentLayerIsRefused) {
  const int line = AddLine(0, 0, 10, 0);
  Start(7190);
  Pick(line, 1, 0);
  EXPECT_EQ(LastMessage(), "アクティブなレイヤの要素です。");
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(UndoEntries(), 0);
  EXPECT_EQ(Prompt(), "コピー要素を選択して下さい");
  const int beeps = Beeps();
  Click(1, 1);
  EXPECT_EQ(Beeps(), beeps + 1);
}

TEST_F(SingleCopyTest, TextCopyHasItsOwnStringEntry) {
  const int text = AddText(0, 0, 0, "ABC");
  el(text).Page = 0;
  el(text).Layer = 1;
  Start(7190);
  Pick(text, 0, 0);
  ASSERT_EQ(Count(), 2);
  EXPECT_NE(el(1).Str1, el(text).Str1);
  EXPECT_EQ(doc().ElementString(el(1).Str1), "ABC");
}

class BoxCopyTest : public TransformTest {
 protected:
  /// Marks every element as drawn at the last repaint.
  void AllShown() {
    for (int i = 0; i < Count(); ++i) el(i).Shown = 1;
  }
  void Box(double x1, double y1, double x2, double y2) {
    Start(7210);
    Click(x1, y1);
    Click(x2, y2);
  }
};

TEST_F(BoxCopyTest, WindowTestByKind) {
  struct Case {
    const char* name;
    int (*make)(TransformTest& t, TMDIChild& d);
    bool taken;
  };
  // The window is (0, 0) - (10, 10).
  const Case cases[] = {
      {"ellipse centre inside",
       [](TransformTest&, TMDIChild& d) { return d.AddEllipse(0, 0, 1, 5, 5, 0, 4, 2, 0, kTwoPi, 1); },
       true},
      {"ellipse crossing, centre outside",
       [](TransformTest&, TMDIChild& d) { return d.AddEllipse(0, 0, 1, 15, 5, 0, 20, 4, 0, kTwoPi, 1); },
       false},
      {"text anchor inside",
       [](TransformTest&, TMDIChild& d) { return d.AddText(0, 9, 9, 0, 3.5, "LONG TEXT", "", 0, 1); },
       true},
      {"text anchor outside",
       [](TransformTest&, TMDIChild& d) { return d.AddText(0, -5, 5, 0, 3.5, "LONG TEXT", "", 0, 1); },
       false},
      {"line crossing",
       [](TransformTest&, TMDIChild& d) { return d.AddLine(0, 0, 1, -5, 5, 15, 5, 1); }, true},
      {"circle around the window",
       [](TransformTest&, TMDIChild& d) { return d.AddCircle(0, 0, 1, 5, 5, 20, 1); }, false},
      {"circle through the window",
       [](TransformTest&, TMDIChild& d) { return d.AddCircle(0, 0, 1, 0, 0, 5, 1); }, true},
      {"linear dimension measured across the window",
       [](TransformTest&, TMDIChild& d) {
         return d.AddLinearDim(0, 1, DimGeometry{{5, 5, -20, -20, 30, -20, kHalfPi}}, "50", "", "",
                               1);
       },
       true},
      {"linear dimension far away",
       [](TransformTest&, TMDIChild& d) {
         return d.AddLinearDim(0, 1, DimGeometry{{5, 50, -20, 40, 30, 40, kHalfPi}}, "50", "", "",
                               1);
       },
       false},
      {"raster image over the window",
       [](TransformTest&, TMDIChild& d) { return d.AddImage(-5, -5, 15, 15, 96, 10, 10, "a.bmp", 1); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < Count(); ++i) doc().SetDeleted(i, true);
    const int index = c.make(*this, doc());
    ASSERT_GE(index, 0);
    AllShown();
    const int before = Count();
    Box(0, 0, 10, 10);
    if (c.taken) {
      EXPECT_EQ(Prompt(), "指定要素をコピーしてよいですか ｙ/ｎ");
      CommandStep(doc(), CE_YES);
      ASSERT_EQ(Count(), before + 1);
      EXPECT_EQ(el(before).Kind, el(index).Kind);
    } else {
      EXPECT_EQ(Prompt(), "コピー範囲１を入力して下さい");  // nothing found: beep and restart
      EXPECT_EQ(Count(), before);
    }
  }
}

TEST_F(BoxCopyTest, ShownPagesAndLayersOnly) {
  doc().AddLayer("hidden");
  doc().Pages[0].Layers[1].Shown = 0;
  doc().AddPage("other");
  doc().CurrentPage = 0;
  doc().CurrentLayer = 0;
  const int current = AddLine(1, 1, 9, 1);
  const int hidden = AddLine(1, 2, 9, 2);
  el(hidden).Layer = 1;
  const int otherPage = AddLine(1, 3, 9, 3);
  el(otherPage).Page = 1;
  const int notDrawn = AddLine(1, 4, 9, 4);
  AllShown();
  el(notDrawn).Shown = 0;
  Box(0, 0, 10, 10);
  ASSERT_EQ(Prompt(), "指定要素をコピーしてよいですか ｙ/ｎ");
  EXPECT_EQ(LastRedrawColour(current), 21);
  EXPECT_EQ(LastRedrawColour(otherPage), 21);
  EXPECT_EQ(LastRedrawColour(hidden), -1);
  CommandStep(doc(), CE_YES);
  ASSERT_EQ(Count(), 6);
  // Copies of the current-layer line and of the other page's line, in index order.
  EXPECT_EQ(el(4).Line.Y1, 1);
  EXPECT_EQ(el(5).Line.Y1, 3);
  EXPECT_EQ(el(5).Page, 0);
  EXPECT_EQ(el(5).Layer, 0);
  EXPECT_EQ(UndoEntries(), 2);
  EXPECT_EQ(UndoSteps(), 1);
}

TEST_F(BoxCopyTest, NoAnswerRedrawsInNormalColoursAndCopiesNothing) {
  doc().AddPage("other");
  doc().CurrentPage = 0;
  const int current = AddLine(1, 1, 9, 1);
  el(current).Color = 4;
  const int otherPage = AddLine(1, 3, 9, 3);
  el(otherPage).Page = 1;
  AllShown();
  Box(0, 0, 10, 10);
  CommandStep(doc(), CE_NO);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(LastRedrawColour(current), 4);
  EXPECT_EQ(LastRedrawColour(otherPage), 23);
  EXPECT_EQ(UndoEntries(), 0);
  EXPECT_EQ(el(current).WorkMark, 1);  // the chosen elements keep the mark
}

TEST_F(BoxCopyTest, CloseCornersBeepAndPreviewIsErased) {
  AddLine(1, 1, 9, 1);
  AllShown();
  Start(7210);
  EXPECT_EQ(Prompt(), "コピー範囲１を入力して下さい");
  canvas.Clear();
  Click(0, 0);
  EXPECT_EQ(Prompt(), "コピー範囲２を入力して下さい");
  const int beeps = Beeps();
  Click(0.005, 0);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "コピー範囲２を入力して下さい");
  Click(10, 10);
  EXPECT_GT(XorCalls(), 0);
  EXPECT_TRUE(PreviewsBalanced());
}

class GridCopyTest : public TransformTest {};

TEST_F(GridCopyTest, CountsAndPitches) {
  struct Case {
    const char* name;
    double px, nx, py, ny;
    int copies;         // expected new elements
    const char* message;  // "" when none
    int step;           // step after the inputs
  };
  const Case cases[] = {
      {"1 by 1 makes nothing", 5, 1, 5, 1, 0, "", 1},
      {"3 by 2 makes 5", 5, 3, 7, 2, 5, "", 1},
      {"2.7 counts 2", 5, 2.7, 5, 1, 1, "", 1},
      {"x pitch 0.00004 refused", 0.00004, 3, 5, 1, 0, "変位量が少なすぎます。", 1},
      {"x count 10001 refused", 5, 10001, 5, 1, 0, "複写回数が範囲外", 1},
      {"y count 0 refused", 5, 2, 5, 0, 0, "複写回数が範囲外", 2},
      {"x count 10000 accepted", 0.5, 10000, 5, 1, 9999, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < Count(); ++i) doc().SetDeleted(i, true);
    const int line = AddLine(0, 0, 1, 0);
    Trap(line);
    const int before = Count();
    responder().shown.clear();
    Start(7220);
    Pair(c.px, c.nx);
    if (Step() == 2) Pair(c.py, c.ny);
    EXPECT_EQ(Count(), before + c.copies);
    EXPECT_EQ(LastMessage(), c.message);
    EXPECT_EQ(Step(), c.step);
    EXPECT_EQ(el(line).Trapped, 1);
  }
}

TEST_F(GridCopyTest, OffsetsUntrappedCopiesAndOneUndoStep) {
  const int line = AddLine(0, 0, 1, 0);
  const int curve = AddCurve({{0, 0}, {1, 1}});
  Trap(line);
  Trap(curve);
  Start(7220);
  EXPECT_EQ(Prompt(), "Ｘ変位量,複写回数を入力して下さい。");
  Pair(10, 2);
  EXPECT_EQ(Prompt(), "Ｙ変位量,複写回数を入力して下さい。");
  Pair(-5, 2);
  ASSERT_EQ(Count(), 2 + 3 * 2);
  // Cells in row order: (10, 0), (0, -5), (10, -5).
  const double offsets[3][2] = {{10, 0}, {0, -5}, {10, -5}};
  for (int cell = 0; cell < 3; ++cell) {
    const tgDrawBase& l = el(2 + 2 * cell);
    const tgDrawBase& c = el(3 + 2 * cell);
    EXPECT_EQ(l.Line.X1, offsets[cell][0]);
    EXPECT_EQ(l.Line.Y1, offsets[cell][1]);
    EXPECT_EQ(l.Trapped, 0);
    EXPECT_EQ(LastRedrawColour(2 + 2 * cell), l.Color);
    const tgP100& p = doc().CurveBlocks[static_cast<std::size_t>(c.Curve.Block)];
    EXPECT_EQ(p.p[1].x, 1 + offsets[cell][0]);
    EXPECT_EQ(p.p[1].y, 1 + offsets[cell][1]);
  }
  EXPECT_EQ(el(line).Trapped, 1);
  EXPECT_EQ(LastRedrawColour(line), -1);  // sources are not redrawn
  EXPECT_EQ(UndoSteps(), 1);
  doc().UndoStep();
  int live = 0;
  for (int i = 0; i < Count(); ++i) live += !doc().IsDeleted(i);
  EXPECT_EQ(live, 2);
}

TEST_F(GridCopyTest, EmptyWorkingSet) {
  const int line = AddLine(0, 0, 1, 0);
  // Nothing trapped at the start: the prompt says so and no value is taken.
  Start(7220);
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");
  const int beeps = Beeps();
  Pair(1, 2);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");
  // The trap gone between the values and the copy: the commit says so.
  Trap(line);
  Start(7220);
  el(line).Trapped = 0;
  Pair(1, 2);
  Pair(1, 1);
  EXPECT_EQ(LastMessage(), "トラップ要素がありません。");
  EXPECT_EQ(Count(), 1);
}

}  // namespace
}  // namespace qz::testing
