#include "commands/contour/machining_side.h"

#include "commands/command_seams.h"

namespace qz {

bool CamToLeft = true;

PickedSide MachiningSearchSide(bool forceLeft) {
  if (forceLeft) CamToLeft = true;
  return CurrentCamMode() == 0 || CamToLeft ? PickedSide::kLeft : PickedSide::kRight;
}

}  // namespace qz
