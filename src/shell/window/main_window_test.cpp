// The built main window: start-up order, ApplyLanguage, the hand-over and
// drop handlers, and what the destroy handler writes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_contour.h"
#include "shell/window/program_state.h"
#include "commands/command_state.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw/draw_command_state.h"
#include "commands/edit/edit_command_state.h"
#include "render/render_state.h"
#include "commands/command_protocol.h"
#include "commands/command_table.h"
#include "commands/edit/temporary_commands.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/paths.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/window/main_window_texts.h"
#include "shell/window/shell_test_folder.h"

namespace qz {
namespace {

// The starts of command 1000 and the windows they ran in.
std::vector<const TMDIChild*> g_line_starts;
void RecordLineStart(TMDIChild& w, int event) {
  if (event == CE_START) g_line_starts.push_back(&w);
}

class MainWindowStart : public testing_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    qz::ResetProgramState();
    platform::Application::Reset();
    WriteFile("Lang/Japanese.txt",
              "000000 QZCAD\n000010 Title\n000100 Point\n110000 Line|two points\n"
              "010020 Open\n010210 Cut\n0126A2 x\n");
    g_line_starts.clear();
    SetStateFunction(1000, &RecordLineStart);
  }
  void TearDown() override {
    SetStateFunction(1000, nullptr);
    MainSeams() = MainFormSeams{};
    main_.reset();
    ConfigDlg = nullptr;
    config_.reset();
    qz::ResetProgramState();
    ProgramFolderTest::TearDown();
  }
  // The program's start: the form, its create handler, the settings, show.
  TMainForm& Start() {
    main_ = std::make_unique<TMainForm>();
    main_->ProgramFolder = dir_.string() + "/";
    MainForm = main_.get();
    main_->BuildWindow();
    main_->InitFromProgramFolder();
    config_ = std::make_unique<TConfigDlg>();
    ConfigDlg = config_.get();
    config_->FormCreate();
    platform::Application::SetMainForm(main_.get());
    return *main_;
  }
  template <class T>
  T* Get(const char* name) {
    return dynamic_cast<T*>(FindMainComponent(*main_, name));
  }

  std::unique_ptr<TMainForm> main_;
  std::unique_ptr<TConfigDlg> config_;
};

TEST_F(MainWindowStart, ShowAppliesTextsOpensTheArgumentAndStartsTheLineCommand) {
  TMainForm& f = Start();
  EXPECT_TRUE(platform::DirectoryExists(f.ProgramFolder + "DRAW\\BACKUP"));
  std::vector<std::string> opened;
  MainSeams().OpenDrawingFile = [&](const std::string& path) {
    opened.push_back(path);
    NewChildWindow(path);
  };
  f.CommandLineArgs = {"/d/first.ra8", "/d/ignored.ra8"};
  f.ShowForm();
  // The argument opens once the window is shown (the next pass of the
  // message loop), not while it is being shown.
  EXPECT_TRUE(opened.empty());
  platform::Application::ProcessMessages();

  EXPECT_EQ(opened, (std::vector<std::string>{"/d/first.ra8"}));
  EXPECT_EQ(f.Caption(), "QZCAD Ver8.44");
  // The texts came from the language table loaded at creation.
  EXPECT_EQ(Get<platform::TabSheet>("PointTab")->Caption(), "Point");
  EXPECT_EQ(Get<platform::TabSheet>("LineTab")->Caption(), "***");
  // The line command was started in the drawing window opened before it.
  ASSERT_FALSE(g_line_starts.empty());
  EXPECT_EQ(g_line_starts.back(), ActiveDrawingWindow());
  EXPECT_EQ(f.CurrentCommand, 1000);
  EXPECT_EQ(f.PressedButtonName, "LineButton");
  EXPECT_TRUE(f.Controls->Button("LineButton")->Down());
  EXPECT_EQ(f.Controls->StatusBar->Panels()[0]->Text(), "Line|two points");
  EXPECT_EQ(f.Controls->CommandPanel->ActivePageIndex(), 1);
  EXPECT_EQ(f.Controls->TextSizeCombo->Text(), "3.2 ");
  EXPECT_TRUE(f.AcceptFiles());
  // The repaint image is made by the first repaint that needs it.
  EXPECT_EQ(f.TempImage.Width(), 0);
  // The show handler runs once.
  g_line_starts.clear();
  f.FormShow();
  EXPECT_TRUE(g_line_starts.empty());
}

TEST_F(MainWindowStart, ShowClearsTheWorkOffsetsAndTheOfferedToolNumber) {
  WorkOffsets()[3] = {1, 5.0, 6.0, 0.0};
  CamJob().CurrentWorkOffset = 57;
  MillCam().ToolNumber = 7;
  TMainForm& f = Start();
  f.Controls->Button("G57Button")->SetImageIndex(2);
  f.Controls->Button("G54cButton")->SetImageIndex(0);
  f.ShowForm();
  for (const WorkOffsetEntry& e : WorkOffsets()) EXPECT_EQ(e.Set, 0);
  EXPECT_EQ(CamJob().CurrentWorkOffset, 54);
  EXPECT_EQ(MillCam().ToolNumber, 0);
  for (int n = 54; n <= 59; ++n)
    for (const char* suffix : {"Button", "cButton"}) {
      SCOPED_TRACE(std::to_string(n) + suffix);
      EXPECT_EQ(f.Controls->Button("G" + std::to_string(n) + suffix)->ImageIndex(), n == 54 ? 1 : 0);
    }
}

