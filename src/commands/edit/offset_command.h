#pragma once
// Offset (7150): adds a parallel copy of a picked line, circle or arc at a
// typed distance, on the side of the click; it keeps taking picks.
namespace qz {

class TMDIChild;

/// 7150: each pick adds one offset element with its own undo step.
void OffsetCommand(TMDIChild& window, int event);

/// The offset distance kept from one use to the next (0 at start).
extern double& OffsetDistance;

}  // namespace qz
