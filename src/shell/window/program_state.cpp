#include "shell/window/program_state.h"

#include "cam/cam_state.h"
#include "commands/command_state.h"
#include "commands/command_table.h"
#include "commands/contour/contour_state.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw/draw_command_state.h"
#include "commands/edit/edit_command_state.h"
#include "render/element_preview.h"
#include "render/render_state.h"
#include "shell/files/incoming_files.h"
#include "shell/window/shell_state.h"

namespace qz {

void ResetProgramState() {
  ResetStateFunctions();
  ResetCommandRun();
  ResetDrawState();
  ResetEditState();
  ResetDimensionState();
  ResetContourRun();
  ResetCamRun();
  ResetShellRun();
  ResetElementPreviewRun();
  ResetMainCadPanel();
  MainToolSwitches() = ToolSwitches{};
  MainScreenSwitches() = ScreenSwitches{};
}

}  // namespace qz
