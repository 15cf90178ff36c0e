#include "commands/edit/install_scale_stretch_commands.h"

#include "commands/command_table.h"
#include "commands/edit/offset_command.h"
#include "commands/edit/scale_command.h"
#include "commands/edit/stretch_command.h"

namespace qz {

void InstallScaleStretchCommands() {
  SetStateFunction("ScaleCommand", &ScaleCommand);
  SetStateFunction("OffsetCommand", &OffsetCommand);
  SetStateFunction("StretchCommand", &StretchCommand);
}

}  // namespace qz
