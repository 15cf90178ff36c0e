#include "kernel/loop/loop_walking.h"

#include <cmath>

#include "kernel/curve/curve_query.h"
#include "kernel/loop/loop_measures.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

// Length of the edge between two parameters, whichever comes first in its
// running sense.
double LengthBetween(const KernelEdge* e, double a, double b) {
  const bool forward = e->direction == -1 ? a >= b : a <= b;
  CurveParam p{forward ? a : b, 0}, q{forward ? b : a, 0};
  NormaliseEdgeParam(e, &p);
  NormaliseEdgeParam(e, &q);
  return EdgeLength(e, &p, &q);
}

// The parameter between a and b whose distance along the edge from a is d
// (0 <= d <= length); bisection on the arc length.
double ParamAtLength(const KernelEdge* e, double a, double b, double d) {
  double lo = a, hi = b;
  for (int i = 0; i < 100 && std::fabs(hi - lo) > 1e-15 * (1 + std::fabs(a) + std::fabs(b)); ++i) {
    const double mid = 0.5 * (lo + hi);
    if (LengthBetween(e, a, mid) < d) lo = mid;
    else hi = mid;
  }
  return 0.5 * (lo + hi);
}

// Steps *remaining from a towards b on the edge; true with the parameter
// when it ends there.
bool Step(const KernelEdge* e, double a, double b, double* remaining, CurveParam* param) {
  const double length = LengthBetween(e, a, b);
  if (*remaining > length) {
    *remaining -= length;
    param->t = b;
    NormaliseEdgeParam(e, param);
    return false;
  }
  param->t = *remaining <= 0 ? a : ParamAtLength(e, a, b, *remaining);
  NormaliseEdgeParam(e, param);
  *remaining = 0;
  return true;
}

}  // namespace

int EdgeStepFrom(const KernelEdge* edge, const CurveParam* from, const CurveParam* to, double* remaining,
                 Point2* point, CurveParam* param) {
  if (!edge || !edge->curve || !remaining) return 0;
  const double a = from ? from->t : EdgeStartParam(edge).t;
  const double b = to ? to->t : EdgeEndParam(edge).t;
  CurveParam q{0, 0};
  const bool found = Step(edge, a, b, remaining, &q);
  if (param) *param = q;
  if (found && point) EdgePointAt(edge, &q, point);
  return found ? 1 : 0;
}

bool WalkLoop(const KernelLoop* loop, const EdgePosition* from, const EdgePosition* to, double distance, int sense,
              EdgePosition* out) {
  if (!loop || !from || !from->edge || distance < 0) return false;
  const bool forward = sense == 1;
  ListNode* n = ListFind(loop->edges, from->edge);
  double remaining = distance;
  double a = from->param.t;
  // Every round moves to the next edge; the walk ends at the list's end.
  while (n) {
    KernelEdge* e = EdgeOf(n);
    const bool last = to && to->edge == e;
    const double b = last ? to->param.t : (forward ? EdgeEndParam(e).t : EdgeStartParam(e).t);
    CurveParam q{0, 0};
    if (Step(e, a, b, &remaining, &q)) {
      if (out) *out = {e, q};
      return true;
    }
    if (last) return false;
    n = forward ? n->next : n->prev;
    if (n) a = forward ? EdgeStartParam(EdgeOf(n)).t : EdgeEndParam(EdgeOf(n)).t;
  }
  return false;
}

bool DivideEdge(const KernelEdge* edge, int n, const CurveParam* from, const CurveParam* to, Point2* points,
                CurveParam* params) {
  if (!edge || !edge->curve || n < 2) return false;
  const double a = from ? from->t : EdgeStartParam(edge).t;
  const double b = to ? to->t : EdgeEndParam(edge).t;
  const double length = LengthBetween(edge, a, b);
  for (int i = 0; i < n; ++i) {
    CurveParam q{a, 0};
    if (length > BaseTolerance()) {
      if (i == n - 1) q.t = b;
      else if (i > 0) q.t = ParamAtLength(edge, a, b, length * i / (n - 1));
    }
    NormaliseEdgeParam(edge, &q);
    if (params) params[i] = q;
    if (points) EdgePointAt(edge, &q, &points[i]);
  }
  return true;
}

bool DivideLoopStretch(const KernelLoop* loop, int n, const EdgePosition* from, const EdgePosition* to,
                       Point2* points, EdgePosition* positions) {
  if (!loop || n < 2 || ListCount(loop->edges) == 0) return false;
  const EdgePosition start = from ? *from : EdgePosition{LoopFirstEdge(loop), EdgeStartParam(LoopFirstEdge(loop))};
  const EdgePosition end = to ? *to : EdgePosition{LoopLastEdge(loop), EdgeEndParam(LoopLastEdge(loop))};
  const double length = LoopStretchLength(loop, start.edge, &start.param, end.edge, &end.param);
  for (int i = 0; i < n; ++i) {
    EdgePosition at = start;
    if (length > BaseTolerance()) {
      if (i == n - 1) at = end;
      else if (i > 0 && !WalkLoop(loop, &start, &end, length * i / (n - 1), 1, &at)) at = end;
    }
    if (positions) positions[i] = at;
    if (points) EdgePointAt(at.edge, &at.param, &points[i]);
  }
  return true;
}

bool LoopExtreme(const KernelLoop* loop, int axis, int sense, uint32_t mask, double* value) {
  bool found = false;
  double best = 0;
  const int32_t side = sense == -1 ? -1 : 1;
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    if (mask && !(e->flags & mask)) continue;
    double v;
    if (!e->curve || !CurveExtremeCoordinate(e->curve, axis, side, &v)) continue;
    if (!found || (side == 1 ? v >= best : v <= best)) best = v;
    found = true;
  }
  if (found && value) *value = best;
  return found;
}

bool LoopAxisExtremes(const KernelLoop* loop, int axis, Point2* lowest, Point2* highest) {
  Point2 lo, hi;
  if (!LoopStartPoint(loop, &lo)) return false;
  hi = lo;
  const auto c = [axis](const Point2& p) { return axis == 1 ? p.y : p.x; };
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    Point2 s;
    if (!EdgeStartPoint(EdgeOf(n), &s)) continue;
    if (c(s) < c(lo)) lo = s;
    if (c(s) > c(hi)) hi = s;
  }
  if (lowest) *lowest = lo;
  if (highest) *highest = hi;
  return true;
}

int MonotoneBreaks(const KernelLoop* loop, int axis, std::vector<MonotoneBreak>* out) {
  int count = 0;
  int previous = 0;
  KernelEdge* before = nullptr;
  const auto c = [axis](const Point2& p) { return axis == 1 ? p.y : p.x; };
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next) {
    Point2 s, e;
    if (!EdgeStartPoint(EdgeOf(n), &s) || !EdgeEndPoint(EdgeOf(n), &e)) continue;
    const int sense = c(s) >= c(e) ? -1 : 1;
    if (before && sense != previous) {
      if (out) out->push_back({before, EdgeEndParam(before), 1, previous});
      ++count;
    }
    before = EdgeOf(n);
    previous = sense;
  }
  return count;
}

}  // namespace kernel
