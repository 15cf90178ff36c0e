// Scripts through the real main window: the script tab's buttons load a
// script into the script editor and run it against the drawing; what it
// draws is one undo step, an error puts the caret on its line, and Stop or
// Esc end a script that loops or waits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "cam/cam_job.h"
#include "commands/contour/machining_side.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/actions.h"
#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/graphic_controls.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/recording_canvas.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "platform/text_editor_print.h"
#include "platform/tool_bar.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_input.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/editor_tab.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"
#include "shell/script/script_window.h"
#include "appstate/language_table.h"
#include "support/comma_locale.h"

namespace qz {
namespace {

using platform::Jp;

class ScriptWindow : public testing_support::ProgramWindowTest {
 protected:
  MainWindowControls& controls() { return *form().Controls; }
  platform::ToolButton& Button(const char* name) {
    platform::ToolButton* b = controls().Button(name);
    if (!b) b = dynamic_cast<platform::ToolButton*>(form().FindComponent(name));
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  TMDIChild& NewDrawing() {
    Button("FileNewButton").Click();
    TMDIChild* doc = ActiveDrawingWindow();
    EXPECT_NE(doc, nullptr);
    return *doc;
  }
  void ShowScriptTab() {
    platform::PageControl* tabs = controls().CommandPanel;
    for (int i = 0; i < tabs->PageCount(); ++i)
      if (tabs->Pages(i)->Name() == "ScriptTab") {
        ASSERT_TRUE(tabs->ClickTab(i));
      }
    ASSERT_EQ(tabs->ActivePage()->Name(), "ScriptTab");
  }
  // Load button, the open dialog answered with `path`.
  void Load(const std::string& path) {
    responder().QueueDialogText(path);
    Button("ScriptLoadButton").Click();
    ASSERT_NE(ScriptDlg, nullptr);
    EXPECT_EQ(ScriptDlg->Caption(), path);
  }
  std::string WriteScript(const std::string& name, const std::string& text) {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string RunStatus() { return ScriptDlg->StatusBar1->SimpleText(); }
  std::string MainPrompt() { return controls().StatusBar->Panels()[1]->Text(); }
  int Live(const TMDIChild& doc) {
    int n = 0;
    for (int i = 0; i < doc.ElementCount; ++i) n += doc.IsDeleted(i) ? 0 : 1;
    return n;
  }
  // The user acts once the program is ready for it: `ready` is asked on
  // every pass of the message loop (the idle update), `act` runs once.
  void WhenReady(std::function<bool()> ready, std::function<void()> act) {
    auto* list = new platform::ActionList(&form());
    auto* a = new platform::Action(&form());
    a->SetActionList(list);
    auto done = std::make_shared<bool>(false);
    a->OnUpdate = [=](platform::Component*) {
      if (*done || !ready()) return;
      *done = true;
      act();
    };
  }
  void Undo() {
    auto* a = dynamic_cast<platform::Action*>(form().FindComponent("AcUndo"));
    ASSERT_NE(a, nullptr);
    a->Execute();
  }
  // The script tab's edit action (F8) shows the editor; `use` is what the
  // user does in it before closing it.
  void InEditor(std::function<void(TScriptDlg&)> use) {
    responder().QueueModal([use](platform::Form& f) {
      auto& dlg = dynamic_cast<TScriptDlg&>(f);
      EXPECT_EQ(dlg.ActiveControl(), dlg.Edit) << "the editor has the focus when the window shows";
      use(dlg);
      return platform::mrCancel;
    });
    auto* edit = dynamic_cast<platform::Action*>(form().FindComponent("AcScriptEdit"));
    ASSERT_NE(edit, nullptr);
    edit->Execute();
  }
  // A key pressed in the script editor.
  static void Key(TScriptDlg& dlg, std::uint16_t key, platform::ShiftState shift = 0) { dlg.Edit->KeyDown(key, shift); }
  static platform::MenuItem& Item(TScriptDlg& dlg, const char* name) {
    auto* m = dynamic_cast<platform::MenuItem*>(dlg.FindComponent(name));
    EXPECT_NE(m, nullptr) << name;
    return *m;
  }
};

// A script edited and not saved is offered for saving when the program
// closes (File > 終了), as the drawings are: Cancel keeps the program and
// the script, Yes writes it to its file first.
TEST_F(ScriptWindow, ClosingTheProgramOffersAnEditedScriptForSaving) {
  const std::string path = WriteScript("flange.pas", "begin end.\r\n");
  ShowScriptTab();
  Load(path);
  InEditor([](TScriptDlg& dlg) {
    dlg.Edit->SetSelStart(0);
    dlg.Edit->Type("{ edited } ");
  });
  ASSERT_TRUE(ScriptDlg->Edit->Modified());
  auto* exit = dynamic_cast<platform::MenuItem*>(form().FindComponent("FileExitItem"));
  ASSERT_NE(exit, nullptr);
  responder().Reset();
  responder().QueueAnswer(platform::IDCANCEL);
  exit->Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(path), std::string::npos) << "the question names the script";
  EXPECT_FALSE(platform::Application::Terminated());
  responder().Reset();
  responder().QueueAnswer(platform::IDYES);
  exit->Click();
  EXPECT_TRUE(platform::Application::Terminated());
  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "{ edited } begin end.\r\n");
}

TEST_F(ScriptWindow, TheBoltCircleScriptDrawsItsHolesAsOneUndoStep) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(Path("Script/BoltCircle.pas"));
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_EQ(responder().file_dialogs[0].default_ext, "PAS");
  controls().StatusBar->Panels()[0]->SetText("before");
  Button("ScriptRunButton").Click();
  EXPECT_EQ(RunStatus(), "Normal End");
  EXPECT_EQ(controls().StatusBar->Panels()[0]->Text(), "before");
  EXPECT_FALSE(Button("ScriptRunButton").Down());
  // The pitch circle, then per hole two centre lines and the hole.
  ASSERT_EQ(doc.ElementCount, 1 + 6 * 3);
  EXPECT_NEAR(doc.Elements[0].Arc.R, 50, 1e-9);
  EXPECT_EQ(doc.Elements[0].LineType, 3);
  int holes = 0;
  for (int i = 1; i < doc.ElementCount; ++i) {
    const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
    if (e.Kind != EK_CIRCLE) continue;
    ++holes;
    EXPECT_NEAR(std::hypot(e.Arc.Cx, e.Arc.Cy), 50, 1e-9);
    EXPECT_NEAR(e.Arc.R, 5, 1e-9);
    EXPECT_EQ(e.LineType, 0);
  }
  EXPECT_EQ(holes, 6);
  Undo();
  EXPECT_EQ(Live(doc), 0) << "one undo takes back the whole run";
  // F8 on the script tab shows the editor with the script.
  auto* edit = dynamic_cast<platform::Action*>(form().FindComponent("AcScriptEdit"));
  ASSERT_NE(edit, nullptr);
  responder().modal_forms.clear();
  edit->Execute();
  ASSERT_EQ(responder().modal_forms.size(), 1u);
  EXPECT_EQ(responder().modal_forms[0], "ScriptDlg");
  EXPECT_NE(ScriptDlg->Edit->AllText().find("program BoltCircle;"), std::string::npos);
}

TEST_F(ScriptWindow, TheStarScriptDrawsAClosedOutline) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(Path("Script/StarGear.pas"));
  Button("ScriptRunButton").Click();
  EXPECT_EQ(RunStatus(), "Normal End");
  ASSERT_EQ(doc.ElementCount, 25);
  for (int i = 0; i < 24; ++i) {
    const LineBody& a = doc.Elements[static_cast<std::size_t>(i)].Line;
    const LineBody& b = doc.Elements[static_cast<std::size_t>((i + 1) % 24)].Line;
    EXPECT_NEAR(a.X2, b.X1, 1e-9) << i;
    EXPECT_NEAR(a.Y2, b.Y1, 1e-9) << i;
    EXPECT_NEAR(std::hypot(a.X1, a.Y1), i % 2 == 0 ? 50 : 40, 1e-9) << i;
  }
  EXPECT_EQ(doc.Elements[24].Kind, EK_POINT);
}

