#pragma once
// Command 8060: deletes the elements of the current page and layer that lie
// on top of another element of their kind (points, lines, circles, arcs and
// symbols), as one undo step.
#include <vector>

namespace qz {

class TMDIChild;

void DeleteDuplicatesCommand(TMDIChild& window, int event);

/// The duplicates the command deletes, in the order it deletes them: for
/// each keeper in index order, its duplicates in index order. Candidates are
/// found through a grid of anchor points, so a drawing of n elements costs
/// about n look-ups rather than n squared comparisons.
std::vector<int> FindDuplicateElements(const TMDIChild& window);

}  // namespace qz
