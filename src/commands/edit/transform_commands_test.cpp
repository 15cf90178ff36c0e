#include "commands/edit/transform_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/edit/transform_test_fixture.h"
#include "document/geometry.h"
#include "shell/window/main_form.h"

namespace qz::testing {
namespace {


class MoveTest : public TransformTest {};

TEST_F(MoveTest, DisplacementBelowToleranceIsRefusedAndRestarts) {
  struct Case {
    const char* name;
    double dx, dy;
    bool moved;
  };
  const Case cases[] = {{"both under tolerance", 0.00004, 0.00004, false},
                        {"x at tolerance", 0.00005, 0.0, true},
                        {"negative y", 0.0, -2.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int line = AddLine(0, 0, 10, 0);
    Trap(line);
    const int steps = UndoSteps();
    responder().shown.clear();
    Start(7100);
    EXPECT_EQ(Prompt(), "平行移動量を入力して下さい。");
    Pair(c.dx, c.dy);
    EXPECT_EQ(Prompt(), "平行移動量を入力して下さい。");  // restarted (or committed and restarted)
    if (c.moved) {
      EXPECT_NEAR(el(line).Line.X1, c.dx, kEps);
      EXPECT_NEAR(el(line).Line.Y2, c.dy, kEps);
      EXPECT_EQ(UndoSteps(), steps + 1);
      EXPECT_TRUE(Messages().empty());
    } else {
      EXPECT_EQ(el(line).Line.X1, 0.0);
      EXPECT_EQ(UndoSteps(), steps);
      EXPECT_EQ(LastMessage(), "移動量が少なすぎます。");
    }
    doc().SetDeleted(line, true);
  }
}

TEST_F(MoveTest, InPlaceMovesTrappedElementsOfCurrentPageOnlyAndUndoesInOneStep) {
  const int line = AddLine(0, 0, 10, 0);
  const int curve = AddCurve({{0, 0}, {5, 5}, {10, 0}});
  const int image = child_->AddImage(0, 0, 20, 10, 96, 100, 50, "a.bmp", 1);
  const int untrapped = AddLine(0, 5, 10, 5);
  doc().AddLayer("hidden");
  doc().Pages[0].Layers.back().Shown = 0;
  const int hidden = AddLine(0, 8, 10, 8);
  el(hidden).Layer = 1;
  doc().AddPage("other");
  const int otherPage = AddLine(0, 9, 10, 9);
  el(otherPage).Page = 1;
  doc().CurrentPage = 0;
  doc().CurrentLayer = 0;
  for (int i : {line, curve, image, hidden, otherPage}) Trap(i);
  const int oldBlock = el(curve).Curve.Block;
  const tgDrawBase imageBefore = el(image);

  Start(7100);
  Pair(3, 4);

  EXPECT_NEAR(el(line).Line.X1, 3, kEps);
  EXPECT_NEAR(el(line).Line.Y2, 4, kEps);
  EXPECT_NEAR(el(hidden).Line.Y1, 12, kEps);  // hidden layer of the current page moves
  EXPECT_EQ(el(otherPage).Line.Y1, 9);        // other page does not
  EXPECT_EQ(el(untrapped).Line.Y1, 5);
  EXPECT_EQ(el(image).Image.X1, imageBefore.Image.X1);  // images are never moved
  EXPECT_NE(el(curve).Curve.Block, oldBlock);
  const tgP100& moved = doc().CurveBlocks[static_cast<std::size_t>(el(curve).Curve.Block)];
  EXPECT_NEAR(moved.p[1].x, 8, kEps);
  EXPECT_NEAR(moved.p[1].y, 9, kEps);
  EXPECT_EQ(doc().CurveBlocks[static_cast<std::size_t>(oldBlock)].p[1].x, 5);  // old block kept
  EXPECT_EQ(el(line).Trapped, 1);
  EXPECT_EQ(LastRedrawColour(line), 20);
  EXPECT_EQ(Count(), 6);  // nothing added

  doc().UndoStep();
  EXPECT_EQ(el(line).Line.X1, 0);
  EXPECT_EQ(el(hidden).Line.Y1, 8);
  EXPECT_EQ(el(curve).Curve.Block, oldBlock);
}

TEST_F(MoveTest, EmptyWorkingSetShowsMessageAndRecordsNothing) {
  const int line = AddLine(0, 0, 10, 0);
  // Move, base move and rotate with nothing trapped: told at the start.
  for (const int command : {7100, 7110, 7120}) {
    Start(command);
    EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい") << command;
    Pair(5, 0);
    EXPECT_EQ(Step(), 0) << command;
  }
  // The trap gone before the commit: the commit says so.
  Trap(line);
  Start(7100);
  el(line).Trapped = 0;
  Pair(5, 0);
  EXPECT_EQ(LastMessage(), "トラップ要素がありません。");
  EXPECT_EQ(UndoEntries(), 0);
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");  // started again, and saying why it waits
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");
}

TEST_F(MoveTest, ThreeCopiesAccumulateAndOnlyTheLastStaysTrapped) {
  const int line = AddLine(0, 0, 10, 0);
  const int text = AddText(1, 1, 0.5, "A");
  Trap(line);
  Trap(text);
  SetCopySwitch(true);
  Start(7100);
  Pair(10, 0);
  EXPECT_EQ(Prompt(), "移動回数を入力して下さい。");
  Number(3);

  ASSERT_EQ(Count(), 8);
  EXPECT_EQ(el(line).Trapped, 0);
  EXPECT_EQ(el(text).Trapped, 0);
  EXPECT_EQ(el(line).Line.X1, 0);  // the source stays
  for (int k = 1; k <= 3; ++k) {
    const int copy = line + 2 * k;
    EXPECT_NEAR(el(copy).Line.X1, 10.0 * k, kEps);
    EXPECT_EQ(el(copy).Trapped, k == 3 ? 1 : 0);
    EXPECT_EQ(LastRedrawColour(copy), k == 3 ? 20 : el(copy).Color);
    const int textCopy = text + 2 * k;
    EXPECT_NEAR(el(textCopy).Text.X, 1 + 10.0 * k, kEps);
    EXPECT_EQ(el(textCopy).Text.Angle, 0.5);  // a move keeps the angle
    EXPECT_NE(el(textCopy).Str1, el(text).Str1);  // own string entry
    EXPECT_EQ(doc().ElementString(el(textCopy).Str1), "A");
  }
  EXPECT_EQ(UndoEntries(), 6);
  EXPECT_EQ(UndoSteps(), 1);
  doc().UndoStep();
  int live = 0;
  for (int i = 0; i < Count(); ++i) live += !doc().IsDeleted(i);
  EXPECT_EQ(live, 2);
}

TEST_F(MoveTest, CopyCountRange) {
  struct Case {
    const char* name;
    double entered;
    int copies;  // -1: refused, step stays
  };
  const Case cases[] = {{"256 accepted", 256, 256},
                        {"257 refused", 257, -1},
                        {"0 refused", 0, -1},
                        {"2.9 truncated", 2.9, 2},
                        {"-1.5 refused", -1.5, -1}};
  SetCopySwitch(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int line = AddLine(0, 0, 10, 0);
    Trap(line);
    const int before = Count();
    responder().shown.clear();
    Start(7100);
    Pair(1, 0);
    Number(c.entered);
    if (c.copies < 0) {
      EXPECT_EQ(Prompt(), "移動回数を入力して下さい。");
      EXPECT_EQ(LastMessage(), "移動回数が範囲外");
      EXPECT_EQ(Count(), before);
    } else {
      EXPECT_EQ(Count(), before + c.copies);
      EXPECT_EQ(Prompt(), "平行移動量を入力して下さい。");
    }
    for (int i = 0; i < Count(); ++i) el(i).Trapped = 0;
  }
}

TEST_F(MoveTest, RefusedEventsBeepAndKeepStep) {
  Trap(AddLine(0, 0, 10, 0));
  Start(7100);
  const int beeps = Beeps();
  Click(1, 1);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "平行移動量を入力して下さい。");
}

TEST_F(MoveTest, BaseMoveTakesSnappedPointsAndTrapsEveryCopy) {
  const int line = AddLine(0, 0, 10, 0);
  const int anchor = AddLine(20, 20, 30, 20);
  Trap(line);
  Start(7110);
  EXPECT_EQ(Prompt(), "移動元座標を入力して下さい");
  Pick(anchor, 19, 20);  // snaps to the nearer end (20, 20)
  EXPECT_EQ(Prompt(), "移動先座標を入力して下さい");
  Click(25, 25);  // displacement (5, 5)
  EXPECT_NEAR(el(line).Line.X1, 5, kEps);
  EXPECT_NEAR(el(line).Line.Y2, 5, kEps);

  SetCopySwitch(true);
  Start(7110);
  Click(0, 0);
  Click(0, 10);
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(el(2).Trapped, 1);
  EXPECT_EQ(LastRedrawColour(2), 20);
  EXPECT_EQ(el(line).Trapped, 0);

  Start(7110);
  Click(1, 1);
  Click(1.00001, 1);
  EXPECT_EQ(LastMessage(), "移動量が少なすぎます。");
  EXPECT_EQ(Count(), 3);
}

class RotateTest : public TransformTest {};

TEST_F(RotateTest, TypedAngleRangeAndRepeatValue) {
  struct Case {
    const char* name;
    double degrees;
    bool accepted;
  };
  const Case cases[] = {{"360", 360, false},   {"-360", -360, false}, {"0", 0, false},
                        {"359.9", 359.9, true}, {"-90", -90, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < Count(); ++i) doc().SetDeleted(i, true);
    const int point = child_->AddPoint(0, 10, 0, 1);
    Trap(point);
    responder().shown.clear();
    const double offered = RotationAngle / 0.017453292519943295;
    Start(7120);
    EXPECT_EQ(MainForm->RepeatOn, 0);
    Click(0, 0);  // a free point is no centre
    EXPECT_EQ(Prompt(), "回転中心座標を入力して下さい");
    Pair(0, 0);
    EXPECT_EQ(Prompt(), "回転角度入力か基点を選択して下さい");
    EXPECT_EQ(MainForm->RepeatOn, 1);
    EXPECT_NEAR(MainForm->RepeatValue, offered, 1e-9);
    Number(c.degrees);
    if (c.accepted) {
      const double a = c.degrees * 0.017453292519943295;
      EXPECT_NEAR(el(point).Point.X, 10 * std::cos(a), 1e-9);
      EXPECT_NEAR(el(point).Point.Y, 10 * std::sin(a), 1e-9);
      EXPECT_EQ(Prompt(), "回転中心座標を入力して下さい");
    } else {
      EXPECT_EQ(LastMessage(), "回転角度が異常です。");
      EXPECT_EQ(Prompt(), "回転角度入力か基点を選択して下さい");
      EXPECT_EQ(el(point).Point.X, 10);
    }
  }
}

TEST_F(RotateTest, KindRules) {
  const int text = AddText(10, 0, 0.25, "T");
  const int multi = child_->AddMultiText(0, 10, 0, 0.25, 3.5, "M", "", 0, 0, 1);
  const int arc = child_->AddArc(0, 0, 1, 10, 0, 5, 0, kHalfPi, 1);
  const int symbol = child_->AddSymbol(10, 0, 0.1, 1, "S", 1);
  const int image = child_->AddImage(0, 0, 20, 10, 96, 100, 50, "a.bmp", 1);
  for (int i : {text, multi, arc, symbol, image}) Trap(i);
  Start(7120);
  Pair(0, 0);
  Number(90);
  EXPECT_NEAR(el(text).Text.X, 0, 1e-9);
  EXPECT_NEAR(el(text).Text.Y, 10, 1e-9);
  EXPECT_NEAR(el(text).Text.Angle, 0.25 + kHalfPi, 1e-12);
  EXPECT_NEAR(el(multi).MultiText.Y, 10, 1e-9);
  EXPECT_EQ(el(multi).MultiText.Angle, 0.25);  // multi-line text keeps its angle
  EXPECT_NEAR(el(arc).Arc.Cy, 10, 1e-9);
  EXPECT_NEAR(el(arc).Arc.StartAngle, kHalfPi, 1e-12);
  EXPECT_NEAR(el(arc).Arc.EndAngle, kPi, 1e-12);
  EXPECT_NEAR(el(symbol).Symbol.Angle, 0.1 + kHalfPi, 1e-12);
  EXPECT_EQ(el(image).Image.X2, 20);  // images are never rotated
  EXPECT_EQ(UndoEntries(), 4);        // and not recorded
}

TEST_F(RotateTest, EllipseRotationIsWrappedOnceAndAngleDimensionNormalised) {
  const int ellipse = child_->AddEllipse(0, 0, 1, 0, 0, 6.0, 8, 4, 0.5, 1.0, 1);
  const int angle = child_->AddAngleDim(0, 1, DimGeometry{{5, 5, 0, 0, 5.5, 6.0, 0, 0}}, "", "",
                                        "", 1);
  Trap(ellipse);
  Trap(angle);
  Start(7120);
  Pair(0, 0);
  Number(90);
  EXPECT_NEAR(el(ellipse).Ellipse.Rotation, 6.0 + kHalfPi - kTwoPi, 1e-12);
  EXPECT_EQ(el(ellipse).Ellipse.StartParam, 0.5);  // parameter angles unchanged
  double s = 5.5 + kHalfPi, e = 6.0 + kHalfPi;
  NormalizeArcAngles(s, e);
  EXPECT_NEAR(el(angle).AngleDim.V[4], s, 1e-12);
  EXPECT_NEAR(el(angle).AngleDim.V[5], e, 1e-12);
  EXPECT_NEAR(el(angle).AngleDim.V[0], -5, 1e-9);
}

TEST_F(RotateTest, BaseAndTargetPointsWithCopySwitchMakeOneCopy) {
  const int line = AddLine(10, 0, 20, 0);
  Trap(line);
  SetCopySwitch(true);
  Start(7120);
  Pair(0, 0);
  At(CE_SNAP_POINT, 0, 0);  // base on the centre
  EXPECT_EQ(LastMessage(), "回転中心と同じか近過ぎます。");
  EXPECT_EQ(Prompt(), "回転角度入力か基点を選択して下さい");
  At(CE_SNAP_POINT, 5, 0);
  EXPECT_EQ(Prompt(), "移動点を選択して下さい");
  const int beeps = Beeps();
  Number(3);  // no number in this step
  EXPECT_EQ(Beeps(), beeps + 1);
  At(CE_SNAP_POINT, 5.00001, 0);
  EXPECT_EQ(LastMessage(), "基点と同じか近過ぎます。");
  At(CE_SNAP_POINT, 0, 7);
  ASSERT_EQ(Count(), 2);
  EXPECT_NEAR(el(1).Line.X1, 0, 1e-9);
  EXPECT_NEAR(el(1).Line.Y2, 20, 1e-9);
  EXPECT_EQ(el(1).Trapped, 1);
  EXPECT_NEAR(RotationAngle, kHalfPi, 1e-12);
}

TEST_F(RotateTest, TypedAngleWithCopySwitchAsksTheCount) {
  const int point = child_->AddPoint(0, 10, 0, 1);
  Trap(point);
  SetCopySwitch(true);
  Start(7120);
  Pair(0, 0);
  Number(90);
  EXPECT_EQ(Prompt(), "移動回数を入力して下さい");
  Number(300);
  EXPECT_EQ(LastMessage(), "移動回数が範囲外です。");
  EXPECT_EQ(Prompt(), "移動回数を入力して下さい");
  Number(2);
  ASSERT_EQ(Count(), 3);
  EXPECT_NEAR(el(1).Point.Y, 10, 1e-9);
  EXPECT_NEAR(el(2).Point.X, -10, 1e-9);
  EXPECT_EQ(el(1).Trapped, 0);
  EXPECT_EQ(el(2).Trapped, 1);
}

}  // namespace
}  // namespace qz::testing
