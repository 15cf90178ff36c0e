#pragma once
// The point commands: points at entered and relative positions, at
// intersections, at definition points and at equal divisions, and the
// page-wide emphasis and deletion of points. State functions of (drawing
// window, CommandEvent) that CommandStep calls.

namespace qz {

class TMDIChild;

/// 0: a point at each entered position.
void PointCommand(TMDIChild& window, int event);
/// 10: a point at a typed offset from a base point.
void RelativePointCommand(TMDIChild& window, int event);
/// 20: a point where two picked lines, circles or arcs meet (lines infinite,
/// arcs as full circles).
void IntersectionPointCommand(TMDIChild& window, int event);
/// 30: points at the definition points of a line, circle, arc or ellipse.
void DefinitionPointsCommand(TMDIChild& window, int event);
/// 40: points dividing a line, circle or arc into 2 to 100 equal parts.
void DividePointsCommand(TMDIChild& window, int event);
/// 50: after a yes, draws every point of the current page and layer in the hit colour.
void ShowPointsCommand(TMDIChild& window, int event);
/// 60: after a yes, deletes every point of the current page and layer as one undo step.
void DeletePointsCommand(TMDIChild& window, int event);

}  // namespace qz
