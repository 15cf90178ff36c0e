#pragma once
// Pocket milling in a MILL job: the contour-parallel (9108), zigzag (9110)
// and island (9109) pocket commands, the kernel pocket they compute, the
// concentric-circle pocket, and the writer that turns a kernel tool path
// into stage NC lines level by level.
#include <vector>

#include "commands/contour/contour_search.h"
#include "kernel/geometry.h"


namespace qz {

class TMDIChild;

/// The pocket boundary followed by its islands (WorkContour2), and where
/// each closed chain begins in it.
struct PocketContour {
  std::vector<tgCont> Entries;
  std::vector<std::size_t> ChainStarts;
};
PocketContour& WorkContour2();

/// Computes the pocket of WorkContour2() and writes the last stage's NC
/// lines (the caller opened it). On success the tool position is the path's
/// first plunge point, or P when it has none, and (px, py) becomes that
/// point. False (with the message shown) when nothing could be computed.
bool GeneratePocketPath(TMDIChild& window, double& px, double& py, bool contourParallel);
/// The ring between the first two entries of WorkContour2(), concentric
/// circles, cleared by whole circles stepping outwards.
bool GenerateConcentricPocketPath(TMDIChild& window, double sx, double sy);
/// One depth level of the pocket's moves: NC lines, and display segments
/// when `draw`.
void WritePocketPathNc(TMDIChild& window, const std::vector<kernel::PocketMove>& moves, double ax, double ay,
                       double previous, double level, bool contourParallel, bool draw);
/// The first plunge point of the moves; false when they have none.
bool PocketFirstPoint(const std::vector<kernel::PocketMove>& moves, double& x, double& y);

void MillPocketCommand(TMDIChild& window, int event);
void MillIslandPocketCommand(TMDIChild& window, int event);

}  // namespace qz
