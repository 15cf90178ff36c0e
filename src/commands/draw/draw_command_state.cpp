#include "commands/draw/draw_command_state.h"

namespace qz {

DrawCommandState& DrawState() {
  static DrawCommandState state;
  return state;
}

void ResetDrawState() { DrawState() = DrawCommandState{}; }

}  // namespace qz
