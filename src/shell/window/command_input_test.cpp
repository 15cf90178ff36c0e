#include "shell/window/command_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "commands/command_test_fixture.h"
#include "platform/keys.h"

namespace qz::testing {
namespace {

struct Sent {
  int event;
  double number;
  tgDPoint point;
  std::string text;
};
std::vector<Sent> g_sent;
void RecordValue(TMDIChild& w, int event) {
  if (event > 0) g_sent.push_back({event, w.InputNumber, w.InputPoint, w.InputText});
}

class InputBox : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    g_sent.clear();
    SetStateFunction(7100, &RecordValue);
    SetStateFunction(2000, &RecordValue);
  }
  void TearDown() override {
    SetStateFunction(7100, nullptr);
    SetStateFunction(7000, nullptr);
    SetStateFunction(2000, nullptr);
    CommandTest::TearDown();
  }
  void Mode(int command, std::uint32_t flags) {
    MainForm->CurrentCommand = command;
    doc().InputFlags = flags;
  }
  std::string Box() { return controls_->InputComboBox->Text(); }
};

TEST_F(InputBox, NumbersAreConvertedHalvedOrEvaluated) {
  struct Case {
    const char* typed;
    bool sent;
    double value;
    const char* boxAfter;
    int beeps;
  };
  const Case cases[] = {
      {"25", true, 25, "", 0},          {"d25", true, 12.5, "", 0},
      {"D3", true, 1.5, "", 0},         {"-5", true, -5, "", 0},
      {"10+5", false, 0, "15", 0},      {"d10+5", false, 0, "15", 0},
      {"2/3", false, 0, "0.666666666667", 0},
      {"5-", false, 0, "5-", 1},        {"abc", false, 0, "abc", 1},
      {"10 20", false, 0, "10 20", 1},  {"", false, 0, "", 1},
  };
  for (const Case& c : cases) {
    Mode(2000, IF_NUMBER);
    g_sent.clear();
    const int beeps = responder().beeps;
    Type(c.typed);
    ASSERT_EQ(g_sent.size(), c.sent ? 1u : 0u) << c.typed;
    if (c.sent) {
      EXPECT_EQ(g_sent[0].event, CE_VALUE);
      EXPECT_DOUBLE_EQ(g_sent[0].number, c.value) << c.typed;
    }
    EXPECT_EQ(Box(), c.boxAfter) << c.typed;
    EXPECT_EQ(responder().beeps - beeps, c.beeps) << c.typed;
  }
  // The evaluated result goes out with the next Enter.
  Mode(2000, IF_NUMBER);
  g_sent.clear();
  Type("10+5");
  Type(Box());
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].number, 15);
}

TEST_F(InputBox, PointsAreSplitAtTheFirstCommaOrBlankAndShiftedByTheLocalOrigin) {
  struct Case {
    const char* typed;
    int command;
    bool origin;
    bool sent;
    double x, y;
    const char* boxAfter;
    int beeps;
  };
  const Case cases[] = {
      {"10 20", 2000, false, true, 10, 20, "", 0},
      {"10,20", 2000, true, true, 110, 70, "", 0},
      {"10 20", 7100, true, true, 10, 20, "", 0},
      {"10,20", 7000, true, true, 10, 20, "", 0},
      {"10", 2000, false, false, 0, 0, "10", 1},
      {"10,", 2000, false, false, 0, 0, "10,", 1},
      {",5", 2000, false, false, 0, 0, ",5", 1},
      {"5*2,3", 2000, false, false, 0, 0, "10,3", 0},
      {"1,2+", 2000, false, false, 0, 0, "1,2+", 1},
      {"a,b", 2000, false, false, 0, 0, "a,b", 1},
  };
  SetStateFunction(7000, &RecordValue);
  for (const Case& c : cases) {
    Mode(c.command, IF_POINT);
    doc().UserOriginOn = c.origin ? 1 : 0;
    doc().UserOrigin = {100, 50};
    g_sent.clear();
    const int beeps = responder().beeps;
    Type(c.typed);
    ASSERT_EQ(g_sent.size(), c.sent ? 1u : 0u) << c.typed << " " << c.command;
    if (c.sent) {
      EXPECT_DOUBLE_EQ(g_sent[0].point.x, c.x) << c.typed << " " << c.command;
      EXPECT_DOUBLE_EQ(g_sent[0].point.y, c.y) << c.typed << " " << c.command;
    }
    EXPECT_EQ(Box(), c.boxAfter) << c.typed;
    EXPECT_EQ(responder().beeps - beeps, c.beeps) << c.typed;
  }
}

