// Where a ray or a curve meets the edges of a loop, a list of loops or a
// profile, and where two edges cross: crossing counts, ray hits with the
// nearest one in front of or behind the ray's origin, curve hits, and the
// hits of edge pairs.
#pragma once

#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_records.h"

namespace kernel {

/// One hit: the edges on either side (either may be null) and the
/// intersection record, owned. Ray hits put the ray (query curve) first and
/// the edge second; curve hits put the edge's curve first.
struct HitPair {
  KernelEdge* first;
  KernelEdge* second;
  CurveIntersection* hit;
};

/// Null when memory runs out; the record is owned from then on.
HitPair* NewHitPair(KernelEdge* first, KernelEdge* second, CurveIntersection* hit);
void FreeHitPair(void* pair);

/// A line from the point in the direction of the angle (ray queries read it
/// unbounded, parameter 0 at the point).
KernelCurve* NewRayCurve(const Point2* point, double angle);

// Crossing counts of the ray from the point (+x, or along cos, sin): the
// sum over the edges (loops); the first negative code at once.
int EdgeRayCrossings(const KernelEdge* e, const Point2* p, uint8_t flag);
int EdgeRayCrossingsDir(const KernelEdge* e, const Point2* p, double cs, double sn, uint8_t flag);
int LoopRayCrossings(const KernelLoop* loop, const Point2* p, uint8_t flag);
int LoopRayCrossingsDir(const KernelLoop* loop, const Point2* p, double cs, double sn, uint8_t flag);
int ProfileRayCrossings(const KernelProfile* profile, const Point2* p, uint8_t flag);
int ProfileRayCrossingsDir(const KernelProfile* profile, const Point2* p, double cs, double sn, uint8_t flag);

/// Hits of the query curve (first) with the edge (second), appended to out:
/// the edge owns its start and not its end; on the query curve a hit counts
/// beyond its start (with origin set, from its start on) when it crosses
/// (or any kind with any_kind set), a touching hit from the start on. An
/// overlap gives touching hits at the edge's ends. The number appended.
int CurveEdgeHits(const KernelCurve* c, KernelEdge* e, uint8_t any_kind, uint8_t origin, uint8_t unbounded,
                  KernelList* out);
int EdgeListCurveHitsRay(const KernelCurve* c, const KernelList* edges, uint8_t any_kind, uint8_t origin,
                         uint8_t unbounded, KernelList* out);
int LoopCurveHitsRay(const KernelCurve* c, const KernelLoop* loop, uint8_t any_kind, uint8_t origin,
                     uint8_t unbounded, KernelList* out);
/// Over every loop of the profile, unbounded.
int ProfileCurveHits(const KernelCurve* c, const KernelProfile* profile, uint8_t any_kind, uint8_t origin,
                     KernelList* out);
/// In front (front 1): query parameter beyond the base tolerance, or from
/// minus it on when not a touching hit; behind likewise mirrored.
bool HitOnSide(uint8_t front, const HitPair* hit);
/// The accepted hit nearest the origin (first of equal ones): its point and
/// its second edge with the parameter there. True at once with both outs null.
bool NearestHit(const KernelList* hits, uint8_t front, Point2* point, EdgePosition* position);
/// The nearest hit in front of a ray from the point at the angle.
bool LoopRayHit(const KernelLoop* loop, const Point2* point, double angle, Point2* hit, EdgePosition* position);
bool LoopEdgesRayHit(const KernelList* edges, const Point2* point, double angle, Point2* hit, EdgePosition* position);

/// Hits of the edge's curve (first) with the curve within the curve's own
/// range of the edge, appended as (edge, null); 0 for overlapping curves.
int EdgeCurveHits(KernelEdge* e, const KernelCurve* c, uint8_t unbounded, KernelList* out);
int LoopCurveHits(const KernelLoop* loop, const KernelCurve* c, uint8_t unbounded, KernelList* out);
int LoopListCurveHits(const KernelList* loops, const KernelCurve* c, uint8_t unbounded, KernelList* out);

/// The crossings (bounded) of the edge's curve with the loop's edges, each
/// naming the edge as its second edge.
int EdgeListCurveHitsSet(const KernelLoop* loop, KernelEdge* edge, KernelList* out);
/// Of curve hits on one loop (their first edge and parameter), the one
/// coming last and the one coming first along the loop (edge order, then
/// the parameter in the edge's running sense). False for no hit.
bool FirstLastHitAlongLoop(const KernelList* hits, Point2* last_point, EdgePosition* last,
                           Point2* first_point, EdgePosition* first);
/// FirstLastHitAlongLoop over the crossings of a full circle with the loop.
bool CircleLoopHits(const KernelLoop* loop, const Point2* centre, double radius, Point2* last_point,
                    EdgePosition* last, Point2* first_point, EdgePosition* first);
/// The nearest hits in front of and behind the point along a line at the
/// angle, over every loop of the list (ray order: the line first). True
/// when either was found; an out left unset when its side has none.
bool LoopListRayHits(const KernelList* loops, const Point2* point, double angle, Point2* front_point,
                     EdgePosition* front, Point2* back_point, EdgePosition* back);
bool LoopRayHitsBothWays(const KernelLoop* loop, const Point2* point, double angle, Point2* front_point,
                         EdgePosition* front, Point2* back_point, EdgePosition* back);
/// Makes a's last edge and b's first edge meet: at the crossing of their
/// full geometries nearest the meeting point of their tangent lines (the
/// edges cut or extended to it), or by a straight edge appended to a when
/// they do not cross. With the flag set and a right turn between them, only
/// whether the ends already coincide. True otherwise.
bool JoinLoopsAtCrossing(KernelLoop* a, KernelLoop* b, uint8_t flag);

/// True for the last edge of an open loop.
bool IsLastEdgeOfOpenLoop(const KernelEdge* e);
/// Hits of two edges within both ranges; crossings at an edge's end dropped
/// when its skip flag is set (not for the last edge of an open loop).
int EdgePairHits(KernelEdge* a, KernelEdge* b, uint8_t skip_a_end, uint8_t skip_b_end, KernelList* out);
/// Of the last count hits, those at the junction of a's end and b's start
/// (within ten base tolerances) are removed; the new count.
int DropJunctionHits(KernelList* hits, int count);
int LoopPairHits(const KernelLoop* a, const KernelLoop* b, KernelList* out);
/// Every edge with every later edge, the junctions of neighbours dropped.
int LoopSelfHits(const KernelLoop* loop, KernelList* out);
/// Swaps the sides of the hit (edges and parameters).
void SwapHitSides(HitPair* hit);

}  // namespace kernel
