// The editor tab driven through the real main window: the element dump
// written into it from Edit > Dump, edited, saved, opened again; New, Open,
// Save and Save As with their questions; find, find next, replace and
// replace all; printing; the pop-up menu's keys, and the drawing's Undo
// greyed while the editor has the focus.
#include "shell/window/editor_tab.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appstate/editor_seam.h"
#include "appstate/language_table.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/recording_canvas.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"
#include "support/deadline.h"

namespace qz {
namespace {

using platform::ssAlt;
using platform::ssCtrl;

class EditorTabTest : public testing_support::ProgramWindowTest {
 protected:
  void Idle() { platform::Application::ProcessMessages(); }
  template <class T>
  T* Find(const char* name) {
    return dynamic_cast<T*>(FindMainComponent(form(), name));
  }
  platform::TextEditor& editor() { return *Find<platform::TextEditor>("Editor"); }
  std::string Status() { return Find<platform::StatusBar>("EditStatusBar")->SimpleText(); }
  void Press(const char* button) {
    platform::ToolButton* b = Find<platform::ToolButton>(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->Enabled()) << button;
    b->Click();
    Idle();
  }
  void Choose(const char* item) {
    platform::MenuItem* m = Find<platform::MenuItem>(item);
    ASSERT_NE(m, nullptr) << item;
    ASSERT_TRUE(m->Enabled()) << item;
    m->Click();
    Idle();
  }
  /// A key pressed in the editor (which has the focus).
  void Key(std::uint16_t key, platform::ShiftState shift = 0) {
    editor().SetFocus();
    editor().KeyDown(key, shift);
    Idle();
  }
  void TypeInput(const std::string& text) {
    MainWindowControls& c = *form().Controls;
    form().SetActiveControl(c.InputComboBox);
    c.InputComboBox->SetText(text);
    c.InputComboBox->KeyDown(platform::VK_RETURN, 0);
    Idle();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }
  /// The editor with `text` typed in by the user (so it is modified).
  void TypeText(const std::string& text) {
    editor().SetFocus();
    editor().Type(text);
    Idle();
  }
};

TEST_F(EditorTabTest, DumpEditSaveAndOpenAgain) {
  platform::TabSheet* tab = Find<platform::TabSheet>("EditorTab");
  ASSERT_NE(tab, nullptr);
  EXPECT_TRUE(tab->Enabled());
  EXPECT_EQ(Status(), "noname.txt");

  // Without a drawing the dump only beeps.
  responder().Reset();
  Choose("DumpItem");
  EXPECT_EQ(responder().beeps, 1);
  EXPECT_TRUE(editor().AllText().empty());

  Find<platform::ToolButton>("FileNewButton")->Click();
  Idle();
  for (const char* p : {"0,0", "100,0", "100,0", "100,50"}) TypeInput(p);
  TMDIChild& doc = dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild())->Document();
  ASSERT_EQ(doc.ElementCount, 2);
  form().ToolPanelTabs->SetActivePage(Find<platform::TabSheet>("PageTab"));
  Choose("DumpItem");
  EXPECT_EQ(form().ToolPanelTabs->ActivePage(), tab) << "the dump brings the editor to the front";
  const std::vector<std::string> dump = doc.ElementDumpLines();
  ASSERT_GE(dump.size(), 2u);
  EXPECT_EQ(editor().Lines(), dump);
  EXPECT_EQ(EditorLines(), dump) << "the seam reads what the editor holds";
  EXPECT_FALSE(editor().Modified());

  // Edit: a line typed at the end, then Save As (type 3, the name as chosen).
  editor().SetSelStart(static_cast<int>(editor().AllText().size()));
  TypeText("\r\n; checked");
  EXPECT_TRUE(editor().Modified());
  const std::string path = Path("dump.lst");
  responder().QueueDialogText(path, 3);
  Press("EditFileSaveAs");
  ASSERT_EQ(responder().file_dialogs.size(), 1u);
  EXPECT_EQ(responder().file_dialogs[0].file_name, "noname.txt") << "Save As proposes the editor's file";
  EXPECT_TRUE(responder().file_dialogs[0].preview);
  std::string expected;
  for (const std::string& l : dump) expected += l + "\r\n";
  expected += "; checked\r\n";
  EXPECT_EQ(Read(path), expected);
  EXPECT_EQ(Status(), path);
  EXPECT_FALSE(editor().Modified());

