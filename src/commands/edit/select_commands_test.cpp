#include "commands/edit/select_commands.h"

#include <gtest/gtest.h>

#include "commands/edit/select_test_fixture.h"

namespace qz::testing {
namespace {

using TrapCommands = SelectTest;

TEST_F(TrapCommands, WindowTrapMarksWhatIsInsideAndCtrlClearsIt) {
  const int in = Line(-50, 0, 50, 0, 4);
  const int out = Line(-50, 30, 50, 30);
  const int hidden = Line(-1, -1, 1, 1, 1, 0, 1, 1);
  doc().Pages[0].Layers[1].Shown = 0;
  Start(7000);
  EXPECT_EQ(Prompt(), "トラップ範囲１を入力して下さい");
  canvas.Clear();
  Window(-5, -5, 5, 5);
  EXPECT_TRUE(PreviewsBalanced());
  EXPECT_EQ(el(in).Trapped, 1);
  EXPECT_EQ(el(out).Trapped + el(hidden).Trapped, 0);
  EXPECT_EQ(RedrawsOf(in), std::vector<int>{20});
  EXPECT_EQ(Prompt(), "トラップ範囲１を入力して下さい");

  // Ctrl at the second corner: trapped ones are released, untrapped stay so.
  Window(-60, -5, 60, 35, true);
  EXPECT_EQ(Traps(), 0);
  EXPECT_EQ(RedrawsOf(in).back(), 4);
  EXPECT_EQ(RedrawsOf(out).back(), 1);
  EXPECT_EQ(Undos(), 0);  // marks record no undo
}

TEST_F(TrapCommands, CtrlComesFromTheMousePressOfTheSecondCorner) {
  const int in = Line(-50, 0, 50, 0);
  el(in).Trapped = 1;
  Start(7000);
  Click(-5, -5);
  doc().InputPoint = {5, 5};
  input().FormMouseDown(platform::MouseButton::mbLeft, platform::ssCtrl, 10, 10);
  EXPECT_EQ(el(in).Trapped, 0);
  EXPECT_EQ(Prompt(), "トラップ範囲１を入力して下さい");
}

TEST_F(TrapCommands, WindowTrapThatCatchesNothingBeepsAndStartsAgain) {
  Line(100, 100, 110, 100);
  Start(7000);
  Window(-5, -5, 5, 5);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "トラップ範囲１を入力して下さい");
}

TEST_F(TrapCommands, WindowTrapSkipsHiddenDimensionsAndAnnotations) {
  const int dim = LinearDim(-2, 0, 2, 0);
  const int text = Text(0, 0);
  const int line = Line(-50, 0, 50, 0);
  Button("DimShowButton").SetDown(true);
  Button("TextShowButton").SetDown(true);
  Start(7000);
  Window(-20, -20, 20, 20);
  EXPECT_EQ(el(dim).Trapped, 0);
  EXPECT_EQ(el(text).Trapped, 0);
  EXPECT_EQ(el(line).Trapped, 1);
  Button("DimShowButton").SetDown(false);
  Button("TextShowButton").SetDown(false);
  Window(-20, -20, 20, 20);
  EXPECT_EQ(el(dim).Trapped, 1);
  EXPECT_EQ(el(text).Trapped, 1);
}

TEST_F(TrapCommands, SortFromATrappedLineReleasesItsLikes) {
  const int picked = Line(0, 0, 10, 0, 3, 1, 2);
  const int same = Circle(50, 50, 5, 3);
  el(same).LineType = 1;
  el(same).Width = 2;
  const int otherLayer = Line(0, 5, 10, 5, 3, 1, 2, 1);
  const int otherColour = Line(0, 9, 10, 9, 4, 1, 2);
  for (int i : {picked, same, otherLayer, otherColour}) el(i).Trapped = 1;
  Start(7010);
  EXPECT_EQ(doc().PickMask,
            PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_ELLIPSE | PM_DIMENSION | PM_TEXT | PM_CURRENT_PAGE);
  Pick(picked, 5, 0);
  EXPECT_EQ(el(picked).Trapped, 0);
  EXPECT_EQ(el(same).Trapped, 0);
  EXPECT_EQ(el(otherLayer).Trapped, 0);
  EXPECT_EQ(el(otherColour).Trapped, 1);
  EXPECT_EQ(RedrawsOf(otherLayer).back(), 23);  // other layer, BackLayerColorCheck up
  EXPECT_EQ(RedrawsOf(picked).back(), 3);

  Pick(picked, 5, 0);  // from an untrapped line: they are trapped again
  EXPECT_EQ(el(picked).Trapped + el(same).Trapped + el(otherLayer).Trapped, 3);
}

TEST_F(TrapCommands, SortFromKindsWithoutARuleChangesNothing) {
  const tgDPoint pts[2] = {{0, 0}, {5, 5}};
  const int curve = Place(doc().AddCurve(1, 0, 1, pts, 2, 0, 1), 0);
  const int line = Line(0, 0, 10, 0);
  Start(7010);
  Pick(curve, 0, 0);
  EXPECT_EQ(Traps(), 0);
  EXPECT_TRUE(RedrawsOf(line).empty());
}

TEST_F(TrapCommands, ToggleOfAGroupOnAnotherLayerTouchesTheCurrentLayerOnly) {
  const int picked = Line(0, 0, 10, 0, 1, 0, 1, 1);
  const int mate = Line(0, 5, 10, 5);
  const int stranger = Line(0, 9, 10, 9);
  el(picked).Group = el(mate).Group = 7;
  Start(7030);
  Pick(picked, 5, 0);
  EXPECT_EQ(el(mate).Trapped, 1);
  EXPECT_EQ(el(picked).Trapped, 0);
  EXPECT_EQ(el(stranger).Trapped, 0);
  Pick(stranger, 5, 9);
  EXPECT_EQ(el(stranger).Trapped, 1);
  Pick(stranger, 5, 9);
  EXPECT_EQ(el(stranger).Trapped, 0);
}

TEST_F(TrapCommands, ReleaseAsksAndClearsHiddenLayersToo) {
  const int a = Line(0, 0, 10, 0);
  const int hidden = Line(0, 5, 10, 5, 1, 0, 1, 1);
  doc().Pages[0].Layers[1].Shown = 0;
  el(a).Trapped = el(hidden).Trapped = 1;
  Start(7040);
  EXPECT_EQ(Prompt(), "トラップ解除しますか ｙ/ｎ");
  No();
  EXPECT_EQ(Traps(), 2);
  EXPECT_EQ(Prompt(), "トラップ解除しますか ｙ/ｎ");
  Yes();
  EXPECT_EQ(Traps(), 0);
  EXPECT_EQ(RedrawsOf(a).back(), 1);
  EXPECT_EQ(RedrawsOf(hidden).back(), 23);  // another layer, BackLayerColorCheck up
}

TEST_F(TrapCommands, DeleteTrappedIsOneStepAndReportsWhenNothingIsTrapped) {
  Start(7050);
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");  // said at the start, no question
  Yes();
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");
  EXPECT_EQ(Undos(), 0);

  const int a = Line(0, 0, 10, 0);
  const int b = Line(0, 5, 10, 5);
  const int keep = Line(0, 9, 10, 9);
  el(a).Trapped = el(b).Trapped = 1;
  Start(7050);
  Yes();
  EXPECT_EQ(doc().IsDeleted(a) + doc().IsDeleted(b), 2);
  EXPECT_EQ(el(a).Trapped + el(b).Trapped, 0);
  EXPECT_FALSE(doc().IsDeleted(keep));
  EXPECT_EQ(Undos(), 1);
  doc().UndoStep();
  EXPECT_EQ(doc().IsDeleted(a) + doc().IsDeleted(b), 0);
}

TEST_F(TrapCommands, LineTypeChangeKeepsTheLineTypeOfDimensions) {
  const int line = Line(0, 0, 10, 0);
  const int dim = LinearDim(0, 0, 10, 0);
  el(line).Trapped = el(dim).Trapped = 1;
  Start(7060);
  Yes();
  EXPECT_EQ(el(line).LineType, 2);
  EXPECT_EQ(el(line).Width, 2);
  EXPECT_EQ(el(dim).LineType, 0);
  EXPECT_EQ(el(dim).Width, 2);
  EXPECT_EQ(el(line).Trapped + el(dim).Trapped, 2);
  EXPECT_EQ(RedrawsOf(line), (std::vector<int>{17, 20}));
  EXPECT_EQ(Undos(), 1);

  for (int i : {line, dim}) el(i).Trapped = 0;
  Yes();  // nothing trapped: a beep, no step
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Undos(), 1);
}

TEST_F(TrapCommands, ColourChangeRefusesAuto) {
  const int a = Line(0, 0, 10, 0, 1);
  el(a).Trapped = 1;
  MainForm->ChosenColor = -1;
  Start(7070);
  Yes();
  EXPECT_EQ(Messages(), std::vector<std::string>{"色をAUTO以外に設定してください。"});
  EXPECT_EQ(el(a).Color, 1);
  EXPECT_EQ(Prompt(), "トラップ要素の色を変更しますか ｙ/ｎ");
  MainForm->ChosenColor = 9;
  Yes();
  EXPECT_EQ(el(a).Color, 9);
  EXPECT_EQ(el(a).Trapped, 1);
  EXPECT_EQ(Undos(), 1);
}

TEST_F(TrapCommands, ClearTrapMarksReachesEveryPageAndDeletedElements) {
  const int a = Line(0, 0, 10, 0);
  const int b = Line(0, 5, 10, 5);
  el(a).Trapped = el(b).Trapped = 1;
  doc().SetDeleted(b, true);
  el(b).Page = 3;
  ClearTrapMarks(doc());
  EXPECT_EQ(Traps(), 0);
  EXPECT_TRUE(redraws.empty());
}

}  // namespace
}  // namespace qz::testing
