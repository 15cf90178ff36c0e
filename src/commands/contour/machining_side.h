#pragma once
// The side of the travel the machining jobs' contour searches are asked for.
#include "commands/contour/contour_search.h"

namespace qz {

/// The side a command that mills or cuts the chain asks the search for:
/// left without a machining job, else the side it chose (`toLeft`: the tool
/// left of the travel), which it keeps and passes on to its generator.
PickedSide SearchSideOfTool(bool toLeft);

/// The side any other command asks the search for: left with `forceLeft`;
/// otherwise SearchSideOfTool of the running job's side buttons. It keeps
/// nothing.
PickedSide MachiningSearchSide(bool forceLeft);

}  // namespace qz
