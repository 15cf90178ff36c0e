// Zigzag pocket passes: each profile turned so that the rows run along x,
// cut into cells whose cross-sections are single segments, every cell
// cleared by back-and-forth rows joined by stretches of its boundary, and
// the resulting chains turned back and written to the tool path.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/pocket/pocket.h"
#include "kernel/pocket/tool_path.h"

namespace kernel {

/// Number of row intervals for a cell whose entry and opposite sides lie h
/// apart at step-over s: the integer part of h / s + 1 - base tolerance, at
/// least 1; made odd when `parity` is 1 (the rows must leave in the sense
/// they start with), even when it is 0, left as it is for -1. The spacing
/// is h / n. 0 when h or s is not a positive finite number.
int32_t ZigzagRowCount(double h, double s, int parity);

/// Marks of the cell traversal on cell edges: the edge a cell is entered
/// at, and whether the tool stands at its start or its end.
inline constexpr uint32_t kCellEntry = 0x400;
inline constexpr uint32_t kCellEntryAtStart = 0x80;
inline constexpr uint32_t kCellEntryAtEnd = 0x100;

/// A line edge along the rows (both ends within the coarse tolerance in y).
bool IsRowParallelEdge(const KernelEdge* e);
/// Marks a cell edge used (kEdgeSectionUsed) and its twin (`paired`) too;
/// for each of the two, the edge before it gets the end-side mark and the
/// edge after it the start-side mark when those are bridges or row-parallel
/// edges.
void MarkEdgeUsed(KernelEdge* e);
/// The cell is to be entered at the edge's start (or end): setting one mark
/// clears the other, and the twin gets the opposite one.
void MarkEntryEnd(KernelEdge* e, bool at_start);
/// The sense a cell entered at e is cut in: 0 from e's end along the
/// cell's loop order, 1 from e's start against it, -1 open. First e's
/// section-side marks when exactly one is set and e is not cut yet (the
/// start-side mark: a section ended at e's start, so e is cut from there
/// and the way goes on from its end, 0; the end-side mark 1); a cut edge
/// counts as carrying both. Then, for an entry edge (kCellEntry), the
/// sense carried over the bridge it was reached by (`carried`, -1 for
/// none). Then e's entry-end marks: at its start 1, at its end 0.
int CellStartSide(const KernelEdge* e, int carried);
/// The bridge a cell is left by: from `from` (the edge of the last row's
/// end) along the cell's boundary in loop order (forward) or against it,
/// the first bridge on the far side (top when `up`, else bottom) whose
/// twin's cell is among `uncut`. Null when there is none, and when an edge
/// marked used (other than `from`) comes first: the tool never goes back
/// over a stretch the rows have cut.
KernelEdge* ZigzagExitBridge(const KernelLoop* cell, const KernelEdge* from, bool forward, bool up,
                             const std::vector<KernelLoop*>& uncut);

/// Joins chains that touch: a later chain starting where an earlier one
/// ends is appended to it, one ending there is turned round and appended.
/// Repeats until a pass joins nothing (at most one pass per chain).
void JoinTouchingChains(KernelList* chains);

/// The zigzag chains of one tool-centre profile at step-over s and row
/// angle (radians), open loops of line and arc edges that stay inside the
/// profile; with a start point the first chain begins there (inside the
/// profile) or with a lead-in line from it (outside a profile of one cell).
/// Null when the profile cannot be cut into cells. The profile is not
/// changed.
KernelList* ZigzagChains(const KernelProfile* profile, double s, double angle, const Point2* start);

/// The chains of one profile appended to the path, each entered with a
/// retract, rapid and plunge where the tool stands elsewhere. -4 when the
/// profile gives no chain list; otherwise 1 (also for no chains).
int ZigzagProfilePass(const KernelProfile* profile, const PocketParams* params, ToolPath* path);

/// Mirror kinds of the zigzag frame: 1 negates x, 3 negates y; 0 and 2
/// leave points as they are.
void ZigzagMirrorPoint(Point2* p, int kind);
/// The loop mirrored for kinds 1 and 3 (and then turned round, so that it
/// keeps its sense); other kinds leave it as it is.
void ZigzagMirrorLoop(KernelLoop* loop, int kind);
/// Moves every edge set of the list (lists of edges, emptied) into a chain
/// of its own at the end of the chain list, mirrored by the kind: the sets
/// in list order for kinds 0 and 2, from the last for 1 and 3. An empty set
/// gives no chain.
void MoveEdgeSetsToChains(KernelList* sets, int kind, KernelList* chains);
/// Clears the profiles (tool-centre boundaries) by zigzag rows and ends the
/// path. -5 for no profiles; -4 when the step-over is not a positive finite
/// number, a profile's outer loop is open or of no area, would need ten
/// million rows or more, or gives no chains; else 1. With a start point and
/// several profiles, the first profile holding it is cut first; the later
/// ones start where the tool stands.
int ZigzagPocket(KernelList* profiles, PocketParams* params, ToolPath* path);

}  // namespace kernel
