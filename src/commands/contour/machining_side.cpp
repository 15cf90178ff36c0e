#include "commands/contour/machining_side.h"

#include "commands/command_seams.h"
#include "commands/contour/contour_state.h"

namespace qz {

bool& CamToLeft = ContourRun().CamToLeft;

PickedSide MachiningSearchSide(bool forceLeft) {
  if (forceLeft) CamToLeft = true;
  return CurrentCamMode() == 0 || CamToLeft ? PickedSide::kLeft : PickedSide::kRight;
}

}  // namespace qz
