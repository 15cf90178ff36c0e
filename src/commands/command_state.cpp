#include "commands/command_state.h"

namespace qz {

CommandRunState& CommandRun() {
  static CommandRunState state;
  return state;
}

void ResetCommandRun() { CommandRun() = CommandRunState{}; }

}  // namespace qz