  // New empties the editor (not modified: no question), Open reads the file back.
  responder().Reset();
  Press("EditFileNew");
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_TRUE(editor().AllText().empty());
  EXPECT_EQ(Status(), "noname.txt");
  responder().QueueDialogText(path);
  Press("EditFileOpen");
  EXPECT_EQ(editor().AllText() + "\r\n", expected);
  EXPECT_EQ(Status(), path);
  EXPECT_FALSE(editor().Modified());

  // Save writes to the file the status bar names, without asking.
  TypeText("X");
  responder().Reset();
  Press("EditFileSave");
  EXPECT_TRUE(responder().shown.empty());
  EXPECT_EQ(Read(path), "X" + expected);
}

TEST_F(EditorTabTest, SaveAsForcesTheExtensionOfTheFirstTwoTypesAndAsksBeforeReplacing) {
  SetEditorText({"G01 X1", "M30"}, "");
  responder().QueueDialogText(Path("prog.nc"), 1);
  Press("EditFileSaveAs");
  EXPECT_EQ(Read(Path("prog.txt")), "G01 X1\r\nM30\r\n");
  EXPECT_FALSE(std::filesystem::exists(Path("prog.nc")));
  responder().QueueDialogText(Path("prog.txt"), 2);
  Press("EditFileSaveAs");
  EXPECT_EQ(Read(Path("prog.nc")), "G01 X1\r\nM30\r\n");
  EXPECT_EQ(Status(), Path("prog.nc"));

  // An existing file: No keeps it, Yes replaces it.
  Write(Path("old.txt"), "old");
  responder().Reset();
  responder().QueueDialogText(Path("old.txt"), 3);
  responder().QueueAnswer(platform::IDNO);
  Press("EditFileSaveAs");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].flags & platform::MB_BUTTONMASK, static_cast<unsigned>(platform::MB_YESNO));
  EXPECT_EQ(Read(Path("old.txt")), "old");
  EXPECT_EQ(Status(), Path("prog.nc")) << "a refused Save As keeps the editor's file";
  responder().QueueDialogText(Path("old.txt"), 3);
  responder().QueueAnswer(platform::IDYES);
  Press("EditFileSaveAs");
  EXPECT_EQ(Read(Path("old.txt")), "G01 X1\r\nM30\r\n");

  // A cancelled dialog writes nothing.
  responder().Reset();
  responder().QueueDialogCancel();
  Press("EditFileSaveAs");
  EXPECT_EQ(Status(), Path("old.txt"));
}

TEST_F(EditorTabTest, NewAndOpenOnAModifiedTextAsk) {
  SetEditorText({"keep"}, Path("keep.txt"));
  TypeText("!");
  ASSERT_TRUE(editor().Modified());
  // New: No and Cancel leave the text; Yes clears it.
  for (int answer : {platform::IDNO, platform::IDCANCEL}) {
    responder().Reset();
    responder().QueueAnswer(answer);
    Press("EditFileNew");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].flags & platform::MB_BUTTONMASK, static_cast<unsigned>(platform::MB_YESNOCANCEL));
    EXPECT_EQ(editor().AllText(), "!keep");
  }
  // Open: a beep first; Cancel keeps text and file name and shows no dialog.
  responder().Reset();
  responder().QueueAnswer(platform::IDCANCEL);
  Press("EditFileOpen");
  EXPECT_EQ(responder().beeps, 1);
  EXPECT_EQ(responder().shown.size(), 1u);
  EXPECT_TRUE(responder().file_dialogs.empty());
  EXPECT_EQ(editor().AllText(), "!keep");
  EXPECT_EQ(Status(), Path("keep.txt"));

  responder().Reset();
  responder().QueueAnswer(platform::IDYES);
  Press("EditFileNew");
  EXPECT_TRUE(editor().AllText().empty());
  EXPECT_FALSE(editor().CanUndo());
  EXPECT_EQ(Status(), "noname.txt");

  // Save right after New writes noname.txt in the current folder.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  TypeText("abc");
  Press("EditFileSave");
  std::filesystem::current_path(here);
  EXPECT_EQ(Read(Path("noname.txt")), "abc\r\n");

  // A file that is not there: the message, and the editor as it was.
  responder().Reset();
  responder().QueueDialogText(Path("missing.txt"));
  Press("EditFileOpen");  // not modified after the save: no question
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find("missing.txt"), std::string::npos);
  EXPECT_EQ(editor().AllText(), "abc");
  EXPECT_EQ(Status(), "noname.txt");
}

