// What the running program tells the user while a command works, as a user
// meets it in the real main window: a click after a repaint still gives the
// note its place and typed text is never dropped without a word; commands
// that work on trapped elements say so when nothing is trapped; the status
// bar's element count and pointer figures follow every change. Dimensions
// as a user places them: the angle an angle dimension measures, and the
// clicks the dimension and note commands take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/status_bar.h"
#include "shell/drawing/draw_window_fixture.h"

namespace qz {
namespace {

using platform::Jp;

class CommandFeedbackWindow : public testing_support::DrawWindowTest {
 protected:
  std::string Panel(int i) { return controls().StatusBar->Panels()[i]->Text(); }
  std::string BoxText() { return controls().InputComboBox->Text(); }
  static std::string Count(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "L%7d", n);
    return text;
  }
  // The pointer moves onto a drawing point (two moves, as a real pointer
  // arrives) without clicking; its pixel.
  platform::TPoint MoveTo(double x, double y) {
    const ScreenPoint p = WorldToScreen(*ActiveDrawingWindow(), x, y);
    const int px = static_cast<int>(std::lround(p.x)), py = static_cast<int>(std::lround(p.y));
    Surface().MouseMove(0, px - 1, py);
    Surface().MouseMove(0, px, py);
    return {px, py};
  }
  void PressAndRelease(platform::TPoint at) {
    Surface().MouseDown(platform::MouseButton::mbLeft, 0, at.x, at.y);
    Surface().MouseUp(platform::MouseButton::mbLeft, 0, at.x, at.y);
  }
  void Key(std::uint16_t key, platform::ShiftState shift) { ASSERT_TRUE(form().IsShortCut(key, shift)); }
  void TrapAll(double l, double b, double r, double t) {
    StartCommand(kMoveTab, "TrapButton");
    ClickAt(l, b);
    ClickAt(r, t);
  }
  std::size_t Boxes() { return responder().shown.size(); }
  std::string LastBox() { return responder().shown.empty() ? std::string() : responder().shown.back().text; }
};

// The note's place is clicked after the window was repainted (the window
// system repaints whenever it likes, here between the pointer's arrival and
// the click): the click gives the place, and the text typed next is the
// note's.
TEST_F(CommandFeedbackWindow, ANoteIsPlacedByAClickThatFollowsARepaint) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kTextTab, "TextButton");
  if (Prompt() == Jp("注記配置角度を入力して下さい")) Type("0");
  ASSERT_EQ(Prompt(), Jp("注記配置座標を入力して下さい"));
  const platform::TPoint at = MoveTo(40, 30);
  Surface().Repaint();
  PressAndRelease(at);
  ASSERT_EQ(Prompt(), Jp("注記文字を入力してください")) << "the click was not taken as the note's place";
  Type("NOTE-A");
  ASSERT_EQ(doc.ElementCount, 1);
  EXPECT_EQ(doc.Elements[0].Kind, EK_TEXT);
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), "NOTE-A");
  const tgDPoint clicked = Clicked(40, 30);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Text.X, clicked.x);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Text.Y, clicked.y);
}

// Text typed where the note's place is asked is refused with a message and
// stays in the input box; once a place is given, Enter places it.
TEST_F(CommandFeedbackWindow, TextTypedAtThePlaceStepIsRefusedWithAMessageAndKept) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kTextTab, "TextButton");
  if (Prompt() == Jp("注記配置角度を入力して下さい")) Type("0");
  ASSERT_EQ(Prompt(), Jp("注記配置座標を入力して下さい"));
  const std::string note = Jp("穴位置");
  for (const std::string& typed : {note, std::string("12"), std::string("1a,2")}) {
    SCOPED_TRACE(typed);
    const std::size_t before = Boxes();
    Type(typed);
    EXPECT_EQ(Boxes(), before + 1) << "no word about the refused text";
    EXPECT_NE(LastBox().find(Jp("x,y")), std::string::npos) << LastBox();
    EXPECT_EQ(BoxText(), typed) << "the typed text was dropped";
    EXPECT_EQ(Prompt(), Jp("注記配置座標を入力して下さい"));
    EXPECT_EQ(doc.ElementCount, 0);
  }
  ClickAt(20, 10);
  ASSERT_EQ(Prompt(), Jp("注記文字を入力してください"));
  Type(note);
  ASSERT_EQ(doc.ElementCount, 1);
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), note);
}

