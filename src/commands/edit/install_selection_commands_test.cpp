#include "commands/edit/install_selection_commands.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "commands/edit/delete_commands.h"
#include "commands/edit/select_test_fixture.h"

namespace qz::testing {
namespace {

using SelectionInstallation = SelectTest;

TEST_F(SelectionInstallation, EveryNumberOfTheFamilyRunsARealStateFunction) {
  const int numbers[] = {6070, 6080, 6100, 6110, 6120, 6130, 6140, 6150, 7000, 7010,
                         7020, 7030, 7040, 7050, 7060, 7070, 7300, 7310, 7320};
  for (int n : numbers) {
    ASSERT_NE(StateFunctionOf(n), nullptr) << n;
    EXPECT_NE(StateFunctionOf(n), &NoStateFunction) << n;
  }
  // The protocol fixture's own test command on 6070 is replaced.
  EXPECT_EQ(StateFunctionOf(6070), &DeleteCommand);
}

TEST_F(SelectionInstallation, TheTrapButtonStartsTheWindowTrap) {
  Press("TrapButton");
  EXPECT_EQ(MainForm->CurrentCommand, 7000);
  EXPECT_EQ(Prompt(), "トラップ範囲１を入力して下さい");
}

}  // namespace
}  // namespace qz::testing
