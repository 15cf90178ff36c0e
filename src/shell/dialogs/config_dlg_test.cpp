#include "shell/dialogs/config_dlg.h"

#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/text_cp932.h"
#include "document/mdi_child.h"
#include "shell/window/command_actions.h"
#include "shell/window/shell_test_folder.h"

namespace qz {
namespace {

using platform::Jp;

class Settings : public testing_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ConfigDlg = &dlg_;
  }
  void TearDown() override {
    ConfigDlg = nullptr;
    ProgramFolderTest::TearDown();
  }
  void WriteIni(const std::string& text) { WriteFile("QZCAD8.ini", text); }
  platform::TIniFile Ini() { return platform::TIniFile(form_.IniPath); }

  TConfigDlg dlg_;
};

TEST_F(Settings, NoIniGivesEveryDefault) {
  dlg_.FormCreate();
  const std::string pf = form_.ProgramFolder;
  EXPECT_EQ(dlg_.SymbolList, (std::vector<std::string>{"S.QS7", "1M.QS7", "2M.QS7", "3M.QS7",
                                                       "3MG.QS7", "RaS.QS7", "Ra25.QS7",
                                                       "Ra63.QS7", "Ra16.QS7"}));
  EXPECT_EQ(dlg_.ScriptList,
            (std::vector<std::string>{
                pf + Jp("Script\\長穴.pas"), pf + Jp("Script\\隅Ｒ四角.pas"),
                pf + Jp("Script\\正多角.pas"), pf + Jp("Script\\扇形.pas"),
                pf + Jp("Script\\輪郭線種変更.pas"), pf + Jp("Script\\属性変更.pas"),
                pf + Jp("Script\\注記右寄せ.pas"), pf + "Script\\PageList.pas",
                pf + "Script\\gotoPage.pas", pf + "Script\\BoltCircle.pas", pf + "Script\\StarGear.pas",
                pf + "Script\\HoleList.pas"}));
  // No 80 mm entry.
  EXPECT_EQ(dlg_.ThickList, (std::vector<std::string>{"10.0", "20.0", "30.0", "40.0", "50.0",
                                                      "60.0", "70.0", "90.0", "100.0"}));
  EXPECT_EQ(form_.millWorkHeightComboItems, dlg_.ThickList);
  EXPECT_TRUE(dlg_.QuickText.empty());
  const std::array<int32_t, 29> palette = {
      0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
      0x8000C0, 0x4080C0, 0x0080FF, 0x80C080, 0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080,
      0x008000, 0xFFFFFF, 0xC00000, 0xDEC4B0, 0xCBC0FF, 0x00D7FF, 0xB469FF, 0xEBCE87,
      0x4763FF, 0xC0C0C0, 0x808000, 0x008000, 0x808080};
  EXPECT_EQ(dlg_.PenPalette, palette);

  EXPECT_EQ(dlg_.GridPitch, 10.0);
  EXPECT_EQ(dlg_.ZoomFac, 1.5);
  EXPECT_EQ(dlg_.ScrollFac, 150);
  EXPECT_EQ(dlg_.BaseFontName, Jp("ＭＳ ゴシック"));
  EXPECT_EQ(dlg_.LangCombo, "Japanese.txt");
  EXPECT_EQ(dlg_.AutoPenDim, 3);
  EXPECT_EQ(dlg_.AutoPenText, 12);
  EXPECT_EQ(dlg_.AutoPenMark, 9);
  EXPECT_EQ(dlg_.AutoSave, 4);
  EXPECT_EQ(dlg_.AutoSaveThreshold, 1000);
  EXPECT_EQ(dlg_.PaperSize, 4);
  EXPECT_EQ(dlg_.PaperDirection, 1);
  EXPECT_EQ(dlg_.DimCharSize, 3.2);
  EXPECT_EQ(dlg_.DimExp, 2);
  EXPECT_EQ(dlg_.DimOrdinateArrow, 1);
  EXPECT_EQ(dlg_.PrintWidthFac, 1);
  EXPECT_EQ(dlg_.Dash1, 3.0);
  EXPECT_EQ(dlg_.Dot2, 2.0);
  EXPECT_EQ(dlg_.DashDotDotDot1, 5.0);
  EXPECT_EQ(dlg_.Ro7Folder, pf + "DRAW");
  EXPECT_EQ(dlg_.DxfFolder, pf + "DXF");
  EXPECT_EQ(dlg_.SymbolFolder, pf + "SYMBOL");
  EXPECT_EQ(dlg_.TitleFolder, pf + "TITLE");
  EXPECT_EQ(dlg_.NcFolder, pf + "NC");
  EXPECT_EQ(dlg_.DxfTextFactor, 1.0);
  EXPECT_EQ(dlg_.Do4AutoColor, 1);
  EXPECT_EQ(dlg_.Do4DimSingle, 0);
  EXPECT_TRUE(dlg_.ShowHint);
  EXPECT_TRUE(dlg_.AutoPointCheck);
  EXPECT_FALSE(dlg_.PolePointCheck);
  EXPECT_EQ(dlg_.MovieTimeRzSpinEdit, 1000);
  // The fields are shown in their controls.
  EXPECT_EQ(dlg_.GridEdit, "10");
  EXPECT_EQ(dlg_.DimCharSizeEdit, "3.2");
  EXPECT_EQ(dlg_.Ro7FolderEdit, pf + "DRAW");
  EXPECT_EQ(form_.FontComboBoxValue, Jp("ＭＳ ゴシック"));
  EXPECT_TRUE(platform::HeadlessResponder().shown.empty());
}

