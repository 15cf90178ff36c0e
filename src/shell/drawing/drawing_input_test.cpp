#include "shell/drawing/drawing_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "commands/command_test_fixture.h"
#include "platform/keys.h"
#include "render/render_state.h"
#include "render/view_transform.h"

namespace qz::testing {
namespace {

using platform::MouseButton;

std::vector<int> g_events;
void RecordEvent(TMDIChild&, int event) { g_events.push_back(event); }

class Input : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    g_events.clear();
  }
  void Move(int X, int Y, platform::ShiftState shift = 0) { input().FormMouseMove(shift, X, Y); }
  void Down(MouseButton b, int X, int Y, platform::ShiftState shift = 0) {
    input().FormMouseDown(b, shift, X, Y);
  }
  void Up(MouseButton b, int X, int Y) { input().FormMouseUp(b, 0, X, Y); }
  /// Starts a command of the test's own.
  void Run(int number, std::uint32_t mask, std::uint32_t flags) {
    SetStateFunction(number, &RecordEvent);
    MainForm->CurrentCommand = number;
    SetInputMode(doc(), mask, flags);
    g_events.clear();
  }
};

TEST_F(Input, MiddleDragPansFromFivePixelsOn) {
  doc().IgnoreNextMove = 0;
  Down(MouseButton::mbMiddle, 100, 100);
  EXPECT_EQ(doc().Cursor, CUR_SIZE_ALL);
  EXPECT_EQ(doc().ViewBackCount, 1);
  Move(101, 100, platform::ssMiddle);  // under five pixels: no pan yet
  Move(104, 100, platform::ssMiddle);
  EXPECT_EQ(doc().ViewOffset[0], 0);
  EXPECT_EQ(doc().ViewBackCount, 1);
  Move(105, 100, platform::ssMiddle);
  EXPECT_EQ(doc().ViewOffset[0], 5);
  EXPECT_EQ(doc().ViewBackCount, 2);
  ASSERT_EQ(repaints.size(), 1u);
  EXPECT_EQ(repaints[0], 0);
  Move(105, 96, platform::ssMiddle);
  EXPECT_EQ(doc().ViewOffset[1], 0);
  Up(MouseButton::mbMiddle, 105, 96);
  EXPECT_EQ(doc().Cursor, CUR_DEFAULT);
}

TEST_F(Input, PanEndShowsTheAnswerCursorDuringAQuestion) {
  SetInputMode(doc(), 0, IF_YES_NO);
  Down(MouseButton::mbMiddle, 10, 10);
  Up(MouseButton::mbMiddle, 10, 10);
  EXPECT_EQ(doc().Cursor, CUR_ANSWER);
}

TEST_F(Input, TheMoveAfterAClickIsTakenWhereThePointerWentOn) {
  Run(2000, PM_FREE_POINT, IF_SNAP | IF_POINT);
  Move(401, 300);
  Move(400 + 36, 300);  // about 10 mm right
  EXPECT_EQ(Panel(7), "X 10.000");
  EXPECT_EQ(Panel(8), "Y 0.000");
  Down(MouseButton::mbLeft, 436, 300);
  Up(MouseButton::mbLeft, 436, 300);
  // The move a click leaves at its own place changes nothing; one jump of
  // the pointer to another place (a quick user, a tablet) is taken at once.
  Move(436, 300);
  EXPECT_EQ(Panel(7), "X 10.000");
  Move(472, 300);
  EXPECT_EQ(Panel(7), "X 20.000");
  // A click right after one jump still takes the place clicked.
  Down(MouseButton::mbLeft, 472, 300);
  Up(MouseButton::mbLeft, 472, 300);
  Move(508, 300);
  EXPECT_EQ(Panel(7), "X 30.000");
  Down(MouseButton::mbLeft, 508, 300);
  EXPECT_EQ(Panel(7), "X 30.000");
}

