#include "kernel/loop/loop_restart.h"

#include <cmath>
#include <unordered_map>

#include "kernel/loop/cross_marks.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/loop/edge_ranges.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

KernelEdge* EdgeOf(const ListNode* n) { return n ? static_cast<KernelEdge*>(n->data) : nullptr; }

// Running-sense order of parameters on an edge: negative when a comes first.
double Ahead(const KernelEdge* e, double a, double b) { return e->direction == -1 ? b - a : a - b; }

bool Inside(const KernelEdge* e, const CurveParam* p) {
  const double base = BaseTolerance();
  return std::fabs(p->t - EdgeStartParam(e).t) > base && std::fabs(p->t - EdgeEndParam(e).t) > base;
}

// Splits e at p: e keeps the part from p on, the copy (inserted before e)
// the part up to p; marks before p move to the copy. Null when memory runs
// out.
KernelEdge* SplitEdge(KernelLoop* loop, KernelEdge* e, const CurveParam* p, ListNode* node = nullptr) {
  if (!node) node = FindEdgeNode(e);
  if (!node) return nullptr;
  KernelEdge* copy = CopyEdge(e);
  if (!copy) return nullptr;
  if (!ListInsertBefore(loop->edges, node, copy)) {
    FreeEdge(copy);
    return nullptr;
  }
  copy->loop = loop;
  if (copy->corner == 4) copy->corner = kCornerSmooth;
  if (e->direction == -1) {
    SetCurveEndParam(e->curve, p);
    SetCurveStartParam(copy->curve, p);
  } else {
    SetCurveStartParam(e->curve, p);
    SetCurveEndParam(copy->curve, p);
  }
  for (ListNode* n = ListFirst(loop->marks); n; n = n->next) {
    auto* m = static_cast<CrossMark*>(n->data);
    if (m->edge == e && Ahead(e, m->param.t, p->t) < 0) m->edge = copy;
  }
  return copy;
}

}  // namespace

bool RestartLoopAt(KernelLoop* loop, KernelEdge* e, const CurveParam* p) {
  if (!loop || ListCount(loop->edges) == 0 || !loop->closed) return false;
  if (!e || !p) return true;
  if (e->loop != loop) return false;
  const double base = BaseTolerance();
  KernelEdge* first = e;
  double from = p->t;
  if (std::fabs(p->t - EdgeEndParam(e).t) <= base) {
    if (e == LoopLastEdge(loop)) return true;
    first = NextEdge(e);
    from = EdgeStartParam(first).t;
  } else if (Inside(e, p)) {
    if (!SplitEdge(loop, e, p)) return false;
  }
  ListNode* node = FindEdgeNode(first);
  if (!node) return false;
  ListRotateTo(loop->edges, node);
  if (ListCount(loop->marks) > 0) {
    std::unordered_map<const KernelEdge*, int32_t> order;
    int32_t i = 0;
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) order.emplace(EdgeOf(n), i++);
    ListNode* best = nullptr;
    int32_t best_index = 0;
    for (ListNode* n = ListFirst(loop->marks); n; n = n->next) {
      const auto* m = static_cast<const CrossMark*>(n->data);
      const auto it = order.find(m->edge);
      if (it == order.end()) continue;
      // On the first edge only marks at or after the start count as first.
      if (it->second == 0 && Ahead(first, m->param.t, from) < -base) continue;
      if (!best || it->second < best_index ||
          (it->second == best_index &&
           Ahead(m->edge, m->param.t, static_cast<const CrossMark*>(best->data)->param.t) < 0)) {
        best = n;
        best_index = it->second;
      }
    }
    if (best) ListRotateTo(loop->marks, best);
  }
  return true;
}

bool RestartLoopAtPoint(KernelLoop* loop, const Point2* point, uint8_t include_ends, Point2* out) {
  KernelEdge* e = nullptr;
  CurveParam q;
  Point2 f;
  if (!NearestPointOnLoop(loop, point, include_ends, &e, &q, &f)) return false;
  if (out) *out = f;
  return RestartLoopAt(loop, e, &q);
}

bool RestartLoopAtEdge(KernelLoop* loop, const KernelEdge* e) {
  if (!loop || !e || e->loop != loop) return false;
  ListNode* node = FindEdgeNode(e);
  if (!node) return false;
  ListRotateTo(loop->edges, node);
  return true;
}

bool RestartLoopAtNearestEdge(KernelLoop* loop, const Point2* point) {
  KernelEdge* e = nullptr;
  if (!NearestPointOnLoop(loop, point, 0, &e, nullptr, nullptr)) return false;
  return RestartLoopAtEdge(loop, e);
}

bool RestartLoopAtEdgeMiddle(KernelLoop* loop, KernelEdge* e, const Point2* point) {
  if (!loop) return false;
  if (!e && point) {
    double best = 0;
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
      Point2 m;
      if (!EdgeCurveMidPoint(EdgeOf(n), &m)) continue;
      const double d = Point2Distance(&m, point);
      if (!e || d < best) {
        e = EdgeOf(n);
        best = d;
      }
    }
  }
  if (!e) e = LoopFirstEdge(loop);
  if (!e) return false;
  CurveParam mid{0.5 * (e->curve->start.t + e->curve->end.t), 0};
  NormaliseEdgeParam(e, &mid);
  return RestartLoopAt(loop, e, &mid);
}

KernelEdge* SplitLoopAt(KernelLoop* loop, KernelEdge* e, const CurveParam* p) {
  if (!loop || !loop->closed || !e || !p || e->loop != loop || !Inside(e, p)) return nullptr;
  return SplitEdge(loop, e, p);
}

