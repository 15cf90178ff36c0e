#include "commands/edit/select_group_commands.h"

#include <gtest/gtest.h>

#include "commands/edit/select_test_fixture.h"

namespace qz::testing {
namespace {

using GroupCommands = SelectTest;

TEST_F(GroupCommands, GroupingNumbersTheTrappedAndShowsTheNumber) {
  const int a = Line(0, 0, 10, 0);
  const int b = Line(0, 5, 10, 5);
  const int loose = Line(0, 9, 10, 9);
  doc().GroupCounter = 4;
  el(a).Trapped = el(b).Trapped = 1;
  Start(7310);
  EXPECT_EQ(Prompt(), "トラップ要素をグループ化しますか ｙ/ｎ");
  Click(0, 0);
  EXPECT_EQ(Beeps(), 1);
  Yes();
  EXPECT_EQ(doc().GroupCounter, 5);
  EXPECT_EQ(el(a).Group, 5);
  EXPECT_EQ(el(b).Group, 5);
  EXPECT_EQ(el(loose).Group, 0);
  EXPECT_EQ(Traps(), 0);
  EXPECT_EQ(Panel(10), "G 5");
  EXPECT_EQ(RedrawsOf(a), std::vector<int>{27});
  EXPECT_EQ(doc().Modified, 1);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(GroupCommands, TrappedOnlyOnOtherLayersIsRefusedAndStaysTrapped) {
  const int other = Line(0, 0, 10, 0, 1, 0, 1, 1);
  el(other).Trapped = 1;
  Start(7310);
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");  // said at the start
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");
  // Trapped on the current layer when asked, gone before the answer.
  const int here = Line(0, 5, 10, 5);
  el(here).Trapped = 1;
  Start(7310);
  el(here).Trapped = 0;
  Yes();
  EXPECT_EQ(Messages(), std::vector<std::string>{"トラップ要素が見つかりません。"});
  EXPECT_EQ(el(other).Trapped, 1);
  EXPECT_EQ(el(other).Group, 0);
  EXPECT_EQ(doc().GroupCounter, 0);
  EXPECT_EQ(Prompt(), "トラップ要素をグループ化しますか ｙ/ｎ");  // the question stands
}

TEST_F(GroupCommands, UngroupDissolvesAndTheCounterNeverGoesBack) {
  const int a = Line(0, 0, 10, 0);
  const int b = Line(0, 5, 10, 5);
  const int otherLayer = Line(0, 9, 10, 9, 1, 0, 1, 1);
  const int loose = Line(0, 20, 10, 20, 6);
  el(a).Group = el(b).Group = el(otherLayer).Group = 3;
  doc().GroupCounter = 3;
  doc().Modified = 0;
  Start(7320);
  Pick(loose, 5, 20);  // no group: beep, own colour, nothing changes
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(RedrawsOf(loose).at(0), 6);
  EXPECT_EQ(doc().Modified, 0);
  Pick(a, 5, 0);
  EXPECT_EQ(el(a).Group + el(b).Group, 0);
  EXPECT_EQ(el(otherLayer).Group, 3);
  EXPECT_EQ(RedrawsOf(b), std::vector<int>{28});
  EXPECT_EQ(doc().GroupCounter, 3);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(GroupCommands, SearchHighlightsTheGroupAndChangesNothing) {
  const int a = Line(0, 0, 10, 0);
  const int b = Line(0, 5, 10, 5);
  const int c = Line(0, 9, 10, 9);
  el(a).Group = el(b).Group = 2;
  doc().Modified = 0;
  Start(7300);
  Pick(a, 5, 0);
  EXPECT_EQ(RedrawsOf(a).at(0), 27);
  EXPECT_EQ(RedrawsOf(b).at(0), 27);
  EXPECT_TRUE(RedrawsOf(c).empty());
  EXPECT_EQ(doc().Modified, 0);
}

TEST_F(GroupCommands, GroupNumbersPastSixteenBitsAreRefused) {
  // Group numbers are stored in 16 bits; a wrapped number would merge groups.
  const int a = Line(0, 0, 10, 0);
  el(a).Trapped = 1;
  doc().GroupCounter = 32767;
  Start(7310);
  Yes();
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(el(a).Group, 0);
  EXPECT_EQ(el(a).Trapped, 1);
  EXPECT_EQ(doc().GroupCounter, 32767);
}

}  // namespace
}  // namespace qz::testing
