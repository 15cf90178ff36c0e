#pragma once
// The tool side of the machining jobs, as the contour search's callers turn
// it into the side they ask the search for.
#include "commands/contour/contour_search.h"

namespace qz {

/// Whether the tool lies left of the travel (CUT and MILL mode set it from
/// their side buttons before a search; true at start-up).
extern bool& CamToLeft;

/// The side a command asks the search for: left with `forceLeft` (which also
/// makes CamToLeft true, as the generators that follow read it) and without
/// a machining job; otherwise the tool's side, CamToLeft.
PickedSide MachiningSearchSide(bool forceLeft);

}  // namespace qz
