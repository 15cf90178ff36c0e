#include "kernel/loop/edge_ranges.h"

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

double RangeOf(const KernelEdge* e) { return std::fabs(e->curve->end.t - e->curve->start.t); }

void RemoveEdge(KernelLoop* loop, ListNode* n) {
  FreeEdge(EdgeOf(n));
  ListRemoveNode(loop->edges, n);
}

}  // namespace

bool SetEdgeRange(KernelEdge* edge, const CurveParam* from, const CurveParam* to) {
  if (!edge || !edge->curve) return false;
  KernelCurve* c = edge->curve;
  double t0 = c->start.t, t1 = c->end.t;
  if (edge->direction == -1) {
    if (from) t1 = from->t;
    if (to) t0 = to->t;
  } else {
    if (from) t0 = from->t;
    if (to) t1 = to->t;
  }
  return SetCurveRangeT(c, t0, t1) != nullptr;
}

KernelEdge* CopyEdgeRange(const KernelEdge* edge, const CurveParam* from, const CurveParam* to) {
  KernelEdge* c = CopyEdge(edge);
  if (!c) return nullptr;
  c->loop = nullptr;
  if (!SetEdgeRange(c, from, to) || RangeOf(c) <= BaseTolerance()) {
    FreeEdge(c);
    return nullptr;
  }
  return c;
}

KernelEdge* CopyEdgeRangeWrap(KernelEdge* edge, const CurveParam* from, const CurveParam* to) {
  if (!edge || !edge->curve) return nullptr;
  const KernelCurve* c = edge->curve;
  if (c->kind != kCurveArc || ((!from || from->t <= c->end.t) && (!to || to->t >= c->start.t))) {
    SetEdgeRange(edge, from, to);
    return edge;
  }
  const CurveParam seam_end{2, 2}, seam_start{0, 0};
  KernelEdge* rest = CopyEdgeRange(edge, from, &seam_end);
  SetCurveRangeT(edge->curve, seam_start.t, to ? to->t : edge->curve->end.t);
  return rest;
}

bool TrimLoopEnds(KernelLoop* loop, KernelEdge* first, const CurveParam* from, KernelEdge* last,
                  const CurveParam* to) {
  if (!loop || ListCount(loop->edges) == 0) return loop ? UpdateLoopClosed(loop) : false;
  if (!first) first = LoopFirstEdge(loop);
  if (!last) last = LoopLastEdge(loop);
  const CurveParam start = from ? *from : EdgeStartParam(first);
  const CurveParam end = to ? *to : EdgeEndParam(last);
  const double tb = BaseTolerance();
  ListNode* fn = ListFind(loop->edges, first);
  if (!fn) return UpdateLoopClosed(loop);
  while (ListFirst(loop->edges) != fn) RemoveEdge(loop, ListFirst(loop->edges));
  SetEdgeRange(first, &start, nullptr);
  if (first != last && RangeOf(first) <= tb) RemoveEdge(loop, fn);
  if (ListNode* ln = ListFind(loop->edges, last)) {
    SetEdgeRange(last, nullptr, &end);
    while (ListLast(loop->edges) != ln) RemoveEdge(loop, ListLast(loop->edges));
    if (RangeOf(last) <= tb) RemoveEdge(loop, ln);
  }
  UpdateLoopBox(loop);
  return UpdateLoopClosed(loop);
}

}  // namespace kernel
