#pragma once
// Contour trap (7020): traps, or releases, the chain of lines and arcs the
// contour search finds from a picked start. The search is reached through
// the contour-search connection of contour copy (ContourCopySeam).
namespace qz {

class TMDIChild;

/// 7020: picks a line or arc, runs the contour search from it and gives
/// every element of the found contour the opposite of the start's mark.
void ContourTrapCommand(TMDIChild& window, int event);

}  // namespace qz
