// What a first start offers, through the real main window started on the
// built program folder and no settings file: every script on the default
// list is shipped, has its quick button and draws what it says on a fresh
// drawing; the default quick symbols and the title frames are there and read.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "files/symbol_file.h"
#include "files/title_frame_file.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/std_controls.h"
#include "platform/text_editor.h"
#include "platform/paths.h"
#include "platform/status_bar.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/button_pictures.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/editor_tab.h"
#include "shell/window/main_form.h"
#include "shell/window/program_window_fixture.h"
#include "shell/script/script_window.h"

namespace qz {
namespace {

using platform::Jp;

class FirstStart : public testing_support::ProgramWindowTest {
 protected:
  // The shipped folders the shared fixture does not copy: quick symbols,
  // title frames and the help.
  void BeforeStart() override {
    const std::filesystem::path built(QZ_PROGRAM_DIR);
    for (const char* folder : {"SYMBOL", "TITLE", "Help"}) {
      std::error_code ec;
      if (std::filesystem::exists(built / folder))
        std::filesystem::copy(built / folder, dir_ / folder, std::filesystem::copy_options::recursive, ec);
      ASSERT_FALSE(ec) << folder << ": " << ec.message();
    }
    if (std::filesystem::exists(built / "QZCAD8.html")) std::filesystem::copy_file(built / "QZCAD8.html", dir_ / "QZCAD8.html");
  }
  TMDIChild& NewDrawing() {
    platform::ToolButton* b = form().Controls->Button("FileNewButton");
    if (!b) b = dynamic_cast<platform::ToolButton*>(form().FindComponent("FileNewButton"));
    EXPECT_NE(b, nullptr);
    if (b) b->Click();
    TMDIChild* doc = ActiveDrawingWindow();
    EXPECT_NE(doc, nullptr);
    return *doc;
  }
  std::vector<const tgDrawBase*> Live(const TMDIChild& doc, int kind) {
    std::vector<const tgDrawBase*> out;
    for (int i = 0; i < doc.ElementCount; ++i) {
      const tgDrawBase& e = doc.Elements[static_cast<std::size_t>(i)];
      if (!doc.IsDeleted(i) && e.Kind == kind) out.push_back(&e);
    }
    return out;
  }
  // The quick script button of the list entry that ends in `file`.
  platform::ToolButton* ScriptButton(const std::string& file) {
    for (std::size_t i = 0; i < ConfigDlg->ScriptList.size() && i < form().ScriptButtons.size(); ++i)
      if (platform::ExtractFileName(ConfigDlg->ScriptList[i]) == Jp(file))
        return form().ScriptButtons[i];
    return nullptr;
  }
  // Runs a shipped script by its quick button, the user dialog confirmed as
  // the script fills it.
  void Run(const std::string& file, bool confirmDialog) {
    platform::ToolButton* b = ScriptButton(file);
    ASSERT_NE(b, nullptr) << file << " has no quick button";
    if (confirmDialog) responder().QueueModal(platform::mrOk);
    b->Click();
    ASSERT_NE(ScriptDlg, nullptr);
    EXPECT_EQ(ScriptDlg->StatusBar1->SimpleText(), "Normal End") << file << " " << (responder().shown.empty() ? std::string("no box") : platform::Cp932ToUtf8(responder().shown.back().text));
  }
};

TEST_F(FirstStart, EveryDefaultScriptIsShippedAndHasItsButton) {
  ASSERT_EQ(ConfigDlg->ScriptList.size(), 12u);
  for (std::size_t i = 0; i < ConfigDlg->ScriptList.size(); ++i) {
    SCOPED_TRACE(platform::Cp932ToUtf8(ConfigDlg->ScriptList[i]));
    EXPECT_TRUE(platform::FileExists(ConfigDlg->ScriptList[i]));
    ASSERT_LT(i, form().ScriptButtons.size());
    platform::ToolButton* b = form().ScriptButtons[i];
    ASSERT_NE(b, nullptr);
    // The script's name is the tooltip, not the path cut to the button's
    // width (the picture needs the Qt widgetset, which this program lacks).
    EXPECT_EQ(b->Hint() + ".pas", platform::ExtractFileName(ConfigDlg->ScriptList[i]));
  }
}

TEST_F(FirstStart, TheShapeScriptsDrawTheirShapesWithTheDialogsDefaults) {
  struct Case {
    const char* file;
    int lines, arcs;
  } cases[] = {{"長穴.pas", 2, 2}, {"隅Ｒ四角.pas", 4, 4}, {"正多角.pas", 6, 0}, {"扇形.pas", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TMDIChild& doc = NewDrawing();
    Run(c.file, true);
    const auto lines = Live(doc, EK_LINE), arcs = Live(doc, EK_ARC);
    ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
    ASSERT_EQ(static_cast<int>(arcs.size()), c.arcs);
    // Each outline is closed: every end point meets another element's end.
    std::vector<std::pair<double, double>> ends;
    for (const tgDrawBase* e : lines) {
      ends.push_back({e->Line.X1, e->Line.Y1});
      ends.push_back({e->Line.X2, e->Line.Y2});
    }
    for (const tgDrawBase* e : arcs) {
      ends.push_back({e->Arc.Cx + e->Arc.R * std::cos(e->Arc.StartAngle), e->Arc.Cy + e->Arc.R * std::sin(e->Arc.StartAngle)});
      ends.push_back({e->Arc.Cx + e->Arc.R * std::cos(e->Arc.EndAngle), e->Arc.Cy + e->Arc.R * std::sin(e->Arc.EndAngle)});
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
      int meets = 0;
      for (std::size_t j = 0; j < ends.size(); ++j)
        meets += j / 2 != i / 2 && std::hypot(ends[i].first - ends[j].first, ends[i].second - ends[j].second) < 1e-6;
      EXPECT_EQ(meets, 1) << "end " << i << " at " << ends[i].first << ", " << ends[i].second;
    }
  }
  // The slot's size: 40 between the arc centres, 10 wide.
  TMDIChild& doc = NewDrawing();
  Run("長穴.pas", true);
  const auto arcs = Live(doc, EK_ARC);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_NEAR(std::hypot(arcs[0]->Arc.Cx - arcs[1]->Arc.Cx, arcs[0]->Arc.Cy - arcs[1]->Arc.Cy), 40, 1e-9);
  EXPECT_NEAR(arcs[0]->Arc.R, 5, 1e-9);
  // Cancelling the dialog draws nothing.
  TMDIChild& other = NewDrawing();
  Run("正多角.pas", false);
  EXPECT_EQ(other.ElementCount, 0);
}

TEST_F(FirstStart, TheAttributeScriptsChangeTheMarkedElementsOnly) {
  TMDIChild& doc = NewDrawing();
  const int a = doc.AddLine(0, 0, 0, 0, 0, 10, 0, 0);
  const int b = doc.AddCircle(0, 0, 0, 5, 5, 3, 0);
  const int c = doc.AddLine(0, 0, 0, 0, 10, 10, 10, 0);
  doc.Elements[static_cast<std::size_t>(a)].Trapped = 1;
  doc.Elements[static_cast<std::size_t>(b)].Trapped = 1;
  // The contour line type: 3 (dash-dot) typed into the input box.
  responder().QueueDialogText("3");
  Run("輪郭線種変更.pas", false);
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(a)].LineType, 3);
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(b)].LineType, 3);
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(c)].LineType, 0);
  // The attributes: pen 5, width 2 through the user dialog.
  responder().QueueModal([](platform::Form& f) {
    // The script's edits 2 and 3 (pen, width).
    dynamic_cast<platform::Edit*>(f.FindComponent("Edit2"))->SetText("5");
    dynamic_cast<platform::Edit*>(f.FindComponent("Edit3"))->SetText("2");
    return platform::mrOk;
  });
  platform::ToolButton* button = ScriptButton("属性変更.pas");
  ASSERT_NE(button, nullptr);
  button->Click();
  EXPECT_EQ(ScriptDlg->StatusBar1->SimpleText(), "Normal End");
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(a)].Color, 4);  // pen 5
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(a)].Width, 2);
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(b)].Width, 2);
  EXPECT_EQ(doc.Elements[static_cast<std::size_t>(c)].Width, 0);
}

