#include "commands/draw/mark_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appstate/window_seams.h"
#include "commands/draw/draw_test_fixture.h"

namespace qz {
namespace {

using testing::DrawTest;

class Marks : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    testing::LoadLanguageTexts(MainForm->MessageTable, "draw-marks");
    WindowSeams().FinishTexts = [this] { return fields; };
    WindowSeams().SetFinishTexts = [this](const std::vector<std::string>& t) { fields = t; };
    doc().Hooks.FinishMarkTexts = [] { return FinishFieldTexts(); };
  }
  void TearDown() override {
    WindowSeams().FinishTexts = nullptr;
    WindowSeams().SetFinishTexts = nullptr;
    DrawTest::TearDown();
  }
  int Place(int number, int line, double x, double y) {
    Start(number);
    Pick(line, 5, 0);
    Click(x, y);
    return Count() - 1;
  }
  std::vector<std::string> fields{"", "", ""};
};

TEST_F(Marks, RoughnessGradeAndFinishStyleComeFromTheButton) {
  const int line = AddLine(0, 0, 10, 0);
  Start(5230);
  EXPECT_EQ(Prompt(), "粗さ記号配置直線を選択して下さい");
  Pick(line, 5, 0);
  EXPECT_EQ(Prompt(), "配置座標を入力して下さい");
  const int beeps = Beeps();
  At(CE_VALUE, 3, 0);  // typed coordinates beep
  EXPECT_EQ(Beeps(), beeps + 1);
  Click(4, 0);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(el(1).Kind, EK_ROUGHNESS_MARK);
  EXPECT_EQ(el(1).Mark.MarkType, 2);
  EXPECT_DOUBLE_EQ(el(1).Mark.X, 4);
  EXPECT_DOUBLE_EQ(el(1).Mark.X2, 10);
  EXPECT_DOUBLE_EQ(el(1).Mark.Factor, 1.0);
  EXPECT_TRUE(PreviewsBalanced());

  fields = {"", "", ""};
  const int bare = Place(5280, line, 6, 0);
  EXPECT_EQ(el(bare).Kind, EK_FINISH_MARK);
  EXPECT_EQ(el(bare).Mark.MarkType, 2);
  EXPECT_EQ(el(bare).Str1, -1);
  EXPECT_EQ(el(bare).Str2, -1);
  EXPECT_EQ(el(bare).Str3, -1);
}

TEST_F(Marks, FinishTextsCopiedFromAndWrittenIntoAMark) {
  const int line = AddLine(0, 0, 10, 0);
  fields = {"G", "", "0.8"};
  const int mark = Place(5260, line, 5, 0);
  EXPECT_EQ(doc().ElementString(el(mark).Str1), "G");
  EXPECT_EQ(el(mark).Str2, -1);
  fields = {"x", "y", "z"};
  Start(5300);
  EXPECT_EQ(Prompt(), "仕上げ精度引用する記号を選択してください");
  Pick(line, 5, 0);
  EXPECT_EQ(Messages().back(), "仕上げ記号のみが対象です。");
  Pick(mark, 5, 0);
  EXPECT_EQ(fields, (std::vector<std::string>{"G", "", "0.8"}));

  fields = {"", "", ""};
  Start(5310);
  Pick(mark, 5, 0);
  EXPECT_EQ(el(mark).Str1, -1);
  EXPECT_EQ(el(mark).Str3, -1);
  doc().UndoStep();
  EXPECT_EQ(doc().ElementString(el(mark).Str3), "0.8");
}

TEST_F(Marks, AShortLineBeeps) {
  const int dot = AddLine(0, 0, 1, 0);
  ASSERT_GE(dot, 0);
  el(dot).Line.X2 = 0.00005;  // shorter than the adder would make it
  Start(5210);
  const int beeps = Beeps();
  Pick(dot, 0, 0);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "粗さ記号配置直線を選択して下さい");
}

}  // namespace
}  // namespace qz