// Each command that works on the elements trapped before it says at its
// start when none is trapped, takes no values then, and works once
// something is trapped.
TEST_F(CommandFeedbackWindow, CommandsOnTrappedElementsSayWhenNothingIsTrapped) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "10,0");
  const std::string nothing = Jp("トラップ要素がありません。先に要素をトラップして下さい");
  struct Case {
    int tab;
    const char* button;
  };
  const Case cases[] = {
      {kMoveTab, "GridCopyButton"}, {kMoveTab, "MoveButton"},        {kMoveTab, "MoveBaseButton"},
      {kMoveTab, "MoveRotButton"},  {kMoveTab, "MoveMirrButton"},    {kMoveTab, "MoveScaleButton"},
      {kMoveTab, "TrapDelButton"},  {kMoveTab, "TrapLineTypeButton"}, {kMoveTab, "TrapColorChengeButton"},
      {kMoveTab, "GroupAddButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    StartCommand(c.tab, c.button);
    EXPECT_EQ(Prompt(), nothing);
    const int beeps = responder().beeps;
    Type("10,3");
    Type("0,1");
    EXPECT_GT(responder().beeps, beeps) << "typed values were taken without a word";
    ClickAt(30, 30);
    EXPECT_EQ(Prompt(), nothing);
    EXPECT_EQ(doc.ElementCount, 1);
    controls().InputComboBox->SetText("");
  }
  // Grid copy with the line trapped: 3 by 2 places, 5 copies.
  TrapAll(-5, -5, 15, 5);
  StartCommand(kMoveTab, "GridCopyButton");
  EXPECT_EQ(Prompt(), Jp("Ｘ変位量,複写回数を入力して下さい。"));
  Type("20,3");
  Type("10,2");
  EXPECT_EQ(doc.ElementCount, 6);
}

// The notice that nothing is trapped gives way as any prompt does: to the
// prompt of a new command; Escape (in the drawing or in the empty input box)
// leaves the waiting command for the trap command the notice asks for; a
// switch to a drawing with something trapped shows the command's own prompt.
TEST_F(CommandFeedbackWindow, TheNothingTrappedNoticeGivesWayLikeAnyPrompt) {
  const std::string nothing = Jp("トラップ要素がありません。先に要素をトラップして下さい");
  const std::string values = Jp("Ｘ変位量,複写回数を入力して下さい。");
  TMDIChild& trapped = NewDrawing();
  TypedLine("0,0", "10,0");
  TrapAll(-5, -5, 15, 5);
  const std::string trapPrompt = Prompt(), trapName = Panel(0);
  ASSERT_NE(trapPrompt, nothing);
  TMDIChild& empty = NewDrawing();
  TypedLine("0,0", "10,0");
  // A new command's prompt replaces the notice.
  StartCommand(kMoveTab, "GridCopyButton");
  ASSERT_EQ(Prompt(), nothing);
  StartCommand(kLineTab, "LineButton");
  EXPECT_NE(Prompt(), nothing);
  // Switching drawings: the one with a trapped line asks grid copy's values.
  StartCommand(kMoveTab, "GridCopyButton");
  ASSERT_EQ(Prompt(), nothing);
  DrawingWindowOf(trapped)->Activate();
  ASSERT_EQ(ActiveDrawingWindow(), &trapped);
  EXPECT_EQ(Prompt(), values);
  DrawingWindowOf(empty)->Activate();
  ASSERT_EQ(ActiveDrawingWindow(), &empty);
  EXPECT_EQ(Prompt(), nothing);
  // Escape, in the drawing or in the empty input box.
  for (const bool inBox : {false, true}) {
    SCOPED_TRACE(inBox ? "Escape in the input box" : "Escape in the drawing");
    StartCommand(kMoveTab, "GridCopyButton");
    ASSERT_EQ(Prompt(), nothing);
    if (inBox)
      controls().InputComboBox->KeyDown(platform::VK_ESCAPE, 0);
    else
      Surface().KeyDown(platform::VK_ESCAPE, 0);
    EXPECT_EQ(Prompt(), trapPrompt);
    EXPECT_EQ(Panel(0), trapName);
    EXPECT_TRUE(Button("TrapButton").Down());
  }
  // The trap command Escape gave way to traps; grid copy then asks its
  // values, and Escape starts it over as any command.
  ClickAt(-5, -5);
  ClickAt(15, 5);
  StartCommand(kMoveTab, "GridCopyButton");
  EXPECT_EQ(Prompt(), values);
  Type("20,3");
  ASSERT_NE(Prompt(), values);
  Surface().KeyDown(platform::VK_ESCAPE, 0);
  EXPECT_EQ(Prompt(), values);
  EXPECT_TRUE(Button("GridCopyButton").Down());
}

