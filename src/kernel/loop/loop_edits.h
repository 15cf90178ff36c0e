// Small edits on loops: edges split where they turn back along an axis,
// collinear lines merged, corners rounded with fillets, open loops extended,
// runs split by boundary flags, return lines after edges, loops and edges
// ordered by nearest ends, a slot round a segment and the rightmost point.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// A place on a loop: an edge and a parameter of its curve.
struct EdgePosition {
  KernelEdge* edge;
  CurveParam param;
};

/// New edges cut at the parameters where the curve turns back along the
/// axis (0 x, 1 y), in the edge's running sense; null when there is no such
/// parameter strictly inside the edge (beyond the coarse tolerance).
KernelList* SplitEdgeAtExtremes(const KernelEdge* edge, int axis);
/// Every edge (with a mask: whose flags share a bit with it) that splits is
/// replaced in place by its pieces.
void SplitLoopEdgesAtExtremes(KernelLoop* loop, int axis, uint32_t mask);
void SplitAtAxisExtremes(KernelLoop* loop, int axis);
void SplitLoopsAtExtremes(KernelList** loops, int axis);

/// b absorbed into a (both lines, continuing each other, not one outer and
/// one island edge); the caller frees b.
bool MergeCollinearPair(KernelEdge* a, KernelEdge* b);
/// One pass over the loop (the closing pair last); true when nothing merged.
bool MergeCollinearLinesInLoop(KernelLoop* loop);
void MergeCollinearLinesInProfile(KernelProfile* profile);

/// An arc edge of the radius between a and b, a and b cut back to its
/// tangent points; null when no fillet fits.
KernelEdge* FilletEdges(KernelEdge* a, KernelEdge* b, double radius);
/// A fillet at every junction; false when some junction could not take one
/// (it is left as it was).
bool RoundLoopCorners(KernelLoop* loop, double radius);

/// Straight edges of the length before the start and after the end of an
/// open loop, along its end tangents; false for a closed loop.
bool ExtendOpenLoop(KernelLoop* loop, double length);
/// Copies of the edges in runs of one boundary flag (1 or 2), a new loop
/// wherever an edge lacks the run's flag.
KernelList* SplitLoopByBoundaryFlags(const KernelLoop* loop);
/// After every edge whose ends differ, a line from its end back to its start.
void BridgeEdgeEnds(KernelLoop* loop);
/// Greedy order: the element whose start is nearest the current point (the
/// first element without a point), then on from its end.
void OrderLoopsByNearestEnds(KernelList* loops, const Point2* point);
void OrderEdgesByNearestEnds(KernelList* edges, const Point2* point);
/// A closed loop round the segment p-q at the distance: the two offset
/// lines joined by half circles.
KernelLoop* SlotAroundSegment(const Point2* p, const Point2* q, double distance);
/// The largest x the loop reaches and where; -HUGE_VAL for no edges.
double LoopRightmostPoint(const KernelLoop* loop, EdgePosition* position);

}  // namespace kernel
