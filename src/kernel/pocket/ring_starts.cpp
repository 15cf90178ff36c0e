#include "kernel/pocket/ring_starts.h"

#include <cmath>
#include <vector>

#include "kernel/loop/loop_restart.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeAt(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

bool WithinReach(const Point2* a, const Point2* b, double s) { return Point2Distance(a, b) <= s + CoarseTolerance(); }

// The island edge whose middle point is nearest the point (first of equal
// ones), the first island edge without a point, or the last one with last set.
KernelEdge* PickFlaggedEdge(const KernelLoop* ring, const Point2* point, bool last) {
  KernelEdge* pick = nullptr;
  double best = 0;
  for (ListNode* n = ListFirst(ring->edges); n; n = n->next) {
    KernelEdge* e = EdgeAt(n);
    if (!(e->flags & kEdgeIsland)) continue;
    if (!point) {
      pick = e;
      if (!last) break;
      continue;
    }
    Point2 m;
    if (!EdgeCurveMidPoint(e, &m)) continue;
    const double d = Point2Distance(&m, point);
    if (!pick || d < best) pick = e, best = d;
  }
  return pick;
}

}  // namespace

bool IsLoopSmooth(const KernelLoop* loop) {
  if (!loop || !loop->closed) return false;
  Point2 a, b;
  return EdgeStartTangent(LoopFirstEdge(loop), &a) && EdgeEndTangent(LoopLastEdge(loop), &b) && VectorsParallel(&a, &b);
}

bool IsJunctionSmooth(const KernelEdge* e, const CurveParam* t) {
  if (!e || !t || !e->curve) return false;
  const double tb = BaseTolerance();
  const bool at_start = std::fabs(t->t - EdgeStartParam(e).t) <= tb;
  const bool at_end = std::fabs(t->t - EdgeEndParam(e).t) <= tb;
  if (!at_start && !at_end) return true;
  Point2 a, b;
  if (at_start) {
    const KernelEdge* before = PrevEdge(e);
    return before && EdgeEndTangent(before, &a) && EdgeStartTangent(e, &b) && VectorsParallel(&a, &b);
  }
  const KernelEdge* after = NextEdge(e);
  return after && EdgeEndTangent(e, &a) && EdgeStartTangent(after, &b) && VectorsParallel(&a, &b);
}

int StartRingAtFlaggedEdge(KernelLoop* ring, const Point2* point) {
  if (!ring || !ListFirst(ring->edges)) return 0;
  KernelEdge* e = PickFlaggedEdge(ring, point, false);
  return e && RestartLoopAtEdgeMiddle(ring, e, nullptr) ? 1 : 0;
}

KernelLoop* FindStartLeaf(RingRegion* root) {
  if (!root) return nullptr;
  // Depth first with an explicit path of (region, child node) pairs.
  struct Step {
    RingRegion* region;
    ListNode* child;
  };
  std::vector<Step> path{{root, ListFirst(root->children)}};
  if (!path.back().child) {
    KernelLoop* ring = InnermostRing(root);
    return ring && StartRingAtFlaggedEdge(ring, nullptr) ? ring : nullptr;
  }
  while (!path.empty()) {
    Step& top = path.back();
    if (!top.child) {
      path.pop_back();
      if (!path.empty()) path.back().child = path.back().child->next;
      continue;
    }
    auto* child = static_cast<RingRegion*>(top.child->data);
    if (ListFirst(child->children)) {
      path.push_back({child, ListFirst(child->children)});
      continue;
    }
    KernelLoop* ring = InnermostRing(child);
    if (ring && StartRingAtFlaggedEdge(ring, nullptr)) {
      for (Step& step : path) ListMoveToFront(step.region->children, step.child);
      return ring;
    }
    top.child = top.child->next;
  }
  return nullptr;
}

bool FindCloserLink(const KernelLoop* ring, const KernelLoop* outer, double s, const Point2* p, Point2* q,
                    KernelEdge** edge, CurveParam* param) {
  if (!ring || !outer || !p || !q) return false;
  Point2 a, b;
  KernelEdge* eb = nullptr;
  CurveParam tb{};
  if (NearestPointOnLoop(ring, q, 1, nullptr, nullptr, &a) && NearestPointOnLoop(outer, &a, 1, &eb, &tb, &b) &&
      WithinReach(&a, &b, s)) {
    *q = b;
    if (edge) *edge = eb;
    if (param) *param = tb;
    return true;
  }
  bool found = false;
  double best = 0;
  for (ListNode* n = ListFirst(ring->edges); n; n = n->next) {
    if (!EdgeCurveMidPoint(EdgeAt(n), &a)) continue;
    const double d = Point2Distance(&a, p);
    if (found && d >= best) continue;
    if (!NearestPointOnLoop(outer, &a, 1, &eb, &tb, &b) || !WithinReach(&a, &b, s)) continue;
    found = true;
    best = d;
    *q = b;
    if (edge) *edge = eb;
    if (param) *param = tb;
  }
  return found;
}

bool PlaceStartNearParent(KernelLoop* ring, double s, Point2* out) {
  KernelLoop* src = ring ? ring->parent : nullptr;
  if (!src) return false;
  for (int n = 1; n <= 9; ++n) {
    for (ListNode* en = ListFirst(ring->edges); en; en = en->next) {
      KernelEdge* e = EdgeAt(en);
      const double t0 = e->curve->start.t, t1 = e->curve->end.t;
      for (int k = 1; k <= n; ++k) {
        CurveParam t{};
        t.t = t0 + k * (t1 - t0) / (n + 1);
        if (t.t >= t1 - BaseTolerance()) break;
        Point2 a, b;
        NormaliseEdgeParam(e, &t);
        if (!EdgePointAt(e, &t, &a)) continue;
        if (NearestPointOnLoop(src, &a, 1, nullptr, nullptr, &b) && WithinReach(&a, &b, s) && RestartLoopAt(ring, e, &t)) {
          LoopStartPoint(ring, out);
          return true;
        }
      }
    }
  }
  return false;
}

int PlaceInnerStart(KernelLoop* ring, const Point2* x, uint8_t flag, double s, Point2* out) {
  if (!ring || !ListFirst(ring->edges) || !out) return 0;
  const bool near_x = flag && x;
  // A smooth point of an island edge nearest x.
  bool usable = false;
  Point2 a;
  KernelEdge* ea = nullptr;
  CurveParam ta{};
  if (near_x && NearestPointOnMarkedEdges(ring, x, kEdgeIsland, 1, &ea, &ta, &a) && IsJunctionSmooth(ea, &ta)) {
    usable = true;
    if (Point2Distance(&a, x) <= s && RestartLoopAt(ring, ea, &ta)) {
      *out = a;
      return 1;
    }
  }
  if (KernelEdge* e = PickFlaggedEdge(ring, near_x ? x : nullptr, !near_x)) {
    Point2 m;
    if (usable && EdgeCurveMidPoint(e, &m) && Point2Distance(&a, x) < Point2Distance(&m, x) &&
        RestartLoopAt(ring, ea, &ta)) {
      *out = a;
      return 1;
    }
    if (RestartLoopAtEdgeMiddle(ring, e, nullptr)) return LoopStartPoint(ring, out) ? 1 : 0;
  }
  if (near_x && RestartLoopAtPoint(ring, x, 1, out)) return 1;
  return PlaceStartNearParent(ring, s, out) ? 1 : 0;
}

}  // namespace kernel
