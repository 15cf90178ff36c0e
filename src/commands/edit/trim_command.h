#pragma once
// 6040 trim: removes the piece of a line, circle or arc around the pick,
// between its nearest crossings with other shown lines, circles and arcs.
namespace qz {

class TMDIChild;

/// 6040: each pick shortens, splits, opens (a circle) or deletes (nothing
/// crosses it) the picked element, in one undo step per change plus one for
/// an added part; then the command asks for the next element.
void TrimCommand(TMDIChild& window, int event);

}  // namespace qz