// Closing the program (File > 終了) with a modified text in the editor tab
// asks as New does: Cancel keeps the program open with the text, Yes saves
// it first, No drops it (it was lost without a word).
TEST_F(EditorTabTest, ClosingTheProgramOffersAModifiedTextForSaving) {
  const std::string kept = Path("kept.nc");
  Write(kept, "G00\r\n");
  SetEditorText({"G00"}, kept);
  TypeText("N1 ");
  responder().Reset();
  responder().QueueAnswer(platform::IDCANCEL);
  Choose("FileExitItem");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_NE(responder().shown[0].text.find(kept), std::string::npos) << "the question names the file";
  EXPECT_EQ(responder().shown[0].flags & platform::MB_BUTTONMASK, static_cast<unsigned>(platform::MB_YESNOCANCEL));
  EXPECT_FALSE(platform::Application::Terminated()) << "Cancel keeps the program open";
  EXPECT_EQ(editor().AllText(), "N1 G00");

  responder().Reset();
  responder().QueueAnswer(platform::IDYES);
  Choose("FileExitItem");
  EXPECT_EQ(Read(kept), "N1 G00\r\n") << "Yes saves before the program closes";
  EXPECT_TRUE(platform::Application::Terminated());
}

TEST_F(EditorTabTest, ClosingTheProgramWithAnUnchangedOrDroppedTextAsksNothingMore) {
  SetEditorText({"G00"}, Path("a.nc"));
  responder().Reset();
  Choose("FileExitItem");
  EXPECT_TRUE(responder().shown.empty()) << "an unchanged text is not asked about";
  EXPECT_TRUE(platform::Application::Terminated());

  Restart();
  SetEditorText({"G00"}, Path("b.nc"));
  TypeText("x");
  responder().Reset();
  responder().QueueAnswer(platform::IDNO);
  Choose("FileExitItem");
  EXPECT_EQ(responder().shown.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Path("b.nc"))) << "No writes nothing";
  EXPECT_TRUE(platform::Application::Terminated());
}

// What the editor tab says about a file it cannot write or read is in the
// program's language (before: "Cannot create file ..." in English), with
// the file's path.
TEST_F(EditorTabTest, FileMessagesAreInTheProgramsLanguageWithThePath) {
  responder().Reset();
  responder().QueueDialogText(Path("missing.txt"));
  Press("EditFileOpen");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text, GetLangText(&form(), 0xF12221) + "\n" + Path("missing.txt"));
  EXPECT_NE(platform::Cp932ToUtf8(GetLangText(&form(), 0xF12221)).find("開けません"), std::string::npos);

  TypeText("abc");
  const std::string nowhere = Path("no/such/folder/out.txt");
  responder().Reset();
  responder().QueueDialogText(nowhere, 3);
  Press("EditFileSaveAs");
  ASSERT_EQ(responder().shown.size(), 1u);
  EXPECT_EQ(responder().shown[0].text,
            GetLangText(&form(), 0xF12220) + "\n" + nowhere + "\n" + GetLangText(&form(), 0x4F030));
  EXPECT_NE(platform::Cp932ToUtf8(GetLangText(&form(), 0xF12220)).find("作成できません"), std::string::npos);
}

// A file that is there but cannot be read (a folder, a file without the
// right to read it, one whose reading fails) leaves the editor and its file
// as they were (the editor was emptied and took the path) and says why.
TEST_F(EditorTabTest, AFileThatCannotBeReadKeepsTheEditorAndSaysWhy) {
  SetEditorText({"N10 G00 X0", "M30"}, Path("kept.nc"));
  std::filesystem::create_directories(Path("folder.nc"));
  Write(Path("locked.nc"), "G01 X1");
  std::filesystem::permissions(Path("locked.nc"), std::filesystem::perms::none);
  struct Case {
    std::string path;
    int reason;
  } const cases[] = {
      {Path("folder.nc"), 0xF12223},
      {Path("locked.nc"), 0xF12224},
      {"/proc/self/mem", 0xF12225},  // a file whose first byte cannot be read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (!std::filesystem::exists(c.path) || (c.reason == 0xF12224 && std::ifstream(c.path).good())) {
      std::printf("[ row left out ] %s can be read here (run as root?)\n", c.path.c_str());
      continue;
    }
    responder().Reset();
    responder().QueueDialogText(c.path);
    Press("EditFileOpen");
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_EQ(responder().shown[0].text,
              GetLangText(&form(), 0xF12221) + "\n" + c.path + "\n" + GetLangText(&form(), c.reason));
    EXPECT_EQ(editor().Lines(), (std::vector<std::string>{"N10 G00 X0", "M30"}));
    EXPECT_EQ(Status(), Path("kept.nc"));
  }
}

