#include "kernel/boundary_healing.h"

#include <cmath>
#include <vector>

#include "kernel/curve_eval.h"
#include "kernel/curve_query.h"
#include "kernel/kernel_curve.h"
#include "kernel/profile_offset.h"
#include "kernel/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

// Rebuilds the curve of the edge between new edge ends s and e.
bool RebuildEdge(KernelEdge* edge, const Point2& s, const Point2& e) {
  KernelCurve* c = edge->curve;
  if (!c || (c->kind != kCurveLine && c->kind != kCurveArc)) return false;
  const Point2& a = edge->direction == -1 ? e : s;  // the curve's own order
  const Point2& b = edge->direction == -1 ? s : e;
  KernelCurve* fresh = nullptr;
  if (c->kind == kCurveLine) {
    fresh = NewLineCurve(&a, &b);
  } else {
    Point2 m;
    if (!CurveMidPoint(c, &m)) return false;
    fresh = NewArcCurveThrough(&a, &m, &b);
  }
  if (!fresh) return false;
  FreeCurve(c);
  edge->curve = fresh;
  return true;
}

template <typename Fn>
void EachEdge(const KernelList* loops, Fn&& fn) {
  for (ListNode* l = ListFirst(loops); l; l = l->next)
    for (ListNode* n = ListFirst(LoopOf(l)->edges); n; n = n->next) fn(EdgeOf(n));
}

// Foot of p on the edge when it lies within the edge's range (the range
// itself, no tolerance: a point off a vertex is snapped to the vertex, not
// to a foot just beyond it).
bool FootOn(const KernelEdge* v, const Point2* p, Point2* foot) {
  CurveParam q;
  return v->curve && CurveNearestPointInRange(v->curve, p, &q, foot) && q.t >= v->curve->start.t &&
         q.t <= v->curve->end.t;
}

void MoveJunction(KernelEdge* before, KernelEdge* after, const Point2* p) {
  MoveEdgeEnd(before, p);
  MoveEdgeStart(after, p);
}

}  // namespace

bool MoveEdgeStart(KernelEdge* edge, const Point2* p) {
  Point2 e;
  return edge && p && EdgeEndPoint(edge, &e) && RebuildEdge(edge, *p, e);
}

bool MoveEdgeEnd(KernelEdge* edge, const Point2* p) {
  Point2 s;
  return edge && p && EdgeStartPoint(edge, &s) && RebuildEdge(edge, s, *p);
}

void RemoveShortEdges(KernelList** loops) {
  if (!loops) return;
  const double limit = 100 * BaseTolerance();
  for (ListNode* l = ListFirst(*loops); l; l = l->next) {
    KernelLoop* loop = LoopOf(l);
    std::vector<ListNode*> nodes;
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) nodes.push_back(n);
    const size_t count = nodes.size();
    const bool closed = loop->closed;
    KernelEdge* prev = closed && count > 0 ? EdgeOf(nodes.back()) : nullptr;
    size_t i = 0;
    while (i < count && ListCount(loop->edges) > 1) {
      KernelEdge* e = EdgeOf(nodes[i]);
      if (!e->curve || CurveLength(e->curve) >= limit) {
        prev = e;
        ++i;
        continue;
      }
      // The edge after a removed one (the first, round a closed loop) is
      // joined to the previous kept edge and not tested itself.
      ListNode* next = i + 1 < count ? nodes[i + 1] : (closed ? ListFirst(loop->edges) : nullptr);
      if (next == nodes[i]) next = nullptr;
      if (prev == e) prev = nullptr;
      FreeEdge(e);
      ListRemoveNode(loop->edges, nodes[i]);
      if (next && prev) {
        JoinEdgeEnds(prev, EdgeOf(next));
        prev = EdgeOf(next);
      }
      i += 2;
    }
    UpdateLoopBox(loop);
    UpdateLoopClosed(loop);
  }
}

void SnapEdgeEnds(KernelEdge* edge, const KernelLoop* loop, double tolerance) {
  if (!edge || !loop) return;
  for (int end = 0; end < 2; ++end) {
    Point2 p;
    if (!(end ? EdgeEndPoint(edge, &p) : EdgeStartPoint(edge, &p))) continue;
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
      Point2 v;
      if (!EdgeStartPoint(EdgeOf(n), &v) || Point2Distance(&p, &v) >= tolerance) continue;
      if (end ? MoveEdgeEnd(edge, &v) : MoveEdgeStart(edge, &v)) p = v;
    }
  }
  for (int end = 0; end < 2; ++end) {
    Point2 p;
    if (!(end ? EdgeEndPoint(edge, &p) : EdgeStartPoint(edge, &p))) continue;
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
      Point2 f;
      if (!FootOn(EdgeOf(n), &p, &f) || Point2Distance(&p, &f) >= tolerance) continue;
      if (end ? MoveEdgeEnd(edge, &f) : MoveEdgeStart(edge, &f)) p = f;
    }
  }
}