TEST_F(ScriptWindow, TheHoleListScriptWritesNcTextIntoTheEditorTab) {
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 30, 10, 4, 1);
  doc.AddCircle(1, 0, 1, 10, 10, 2.5, 1);
  doc.AddCircle(1, 0, 1, 20, 10, 2.5, 1);
  ShowScriptTab();
  Load(Path("Script/HoleList.pas"));
  Button("ScriptRunButton").Click();
  EXPECT_EQ(RunStatus(), "Normal End");
  const std::vector<std::string> want = {"%",
                                         "O0001",
                                         "(HOLES 3)",
                                         "G90 G54 G00 X0.0 Y0.0",
                                         "(DIA 5.0)",
                                         "G98 G81 X10.0 Y10.0 Z-5.0 R2.0 F100",
                                         "X20.0 Y10.0",
                                         "G80",
                                         "(DIA 8.0)",
                                         "G98 G81 X30.0 Y10.0 Z-5.0 R2.0 F100",
                                         "G80",
                                         "M30",
                                         "%"};
  EXPECT_EQ(EditorOf(form())->Lines(), want);
  EXPECT_EQ(EditorStatusText(form()), "HOLELIST.NC");
  EXPECT_EQ(form().ToolPanelTabs->ActivePage()->Name(), "EditorTab");
  EXPECT_EQ(doc.UndoStepNo, 0) << "a run that adds nothing opens no undo step";
}

// The NC text a script writes keeps its decimal point under a comma locale.
TEST_F(ScriptWindow, TheHoleListScriptWritesTheSameNcTextUnderACommaLocale) {
  const qz::testing::CommaLocale comma;
  QZ_NEED_COMMA_LOCALE(comma);
  TMDIChild& doc = NewDrawing();
  doc.AddCircle(1, 0, 1, 30, 10, 4, 1);
  doc.AddCircle(1, 0, 1, 10.5, 10, 2.5, 1);
  ShowScriptTab();
  Load(Path("Script/HoleList.pas"));
  Button("ScriptRunButton").Click();
  EXPECT_EQ(RunStatus(), "Normal End");
  const std::vector<std::string> want = {"%",
                                         "O0001",
                                         "(HOLES 2)",
                                         "G90 G54 G00 X0.0 Y0.0",
                                         "(DIA 5.0)",
                                         "G98 G81 X10.5 Y10.0 Z-5.0 R2.0 F100",
                                         "G80",
                                         "(DIA 8.0)",
                                         "G98 G81 X30.0 Y10.0 Z-5.0 R2.0 F100",
                                         "G80",
                                         "M30",
                                         "%"};
  EXPECT_EQ(EditorOf(form())->Lines(), want);
}

// A pipe chosen as a script is said to be no file, not a missing one.
TEST_F(ScriptWindow, APipeIsRefusedAsNoFile) {
  NewDrawing();
  ShowScriptTab();
  const std::string pipe = Path("pipe.pas");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  responder().shown.clear();
  responder().QueueDialogText(pipe);
  Button("ScriptLoadButton").Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  const std::string& told = responder().shown[0].text;
  EXPECT_NE(told.find(pipe), std::string::npos);
  EXPECT_EQ(told.find("Not Found"), std::string::npos) << told;
  EXPECT_NE(told.find(platform::Jp("ファイルではないため読み込めません。")), std::string::npos) << told;

  // A missing one is said to be missing, in the program's language (before:
  // "<path> Not Found").
  responder().shown.clear();
  responder().QueueDialogText(Path("gone.pas"));
  Button("ScriptLoadButton").Click();
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(&form(), 0xF12222) + "\n" + Path("gone.pas"));
}

TEST_F(ScriptWindow, AnErrorPutsTheCaretOnItsLineAndShowsTheEditor) {
  NewDrawing();
  ShowScriptTab();
  Load(WriteScript("broken.pas", "program Broken;\r\nbegin\r\n  Line(0, 0, 10, 0);\r\n  undefined := 3;\r\nend.\r\n"));
  responder().modal_forms.clear();
  const int beeps = responder().beeps;
  Button("ScriptRunButton").Click();
  EXPECT_EQ(ScriptDlg->Edit->CaretY(), 4);
  const std::string status = RunStatus();
  ASSERT_GT(status.size(), 1u);
  EXPECT_EQ(status[0], ' ');
  EXPECT_EQ(status.find("Normal End"), std::string::npos);
  // The line and column lead the text, so a long text cannot hide them.
  EXPECT_EQ(status.rfind(" 4" + GetLangText(&form(), 0xF11700) + " 3" + GetLangText(&form(), 0xF11710) + "  ", 0), 0u)
      << status;
  EXPECT_GT(responder().beeps, beeps);
  ASSERT_EQ(responder().modal_forms.size(), 1u);
  EXPECT_EQ(responder().modal_forms[0], "ScriptDlg");
}

