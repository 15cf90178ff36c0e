// Chains of rings running inward from a ring of a contour-parallel pocket:
// the ring after a ring (on into the first child region), whether each ring
// of the chain lies within one step-over of the one before, and the chain
// restarted inward from a link point when it does.
#pragma once

#include "kernel/pocket/ring_tree.h"

namespace kernel {

/// The ring after the cursor in its region; after a region's innermost
/// ring, the first ring of its first child region; null when there is none.
KernelLoop* NextRingInChain(const KernelLoop* cursor);
/// Whether every ring inward from the ring (by NextRingInChain) comes within
/// reach (s plus the coarse tolerance) of the previous ring's nearest point,
/// starting from a on the ring.
bool ChainWithinStep(const KernelLoop* ring, double s, const Point2* a);
/// Tries to link the ring to an outer point q by moving its own start: a is
/// the ring's point nearest to q; when a is within reach of q and the chain
/// inward from a holds (ChainWithinStep), p becomes a, every ring inward is
/// restarted at its point nearest to the previous ring's start (a region
/// entered on the way takes that start as its entry point) and the result is
/// true. Otherwise nothing changes.
bool FindLinkChain(KernelLoop* ring, double s, Point2* p, const Point2* q);
/// Cuts the ring's region where the ring could not be linked to the outer
/// ring of the same region: the ring goes into a new only child region
/// entered at q, and the rings inside it (with the region's children) into
/// a child of that one entered at p, or the children go with the ring when
/// it is the innermost. Nothing when the two rings lie in different regions.
void SplitRegionAtRing(KernelLoop* ring, const KernelLoop* outer, const Point2* p, const Point2* q);
/// Cuts a region's chain of rings: the rings from `first` (a node of the
/// region's ring list) to the innermost, with the region's children and
/// extra loops, move into a new region entered at `entry`, which becomes
/// the region's only child. Nothing (false) when `first` is null (no ring
/// to move) or memory runs out.
bool CutRegionChain(RingRegion* region, ListNode* first, const Point2* entry);

}  // namespace kernel
