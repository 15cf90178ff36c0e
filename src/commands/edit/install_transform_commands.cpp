#include "commands/edit/install_transform_commands.h"

#include "commands/command_table.h"
#include "commands/edit/copy_commands.h"
#include "commands/edit/copy_contour_command.h"
#include "commands/edit/mirror_command.h"
#include "commands/edit/transform_commands.h"

namespace qz {

void InstallTransformCommands() {
  SetStateFunction("MoveCommand", &MoveCommand);
  SetStateFunction("BaseMoveCommand", &BaseMoveCommand);
  SetStateFunction("RotateCommand", &RotateCommand);
  SetStateFunction("MirrorCommand", &MirrorCommand);
  SetStateFunction("SingleCopyCommand", &SingleCopyCommand);
  SetStateFunction("ContourCopyCommand", &ContourCopyCommand);
  SetStateFunction("BoxCopyCommand", &BoxCopyCommand);
  SetStateFunction("GridCopyCommand", &GridCopyCommand);
}

}  // namespace qz