TEST_F(ScriptWindow, StopEndsAnEndlessLoop) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(WriteScript("loop.pas", "program Loop;\r\nvar i: integer;\r\nbegin\r\n  i := 0;\r\n"
                                "  Line(0, 0, 10, 10);\r\n  while true do i := i + 1;\r\nend.\r\n"));
  // The user clicks Stop once the script has drawn its line, the last
  // statement before the loop, so the stop always lands in the loop.
  bool runningWhenStopped = false;
  WhenReady([&] { return ScriptDlg->Running() && Live(doc) == 1; },
            [&] {
              runningWhenStopped = Button("ScriptRunButton").Down();
              Button("ScriptStopButton").Click();
            });
  Button("ScriptRunButton").Click();
  EXPECT_TRUE(runningWhenStopped);
  EXPECT_EQ(RunStatus(), "The Stop By a User");
  // The main window's prompt line says so, with the line the loop was on.
  EXPECT_EQ(MainPrompt().rfind(Jp("スクリプトを停止しました (6行 "), 0), 0u) << MainPrompt();
  EXPECT_FALSE(ScriptDlg->Running());
  EXPECT_FALSE(Button("ScriptRunButton").Down());
  EXPECT_EQ(Live(doc), 1) << "the drawing keeps what the script drew";
  Undo();
  EXPECT_EQ(Live(doc), 0);
}

// Ctrl+Z (and redo) while a script waits for a typed value is refused with
// a word: the script's changes stay one step, which one undo takes back
// whole after the run (the wait's undo split it and left the rest beyond
// undo).
TEST_F(ScriptWindow, UndoWhileAScriptWaitsKeepsTheScriptsStepWhole) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  // A step before the script's, so that undo has something to take.
  Load(WriteScript("first.pas", "program First;\r\nbegin\r\n  Point(5, 5);\r\nend.\r\n"));
  Button("ScriptRunButton").Click();
  ASSERT_EQ(Live(doc), 1);
  Load(WriteScript("wait.pas", "program Wait;\r\nvar v: Double;\r\nbegin\r\n  Point(1, 1);\r\n"
                               "  Point(2, 2);\r\n  if GetReal(v) then Point(v, 3);\r\nend.\r\n"));
  int liveAfterUndo = -1, beeps = 0;
  std::string said;
  WhenReady([&] { return ScriptDlg->Running() && Live(doc) == 3 && doc.InputState == -1; },
            [&] {
              beeps = responder().beeps;
              Undo();
              auto* redo = dynamic_cast<platform::Action*>(form().FindComponent("AcRedo"));
              if (redo) redo->Execute();
              liveAfterUndo = Live(doc);
              beeps = responder().beeps - beeps;
              said = MainPrompt();
              Button("ScriptStopButton").Click();
            });
  Button("ScriptRunButton").Click();
  EXPECT_EQ(liveAfterUndo, 3) << "nothing was taken back while the script waited";
  EXPECT_GE(beeps, 1);
  EXPECT_EQ(said, Jp("スクリプトの実行中は元に戻す・やり直しはできません。"));
  ASSERT_FALSE(ScriptDlg->Running());
  EXPECT_EQ(Live(doc), 3);
  Undo();
  EXPECT_EQ(Live(doc), 1) << "one undo takes the whole run back";
  Undo();
  EXPECT_EQ(Live(doc), 0);
}

// In a CUT job the searches that cut nothing (a script's contour function,
// contour copy, the trap) take the side the job's buttons give (they took
// the left whatever cutToRightButton said), as in a MILL job.
TEST_F(ScriptWindow, SearchesInACutJobFollowTheJobsSideButtons) {
  NewDrawing();
  Button("cutGoButton").Click();
  ASSERT_EQ(CamJob().CamMode, 1);
  EXPECT_EQ(MachiningSearchSide(false), PickedSide::kLeft);
  Button("cutToRightButton").Click();
  EXPECT_EQ(MachiningSearchSide(false), PickedSide::kRight);
  EXPECT_EQ(MachiningSearchSide(true), PickedSide::kLeft) << "a command that forces the left keeps it";
  Button("cutToLeftButton").Click();
  EXPECT_EQ(MachiningSearchSide(false), PickedSide::kLeft);
  CamJob() = CamJobState{};
  EXPECT_EQ(MachiningSearchSide(false), PickedSide::kLeft) << "outside a job: the left";
}

TEST_F(ScriptWindow, EditWhileAScriptRunsStopsItAndShowsTheEditor) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(WriteScript("spin.pas", "program Spin;\r\nbegin\r\n  Point(1, 1);\r\n  while true do;\r\nend.\r\n"));
  bool stopAsked = false;
  WhenReady([&] { return ScriptDlg->Running() && Live(doc) == 1; },
            [&] {
              responder().modal_forms.clear();
              auto* edit = dynamic_cast<platform::Action*>(form().FindComponent("AcScriptEdit"));
              ASSERT_NE(edit, nullptr);
              edit->Execute();  // F8 on the script tab
              stopAsked = doc.InputState == 255;
            });
  Button("ScriptRunButton").Click();
  EXPECT_TRUE(stopAsked) << "the stop is asked before the editor shows";
  EXPECT_EQ(RunStatus(), "The Stop By a User");
  ASSERT_EQ(responder().modal_forms.size(), 1u);
  EXPECT_EQ(responder().modal_forms[0], "ScriptDlg");
  EXPECT_EQ(Live(doc), 1);
}

TEST_F(ScriptWindow, WhileAScriptRunsTheDrawingStaysOpenAndTheTabsStay) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(WriteScript("busy.pas", "program Busy;\r\nbegin\r\n  Point(1, 1);\r\n  while true do Delay(1);\r\nend.\r\n"));
  bool tabChanged = true, closed = true;
  std::string closeMessage;
  int beepsBefore = 0, beepsAfter = 0;
  WhenReady([&] { return ScriptDlg->Running() && Live(doc) == 1; },
            [&] {
              beepsBefore = responder().beeps;
              platform::PageControl* tabs = controls().CommandPanel;
              tabChanged = tabs->ClickTab(0) || tabs->ActivePage()->Name() != "ScriptTab";
              const std::size_t shown = responder().shown.size();
              DrawingWindowOf(doc)->Close();
              closed = ActiveDrawingWindow() != &doc;
              if (responder().shown.size() > shown) closeMessage = responder().shown.back().text;
              // F9 while the script runs starts no second run.
              auto* run = dynamic_cast<platform::Action*>(form().FindComponent("AcScriptRun"));
              if (run) run->Execute();
              beepsAfter = responder().beeps;
              Button("ScriptStopButton").Click();
            });
  Button("ScriptRunButton").Click();
  EXPECT_FALSE(tabChanged) << "the command tab stays while a script runs";
  EXPECT_FALSE(closed) << "the drawing window refuses to close";
  EXPECT_EQ(closeMessage, Jp("スクリプト実行中です。"));
  EXPECT_EQ(beepsAfter - beepsBefore, 3) << "the tab, the close and F9 each beep";
  EXPECT_EQ(RunStatus(), "The Stop By a User");
  EXPECT_EQ(Live(doc), 1);
  ASSERT_TRUE(controls().CommandPanel->ClickTab(0)) << "after the run the tabs change again";
}