TEST_F(FirstStart, TheTextAndPageScriptsWork) {
  TMDIChild& doc = NewDrawing();
  // A right-aligned note: its right end at (100, 10) for 3.5 high text.
  responder().QueueModal([](platform::Form& f) {
    dynamic_cast<platform::Edit*>(f.FindComponent("Edit1"))->SetText("A-100");  // the script's edit 1
    return platform::mrOk;
  });
  platform::ToolButton* note = ScriptButton("注記右寄せ.pas");
  ASSERT_NE(note, nullptr);
  note->Click();
  const auto texts = Live(doc, EK_TEXT);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NEAR(texts[0]->Text.X, 100 - 5 * 3.5 / 2, 1e-9);
  EXPECT_NEAR(texts[0]->Text.Y, 10, 1e-9);
  EXPECT_EQ(doc.ElementString(doc.ElementCount - 1), "A-100");

  // Three pages: the list names each, and goto shows the one asked for.
  doc.AddPage("SECOND");
  doc.AddPage("THIRD");
  doc.CurrentPage = 0;
  Run("PageList.pas", false);
  const std::vector<std::string> lines = EditorOf(form())->Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[2].find("SECOND"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("THIRD"), std::string::npos) << lines[3];
  EXPECT_NE(lines[1].find("(1)"), std::string::npos) << "the note is on the first page: " << lines[1];
  EXPECT_EQ(doc.CurrentPage, 0);
  responder().QueueDialogText("3");
  Run("gotoPage.pas", false);
  EXPECT_EQ(doc.CurrentPage, 2);
}

