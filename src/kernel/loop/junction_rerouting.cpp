#include "kernel/loop/junction_rerouting.h"

#include <cmath>
#include <initializer_list>

#include "kernel/loop/boundary_healing.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/curve_query.h"
#include "kernel/loop/edge_ranges.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_measures.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

// The edge before the node's edge on its loop (the last for the first edge
// of a closed loop), or null.
KernelEdge* BeforeOf(const KernelLoop* loop, const ListNode* n) {
  KernelEdge* b = n->prev ? EdgeOf(n->prev) : (loop->closed ? LoopLastEdge(loop) : nullptr);
  return b == EdgeOf(n) ? nullptr : b;
}

// The inner crossing of e with c (parameters on e first), when e's middle
// point does not lie on c (within the given distance).
bool InnerCrossing(const KernelEdge* e, const KernelEdge* c, double on, CurveIntersection* out) {
  Point2 m, foot;
  CurveParam q;
  if (EdgeCurveMidPoint(e, &m) && CurveNearestPointInRange(c->curve, &m, &q, &foot) && Point2Distance(&m, &foot) <= on)
    return false;
  KernelList* found = ListCreate();
  if (!found) return false;
  IntersectCurves(e->curve, c->curve, 0, 0, found);
  const CurveIntersection* r = FindInnerCrossing(found, e->curve, c->curve);
  if (r) *out = *r;
  ListDestroyWith(found, FreeIntersectionRecord);
  return r != nullptr;
}

// A new edge along c from parameter p to parameter q (in that order).
KernelEdge* StretchOf(const KernelEdge* c, const CurveParam* p, const CurveParam* q) {
  const bool forward = p->t <= q->t;
  KernelCurve* k = CopyCurveBetweenParams(c->curve, forward ? p : q, forward ? q : p);
  KernelEdge* e = k ? NewEdge(nullptr, k, forward ? 1 : -1) : nullptr;
  if (!e && k) FreeCurve(k);
  if (e) e->flags = c->flags;
  return e;
}

bool Longer(const KernelEdge* e, double tolerance) { return EdgeLength(e, nullptr, nullptr) > tolerance; }

}  // namespace

bool SnapJunctionToVertex(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance) {
  Point2 j, s, e;
  if (!before || !after || !EdgeStartPoint(after, &j) || !EdgeStartPoint(before, &s) || !EdgeEndPoint(after, &e))
    return false;
  if (Point2Distance(&j, &s) <= tolerance || Point2Distance(&j, &e) <= tolerance) return false;
  for (ListNode* l = ListFirst(loops); l; l = l->next)
    for (ListNode* n = ListFirst(LoopOf(l)->edges); n; n = n->next) {
      Point2 v;
      if (!EdgeStartPoint(EdgeOf(n), &v) || Point2Distance(&v, &j) >= tolerance) continue;
      MoveEdgeEnd(before, &v);
      MoveEdgeStart(after, &v);
      return true;
    }
  return false;
}

void SnapProfileJunctionsToVertices(KernelList* a, const KernelList* b, double tolerance) {
  for (ListNode* l = ListFirst(a); l; l = l->next) {
    KernelLoop* loop = LoopOf(l);
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
      SnapJunctionToVertex(BeforeOf(loop, n), EdgeOf(n), b, tolerance);
    UpdateLoopBox(loop);
  }
}