TEST_F(ScriptWindow, AttributeSelectorsPressTheMainWindowsButtons) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  struct Case {
    const char* Calls;
    std::vector<const char*> Down;
    const char* TextSize;  // the text-size box afterwards
  };
  const Case cases[] = {
      {"PenNo(3); LineType(2); LineWidth(3); SetTextSize(3.14159);", {"Pen2Button", "DotButton", "Dot3Button"},
       "3.1415"},
      {"PenNo(0); LineType(9); LineWidth(0); SetTextSize(1000);", {"AutoPenButton", "SolidButton", "Dot1Button"},
       "3.1415"},
      {"Color(16); LineType(6); PenNo(17); SetTextSize(0.1);", {"Pen15Button", "TempLineButton"}, "0.1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Calls);
    Load(WriteScript("attr" + std::to_string(n++) + ".pas",
                     std::string("program Attr;\r\nbegin\r\n  ") + c.Calls + "\r\n  Line(0, 0, 10, 0);\r\nend.\r\n"));
    Button("ScriptRunButton").Click();
    EXPECT_EQ(RunStatus(), "Normal End");
    for (const char* b : c.Down) EXPECT_TRUE(Button(b).Down()) << b;
    EXPECT_EQ(controls().TextSizeCombo->Text(), c.TextSize);
  }
  // The line of the last run has the attributes the script chose.
  const tgDrawBase& last = doc.Elements[static_cast<std::size_t>(doc.ElementCount - 1)];
  EXPECT_EQ(last.LineType, 6);
  EXPECT_EQ(last.Color, 15);
}

TEST_F(ScriptWindow, WaitingFunctionsTakeTheUsersClicksInTheDrawing) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 0, 0, 100, 0, 1);
  doc.AddArc(1, 0, 1, 50, 50, 20, 0, M_PI / 2, 1);
  ShowScriptTab();
  Load(WriteScript("picks.pas",
                   "program Picks;\r\nvar k, ty: integer;\r\n  d1, d2, d3, d4, d5, x1, y1, x2, y2, v: double;\r\n"
                   "begin\r\n  InitEditor('PICKS');\r\n"
                   "  k := GetLineInfo(x1, y1, x2, y2);\r\n"
                   "  Writeln(IntToStr(k) + ' ' + FloatToStr(x1) + ' ' + FloatToStr(x2));\r\n"
                   "  d5 := -7;\r\n  k := Hit(ty, d1, d2, d3, d4, d5);\r\n"
                   "  Writeln(IntToStr(k) + ' ' + IntToStr(ty) + ' ' + FloatToStr(d3) + ' ' + FloatToStr(d4) + ' ' + "
                   "FloatToStr(d5));\r\n"
                   "  if GetPos(x1, y1) then Writeln(FloatToStr(x1) + ',' + FloatToStr(y1));\r\n"
                   "  if GetReal(v) then Writeln(FloatToStr(v));\r\nend.\r\n"));
  platform::Control& surface = *DrawingWindowOf(doc)->PaintBox1;
  auto clickAt = [&](double x, double y) {
    const ScreenPoint p = WorldToScreen(doc, x, y);
    const int px = static_cast<int>(std::lround(p.x)), py = static_cast<int>(std::lround(p.y));
    surface.MouseMove(0, px - 1, py);
    surface.MouseMove(0, px, py);
    surface.MouseDown(platform::MouseButton::mbLeft, 0, px, py);
    surface.MouseUp(platform::MouseButton::mbLeft, 0, px, py);
  };
  auto waiting = [&](std::uint32_t mask) {
    return ScriptDlg->Running() && doc.InputState == -1 && doc.PickMask == mask;
  };
  int beeps = 0;
  WhenReady([&] { return waiting(PM_LINE); }, [&] { clickAt(50, 0); });  // GetLineInfo: the line
  WhenReady([&] { return waiting(PM_ALL_CLASSES); },
            [&] { clickAt(50 + 20 * std::cos(M_PI / 4), 50 + 20 * std::sin(M_PI / 4)); });  // Hit: the arc
  // GetPos with the automatic point snap off: the line is picked near its
  // second end, which is the point.
  bool autoPointWasDown = false;
  WhenReady([&] { return waiting(PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_SYMBOL | PM_ELLIPSE); },
            [&] {
              autoPointWasDown = Button("AutoPointButton").Down();
              if (autoPointWasDown) Button("AutoPointButton").Click();
              clickAt(90, 0);
            });
  WhenReady([&] { return waiting(0) && doc.InputFlags == IF_NUMBER; },
            [&] {
              beeps = responder().beeps;
              clickAt(20, 20);  // GetReal cannot use a click
            });
  WhenReady([&] { return waiting(0) && doc.InputFlags == IF_NUMBER && responder().beeps == beeps + 1; },
            [&] {
              controls().InputComboBox->SetText("2.5");
              controls().InputComboBox->KeyDown(platform::VK_RETURN, 0);
            });
  Button("ScriptRunButton").Click();
  EXPECT_EQ(RunStatus(), "Normal End");
  EXPECT_EQ(responder().beeps, beeps + 1) << "the click GetReal could not use beeped once";
  EXPECT_EQ(EditorOf(form())->Lines(),
            (std::vector<std::string>{"0 0 100", "1 3 20 0 90", "100,0", "2.5"}));
  EXPECT_TRUE(autoPointWasDown);
}