TEST_F(InputBox, LineCommandTakesTypedPointsFromTheLocalOrigin) {
  doc().UserOriginOn = 1;
  doc().UserOrigin = {100, 50};
  Press("LineButton");
  Type("10 20");
  EXPECT_DOUBLE_EQ(g_first_point.x, 110);
  EXPECT_DOUBLE_EQ(g_first_point.y, 70);
}

TEST_F(InputBox, FlagsDecideTheReadingInOrder) {
  struct Case {
    std::uint32_t flags;
    const char* typed;
    double number;
    double x;
    const char* text;
  };
  for (const Case c : {Case{0x11, "3,4", 0, 3, ""}, Case{0x28, "7", 7, 0, ""},
                       Case{0x20, "hello world", 0, 0, "hello world"},
                       Case{0xa0, "a b", 0, 0, "a b"}}) {
    Mode(2000, c.flags);
    doc().InputNumber = 0;
    doc().InputPoint = {0, 0};
    doc().InputText.clear();
    g_sent.clear();
    Type(c.typed);
    ASSERT_EQ(g_sent.size(), 1u) << c.flags;
    EXPECT_EQ(g_sent[0].number, c.number) << c.flags;
    EXPECT_EQ(g_sent[0].point.x, c.x) << c.flags;
    EXPECT_EQ(g_sent[0].text, c.text) << c.flags;
  }
  Mode(2000, IF_SNAP);
  g_sent.clear();
  Type("5");
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(Box(), "5");
}

TEST_F(InputBox, WaitingScriptGetsTheValueInsteadOfTheCommand) {
  Seams().ScriptRunning = [] { return true; };
  Mode(2000, IF_NUMBER);
  Type("4");
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(doc().InputState, 1);
  EXPECT_EQ(doc().InputNumber, 4);
  Mode(2000, IF_TEXT);
  Type("t");
  EXPECT_EQ(g_sent.size(), 1u);  // texts go to the command even then
}

TEST_F(InputBox, ListsAreFilledByModeAndChosenItemsAreSent) {
  config_->QuickText = {"A", "B"};
  FillInputList(IL_QUICK_TEXT);
  EXPECT_EQ(controls_->InputComboBox->Items().Count(), 2);
  EXPECT_EQ(controls_->InputComboBox->Tag(), 1);
  Seams().MachiningProcessNames = [] { return std::vector<std::string>{"", "Drill", "", "Tap"}; };
  FillInputList(IL_PROCESSES);
  ASSERT_EQ(controls_->InputComboBox->Items().Count(), 2);
  EXPECT_EQ(controls_->InputComboBox->Items()[1], "Tap");
  Seams().MillingTools = [] {
    std::vector<MillingToolSlot> t(16);
    t[3] = {5, "drill"};
    t[11] = {6, "end mill 10"};
    t[12] = {13, "tap"};
    t[14] = {-1, ""};
    return t;
  };
  FillInputList(IL_TOOLS);
  ASSERT_EQ(controls_->InputComboBox->Items().Count(), 1);
  EXPECT_EQ(controls_->InputComboBox->Items()[0], "0012:end mill 10");

  MainForm->CurrentCommand = 2000;
  controls_->InputComboBox->Select(0);
  InputComboBoxClick(controls_->InputComboBox);
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].number, 12);

  FillInputList(IL_QUICK_TEXT);
  controls_->InputComboBox->Select(1);
  InputComboBoxClick(controls_->InputComboBox);
  EXPECT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(Box(), "B");
  FillInputList(99);
  EXPECT_EQ(controls_->InputComboBox->Items().Count(), 0);
}

TEST_F(InputBox, RepeatButtonSendsTheOfferedValue) {
  MainForm->CurrentCommand = 2000;
  const int beeps = responder().beeps;
  Press("RepeatButton");  // disabled: a click does nothing
  RepeatButtonClick(nullptr);
  EXPECT_EQ(responder().beeps, beeps + 1);
  SetRepeatValue(true, 2.5);
  Press("RepeatButton");
  ASSERT_EQ(g_sent.size(), 1u);
  EXPECT_EQ(g_sent[0].number, 2.5);
}

