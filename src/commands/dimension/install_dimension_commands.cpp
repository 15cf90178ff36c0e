#include "commands/dimension/install_dimension_commands.h"

#include "commands/command_table.h"
#include "commands/dimension/circle_dim_commands.h"
#include "commands/dimension/linear_dim_commands.h"

namespace qz {

void InstallDimensionCommands() {
  SetStateFunction("DimHorizonCommand", &DimHorizonCommand);
  SetStateFunction("DimVerticalCommand", &DimVerticalCommand);
  SetStateFunction("DimDistanceCommand", &DimDistanceCommand);
  SetStateFunction("DimChamferCommand", &DimChamferCommand);
  SetStateFunction("DimDiameterCommand", &DimDiameterCommand);
  SetStateFunction("DimRadiusCommand", &DimRadiusCommand);
  SetStateFunction("DimRadiusLeaderCommand", &DimRadiusLeaderCommand);
  SetStateFunction("ShortenRadiusLeaderCommand", &ShortenRadiusLeaderCommand);
}

}  // namespace qz