TEST_F(FirstStart, TheDefaultQuickSymbolsAndTitleFramesAreThereAndRead) {
  ASSERT_EQ(ConfigDlg->SymbolList.size(), 9u);
  for (const std::string& name : ConfigDlg->SymbolList) {
    SCOPED_TRACE(name);
    std::vector<SymbolItem> items;
    ASSERT_TRUE(ReadSymbolFile(name, items));
    EXPECT_GE(items.size(), 2u);
  }
  ASSERT_NE(form().QuickSymbolToolBar, nullptr);
  // The symbols tab's bar holds the tab's commands, then a button per symbol.
  int onBar = 0;
  for (int i = 0; i < form().QuickSymbolToolBar->ControlCount(); ++i)
    for (platform::ToolButton* b : form().QuickSymbolButtons)
      if (b && form().QuickSymbolToolBar->Controls(i) == b) ++onBar;
  EXPECT_EQ(onBar, 9) << "one quick button per default symbol";
  // Each shows its symbol's picture, not its path.
  for (std::size_t i = 0; i < 9; ++i) {
    platform::ToolButton* b = form().QuickSymbolButtons[i];
    ASSERT_NE(b, nullptr) << i;
    EXPECT_TRUE(ShowsPicture(*b)) << b->Hint();
  }

  form().FillFrameList();
  ASSERT_NE(form().WakuNameCombo, nullptr);
  const platform::StringList& frames = form().WakuNameCombo->Items();
  ASSERT_GE(frames.Count(), 4);
  for (int i = 0; i < frames.Count(); ++i) {
    SCOPED_TRACE(platform::Cp932ToUtf8(frames[i]));
    std::vector<TitleFrameItem> items;
    ASSERT_TRUE(ReadTitleFrame(frames[i], items));
    int texts = 0;
    for (const TitleFrameItem& it : items) texts += it.Kind == EK_TEXT;
    EXPECT_GE(texts, 4);
  }
}

}  // namespace
}  // namespace qz