TEST_F(EditorTabTest, FindFindNextReplaceAndReplaceAll) {
  SetEditorText({"X1 Y1", "X2 Y2", "X3 Y3"}, "");
  auto* find = Find<platform::FindDialog>("FindDialog");
  auto* replace = Find<platform::ReplaceDialog>("ReplaceDialog");

  // Find next before any find searches the empty text and beeps.
  responder().Reset();
  Press("EditFindNext");
  EXPECT_EQ(responder().beeps, 1);

  Press("EditFind");
  EXPECT_TRUE(find->Showing());
  find->FindText = "Y";
  find->Options = platform::frDown;
  find->PressFind();
  EXPECT_EQ(editor().SelText(), "Y");
  EXPECT_EQ(editor().SelStart(), 3);
  Press("EditFindNext");
  EXPECT_EQ(editor().SelStart(), 10) << "find next goes on from the match";
  find->Options = 0;  // up
  find->PressFind();
  EXPECT_EQ(editor().SelStart(), 3);
  responder().Reset();
  find->PressFind();
  EXPECT_EQ(responder().beeps, 1) << "nothing above the first match";

  // Replace with nothing selected changes nothing: it selects the next
  // match, which the next press replaces.
  editor().SetSelStart(0);
  Press("EditReplace");
  EXPECT_TRUE(replace->Showing());
  replace->FindText = "X";
  replace->ReplaceText = "G0 ";
  replace->Options = platform::frDown;
  replace->PressReplace(false);
  EXPECT_EQ(editor().Lines(), (std::vector<std::string>{"X1 Y1", "X2 Y2", "X3 Y3"}));
  EXPECT_EQ(editor().SelText(), "X");
  EXPECT_EQ(editor().SelStart(), 0);
  replace->PressReplace(false);
  EXPECT_EQ(editor().Line(0), "G0 1 Y1");
  EXPECT_EQ(editor().SelText(), "X");
  EXPECT_EQ(editor().SelStart(), 9);
  // Replace all from there: the selected match and every X after it.
  replace->PressReplace(true);
  EXPECT_EQ(editor().Lines(), (std::vector<std::string>{"G0 1 Y1", "G0 2 Y2", "G0 3 Y3"}));
  EXPECT_FALSE(replace->Showing()) << "replace all closes the dialog";

  // Replace all whose only match is the selection replaces it once and
  // closes the dialog; with no match at all it beeps and stays open.
  SetEditorText({"A B"}, "");
  editor().SetSelection(0, 1);
  Press("EditReplace");
  replace->FindText = "A";
  replace->ReplaceText = "C";
  responder().Reset();
  replace->PressReplace(true);
  EXPECT_EQ(editor().AllText(), "C B");
  EXPECT_EQ(responder().beeps, 0);
  EXPECT_FALSE(replace->Showing());
  Press("EditReplace");
  replace->PressReplace(true);
  EXPECT_EQ(editor().AllText(), "C B");
  EXPECT_EQ(responder().beeps, 1);
  EXPECT_TRUE(replace->Showing());
  // An empty find text only beeps.
  replace->FindText.clear();
  replace->PressReplace(false);
  EXPECT_EQ(responder().beeps, 2);
  EXPECT_EQ(editor().AllText(), "C B");
}

