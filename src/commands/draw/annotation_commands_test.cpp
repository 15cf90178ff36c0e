#include "commands/draw/annotation_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/draw/draw_test_fixture.h"
#include "commands/dimension/dim_values.h"
#include "render/render_state.h"

namespace qz {
namespace {

using testing::DrawTest;

class Annotations : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    testing::LoadLanguageTexts(MainForm->MessageTable, "draw-notes");
    MainToolSwitches().ArrowButtonTag = 3;
  }
  void Text(const std::string& t) {
    doc().InputText = t;
    CommandStep(doc(), CE_VALUE);
  }
  void ExpectV(int i, std::initializer_list<double> v) {
    int k = 0;
    for (double x : v) EXPECT_DOUBLE_EQ(el(i).D[k++], x) << k;
  }
};

TEST_F(Annotations, ArrowsTakeTheLeaderPointFirstAndStoreTheEndFirst) {
  const struct {
    int number;
    int kind;
    std::vector<std::pair<double, double>> points;  // in the order asked
    std::vector<double> stored;
    std::vector<const char*> prompts;
  } cases[] = {
      {5020, EK_ARROW, {{0, 0}, {10, 0}}, {10, 0, 0, 0}, {"引き出し位置を入力して下さい", "終了位置を入力して下さい"}},
      {5030, EK_ARROW2, {{0, 0}, {5, 5}, {10, 5}}, {10, 5, 0, 0, 5, 5},
       {"引き出し位置を入力して下さい", "折れ位置を入力して下さい", "終了位置を入力して下さい"}},
      {5040, EK_ARROW3, {{0, 0}, {5, 5}, {10, 5}, {10, 10}}, {10, 10, 0, 0, 5, 5, 10, 5},
       {"引き出し位置を入力して下さい", "折れ位置１を入力して下さい", "折れ位置２を入力して下さい",
        "終了位置を入力して下さい"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const int before = Count();
    Start(c.number);
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_EQ(Prompt(), c.prompts[i]);
      if (i > 0) {  // a point within 0.1 of the one before beeps
        const int beeps = Beeps();
        Click(c.points[i - 1].first + 0.05, c.points[i - 1].second);
        EXPECT_EQ(Beeps(), beeps + 1);
        EXPECT_EQ(Step(), static_cast<int>(i) + 1);
      }
      Click(c.points[i].first, c.points[i].second);
    }
    ASSERT_EQ(Count(), before + 1);
    const tgDrawBase& e = el(before);
    EXPECT_EQ(e.Kind, c.kind);
    for (std::size_t k = 0; k < c.stored.size(); ++k) EXPECT_DOUBLE_EQ(e.Arrow.V[k], c.stored[k]) << k;
    EXPECT_EQ(e.Arrow.Arrow, ArrowCodeFromButton(3));
    EXPECT_EQ(e.Width, 2);  // the current width
    EXPECT_EQ(Prompt(), "引き出し位置を入力して下さい");
  }
  EXPECT_EQ(doc().UndoStepNo, 3);
}

TEST_F(Annotations, LeaderNoteTakesATypedOrFreePositionAndATextOrACopiedOne) {
  Start(5010);
  Click(0, 0);
  EXPECT_EQ(Prompt(), "注記配置座標を入力して下さい");
  const int beeps = Beeps();
  Snap(5, 5);  // only a typed or a free point
  EXPECT_EQ(Beeps(), beeps + 1);
  Click(20, 10);
  EXPECT_EQ(Prompt(), "注記文字を入力してください");
  EXPECT_EQ(doc().PickMask, unsigned(PM_TEXT));
  Text("");
  EXPECT_EQ(Messages().back(), "無効な文字列です。");
  Text(std::string(256, 'a'));
  EXPECT_EQ(Messages().back(), "注記文字数は255文字までです。");
  EXPECT_EQ(Count(), 0);
  Text("C2");
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(el(0).Kind, EK_LEADER_TEXT);
  ExpectV(0, {0, 0, 20, 10});  // leader point, then the note position
  EXPECT_EQ(doc().ElementString(el(0).Str1), "C2");
  // A second note copies the first one's text by a pick.
  Click(0, 30);
  Click(20, 30);
  Pick(0, 20, 10);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(doc().ElementString(el(1).Str1), "C2");
}

TEST_F(Annotations, BalloonDiameterRangeAndTwoPartText) {
  Start(5050);
  Click(0, 0);
  Click(0.05, 0);  // too near the leader point
  EXPECT_EQ(Prompt(), "風船位置を入力して下さい");
  Click(20, 20);
  EXPECT_EQ(Prompt(), "風船直径を入力して下さい");
  EXPECT_TRUE(MainForm->RepeatOn);
  EXPECT_DOUBLE_EQ(MainForm->RepeatValue, 10);
  for (double bad : {0.04, 300.5, -5.0}) {
    Number(bad);
    EXPECT_EQ(Messages().back(), "風船直径が範囲外(300以内)");
    EXPECT_EQ(Prompt(), "風船直径を入力して下さい");
  }
  Number(300);
  EXPECT_EQ(Prompt(), "風船文字を入力してください（カンマ区切りで上下入力）");
  Text("1,A");
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(el(0).Kind, EK_BALLOON);
  ExpectV(0, {0, 0, 20, 20, 150});
  EXPECT_EQ(doc().ElementString(el(0).Str1), "1,A");
  Start(5050);
  Click(0, 0);
  Click(5, 5);
  EXPECT_DOUBLE_EQ(MainForm->RepeatValue, 300);  // remembered
}

TEST_F(Annotations, ToleranceFrameKeepsBendAndFrameAwayFromTheLeaderPoint) {
  Start(5070);
  EXPECT_EQ(Prompt(), "引き出し位置を入力して下さい");
  Click(0, 0);
  EXPECT_EQ(Prompt(), "折れ位置を入力して下さい");
  Click(0, 10);
  EXPECT_EQ(Prompt(), "公差位置を入力して下さい");
  Click(0.05, 0.05);  // near the leader point
  EXPECT_EQ(Prompt(), "公差位置を入力して下さい");
  Click(0, 10);  // on the bend: allowed
  EXPECT_EQ(Prompt(), "データムを入力してください (例 0.01,A)");
  Text("0.01,A");
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(el(0).Kind, EK_GEOM_TOLERANCE);
  ExpectV(0, {0, 0, 0, 10, 0, 10});
  EXPECT_EQ(doc().ElementString(el(0).Str1), "0.01,A");
}

}  // namespace
}  // namespace qz
