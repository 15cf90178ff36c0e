#pragma once
// Circles that touch other elements: 2010, a circle of a typed radius
// touching or passing through two picked elements or points, and 2020, a
// circle touching three. Both show every candidate and keep the one the
// user clicks nearest to.
#include "commands/edit/fillet_centres.h"

namespace qz {

class TMDIChild;

/// Centres of radius-r circles touching the line through (x1,y1)-(x2,y2)
/// and passing through P: P on the line gives P -/+ r times the line's
/// left normal; otherwise one or two centres, none when P lies farther than
/// 2r from the line.
void TangentCentresLinePoint(double px, double py, double x1, double y1, double x2, double y2,
                             double r, TangentCentreList& list);
/// Centres of radius-r circles through P touching the circle (cx, cy, R).
/// P at the centre appends nothing (the command reports it).
void TangentCentresPointCircle(double px, double py, double cx, double cy, double R, double r,
                               TangentCentreList& list);
/// The two centres of radius-r circles through P and Q (none when they are
/// 2r or more apart).
void TangentCentresPointPoint(double px, double py, double qx, double qy, double r,
                              TangentCentreList& list);

/// 2010 and 2020.
void TangentCircleCommand(TMDIChild& window, int event);
void TangentCircle3Command(TMDIChild& window, int event);

}  // namespace qz
