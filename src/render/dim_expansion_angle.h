#pragma once
// The arc dimension line shared by angle and arc-length dimensions: the
// arc through the text point with a head at each end, and extension arcs
// when the text stands outside the angle. ExpandAngleDim (declared with the
// other entry points in element_expansions.h) is built on it.
#include "document/element_records.h"

namespace qz {

class TMDIChild;

namespace expansion {

/// Appends the arc about c through t from angle a1 to a2 (counter-clockwise)
/// and its heads; `halfText` is half the text width. Heads point outward
/// when t lies strictly inside the angle, inward with extension arcs when
/// it does not. Does not clear the list.
void AddArcDimensionLine(TMDIChild& window, tgDPoint c, double a1, double a2, tgDPoint t,
                         double halfText, int code1, int code2);

}  // namespace expansion
}  // namespace qz
