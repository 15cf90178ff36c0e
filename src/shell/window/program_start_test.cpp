// The program's start-up as the entry point runs it: the real language file,
// every command installed, the window shown, the settings written back when
// the program closes.
#include <gtest/gtest.h>

#include <fstream>

#include "commands/command_table.h"
#include "platform/ini_file.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/program_window_fixture.h"

namespace qz {
namespace {

using testing_support::ProgramWindowTest;

TEST_F(ProgramWindowTest, StartsWithTheRealTextsAndWritesSettingsBackOnClose) {
  EXPECT_EQ(MainForm, &form());
  EXPECT_EQ(ConfigDlg, &program_->Config());
  EXPECT_NE(form().TitleText, "***");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "DRAW" / "BACKUP"));
  program_.reset();
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_EQ(ConfigDlg, nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "QZCAD8.ini"));
}

}  // namespace
}  // namespace qz
