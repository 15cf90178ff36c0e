// The "replace?" questions of the saves outside the drawings, through the
// real main window: the editor tab's Save As, the script editor's Save As
// and the capture saved as BMP or JPEG. Each asks before it replaces an
// existing file, and its default button keeps the file, so a bare Enter
// never overwrites.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/text_editor.h"
#include "platform/tool_bar.h"
#include "shell/drawing/draw_window_fixture.h"
#include "shell/script/script_window.h"
#include "shell/window/main_form.h"

namespace qz {
namespace {

class ReplaceQuestionWindow : public testing_support::DrawWindowTest {
 protected:
  static std::string ReadReplaced(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void EditorTabSaveAs(const std::string& path) {
    auto* editor = dynamic_cast<platform::TextEditor*>(FindMainComponent(form(), "Editor"));
    ASSERT_NE(editor, nullptr);
    editor->SetFocus();
    editor->Type("new text");
    platform::Application::ProcessMessages();
    responder().QueueDialogText(path, 3);  // all files: the name as chosen
    auto* button = dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), "EditFileSaveAs"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Enabled());
    button->Click();
    platform::Application::ProcessMessages();
  }
  void ScriptEditorSaveAs(const std::string& path) {
    NewDrawing();
    platform::PageControl* tabs = controls().CommandPanel;
    for (int i = 0; i < tabs->PageCount(); ++i)
      if (tabs->Pages(i)->Name() == "ScriptTab") tabs->ClickTab(i);
    ASSERT_EQ(tabs->ActivePage()->Name(), "ScriptTab");
    responder().QueueModal([this, path](platform::Form& f) {
      auto& dlg = dynamic_cast<TScriptDlg&>(f);
      dlg.Edit->Type("program New;");
      responder().QueueDialogText(path);
      auto* item = dynamic_cast<platform::MenuItem*>(dlg.FindComponent("SaveAsItem"));
      EXPECT_NE(item, nullptr);
      if (item) item->Click();
      return platform::mrCancel;
    });
    auto* edit = dynamic_cast<platform::Action*>(form().FindComponent("AcScriptEdit"));
    ASSERT_NE(edit, nullptr);
    edit->Execute();
  }
  void CaptureSave(const std::string& path, int where) {
    NewDrawing();
    StartCommand(kLineTab, "LineButton");  // a line to capture, whatever command ran before
    Type("0,30");
    Type("30,30");
    platform::DialogAnswer toFile;
    toFile.result = where;
    responder().QueueDialog(toFile);
    responder().QueueDialogText(path);
    Button("CaptureButton").Click();
    ClickAt(-10, 20);
    ClickAt(40, 40);
  }
};

TEST_F(ReplaceQuestionWindow, EnterOnTheReplaceQuestionKeepsTheExistingFile) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(const std::string&)> save;
  };
  const Case cases[] = {
      {"editor tab Save As", "old.txt", [this](const std::string& p) { EditorTabSaveAs(p); }},
      {"script editor Save As", "old.pas",
       [this](const std::string& p) { ScriptEditorSaveAs(p); }},
      {"capture to BMP", "old.BMP", [this](const std::string& p) { CaptureSave(p, 101); }},
      {"capture to JPEG", "old.JPG", [this](const std::string& p) { CaptureSave(p, 102); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path(c.file);
    std::ofstream(path, std::ios::binary) << "old";
    responder().Reset();
    // No answer queued: the box takes its default button, as Enter does.
    c.save(path);
    ASSERT_EQ(responder().shown.size(), 1u);
    EXPECT_NE(responder().shown[0].text.find(c.file), std::string::npos) << "the question names the file";
    EXPECT_NE(responder().shown[0].flags & platform::MB_DEFBUTTON2, 0u) << "the second button (No) is the default";
    EXPECT_EQ(ReadReplaced(path), "old");
  }
}

}  // namespace
}  // namespace qz
