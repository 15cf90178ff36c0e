#pragma once
// The line commands: two-point, horizontal/vertical and continuous lines,
// rectangles, centre lines, and moving a line end. Each is a state function
// of (drawing window, CommandEvent) that CommandStep calls.

namespace qz {

class TMDIChild;

/// 1000: a line from a start point to an end point, again and again.
void LineCommand(TMDIChild& window, int event);
/// 1010: a horizontal or vertical line, the direction chosen by the end point.
void HorizontalVerticalLineCommand(TMDIChild& window, int event);
/// 1020: a chain of lines; End starts a new chain.
void ContinuousLineCommand(TMDIChild& window, int event);
/// 1030: four lines of an axis-parallel rectangle from two diagonal corners.
void RectangleCommand(TMDIChild& window, int event);
/// 1170: four lines of an axis-parallel rectangle from its centre and a
/// corner, or a typed "width,height".
void CentreRectangleCommand(TMDIChild& window, int event);
/// 1100: a cross of two centre lines of a typed length at each entered centre.
void CentreLineCommand(TMDIChild& window, int event);
/// 1110: a dash-dot cross over each picked circle or arc, factor x diameter long.
void CircleCentreLinesCommand(TMDIChild& window, int event);
/// 1120: moves the nearer end of a picked line to a new point.
void MoveLineEndCommand(TMDIChild& window, int event);

/// The horizontal-vertical rule: `q` moves onto the vertical through `s`
/// when |dx| <= |dy| (a tie is vertical), else onto the horizontal.
void ApplyHorizontalVertical(double sx, double sy, double& qx, double& qy);

}  // namespace qz
