#include "commands/edit/attribute_commands.h"

#include <gtest/gtest.h>

#include "commands/edit/select_test_fixture.h"

namespace qz::testing {
namespace {

using AttributeCommands = SelectTest;

TEST_F(AttributeCommands, LineTypeOfOnePickedElementByKind) {
  struct Case {
    const char* name;
    int kind;  // 1 line, 16 dimension, 32 text, 6 curve, 34 arrow
    int lineType;
    bool changed;
    int beeps;
    const char* message;  // "" none
  };
  const std::vector<Case> cases = {
      {"line takes dashed", 1, 2, true, 0, ""},
      {"dimension takes solid and the width", 16, 0, true, 0, ""},
      {"dimension refuses dashed", 16, 2, false, 1, "寸法線は実線のみです。"},
      {"text only beeps, solid", 32, 0, false, 1, ""},
      {"text only beeps, dashed", 32, 2, false, 1, ""},
      {"arrow refuses dashed", 34, 2, false, 1, "注記は実線のみです。"},
      {"curve refuses the construction line", 6, 6, false, 0,
       "曲線とハッチングは作図線への変更は出来ません。"},
      {"curve takes dashed", 6, 2, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder().Reset();
    int i = -1;
    const tgDPoint pts[2] = {{0, 0}, {5, 5}};
    switch (c.kind) {
      case 1: i = Line(0, 0, 10, 0, 1, 1, 1); break;
      case 16: i = LinearDim(0, 0, 10, 0); break;
      case 32: i = Text(0, 0); break;
      case 6: i = Place(doc().AddCurve(1, 1, 1, pts, 2, 0, 1), 0); break;
      case 34: i = Place(doc().AddArrow(1, 1, {0, 0, 5, 5}, 1, 1), 0); break;
    }
    const tgDrawBase before = el(i);
    const int undos = Undos();
    MainForm->ChosenLineType = c.lineType;
    MainForm->ChosenWidth = 3;
    Start(6100);
    EXPECT_EQ(Prompt(), "線種変更要素を選択して下さい");
    Pick(i, 0, 0);
    EXPECT_EQ(Beeps(), c.beeps);
    if (c.changed) {
      EXPECT_EQ(el(i).LineType, c.lineType);
      EXPECT_EQ(el(i).Width, 3);
      EXPECT_EQ(Undos(), undos + 1);
      EXPECT_EQ(RedrawsOf(i).at(1), el(i).Color);
    } else {
      EXPECT_EQ(el(i).LineType, before.LineType);
      EXPECT_EQ(el(i).Width, before.Width);
      EXPECT_EQ(Undos(), undos);
      EXPECT_EQ(Prompt(), "線種変更要素を選択して下さい");
      if (c.message[0] != '\0') {
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], c.message);
        EXPECT_EQ(responder().shown[0].caption, "QZCAD8");
      } else {
        EXPECT_TRUE(Messages().empty());
      }
    }
  }
}

TEST_F(AttributeCommands, AutoColourIsRefusedByAllThreeColourCommands) {
  const int a = Line(0, 0, 10, 0, 1);
  MainForm->ChosenColor = -1;
  for (int number : {6110, 6130, 6120}) {
    SCOPED_TRACE(number);
    responder().Reset();
    Start(number);
    if (number == 6120)
      Yes();
    else
      Pick(a, 5, 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"色をAUTO以外に設定してください。"});
    EXPECT_EQ(el(a).Color, 1);
    EXPECT_EQ(Step(), 1) << "the command starts again";
  }
  EXPECT_EQ(Undos(), 0);
}

TEST_F(AttributeCommands, ColourOfOneElementAndTypedTextBeeps) {
  const int a = Line(0, 0, 10, 0, 1);
  Start(6110);
  EXPECT_EQ(Prompt(), "色変更要素を選択して下さい");
  Number(3);
  EXPECT_EQ(Beeps(), 1);
  Pick(a, 5, 0);
  EXPECT_EQ(el(a).Color, 5);
  EXPECT_EQ(RedrawsOf(a).at(0), 5);
  EXPECT_EQ(Undos(), 1);
}