TEST_F(ScriptWindow, AClickBeforeTheScriptAsksIsNoAnswerToItsPick) {
  TMDIChild& doc = NewDrawing();
  doc.AddLine(1, 0, 1, 0, 0, 100, 0, 1);
  doc.AddLine(1, 0, 1, 0, 50, 100, 50, 1);
  ShowScriptTab();
  Load(WriteScript("early.pas", "program Early;\r\nvar i, j: integer;\r\n  x1, y1, x2, y2: double;\r\nbegin\r\n"
                                "  InitEditor('EARLY');\r\n  for i := 1 to 1000000 do j := j + 1;\r\n"
                                "  if GetLineInfo(x1, y1, x2, y2) >= 0 then Writeln(FloatToStr(y1));\r\nend.\r\n"));
  platform::Control& surface = *DrawingWindowOf(doc)->PaintBox1;
  auto clickAt = [&](double x, double y) {
    const ScreenPoint p = WorldToScreen(doc, x, y);
    const int px = static_cast<int>(std::lround(p.x)), py = static_cast<int>(std::lround(p.y));
    surface.MouseMove(0, px - 1, py);
    surface.MouseMove(0, px, py);
    surface.MouseDown(platform::MouseButton::mbLeft, 0, px, py);
    surface.MouseUp(platform::MouseButton::mbLeft, 0, px, py);
  };
  // While the script counts (waiting for nothing: the input word is 0) the
  // user clicks the first line; later the script asks for a line and the
  // user clicks the second. Only that click answers.
  bool clickedEarly = false;
  int earlyWord = 0;
  WhenReady([&] { return ScriptDlg->Running() && doc.InputState == 0 && doc.PickMask != PM_LINE; },
            [&] {
              clickedEarly = true;
              clickAt(50, 0);
              earlyWord = doc.InputState;
            });
  bool asked = false;
  WhenReady([&] { return ScriptDlg->Running() && doc.InputState == -1 && doc.PickMask == PM_LINE; },
            [&] {
              asked = true;
              clickAt(50, 50);
            });
  Button("ScriptRunButton").Click();
  EXPECT_TRUE(clickedEarly) << "the run waits for nothing while it counts";
  EXPECT_TRUE(earlyWord >= 2 && earlyWord <= 4) << earlyWord << ": the window took the early click as the script's input";
  EXPECT_TRUE(asked);
  EXPECT_EQ(RunStatus(), "Normal End");
  EXPECT_EQ(EditorOf(form())->Lines(), (std::vector<std::string>{"50"}));
}

TEST_F(ScriptWindow, AWaitingScriptTakesATypedPointAndEscStopsIt) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(WriteScript("pick.pas", "program Pick;\r\nvar x, y: double;\r\nbegin\r\n"
                                "  if GetPos(x, y) then Point(x, y);\r\n"
                                "  if GetPos(x, y) then Point(x, y);\r\n  Line(0, 0, 1, 1);\r\nend.\r\n"));
  // While the script waits for a point the user types one; while it waits
  // again the user presses Esc in the drawing window.
  auto waiting = [&](int drawn) { return doc.InputState == -1 && doc.PickMask == (PM_POINT | PM_LINE | PM_CIRCLE | PM_ARC | PM_SYMBOL | PM_ELLIPSE) && doc.ElementCount == drawn; };
  WhenReady([&] { return waiting(0); },
            [&] {
              controls().InputComboBox->SetText("10,20");
              controls().InputComboBox->KeyDown(platform::VK_RETURN, 0);
            });
  WhenReady([&] { return waiting(1); },
            [&] { DrawingWindowOf(doc)->Input().KeyDown(platform::VK_ESCAPE, 0); });
  Button("ScriptRunButton").Click();
  EXPECT_EQ(RunStatus(), "The Stop By a User");
  // No prompt of the waiting script is left: the prompt line says where
  // the script stopped (the second GetPos gave up, and the statement of
  // line 6 did not run).
  EXPECT_EQ(MainPrompt(), Jp("スクリプトを停止しました (6行 3列)"));
  ASSERT_EQ(doc.ElementCount, 1);
  EXPECT_EQ(doc.Elements[0].Kind, EK_POINT);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Point.X, 10);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Point.Y, 20);
}

TEST_F(ScriptWindow, TheEditorFindsReplacesAndFindsAgainThroughItsKeys) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(WriteScript("find.pas", "program Find;\r\nbegin\r\n  Line(0, 0, 10, 0);\r\n  Line(0, 5, 10, 5);\r\n"
                                "  Point(10, 10);\r\nend.\r\n"));
  int beeps = 0;
  InEditor([&](TScriptDlg& dlg) {
    platform::TextEditor& ed = *dlg.Edit;
    ed.SetSelStart(0);
    beeps = responder().beeps;
    Key(dlg, platform::VK_F3);
    EXPECT_EQ(responder().beeps, beeps + 1) << "find again with no find text only beeps";
    Key(dlg, 'F', platform::ssCtrl);
    ASSERT_TRUE(dlg.FindDialog->Showing());
    dlg.FindDialog->FindText = "line";
    dlg.FindDialog->Options = platform::frDown;
    dlg.FindDialog->PressFind();
    EXPECT_EQ(ed.SelText(), "Line");
    EXPECT_EQ(ed.CaretY(), 3);
    Key(dlg, platform::VK_F3);
    EXPECT_EQ(ed.CaretY(), 4) << "F3 goes on with the find dialog's text";
    beeps = responder().beeps;
    dlg.FindDialog->Options = platform::frDown | platform::frMatchCase;
    dlg.FindDialog->PressFind();
    EXPECT_EQ(responder().beeps, beeps + 1) << "no lower-case line below the caret";
    dlg.FindDialog->Options = platform::frMatchCase | platform::frWholeWord;  // upwards
    dlg.FindDialog->FindText = "Line";
    dlg.FindDialog->PressFind();
    EXPECT_EQ(ed.CaretY(), 3) << "upwards from the second Line";

    // Ctrl+R: every 10 becomes 25, from the top.
    ed.SetSelStart(0);
    Key(dlg, 'R', platform::ssCtrl);
    ASSERT_TRUE(dlg.ReplaceDialog->Showing());
    dlg.ReplaceDialog->FindText = "10";
    dlg.ReplaceDialog->ReplaceText = "25";
    dlg.ReplaceDialog->Options = platform::frDown;
    dlg.ReplaceDialog->PressFind();
    EXPECT_EQ(ed.SelText(), "10");
    dlg.ReplaceDialog->PressReplace(true);
    EXPECT_FALSE(dlg.ReplaceDialog->Showing()) << "replace all closes the dialog";
    EXPECT_EQ(ed.AllText().find("10"), std::string::npos);
    beeps = responder().beeps;
    dlg.ReplaceDialog->Execute();
    dlg.ReplaceDialog->FindText.clear();
    dlg.ReplaceDialog->PressReplace(false);
    EXPECT_EQ(responder().beeps, beeps + 1) << "an empty find text only beeps";
    dlg.ReplaceDialog->CloseDialog();
    dlg.FindDialog->CloseDialog();
  });
  EXPECT_TRUE(ScriptDlg->Edit->Modified());
  // The replaced script runs with its new numbers.
  Button("ScriptRunButton").Click();
  EXPECT_EQ(RunStatus(), "Normal End");
  ASSERT_EQ(doc.ElementCount, 3);
  EXPECT_DOUBLE_EQ(doc.Elements[0].Line.X2, 25);
  EXPECT_DOUBLE_EQ(doc.Elements[1].Line.X2, 25);
  EXPECT_DOUBLE_EQ(doc.Elements[2].Point.Y, 25);
  // The menu items show the language file's captions and the keys.
  EXPECT_EQ(Item(*ScriptDlg, "FindItem").Caption(), Jp("検索(&F)"));
  EXPECT_EQ(Item(*ScriptDlg, "ReplaceItem").GetShortCut(), platform::scCtrl | 'R');
  EXPECT_EQ(Item(*ScriptDlg, "RedoItem").GetShortCut(), platform::scCtrl | 'A');
}