TEST_F(Input, ClickOnEmptyPaperWithTheFreePointBitSendsTheLastGridPoint) {
  Run(2000, PM_FREE_POINT | PM_LINE, 0);
  doc().IgnoreNextMove = 0;
  Move(410, 305);  // (2.8, -1.4): grid point (3, -1)
  Down(MouseButton::mbLeft, 412, 305);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0], CE_FREE_POINT);
  EXPECT_DOUBLE_EQ(doc().InputPoint.x, 3);
  EXPECT_DOUBLE_EQ(doc().InputPoint.y, -1);
  // With Shift held during the move, the exact cursor.
  Move(411, 305, platform::ssShift);
  Move(410, 305, platform::ssShift);
  Down(MouseButton::mbLeft, 410, 305);
  EXPECT_NEAR(doc().InputPoint.x, 2.8, 1e-9);
}

TEST_F(Input, ClickOnASnapPointSendsItEvenWhenElementsAreAccepted) {
  AddLine(0, 0, 10, 0);
  Run(2000, PM_ALL_CLASSES, IF_SNAP);
  Button("AutoPointButton").SetDown(true);
  Button("SidePointButton").SetDown(true);
  doc().IgnoreNextMove = 0;
  Move(401, 302);
  ASSERT_EQ(doc().PickState, -2);
  Down(MouseButton::mbLeft, 401, 302);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0], CE_SNAP_POINT);
  EXPECT_EQ(doc().InputPoint.x, 0);
  EXPECT_EQ(doc().PickState, -1);
}

TEST_F(Input, LeftClickOutcomesByPickState) {
  struct Case {
    const char* name;
    std::uint32_t mask, flags;
    int pickState;  // -1 nothing, 0 the line highlighted, 1 a dimension highlighted
    bool script;
    int event;      // expected event, 0 none
    int beeps;
    int inputState;
  };
  const Case cases[] = {
      {"nothing picked, element wanted", PM_LINE, 0, -1, false, 0, 1, 0},
      {"free point of a snap step", PM_LINE, IF_SNAP, -3, false, CE_FREE_POINT, 0, 0},
      {"free point of a snap step, script waits", PM_LINE, IF_SNAP, -3, true, 0, 0, 3},
      {"element highlighted", PM_LINE, 0, 0, false, CE_PICK, 0, 0},
      {"element highlighted, script waits", PM_LINE, 0, 0, true, 0, 0, 4},
      {"dimension in a snap step", 0x100, IF_SNAP, 1, false, 0, 1, 0},
      {"free-point flag", 0, IF_FREE_POINT, -1, false, CE_FREE_POINT, 0, 0},
      {"yes/no", 0, IF_YES_NO, -1, false, CE_YES, 0, 0},
  };
  AddLine(0, 0, 10, 0);
  DimGeometry g;
  doc().AddLinearDim(0, 1, g, "1", "", "", 1);
  for (const Case& c : cases) {
    Run(2000, c.mask, c.flags);
    bool running = c.script;
    Seams().ScriptRunning = [&running] { return running; };
    doc().PickState = c.pickState;
    doc().LastMousePos = {420, 300};  // the pointer is there, with that highlight
    doc().InputState = 0;
    const int beeps = responder().beeps;
    Down(MouseButton::mbLeft, 420, 300);
    EXPECT_EQ(g_events.size(), c.event ? 1u : 0u) << c.name;
    if (c.event && !g_events.empty()) {
      EXPECT_EQ(g_events[0], c.event) << c.name;
    }
    EXPECT_EQ(responder().beeps - beeps, c.beeps) << c.name;
    EXPECT_EQ(doc().InputState, c.inputState) << c.name;
  }
}

