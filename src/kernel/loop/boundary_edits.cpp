#include "kernel/loop/boundary_edits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/loop/boundary_hits.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_measures.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

// Parameters on the curve of its crossings with the loop strictly inside
// its range.
std::vector<CurveParam> InnerCrossings(const KernelCurve* curve, const KernelLoop* loop) {
  std::vector<CurveParam> out;
  KernelList* hits = ListCreate();
  if (!hits) return out;
  LoopCurveHits(loop, curve, 0, hits);
  const double tb = BaseTolerance();
  for (ListNode* n = ListFirst(hits); n; n = n->next) {
    const CurveParam& q = static_cast<const HitPair*>(n->data)->hit->second;
    if (q.t > curve->start.t + tb && q.t < curve->end.t - tb) out.push_back(q);
  }
  ListDestroyWith(hits, FreeHitPair);
  return out;
}

// The ray from the edge's middle along its left-hand normal against the
// hits gathered by `gather`; false when the ray finds nothing.
template <typename Gather>
bool PointFromEdge(const KernelEdge* e, Point2* point, Gather gather) {
  const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
  CurveParam mid{0.5 * (s.t + t.t), 0};
  NormaliseEdgeParam(e, &mid);
  Point2 m, tangent;
  if (!EdgePointAt(e, &mid, &m) || !EdgeTangentAt(e, &mid, &tangent)) return false;
  *point = m;
  KernelCurve* ray = NewRayCurve(&m, VectorAngle(&tangent) + kHalfPi);
  KernelList* hits = ray ? ListCreate() : nullptr;
  std::vector<double> ts;
  std::vector<Point2> ps;
  if (hits) {
    gather(ray, hits);
    std::vector<const HitPair*> order;
    for (ListNode* n = ListFirst(hits); n; n = n->next) order.push_back(static_cast<const HitPair*>(n->data));
    std::stable_sort(order.begin(), order.end(),
                     [](const HitPair* a, const HitPair* b) { return a->hit->first.t < b->hit->first.t; });
    for (const HitPair* h : order) {
      ts.push_back(h->hit->first.t);
      ps.push_back({h->hit->x, h->hit->y});
    }
  }
  ListDestroyWith(hits, FreeHitPair);
  if (ray) FreeCurve(ray);
  if (ts.empty()) return false;
  double best = ts[0];
  *point = {0.5 * (m.x + ps[0].x), 0.5 * (m.y + ps[0].y)};
  for (size_t i = 1; i + 1 < ts.size(); i += 2) {
    if (ts[i + 1] - ts[i] > best) {
      best = ts[i + 1] - ts[i];
      *point = {0.5 * (ps[i].x + ps[i + 1].x), 0.5 * (ps[i].y + ps[i + 1].y)};
    }
  }
  return true;
}

}  // namespace

bool TrimCurveStartAtLoop(KernelCurve* curve, const KernelLoop* loop) {
  if (!curve || !loop) return false;
  const std::vector<CurveParam> q = InnerCrossings(curve, loop);
  if (q.empty()) return false;
  const auto it = std::max_element(q.begin(), q.end(), [](const CurveParam& a, const CurveParam& b) { return a.t < b.t; });
  SetCurveStartParam(curve, &*it);
  return true;
}

bool TrimCurveEndAtLoop(KernelCurve* curve, const KernelLoop* loop) {
  if (!curve || !loop) return false;
  const std::vector<CurveParam> q = InnerCrossings(curve, loop);
  if (q.empty()) return false;
  const auto it = std::min_element(q.begin(), q.end(), [](const CurveParam& a, const CurveParam& b) { return a.t < b.t; });
  SetCurveEndParam(curve, &*it);
  return true;
}

bool InteriorPointOfLoop(const KernelLoop* loop, Point2* point) {
  if (!loop || !point) return false;
  const KernelEdge* e = nullptr;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
    if (EdgeLength(EdgeOf(n), nullptr, nullptr) > BaseTolerance()) e = EdgeOf(n);
  if (!e) return false;
  return PointFromEdge(e, point, [loop](const KernelCurve* ray, KernelList* hits) {
    LoopCurveHitsRay(ray, loop, 1, 0, 1, hits);
  });
}

bool InteriorPointOfProfile(const KernelProfile* profile, Point2* point) {
  const auto* outer = profile ? static_cast<const KernelLoop*>(ListFirstData(profile->loops)) : nullptr;
  if (!outer || !point) return false;
  for (ListNode* n = ListFirst(outer->edges); n; n = n->next) {
    if (PointFromEdge(EdgeOf(n), point, [profile](const KernelCurve* ray, KernelList* hits) {
          ProfileCurveHits(ray, profile, 1, 0, hits);
        }))
      return true;
  }
  return false;
}

bool MergeHorizontalLines(KernelLoop* loop) {
  if (!loop) return false;
  const double tc = CoarseTolerance();
  auto level = [tc](const KernelEdge* e, double* y) {
    if (e->curve->kind != kCurveLine) return false;
    Point2 s, m, t;
    if (!EdgeStartPoint(e, &s) || !EdgeCurveMidPoint(e, &m) || !EdgeEndPoint(e, &t)) return false;
    *y = s.y;
    return std::fabs(m.y - s.y) <= tc && std::fabs(t.y - s.y) <= tc;
  };
  bool merged = false;
  ListNode* n = ListFirst(loop->edges);
  while (n && n->next) {
    KernelEdge* a = EdgeOf(n);
    KernelEdge* b = EdgeOf(n->next);
    double ya = 0, yb = 0;
    if (!level(a, &ya) || !level(b, &yb) || std::fabs(ya - yb) > tc) {
      n = n->next;
      continue;
    }
    Point2 s, e;
    EdgeStartPoint(a, &s);
    EdgeEndPoint(b, &e);
    KernelCurve* c = NewLineCurve(&s, &e);
    KernelEdge* k = c ? NewEdge(loop, c, 1) : nullptr;
    if (!k) {
      if (c) FreeCurve(c);
      return merged;
    }
    k->flags = a->flags | b->flags;
    k->corner = b->corner;
    ListRemoveNode(loop->edges, n->next);
    FreeEdge(b);
    FreeEdge(a);
    n->data = k;
    merged = true;
  }
  if (merged) UpdateLoopBox(loop);
  return merged;
}

}  // namespace kernel
