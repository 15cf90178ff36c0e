#pragma once
// Pocket milling in a MILL job: the contour-parallel (9108), zigzag (9110)
// and island (9109) pocket commands, the kernel pocket they compute, the
// concentric-circle pocket, and the writer that turns a kernel tool path
// into stage NC lines level by level.
#include <vector>

#include "cam/cam_job.h"
#include "cam/tool_path.h"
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

/// What a pocket is computed from: the pocket (the wall, then the islands),
/// the tool, the levels and where the tool stands, and what decides which
/// moves the program's digits can tell apart.
struct PocketPathInput {
  PocketContour Contour;
  bool ContourParallel = true;  ///< else zigzag rows
  double ToolRadius = 0, Allowance = 0, XYStep = 0;
  double StartX = 0, StartY = 0;  ///< the start point given
  double StartZ = 0, ZStep = 0, EndZ = 0, RapidZ = 0;
  bool Helical = false;       ///< each level entered along a helix
  double HelicalFactor = 1;   ///< its radius in tool radii (0.5-5)
  double ToolX = 0, ToolY = 0;  ///< where the tool comes from
  double MinimumMove = 0.001;   ///< moves no longer than this are left out
};
enum class PocketPathStatus {
  kOk,
  kThrew,   ///< the computation failed with an exception (0x321403)
  kFailed,  ///< the kernel failed (0x321402)
  kNoFit,   ///< a contour the kernel does not take, or the tool fits nowhere (0x321401)
};
struct PocketPathResult {
  PocketPathStatus Status = PocketPathStatus::kOk;
  ToolPath Path;               ///< opening, the levels, closing
  double FirstX = 0, FirstY = 0;  ///< the first plunge point (the start point when none)
  bool TooManyLevels = false;  ///< stopped after 1001 levels (0x321404)
  /// The chosen style could not clear the pocket in one linked pass: what
  /// is left is cleared by separate cuts, a plunge and a retract each
  /// (told, 0x321406).
  bool FellBack = false;
};
/// The pocket as a tool path, from its inputs alone (no window, no job).
PocketPathResult ComputePocketPath(const PocketPathInput& input);
/// The input of the job: WorkContour2(), MillCam(), the helical button, the
/// tool position and the shortest move the post's digits write.
PocketPathInput PocketPathInputOfJob(bool contourParallel, double startX, double startY);

/// Computes the pocket of WorkContour2() and writes the last stage's NC
/// lines and display segments (the caller opened it). On success the tool
/// position is the path's first plunge point, or P when it has none, and
/// (px, py) becomes that point. False (with the message shown) when nothing
/// could be computed.
bool GeneratePocketPath(double& px, double& py, bool contourParallel);
/// What a concentric pocket is computed from: the two circles' centre and
/// radii, the start point, the tool, the allowance and step-over, the
/// levels and where the tool stands.
struct ConcentricPocketInput {
  double Cx = 0, Cy = 0, InnerR = 0, OuterR = 0;
  double Sx = 0, Sy = 0;
  double ToolRadius = 0, Allowance = 0, XYStep = 0;
  double StartZ = 0, ZStep = 0, EndZ = 0;
  double ToolX = 0, ToolY = 0;
};
struct ConcentricPocketResult {
  ToolPath Path;
  bool TooNarrow = false;      ///< the ring is no wider than the tool and both allowances (0x321405)
  bool TooManyLevels = false;  ///< stopped after 1001 levels (0x321404)
};
/// The concentric pocket from its inputs alone: at every level from S to
/// the innermost circle along the line from the centre through S, whole
/// circles stepping outwards, back to S.
ConcentricPocketResult ComputeConcentricPocketPath(const ConcentricPocketInput& input);
/// The ring between the first two entries of WorkContour2(), concentric
/// circles, cleared by whole circles stepping outwards.
bool GenerateConcentricPocketPath(double sx, double sy);
/// The first plunge point of the moves; false when they have none.
bool PocketFirstPoint(const std::vector<kernel::PocketMove>& moves, double& x, double& y);

void MillPocketCommand(TMDIChild& window, int event);
void MillIslandPocketCommand(TMDIChild& window, int event);

}  // namespace qz
