#pragma once
// The ellipse commands of the circle tool bar and the circle/ellipse
// conversions: drawing an ellipse, setting the rotation of an ellipse,
// splitting an ellipse into lines, and turning arcs into full circles and
// circles into arcs. State functions of (drawing window, CommandEvent) that
// CommandStep calls.
#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// Values offered again at the steps that ask for them (whole run, all windows).
struct EllipseCommandValues {
  double Major = 10.0;        ///< 2060 major axis length (full length)
  double Minor = 5.0;         ///< 2060 minor axis length (full length)
  double Placement = 0.0;     ///< 2060 placement angle, degrees
  double Turning = 0.0;       ///< 2070 rotation, degrees
  int Divisions = 32;         ///< 2080 line count
  double StartAngle = 0.0;    ///< 2100 start, degrees
  double EndAngle = 0.0;      ///< 2100 end, degrees
};
extern EllipseCommandValues& EllipseValues;

/// The point of ellipse body `e` at parameter angle `t`.
tgDPoint EllipsePointAt(const EllipseBody& e, double t);

/// 2060: a full ellipse from a centre, the axis lengths and a placement angle.
void EllipseCommand(TMDIChild& window, int event);
/// 2070: gives a picked ellipse an absolute rotation.
void RotateEllipseCommand(TMDIChild& window, int event);
/// 2080: replaces a picked ellipse or elliptic arc by 10 to 360 lines.
void EllipseToLinesCommand(TMDIChild& window, int event);
/// 2090: makes a picked arc a full circle, or an elliptic arc a full ellipse.
void ArcToCircleCommand(TMDIChild& window, int event);
/// 2100: gives a picked circle or ellipse a start and an end angle.
void CircleToArcCommand(TMDIChild& window, int event);

}  // namespace qz
