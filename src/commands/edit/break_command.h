#pragma once
// 6020 break: splits a line, circle or arc where a reference crosses it.
namespace qz {

class TMDIChild;

/// 6020: pick the element, then a reference line, circle or arc, a point
/// element or a free point (a point stands for the perpendicular through
/// it, or for the radial through it on a circle or arc). The element ends
/// at the crossing and a new part runs from there to its old end: two undo
/// steps. Errors leave the command waiting for another reference.
void BreakCommand(TMDIChild& window, int event);

}  // namespace qz