TEST_F(AttributeCommands, ColourByLineTypeLeavesDimensionsTextsAndConstructionLines) {
  MainForm->ChosenLineType = 6;
  const int construction = Line(0, 0, 10, 0, 1, 6);
  MainForm->ChosenLineType = 0;
  const int solid = Line(0, 5, 10, 5, 1, 0);
  const int dashed = Line(0, 9, 10, 9, 1, 2);
  const int dim = LinearDim(0, 0, 10, 0);
  const int text = Text(0, 0);
  const int otherLayer = Line(0, 20, 10, 20, 1, 0, 1, 1);
  Start(6120);
  EXPECT_EQ(Prompt(), "現在の線種すべて色を変更しますか ｙ/ｎ");
  No();
  EXPECT_EQ(el(solid).Color, 1);
  Yes();
  EXPECT_EQ(el(solid).Color, 5);
  for (int i : {construction, dashed, dim, text, otherLayer}) EXPECT_EQ(el(i).Color, 1) << i;
  EXPECT_EQ(Undos(), 1);
  doc().UndoStep();
  EXPECT_EQ(el(solid).Color, 1);
}

TEST_F(AttributeCommands, ColourByReferenceTakesEveryKindButConstructionLines) {
  const int picked = Line(0, 0, 10, 0, 3);
  const int dim = LinearDim(0, 0, 10, 0, 3);
  const int construction = Line(0, 5, 10, 5, 3, 6);
  const int otherColour = Line(0, 9, 10, 9, 4);
  Start(6130);
  Pick(picked, 5, 0);
  EXPECT_EQ(el(picked).Color, 5);
  EXPECT_EQ(el(dim).Color, 5);
  EXPECT_EQ(el(construction).Color, 3);
  EXPECT_EQ(el(otherColour).Color, 4);
  EXPECT_EQ(Undos(), 1);
}

TEST_F(AttributeCommands, LineTypeByReferenceTurnsDimensionsDashed) {
  const int dim = LinearDim(0, 0, 10, 0);
  const int solidLine = Line(0, 5, 10, 5, 1, 0);
  const int dashed = Line(0, 9, 10, 9, 1, 1);
  MainForm->ChosenLineType = 1;
  Start(6140);
  EXPECT_EQ(Prompt(), "線種変更参照要素を選択して下さい");
  Pick(dim, 0, 0);
  EXPECT_EQ(el(dim).LineType, 1);
  EXPECT_EQ(el(solidLine).LineType, 1);
  EXPECT_EQ(RedrawsOf(solidLine), (std::vector<int>{17, 1}));
  EXPECT_TRUE(RedrawsOf(dashed).empty());
  EXPECT_EQ(Undos(), 1);
  Pick(dashed, 5, 9);  // reference = current line type: finds nothing, records nothing
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Prompt(), "線種変更参照要素を選択して下さい");
}

TEST_F(AttributeCommands, SlantTogglesOnKindsThatHaveIt) {
  const int text = Text(0, 0);
  const int arrow = Place(doc().AddArrow(1, 1, {0, 0, 5, 5}, 1, 1), 0);
  const int tolerance = Place(doc().AddGeometricTolerance(1, 1, {0, 0, 5, 5, 9, 5}, "0.1", 1, 0, 1), 0);
  Start(6150);
  EXPECT_EQ(Prompt(), "傾斜を変更する文字を選択してください");
  EXPECT_EQ(doc().PickMask, PM_DIMENSION | PM_TEXT | PM_CURRENT_LAYER);
  for (int i : {arrow, tolerance}) {
    Pick(i, 0, 0);
    EXPECT_TRUE(RedrawsOf(i).empty()) << i;
  }
  EXPECT_EQ(Beeps(), 2);
  EXPECT_EQ(Undos(), 0);
  Pick(text, 0, 0);
  EXPECT_EQ(el(text).Text.Slant, 1);
  EXPECT_EQ(RedrawsOf(text).at(0), 17);
  EXPECT_EQ(RedrawsOf(text).at(1), 1);
  el(text).Text.Slant = 7;  // any non-zero value counts as slanted
  Pick(text, 0, 0);
  EXPECT_EQ(el(text).Text.Slant, 0);
  EXPECT_EQ(Undos(), 2);
}

}  // namespace
}  // namespace qz::testing
