// Questions about edges and loops answered in the loop's running sense
// (through the edge's direction), besides the common ones of
// loop_records.h: direction angles, points moved along the tangent,
// middles, chords, extents, projections, checked ranges, flagged and
// extended edges, middle points nearest a point, the box of a loop list and
// the order of two places along a loop. Results through out-pointers with
// a true/false status; nothing useful is written on false.
#pragma once

#include <cstdint>

#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// The angle of the directed tangent at p, 0 to 2 pi (an angle within the
/// base tolerance below 2 pi is 0); 0 without a tangent.
double EdgeDirectionAngle(const KernelEdge* e, const CurveParam* p);
double EdgeStartAngle(const KernelEdge* e);
double EdgeEndAngle(const KernelEdge* e);
/// The point at p moved by `distance` along the unit tangent in the loop's
/// sense.
bool EdgeOffsetAlongTangent(const KernelEdge* e, const CurveParam* p, double distance, Point2* out);
bool EdgeStartOffsetPoint(const KernelEdge* e, double distance, Point2* out);
bool EdgeEndOffsetPoint(const KernelEdge* e, double distance, Point2* out);
/// The middle parameter of the curve's range (the mean t, index set for
/// the curve), its point, and the directed tangent there.
bool EdgeMidParam(const KernelEdge* e, CurveParam* out);
bool EdgeMidPoint(const KernelEdge* e, Point2* out);
bool EdgeMidPosition(KernelEdge* e, Point2* point, EdgePosition* position);
bool EdgeMidPointTangent(const KernelEdge* e, Point2* point, Point2* tangent);
/// End point minus start point.
bool EdgeChord(const KernelEdge* e, Point2* out);
bool EdgeIsClosed(const KernelEdge* e);
/// A line's length; an arc piece's chord or its height over the chord,
/// the larger; -1 for other kinds or no curve.
double EdgeExtent(const KernelEdge* e);
/// The nearest point of the curve: true when its foot lies within the
/// curve's range.
bool ProjectPointOnEdge(const KernelEdge* e, const Point2* p, CurveParam* param, Point2* foot);
/// The same, false unless the edge's flags share a bit with the mask.
bool ProjectPointOnMarkedEdge(const KernelEdge* e, const Point2* p, uint32_t mask, CurveParam* param, Point2* foot);
/// Sets the edge's start (from) and end (to) in its running sense, each
/// end refused (false) when it would pass the other end of the curve's
/// range; the other end is still set. Null leaves an end as it is.
bool SetEdgeRangeChecked(KernelEdge* e, const CurveParam* from, const CurveParam* to);
/// `CurveArcQuery` of the edge's curve (in the curve's own sense); 0
/// without an edge.
int EdgeArcQuery(const KernelEdge* e, double length, CurveParam out[3]);
/// `CurveArcRangeQuery` of the edge's curve over from..to given in the
/// loop's sense: exchanged into the curve's order for direction -1 (null
/// there means 0 and 1); -1 without an edge.
double EdgeArcRangeQuery(const KernelEdge* e, const double* from, const double* to, double length);
/// Parameter t with its index set for the edge's curve; with the edge.
bool MakeCurveParam(const KernelEdge* e, double t, CurveParam* out);
bool MakeEdgePosition(KernelEdge* e, double t, EdgePosition* out);

/// The first edge's start and the last edge's end, with the directed
/// tangent; or moved along it by the distance.
bool LoopStartPointTangent(const KernelLoop* loop, Point2* point, Point2* tangent);
bool LoopEndPointTangent(const KernelLoop* loop, Point2* point, Point2* tangent);
bool LoopStartOffsetPoint(const KernelLoop* loop, double distance, Point2* out);
bool LoopEndOffsetPoint(const KernelLoop* loop, double distance, Point2* out);
/// The first edge's middle point and position; the loop's start when the
/// first edge cannot be evaluated.
bool LoopPointAndPosition(const KernelLoop* loop, Point2* point, EdgePosition* position);
/// The middle point of the first edge whose flags share a bit with the
/// mask.
bool FirstMarkedEdgeMid(const KernelLoop* loop, uint32_t mask, Point2* point, EdgePosition* position);
/// Of the edges' middle points the one nearest p (the first of equal
/// ones); the loop's start when none can be evaluated; false for an empty
/// loop.
bool NearestEdgeMidpoint(const KernelLoop* loop, const Point2* p, Point2* point, EdgePosition* position);
/// The last edge whose extent is positive; null for none.
KernelEdge* LastExtendedEdge(const KernelLoop* loop);
/// The first edge whose flags share a bit with the mask; null for none.
KernelEdge* FirstEdgeWithFlags(const KernelLoop* loop, uint32_t mask);
/// The union of the loops' boxes; false (nothing written) for none.
bool LoopListBox(const KernelList* loops, CurveBox* box);
/// -1 when (a, ta) comes before (b, tb) along the loop, 1 after, 0 when
/// they agree (one edge, parameters within the base tolerance). On one
/// edge its running sense decides; else -1 when b's edge follows a's in
/// the loop's edge list.
int CompareLoopPositions(const KernelEdge* a, const CurveParam* ta, const KernelEdge* b, const CurveParam* tb);

}  // namespace kernel