// Replace and Replace all change matches of the find text and nothing else:
// a bare caret takes no replacement, whichever way the search goes (the
// replacement was written at the caret first: "foo one" became "bazbaz one"
// and a program's closing "%" became "%G00").
TEST_F(EditorTabTest, ReplaceNeverWritesOutsideAMatch) {
  struct Case {
    std::vector<std::string> text;
    bool caretAtEnd;
    unsigned options;
    bool all;
    std::vector<std::string> want;
    const char* selected;  // the selection after a single Replace
  } const cases[] = {
      {{"foo one"}, false, platform::frDown, false, {"foo one"}, "foo"},
      {{"foo one"}, false, platform::frDown, true, {"baz one"}, ""},
      {{"foo", "one foo"}, true, 0, true, {"baz", "one baz"}, ""},
      {{"G00 X0", "M30", "%"}, true, 0, false, {"G00 X0", "M30", "%"}, "G00"},
      {{"G00 X0", "M30", "%"}, true, 0, true, {"G0 X0", "M30", "%"}, ""},
  };
  auto* replace = Find<platform::ReplaceDialog>("ReplaceDialog");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text[0] + (c.all ? " (all)" : ""));
    SetEditorText(c.text, "");
    editor().SetSelStart(c.caretAtEnd ? static_cast<int>(editor().AllText().size()) : 0);
    Press("EditReplace");
    const bool nc = c.text[0][0] == 'G';
    replace->FindText = nc ? "G00" : "foo";
    replace->ReplaceText = nc ? "G0" : "baz";
    replace->Options = c.options;
    replace->PressReplace(c.all);
    EXPECT_EQ(editor().Lines(), c.want);
    if (!c.all) {
      EXPECT_EQ(editor().SelText(), c.selected);
    }
  }
}

// Replace all ends with every match replaced once, also when the
// replacement holds the find text or differs from it only in case and the
// search goes up (it found what it had just written, again and again, and
// never ended).
TEST_F(EditorTabTest, ReplaceAllReplacesEachMatchOnceWhateverTheReplacementHolds) {
  const std::vector<std::string> program = {"G0 X1", "g0 X2", "G0 X3"};
  struct Case {
    std::vector<std::string> text;
    const char* find;
    const char* replacement;
    unsigned options;
    std::vector<std::string> want;
  } const cases[] = {
      {program, "G0", "G00", 0, {"G00 X1", "G00 X2", "G00 X3"}},
      {{"G1Z-1 g1z-2", "g1Z-3 G0"}, "g1z", "G1Z", 0, {"G1Z-1 G1Z-2", "G1Z-3 G0"}},
      {program, "G0", "G0G0", platform::frMatchCase, {"G0G0 X1", "g0 X2", "G0G0 X3"}},
      {program, "G0", "G00", platform::frDown, {"G00 X1", "G00 X2", "G00 X3"}},
  };
  auto* replace = Find<platform::ReplaceDialog>("ReplaceDialog");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.find) + " > " + c.replacement);
    SetEditorText(c.text, "");
    // The caret at the start for a search down, at the end for one up.
    editor().SetSelStart((c.options & platform::frDown) ? 0 : static_cast<int>(editor().AllText().size()));
    Press("EditReplace");
    replace->FindText = c.find;
    replace->ReplaceText = c.replacement;
    replace->Options = c.options;
    replace->PressFind();  // the first match selected, then Replace all
    {
      testing::Deadline limit("Replace all");
      replace->PressReplace(true);
    }
    EXPECT_EQ(editor().Lines(), c.want);
    EXPECT_FALSE(replace->Showing());
  }
}

// Replace takes the selection only when it matches "Find what" (case as the
// dialog says); another selection is kept and the next match selected.
TEST_F(EditorTabTest, ReplaceKeepsASelectionThatDoesNotMatch) {
  struct Case {
    int from, to;
    unsigned options;
    const char* want;
    int selected;  // where the match selected after it starts
  } const cases[] = {
      {0, 2, platform::frDown, "X1 G0 Y2 G0", 3},      // "X1": kept
      {3, 5, platform::frDown, "X1 G1 Y2 G0", 9},      // "G0": replaced
      {0, 3, platform::frDown, "X1 G0 Y2 G0", 3},      // "X1 ": kept
      {3, 4, platform::frDown, "X1 G0 Y2 G0", 9},      // part of a match: kept
  };
  auto* replace = Find<platform::ReplaceDialog>("ReplaceDialog");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    SetEditorText({"X1 G0 Y2 G0"}, "");
    editor().SetSelection(c.from, c.to);
    Press("EditReplace");
    replace->FindText = "G0";
    replace->ReplaceText = "G1";
    replace->Options = c.options;
    replace->PressReplace(false);
    EXPECT_EQ(editor().AllText(), c.want);
    EXPECT_EQ(editor().SelText(), "G0");
    EXPECT_EQ(editor().SelStart(), c.selected);
  }
  // Match case off: a selection that differs only in case matches; on, it
  // does not.
  for (unsigned options : {0u, static_cast<unsigned>(platform::frMatchCase)}) {
    SetEditorText({"g0 X1 G0"}, "");
    editor().SetSelection(0, 2);
    replace->Options = options | platform::frDown;
    replace->PressReplace(false);
    EXPECT_EQ(editor().AllText(), options ? "g0 X1 G0" : "G1 X1 G0") << options;
  }
}