// Hatching by group: a picked line that belongs to no group is refused with
// a message that says why.
TEST_F(CommandFeedbackWindow, HatchingSaysWhenThePickedElementHasNoGroup) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "40,0");
  StartCommand(kEditTab, "HatchButton");
  const std::size_t before = Boxes();
  ClickAt(20, 0);
  ASSERT_EQ(Boxes(), before + 1);
  EXPECT_EQ(LastBox(), Jp("グループ化されていない要素です。先に要素をグループ化して下さい。"));
  EXPECT_EQ(Prompt(), Jp("グループ化済みのハッチング要素を選択して下さい"));
  EXPECT_EQ(doc.ElementCount, 1);
}

// The element count follows additions, deletions, undo and redo.
TEST_F(CommandFeedbackWindow, TheElementCountFollowsUndoRedoAndDeletion) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "10,0");
  TypedLine("0,10", "10,10");
  TypedLine("0,20", "10,20");
  platform::Application::ProcessMessages();
  EXPECT_EQ(Panel(9), Count(3));
  Key('Z', platform::ssCtrl);  // 元に戻す
  Key('Z', platform::ssCtrl);
  platform::Application::ProcessMessages();
  EXPECT_EQ(Panel(9), Count(1));
  Key('A', platform::ssCtrl);  // やり直し
  platform::Application::ProcessMessages();
  EXPECT_EQ(Panel(9), Count(2));
  StartCommand(kEditTab, "DeleteButton");
  ClickAt(5, 0);
  platform::Application::ProcessMessages();
  ASSERT_TRUE(doc.IsDeleted(0));
  EXPECT_EQ(Panel(9), Count(1));
  TypedLine("0,30", "10,30");
  platform::Application::ProcessMessages();
  EXPECT_EQ(Panel(9), Count(2));
}

// The figures of the drawing shown (its zoom on the scale button, element
// and group counts, grid) are those of the drawing made active: by a pick in
// the window list, and when the active drawing is closed and another one
// takes over; with the last drawing closed, no zoom is shown.
TEST_F(CommandFeedbackWindow, TheDrawingsFiguresFollowTheActiveDrawing) {
  const std::string noDrawing = Button("ScaleButton").Caption();
  ASSERT_EQ(noDrawing.find("S "), std::string::npos) << noDrawing;
  TMDIChild& first = NewDrawing();
  TypedLine("0,0", "10,0");
  const std::string firstScale = Button("ScaleButton").Caption();
  ASSERT_EQ(firstScale.rfind("S ", 0), 0u) << firstScale;
  TMDIChild& second = NewDrawing();
  TypedLine("0,0", "10,0");
  TypedLine("0,10", "10,10");
  responder().QueueDialogText("0.25");
  Button("ScaleButton").Click();
  ASSERT_DOUBLE_EQ(second.Scale, 0.25);
  ASSERT_EQ(Button("ScaleButton").Caption(), "S 0.250");
  ASSERT_NE(firstScale, "S 0.250");
  auto shows = [&](const std::string& scale, int count) {
    platform::Application::ProcessMessages();
    EXPECT_EQ(Button("ScaleButton").Caption(), scale);
    EXPECT_EQ(Panel(9), Count(count));
  };
  DrawingWindowOf(first)->Activate();  // as a pick in the ウィンドウ menu does
  ASSERT_EQ(ActiveDrawingWindow(), &first);
  shows(firstScale, 1);
  DrawingWindowOf(second)->Activate();
  ASSERT_EQ(ActiveDrawingWindow(), &second);
  shows("S 0.250", 2);
  responder().QueueAnswer(platform::IDNO);  // not saved
  Choose("FileCloseItem");  // the second drawing closes; the first takes over
  ASSERT_EQ(ActiveDrawingWindow(), &first);
  shows(firstScale, 1);
  responder().QueueAnswer(platform::IDNO);
  Choose("FileCloseItem");  // the last drawing closes: no zoom is shown
  ASSERT_EQ(ActiveDrawingWindow(), nullptr);
  EXPECT_EQ(Button("ScaleButton").Caption(), noDrawing);
}

