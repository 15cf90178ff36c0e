// Material a contour-parallel pocket would leave when the step-over is large
// against the tool radius: corners of a ring the tool does not reach (with a
// clean-up point the path visits), smaller fallback offsets, areas left
// between the pieces where the remaining area splits, and clean-up loops
// round islands.
#pragma once

#include "kernel/pocket/ring_tree.h"

namespace kernel {

/// Residual option bits: bit 0 turns the residual handling on (any non-zero
/// value does); bit 2 also clips the island clean-up loops to the outer ring.
inline constexpr uint32_t kResidualClipIslands = 1u << 2;

/// Whether the corner from tangent a to tangent b leaves material between
/// rings s apart cut by a tool of radius r: never at a right turn or
/// straight on; otherwise when s > r (1 + cos(theta / 2)), theta the turn.
bool CornerLeavesMaterial(const Point2* a, const Point2* b, double s, double r);
/// The test at the junction of e's end and f's start.
bool EdgeCornerUncut(const KernelEdge* e, const KernelEdge* f, double s, double r);
/// The test at every junction of the ring, the closing one included.
bool RingHasUncutCorner(const KernelLoop* ring, double s, double r);
/// Gives the junction of e and f a clean-up point when it leaves material:
/// the corner moved by s - r to the right of each tangent must lie on the
/// shrunk loop (the previous ring offset inward by r); the point is the
/// shrunk loop's corner there, or where the corner's bisector crosses the
/// shrunk loop's edges between the two. It goes into e's corner data, with
/// e's corner code 4. False when a moved point is off the shrunk loop or no
/// point is found; true also for a corner that needs nothing.
bool MarkCornerShortcut(KernelEdge* e, const KernelEdge* f, double s, double r, const KernelLoop* shrunk);
/// Whether every corner of the new ring can be cleaned up from the previous
/// ring (its source ring when null) shrunk by r; the corners get their
/// clean-up points on the way.
bool CornersCoverable(KernelLoop* ring, KernelLoop* previous, double s, double r);
/// The profile's outer loop offset inward by r, or when that is empty by
/// 0.9 r, 0.81 r, ... down to 0.9^6 r; null when all are empty.
KernelList* OffsetRingFallback(const KernelProfile* profile, double s, double r);
/// The island loops of p (or their parts outside every grown profile),
/// clipped to p's outer loop with kResidualClipIslands, go to the region's
/// extra loops.
void CollectIslandCleanupLoops(const KernelProfile* p, const KernelList* grown, uint32_t option, RingRegion* region);
/// When p has islands: the island clean-up loops against the next level's
/// profiles grown by r.
void AddIslandCleanup(const KernelProfile* p, const KernelList* next, double r, uint32_t option, RingRegion* region);
/// Where the area splits: the parts of p shrunk by r that the next level's
/// profiles grown by r do not cover become child regions of one ring each;
/// then the island clean-up loops.
void AddLeftoverRegions(const KernelProfile* p, const KernelList* next, double r, uint32_t option, RingRegion* region);

}  // namespace kernel