TEST_F(EditorTabTest, PopupMenuKeysAndTheDrawingsUndoWhileTheEditorHasTheFocus) {
  Find<platform::ToolButton>("FileNewButton")->Click();
  Idle();
  TypeInput("0,0");
  TypeInput("10,0");
  platform::Action* undo = dynamic_cast<platform::Action*>(form().FindComponent("AcUndo"));
  ASSERT_NE(undo, nullptr);
  dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild())->PaintBox1->SetFocus();
  Idle();
  ASSERT_TRUE(undo->Enabled());

  SetEditorText({"abc"}, "");
  editor().SetSelStart(3);
  TypeText("d");
  EXPECT_FALSE(undo->Enabled()) << "the drawing's Undo is greyed while the editor has the focus";
  TMDIChild& doc = dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild())->Document();
  Key('Z', ssCtrl);
  EXPECT_EQ(editor().AllText(), "abc") << "Ctrl+Z undoes the editor's typing";
  EXPECT_EQ(doc.ElementCount, 1) << "and leaves the drawing";
  Key('A', ssCtrl);
  EXPECT_EQ(editor().AllText(), "abcd") << "Ctrl+A redoes";
  Key('A', ssCtrl | ssAlt);
  EXPECT_EQ(editor().SelText(), "abcd") << "Ctrl+Alt+A selects all";
  Key('C', ssCtrl);
  EXPECT_EQ(platform::Clipboard().Text(), "abcd");
  Key('X', ssCtrl);
  EXPECT_TRUE(editor().AllText().empty());
  Key('V', ssCtrl);
  EXPECT_EQ(editor().AllText(), "abcd");
  EXPECT_EQ(Find<platform::MenuItem>("EditorRedoItem")->GetShortCut(), platform::scCtrl | 'A');
  EXPECT_EQ(Find<platform::MenuItem>("EditorSelectAllItem")->GetShortCut(),
            platform::scCtrl | platform::scAlt | 'A');
  // The pop-up items themselves.
  Choose("EditorUndoItem");
  EXPECT_EQ(editor().AllText(), "");
  Choose("EditorRedoItem");
  EXPECT_EQ(editor().AllText(), "abcd");
  Choose("EditorSelectAllItem");
  Choose("EditorCutItem");
  EXPECT_TRUE(editor().AllText().empty());
  Choose("EditorPasteItem");
  Choose("EditorCopyItem");
  EXPECT_EQ(editor().AllText(), "abcd");

  // Back in the drawing, Ctrl+Z undoes the drawing again.
  dynamic_cast<TDrawingWindow*>(form().ActiveMDIChild())->PaintBox1->SetFocus();
  Idle();
  EXPECT_TRUE(undo->Enabled());
}

TEST_F(EditorTabTest, PrintGivesTheEditorsTextToThePrinterUnderItsFileName) {
  SetEditorText({"N10 G00 X0", "N20 M30"}, "prog.nc");
  responder().Reset();
  responder().QueueDialogCancel();
  Press("EditPrint");
  EXPECT_TRUE(responder().print_jobs.empty()) << "a cancelled print dialog prints nothing";
  platform::RecordingCanvas paper;
  responder().print_canvas = &paper;
  responder().QueueDialog(platform::DialogAnswer{});
  Press("EditPrint");
  responder().print_canvas = nullptr;
  ASSERT_EQ(responder().print_jobs.size(), 1u);
  EXPECT_EQ(responder().print_jobs[0].first, "prog.nc");
  EXPECT_EQ(responder().print_jobs[0].second, 1);
  const std::string printed = paper.Text();
  EXPECT_NE(printed.find("N10 G00 X0"), std::string::npos) << printed;
  EXPECT_NE(printed.find("N20 M30"), std::string::npos);
}

}  // namespace
}  // namespace qz
