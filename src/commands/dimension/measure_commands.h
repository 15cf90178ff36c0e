#pragma once
// The measuring commands: 8010 distance and crossing angle, 8020 perimeter,
// 8030 area and 8040 centroid of a contour found by the contour search.
// Their results go to the information editor (measure_report.h).
#include <vector>

#include "commands/edit/contour_search.h"

namespace qz {

class TMDIChild;

void DistanceCommand(TMDIChild& window, int event);
void PerimeterCommand(TMDIChild& window, int event);
void AreaCommand(TMDIChild& window, int event);
void CentroidCommand(TMDIChild& window, int event);

/// Area between an arc of radius r and angle theta and its chord.
double SegmentArea(double r, double theta);
/// Total length of a working contour (lines and arcs of kinds 2 and 3).
double ContourLength(const std::vector<tgCont>& contour);
/// Area of a closed working contour: the polygon of the exit points plus or
/// minus each arc's segment; independent of the direction of travel.
double ContourArea(const std::vector<tgCont>& contour);

}  // namespace qz
