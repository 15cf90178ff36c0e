#pragma once
// The circle and arc commands: circles by centre and radius, by two and by
// three points, arcs by two points and a radius and by three points, moving
// a circle and changing its radius, and the cloud outline. State functions
// of (drawing window, CommandEvent) that CommandStep calls.

namespace qz {

class TMDIChild;

/// The radius offered by the radius steps (5.0 at start; shared by all windows).
extern double& LastRadius;

/// 2000: a circle from a centre and a radius (typed, to a point or from a picked element).
void CircleCommand(TMDIChild& window, int event);
/// 2110: the circle whose diameter joins two points.
void Circle2PointCommand(TMDIChild& window, int event);
/// 2030: the circle through three points.
void Circle3PointCommand(TMDIChild& window, int event);
/// 2040: an arc from a start point, an end point and a typed radius; a
/// click chooses one of the four candidate arcs.
void Arc2PointCommand(TMDIChild& window, int event);
/// 2050: the arc from a start point through a passing point to an end point.
void Arc3PointCommand(TMDIChild& window, int event);
/// 2120: moves a circle or arc to a new centre.
void MoveCircleCommand(TMDIChild& window, int event);
/// 2130: gives a circle or arc a new radius.
void ChangeRadiusCommand(TMDIChild& window, int event);
/// 2140: a cloud outline of 120-degree arcs along a closed polygon of 3 to 100 points.
void CloudCommand(TMDIChild& window, int event);

}  // namespace qz
