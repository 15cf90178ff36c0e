// The shell tab's file browser through the real main window: the folder
// from the ini file, the buttons, the view style kept across a restart, and
// a double-clicked drawing opening in a drawing window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "files/drawing_file_v8.h"
#include "platform/containers.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/shell_controls.h"
#include "platform/special_folders.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/program_window_fixture.h"
#include "shell/window/shell_tab.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

class ShellTabTest : public testing_support::ProgramWindowTest {
 protected:
  void BeforeStart() override {
    fs::create_directories(dir_ / "browse" / "inner" / "sub");
    fs::create_directories(dir_ / "home");
    std::ofstream(dir_ / "browse" / "inner" / "Notes.txt") << "notes";
    std::ofstream(dir_ / "browse" / "inner" / ".hidden") << "x";
    TMDIChild doc;
    for (int i = 0; i < 3; ++i) doc.AddLine(1, 0, 1, 0, i, 10, i, 0);
    ASSERT_EQ(WriteDrawingV8(doc, Path("browse/inner/a.ra8")), 1);
    platform::TIniFile ini(Path("QZCAD8.ini"));
    ini.WriteString("FOLDER", "ShellHomeFolder", Path("home"));
    ini.WriteString("CONFIG", "ShellFolder", Folder("browse/inner"));
    WriteMoreSettings(ini);
  }
  virtual void WriteMoreSettings(platform::TIniFile&) {}
  std::string Folder(const std::string& rel) const { return Path(rel) + "/"; }
  platform::ShellList& List() { return *ShellListOf(form()); }
  platform::ShellTree& Tree() { return *ShellTreeOf(form()); }
  platform::ToolButton& Button(const char* name) {
    auto* b = dynamic_cast<platform::ToolButton*>(form().FindComponent(name));
    EXPECT_NE(b, nullptr) << name;
    return *b;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const platform::ShellEntry& e : List().Items()) out.push_back(e.Name);
    return out;
  }
};

TEST_F(ShellTabTest, ShowsTheIniFolderAndGoesUpHomeAndToAChosenFolder) {
  ASSERT_NE(ShellListOf(form()), nullptr);
  EXPECT_EQ(List().Folder(), Folder("browse/inner"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"sub", "a.ra8", "Notes.txt"}));
  EXPECT_EQ(Tree().Folder(), List().Folder());

  Button("ShellFoldaUpButton").Click();
  EXPECT_EQ(List().Folder(), Folder("browse"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"inner"}));
  EXPECT_EQ(Tree().Folder(), Folder("browse"));

  std::ofstream(dir_ / "home" / "new.dxf") << "0\nEOF\n";
  Button("ShellHomeButton").Click();
  EXPECT_EQ(List().Folder(), Folder("home"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"new.dxf"}));

  responder().Reset();
  responder().QueueDialogText(Path("browse/inner/sub"));
  Button("ShellSelectFoldaButton").Click();
  ASSERT_EQ(responder().dialogs.size(), 1u);
  EXPECT_EQ(responder().dialogs[0].first, "folder");
  EXPECT_EQ(List().Folder(), Folder("browse/inner/sub"));
  responder().QueueDialogCancel();
  Button("ShellSelectFoldaButton").Click();
  EXPECT_EQ(List().Folder(), Folder("browse/inner/sub"));

  // Picking a folder in the tree shows it in the list.
  Tree().SelectFolder(Path("browse"));
  EXPECT_EQ(List().Folder(), Folder("browse"));

  // A home folder that is gone: a beep, the list stays.
  fs::remove_all(dir_ / "home");
  Button("ShellHomeButton").Click();
  EXPECT_EQ(responder().beeps, 1);
  EXPECT_EQ(List().Folder(), Folder("browse"));
}

TEST_F(ShellTabTest, DoubleClicksEnterFoldersAndOpenDrawingsInADrawingWindow) {
  List().OpenItem(List().IndexOf("sub"));
  EXPECT_EQ(List().Folder(), Folder("browse/inner/sub"));
  Button("ShellFoldaUpButton").Click();

  const int before = form().MDIChildCount();
  List().OpenItem(List().IndexOf("a.ra8"));
  ASSERT_EQ(form().MDIChildCount(), before + 1);
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Caption, Path("browse/inner/a.ra8"));
  int lines = 0;
  for (int i = 0; i < doc->ElementCount; ++i) lines += doc->IsDeleted(i) ? 0 : 1;
  EXPECT_EQ(lines, 3);
  ASSERT_GE(form().MRUFiles.Count(), 1);
  EXPECT_EQ(form().MRUFiles.Items()[0], Path("browse/inner/a.ra8"));
}