// The pointer's figures follow every move over the drawing: also the move
// right after a click, and the moves over a drawing while another one, which
// the window system does not paint (hidden behind it), has changed size.
TEST_F(CommandFeedbackWindow, ThePointersFiguresFollowEveryMove) {
  TMDIChild& behind = NewDrawing();
  NewDrawing();
  StartCommand(kLineTab, "LineButton");
  auto figures = [&](double x, double y) {
    const tgDPoint p = Clicked(x, y);
    char fx[32], fy[32];
    std::snprintf(fx, sizeof fx, "X %.3f", p.x);
    std::snprintf(fy, sizeof fy, "Y %.3f", p.y);
    EXPECT_EQ(Panel(7), fx);
    EXPECT_EQ(Panel(8), fy);
  };
  DrawingWindowOf(behind)->SetBounds(0, 0, 400, 300);  // its repaint waits
  MoveTo(120, 90);
  figures(120, 90);
  ClickAt(170, 110);
  figures(170, 110);
  const ScreenPoint p = WorldToScreen(*ActiveDrawingWindow(), 30, 40);
  // One move after the click, straight to its place.
  Surface().MouseMove(0, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  figures(30, 40);
  MoveTo(60, 20);
  figures(60, 20);
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// A question "…しますか ｙ/ｎ" answered in the input box: y or n and Enter
// answer it as the keys do; anything else is refused with a message and
// stays in the box. Typed corners of a window trap are refused with a word
// (the trap's corners are clicked), the text kept.
TEST_F(CommandFeedbackWindow, TypedAnswersAreTakenOrRefusedWithAWord) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "10,0");
  TrapAll(-5, -5, 15, 5);
  ASSERT_EQ(doc.Elements[0].Trapped, 1);
  struct Case {
    const char* typed;
    bool released;  // the trap is released
    bool refused;   // a message, the text kept
  };
  const Case cases[] = {{"x", false, true}, {"n", false, false}, {"N", false, false}, {"y", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    StartCommand(kMoveTab, "TrapOffButton");
    ASSERT_EQ(Prompt(), Jp("トラップ解除しますか ｙ/ｎ"));
    const std::size_t boxes = Boxes();
    Type(c.typed);
    EXPECT_EQ(doc.Elements[0].Trapped, c.released ? 0 : 1);
    EXPECT_EQ(Boxes(), boxes + (c.refused ? 1 : 0));
    EXPECT_EQ(BoxText(), c.refused ? c.typed : "");
    if (c.refused) {
      EXPECT_NE(LastBox().find(Jp("y（はい）か n（いいえ）")), std::string::npos);
    } else {
      EXPECT_EQ(Prompt(), Jp("トラップ解除しますか ｙ/ｎ")) << "the command asks again";
    }
    controls().InputComboBox->SetText("");
  }
  // The window trap's corner typed: said, kept, nothing trapped.
  StartCommand(kMoveTab, "TrapButton");
  const std::size_t boxes = Boxes();
  Type("-5,-5");
  ASSERT_EQ(Boxes(), boxes + 1);
  EXPECT_NE(LastBox().find(Jp("図面上で指示して下さい")), std::string::npos);
  EXPECT_EQ(BoxText(), "-5,-5");
  EXPECT_EQ(Prompt(), Jp("トラップ範囲１を入力して下さい"));
}

}  // namespace
}  // namespace qz