TEST_F(Input, RightButtonAnswersNoCyclesCandidatesOrOpensTheMenu) {
  Run(2000, 0, IF_YES_NO);
  Down(MouseButton::mbRight, 10, 10);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0], CE_NO);

  Run(2000, PM_LINE, 0);
  MainForm->ChosenLineType = 1;
  MainForm->ChosenWidth = 2;
  MainForm->ChosenColor = -1;
  Down(MouseButton::mbRight, 30, 40);
  EXPECT_EQ(input().PopupX, 30);
  EXPECT_EQ(input().FindItem("LineTypeItem")->ImageIndex(), 1);
  EXPECT_EQ(input().FindItem("LineWidthItem")->ImageIndex(), 8);
  EXPECT_EQ(input().FindItem("ColorItem")->ImageIndex(), 10);

  input().PopupX = -1;
  doc().PickState = -2;
  Down(MouseButton::mbRight, 30, 40);
  EXPECT_EQ(input().PopupX, -1);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(Input, WheelZoomsAboutTheCursorWithinTheScaleLimits) {
  doc().Scale = 10000.5;
  int beeps = responder().beeps;
  input().FormMouseWheel(0, 120, 100, 100);
  EXPECT_EQ(responder().beeps, beeps + 1);
  EXPECT_EQ(doc().ViewBackCount, 0);

  doc().Scale = 9000;
  beeps = responder().beeps;
  input().FormMouseWheel(0, 120, 100, 100);
  EXPECT_EQ(doc().ViewBackCount, 1);
  EXPECT_EQ(responder().beeps, beeps + 1);
  EXPECT_EQ(doc().Scale, 9000);

  doc().Scale = 1;
  input().FormMouseWheel(0, 120, 500, 300);
  EXPECT_DOUBLE_EQ(doc().Scale, 1.5);
  // The drawing point under the cursor stays there: (28, 0) at pixel 500.
  EXPECT_NEAR(ScreenToWorld(doc(), 500, 300).x, 28, 0.2);
  input().Active = false;
  beeps = responder().beeps;
  input().FormMouseWheel(0, -120, 500, 300);
  EXPECT_EQ(responder().beeps, beeps + 1);
  EXPECT_DOUBLE_EQ(doc().Scale, 1.5);
}

TEST_F(Input, KeysMoveTheViewAndStepTheCommand) {
  Run(2000, 0, IF_NUMBER);
  input().KeyDown(platform::VK_LEFT, platform::ssShift);
  EXPECT_EQ(doc().ViewOffset[0], 300);
  input().KeyDown(platform::VK_DOWN, 0);
  EXPECT_EQ(doc().ViewOffset[1], -150);
  EXPECT_EQ(doc().ViewBackCount, 2);
  input().KeyDown(platform::VK_PRIOR, 0);
  EXPECT_DOUBLE_EQ(doc().Scale, 1.5);
  EXPECT_EQ(doc().ViewBackCount, 2);
  input().KeyDown(platform::VK_BACK, 0);
  input().KeyDown(platform::VK_END, 0);
  doc().ContourMode = 2;
  input().KeyDown(platform::VK_END, 0);
  EXPECT_EQ(doc().ContourMode, 0);
  input().KeyDown(platform::VK_ESCAPE, 0);
  EXPECT_EQ(g_events, (std::vector<int>{CE_BACKSPACE, CE_END, CE_CONTOUR_STOPPED, CE_START}));
}

TEST_F(Input, EscDuringAScriptStopsItAndDuringATemporaryCommandRestores) {
  Run(2000, 0, 0);
  int stops = 0;
  Seams().ScriptRunning = [] { return true; };
  Seams().StopScript = [&stops] { ++stops; };
  input().KeyDown(platform::VK_ESCAPE, 0);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(g_events.empty());
  Seams() = CommandSeams{};

  Press("LineButton");
  Button("OriginButton").SetDown(true);
  MainForm->CurrentCommand = -5;
  input().KeyDown(platform::VK_ESCAPE, 0);
  EXPECT_EQ(MainForm->CurrentCommand, 1000);
  EXPECT_FALSE(Button("OriginButton").Down());
}

TEST_F(Input, TypedCharactersGoToTheInputBoxOrRepeatTheValue) {
  Run(2000, 0, IF_NUMBER);
  char c = '5';
  input().FormKeyPress(c);
  EXPECT_EQ(controls_->InputComboBox->Text(), "5");
  EXPECT_TRUE(controls_->InputBoxFocused);
  c = ' ';
  input().FormKeyPress(c);
  EXPECT_EQ(controls_->InputComboBox->Text(), "");
  EXPECT_TRUE(g_events.empty());
  SetRepeatValue(true, 2.5);
  input().FormKeyPress(c);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0], CE_VALUE);
  EXPECT_EQ(doc().InputNumber, 2.5);

  // The full-width space (0x81 0x40) moves the focus to the input box.
  controls_->InputBoxFocused = false;
  c = static_cast<char>(0x81);
  input().FormKeyPress(c);
  c = '@';
  input().FormKeyPress(c);
  EXPECT_TRUE(controls_->InputBoxFocused);
}

