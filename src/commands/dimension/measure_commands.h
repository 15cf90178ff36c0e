#pragma once
// The measuring commands: 8010 distance and crossing angle, 8020 perimeter,
// 8030 area and 8040 centroid of a contour found by the contour search.
// Their results go to the information editor (measure_report.h).
#include <vector>

#include "commands/contour/contour_search.h"
#include "document/element_records.h"

namespace qz {

class TMDIChild;

void DistanceCommand(TMDIChild& window, int event);
void PerimeterCommand(TMDIChild& window, int event);
void AreaCommand(TMDIChild& window, int event);
void CentroidCommand(TMDIChild& window, int event);

/// Where the contour reaches (entry) and leaves (exit) a record: a line's
/// start and end; an arc's end and start angle (kind 2) or start and end
/// angle (kind 3).
tgDPoint ContourEntry(const tgCont& c);
tgDPoint ContourExit(const tgCont& c);
/// The pick step of the contour commands: on event 4 starts the contour
/// search at the picked line or arc and lets it run; false (after a beep for
/// any other event) when nothing started.
bool BeginContourSearch(TMDIChild& window, int event);
/// The search's result events other than "closed": an open chain shows
/// `openMessage` (0: none) and restarts, a stop restarts, others wait.
/// True when the event was one of these (the caller goes on only for a
/// closed contour).
bool HandleContourEnd(TMDIChild& window, int event, int openMessage);

/// Area between an arc of radius r and angle theta and its chord.
double SegmentArea(double r, double theta);
/// Total length of a working contour (lines and arcs of kinds 2 and 3).
double ContourLength(const std::vector<tgCont>& contour);
/// Area of a closed working contour: the polygon of the exit points plus or
/// minus each arc's segment; independent of the direction of travel.
double ContourArea(const std::vector<tgCont>& contour);

}  // namespace qz
