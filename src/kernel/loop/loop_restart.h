// Making a closed loop start at a chosen place, and splitting an edge of a
// loop at a position.
#pragma once

#include "kernel/loop/loop_records.h"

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
/// The same for the edge of the loop's list node the caller already holds
/// (the new part's node is then the one before it).
KernelEdge* SplitLoopAtNode(KernelLoop* loop, ListNode* node, const CurveParam* p);
KernelEdge* SplitLoopAtPoint(KernelLoop* loop, const Point2* point, Point2* out);
/// Restarts the closed loop at the start of edge a, then keeps the stretch
/// from (a, pa) to (b, pb) (TrimLoopEnds; null parameters: a's start, b's
/// end). The new closed flag; false for a missing loop or edge.
bool RestartAndCutLoop(KernelLoop* loop, KernelEdge* a, const CurveParam* pa, KernelEdge* b, const CurveParam* pb);
/// Replaces the stretch running forward from (a, pa) to (b, pb) by a
/// straight line edge (direction 1, a's flags; none where the two points
/// coincide). A null pa stands for a's end, a null pb for b's start. Edges
/// cut down to the base tolerance are removed; the loop's marks are
/// dropped. False for a missing loop or an edge not of the loop.
bool ShortcutLoop(KernelLoop* loop, KernelEdge* a, const CurveParam* pa, KernelEdge* b, const CurveParam* pb);

}  // namespace kernel
