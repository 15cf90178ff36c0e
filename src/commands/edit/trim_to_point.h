#pragma once
// Cutting or extending a line or an arc to a given point, stored over the
// element it was copied from. Shared by corner, chamfer and fillet.
#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// Cuts or extends the line `line` (a copy of element `index`) to x: when x
/// lies strictly inside the segment, the part nearer to the pick point p is
/// kept; otherwise the end nearer to x moves onto it (the end on a tie).
/// A result shorter than 0.00005 changes nothing and gives false. Otherwise
/// the element is erased, overwritten and redrawn; no undo is recorded.
bool TrimLineToPoint(TMDIChild& window, tgDrawBase line, tgDPoint x, tgDPoint p, int index);

/// Cuts or extends the arc or circle `arc` (a copy of element `index`; a
/// circle counts as the arc 0..2 pi) to the direction of x. Inside the arc
/// the piece nearer to the split reference p is kept; outside, the end
/// nearer to the extension reference r moves (the end angle on a tie). A
/// span below 0.00005 is widened to 0.01 degree. The element is erased,
/// stored as an arc (kind 3) and redrawn; no undo is recorded.
void TrimArcToPoint(TMDIChild& window, tgDrawBase arc, tgDPoint x, tgDPoint r, tgDPoint p,
                    int index);

}  // namespace qz
