// Healing two boundaries before they are cut at each other: tiny edges
// removed, edge ends and junctions moved onto the other boundary's vertices
// and edges when they lie within a small tolerance, and tiny tangent arcs
// dropped, so that the cutting finds clean crossings.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// Rebuild the edge's curve (same kind, in the curve's own order) with its
/// start (end, in the edge's running sense) moved to the point: a line from
/// the point, an arc through the point and the old curve's middle point.
/// Other kinds are left unchanged (false).
bool MoveEdgeStart(KernelEdge* edge, const Point2* p);
bool MoveEdgeEnd(KernelEdge* edge, const Point2* p);

/// Removes edges shorter than 100 x base tolerance from every loop of the
/// list, joining the neighbours of each removed edge.
void RemoveShortEdges(KernelList** loops);
/// Moves the edge's ends onto the loop's vertices (edge start points), then
/// onto the feet on its edges, when closer than the tolerance.
void SnapEdgeEnds(KernelEdge* edge, const KernelLoop* loop, double tolerance);
void SnapEdgeEndsToLoop(KernelList* edges, const KernelLoop* loop, double tolerance);
/// The junction of before and after (after's start) moved onto a vertex of
/// the loops closer than the tolerance (the last such wins), then onto a
/// foot on an edge closer than the tolerance. Nothing for a missing edge.
void SnapJunctionToLoops(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance);
/// Every junction of a's loops snapped to b's loops with 10 x base tolerance
/// (a box tree over b's loops finds the edges near each junction).
void SnapProfileJunctions(KernelProfile* a, const KernelProfile* b);
/// The healing of two operands before they are cut at each other: short
/// edges removed from both, the edge ends of b's first loop snapped onto
/// a's first loop (100 x base), then a's junctions onto b and b's onto a
/// (10 x base). Both profiles are changed.
void HealBooleanOperands(KernelProfile* a, KernelProfile* b);
/// The junction moved to the nearest foot or vertex of the loops when that
/// lies nearer than the tolerance (candidates within 10 x tolerance).
void SnapJunctionToNearest(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance);
/// Drops a tiny arc that continues an arc tangentially (within 1 degree),
/// joining its neighbours.
void RemoveTinyTangentArcs(KernelLoop* loop);
/// t within the base tolerance of the curve's start or end parameter.
bool ParamAtCurveEnd(const KernelCurve* curve, double t);
/// The first crossing record of an odd code whose parameters lie at neither
/// end of either curve, or null.
const CurveIntersection* FindInnerCrossing(const KernelList* crossings, const KernelCurve* a, const KernelCurve* b);

}  // namespace kernel
