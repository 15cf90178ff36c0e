#include <gtest/gtest.h>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/settings_state.h"
#include "appstate/store_pointer.h"
#include "appstate/window_seams.h"

namespace qz {
namespace {

struct TestMainWindow : MainWindowState {
  int extra = 7;
};
struct TestSettings : SettingsState {};

// Handles like the shell's MainForm and ConfigDlg, over test types.
StorePointer<TestMainWindow, MainWindowState, InstalledMainState> TestMainHandle;
StorePointer<TestSettings, SettingsState, InstalledSettings> TestSettingsHandle;

class AppState : public ::testing::Test {
 protected:
  void TearDown() override {
    TestMainHandle = nullptr;
    TestSettingsHandle = nullptr;
    WindowSeams() = MainWindowSeams{};
  }
};

TEST_F(AppState, AnAbsentSettingsStoreReadsAsTheSettingsDefaults) {
  const SettingsState& s = Settings();
  EXPECT_EQ(s.AutoPenLine, 0);
  EXPECT_EQ(s.AutoPenDim, 3);
  EXPECT_EQ(s.AutoPenText, 12);
  EXPECT_EQ(s.AutoPenMark, 9);
  EXPECT_DOUBLE_EQ(s.ArrowLen, 2.5);
  EXPECT_DOUBLE_EQ(s.DimCharSize, 3.2);
  EXPECT_EQ(s.PenPalette[1], 0x0000FF);
  EXPECT_EQ(s.PenPalette[28], 0x808080);
  EXPECT_FALSE(s.ImeOffCheck);
  EXPECT_EQ(s.AutoSaveThreshold, 1000);
}

TEST_F(AppState, AnAbsentMainWindowKeepsNothingThatIsWritten) {
  MainState().CurrentStep = 4;
  MainState().ChosenColor = 9;
  EXPECT_EQ(MainState().CurrentStep, 0);
  EXPECT_EQ(MainState().ChosenColor, -1);
  EXPECT_EQ(MainState().ChosenWidth, 1);
  EXPECT_DOUBLE_EQ(MainState().DimValueScale, 1.0);
  EXPECT_EQ(GetLangText(16), "***");
  EXPECT_EQ(ProgramPath("Lang"), "Lang");
}

TEST_F(AppState, AssigningAHandleInstallsTheStoreTheLowerLayersRead) {
  TestMainWindow window;
  window.ProgramFolder = "/p/";
  window.MessageTable = {{16, "QZ"}};
  TestMainHandle = &window;
  EXPECT_EQ(&MainState(), &window);
  EXPECT_EQ(TestMainHandle->extra, 7);
  MainState().CurrentStep = 3;
  EXPECT_EQ(window.CurrentStep, 3);
  EXPECT_EQ(GetLangText(16), "QZ");
  EXPECT_EQ(ProgramPath("Lang"), "/p/Lang");
  // The user's folders stand in the program folder until they are set.
  EXPECT_EQ(UserPath("DRAW"), "/p/DRAW");
  EXPECT_EQ(DataPath("DERO8.DAT"), "/p/DERO8.DAT");
  window.UserFolder = "/home/u/Documents/QZCAD8/";
  window.DataFolder = "/home/u/.local/share/QZCAD8/";
  EXPECT_EQ(UserPath("DRAW"), "/home/u/Documents/QZCAD8/DRAW");
  EXPECT_EQ(DataPath("DERO8.DAT"), "/home/u/.local/share/QZCAD8/DERO8.DAT");
  EXPECT_EQ(ProgramPath("Lang"), "/p/Lang");

  TestSettings settings;
  settings.ArrowLen = 4.0;
  TestSettingsHandle = &settings;
  EXPECT_EQ(&Settings(), &settings);
  EXPECT_EQ(Settings().AutoPenDim, 0);  // the store's own value, not the absent default

  TestMainHandle = nullptr;
  EXPECT_NE(&MainState(), &window);
  EXPECT_FALSE(static_cast<TestMainWindow*>(TestMainHandle));
}

TEST_F(AppState, WithoutAWindowTheSeamsAnswerAsAWindowWithoutControls) {
  TestMainWindow window;
  TestMainHandle = &window;
  SetRepeatValue(true, 2.5);
  EXPECT_EQ(window.RepeatOn, 1);
  EXPECT_DOUBLE_EQ(window.RepeatValue, 2.5);
  SetRepeatValue(false, 9.0);
  EXPECT_EQ(window.RepeatOn, 0);
  EXPECT_DOUBLE_EQ(window.RepeatValue, 2.5);
  EXPECT_FALSE(SetMainStatusText(1, "x"));

  std::string shown;
  WindowSeams().SetStatusText = [&shown](int panel, const std::string& text) {
    shown = std::to_string(panel) + text;
    return true;
  };
  EXPECT_TRUE(SetMainStatusText(1, "x"));
  EXPECT_EQ(shown, "1x");
}

}  // namespace
}  // namespace qz
