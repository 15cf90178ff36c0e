#pragma once
// ContourRunState: the contour search's values that belong to the program
// run: the repair tolerance (the working contour is each drawing window's
// own, see WorkContour). The files name them through
// references into ContourRun(); tests start from ResetContourRun(), which
// also drops the search under way (contour_search.cpp keeps its working
// memory there).
#include <map>
#include <vector>

#include "commands/contour/contour_search.h"

namespace qz {

class TMDIChild;

struct ContourRunState {
  /// contour_search.cpp
  double RepairTolerance = 0.1;
};

/// The one ContourRunState of the program run.
ContourRunState& ContourRun();
/// Every value back to its start (a new program run).
void ResetContourRun();

}  // namespace qz
