// Commands driven headless through CommandStep by event scripts: tool
// buttons, typed values, snapped and free points, picks, yes/no, End,
// BackSpace and Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_test_fixture.h"
#include "platform/keys.h"

namespace qz::testing {
namespace {

struct Input {
  enum Kind { kPress, kType, kEvent, kKey, kChar, kMove, kLeft, kRight } kind;
  std::string text;   // button name, typed text
  double x = 0, y = 0;  // event point, or window pixel for the mouse
  int code = 0;        // event number, key code or character
};
struct Expect {
  int step;
  const char* prompt;
  std::uint32_t flags;
};
struct Row {
  Input in;
  Expect after;
};
struct ScriptCase {
  const char* name;
  std::vector<Row> rows;
  int liveElements;   // live elements at the end
  int undoEntries;    // undo entries recorded
  bool withLine = false;  // starts with the line (0,0)-(10,0)
  int beeps = 0;
};

Input Press(const char* b) { return {Input::kPress, b}; }
Input Type(const char* t) { return {Input::kType, t}; }
Input Event(int e, double x = 0, double y = 0) { return {Input::kEvent, "", x, y, e}; }
Input Key(int k) { return {Input::kKey, "", 0, 0, k}; }
Input Char(char c) { return {Input::kChar, "", 0, 0, c}; }
Input Move(int X, int Y) { return {Input::kMove, "", double(X), double(Y)}; }
Input Left(int X, int Y) { return {Input::kLeft, "", double(X), double(Y)}; }
Input Right(int X, int Y) { return {Input::kRight, "", double(X), double(Y)}; }

constexpr std::uint32_t kFirst = IF_SNAP | IF_POINT;
constexpr std::uint32_t kSecond = IF_SNAP | IF_POINT | IF_REF_POINT;

// Screen (400, 300) is the drawing origin at scale 1; one pixel is 0.28 mm.
const std::vector<ScriptCase> kScripts = {
    {"TypedPointsDrawALine",
     {{Press("LineButton"), {0, "first point", kFirst}},
      {Type("0,0"), {1, "second point", kSecond}},
      {Type("10 0"), {0, "first point", kFirst}}},
     1, 1},
    {"SnappedAndFreePointsDrawALine",
     {{Press("LineButton"), {0, "first point", kFirst}},
      {Event(CE_FREE_POINT, 1, 1), {1, "second point", kSecond}},
      {Event(CE_SNAP_POINT, 5, 5), {0, "first point", kFirst}}},
     1, 1},
    {"BackSpaceAsksForTheFirstPointAgain",
     {{Press("LineButton"), {0, "first point", kFirst}},
      {Type("0,0"), {1, "second point", kSecond}},
      {Key(platform::VK_BACK), {0, "first point", kFirst}},
      {Type("1,1"), {1, "second point", kSecond}},
      {Type("2,2"), {0, "first point", kFirst}}},
     1, 1},
    {"EscCancelsTheLine",
     {{Press("LineButton"), {0, "first point", kFirst}},
      {Type("0,0"), {1, "second point", kSecond}},
      {Key(platform::VK_ESCAPE), {0, "first point", kFirst}}},
     0, 0},
    {"EndRestartsTheLine",
     {{Press("LineButton"), {0, "first point", kFirst}},
      {Type("0,0"), {1, "second point", kSecond}},
      {Key(platform::VK_END), {0, "first point", kFirst}}},
     0, 0},
    {"ClicksOnEmptyPaperGiveGridPoints",
     {{Press("LineButton"), {0, "first point", kFirst}},
      {Move(500, 300), {0, "first point", kFirst}},
      {Left(500, 300), {1, "second point", kSecond}},
      {Move(500, 200), {1, "second point", kSecond}},
      {Left(500, 200), {0, "first point", kFirst}}},
     1, 1},
    {"PickAndYesDeletes",
     {{Press("DeleteButton"), {0, "pick", 0}},
      {Move(410, 301), {0, "pick", 0}},
      {Left(410, 301), {1, "delete?", IF_YES_NO}},
      {Left(410, 301), {0, "pick", 0}}},
     0, 1, true},
    {"PickAndNoKeeps",
     {{Press("DeleteButton"), {0, "pick", 0}},
      {Move(410, 301), {0, "pick", 0}},
      {Left(410, 301), {1, "delete?", IF_YES_NO}},
      {Right(410, 301), {0, "pick", 0}}},
     1, 0, true},
    {"KeysYAndNAnswer",
     {{Press("DeleteButton"), {0, "pick", 0}},
      {Move(410, 301), {0, "pick", 0}},
      {Left(410, 301), {1, "delete?", IF_YES_NO}},
      {Char('n'), {0, "pick", 0}},
      {Move(412, 301), {0, "pick", 0}},
      {Left(412, 301), {1, "delete?", IF_YES_NO}},
      {Char('Y'), {0, "pick", 0}}},
     0, 1, true},
    {"ClickOnNothingWhereAnElementIsWantedOnlyBeeps",
     {{Press("DeleteButton"), {0, "pick", 0}},
      {Move(600, 100), {0, "pick", 0}},
      {Left(600, 100), {0, "pick", 0}}},
     1, 0, true, 1},
};

class Scripts : public CommandTest, public ::testing::WithParamInterface<ScriptCase> {
 protected:
  void Run(const Input& in) {
    switch (in.kind) {
      case Input::kPress:
        Press(in.text.c_str());
        break;
      case Input::kType:
        Type(in.text);
        break;
      case Input::kEvent:
        doc().InputPoint = {in.x, in.y};
        CommandStep(doc(), in.code);
        break;
      case Input::kKey:
        input().KeyDown(static_cast<std::uint16_t>(in.code), 0);
        break;
      case Input::kChar: {
        char c = static_cast<char>(in.code);
        input().FormKeyPress(c);
        break;
      }
      case Input::kMove:
        if (doc().IgnoreNextMove) input().FormMouseMove(0, int(in.x) + 1, int(in.y));
        input().FormMouseMove(0, int(in.x), int(in.y));
        break;
      case Input::kLeft:
        input().FormMouseDown(platform::MouseButton::mbLeft, 0, int(in.x), int(in.y));
        input().FormMouseUp(platform::MouseButton::mbLeft, 0, int(in.x), int(in.y));
        break;
      case Input::kRight:
        input().FormMouseDown(platform::MouseButton::mbRight, 0, int(in.x), int(in.y));
        input().FormMouseUp(platform::MouseButton::mbRight, 0, int(in.x), int(in.y));
        break;
    }
  }
};

TEST_P(Scripts, StepPromptInputModeElementsAndUndo) {
  const ScriptCase& c = GetParam();
  if (c.withLine) AddLine(0, 0, 10, 0);
  const int beeps = responder().beeps;
  int row = 0;
  for (const Row& r : c.rows) {
    Run(r.in);
    EXPECT_EQ(MainForm->CurrentStep, r.after.step) << "row " << row;
    EXPECT_EQ(Panel(1), r.after.prompt) << "row " << row;
    EXPECT_EQ(doc().InputFlags, r.after.flags) << "row " << row;
    EXPECT_EQ(doc().Cursor, (r.after.flags & IF_YES_NO) ? CUR_ANSWER : CUR_DEFAULT) << "row " << row;
    ++row;
  }
  EXPECT_EQ(doc().LiveElementCount(), c.liveElements);
  EXPECT_EQ(doc().UndoCount, c.undoEntries);
  EXPECT_EQ(responder().beeps - beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(Commands, Scripts, ::testing::ValuesIn(kScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandTest, LineFromScriptHasTheEnteredEndsAndFreePointsFollowTheGrid) {
  Press("LineButton");
  input().FormMouseMove(0, 501, 300);
  input().FormMouseMove(0, 500, 300);  // 28 mm right of the origin, on the 1 mm grid
  input().FormMouseDown(platform::MouseButton::mbLeft, 0, 500, 300);
  Type("5*2,3");  // evaluated and put back, nothing sent
  EXPECT_EQ(controls_->InputComboBox->Text(), "10,3");
  EXPECT_EQ(MainForm->CurrentStep, 1);
  Type(controls_->InputComboBox->Text());
  ASSERT_EQ(doc().ElementCount, 1);
  EXPECT_DOUBLE_EQ(el(0).Line.X1, 28);
  EXPECT_DOUBLE_EQ(el(0).Line.Y1, 0);
  EXPECT_DOUBLE_EQ(el(0).Line.X2, 10);
  EXPECT_DOUBLE_EQ(el(0).Line.Y2, 3);
  // One undo step, which takes the line away again.
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(0));
}

}  // namespace
}  // namespace qz::testing
