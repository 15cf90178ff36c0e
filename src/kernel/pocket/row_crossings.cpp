#include "kernel/pocket/row_crossings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/scan_line.h"
#include "kernel/base/tolerances.h"
#include "kernel/pocket/edge_bands.h"

namespace kernel {

namespace {

struct Crossing {
  Point2 p;
  CurveParam t;
  KernelEdge* edge;
};

// 0 inside, 1 outside, 2 on the boundary, 3 undecided.
using SideFn = int (*)(const void* boundary, const Point2* p);
// A loop with its orientation worked out once: the side of a point is its
// crossing parity turned by the orientation, as PointInLoop gives it, without
// the loop's area taken again for every row. From the fifth point on, the
// parity's ray meets only the edges of the point's band of height.
class OrientedLoop {
 public:
  explicit OrientedLoop(const KernelLoop* loop) : loop_(loop), orientation_(LoopOrientation(loop)) {}

  int Side(const Point2* p) const {
    if (++asked_ == 5) bands_.emplace(std::vector<const KernelLoop*>{loop_}, 2 * CoarseTolerance());
    const int r = bands_ ? LoopCrossingParityBanded(loop_, *bands_, p) : LoopCrossingParity(loop_, p);
    if (r > 1) return r;
    // An open loop, or one of no area, has no inside: read as clockwise.
    return orientation_ == 0 ? r : 1 - r;
  }

 private:
  const KernelLoop* loop_;
  int orientation_;
  mutable int32_t asked_ = 0;
  mutable std::optional<EdgeBands> bands_;
};
int LoopSide(const void* b, const Point2* p) { return static_cast<const OrientedLoop*>(b)->Side(p); }
int ProfileSide(const void* b, const Point2* p) { return PointInProfile(static_cast<const KernelProfile*>(b), p); }

// Keeps the crossings between which the row runs inside.
void PairRow(std::vector<Crossing>& row, SideFn side, const void* boundary) {
  if (row.size() < 2) {
    row.clear();
    return;
  }
  auto mid = [&](size_t i) {
    const Point2 m{(row[i].p.x + row[i + 1].p.x) / 2, (row[i].p.y + row[i + 1].p.y) / 2};
    return side(boundary, &m);
  };
  if (row.size() == 2) {
    if (mid(0) != 0) row.clear();
    return;
  }
  std::vector<int> sides(row.size() - 1);
  for (size_t i = 0; i + 1 < row.size(); ++i) sides[i] = mid(i);
  std::vector<Crossing> kept;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i == 0) {
      if (sides[0] == 1) continue;
    } else if (i + 1 == row.size()) {
      if (sides[i - 1] == 1) continue;
    } else {
      const int a = sides[i - 1], b = sides[i];
      if (a == b || (a == 0 && b == 2) || (a == 2 && b == 0)) continue;
    }
    kept.push_back(row[i]);
  }
  row.swap(kept);
}

