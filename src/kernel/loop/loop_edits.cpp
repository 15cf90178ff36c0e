#include "kernel/loop/loop_edits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/loop/edge_ranges.h"
#include "kernel/curve/fillet_curves.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/loose_curves.h"
#include "kernel/curve/ray_crossings.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

KernelEdge* LineEdge(const Point2& a, const Point2& b, KernelLoop* loop) {
  KernelCurve* c = NewLineCurve(&a, &b);
  if (!c) return nullptr;
  KernelEdge* e = NewEdge(loop, c, 1);
  if (!e) FreeCurve(c);
  return e;
}

// Greedy nearest-start order of a list whose elements have a start and an
// end point.
template <typename StartOf, typename EndOf>
void OrderByNearestStarts(KernelList* list, const Point2* point, StartOf start_of, EndOf end_of) {
  if (ListCount(list) < 2) return;
  std::vector<void*> rest;
  for (ListNode* n = ListFirst(list); n; n = n->next) rest.push_back(n->data);
  std::vector<void*> order;
  Point2 at{0, 0};
  bool have = point != nullptr;
  if (have) at = *point;
  while (!rest.empty()) {
    size_t best = 0;
    if (have) {
      double best_d = 0;
      for (size_t i = 0; i < rest.size(); ++i) {
        Point2 s;
        if (!start_of(rest[i], &s)) continue;
        const double d = Point2Distance(&s, &at);
        if (i == 0 || d < best_d) {
          best = i;
          best_d = d;
        }
      }
    }
    order.push_back(rest[best]);
    have = end_of(rest[best], &at);
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(best));
  }
  size_t i = 0;
  for (ListNode* n = ListFirst(list); n; n = n->next) n->data = order[i++];
}

}  // namespace

KernelList* SplitEdgeAtExtremes(const KernelEdge* edge, int axis) {
  if (!edge || !edge->curve) return nullptr;
  KernelList* extremes = ListCreate();
  if (!extremes) return nullptr;
  CurveAxisExtremes(edge->curve, axis, extremes);
  const double tc = CoarseTolerance();
  const double t0 = edge->curve->start.t, t1 = edge->curve->end.t;
  std::vector<double> cuts;
  for (ListNode* n = ListFirst(extremes); n; n = n->next) {
    const double t = static_cast<const AxisExtreme*>(n->data)->param.t;
    if (t > t0 + tc && t < t1 - tc) cuts.push_back(t);
  }
  ListDestroyWith(extremes, KernelFree);
  if (cuts.empty()) return nullptr;
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  if (edge->direction == -1) std::reverse(cuts.begin(), cuts.end());
  KernelList* pieces = ListCreate();
  if (!pieces) return nullptr;
  CurveParam from = EdgeStartParam(edge);
  cuts.push_back(EdgeEndParam(edge).t);
  for (const double t : cuts) {
    CurveParam to{t, 0};
    SetParamIndexForCurve(edge->curve, &to);
    if (KernelEdge* piece = CopyEdgeRange(edge, &from, &to)) ListAppend(pieces, piece);
    from = to;
  }
  return pieces;
}

void SplitLoopEdgesAtExtremes(KernelLoop* loop, int axis, uint32_t mask) {
  if (!loop) return;
  ListNode* n = ListFirst(loop->edges);
  while (n) {
    ListNode* next = n->next;
    KernelEdge* e = EdgeOf(n);
    if (!mask || (e->flags & mask)) {
      if (KernelList* pieces = SplitEdgeAtExtremes(e, axis)) {
        for (ListNode* p = ListFirst(pieces); p; p = p->next) {
          EdgeOf(p)->loop = loop;
          ListInsertBefore(loop->edges, n, p->data);
        }
        ListDestroy(pieces);
        FreeEdge(e);
        ListRemoveNode(loop->edges, n);
      }
    }
    n = next;
  }
  UpdateLoopBox(loop);
}

void SplitAtAxisExtremes(KernelLoop* loop, int axis) { SplitLoopEdgesAtExtremes(loop, axis, 0); }

void SplitLoopsAtExtremes(KernelList** loops, int axis) {
  for (ListNode* n = loops ? ListFirst(*loops) : nullptr; n; n = n->next) SplitAtAxisExtremes(LoopOf(n), axis);
}

