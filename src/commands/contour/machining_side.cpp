#include "commands/contour/machining_side.h"

#include "commands/command_seams.h"

namespace qz {

PickedSide SearchSideOfTool(bool toLeft) {
  return CurrentCamMode() == 0 || toLeft ? PickedSide::kLeft : PickedSide::kRight;
}

PickedSide MachiningSearchSide(bool forceLeft) {
  if (forceLeft) return PickedSide::kLeft;
  return SearchSideOfTool(!Seams().ToolOnLeft || Seams().ToolOnLeft());
}

}  // namespace qz
