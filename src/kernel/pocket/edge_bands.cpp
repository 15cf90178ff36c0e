#include "kernel/pocket/edge_bands.h"

#include <algorithm>
#include <cmath>

#include "kernel/curve/ray_crossings.h"

namespace kernel {

EdgeBands::EdgeBands(const std::vector<const KernelLoop*>& loops, double reach, size_t least) {
  std::vector<const KernelEdge*> edges;
  std::vector<double> lo, hi;
  for (const KernelLoop* loop : loops)
    for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = ListNext(n)) {
      const auto* e = static_cast<const KernelEdge*>(ListNodeData(n));
      if (!e || !e->curve) return;
      const double a = e->curve->box.ymin - reach, b = e->curve->box.ymax + reach;
      if (!std::isfinite(a) || !std::isfinite(b) || !(a <= b)) return;
      edges.push_back(e);
      lo.push_back(a);
      hi.push_back(b);
    }
  if (edges.empty() || edges.size() < least) return;
  const double y0 = *std::min_element(lo.begin(), lo.end()), y1 = *std::max_element(hi.begin(), hi.end());
  // Half as many bands as edges, none much lower than the reach (an edge
  // would be listed in many), at most 4096.
  double most = static_cast<double>(std::min<size_t>(edges.size() / 2, 4096));
  if (reach > 0) most = std::min(most, (y1 - y0) / reach);
  const auto bands = static_cast<int32_t>(std::max(most, 1.0));
  const double width = (y1 - y0) / bands;
  if (!(width > 0) || !std::isfinite(width)) return;
  y0_ = y0;
  y1_ = y1;
  width_ = width;
  bands_ = bands;
  start_.assign(static_cast<size_t>(bands) + 1, 0);
  for (size_t i = 0; i < edges.size(); ++i)
    for (int32_t k = BandOf(lo[i]), e = BandOf(hi[i]); k <= e; ++k) ++start_[static_cast<size_t>(k) + 1];
  for (size_t k = 0; k < static_cast<size_t>(bands); ++k) start_[k + 1] += start_[k];
  listed_.resize(static_cast<size_t>(start_.back()));
  std::vector<int32_t> fill(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < edges.size(); ++i)
    for (int32_t k = BandOf(lo[i]), e = BandOf(hi[i]); k <= e; ++k)
      listed_[static_cast<size_t>(fill[static_cast<size_t>(k)]++)] = edges[i];
}

// Monotone in y (a difference and a quotient by the same numbers round
// monotonically), so that a height between an edge's low and high reach
// falls in a band between theirs.
int32_t EdgeBands::BandOf(double y) const {
  const double k = std::floor((y - y0_) / width_);
  return k < 0 ? 0 : (k >= bands_ ? bands_ - 1 : static_cast<int32_t>(k));
}

const KernelEdge* const* EdgeBands::Begin(double y) const {
  return Beyond(y) ? nullptr : listed_.data() + start_[static_cast<size_t>(BandOf(y))];
}

const KernelEdge* const* EdgeBands::End(double y) const {
  return Beyond(y) ? nullptr : listed_.data() + start_[static_cast<size_t>(BandOf(y)) + 1];
}

namespace {

// The +x ray's crossings counted as the parity does it on its first ray: the
// sum, or the first edge's answer below zero in the loops' order (an edge
// left out of the band answers 0).
int BandCount(const EdgeBands& bands, const Point2* p) {
  int total = 0;
  for (const KernelEdge* const* e = bands.Begin(p->y); e != bands.End(p->y); ++e) {
    const int k = CurveRayCrossings((*e)->curve, p, 1);
    if (k < 0) return k;
    total += k;
  }
  return total;
}

template <class Whole>
int BandedParity(const EdgeBands& bands, const Point2* p, Whole whole) {
  if (!bands.Ready() || std::isnan(p->x) || std::isnan(p->y)) return whole();
  const int k = BandCount(bands, p);
  if (k == -1) return 2;
  if (k >= 0) return k % 2 == 1 ? 0 : 1;
  return whole();
}

}  // namespace

int PointInProfileBanded(const KernelProfile* profile, const EdgeBands& bands, const Point2* p) {
  return BandedParity(bands, p, [&] { return PointInProfile(profile, p); });
}

int LoopCrossingParityBanded(const KernelLoop* loop, const EdgeBands& bands, const Point2* p) {
  return BandedParity(bands, p, [&] { return LoopCrossingParity(loop, p); });
}

}  // namespace kernel
