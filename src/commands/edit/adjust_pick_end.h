#pragma once
// Which end of a line or arc the user meant, judged from the part of the
// element visible in the drawing window.
#include "document/element_records.h"

namespace qz {

class TMDIChild;

/// True when the end e is the end to move, false for the start s: the line
/// is clipped to the window's visible area and the clipped end nearer to
/// the pick p wins (e on a tie). A line wholly outside gives false. An
/// empty visible area leaves the line unclipped.
bool LineEndNearerPick(const TMDIChild& window, tgDPoint s, tgDPoint e, tgDPoint p);

/// True when the end angle is the end to move, false for the start angle:
/// the visible piece of the arc nearest to p is found, and its end point
/// wins when it lies no farther from p than its start point.
bool ArcEndNearerPick(const TMDIChild& window, tgDPoint c, double r, double startAngle,
                      double endAngle, tgDPoint p);

}  // namespace qz