bool MergeCollinearPair(KernelEdge* a, KernelEdge* b) {
  if (!a || !b || !a->curve || !b->curve || a->curve->kind != kCurveLine || b->curve->kind != kCurveLine) return false;
  if (((a->flags & kEdgeOuter) && (b->flags & kEdgeIsland)) || ((a->flags & kEdgeIsland) && (b->flags & kEdgeOuter)))
    return false;
  Point2 s, m, e, foot;
  if (!EdgeStartPoint(a, &s) || !EdgeEndPoint(a, &m) || !EdgeEndPoint(b, &e)) return false;
  if (Point2Equal(&s, &e)) return false;
  Point2ProjectParam(&s, &e, &m, &foot);
  if (!Point2Equal(&foot, &m)) return false;
  SetEdgeEndPoint(a, &e);
  a->flags &= b->flags;
  return true;
}

bool MergeCollinearLinesInLoop(KernelLoop* loop) {
  if (!loop || ListCount(loop->edges) < 2) return true;
  bool unchanged = true;
  ListNode* n = ListFirst(loop->edges);
  while (n && n->next) {
    if (MergeCollinearPair(EdgeOf(n), EdgeOf(n->next))) {
      FreeEdge(EdgeOf(n->next));
      ListRemoveNode(loop->edges, n->next);
      unchanged = false;
    }
    n = n->next;
  }
  if (loop->closed && ListCount(loop->edges) > 1 &&
      MergeCollinearPair(LoopLastEdge(loop), LoopFirstEdge(loop))) {
    FreeEdge(LoopFirstEdge(loop));
    ListRemoveFirst(loop->edges);
    unchanged = false;
  }
  UpdateLoopBox(loop);
  return unchanged;
}

void MergeCollinearLinesInProfile(KernelProfile* profile) {
  for (ListNode* n = profile ? ListFirst(profile->loops) : nullptr; n; n = n->next) {
    // Each pass that changes something removes an edge, so this ends.
    while (!MergeCollinearLinesInLoop(LoopOf(n))) {
    }
  }
}

KernelEdge* FilletEdges(KernelEdge* a, KernelEdge* b, double radius) {
  if (!a || !b || !a->curve || !b->curve) return nullptr;
  CurveParam pa, pb;
  Point2 fa, fb, centre{0, 0};
  if (!FilletCurves(a->curve, b->curve, radius, &pa, &pb, &fa, &fb, &centre)) return nullptr;
  // Both cuts must leave the edges running forward.
  const CurveParam a0 = EdgeStartParam(a), b1 = EdgeEndParam(b);
  const auto ahead = [](const KernelEdge* e, double from, double to) {
    return (e->direction == -1 ? from - to : to - from) > BaseTolerance();
  };
  if (!ahead(a, a0.t, pa.t) || !ahead(b, pb.t, b1.t)) return nullptr;
  Point2 tangent;
  if (!EdgeTangentAt(a, &pa, &tangent)) return nullptr;
  KernelCurve* arc = NewArcCurveFromTangent(&fa, &tangent, &fb);
  if (!arc) return nullptr;
  KernelEdge* f = NewEdge(a->loop, arc, 1);
  if (!f) {
    FreeCurve(arc);
    return nullptr;
  }
  SetEdgeRange(a, nullptr, &pa);
  SetEdgeRange(b, &pb, nullptr);
  return f;
}

bool RoundLoopCorners(KernelLoop* loop, double radius) {
  if (!loop || ListCount(loop->edges) < 2) return false;
  bool all = true;
  std::vector<ListNode*> nodes;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) nodes.push_back(n);
  const size_t count = nodes.size();
  const size_t joints = loop->closed ? count : count - 1;
  for (size_t i = 0; i < joints; ++i) {
    ListNode* n = nodes[i];
    ListNode* m = nodes[(i + 1) % count];
    KernelEdge* f = FilletEdges(EdgeOf(n), EdgeOf(m), radius);
    if (!f) {
      all = false;
      continue;
    }
    if (!ListInsertAfter(loop->edges, n, f)) {
      FreeEdge(f);
      all = false;
    }
  }
  UpdateLoopBox(loop);
  return all;
}

bool ExtendOpenLoop(KernelLoop* loop, double length) {
  if (!loop || ListCount(loop->edges) == 0 || UpdateLoopClosed(loop)) return false;
  Point2 s, ts, e, te;
  if (!EdgeStartPointTangent(LoopFirstEdge(loop), &s, &ts) || !EdgeEndPointTangent(LoopLastEdge(loop), &e, &te) ||
      !VectorNormalize(&ts, &ts) || !VectorNormalize(&te, &te))
    return false;
  const Point2 before{s.x - length * ts.x, s.y - length * ts.y}, after{e.x + length * te.x, e.y + length * te.y};
  KernelEdge* head = LineEdge(before, s, loop);
  KernelEdge* tail = LineEdge(e, after, loop);
  if (!head || !tail) {
    FreeEdge(head);
    FreeEdge(tail);
    return false;
  }
  AddEdgeToLoop(loop, head, 1);
  AddEdgeToLoop(loop, tail, 0);
  return true;
}