// Tight loops run from the script tab (the host's hook between statements,
// pumping the messages while they run) draw what the same sums give here.
TEST_F(ScriptWindow, TightLoopsDrawWhatTheirSumsGive) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(WriteScript("loops.pas",
                   "program Loops;\n"
                   "type TRec = record Count, Other: Integer; end;\n"
                   "var i, n, m: Integer; x: Double; r: TRec;\n"
                   "function F(k: Integer): Integer; begin Result := k mod 7; end;\n"
                   "begin\n"
                   "  n := 0; i := 0;\n"
                   "  repeat n := n + F(i); i := i + 1; until i >= 300000;\n"
                   "  m := 0; i := 1;\n"
                   "  while i <= 300000 do begin m := (m + i * 3 - 1) mod 1000003; i := i + 1; end;\n"
                   "  x := 0; for i := 1 to 300000 do x := x * 0.5 + i / 4;\n"
                   "  r.Count := 0; for i := 1 to 300000 do r.Count := r.Count + i mod 3;\n"
                   "  Line(0, 0, n, m);\n"
                   "  Line(0, 0, x, r.Count);\n"
                   "end.\n"));
  Button("ScriptRunButton").Click();
  EXPECT_EQ(RunStatus(), "Normal End");
  long long n = 0, m = 0, count = 0;
  double x = 0;
  for (long long i = 0; i < 300000; ++i) n += i % 7;
  for (long long i = 1; i <= 300000; ++i) m = (m + i * 3 - 1) % 1000003;
  for (int i = 1; i <= 300000; ++i) x = x * 0.5 + i / 4.0;
  for (long long i = 1; i <= 300000; ++i) count += i % 3;
  ASSERT_EQ(doc.ElementCount, 2);
  EXPECT_EQ(doc.Elements[0].Line.X2, static_cast<double>(n));
  EXPECT_EQ(doc.Elements[0].Line.Y2, static_cast<double>(m));
  EXPECT_NEAR(doc.Elements[1].Line.X2, x, 1e-9 * x);
  EXPECT_EQ(doc.Elements[1].Line.Y2, static_cast<double>(count));
}

TEST_F(ScriptWindow, SaveSaveAsAndOpenKeepTheUsersText) {
  ShowScriptTab();
  // Ctrl+S right after start-up writes noname.pas into the current folder.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  InEditor([&](TScriptDlg& dlg) {
    dlg.Edit->Type("program A;");
    Key(dlg, 'S', platform::ssCtrl);
  });
  std::filesystem::current_path(here);
  std::ifstream saved(Path("noname.pas"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.substr(0, 10), "program A;");
  EXPECT_FALSE(ScriptDlg->Edit->Modified());

  const std::string other = WriteScript("other.pas", "old");
  InEditor([&](TScriptDlg& dlg) {
    dlg.Edit->Type(" begin end.");
    // Save As cancelled writes nothing; to an existing file it asks, and
    // Cancel there writes nothing either.
    responder().QueueDialogCancel();
    Item(dlg, "SaveAsItem").Click();
    responder().QueueDialogText(other);
    responder().QueueAnswer(platform::IDCANCEL);
    Item(dlg, "SaveAsItem").Click();
    EXPECT_EQ(dlg.Caption(), "noname.pas");
    // OK overwrites it and names the window after it.
    responder().QueueDialogText(other);
    responder().QueueAnswer(platform::IDOK);
    Item(dlg, "SaveAsItem").Click();
    EXPECT_EQ(dlg.Caption(), other);
    // A modified text is not thrown away by Open without the user's OK.
    dlg.Edit->Type("!");
    responder().QueueAnswer(platform::IDCANCEL);
    const std::size_t dialogs = responder().file_dialogs.size();
    Item(dlg, "FileOpenItem").Click();
    EXPECT_EQ(responder().file_dialogs.size(), dialogs) << "Cancel asks for no file";
    EXPECT_TRUE(dlg.Edit->Modified());
  });
  std::ifstream overwritten(other, std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(overwritten)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written.substr(0, 21), "program A; begin end.");
  ASSERT_GE(responder().shown.size(), 2u);
  EXPECT_NE(responder().shown[responder().shown.size() - 2].text.find(Jp("上書きしますか？")), std::string::npos);
  EXPECT_NE(responder().shown.back().text.find(Jp("変更されていますが閉じますか？")), std::string::npos);
}

// After an error the editor shows the error line in the middle of its view,
// the lines that lead to it above it (it was scrolled to the top line), and
// Ctrl+Y redoes as Ctrl+A does.
TEST_F(ScriptWindow, AnErrorLineIsCentredAndCtrlYRedoes) {
  NewDrawing();
  ShowScriptTab();
  std::string text = "program Lines;\r\nbegin\r\n";
  for (int i = 0; i < 80; ++i) text += i == 57 ? "  Point(0, );\r\n" : "  Point(0, 0);\r\n";
  Load(WriteScript("error.pas", text + "end.\r\n"));
  responder().QueueModal([](platform::Form&) { return platform::mrCancel; });  // the editor shown again
  Button("ScriptRunButton").Click();
  platform::TextEditor& ed = *ScriptDlg->Edit;
  const int errorLine = ed.CaretY();
  EXPECT_EQ(errorLine, 60);
  const int shown = ed.LinesInWindow();
  ASSERT_GT(shown, 4);
  EXPECT_NEAR(ed.TopLine() + shown / 2, errorLine, 1) << "top " << ed.TopLine() << " of " << shown << " lines";
  InEditor([&](TScriptDlg& dlg) {
    dlg.Edit->SetSelStart(0);
    dlg.Edit->Type("{x}");
    Key(dlg, 'Z', platform::ssCtrl);
    EXPECT_EQ(dlg.Edit->AllText().rfind("{x}", 0), std::string::npos);
    Key(dlg, 'Y', platform::ssCtrl);
    EXPECT_EQ(dlg.Edit->AllText().rfind("{x}", 0), 0u) << "Ctrl+Y redoes";
  });
}