TEST_F(InputBox, AutoPointOffReleasesTheSnapButtonsAndOnRestoresThem) {
  const char* const all[] = {"VertPointButton", "CrossPointButton", "SidePointButton",
                             "CenterPointButton", "PolePointButton", "OnPointButton"};
  for (const char* b : all) Button(b).SetDown(false);
  Button("VertPointButton").SetDown(true);
  Button("SidePointButton").SetDown(true);
  Button("AutoPointButton").SetDown(true);
  Press("AutoPointButton");
  EXPECT_FALSE(Button("AutoPointButton").Down());
  EXPECT_EQ(Button("AutoPointButton").ImageIndex(), 7);
  for (const char* b : all) EXPECT_FALSE(Button(b).Down()) << b;
  AcAutoPointExecute(nullptr);
  EXPECT_TRUE(Button("AutoPointButton").Down());
  EXPECT_EQ(Button("AutoPointButton").ImageIndex(), 6);
  for (const char* b : all) {
    const bool expected = std::string(b) == "VertPointButton" || std::string(b) == "SidePointButton";
    EXPECT_EQ(Button(b).Down(), expected) << b;
  }
}

TEST_F(InputBox, ScaleAndGridQuestionsAcceptTheirRanges) {
  struct Case {
    const char* button;
    const char* answer;
    bool accepted;
  };
  for (const Case c : {Case{"ScaleButton", "2", true}, Case{"ScaleButton", "20000", false},
                       Case{"ScaleButton", "x", false}, Case{"GridButton", "0.5", true},
                       Case{"GridButton", "0.0001", false}}) {
    doc().Scale = 1;
    doc().Grid = 1;
    repaints.clear();
    responder().QueueDialogText(c.answer);
    const int beeps = responder().beeps;
    Press(c.button);
    EXPECT_EQ(responder().beeps - beeps, c.accepted ? 0 : 1) << c.button << " " << c.answer;
    if (std::string(c.button) == "ScaleButton") {
      EXPECT_EQ(doc().Scale, c.accepted ? 2.0 : 1.0);
      EXPECT_EQ(repaints, c.accepted ? std::vector<int>{1} : std::vector<int>{});
    } else {
      EXPECT_EQ(doc().Grid, c.accepted ? 0.5 : 1.0);
      EXPECT_TRUE(repaints.empty());
    }
  }
  EXPECT_EQ(Button("GridButton").Caption(), "0.5");
}

TEST_F(InputBox, OriginButtonStartsCancelsOrClearsTheLocalOrigin) {
  Press("LineButton");
  Press("OriginButton");
  EXPECT_EQ(MainForm->CurrentCommand, -5);
  EXPECT_TRUE(Button("OriginButton").Down());
  Press("OriginButton");
  EXPECT_EQ(MainForm->CurrentCommand, 1000);
  EXPECT_FALSE(Button("OriginButton").Down());
  doc().UserOriginOn = 1;
  Press("OriginButton");
  EXPECT_EQ(doc().UserOriginOn, 0);
  EXPECT_EQ(MainForm->CurrentCommand, 1000);
  controls_->RemoveChild(&doc());
  const int beeps = responder().beeps;
  Press("OriginButton");
  EXPECT_EQ(responder().beeps, beeps + 1);
}

TEST_F(InputBox, TextSizeBoxKeepsItsValueInRange) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case c : {Case{"0.05", "0.1"}, Case{"5000", "1000"}, Case{"abc", "3.2"},
                       Case{"2.5", "2.5"}}) {
    controls_->TextSizeCombo->SetText(c.typed);
    std::uint16_t key = platform::VK_RETURN;
    controls_->InputBoxFocused = true;
    TextSizeComboKeyDown(key);
    EXPECT_EQ(controls_->TextSizeCombo->Text(), c.shown) << c.typed;
    EXPECT_FALSE(controls_->InputBoxFocused);
  }
  for (const auto& [ch, passes] : {std::pair{'5', true}, std::pair{'.', true},
                                   std::pair{'\b', true}, std::pair{'a', false},
                                   std::pair{'-', false}}) {
    char k = ch;
    EXPECT_EQ(TextSizeComboKeyPress(k), passes) << ch;
    EXPECT_EQ(k == 0, !passes) << ch;
  }
}

TEST_F(InputBox, GeneralFormatHasTwelveSignificantDigits) {
  struct Case {
    double v;
    const char* text;
  };
  for (const Case c : {Case{15, "15"}, Case{-0.5, "-0.5"}, Case{1.0 / 3, "0.333333333333"},
                       Case{1e15, "1E15"}, Case{1.5e-7, "1.5E-7"}})
    EXPECT_EQ(FormatGeneral12(c.v), c.text);
}

}  // namespace
}  // namespace qz::testing