TEST_F(Settings, AutoSaveGivesThreshold) {
  struct Case { const char* value; int32_t threshold; };
  for (auto c : {Case{"0", 50}, Case{"1", 100}, Case{"2", 200}, Case{"3", 500}, Case{"4", 1000},
                 Case{"7", 1000}, Case{"-1", 1000}, Case{"x", 1000}}) {
    WriteIni(std::string("[CONFIG]\r\nAutoSave=") + c.value + "\r\n");
    dlg_.LoadSettings();
    EXPECT_EQ(dlg_.AutoSaveThreshold, c.threshold) << c.value;
  }
}

TEST_F(Settings, ValuesAsTheFileHoldsThem) {
  WriteIni("[CONFIG]\r\nPaperDirection=5\r\nGrid=2.5\r\nTempColor=$0000FF\r\n"
           "ScreenColor=0x123456\r\nZoomFac=abc\r\nShowHint=0\r\nMovieTime=5\r\n"
           "ShowZokuseiPanel=0\r\nPictureColor=255\r\n"
           "[SYMBOL]\r\nSymbolCount=12\r\nSymbol3=\r\nSymbol4=own.QS7\r\n"
           "[TEXT]\r\nQuickTextCount=2\r\n");
  dlg_.LoadSettings();
  EXPECT_EQ(dlg_.PaperDirection, 1);       // any non-zero value is held as 1
  EXPECT_EQ(dlg_.GridPitch, 2.5);
  EXPECT_EQ(dlg_.PenPalette[16], 0x0000FF);
  EXPECT_EQ(dlg_.PenPalette[17], 0x123456);
  EXPECT_EQ(dlg_.PenPalette[26], 255);     // the hand-set picture colour is used
  EXPECT_EQ(dlg_.ZoomFac, 1.5);            // not a number: the default
  EXPECT_FALSE(dlg_.ShowHint);
  EXPECT_FALSE(dlg_.ShowHintCheck);
  EXPECT_EQ(dlg_.MovieTimeRzSpinEdit, 10);  // the spin edit holds 10 at least
  EXPECT_FALSE(form_.Panel1Visible);
  ASSERT_EQ(dlg_.SymbolList.size(), 12u);
  EXPECT_EQ(dlg_.SymbolList[3], "3M.QS7");  // empty entry below 9: the default
  EXPECT_EQ(dlg_.SymbolList[4], "own.QS7");
  EXPECT_EQ(dlg_.SymbolList[9], "");
  EXPECT_EQ(dlg_.SymbolList[11], "");
  EXPECT_EQ(dlg_.QuickText, (std::vector<std::string>{"", ""}));
}

