#include "commands/dimension/install_dimension2_commands.h"

#include "commands/command_table.h"
#include "commands/dimension/angle_dim_commands.h"
#include "commands/dimension/ordinate_dim_commands.h"

namespace qz {

void InstallDimension2Commands() {
  SetStateFunction("DimAngleCommand", &DimAngleCommand);
  SetStateFunction("DimArcLengthCommand", &DimArcLengthCommand);
  SetStateFunction("DimCoordinateCommand", &DimCoordinateCommand);
  SetStateFunction("DimRunningCommand", &DimRunningCommand);
  SetStateFunction("DimBaselineCommand", &DimBaselineCommand);
}

}  // namespace qz