TEST_F(MainWindowStart, ApplyLanguageSetsCaptionsAndHintsFromIds) {
  TMainForm& f = Start();
  struct Case {
    const char* name;
    TextProperty property;
    const char* expected;
  } cases[] = {
      {"PointTab", TextProperty::Caption, "Point"},
      {"LineButton", TextProperty::Hint, "Line|two points"},
      {"AcFileOpen", TextProperty::Caption, "Open"},
      {"AcFileOpenItem", TextProperty::Caption, "Open"},  // linked to the action
      {"CutItem", TextProperty::Caption, "Cut"},
      {"EditorCutItem", TextProperty::Caption, "x"},
      {"InputBoxCutItem", TextProperty::Caption, "x"},
      {"CircleTab", TextProperty::Caption, "***"},
      {"FileSaveButton", TextProperty::Hint, "***"},
      {"PageGrid", TextProperty::Hint, "***"},
  };
  ApplyLanguage(f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Component* comp = FindMainComponent(f, c.name);
    ASSERT_NE(comp, nullptr);
    std::string text;
    if (auto* ctl = dynamic_cast<platform::Control*>(comp))
      text = c.property == TextProperty::Caption ? ctl->Caption() : ctl->Hint();
    else if (auto* item = dynamic_cast<platform::MenuItem*>(comp))
      text = item->Caption();
    else if (auto* action = dynamic_cast<platform::Action*>(comp))
      text = action->Caption();
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(MainWindowStart, EveryTabOfTheTableIsOnTheWindow) {
  // The table's tab sheets, menu items and actions are all built; only
  // controls of panels that come later may be missing.
  TMainForm& f = Start();
  for (const MainWindowText& row : MainWindowTextTable()) {
    if (row.Property != TextProperty::Caption) continue;
    EXPECT_NE(FindMainComponent(f, row.Name), nullptr) << row.Name;
  }
}

TEST_F(MainWindowStart, ToolPanelAndStickyNoteComeFromTheProgramFolder) {
  WriteFile("QZCAD8.ini", "[CONFIG]\r\nToolPanelWidth=10\r\nShellTreeheight=150\r\n");
  WriteFile("Fusen.txt", "call the shop");
  TMainForm& f = Start();
  f.ShowForm();
  EXPECT_EQ(f.ToolPanel->Width(), 270);
  EXPECT_EQ(f.RzSizePanel3->Height(), 150);
  EXPECT_EQ(f.FusenMemo->AllText(), "call the shop");
}

TEST_F(MainWindowStart, DestroyWritesSettingsRecentFilesAndTheStickyNote) {
  TMainForm& f = Start();
  f.ShowForm();
  f.Controls->Button("CrossCursorButton")->SetDown(true);
  f.Controls->Button("KbdShortCutButton")->SetDown(false);
  f.ToolPanel->SetWidth(300);
  f.FusenMemo->SetAllText("note");
  f.MRUFiles.AddFile("/d/a.ra8");
  main_.reset();
  MainForm = nullptr;

  platform::TIniFile ini(dir_.string() + "/QZCAD8.ini");
  EXPECT_TRUE(ini.ReadBool("CONFIG", "ShowCrossCursor", false));
  EXPECT_FALSE(ini.ReadBool("CONFIG", "KbdShortCcut", true));
  EXPECT_EQ(ini.ReadInteger("CONFIG", "ToolPanelWidth", 0), 300);
  EXPECT_EQ(ini.ReadString("FileHistory", "File1", ""), "/d/a.ra8");
  EXPECT_EQ(ReadFile("Fusen.txt"), "note");

  // The next start reads the switches back.
  TMainForm& again = Start();
  EXPECT_TRUE(again.Controls->Button("CrossCursorButton")->Down());
  EXPECT_FALSE(again.Controls->Button("KbdShortCutButton")->Down());
}

TEST_F(MainWindowStart, HandOverAndDropOpenFilesByName) {
  TMainForm& f = Start();
  std::vector<std::string> opened;
  MainSeams().OpenDrawingFile = [&](const std::string& path) { opened.push_back(path); };
  const std::string longPath = "/d/" + std::string(300, 'a') + ".ra8";
  f.CopyDataReceived(1, longPath + std::string(1, '\0') + "junk");
  f.CopyDataReceived(0, "/d/not-this.ra8");
  f.DropFiles({"/d/before-show.ra8"});  // not accepted before the show handler
  f.ShowForm();
  f.DropFiles({"/d/1.ra8", "/d/2.dxf", "/d/3.ra8"});
  EXPECT_EQ(opened, (std::vector<std::string>{longPath, "/d/1.ra8", "/d/2.dxf", "/d/3.ra8"}));
}

TEST_F(MainWindowStart, WithoutAReaderAFileToOpenOnlyBeeps) {
  TMainForm& f = Start();
  MainSeams().OpenDrawingFile = nullptr;  // the window installs the file commands' opener
  f.CopyDataReceived(1, "/d/a.ra8");
  EXPECT_EQ(platform::HeadlessResponder().beeps, 1);
  EXPECT_EQ(f.MDIChildCount(), 0);
}

}  // namespace
}  // namespace qz