TEST_F(Input, ShortcutsStartTheirCommandsOnTheirTabs) {
  SetStateFunction(4030, &RecordEvent);
  SetStateFunction(6050, &RecordEvent);
  SetStateFunction(7000, &RecordEvent);
  struct Case {
    std::uint16_t key;
    platform::ShiftState shift;
    int command;
    const char* tab;
  };
  for (const Case c : {Case{'C', platform::ssShift, 4030, "DimTab"}, Case{'C', 0, 6050, "EditTab"},
                       Case{'T', 0, 7000, "MoveTab"}, Case{'R', platform::ssShift, 4060, "DimTab"},
                       Case{'R', 0, 6060, "EditTab"}}) {
    controls_->CommandPanel->SetActivePage(controls_->CommandPanel->Pages(0));
    input().KeyDown(c.key, c.shift);
    EXPECT_EQ(MainForm->CurrentCommand, c.command);
    EXPECT_EQ(controls_->CommandPanel->ActivePage()->Name(), c.tab);
  }
  EXPECT_EQ(g_events, (std::vector<int>{CE_START, CE_START, CE_START}));
}

TEST_F(Input, LetterShortcutsFollowTheSwitchWhileDelAndBracketAlwaysWork) {
  Press("LineButton");
  Button("KbdShortCutButton").SetDown(false);
  KbdShortCutButtonClick(&Button("KbdShortCutButton"));
  input().KeyDown('A', 0);
  EXPECT_EQ(MainForm->CurrentCommand, 1000);
  input().KeyDown(platform::VK_DELETE, 0);
  EXPECT_EQ(MainForm->CurrentCommand, 6070);
  input().KeyDown(platform::VK_OEM_4, 0);
  EXPECT_EQ(MainForm->CurrentCommand, 5000);
  AcKbdShortCutExecute(nullptr);
  input().KeyDown('A', 0);
  EXPECT_EQ(MainForm->CurrentCommand, 2000);
}

TEST_F(Input, GridShortcutDrawsThenRepaints) {
  MainScreenSwitches().GridShown = false;
  input().KeyDown('G', 0);
  EXPECT_TRUE(Button("GridSwitchButton").Down());
  // Later repaints keep the grid: they draw it by the screen switch.
  EXPECT_TRUE(MainScreenSwitches().GridShown);
  EXPECT_TRUE(repaints.empty());
  input().KeyDown('G', 0);
  EXPECT_FALSE(Button("GridSwitchButton").Down());
  // The repaint that follows draws the page without the grid.
  EXPECT_FALSE(MainScreenSwitches().GridShown);
  EXPECT_EQ(repaints, std::vector<int>{0});
}

TEST_F(Input, ShortcutsOnlyBeepWhileAScriptRuns) {
  Press("LineButton");
  Seams().ScriptRunning = [] { return true; };
  const int beeps = responder().beeps;
  input().KeyDown('A', 0);
  input().KeyDown(platform::VK_DELETE, 0);
  EXPECT_EQ(responder().beeps, beeps + 2);
  EXPECT_EQ(MainForm->CurrentCommand, 1000);
}

TEST_F(Input, PopupMenuSetsAttributesAndEnds) {
  struct Case {
    const char* item;
    const char* button;
    int type, width, colour;
  };
  for (const Case c : {Case{"LineTypeItem1", "DashButton", 1, 1, -1},
                       Case{"LineTypeItem4", "DashDot2Button", 4, 1, -1},
                       Case{"WidthItem3", "Dot3Button", 4, 3, -1},
                       Case{"ColorItem5", "Pen5Button", 4, 3, 5},
                       Case{"ColorItemA", "AutoPenButton", 4, 3, -1}}) {
    input().FindItem(c.item)->Click();
    EXPECT_TRUE(Button(c.button).Down()) << c.item;
    EXPECT_EQ(MainForm->ChosenLineType, c.type) << c.item;
    EXPECT_EQ(MainForm->ChosenWidth, c.width) << c.item;
    EXPECT_EQ(MainForm->ChosenColor, c.colour) << c.item;
  }
  EXPECT_FALSE(Button("SolidButton").Down());
  EXPECT_FALSE(Button("Pen5Button").Down());

  Run(2000, 0, 0);
  input().FindItem("EndItem")->Click();
  EXPECT_EQ(g_events, std::vector<int>{CE_END});
  Press("LineButton");
  input().FindItem("SpoideItem")->Click();
  EXPECT_EQ(MainForm->CurrentCommand, -6);
  EXPECT_EQ(MainForm->PressedButtonName, "LineButton");
}

