#include "shell/window/main_form.h"

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "shell/dialogs/config_dlg.h"
#include "appstate/language_table.h"
#include "shell/window/shell_test_folder.h"

namespace qz {
namespace {

class MainFormStart : public testing_support::ProgramFolderTest {};

TEST_F(MainFormStart, CreateLoadsTextsRecentFilesAndMakesTheDrawFolders) {
  WriteFile("Lang/Japanese.txt", "000010 Title\n000000 QZCAD\n000090 English UI\n");
  WriteFile("QZCAD8.ini", "[FileHistory]\r\nFile1=/x.ra8\r\n");
  form_.ChosenColor = 5;
  form_.InitFromProgramFolder();
  EXPECT_EQ(form_.IniPath, form_.ProgramFolder + "QZCAD8.ini");
  EXPECT_EQ(form_.TitleText, "Title");
  EXPECT_EQ(form_.MRUFiles.Items(), (std::vector<std::string>{"/x.ra8"}));
  EXPECT_EQ(form_.ChosenColor, -1);
  EXPECT_TRUE(platform::DirectoryExists(form_.ProgramFolder + "DRAW\\BACKUP"));
  EXPECT_TRUE(platform::HeadlessResponder().shown.empty());

  form_.FormShow();
  EXPECT_EQ(form_.EnglishUI, 1);
  EXPECT_EQ(form_.VersionText, "Ver8.44");
  EXPECT_EQ(form_.Caption(), "QZCAD Ver8.44");
  EXPECT_EQ(form_.CurrentCommand, 1000);
  EXPECT_EQ(form_.PressedButtonName, "LineButton");
}

TEST_F(MainFormStart, NoLanguageFileStillStartsWithStars) {
  form_.InitFromProgramFolder();
  EXPECT_EQ(form_.TitleText, "***");
  form_.FormShow();
  EXPECT_EQ(form_.EnglishUI, 0);  // "***" holds no "English"
  EXPECT_EQ(form_.Caption(), "*** Ver8.44");
  ASSERT_EQ(platform::HeadlessResponder().shown.size(), 1u);
}

TEST_F(MainFormStart, ExistingBackupFolderInOtherCaseIsReused) {
  WriteFile("Draw/BackUp/keep.txt", "x");
  EXPECT_TRUE(form_.MakeDrawFolders());
  EXPECT_EQ(ReadFile("Draw/BackUp/keep.txt"), "x");
  EXPECT_TRUE(platform::HeadlessResponder().shown.empty());
}

TEST_F(MainFormStart, FolderThatCannotBeMadeSaysSo) {
  WriteFile("DRAW", "a file where the folder should be");
  EXPECT_FALSE(form_.MakeDrawFolders());
  auto& r = platform::HeadlessResponder();
  ASSERT_EQ(r.shown.size(), 2u);
  EXPECT_EQ(r.shown[0].text, "Cannot create DRAW directory...");
  EXPECT_EQ(r.shown[1].text, "Cannot create DRAW\\BACKUP directory...");
}

TEST_F(MainFormStart, ShowTakesTheDrawFolderFromTheSettings) {
  TConfigDlg dlg;
  ConfigDlg = &dlg;
  dlg.FormCreate();
  form_.FormShow();
  ConfigDlg = nullptr;
  EXPECT_EQ(form_.DrawFolder, form_.ProgramFolder + "DRAW");
}

TEST_F(MainFormStart, DestroyWritesTheRecentFiles) {
  form_.MRUFiles.AddFile("/a.ra8");
  form_.SaveOnDestroy();
  TMRUFiles reread;
  reread.LoadFromIni(form_.IniPath, "FileHistory");
  EXPECT_EQ(reread.Items(), (std::vector<std::string>{"/a.ra8"}));
}

TEST(MakeVersionText, PointAfterFirstDigitAndBuildNumber) {
  EXPECT_EQ(MakeVersionText(844, 0), "Ver8.44");
  EXPECT_EQ(MakeVersionText(844, 3), "Ver8.44.b3");
  EXPECT_EQ(MakeVersionText(9, 0), "Ver9");
}

TEST(ProgramPath, JoinsOntoTheProgramFolderWithoutASeparator) {
  TMainForm form;
  form.ProgramFolder = "/opt/qz/";
  MainForm = &form;
  EXPECT_EQ(ProgramPath("Lang\\Japanese.txt"), "/opt/qz/Lang\\Japanese.txt");
  EXPECT_EQ(ProgramPath(""), "/opt/qz/");
  MainForm = nullptr;
}

}  // namespace
}  // namespace qz
