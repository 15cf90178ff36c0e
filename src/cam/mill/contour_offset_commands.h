#pragma once
// The contour offset commands of the move tool bar: the whole contour found
// from one picked line or arc is copied at a typed distance on its left
// (the side of the click). 7160 rounds convex corners, 7170 joins the moved
// elements at their intersections (sharp corners).
#include <vector>

#include "commands/contour/contour_search.h"

namespace qz {

class TMDIChild;

void ContourOffsetCommand(TMDIChild& window, int event);        // 7160
void ContourOffsetCornerCommand(TMDIChild& window, int event);  // 7170

/// Moves every entry d to the left of its travel; false (chain unchanged)
/// when a counter-clockwise arc would get a radius below 0.0005.
bool MoveContourLeft(std::vector<tgCont>& chain, double d);
/// Joins the moved entries of `chain` (moved from `original`) at their
/// joints: at the intersection of neighbours, or, with `round`, by an arc
/// about the original joint where the path turns away from the offset
/// side. A closed chain is joined at its last-to-first joint too.
void JoinMovedContour(std::vector<tgCont>& chain, const std::vector<tgCont>& original, bool closed,
                      bool round);

}  // namespace qz