TEST_F(Settings, MalformedOrHugeFileGivesDefaultsWithoutHanging) {
  WriteIni(std::string("\xEF\xBB\xBF[CONFIG\r\n=\r\n\0\0garbage=[x]\r\nGrid\r\n", 36) +
           "[SCRIPT]\r\nScriptCount=2000000000\r\n[THICKS]\r\nThickCount=-3\r\n");
  dlg_.FormCreate();
  EXPECT_EQ(dlg_.GridPitch, 10.0);
  EXPECT_LE(dlg_.ScriptList.size(), 10000u);
  EXPECT_EQ(dlg_.ScriptList[0], form_.ProgramFolder + Jp("Script\\長穴.pas"));
  EXPECT_TRUE(dlg_.ThickList.empty());
}

TEST_F(Settings, GridOfZeroIsKeptButShownAndSavedAsTen) {
  WriteIni("[CONFIG]\r\nGrid=0\r\n");
  dlg_.FormCreate();
  EXPECT_EQ(dlg_.GridPitch, 0.0);
  EXPECT_EQ(dlg_.GridEdit, "10");
  ASSERT_TRUE(dlg_.OkButtonClick());
  EXPECT_EQ(Ini().ReadString("CONFIG", "Grid", ""), "10");
  EXPECT_EQ(dlg_.GridPitch, 10.0);
  EXPECT_EQ(dlg_.ModalResult, 1);
}

TEST_F(Settings, SavingAppliesTheLimits) {
  dlg_.FormCreate();
  dlg_.DimCharSizeEdit = "6";
  dlg_.ArrowLenEdit = "0.05";
  dlg_.ArrowWidthEdit = "10";  // the range is closed
  dlg_.Dash1Edit = "abc";
  dlg_.Dash2Edit = "150";
  dlg_.Dot1Edit = "0.1";
  dlg_.ZoomFacEdit = "1e3";    // not limited
  ASSERT_TRUE(dlg_.OkButtonClick());
  auto ini = Ini();
  EXPECT_EQ(ini.ReadFloat("DIM", "DimCharSize", 0), 3.2);
  EXPECT_EQ(ini.ReadFloat("DIM", "ArrowLen", 0), 2.5);
  EXPECT_EQ(ini.ReadFloat("DIM", "ArrowWidth", 0), 10);
  EXPECT_EQ(ini.ReadFloat("LINETYPE", "Dash1", 0), 1.0);
  EXPECT_EQ(ini.ReadFloat("LINETYPE", "Dash2", 0), 1.0);
  EXPECT_EQ(ini.ReadFloat("LINETYPE", "Dot1", 0), 0.1);
  EXPECT_EQ(ini.ReadFloat("CONFIG", "ZoomFac", 0), 1000);
  // Re-read after saving: fields follow the file.
  EXPECT_EQ(dlg_.DimCharSize, 3.2);
  EXPECT_EQ(dlg_.ZoomFac, 1000);
}

