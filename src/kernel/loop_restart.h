// Making a closed loop start at a chosen place, and splitting an edge of a
// loop at a position.
#pragma once

#include "kernel/loop_records.h"

namespace kernel {

/// Makes the closed loop start at (e, p): an edge end moves the start to the
/// next edge's start, a point inside an edge splits it (the first part, a
/// copy, goes last). Marks on the split edge go with their part; the mark
/// list is rotated to start at the first mark at or after the new start.
/// True for a null edge (no change); false for a missing, empty or open loop
/// or an edge not of the loop.
bool RestartLoopAt(KernelLoop* loop, KernelEdge* e, const CurveParam* p);
/// RestartLoopAt the nearest point (out point optional).
bool RestartLoopAtPoint(KernelLoop* loop, const Point2* point, uint8_t include_ends, Point2* out);
/// Rotates the edge list so that the edge comes first; no split, marks stay.
bool RestartLoopAtEdge(KernelLoop* loop, const KernelEdge* e);
bool RestartLoopAtNearestEdge(KernelLoop* loop, const Point2* point);
/// The edge given, else the edge whose middle point is nearest to the point,
/// else the first edge; the loop restarts at that edge's middle.
bool RestartLoopAtEdgeMiddle(KernelLoop* loop, KernelEdge* e, const Point2* point);
/// Splits the edge of a closed loop strictly inside (farther than the base
/// tolerance from both ends) and returns the new first part, inserted before
/// it; the loop keeps its start. Null for open loops and edge ends.
KernelEdge* SplitLoopAt(KernelLoop* loop, KernelEdge* e, const CurveParam* p);
KernelEdge* SplitLoopAtPoint(KernelLoop* loop, const Point2* point, Point2* out);

}  // namespace kernel