bool RerouteJunction(const KernelEdge* before, const KernelEdge* after, const KernelEdge* c, const CurveParam* f,
                     double tolerance, KernelList* out) {
  if (!before || !after || !c || !f || !out) return false;
  CurveIntersection ra, rb;
  const bool a_cross = InnerCrossing(before, c, 0.1 * tolerance, &ra);
  const bool b_cross = InnerCrossing(after, c, 0.1 * tolerance, &rb);
  if (!a_cross && !b_cross) return false;
  Point2 foot;
  if (!CurvePointAt(c->curve, f, &foot)) return false;
  KernelEdge* first = CopyEdge(before);
  KernelEdge* last = CopyEdge(after);
  KernelEdge* stretch = nullptr;
  if (first && last) {
    if (a_cross) SetEdgeRange(first, nullptr, &ra.first);
    else MoveEdgeEnd(first, &foot);
    if (b_cross) SetEdgeRange(last, &rb.first, nullptr);
    else MoveEdgeStart(last, &foot);
    stretch = StretchOf(c, a_cross ? &ra.second : f, b_cross ? &rb.second : f);
  }
  if (!first || !last || !stretch) {
    FreeEdge(first);
    FreeEdge(last);
    FreeEdge(stretch);
    return false;
  }
  if (!Longer(first, tolerance)) {
    Point2 s;
    EdgeStartPoint(first, &s);
    MoveEdgeStart(stretch, &s);
    FreeEdge(first);
    first = nullptr;
  }
  if (!Longer(last, tolerance)) {
    Point2 e;
    EdgeEndPoint(last, &e);
    MoveEdgeEnd(stretch, &e);
    FreeEdge(last);
    last = nullptr;
  }
  // The edge that did not cross, moved to the foot, may cross c further
  // on: it is cut there and follows c up to that crossing.
  KernelEdge* further = nullptr;
  CurveIntersection rx;
  if (!a_cross && first && InnerCrossing(first, c, 0.1 * tolerance, &rx)) {
    further = StretchOf(c, &rx.second, f);
    if (further) SetEdgeRange(first, nullptr, &rx.first);
  } else if (!b_cross && last && InnerCrossing(last, c, 0.1 * tolerance, &rx)) {
    further = StretchOf(c, f, &rx.second);
    if (further) SetEdgeRange(last, &rx.first, nullptr);
  }
  KernelEdge* order[4] = {first, stretch, last, nullptr};
  if (further && !a_cross) order[0] = first, order[1] = further, order[2] = stretch, order[3] = last;
  if (further && !b_cross) order[3] = last, order[2] = further;
  for (KernelEdge* e : order) {
    if (e && !ListAppend(out, e)) FreeEdge(e);
  }
  return true;
}

bool SnapJunctionToCurves(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance,
                          KernelList* out) {
  Point2 j;
  if (!before || !after || !EdgeStartPoint(after, &j)) return false;
  for (ListNode* l = ListFirst(loops); l; l = l->next)
    for (ListNode* n = ListFirst(LoopOf(l)->edges); n; n = n->next) {
      const KernelEdge* c = EdgeOf(n);
      CurveParam q;
      Point2 foot;
      if (!c->curve || !CurveNearestPointInRange(c->curve, &j, &q, &foot)) continue;
      if (q.t < c->curve->start.t || q.t > c->curve->end.t || ParamAtCurveEnd(c->curve, q.t)) continue;
      if (Point2Distance(&j, &foot) >= tolerance) continue;
      if (RerouteJunction(before, after, c, &q, tolerance, out)) return true;
      MoveEdgeEnd(before, &foot);
      MoveEdgeStart(after, &foot);
      if (RerouteJunction(before, after, c, &q, tolerance, out)) return true;
      // This edge cannot take the junction: the next one near it may.
    }
  return false;
}

bool HealProfileJunctions(KernelList* a, const KernelList* b, double tolerance) {
  bool changed = false;
  for (ListNode* l = ListFirst(a); l; l = l->next) {
    KernelLoop* loop = LoopOf(l);
    ListNode* n = ListFirst(loop->edges);
    while (n) {
      KernelEdge* before = BeforeOf(loop, n);
      KernelEdge* after = EdgeOf(n);
      KernelList* fresh = before ? ListCreate() : nullptr;
      if (!fresh || !SnapJunctionToCurves(before, after, b, tolerance, fresh) || ListCount(fresh) == 0) {
        ListDestroyWith(fresh, FreeEdgeData);
        n = n->next;
        continue;
      }
      // The new edges go in after the junction's second edge, then both
      // old edges leave the loop.
      ListNode* at = n;
      while (ListCount(fresh) > 0) {
        KernelEdge* e = EdgeOf(ListFirst(fresh));
        ListRemoveFirst(fresh);
        e->loop = loop;
        ListNode* k = ListInsertAfter(loop->edges, at, e);
        if (!k) {
          FreeEdge(e);
          continue;
        }
        at = k;
      }
      ListDestroy(fresh);
      ListNode* bn = ListFind(loop->edges, before);
      ListRemoveNode(loop->edges, n);
      if (bn) ListRemoveNode(loop->edges, bn);
      ListNode* next = at->next;
      FreeEdge(after);
      FreeEdge(before);
      changed = true;
      n = next;
    }
    UpdateLoopBox(loop);
    LoopIsClosed(loop);
  }
  return changed;
}

void HealProfiles(KernelList** a, KernelList** b) {
  if (!a || !b || !*a || !*b) return;
  const double tol = 100 * BaseTolerance();
  int edges = 0;
  for (ListNode* l = ListFirst(*a); l; l = l->next) edges += ListCount(LoopOf(l)->edges);
  // Every change replaces a junction by junctions lying on b, which do not
  // change again; the bound only guards against input that keeps moving.
  for (int round = 0; round <= edges + 4; ++round) {
    SnapProfileJunctionsToVertices(*a, *b, tol);
    if (!HealProfileJunctions(*a, *b, tol)) break;
  }
}

}  // namespace kernel
