#pragma once
// Machining paths with their direction of travel: a segment ending in an
// arrow head, an arc with an arrow head where the tool leaves it, and the
// area a tool of known radius sweeps along a segment. They draw with the
// pen the caller has set. Arrow heads are half a dimension arrow: L/2 long
// and W wide from the window's dimension working sizes.
namespace qz {

class TMDIChild;

/// The segment from (x1, y1) to (x2, y2) with a closed arrow head at its end.
void DrawArrowSegment(TMDIChild& window, double x1, double y1, double x2, double y2);
/// The arc about (cx, cy) from `start` to `end` (radians, counter-clockwise)
/// and an arrow head where a tool running it clockwise or not leaves it.
void DrawArcArrow(TMDIChild& window, double cx, double cy, double r, double start, double end,
                  bool clockwise);
/// The footprint of a tool of radius r moved from (x1, y1) to (x2, y2);
/// nothing for points less than 0.00005 apart.
void DrawToolSweep(TMDIChild& window, double x1, double y1, double x2, double y2, double r);

}  // namespace qz
