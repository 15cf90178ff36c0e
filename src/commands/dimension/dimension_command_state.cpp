#include "commands/dimension/dimension_command_state.h"

namespace qz {

DimensionCommandState& DimensionState() {
  static DimensionCommandState state;
  return state;
}

void ResetDimensionState() { DimensionState() = DimensionCommandState{}; }

}  // namespace qz