KernelEdge* SplitLoopAtNode(KernelLoop* loop, ListNode* node, const CurveParam* p) {
  KernelEdge* e = EdgeOf(node);
  if (!loop || !loop->closed || !e || !p || e->loop != loop || !Inside(e, p)) return nullptr;
  return SplitEdge(loop, e, p, node);
}

KernelEdge* SplitLoopAtPoint(KernelLoop* loop, const Point2* point, Point2* out) {
  KernelEdge* e = nullptr;
  CurveParam q;
  Point2 f;
  if (!NearestPointOnLoop(loop, point, 1, &e, &q, &f)) return nullptr;
  if (out) *out = f;
  return SplitLoopAt(loop, e, &q);
}

bool RestartAndCutLoop(KernelLoop* loop, KernelEdge* a, const CurveParam* pa, KernelEdge* b, const CurveParam* pb) {
  if (!loop || !a || !b || a->loop != loop || b->loop != loop) return false;
  if (loop->closed && !RestartLoopAtEdge(loop, a)) return false;
  return TrimLoopEnds(loop, a, pa, b, pb);
}

namespace {

double RangeOf(const KernelEdge* e) { return std::fabs(EdgeEndParam(e).t - EdgeStartParam(e).t); }

// Removes the edge from its loop and frees it.
void DropEdge(KernelLoop* loop, KernelEdge* e) {
  if (ListNode* n = FindEdgeNode(e)) ListRemoveNode(loop->edges, n);
  FreeEdge(e);
}

// A line edge from p to q (direction 1, the flags given) inserted after the
// edge `after`; nothing when the points coincide. False when memory runs out.
bool InsertLineAfter(KernelLoop* loop, KernelEdge* after, const Point2* p, const Point2* q, uint32_t flags) {
  if (Point2Equal(p, q)) return true;
  KernelCurve* c = NewLineCurve(p, q);
  KernelEdge* line = c ? NewEdge(loop, c, 1) : nullptr;
  if (!line) {
    if (c) FreeCurve(c);
    return false;
  }
  line->flags = flags;
  ListNode* node = FindEdgeNode(after);
  if (!node || !ListInsertAfter(loop->edges, node, line)) {
    FreeEdge(line);
    return false;
  }
  return true;
}

}  // namespace

bool ShortcutLoop(KernelLoop* loop, KernelEdge* a, const CurveParam* pa, KernelEdge* b, const CurveParam* pb) {
  if (!loop || !a || !b || a->loop != loop || b->loop != loop) return false;
  const CurveParam qa = pa ? *pa : EdgeEndParam(a);
  const CurveParam qb = pb ? *pb : EdgeStartParam(b);
  Point2 A, B;
  if (!EdgePointAt(a, &qa, &A) || !EdgePointAt(b, &qb, &B)) return false;
  DropLoopMarks(loop);
  const uint32_t flags = a->flags;
  const double base = BaseTolerance();
  bool ok = true;
  if (a == b) {
    if (Ahead(a, qb.t, qa.t) >= 0) {
      // The stretch lies inside the edge: the edge ends at A, a copy of it
      // starts at B, the line between.
      KernelEdge* copy = CopyEdge(a);
      ListNode* node = FindEdgeNode(a);
      if (!copy || !node || !ListInsertAfter(loop->edges, node, copy)) {
        FreeEdge(copy);
        return false;
      }
      copy->loop = loop;
      SetEdgeRange(copy, &qb, nullptr);
      SetEdgeRange(a, nullptr, &qa);
      ok = InsertLineAfter(loop, a, &A, &B, flags);
      if (RangeOf(copy) <= base) DropEdge(loop, copy);
      if (RangeOf(a) <= base && ListCount(loop->edges) > 1) DropEdge(loop, a);
    } else {
      // The stretch runs round the loop: only B..A of the edge is left.
      while (ListFirst(loop->edges) && ListFirst(loop->edges)->data != a) {
        FreeEdge(static_cast<KernelEdge*>(ListFirst(loop->edges)->data));
        ListRemoveFirst(loop->edges);
      }
      while (ListLast(loop->edges) && ListLast(loop->edges)->data != a) {
        FreeEdge(static_cast<KernelEdge*>(ListLast(loop->edges)->data));
        ListRemoveNode(loop->edges, ListLast(loop->edges));
      }
      SetEdgeRange(a, &qb, &qa);
      ok = InsertLineAfter(loop, a, &A, &B, flags);
    }
  } else {
    int ia = -1, ib = -1, i = 0;
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next, ++i) {
      if (n->data == a) ia = i;
      if (n->data == b) ib = i;
    }
    if (ia < 0 || ib < 0) return false;
    if (ia < ib) {
      // Free the edges between a and b.
      ListNode* n = FindEdgeNode(a)->next;
      while (n && n->data != b) {
        ListNode* next = n->next;
        FreeEdge(static_cast<KernelEdge*>(n->data));
        ListRemoveNode(loop->edges, n);
        n = next;
      }
    } else {
      // b comes first: what lies before b and after a goes.
      while (ListFirst(loop->edges)->data != b) {
        FreeEdge(static_cast<KernelEdge*>(ListFirst(loop->edges)->data));
        ListRemoveFirst(loop->edges);
      }
      while (ListLast(loop->edges)->data != a) {
        FreeEdge(static_cast<KernelEdge*>(ListLast(loop->edges)->data));
        ListRemoveNode(loop->edges, ListLast(loop->edges));
      }
    }
    SetEdgeRange(a, nullptr, &qa);
    SetEdgeRange(b, &qb, nullptr);
    ok = InsertLineAfter(loop, a, &A, &B, flags);
    if (RangeOf(a) <= base) DropEdge(loop, a);
    if (RangeOf(b) <= base) DropEdge(loop, b);
  }
  UpdateLoopBox(loop);
  LoopIsClosed(loop);
  return ok;
}

}  // namespace kernel