TEST_F(Settings, ShorterListWritesItsCountAndLeavesOldKeys) {
  WriteIni("[THICKS]\r\nThickCount=5\r\nThick0=1\r\nThick1=2\r\nThick2=3\r\nThick3=4\r\n"
           "Thick4=5\r\n");
  dlg_.FormCreate();
  ASSERT_EQ(dlg_.ThickList.size(), 5u);
  dlg_.ThickList.resize(3);
  ASSERT_TRUE(dlg_.OkButtonClick());
  auto ini = Ini();
  EXPECT_EQ(ini.ReadInteger("THICKS", "ThickCount", 0), 3);
  EXPECT_EQ(ini.ReadString("THICKS", "Thick3", ""), "4");
  EXPECT_EQ(ini.ReadString("THICKS", "Thick4", ""), "5");
  EXPECT_EQ(dlg_.ThickList, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(Settings, SavingKeepsPictureColorAndForeignKeys) {
  WriteIni("[CONFIG]\r\nPictureColor=4660\r\nToolPanelWidth=300\r\n[FileHistory]\r\nFile1=a.ra8\r\n");
  dlg_.FormCreate();
  dlg_.TempColorButton = 0x00FF00;
  ASSERT_TRUE(dlg_.OkButtonClick());
  auto ini = Ini();
  EXPECT_EQ(ini.ReadInteger("CONFIG", "PictureColor", 0), 4660);
  EXPECT_EQ(ini.ReadInteger("CONFIG", "ToolPanelWidth", 0), 300);
  EXPECT_EQ(ini.ReadString("FileHistory", "File1", ""), "a.ra8");
  EXPECT_EQ(dlg_.PenPalette[16], 0x00FF00);
  EXPECT_EQ(dlg_.PenPalette[26], 4660);
}

TEST_F(Settings, EverySettingSurvivesSaveAndLoad) {
  dlg_.FormCreate();
  dlg_.GridEdit = "2.5";
  dlg_.ShowGridCheck = true;
  dlg_.ShowHintCheck = false;
  dlg_.LangCombo = "English.txt";
  dlg_.ScrollFacEdit = "$20";
  dlg_.PointSizeRadio = 2;
  dlg_.FontCombo = Jp("ＭＳ 明朝");
  dlg_.MovieTimeRzSpinEdit = 250.7;
  dlg_.SeekColorButton = 0x010203;
  dlg_.AutoPenTextCombo = 5;
  dlg_.AutoSaveRadio = 1;
  dlg_.PaperDirectionRadio = 0;
  dlg_.BanMultiBootCheck = true;
  dlg_.DimOutLenEdit = "4.25";
  dlg_.DimExpRadio = 3;
  dlg_.PrintMoveXEdit = "-15";
  dlg_.ColorPrintCheck = false;
  dlg_.DashDot3Edit = "2.5";
  dlg_.TitleFolderEdit = "/frames";
  dlg_.QuickText = {Jp("注記"), "M6"};
  dlg_.TextAnglQueryCheck = true;
  dlg_.SymbolList = {"A.QS7"};
  dlg_.ScriptList = {};
  dlg_.Do4TextSingleCheck = true;
  dlg_.DxfTextFactorEdit = "0.8";
  dlg_.NcViewToolEdit = "/usr/bin/viewer";
  dlg_.SpecCommentCheck = false;
  ASSERT_TRUE(dlg_.OkButtonClick());

  TConfigDlg other;
  other.FormCreate();
  EXPECT_EQ(other.GridPitch, 2.5);
  EXPECT_TRUE(other.ShowGridCheck);
  EXPECT_FALSE(other.ShowHint);
  EXPECT_FALSE(form_.ShowHint);
  EXPECT_EQ(other.LangCombo, "English.txt");
  EXPECT_EQ(other.ScrollFac, 32);
  EXPECT_EQ(other.PointSize, 2);
  EXPECT_EQ(other.BaseFontName, Jp("ＭＳ 明朝"));
  EXPECT_EQ(other.MovieTimeRzSpinEdit, 250);  // fraction cut off
  EXPECT_EQ(other.PenPalette[24], 0x010203);
  EXPECT_EQ(other.AutoPenText, 5);
  EXPECT_EQ(other.AutoSaveThreshold, 100);
  EXPECT_EQ(other.PaperDirection, 0);
  EXPECT_TRUE(other.BanMultiBootCheck);
  EXPECT_EQ(other.DimOutLen, 4.25);
  EXPECT_EQ(other.DimExp, 3);
  EXPECT_EQ(other.PrintMoveX, -15);
  EXPECT_EQ(other.ColorPrint, 0);
  EXPECT_EQ(other.DashDot3, 2.5);
  EXPECT_EQ(other.TitleFolder, "/frames");
  EXPECT_EQ(other.QuickText, (std::vector<std::string>{Jp("注記"), "M6"}));
  EXPECT_TRUE(other.TextAnglQueryCheck);
  EXPECT_EQ(other.SymbolList, (std::vector<std::string>{"A.QS7"}));
  EXPECT_TRUE(other.ScriptList.empty());
  EXPECT_EQ(other.Do4TextSingle, 1);
  EXPECT_EQ(other.DxfTextFactor, 0.8);
  EXPECT_EQ(other.NcViewToolEdit, "/usr/bin/viewer");
  EXPECT_FALSE(other.SpecCommentCheck);
}

TEST_F(Settings, TextThatIsNotANumberStopsTheSave) {
  dlg_.FormCreate();
  dlg_.GridEdit = "5";
  dlg_.ShowGridCheck = true;
  dlg_.ZoomFacEdit = "abc";
  dlg_.DimCharSizeEdit = "4";
  EXPECT_FALSE(dlg_.OkButtonClick());
  EXPECT_EQ(dlg_.ModalResult, 0);
  auto& r = platform::HeadlessResponder();
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.shown[0].text, "'abc' is not a valid floating point value");
  auto ini = Ini();
  EXPECT_EQ(ini.ReadFloat("CONFIG", "Grid", 0), 5);  // written before the bad edit
  EXPECT_FALSE(ini.ValueExists("CONFIG", "ZoomFac"));
  EXPECT_FALSE(ini.ValueExists("DIM", "DimCharSize"));
  EXPECT_EQ(dlg_.GridPitch, 10.0);  // the file was not read again
  EXPECT_EQ(dlg_.ZoomFacEdit, "abc");

  dlg_.ZoomFacEdit = "2";
  dlg_.PrintMoveYEdit = "1.5";
  EXPECT_FALSE(dlg_.OkButtonClick());
  ASSERT_EQ(r.shown.size(), 2u);
  EXPECT_EQ(r.shown[1].text, "'1.5' is not a valid integer value");
}

TEST_F(Settings, IntegerEditTakesOneSignOnly) {
  dlg_.FormCreate();
  struct Case { const char* text; bool ok; int32_t value; };
  for (auto c : {Case{"--5", false, 0}, Case{"+-5", false, 0}, Case{"$-5", false, 0},
                 Case{"0x-5", false, 0}, Case{"-$10", true, -16}, Case{"+7", true, 7}}) {
    dlg_.ScrollFacEdit = c.text;
    EXPECT_EQ(dlg_.OkButtonClick(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(dlg_.ScrollFac, c.value) << c.text;
    }
  }
  auto& r = platform::HeadlessResponder();
  ASSERT_EQ(r.shown.size(), 4u);
  EXPECT_EQ(r.shown[0].text, "'--5' is not a valid integer value");
}

TEST_F(Settings, OkRepaintsTheActiveDrawingWindowOnItsWindow) {
  dlg_.FormCreate();
  ASSERT_TRUE(dlg_.OkButtonClick());  // no main window controls, no drawing: nothing to repaint

  MainWindowControls controls;
  form_.Controls = &controls;
  std::vector<std::pair<TMDIChild*, int>> repaints;
  DocumentHooks hooks;
  hooks.RepaintPage = [&](TMDIChild& w, int flag) { repaints.push_back({&w, flag}); };
  TMDIChild first(hooks), active(hooks);
  controls.AddChild(&first);
  controls.AddChild(&active);
  ASSERT_TRUE(dlg_.OkButtonClick());
  EXPECT_EQ(repaints, (std::vector<std::pair<TMDIChild*, int>>{{&active, 1}}));

  // A save that stops at a bad number neither closes nor repaints.
  dlg_.GridEdit = "x";
  EXPECT_FALSE(dlg_.OkButtonClick());
  EXPECT_EQ(repaints.size(), 1u);
  form_.Controls = nullptr;
}

TEST_F(Settings, ShowListsTheLanguageFiles) {
  WriteFile("Lang/Japanese.txt", "");
  WriteFile("Lang/English.TXT", "");
  WriteFile("Lang/readme.md", "");
  dlg_.FormShow();
  EXPECT_EQ(dlg_.LangComboItems, (std::vector<std::string>{"English.TXT", "Japanese.txt"}));
}

TEST(FolderPaths, JoinWithOneBackslashWithoutTests) {
  TConfigDlg dlg;
  dlg.Ro7Folder = "C:\\QZ\\DRAW";
  dlg.SymbolFolder = "C:\\QZ\\SYMBOL\\";
  dlg.TitleFolder = "/t";
  EXPECT_EQ(dlg.DrawFolderPath("a.ra8"), "C:\\QZ\\DRAW\\a.ra8");
  EXPECT_EQ(dlg.DrawFolderPath(""), "C:\\QZ\\DRAW\\");
  EXPECT_EQ(dlg.SymbolFolderPath("S.QS7"), "C:\\QZ\\SYMBOL\\\\S.QS7");
  EXPECT_EQ(dlg.TitleFolderPath("A4.WK8"), "/t\\A4.WK8");
}

TEST(ParseLineTypeLength, Cases) {
  struct Case { const char* text; double expected; };
  for (auto c : {Case{"2.5", 2.5}, Case{"0.1", 0.1}, Case{"100", 100}, Case{"0.09", 1.0},
                 Case{"150", 1.0}, Case{"abc", 1.0}, Case{"", 1.0}, Case{"3x", 1.0},
                 Case{" 4 ", 4}}) {
    EXPECT_EQ(ParseLineTypeLength(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace qz