CrossingSet* RowCrossings(const std::vector<const KernelLoop*>& loops, const CurveBox& box, SideFn side,
                          const void* boundary, const Point2* origin, double d, double angle) {
  if (!(d > BaseTolerance()) || !std::isfinite(d) || !std::isfinite(angle)) return nullptr;
  const Point2 o = origin ? *origin : Point2{(box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2};
  double c = std::cos(angle);
  const double q = std::sin(angle);
  if (std::fabs(c) <= BaseTolerance()) c = 0;
  auto delta = [&](double x, double y) { return q * (x - o.x) - c * (y - o.y); };
  // The rows run from the box corner farthest on the side of the rows'
  // normal to the corner farthest on the other side, whatever the angle
  // (laid out from the right side of the box alone, rows at 270 degrees
  // missed the loop and those at 213 degrees covered a third of it).
  double hi = -HUGE_VAL, lo = HUGE_VAL;
  for (const double x : {box.xmin, box.xmax})
    for (const double y : {box.ymin, box.ymax}) {
      hi = std::max(hi, delta(x, y));
      lo = std::min(lo, delta(x, y));
    }
  const double first = d * std::ceil(hi / d);
  const Point2 f{o.x + q * first, o.y - c * first};
  const double rows = std::ceil((first - lo) / d) + 1;
  if (!(rows >= 1) || rows > 1e7) return nullptr;
  const auto count = static_cast<int32_t>(rows);
  // Every row's hits in one array, sorted by row with each row's hits in
  // the order they came (the loops' edge order); rows without hits have no
  // crossings to pair.
  std::vector<ScanLineHit> hits;
  for (const KernelLoop* loop : loops)
    for (ListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
      auto* e = static_cast<KernelEdge*>(ListNodeData(n));
      if (CurveScanLineHits(e->curve, &f, d, c, q, e, count, &hits) < 0) return nullptr;
    }
  if (static_cast<size_t>(count) <= 4 * hits.size() + 64) {
    // Counted into place, a row's hits keeping their order.
    std::vector<int32_t> at(static_cast<size_t>(count) + 1, 0);
    for (const ScanLineHit& h : hits) ++at[static_cast<size_t>(h.line) + 1];
    for (size_t k = 0; k < static_cast<size_t>(count); ++k) at[k + 1] += at[k];
    std::vector<ScanLineHit> placed(hits.size());
    for (const ScanLineHit& h : hits) placed[static_cast<size_t>(at[static_cast<size_t>(h.line)]++)] = h;
    hits.swap(placed);
  } else {
    std::stable_sort(hits.begin(), hits.end(), [](const ScanLineHit& a, const ScanLineHit& b) { return a.line < b.line; });
  }
  std::vector<Crossing> all;
  const bool by_x = std::fabs(q) <= std::fabs(c);
  const double tc = CoarseTolerance();
  // The two row buffers are kept from row to row.
  std::vector<Crossing> row, unique;
  for (size_t i = 0; i < hits.size();) {
    row.clear();
    unique.clear();
    size_t j = i;
    for (; j < hits.size() && hits[j].line == hits[i].line; ++j) {
      const ScanHit* h = &hits[j].hit;
      auto* e = static_cast<KernelEdge*>(h->owner);
      CurveParam t{h->param, 0};
      SetParamIndexForCurve(e->curve, &t);
      row.push_back({{h->x, h->y}, t, e});
    }
    i = j;
    std::stable_sort(row.begin(), row.end(), [&](const Crossing& a, const Crossing& b) {
      return by_x ? a.p.x < b.p.x : a.p.y < b.p.y;
    });
    for (const Crossing& x : row)
      if (unique.empty() || std::fabs(unique.back().p.x - x.p.x) > tc || std::fabs(unique.back().p.y - x.p.y) > tc)
        unique.push_back(x);
    PairRow(unique, side, boundary);
    all.insert(all.end(), unique.begin(), unique.end());
  }
  CrossingSet* set = NewCrossingSet(static_cast<int32_t>(all.size()));
  if (!set) return nullptr;
  for (size_t i = 0; i < all.size(); ++i) {
    set->points[i] = all[i].p;
    set->params[i] = all[i].t;
    set->edges[i] = all[i].edge;
  }
  return set;
}

}  // namespace

CrossingSet* NewCrossingSet(int32_t count) {
  if (count < 0) return nullptr;
  auto* s = static_cast<CrossingSet*>(KernelAlloc(sizeof(CrossingSet)));
  if (!s) return nullptr;
  const size_t n = count > 0 ? static_cast<size_t>(count) : 1;
  s->count = count;
  s->points = static_cast<Point2*>(KernelAlloc(n * sizeof(Point2)));
  s->params = static_cast<CurveParam*>(KernelAlloc(n * sizeof(CurveParam)));
  s->edges = static_cast<KernelEdge**>(KernelAlloc(n * sizeof(KernelEdge*)));
  if (!s->points || !s->params || !s->edges) {
    FreeCrossingSet(s);
    return nullptr;
  }
  return s;
}

void FreeCrossingSet(CrossingSet* set) {
  if (!set) return;
  KernelFree(set->points);
  KernelFree(set->params);
  KernelFree(set->edges);
  KernelFree(set);
}

void ReverseCrossingSet(CrossingSet* set) {
  if (!set || set->count < 2) return;
  std::reverse(set->points, set->points + set->count);
  std::reverse(set->params, set->params + set->count);
  std::reverse(set->edges, set->edges + set->count);
}

CrossingSet* LoopRowCrossings(const KernelLoop* loop, const Point2* origin, double spacing, double angle) {
  if (!loop || !loop->edges) return nullptr;
  const OrientedLoop oriented(loop);
  return RowCrossings({loop}, loop->box, LoopSide, &oriented, origin, spacing, angle);
}

CrossingSet* ProfileRowCrossings(const KernelProfile* profile, const Point2* origin, double spacing, double angle) {
  if (!profile || !ListFirst(profile->loops)) return nullptr;
  std::vector<const KernelLoop*> loops;
  CurveBox box = static_cast<const KernelLoop*>(ListFirstData(profile->loops))->box;
  for (ListNode* n = ListFirst(profile->loops); n; n = ListNext(n)) {
    loops.push_back(static_cast<const KernelLoop*>(ListNodeData(n)));
    BoxAddBox(&box, &loops.back()->box);
  }
  return RowCrossings(loops, box, ProfileSide, profile, origin, spacing, angle);
}

}  // namespace kernel
