#include "commands/edit/edit_command_state.h"

namespace qz {

EditCommandState& EditState() {
  static EditCommandState state;
  return state;
}

void ResetEditState() { EditState() = EditCommandState{}; }

}  // namespace qz
