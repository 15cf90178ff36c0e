#pragma once
// Command 4150: dimensions a hole pattern at once. Every point and symbol in
// a window gets a baseline dimension for its x and one for its y, measured
// from an origin, their texts stacked outside the window and right-aligned
// to one width.
#include <string>
#include <vector>

#include "document/element_records.h"

namespace qz {

class TMDIChild;

void AutoDimensionCommand(TMDIChild& window, int event);

/// The x list and the y list of one quadrant: absolute offsets sorted by x
/// (by y), neighbours within 0.00005 merged keeping the smaller other value.
void SortAutoDimPoints(const std::vector<tgDPoint>& entries, std::vector<tgDPoint>& xList,
                       std::vector<tgDPoint>& yList);
/// The value x the false-scale factor with the DimRoundButton decimals and
/// no blanks; `cut` removes trailing zeros.
std::string FormatAutoDimValue(double value, bool cut);

}  // namespace qz
