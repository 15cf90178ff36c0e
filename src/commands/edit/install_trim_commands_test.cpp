#include "commands/edit/install_trim_commands.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "commands/edit/adjust_command.h"
#include "commands/edit/break_command.h"
#include "commands/edit/corner_command.h"
#include "commands/edit/trim_command.h"

namespace qz {
namespace {

TEST(InstallTrimCommands, EveryCommandNumberGetsItsStateFunction) {
  InstallTrimCommands();
  const struct {
    int number;
    StateFunction fn;
  } expected[] = {{6000, &AdjustCommand}, {6010, &MultiAdjustCommand}, {6020, &BreakCommand},
                  {6030, &CornerCommand}, {6040, &TrimCommand}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.number);
    EXPECT_EQ(StateFunctionOf(e.number), e.fn);
  }
}

}  // namespace
}  // namespace qz
