#include "kernel/loop/loop_measures.h"

#include <cmath>

#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {
KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }
}  // namespace

double EdgeLength(const KernelEdge* e, const CurveParam* from, const CurveParam* to) {
  if (!e || !e->curve) return 0;
  if (!from && !to) return CurveLength(e->curve);
  const CurveParam a = from ? *from : EdgeStartParam(e), b = to ? *to : EdgeEndParam(e);
  const CurveParam lo = e->direction == -1 ? b : a, hi = e->direction == -1 ? a : b;
  if (hi.t <= lo.t) return 0;
  KernelCurve* piece = CopyCurveBetweenParams(e->curve, &lo, &hi);
  if (!piece) return 0;
  const double length = CurveLength(piece);
  FreeCurve(piece);
  return length;
}

double LoopStretchLength(const KernelLoop* loop, const KernelEdge* from_edge, const CurveParam* from,
                         const KernelEdge* to_edge, const CurveParam* to) {
  if (!loop) return 0;
  double length = 0;
  bool on = from_edge == nullptr;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    if (e == from_edge) on = true;
    if (!on) continue;
    length += EdgeLength(e, e == from_edge ? from : nullptr, e == to_edge ? to : nullptr);
    if (e == to_edge) break;
  }
  return length;
}

double MinTurnAngle(const KernelLoop* loop, KernelEdge** edge) {
  double best = kTwoPi;
  if (!loop) return best;
  auto turn = [](const KernelEdge* a, const KernelEdge* b, double* angle) {
    Point2 ta, tb;
    if (!EdgeEndTangent(a, &ta) || !EdgeStartTangent(b, &tb)) return false;
    *angle = VectorAngleBetween(&ta, &tb);
    return true;
  };
  for (ListNode* n = ListFirst(loop->edges); n && n->next; n = n->next) {
    double a = 0;
    if (turn(EdgeOf(n), EdgeOf(n->next), &a) && a < best) {
      best = a;
      if (edge) *edge = EdgeOf(n);
    }
  }
  double a = 0;
  if (loop->closed && ListCount(loop->edges) > 0 && turn(LoopLastEdge(loop), LoopFirstEdge(loop), &a) && a < best)
    best = a;
  return best;
}

double MinTurnAngleOfLoops(const KernelList* loops, KernelEdge** edge) {
  double best = kTwoPi;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    KernelEdge* e = nullptr;
    const double a = MinTurnAngle(static_cast<const KernelLoop*>(n->data), &e);
    if (a < best) {
      best = a;
      if (edge) *edge = e;
    }
  }
  return best;
}

bool FindNearPointOnEdge(KernelEdge* e, const KernelLoop* other, double distance, uint8_t include_ends,
                         double fraction, NearLink* out) {
  if (!e || !e->curve || !other || !(fraction > 0)) return false;
  const double t0 = EdgeStartParam(e).t, t1 = EdgeEndParam(e).t;
  const double step = fraction * (t1 - t0), base = BaseTolerance();
  if (std::fabs(step) <= base) return false;
  const int count = static_cast<int>(std::floor(1 / fraction + 1e-9));
  // Samples k = 0..count with ends, 1..count-1 without; bounded by 1/f.
  for (int k = include_ends ? 0 : 1; k <= (include_ends ? count : count - 1); ++k) {
    double t = t0 + k * step;
    if ((step > 0 && t > t1 + base) || (step < 0 && t < t1 - base)) break;
    CurveParam q{t, 0};
    NormaliseEdgeParam(e, &q);
    Point2 p, f;
    KernelEdge* oe = nullptr;
    CurveParam oq;
    if (!EdgePointAt(e, &q, &p) || !NearestPointOnLoop(other, &p, include_ends, &oe, &oq, &f)) continue;
    if (Point2Distance(&p, &f) > distance) continue;
    if (out) *out = {p, f, e, q, oe, oq};
    return true;
  }
  return false;
}

bool FindNearLink(const KernelLoop* inner, const KernelLoop* outer, double distance, uint8_t include_ends,
                  NearLink* out) {
  if (!inner || !outer) return false;
  for (double f = 0.5; f >= 0.01; f *= 0.33)
    for (ListNode* n = ListFirst(inner->edges); n; n = n->next)
      if (FindNearPointOnEdge(EdgeOf(n), outer, distance, include_ends, f, out)) return true;
  return false;
}

}  // namespace kernel
