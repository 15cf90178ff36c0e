#include "commands/edit/install_fillet_commands.h"

#include "commands/command_table.h"
#include "commands/edit/chamfer_commands.h"

namespace qz {

void InstallFilletCommands() {
  SetStateFunction("ChamferCommand", &ChamferCommand);
  SetStateFunction("FilletCommand", &FilletCommand);
}

}  // namespace qz
