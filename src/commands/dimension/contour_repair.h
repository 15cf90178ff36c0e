#pragma once
// Command 8050: repairs the small gaps and overlaps of a closed contour of
// lines and arcs (joined by the contour search within a typed tolerance) by
// moving both ends of each junction to where the two lines or circles meet.
#include <vector>

#include "commands/contour/contour_search.h"
#include "document/element_records.h"

namespace qz {

class TMDIChild;

void RepairContourCommand(TMDIChild& window, int event);

/// Repairs the junctions of a closed working contour in place; returns the
/// junction points moved to, one per repaired place.
std::vector<tgDPoint> RepairJunctions(std::vector<tgCont>& contour);

}  // namespace qz
