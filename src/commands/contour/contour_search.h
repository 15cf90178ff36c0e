#pragma once
// The contour chain search: from one picked line or arc to an ordered chain
// of touching lines and arcs (the window's working contour), each with its
// direction of travel. Interactive commands start it and receive its result
// as the command events 20 (closed), 21 (open end) and 9999 (stopped); at a
// branch the user picks the way with a click.
#include <cstdint>
#include <vector>

namespace qz {

class TMDIChild;

/// One entry of a working contour.
struct tgCont {
  std::int32_t Element = -1;  ///< the drawing element it was made from
  std::int32_t Kind = 0;      ///< 0 full circle, 1 line, 2 arc clockwise, 3 arc counter-clockwise
  std::int32_t Note = -1;     ///< a leader note found on a line, or -1
  /// Line: start and end in the direction of travel. Arc: centre, radius,
  /// start and end angle as the element stores them.
  double G[5] = {0, 0, 0, 0, 0};
};

/// The working contour of a drawing window (empty for a window that has
/// none yet).
std::vector<tgCont>& WorkContour(const TMDIChild& window);
/// Forgets the working contour of a window that closes.
void ForgetWorkContour(const TMDIChild& window);

/// The joining tolerance of the contour repair (command 8050), which the
/// search uses while that command runs (0.1 at start-up).
extern double& RepairTolerance;

/// Which side of the travel the picked side of the first element lies on.
enum class PickedSide { kLeft, kRight };

/// Starts a chain at `element` picked at (x, y), the first element turned
/// so that the pick lies on `side` of its travel; with `notes`, lines of the
/// chain get the leader note found on them. 1 started, -1 a circle
/// (nothing changed), 0 out of memory. The candidates are indexed by their
/// end points, so each step looks only at those near the chain's end.
int StartContourSearch(TMDIChild& window, int element, double x, double y, PickedSide side, bool notes);
/// One interactive step (ContourMode 1 or 2; a click at (x, y) drawing
/// coordinates chooses a branch): 20 closed, 21 open, 22 branch (the user
/// picks), 9999 stopped.
int ContourSearchStep(TMDIChild& window, double x, double y);
/// Follows without asking: 20 closed, 21 open or branching, 9999 stopped.
int FollowContour(TMDIChild& window);
/// Draws the chain and the branch candidates in their search colours.
void HighlightContour(TMDIChild& window);

/// Connects the search to the drawing windows' clicks and to the contour
/// copy and contour trap commands.
void InstallContourSearch();

}  // namespace qz