KernelList* SplitLoopByBoundaryFlags(const KernelLoop* loop) {
  KernelList* out = ListCreate();
  if (!out || !loop) return out;
  KernelLoop* run = nullptr;
  uint32_t flag = 0;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    if (!run || !(e->flags & flag)) {
      if (e->flags & kEdgeOuter) flag = kEdgeOuter;
      else if (e->flags & kEdgeIsland) flag = kEdgeIsland;
      run = NewLoop(nullptr, nullptr);
      if (!run) break;
      run->flags |= flag;
      if (!ListAppend(out, run)) {
        FreeLoop(run);
        break;
      }
    }
    KernelEdge* c = CopyEdge(e);
    if (c && !AddEdgeToLoop(run, c, 0)) FreeEdge(c);
  }
  return out;
}

void BridgeEdgeEnds(KernelLoop* loop) {
  if (!loop) return;
  ListNode* n = ListFirst(loop->edges);
  while (n) {
    ListNode* next = n->next;
    Point2 s, e;
    if (EdgeStartPoint(EdgeOf(n), &s) && EdgeEndPoint(EdgeOf(n), &e) && !Point2Equal(&s, &e)) {
      KernelEdge* back = LineEdge(e, s, loop);
      if (back && !ListInsertAfter(loop->edges, n, back)) FreeEdge(back);
    }
    n = next;
  }
  UpdateLoopClosed(loop);
}

void OrderLoopsByNearestEnds(KernelList* loops, const Point2* point) {
  OrderByNearestStarts(
      loops, point, [](void* l, Point2* p) { return LoopStartPoint(static_cast<KernelLoop*>(l), p) != 0; },
      [](void* l, Point2* p) { return LoopEndPoint(static_cast<KernelLoop*>(l), p) != 0; });
}

void OrderEdgesByNearestEnds(KernelList* edges, const Point2* point) {
  OrderByNearestStarts(
      edges, point, [](void* e, Point2* p) { return EdgeStartPoint(static_cast<KernelEdge*>(e), p); },
      [](void* e, Point2* p) { return EdgeEndPoint(static_cast<KernelEdge*>(e), p); });
}

KernelLoop* SlotAroundSegment(const Point2* p, const Point2* q, double distance) {
  if (!p || !q) return nullptr;
  KernelCurve* line = NewLineCurve(p, q);
  if (!line) return nullptr;
  KernelCurve* plus = NewOffsetCurve(line, distance);
  KernelCurve* minus = NewOffsetCurve(line, -distance);
  if (!plus) plus = CopyCurve(line);
  if (!minus) minus = CopyCurve(line);
  FreeCurve(line);
  Point2 ps, pe, ms, me;
  if (!plus || !minus || !CurveStartPoint(plus, &ps) || !CurveEndPoint(plus, &pe) || !CurveStartPoint(minus, &ms) ||
      !CurveEndPoint(minus, &me)) {
    if (plus) FreeCurve(plus);
    if (minus) FreeCurve(minus);
    return nullptr;
  }
  KernelCurve* cap_end = NewArcCurveByBulge(&pe, &me, 1);
  KernelCurve* cap_start = NewArcCurveByBulge(&ms, &ps, 1);
  KernelList* edges = ListCreate();
  const KernelCurve* order[4] = {plus, cap_end, minus, cap_start};
  const int32_t senses[4] = {1, 1, -1, 1};
  bool ok = edges && cap_end && cap_start;
  for (int i = 0; i < 4; ++i) {
    KernelEdge* e = ok ? NewEdge(nullptr, const_cast<KernelCurve*>(order[i]), senses[i]) : nullptr;
    if (!e || !ListAppend(edges, e)) {
      if (e) {
        e->curve = nullptr;
        FreeEdge(e);
      }
      ok = false;
      for (int k = i; k < 4; ++k)
        if (order[k]) FreeCurve(const_cast<KernelCurve*>(order[k]));
      break;
    }
  }
  if (!ok) {
    ListDestroyWith(edges, FreeEdgeData);
    return nullptr;
  }
  return NewLoop(nullptr, edges);
}

double LoopRightmostPoint(const KernelLoop* loop, EdgePosition* position) {
  KernelEdge* first = LoopFirstEdge(loop);
  Point2 r;
  if (!first || !EdgeStartPoint(first, &r)) return -HUGE_VAL;
  EdgePosition at{first, EdgeStartParam(first)};
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    CurveParam q;
    if (EdgeOf(n)->curve && CurveRaiseRightmost(EdgeOf(n)->curve, &r, &q)) at = {EdgeOf(n), q};
  }
  if (position) *position = at;
  return r.x;
}

}  // namespace kernel
