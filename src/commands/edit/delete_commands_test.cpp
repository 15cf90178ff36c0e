#include "commands/edit/delete_commands.h"

#include <gtest/gtest.h>

#include "commands/edit/select_test_fixture.h"

namespace qz::testing {
namespace {

using DeleteCommands = SelectTest;

TEST_F(DeleteCommands, SingleDeleteIsOneUndoStepAndUndoBringsItBack) {
  const int a = Line(0, 0, 10, 0);
  Start(6070);
  EXPECT_EQ(Prompt(), "削除要素を選択して下さい");
  EXPECT_EQ(doc().PickMask, PM_ALL_CLASSES | PM_CURRENT_LAYER);
  Click(3, 3);  // anything but a pick beeps
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "削除要素を選択して下さい");
  EXPECT_FALSE(doc().IsDeleted(a));

  Pick(a, 5, 0);
  EXPECT_TRUE(doc().IsDeleted(a));
  EXPECT_EQ(RedrawsOf(a).back(), 17);
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Prompt(), "削除要素を選択して下さい");  // restarted, waiting for the next pick
  doc().UndoStep();
  EXPECT_FALSE(doc().IsDeleted(a));
}

TEST_F(DeleteCommands, WindowDeleteAsksThenDeletesInOneStep) {
  const int crossing = Line(-50, 0, 50, 0);
  const int outside = Line(-50, 30, 50, 30);
  const int image = Place(doc().AddImage(-2, -2, 2, 2, 96, 4, 4, "a.bmp", 1), 0);
  const int otherLayer = Line(-1, -1, 1, 1, 1, 0, 1, 1);
  const int notShown = Line(-1, 1, 1, -1);
  el(notShown).Shown = 0;
  Start(6080);
  EXPECT_EQ(Prompt(), "削除範囲１を入力して下さい");
  canvas.Clear();
  Click(-5, -5);
  EXPECT_EQ(Prompt(), "削除範囲２を入力して下さい");
  Click(-5.001, -5.001);  // corners closer than 0.01
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "削除範囲２を入力して下さい");
  Click(5, 5);
  EXPECT_TRUE(PreviewsBalanced());
  EXPECT_GT(XorCalls(), 0);
  EXPECT_EQ(Prompt(), "指定要素削除してよいですか ｙ/ｎ");
  EXPECT_EQ(RedrawsOf(crossing), std::vector<int>{21});
  for (int i : {outside, image, otherLayer, notShown}) EXPECT_TRUE(RedrawsOf(i).empty()) << i;

  Click(0, 0);  // only yes or no now
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(Prompt(), "指定要素削除してよいですか ｙ/ｎ");
  Yes();
  EXPECT_TRUE(doc().IsDeleted(crossing));
  for (int i : {outside, image, otherLayer, notShown}) EXPECT_FALSE(doc().IsDeleted(i)) << i;
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(doc().UndoList[static_cast<std::size_t>(doc().UndoCount - 1)].Op, 11);
  EXPECT_EQ(Prompt(), "削除範囲１を入力して下さい");
}

TEST_F(DeleteCommands, UndoOfDeletingTheTrappedElementsTrapsThemAgain) {
  const int a = Line(0, 0, 10, 0);
  const int b = Line(0, 5, 10, 5);
  const int keep = Line(0, 9, 10, 9);
  el(a).Trapped = el(b).Trapped = 1;
  Start(7050);
  Yes();
  ASSERT_EQ(doc().IsDeleted(a) + doc().IsDeleted(b), 2);
  ASSERT_EQ(el(a).Trapped + el(b).Trapped, 0);
  doc().UndoStep();
  EXPECT_EQ(doc().IsDeleted(a) + doc().IsDeleted(b), 0);
  EXPECT_EQ(el(a).Trapped + el(b).Trapped, 2) << "the marks come back with the elements";
  EXPECT_EQ(el(keep).Trapped, 0);
  doc().RedoStep();
  EXPECT_EQ(doc().IsDeleted(a) + doc().IsDeleted(b), 2);
  doc().UndoStep();
  EXPECT_EQ(el(a).Trapped + el(b).Trapped, 2);
}

TEST_F(DeleteCommands, SingleAndWindowDeleteKeepTheMarkThroughUndo) {
  const int single = Line(20, 0, 30, 0);
  const int boxed = Line(-1, 0, 1, 0);
  el(single).Trapped = el(boxed).Trapped = 1;
  Start(6070);
  Pick(single, 25, 0);
  ASSERT_TRUE(doc().IsDeleted(single));
  EXPECT_EQ(el(single).Trapped, 1) << "only deleting the trapped elements clears marks";
  Start(6080);
  Click(-5, -5);
  Click(5, 5);
  Yes();
  ASSERT_TRUE(doc().IsDeleted(boxed));
  EXPECT_EQ(el(boxed).Trapped, 1);
  doc().UndoStep();
  doc().UndoStep();
  EXPECT_EQ(doc().IsDeleted(single) + doc().IsDeleted(boxed), 0);
  EXPECT_EQ(el(single).Trapped + el(boxed).Trapped, 2);
}

TEST_F(DeleteCommands, AnsweringNoKeepsEverythingAndRedrawsOwnColours) {
  const int a = Line(-50, 0, 50, 0, 4);
  const int b = Circle(0, 0, 3, 6);
  Start(6080);
  Click(-5, -5);
  Click(5, 5);
  No();
  EXPECT_EQ(doc().IsDeleted(a) + doc().IsDeleted(b), 0);
  EXPECT_EQ(RedrawsOf(a), (std::vector<int>{21, 4}));
  EXPECT_EQ(RedrawsOf(b), (std::vector<int>{21, 6}));
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(Prompt(), "削除範囲１を入力して下さい");
}

TEST_F(DeleteCommands, EmptyWindowBeepsAndStartsAgain) {
  Line(100, 100, 110, 100);
  Start(6080);
  Click(-5, -5);
  Click(5, 5);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "削除範囲１を入力して下さい");
  EXPECT_EQ(Undos(), 0);
}

}  // namespace
}  // namespace qz::testing