TEST_F(ShellTabTest, FolderViewStyleAndTreeHeightAreKeptInTheIniFile) {
  // The default: icons, their button pressed; the tree 220 high.
  EXPECT_EQ(List().ViewStyle(), platform::ShellViewStyle::vsIcon);
  EXPECT_TRUE(Button("ShellIconViewButton").Down());
  EXPECT_EQ(form().RzSizePanel3->Height(), 220);

  Button("ShellReportViewButton").Click();
  EXPECT_EQ(List().ViewStyle(), platform::ShellViewStyle::vsReport);
  EXPECT_TRUE(Button("ShellReportViewButton").Down());
  EXPECT_FALSE(Button("ShellIconViewButton").Down());
  Button("ShellFoldaUpButton").Click();
  auto* splitter = dynamic_cast<platform::Splitter*>(form().FindComponent("ShellTreeSplitter"));
  ASSERT_NE(splitter, nullptr);
  splitter->DragBy(-70);
  ASSERT_EQ(form().RzSizePanel3->Height(), 150);

  Restart();
  EXPECT_EQ(List().Folder(), Folder("browse"));
  EXPECT_EQ(List().ViewStyle(), platform::ShellViewStyle::vsReport);
  EXPECT_TRUE(Button("ShellReportViewButton").Down());
  EXPECT_FALSE(Button("ShellIconViewButton").Down());
  EXPECT_EQ(form().RzSizePanel3->Height(), 150);
  platform::TIniFile ini(Path("QZCAD8.ini"));
  EXPECT_EQ(ini.ReadInteger("CONFIG", "ShellViewStyle", -1), 3);
  EXPECT_EQ(ini.ReadString("CONFIG", "ShellFolder", ""), Folder("browse"));

  Button("ShellListViewButton").Click();
  Restart();
  EXPECT_EQ(List().ViewStyle(), platform::ShellViewStyle::vsList);
  EXPECT_TRUE(Button("ShellListViewButton").Down());
  EXPECT_FALSE(Button("ShellReportViewButton").Down());
}

// Settings a Windows copy left, or a hand edited: a drive for the folder
// and a style out of range give the home folder and icons.
class ShellTabForeignSettingsTest : public ShellTabTest {
 protected:
  void WriteMoreSettings(platform::TIniFile& ini) override {
    ini.WriteString("CONFIG", "ShellFolder", "C:\\");
    ini.WriteInteger("CONFIG", "ShellViewStyle", 7);
  }
};

TEST_F(ShellTabForeignSettingsTest, AWindowsFolderAndAStrangeStyleGiveHomeAndIcons) {
  const std::string home = platform::FromNativePath(platform::SpecialFolderPath(platform::SpecialFolder::kHome));
  platform::ShellList expected(nullptr);
  ASSERT_TRUE(expected.SetFolder(home.empty() ? "/" : home));
  EXPECT_EQ(List().Folder(), expected.Folder());
  EXPECT_EQ(List().ViewStyle(), platform::ShellViewStyle::vsIcon);
  EXPECT_TRUE(Button("ShellIconViewButton").Down());
}

TEST_F(ShellTabTest, TheTabStacksTheTreeItsBarTheButtonsAndTheList) {
  auto control = [&](const char* name) {
    auto* c = dynamic_cast<platform::Control*>(form().FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  };
  platform::Control* sheet = control("ShellTab");
  platform::Control* tree = control("RzShellTree");
  platform::Control* splitter = control("ShellTreeSplitter");
  platform::Control* bar = control("ShellToolBar");
  platform::Control* list = control("RzShellList");
  ASSERT_TRUE(sheet && tree && splitter && bar && list);
  EXPECT_EQ(tree->Parent(), form().RzSizePanel3);
  EXPECT_EQ(tree->Height(), 220);
  EXPECT_EQ(splitter->Top(), 220);
  EXPECT_LT(splitter->Height(), 10);
  EXPECT_EQ(bar->Top(), splitter->Top() + splitter->Height());
  EXPECT_EQ(bar->ControlCount(), 6);
  EXPECT_EQ(list->Top(), bar->Top() + bar->Height());
  EXPECT_EQ(list->Top() + list->Height(), sheet->ClientHeight());
  EXPECT_GT(list->Height(), 100);
}

}  // namespace
}  // namespace qz
