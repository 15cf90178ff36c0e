#pragma once
// Milling a drawing file without the window: read a drawing (.ra8, or a DXF
// by the road File > Open takes or by the CAD library's road), then mill its
// first closed contour (a contour or a Z-level pass) or pocket its closed
// contours (the largest the wall, the others islands). This is the
// command-line run of mill_bench; the tests call it to hold what the bench
// mills to what a user mills.
#include <string>
#include <vector>

#include "commands/contour/contour_search.h"

namespace qz {

class TMDIChild;

/// How a DXF file is read: as File > Open reads it (the CAD panel: bulges as
/// arcs; splines, hatches and the other kinds it leaves out are told), or
/// through the CAD library as 互換 > DXF救済読み込み reads it (bulges as arcs,
/// splines as short lines).
enum class DxfRoad { kOpen, kLibrary };

/// Reads a drawing (.ra8, .dxf) into `w`; false with `error` when it cannot,
/// and on File > Open's road when the file holds kinds the drawing does not
/// receive (a spline wall would be milled through as if it were not there).
bool ReadDrawingToMill(TMDIChild& w, const std::string& path, DxfRoad road, std::string& error);

/// What is milled and with which tool.
struct DrawingMillJob {
  enum class Op { kContour, kPocket, kZLevel } Kind = Op::kContour;
  double Tool = 10;      ///< diameter
  double Depth = 5;      ///< down to -Depth
  double Step = 2;       ///< Z step
  double XYStep = 0.6;   ///< pocket step over, a fraction of the diameter
  bool Zigzag = false;   ///< pocket rows instead of rings
};

/// What MillDrawing made.
struct DrawingMillResult {
  std::string Error;                       ///< why nothing was milled
  double Ax = 0, Ay = 0;                   ///< the approach (or pocket start) point
  std::vector<std::vector<tgCont>> Chains; ///< contour, Z level: the chain; pocket: the wall, then the islands
  std::vector<std::string> Program;        ///< the NC program (ExpandMillProgram)
};

/// Puts the tool of the job into the job's post (slot 1) and the MILL values.
void PrepareDrawingMillTool(double diameter, double depth, double step);

/// Mills the drawing in `w` with the post in memory (MillPostImage()): a
/// MILL job of one stage. Contour and Z level take the first element on a
/// closed contour, approached from one tool diameter left of its middle
/// (the chain split at the foot of that point, or at the element's nearer
/// end where the foot falls beyond it); where the tool does not fit that
/// contour on that side, that refusal is the result. The pocket takes every closed contour and circle of
/// the drawing and refuses a drawing it cannot take whole: an ellipse or a
/// curve (the contour search takes neither, so the pocket would miss a
/// wall or island the drawing has), a line or arc off every closed contour,
/// a closed contour outside the largest, a contour past the search's entry
/// limit. False with `Error` when nothing was milled.
bool MillDrawing(TMDIChild& w, const DrawingMillJob& job, DrawingMillResult& result);

}  // namespace qz
