#pragma once
// Test helper: every program-run global of the command folders back to its
// start, for the fixtures that run commands (command, drawing-window and
// main-window tests) to call before and after each test.
#include "commands/command_state.h"
#include "commands/command_table.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw/draw_command_state.h"
#include "commands/edit/edit_command_state.h"
#include "render/render_state.h"

namespace qz::testing {

/// The installed state functions, the command folders' state, the button
/// and screen mirrors and the dimension tool bar.
inline void ResetCommandGlobals() {
  ResetStateFunctions();
  ResetCommandRun();
  ResetDrawState();
  ResetEditState();
  ResetDimensionState();
  MainToolSwitches() = ToolSwitches{};
  MainScreenSwitches() = ScreenSwitches{};
}

}  // namespace qz::testing
