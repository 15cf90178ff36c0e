// The ring tree of a contour-parallel pocket: regions holding chains of
// rings (closed tool-centre loops one step-over apart), child regions where
// the remaining area falls apart, and the linking that makes every ring
// start near the ring it is reached from.
#pragma once

#include "kernel/loop/loop_records.h"

namespace kernel {

/// One region of the tree: rings from the outermost to the innermost, each
/// ring's origin (`parent`) its source ring. Owns its rings, extra loops and
/// children.
struct RingRegion {
  KernelList* rings;     // KernelLoop
  KernelList* children;  // RingRegion, null until the first
  KernelList* extra;     // KernelLoop, null when none
  RingRegion* parent;
  KernelLoop* start_ring;
  Point2 entry;
};

/// Ring flag bits: linked, and cut by the path output.
inline constexpr uint32_t kRingLinked = 0x20;
inline constexpr uint32_t kRingCut = 4;

RingRegion* NewRingRegion();
void FreeRingRegion(RingRegion* region);
void AddRing(RingRegion* region, KernelLoop* loop);
void AddChildRegion(RingRegion* region, RingRegion* child);
/// 0 clears every ring's flags in the tree; other values are or-ed in.
void SetRingFlags(RingRegion* region, uint32_t value);
RingRegion* FirstLeafRegion(RingRegion* region);
KernelLoop* InnermostRing(const RingRegion* region);

/// A region whose first ring is a copy of the profile's outer loop and
/// whose rings grow inward by the step-over s until the area is cleared
/// (islands left unreached become last rings or child regions). Null when
/// a child region cannot be built or the number of ring levels would pass
/// max_levels. The profile is not consumed. A non-zero residual option with
/// a tool radius r above the coarse tolerance also handles the material a
/// large step-over leaves (corner clean-up points, smaller fallback rings,
/// leftover regions and island clean-up loops, see ring_residual.h).
RingRegion* NewRegionForProfile(const KernelProfile* profile, double s, int max_levels, double r = 0,
                                uint32_t option = 0);
/// Grows the rings of region from the profile; 1 on success, 0 on failure.
int GrowRings(const KernelProfile* profile, double s, RingRegion* region, int levels_left, double r = 0,
              uint32_t option = 0);

/// Builds the tree of a copy of the profile, splits it at the start point
/// (when given), clears the flags and links the rings. Null on failure.
RingRegion* BuildRingTree(const KernelProfile* profile, double s, const Point2* start, uint8_t entry_flag,
                          int max_levels, double r = 0, uint32_t option = 0);
/// The region found at the point (null when outside the first ring).
RingRegion* FindRegionAt(RingRegion* root, const Point2* p);
void SplitAtStartPoint(RingRegion* root, double s, const Point2* p);
int LinkRingTree(RingRegion* root, double s, const Point2* start, uint8_t entry_flag);
int LinkRingsOutward(KernelLoop* start_ring, double s, Point2* out, uint8_t flag);
int LinkRegion(RingRegion* region, double s, const Point2* point, uint8_t flag);
void LinkRegionRings(RingRegion* region, double s, const Point2* point, uint8_t flag);

}  // namespace kernel