TEST_F(ScriptWindow, PrintGivesTheScriptToThePrinterUnderItsFileName) {
  NewDrawing();
  ShowScriptTab();
  std::string longScript = "program Long;\r\nbegin\r\n";
  for (int i = 0; i < 150; ++i) longScript += "  Point(" + std::to_string(i) + ", 0);\r\n";
  longScript += "end.\r\n";
  const std::string path = WriteScript("long.pas", longScript);
  Load(path);
  platform::RecordingCanvas paper;
  InEditor([&](TScriptDlg& dlg) {
    responder().QueueDialogCancel();
    Item(dlg, "PrintItem").Click();
    EXPECT_TRUE(responder().print_jobs.empty()) << "a cancelled print dialog prints nothing";
    responder().print_canvas = &paper;
    responder().QueueDialog(platform::DialogAnswer{});
    Item(dlg, "PrintItem").Click();
    responder().print_canvas = nullptr;
  });
  ASSERT_EQ(responder().print_jobs.size(), 1u);
  EXPECT_EQ(responder().print_jobs[0].first, path);
  EXPECT_GE(responder().print_jobs[0].second, 2) << "150 lines do not fit on one A4 page";
  const std::string printed = paper.Text();
  EXPECT_NE(printed.find("program Long;"), std::string::npos);
  EXPECT_NE(printed.find("Point(149, 0);"), std::string::npos) << "the last page too";
  // The editor tab's printing still prints the editor tab.
  EXPECT_EQ(dynamic_cast<platform::TextEditorPrint*>(FindMainComponent(form(), "SynEditPrint"))->Editor, nullptr);
}

TEST_F(ScriptWindow, ThePopupMenuEditsAndTheWheelScrollsOneLine) {
  NewDrawing();
  ShowScriptTab();
  std::string text = "program Lines;\r\nbegin\r\n";
  for (int i = 0; i < 100; ++i) text += "  Point(0, 0);\r\n";
  Load(WriteScript("lines.pas", text + "end.\r\n"));
  platform::Clipboard().SetText("");
  InEditor([&](TScriptDlg& dlg) {
    platform::TextEditor& ed = *dlg.Edit;
    const std::string all = ed.AllText();
    ed.MouseDown(platform::MouseButton::mbRight, 0, 10, 10);
    EXPECT_EQ(dlg.PopupMenu->PopupCount(), 1) << "the right button shows the pop-up menu";
    Item(dlg, "PopSelectAllItem").Click();
    EXPECT_EQ(ed.SelText(), all);
    Item(dlg, "PopCopyItem").Click();
    EXPECT_EQ(platform::Clipboard().Text(), all);
    Item(dlg, "PopCutItem").Click();
    EXPECT_TRUE(ed.AllText().empty());
    Item(dlg, "PopUndoItem").Click();
    EXPECT_EQ(ed.AllText(), all);
    Item(dlg, "PopRedoItem").Click();
    EXPECT_TRUE(ed.AllText().empty());
    Item(dlg, "PopPasteItem").Click();
    EXPECT_EQ(ed.AllText(), all);

    // One wheel notch is one line, up for a distance above 0, down for 0
    // and below.
    ed.SetTopLine(20);
    struct Turn {
      int Delta, Top;
    };
    for (const Turn t : {Turn{120, 19}, Turn{0, 20}, Turn{-120, 21}, Turn{240, 20}}) {
      EXPECT_TRUE(ed.MouseWheel(0, t.Delta, {}));
      EXPECT_EQ(ed.TopLine(), t.Top) << t.Delta;
    }
    // F1 is the main window's help: with no help file in the program
    // folder it says so, as the main window's Help menu does.
    const std::size_t shown = responder().shown.size();
    Key(dlg, platform::VK_F1);
    ASSERT_EQ(responder().shown.size(), shown + 1);
    EXPECT_NE(responder().shown.back().text.find(Path("QZCAD8.chm")), std::string::npos) << responder().shown.back().text;
  });
}

// A script dialog 250 wide (the shipped dialog scripts use 250 to 260): the
// user clicks the middle of OK as seen and the script goes on; nothing of
// the program's lies over OK, Cancel or the script's controls.
TEST_F(ScriptWindow, OkOfANarrowScriptDialogIsClickedWhereItIsSeen) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(WriteScript("dialog.pas", "program D;\r\nbegin\r\n  InitDlg;\r\n  AddLabel(16, 20, 120, 16, 'Width');\r\n"
                                 "  AddEdit(1, 140, 18, 90, 21, '250');\r\n"
                                 "  if ShowDlg(250, 120, 'Narrow') then Line(0, 0, StrToFloat(GetDlgText(1)), 0);\r\n"
                                 "end.\r\n"));
  std::vector<std::string> hits;
  responder().QueueModal([&](platform::Form& f) {
    EXPECT_EQ(f.Caption(), "Narrow");
    EXPECT_EQ(f.ClientWidth(), 250);
    // The control the user's click reaches: the topmost one under the point.
    auto at = [&](int x, int y) -> platform::Control* {
      for (int i = f.ControlCount() - 1; i >= 0; --i) {
        platform::Control* c = f.Controls(i);
        const platform::TRect r = c->BoundsRect();
        if (c->Visible() && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom &&
            std::string(c->ClassName()) != "TBevel")
          return c;
      }
      return nullptr;
    };
    // OK and Cancel as the script lays them out (width - 200 and width - 100,
    // 32 above its bottom, 92 x 25), the edit where the script put it.
    for (const platform::TPoint p : {platform::TPoint{96, 100}, platform::TPoint{196, 100}, platform::TPoint{185, 28}}) {
      platform::Control* c = at(p.x, p.y);
      hits.push_back(c ? c->Name() : "nothing");
    }
    platform::Control* ok = at(96, 100);
    if (ok) ok->Click();
    return f.ModalResult() == platform::mrNone ? platform::mrCancel : f.ModalResult();
  });
  Button("ScriptRunButton").Click();
  EXPECT_EQ(hits, (std::vector<std::string>{"OkBtn", "CanBtn", "Edit1"}));
  EXPECT_EQ(RunStatus(), "Normal End");
  EXPECT_EQ(Live(doc), 1) << "OK reached the script";
}

