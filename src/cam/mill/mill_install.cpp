#include "cam/mill/mill_install.h"

#include <string>
#include <vector>

#include "appstate/main_window_state.h"
#include "appstate/window_seams.h"
#include "render/render_state.h"
#include "cam/cam_job.h"
#include "cam/mill/contour_offset_commands.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_holes.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "commands/command_seams.h"
#include "commands/command_table.h"

namespace qz {

void InstallMillCommands() {
  // A program run starts without a job.
  CamJob() = CamJobState{};
  CamTab() = CamTabHooks{};
  MillCam() = MillCamState{};
  MainScreenSwitches().CamSessionMode = 0;
  SetStateFunction("MillStart", &MillStart);
  SetStateFunction("MillContourCommand", &MillContourCommand);
  SetStateFunction("MillOpenContourCommand", &MillOpenContourCommand);
  SetStateFunction("MillContourCompCommand", &MillContourCompCommand);
  SetStateFunction("MillManualHoleCommand", &MillManualHoleCommand);
  SetStateFunction("MillAutoHoleCommand", &MillAutoHoleCommand);
  SetStateFunction("MillHoleAreaCommand", &MillHoleAreaCommand);
  SetStateFunction("MillPocketCommand", &MillPocketCommand);
  SetStateFunction("MillOpenContourCompCommand", &MillOpenContourCompCommand);
  SetStateFunction("MillLineCommand", &MillLineCommand);
  SetStateFunction("MillMouseCommand", &MillMouseCommand);
  SetStateFunction("MillOikomiCommand", &MillOikomiCommand);
  SetStateFunction("MillZLevelCommand", &MillZLevelCommand);
  SetStateFunction("MillPartialZLevelCommand", &MillPartialZLevelCommand);
  SetStateFunction("MillIslandPocketCommand", &MillIslandPocketCommand);
  SetStateFunction("ContourOffsetCommand", &ContourOffsetCommand);
  SetStateFunction("ContourOffsetCornerCommand", &ContourOffsetCornerCommand);
  Seams().CamMode = [] { return CamJob().CamMode; };
  // The MILL job's side button; the CUT tab adds its own job's side (its
  // buttons live there), other searches stay on the left.
  Seams().ToolOnLeft = [] { return CamJob().CamMode != 2 || MillToLeftButtonDown(); };
  Seams().HoleListEmpty = [] { return CamJob().Holes.empty(); };
  Seams().ClearHoleList = [] { CamJob().Holes.clear(); };
  Seams().MachiningProcessNames = [] {
    std::vector<std::string> names;
    const MillPost& post = MillPostImage();
    for (int slot = 0; slot < MillPost::kProcessCount; ++slot) names.push_back(post.ProcessName(slot));
    return names;
  };
  // The tool-number prompt's list. The input box leaves out the kind codes
  // -1, 0-5 and 13-15; our posts number their kinds 1-8 (0 an empty
  // slot), so a tool goes over as 16 + its kind and an empty slot as -1:
  // the list offers every tool the post holds, the hole commands sharing
  // the prompt included.
  Seams().MillingTools = [] {
    std::vector<MillingToolSlot> tools(MillPost::kToolCount);
    const MillPost& post = MillPostImage();
    for (int slot = 0; slot < MillPost::kToolCount; ++slot) {
      const int kind = post.ToolKind(slot);
      if (kind > 0) tools[static_cast<std::size_t>(slot)] = {16 + kind, ToolDisplayName(post, slot)};
    }
    return tools;
  };
}

}  // namespace qz
