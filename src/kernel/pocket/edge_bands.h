// Edge bands: the edges of some loops listed by height, so that a test that
// only edges reaching a point's height can answer (a horizontal ray's
// crossings, a horizontal line's hits) looks at those edges alone.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/loop/loop_records.h"

namespace kernel {

/// The loops' edges in bands of equal height (half as many as edges, at
/// most 4096, and no lower than the reach): each band lists, in the
/// loops' order and each loop's edge order, every edge whose curve box,
/// widened by `reach` below and above, reaches into it. A height's band
/// therefore holds every edge whose widened box spans that height (and
/// some more); the tests themselves still decide.
class EdgeBands {
 public:
  /// No bands (Ready false) for fewer than `least` edges, an edge without a
  /// curve or a box that is no number.
  EdgeBands(const std::vector<const KernelLoop*>& loops, double reach, size_t least = 16);

  bool Ready() const { return bands_ > 0; }
  /// The edges listed for height y, null and null when y lies below or
  /// above every widened box. Only for Ready bands and a y that is a number.
  const KernelEdge* const* Begin(double y) const;
  const KernelEdge* const* End(double y) const;

 private:
  int32_t BandOf(double y) const;
  bool Beyond(double y) const { return y < y0_ || y > y1_; }

  double y0_ = 0, y1_ = 0, width_ = 0;
  int32_t bands_ = 0;
  std::vector<int32_t> start_;
  std::vector<const KernelEdge*> listed_;
};

/// As PointInProfile, with the +x ray's crossings counted against the
/// point's band (bands of the profile's loops widened by twice the coarse
/// tolerance, or more); where that count meets an edge end or runs along
/// an edge, or the bands are not ready, PointInProfile itself decides.
int PointInProfileBanded(const KernelProfile* profile, const EdgeBands& bands, const Point2* p);
/// The same for one loop: LoopCrossingParity.
int LoopCrossingParityBanded(const KernelLoop* loop, const EdgeBands& bands, const Point2* p);

}  // namespace kernel
