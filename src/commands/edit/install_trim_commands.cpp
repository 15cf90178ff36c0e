#include "commands/edit/install_trim_commands.h"

#include "commands/command_table.h"
#include "commands/edit/adjust_command.h"
#include "commands/edit/break_command.h"
#include "commands/edit/corner_command.h"
#include "commands/edit/trim_command.h"

namespace qz {

void InstallTrimCommands() {
  SetStateFunction("AdjustCommand", &AdjustCommand);
  SetStateFunction("MultiAdjustCommand", &MultiAdjustCommand);
  SetStateFunction("BreakCommand", &BreakCommand);
  SetStateFunction("CornerCommand", &CornerCommand);
  SetStateFunction("TrimCommand", &TrimCommand);
}

}  // namespace qz