// A form a script makes, with a button and an edit given only a place: the
// user sees them at the size of their kind and the click at the button's
// middle reaches the script.
TEST_F(ScriptWindow, ScriptFormControlsWithoutASizeAreSeenAndClicked) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  Load(WriteScript("form.pas",
                   "program F;\r\nvar f: TForm; b: TButton; e: TEdit; clicked: Boolean;\r\n"
                   "procedure BClick(Sender: TObject); begin clicked := True; end;\r\n"
                   "begin\r\n  f := TForm.Create; f.Caption := 'Sized'; f.SetBounds(100, 100, 300, 200);\r\n"
                   "  b := TButton.Create(f); b.Left := 10; b.Top := 10; b.Caption := 'Go'; b.OnClick := @BClick;\r\n"
                   "  e := TEdit.Create(f); e.Left := 10; e.Top := 50;\r\n  f.Visible := True;\r\n"
                   "  while not clicked do ProcessMessages;\r\n"
                   "  Message(IntToStr(b.Width) + 'x' + IntToStr(b.Height) + ' ' + IntToStr(e.Width) + 'x' +"
                   " IntToStr(e.Height));\r\n"
                   "  Line(0, 0, 10, 0);\r\nend.\r\n"));
  std::vector<std::string> seen;
  auto sized = []() -> platform::Form* {
    for (int i = 0; i < platform::Screen::FormCount(); ++i)
      if (platform::Screen::Forms(i)->Caption() == "Sized" && platform::Screen::Forms(i)->Visible())
        return platform::Screen::Forms(i);
    return nullptr;
  };
  WhenReady([&] { return sized() != nullptr; },
            [&] {
              platform::Form* f = sized();
              // What lies under the points where the user sees the edit and
              // the button.
              auto at = [&](int x, int y) -> platform::Control* {
                for (int i = 0; i < f->ControlCount(); ++i) {
                  platform::Control* c = f->Controls(i);
                  const platform::TRect r = c->BoundsRect();
                  if (c->Visible() && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return c;
                }
                return nullptr;
              };
              platform::Control* edit = at(60, 60);
              seen.push_back(edit ? edit->ClassName() : "nothing");
              platform::Control* button = at(47, 22);
              seen.push_back(button ? button->ClassName() : "nothing");
              if (button) button->Click();
              else ScriptDlg->StopScript();  // nothing to click: the run would wait for ever
            });
  Button("ScriptRunButton").Click();
  EXPECT_EQ(seen, (std::vector<std::string>{"TEdit", "TButton"}));
  EXPECT_EQ(RunStatus(), "Normal End");
  ASSERT_GE(controls().StatusBar->Panels().Count(), 2);
  EXPECT_EQ(controls().StatusBar->Panels()[1]->Text(), "75x25 121x21");
  EXPECT_EQ(Live(doc), 1);
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// The settings' script list gives the quick script buttons; one click loads
// its file into the script editor and runs it.
class QuickScriptButtons : public testing_support::ProgramWindowTest {
 protected:
  void BeforeStart() override {
    std::ofstream(Path("QZCAD8.ini"), std::ios::binary)
        << "[SCRIPT]\r\nScriptCount=2\r\nScript0=" << Path("Script/StarGear.pas") << "\r\nScript1="
        << Path("Script/Missing.pas") << "\r\n";
  }
};

TEST_F(QuickScriptButtons, AClickLoadsAndRunsTheScript) {
  platform::ToolButton* quick = form().ScriptButtons[0];
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(form().ScriptButtons[1], nullptr) << "a missing file gets no button";
  const int beeps = platform::HeadlessResponder().beeps;
  quick->Click();
  EXPECT_EQ(ScriptDlg->Edit->AllText(), std::string()) << "without a drawing nothing happens";
  EXPECT_EQ(platform::HeadlessResponder().beeps, beeps);
  auto* newButton = dynamic_cast<platform::ToolButton*>(form().FindComponent("FileNewButton"));
  if (!newButton) newButton = form().Controls->Button("FileNewButton");
  ASSERT_NE(newButton, nullptr);
  newButton->Click();
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  quick->Click();
  EXPECT_EQ(ScriptDlg->Caption(), Path("Script/StarGear.pas"));
  EXPECT_FALSE(ScriptDlg->Edit->Modified());
  EXPECT_EQ(ScriptDlg->StatusBar1->SimpleText(), "Normal End");
  EXPECT_EQ(doc->ElementCount, 25);
}

// The settings' default list names the shipped scripts as "Script\<name>";
// the editor's caption shows the path with this system's separator.
class DefaultScriptButtons : public testing_support::ProgramWindowTest {};

TEST_F(DefaultScriptButtons, TheEditorsCaptionShowsThePathWithTheSystemsSeparator) {
  platform::ToolButton* star = nullptr;
  for (platform::ToolButton* b : form().ScriptButtons)
    if (b && b->Hint() == "StarGear") star = b;
  ASSERT_NE(star, nullptr) << "the default list's StarGear button";
  auto* newButton = dynamic_cast<platform::ToolButton*>(form().FindComponent("FileNewButton"));
  if (!newButton) newButton = form().Controls->Button("FileNewButton");
  ASSERT_NE(newButton, nullptr);
  newButton->Click();
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  star->Click();
  EXPECT_EQ(ScriptDlg->Caption().find('\\'), std::string::npos) << ScriptDlg->Caption();
  EXPECT_EQ(ScriptDlg->Caption(), Path("Script/StarGear.pas"));
  EXPECT_EQ(ScriptDlg->StatusBar1->SimpleText(), "Normal End");
}

// With the editor window open (it is modal, so the main window's Run cannot
// be reached), its Run item (F9) closes it and runs the script; the text of
// the script's last Message stays in the status bar after the run.
TEST_F(ScriptWindow, RunFromTheOpenEditorRunsTheScriptAndItsMessageStays) {
  TMDIChild& doc = NewDrawing();
  ShowScriptTab();
  const std::string text = "program M;\r\nbegin\r\n  Line(0, 0, 10, 0);\r\n  Message('" + Jp("穴あけ完了") + "');\r\nend.\r\n";
  InEditor([&](TScriptDlg& dlg) {
    dlg.Edit->SetAllText(text);
    platform::MenuItem& run = Item(dlg, "RunItem");
    EXPECT_EQ(run.GetShortCut(), platform::VK_F9);
    run.Click();
    EXPECT_NE(dlg.ModalResult(), platform::mrNone) << "the editor closes for the run";
  });
  EXPECT_EQ(RunStatus(), "Normal End");
  EXPECT_EQ(Live(doc), 1) << "the script ran against the drawing";
  ASSERT_GE(controls().StatusBar->Panels().Count(), 2);
  EXPECT_EQ(controls().StatusBar->Panels()[1]->Text(), Jp("穴あけ完了"));
  // A script with an error opens the editor again, the caret at the error.
  responder().modal_forms.clear();
  InEditor([&](TScriptDlg& dlg) {
    dlg.Edit->SetAllText("program E;\r\nbegin\r\n  x := 1;\r\nend.\r\n");
    Item(dlg, "RunItem").Click();
  });
  EXPECT_NE(RunStatus(), "Normal End");
  ASSERT_EQ(responder().modal_forms.size(), 2u) << "shown, run, shown again for the error";
  EXPECT_EQ(ScriptDlg->Edit->SelStart(), static_cast<int>(std::string("program E;\r\nbegin\r\n  ").size()));
}

}  // namespace
}  // namespace qz