struct KeyedEvent {
  int event;
  std::uint32_t keys;
  bool operator==(const KeyedEvent&) const = default;
};
std::vector<KeyedEvent> g_keyed;
void RecordKeyedEvent(TMDIChild&, int event) { g_keyed.push_back({event, CurrentEventKeys()}); }

// Every way an event reaches the command carries the keys of the input that
// made it: mouse presses and keys their own, a typed value none.
TEST_F(Input, CommandsSeeTheKeysOfTheEventBeingHandled) {
  using platform::ssCtrl;
  using platform::ssShift;
  struct Case {
    const char* what;
    std::uint32_t flags;
    std::function<void()> send;
    KeyedEvent seen;
  };
  const Case cases[] = {
      {"Shift press", IF_FREE_POINT, [&] { Down(MouseButton::mbLeft, 10, 10, ssShift); },
       {CE_FREE_POINT, ssShift}},
      {"Ctrl+Shift press", IF_FREE_POINT,
       [&] { Down(MouseButton::mbLeft, 10, 10, ssShift | ssCtrl); },
       {CE_FREE_POINT, ssShift | ssCtrl}},
      {"plain press", IF_FREE_POINT, [&] { Down(MouseButton::mbLeft, 10, 10); }, {CE_FREE_POINT, 0}},
      {"Ctrl right press", IF_YES_NO, [&] { Down(MouseButton::mbRight, 10, 10, ssCtrl); },
       {CE_NO, ssCtrl}},
      {"Shift+End", 0, [&] { input().KeyDown(platform::VK_END, ssShift); }, {CE_END, ssShift}},
      {"typed point", IF_POINT, [&] { Type("1,2"); }, {CE_VALUE, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStateFunction(2000, &RecordKeyedEvent);
    MainForm->CurrentCommand = 2000;
    SetInputMode(doc(), 0, c.flags);
    g_keyed.clear();
    c.send();
    EXPECT_EQ(g_keyed, std::vector<KeyedEvent>{c.seen});
    EXPECT_EQ(CurrentEventKeys(), 0u);  // nothing is held once the handler is done
  }
}

// A click a command sends its own window while it handles a Shift press
// leaves the outer event's keys as they were.
bool g_inner_sent = false;
void ClickOwnWindowOnce(TMDIChild& w, int event) {
  if (!g_inner_sent) {
    g_inner_sent = true;
    ClickWindow(w, 20, 20);  // a plain left click
  }
  g_keyed.push_back({event, CurrentEventKeys()});
}

TEST_F(Input, ReentrantClickKeepsTheOuterKeys) {
  SetStateFunction(2000, &ClickOwnWindowOnce);
  MainForm->CurrentCommand = 2000;
  SetInputMode(doc(), 0, IF_FREE_POINT);
  g_keyed.clear();
  g_inner_sent = false;
  Down(MouseButton::mbLeft, 10, 10, platform::ssShift);
  EXPECT_EQ(g_keyed, (std::vector<KeyedEvent>{{CE_FREE_POINT, platform::ssLeft}, {CE_FREE_POINT, platform::ssShift}}));
}

TEST_F(Input, ContourSearchResultsBecomeEvents) {
  Run(2000, 0, 0);
  doc().ContourMode = 1;
  int result = 21;
  Seams().ContourSearchStep = [&result](TMDIChild&, int, int) { return result; };
  Down(MouseButton::mbLeft, 10, 10);
  result = 5;
  Down(MouseButton::mbLeft, 10, 10);
  result = 9999;
  Down(MouseButton::mbLeft, 10, 10);
  EXPECT_EQ(g_events, (std::vector<int>{CE_CONTOUR_OPEN, CE_CONTOUR_STOPPED}));

  // A command that clicks its own window goes through the same handler.
  g_events.clear();
  result = 20;
  ClickWindow(doc(), 10, 10);
  EXPECT_EQ(g_events, std::vector<int>{CE_CONTOUR_CLOSED});
  EXPECT_EQ(doc().IgnoreNextMove, 1);
}

}  // namespace
}  // namespace qz::testing