// Dimensions as a user places them: which angle an angle dimension
// measures, and which clicks the dimension and note commands take.
namespace qz {
namespace {

using platform::Jp;

class DimensionPicksWindow : public testing_support::DrawWindowTest {
 protected:
  std::string Text(const TMDIChild& doc, int i) {
    return doc.ElementString(doc.Elements[static_cast<std::size_t>(i)].Str1);
  }
  std::size_t Boxes() { return responder().shown.size(); }
  std::string LastBox() { return responder().shown.empty() ? std::string() : responder().shown.back().text; }
};

// Two lines that stop short of their corner (a filleted corner), picked
// upright edge first: placed inside the corner the dimension is the corner's
// 90 degrees with its arc inside, placed outside it the 270 degrees round
// the outside, whatever the order of the picks.
TEST_F(DimensionPicksWindow, AnAngleIsTheWedgeThatHoldsItsPlacement) {
  TMDIChild& doc = NewDrawing();
  TypedLine("50,55", "50,80");
  TypedLine("55,50", "80,50");
  ASSERT_EQ(doc.ElementCount, 2);
  struct Case {
    const char* name;
    tgDPoint at;
    const char* text;
    double sweep;
    double inked;  // degrees of a point of the arc
  };
  const Case cases[] = {{"inside", {62, 62}, "90ﾟ", M_PI / 2, 22.5}, {"outside", {38, 38}, "270ﾟ", 1.5 * M_PI, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int base = doc.ElementCount;
    StartCommand(kDimTab, "DimAnglButton");
    ClickAt(50, 70);
    ClickAt(70, 50);
    ASSERT_EQ(Prompt(), Jp("寸法配置位置を指示して下さい"));
    ClickAt(c.at.x, c.at.y);
    ASSERT_EQ(doc.ElementCount, base + 1);
    const tgDrawBase& d = doc.Elements[static_cast<std::size_t>(base)];
    ASSERT_EQ(d.Kind, EK_DIM_ANGLE);
    EXPECT_EQ(Text(doc, base), Jp(c.text));
    EXPECT_NEAR(d.AngleDim.V[5] - d.AngleDim.V[4], c.sweep, 1e-9);
    // The arc, of the placement's radius, is drawn where it runs.
    const tgDPoint t = Clicked(c.at.x, c.at.y);
    const double r = std::hypot(t.x - 50, t.y - 50);
    auto onArc = [&](double degrees) {
      return tgDPoint{50 + r * std::cos(degrees * M_PI / 180), 50 + r * std::sin(degrees * M_PI / 180)};
    };
    Surface().Repaint();
    EXPECT_TRUE(InkAt(onArc(c.inked).x, onArc(c.inked).y));
    // The inside one draws nothing round the outside of the corner.
    if (base == 2) {
      EXPECT_FALSE(InkAt(onArc(200).x, onArc(200).y));
    }
  }
}

// The plate's edges away from their snap points (the automatic point on):
// 水平寸法 takes a click on the middle of its bottom edge as the edge, end
// to end; 垂直寸法 takes its bottom and top edges, a click anywhere on each;
// a click on nothing says so.
TEST_F(DimensionPicksWindow, EdgesAreTakenWhereverTheyAreClicked) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,0", "100,0");
  TypedLine("100,0", "100,60");
  TypedLine("100,60", "0,60");
  TypedLine("0,60", "0,0");
  ASSERT_TRUE(Button("AutoPointButton").Down());
  struct Case {
    const char* name;
    const char* button;
    std::vector<tgDPoint> clicks;
    tgDPoint at;
    const char* text;
  };
  const Case cases[] = {
      {"horizontal, the bottom edge", "DimHorizonButton", {{37, 0}}, {40, 20}, "100"},
      {"vertical, bottom and top edges", "DimVerticalButton", {{23, 0}, {63, 60}}, {80, 30}, "60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int base = doc.ElementCount;
    StartCommand(kDimTab, c.button);
    const int beeps = responder().beeps;
    for (const tgDPoint& p : c.clicks) ClickAt(p.x, p.y);
    EXPECT_EQ(responder().beeps, beeps);
    ASSERT_EQ(Prompt(), Jp("寸法配置位置を指示して下さい"));
    ClickAt(c.at.x, c.at.y);
    ASSERT_EQ(doc.ElementCount, base + 1);
    EXPECT_EQ(Last(doc).Kind, EK_DIM_LINEAR);
    EXPECT_EQ(doc.ElementString(Last(doc).Str1), c.text);
  }
  StartCommand(kDimTab, "DimVerticalButton");
  const std::size_t boxes = Boxes();
  ClickAt(50, 30);
  ASSERT_EQ(Boxes(), boxes + 1);
  EXPECT_EQ(LastBox(), Jp("クリックした位置に寸法要素がありません。"));
  EXPECT_EQ(Prompt(), Jp("寸法要素１を選択して下さい"));
}

// 注記文字変更 and フォント変更 take a one-line note anywhere on its body,
// far from its outline too; a click beside it says so.
TEST_F(DimensionPicksWindow, NotesAreTakenAnywhereOnTheirBody) {
  TMDIChild& doc = NewDrawing();
  controls().TextSizeCombo->SetText("20");
  StartCommand(kTextTab, "TextButton");
  if (Prompt() == Jp("注記配置角度を入力して下さい")) Type("0");
  Type("10,10");
  Type("ABCDEFGH");  // a box 80 wide and 20 high
  ASSERT_EQ(doc.ElementCount, 1);
  ASSERT_DOUBLE_EQ(doc.Elements[0].Text.Size, 20);
  const int font = doc.Elements[0].Str2;
  StartCommand(kTextTab, "TextChengeButton");
  ClickAt(50, 20);  // the middle of the body, 10 from its outline
  ASSERT_EQ(Prompt(), Jp("更新文字を入力してください"));
  Type("CHANGED");
  EXPECT_EQ(doc.ElementString(doc.Elements[0].Str1), "CHANGED");
  StartCommand(kTextTab, "FontChengeButton");
  const std::size_t boxes = Boxes();
  ClickAt(40, 20);
  EXPECT_EQ(Boxes(), boxes);
  EXPECT_NE(doc.Elements[0].Str2, font) << "the font was set";
  ClickAt(150, 60);
  ASSERT_EQ(Boxes(), boxes + 1);
  EXPECT_EQ(LastBox(), Jp("クリックした位置に注記がありません。"));
  EXPECT_EQ(Prompt(), Jp("フォント変更注記を選択して下さい"));
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {
// A click at the very pixel of the last click, with no move between (a
// second rectangle from the first one's corner, a dimension placed where
// its second point was clicked), is taken like any other click.
TEST_F(DimensionPicksWindow, AClickAtThePixelOfTheLastClickIsTaken) {
  TMDIChild& doc = NewDrawing();
  StartCommand(kLineTab, "LineBoxButton");
  ClickAt(10, 10);
  ClickAt(40, 30);
  ASSERT_EQ(doc.ElementCount, 4);
  const std::string first = Prompt();
  // The next rectangle starts at the same pixel: pressed and released
  // there again, the pointer never moved.
  const ScreenPoint p = WorldToScreen(*ActiveDrawingWindow(), 40, 30);
  const int px = static_cast<int>(std::lround(p.x)), py = static_cast<int>(std::lround(p.y));
  const int beeps = responder().beeps;
  Surface().MouseDown(platform::MouseButton::mbLeft, 0, px, py);
  Surface().MouseUp(platform::MouseButton::mbLeft, 0, px, py);
  EXPECT_EQ(responder().beeps, beeps);
  EXPECT_NE(Prompt(), first) << "the corner was taken";
  ClickAt(70, 50);
  ASSERT_EQ(doc.ElementCount, 8);
  const tgDPoint corner = Clicked(40, 30);
  bool fromCorner = false;
  for (int k = 4; k < 8; ++k) {
    const LineBody& l = doc.Elements[static_cast<std::size_t>(k)].Line;
    fromCorner = fromCorner || (l.X1 == corner.x && l.Y1 == corner.y) || (l.X2 == corner.x && l.Y2 == corner.y);
  }
  EXPECT_TRUE(fromCorner);
}

// The letter the help gives for トラップ ("T"), pressed with the pointer on
// the drawing: with the letter shortcuts off it says how to switch them on
// (at a step that takes nothing typed); switched on, it starts the command.
TEST_F(DimensionPicksWindow, TheHelpsLetterKeysWorkOnTheDrawingOrSayWhyNot) {
  NewDrawing();
  platform::ToolButton& kbd = Button("KbdShortCutButton");
  if (kbd.Down()) kbd.Click();
  ASSERT_FALSE(kbd.Down());
  StartCommand(kEditTab, "DeleteButton");
  const std::int32_t del = form().CurrentCommand;
  const ScreenPoint p = WorldToScreen(*ActiveDrawingWindow(), 30, 30);
  Surface().MouseMove(0, static_cast<int>(p.x), static_cast<int>(p.y));
  const std::size_t boxes = Boxes();
  Surface().KeyDown('T', 0);
  Surface().KeyPress('t');
  EXPECT_EQ(form().CurrentCommand, del);
  ASSERT_EQ(Boxes(), boxes + 1);
  EXPECT_NE(LastBox().find(Jp("ショートカット（F12）")), std::string::npos);
  kbd.Click();
  ASSERT_TRUE(kbd.Down());
  Surface().KeyDown('T', 0);
  Surface().KeyPress('t');
  EXPECT_EQ(form().CurrentCommand, Button("TrapButton").Tag());
  EXPECT_EQ(Prompt(), Jp("トラップ範囲１を入力して下さい"));
  EXPECT_EQ(Boxes(), boxes + 1);
}

// The pointer passes over a text lying across a line: the text is
// highlighted, then drawn again in its own colour, and the line under it
// keeps every pixel it had (only the text's own ink is cleared first).
TEST_F(CommandFeedbackWindow, AHighlightTakenFromATextLeavesTheLineUnderIt) {
  TMDIChild& doc = NewDrawing();
  TypedLine("0,10", "120,10");
  const int text = doc.AddText(doc.DefaultLinePen(), 10, 5, 0, 20, "ABCDEFGH", "", 0, 1);
  ASSERT_GE(text, 0);
  Surface().Repaint();
  platform::Canvas& canvas = *DrawingWindowOf(doc)->PaintBox1->GetCanvas();
  const platform::TColor background = canvas.GetPixel(2, Surface().Height() - 3);
  // The ink along the line where the text's box lies over it.
  auto lineInk = [&] {
    const ScreenPoint a = WorldToScreen(doc, 12, 10), b = WorldToScreen(doc, 88, 10);
    const int y = static_cast<int>(std::lround(a.y));
    int ink = 0;
    for (int x = static_cast<int>(std::lround(a.x)); x <= static_cast<int>(std::lround(b.x)); ++x)
      for (int dy = -1; dy <= 1; ++dy) ink += canvas.GetPixel(x, y + dy) != background ? 1 : 0;
    return ink;
  };
  const int before = lineInk();
  const ScreenPoint a = WorldToScreen(doc, 12, 10), b = WorldToScreen(doc, 88, 10);
  ASSERT_GT(before, std::lround(b.x - a.x) / 2) << "the line is drawn under the text";
  StartCommand(kEditTab, "DeleteButton");
  MoveTo(50, 22);
  ASSERT_EQ(doc.PickState, text) << "the text is highlighted";
  MoveTo(60, -60);
  ASSERT_NE(doc.PickState, text);
  EXPECT_EQ(lineInk(), before);
  EXPECT_FALSE(doc.IsDeleted(text));
}

}  // namespace
}  // namespace qz