void SnapEdgeEndsToLoop(KernelList* edges, const KernelLoop* loop, double tolerance) {
  for (ListNode* n = ListFirst(edges); n; n = n->next) SnapEdgeEnds(EdgeOf(n), loop, tolerance);
}

void SnapJunctionToLoops(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance) {
  Point2 j;
  if (!before || !after || !EdgeStartPoint(after, &j)) return;
  EachEdge(loops, [&](const KernelEdge* v) {
    Point2 p;
    if (EdgeStartPoint(v, &p) && Point2Distance(&p, &j) < tolerance) MoveJunction(before, after, &p);
  });
  EachEdge(loops, [&](const KernelEdge* v) {
    Point2 f;
    if (FootOn(v, &j, &f) && Point2Distance(&f, &j) < tolerance) MoveJunction(before, after, &f);
  });
}

void SnapProfileJunctions(KernelProfile* a, const KernelProfile* b) {
  if (!a || !b) return;
  const double tol = 10 * BaseTolerance();
  for (ListNode* l = ListFirst(a->loops); l; l = l->next) {
    KernelLoop* loop = LoopOf(l);
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
      KernelEdge* before = n->prev ? EdgeOf(n->prev) : (loop->closed ? LoopLastEdge(loop) : nullptr);
      if (before && before != EdgeOf(n)) SnapJunctionToLoops(before, EdgeOf(n), b->loops, tol);
    }
  }
}

void SnapJunctionToNearest(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance) {
  Point2 j;
  if (!before || !after || !EdgeStartPoint(after, &j)) return;
  double best = 10 * tolerance;
  Point2 at{0, 0};
  EachEdge(loops, [&](const KernelEdge* v) {
    Point2 f;
    if (FootOn(v, &j, &f) && Point2Distance(&f, &j) < best) {
      best = Point2Distance(&f, &j);
      at = f;
    }
  });
  EachEdge(loops, [&](const KernelEdge* v) {
    Point2 p;
    if (EdgeStartPoint(v, &p) && Point2Distance(&p, &j) < best) {
      best = Point2Distance(&p, &j);
      at = p;
    }
  });
  if (best < tolerance) MoveJunction(before, after, &at);
}

void RemoveTinyTangentArcs(KernelLoop* loop) {
  if (!loop || ListCount(loop->edges) < 2) return;
  const double one_degree = 0.0174532925199433, almost_turn = 6.265732014659643, tb = BaseTolerance();
  KernelEdge* prev = loop->closed ? LoopLastEdge(loop) : nullptr;
  ListNode* n = ListFirst(loop->edges);
  while (n && ListCount(loop->edges) > 1) {
    KernelEdge* e = EdgeOf(n);
    ListNode* next = n->next;
    Point2 t0, t1;
    if (prev && prev != e && prev->curve && e->curve && prev->curve->kind == kCurveArc &&
        e->curve->kind == kCurveArc && EdgeEndTangent(prev, &t0) && EdgeStartTangent(e, &t1)) {
      const double angle = VectorAngleBetween(&t0, &t1);
      const double lp = CurveLength(prev->curve), le = CurveLength(e->curve);
      if ((angle < one_degree || angle > almost_turn) && lp > tb && le < 0.01 * lp && le < 5000 * tb) {
        FreeEdge(e);
        ListRemoveNode(loop->edges, n);
        ListNode* after = next ? next : (loop->closed ? ListFirst(loop->edges) : nullptr);
        if (after && EdgeOf(after) != prev) JoinEdgeEnds(prev, EdgeOf(after));
        n = next;
        continue;
      }
    }
    prev = e;
    n = next;
  }
  UpdateLoopBox(loop);
  UpdateLoopClosed(loop);
}

bool ParamAtCurveEnd(const KernelCurve* curve, double t) {
  const double tb = BaseTolerance();
  return curve && (std::fabs(t - curve->start.t) <= tb || std::fabs(t - curve->end.t) <= tb);
}

const CurveIntersection* FindInnerCrossing(const KernelList* crossings, const KernelCurve* a, const KernelCurve* b) {
  for (ListNode* n = ListFirst(crossings); n; n = n->next) {
    const auto* r = static_cast<const CurveIntersection*>(n->data);
    if (r && IsCrossingCode(r->code) && !ParamAtCurveEnd(a, r->first.t) && !ParamAtCurveEnd(b, r->second.t)) return r;
  }
  return nullptr;
}

}  // namespace kernel
