// Where the rings of a contour-parallel pocket start: smoothness of a loop's
// start and of a position, rings started on island edges, the leaf region
// cutting begins in, the innermost ring's start, and a closer pair of points
// when the link from a ring to its outer ring is too long.
#pragma once

#include "kernel/pocket/ring_tree.h"

namespace kernel {

/// A closed loop whose start and end tangents are parallel.
bool IsLoopSmooth(const KernelLoop* loop);
/// A position strictly inside its edge (farther than the base tolerance from
/// both ends), or at an end whose tangent is parallel to the neighbour's
/// there; false when that neighbour is missing.
bool IsJunctionSmooth(const KernelEdge* e, const CurveParam* t);
/// Restarts the ring at the middle of its island edge (flag 2) whose middle
/// point is nearest the point (the first of equal ones), or of its first
/// island edge without a point. 0 when the ring has no island edge or the
/// restart fails, else 1.
int StartRingAtFlaggedEdge(KernelLoop* ring, const Point2* point);
/// The innermost ring of the first leaf region (depth first) that can be
/// started on an island edge (it is restarted there); every region on the
/// way moves the child leading to that leaf to the front of its children.
/// Null when no leaf qualifies.
KernelLoop* FindStartLeaf(RingRegion* root);
/// A link from the ring to its outer ring within reach (s plus the coarse
/// tolerance) when the ring's start p is too far from its nearest outer
/// point q: first the ring's point a nearest q and the outer point nearest
/// a; failing that, the middle points of the ring's edges in order, the one
/// nearest p whose nearest outer point is within reach. On success q, edge
/// and param become the outer point and its position.
bool FindCloserLink(const KernelLoop* ring, const KernelLoop* outer, double s, const Point2* p, Point2* q,
                    KernelEdge** edge, CurveParam* param);
/// Restarts a ring without a better hint where it comes nearest its source
/// ring: the first edge sample (1 to 9 per edge) within reach of the source.
bool PlaceStartNearParent(KernelLoop* ring, double s, Point2* out);
/// Starts the innermost ring of a region: on an island edge when it has one
/// (with the flag near x, taking a smooth point within s of x at once,
/// else the middle of the island edge nearest x or of the last island edge
/// without the flag); else, with the flag and a point, at its point nearest
/// x, and otherwise near its source ring. Out gets the start; 0 for an empty
/// ring or when no place was found.
int PlaceInnerStart(KernelLoop* ring, const Point2* x, uint8_t flag, double s, Point2* out);

}  // namespace kernel
