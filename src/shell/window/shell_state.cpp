#include "shell/window/shell_state.h"

namespace qz {

ShellRunState& ShellRun() {
  static ShellRunState state;
  return state;
}

void ResetShellRun() { ShellRun() = ShellRunState{}; }

}  // namespace qz
