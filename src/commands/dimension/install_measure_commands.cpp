#include "commands/dimension/install_measure_commands.h"

#include "commands/command_table.h"
#include "commands/dimension/auto_dimension.h"
#include "commands/dimension/contour_repair.h"
#include "commands/dimension/dim_arrange_commands.h"
#include "commands/dimension/dim_edit_dialog.h"
#include "commands/dimension/duplicate_elements.h"
#include "commands/dimension/element_info.h"
#include "commands/dimension/measure_commands.h"

namespace qz {

void InstallMeasureCommands() {
  SetStateFunction("AutoDimensionCommand", &AutoDimensionCommand);
  SetStateFunction("AlignDimensionsCommand", &AlignDimensionsCommand);
  SetStateFunction("EditDimensionCommand", &EditDimensionCommand);
  SetStateFunction("CenterAllDimTextsCommand", &CenterAllDimTextsCommand);
  SetStateFunction("RemoveExtensionLinesCommand", &RemoveExtensionLinesCommand);
  SetStateFunction("ElementInfoCommand", &ElementInfoCommand);
  SetStateFunction("DistanceCommand", &DistanceCommand);
  SetStateFunction("PerimeterCommand", &PerimeterCommand);
  SetStateFunction("AreaCommand", &AreaCommand);
  SetStateFunction("CentroidCommand", &CentroidCommand);
  SetStateFunction("RepairContourCommand", &RepairContourCommand);
  SetStateFunction("DeleteDuplicatesCommand", &DeleteDuplicatesCommand);
}

}  // namespace qz
