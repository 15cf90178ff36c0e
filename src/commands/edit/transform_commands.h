#pragma once
// Move (7100), base move (7110) and rotate (7120) of the trapped elements
// of the current page; with the copy switch down they add copies instead.
namespace qz {

class TMDIChild;

/// 7100: moves (or copies 1-256 times) the trapped elements by a typed dx,dy.
void MoveCommand(TMDIChild& window, int event);
/// 7110: moves (or copies once) the trapped elements from a base to a target point.
void BaseMoveCommand(TMDIChild& window, int event);
/// 7120: rotates (or copies) the trapped elements about a centre, by a typed
/// angle in degrees or by the turn from a base point to a target point.
void RotateCommand(TMDIChild& window, int event);

/// The rotation angle (radians) kept from one use of rotate to the next.
extern double& RotationAngle;

}  // namespace qz
