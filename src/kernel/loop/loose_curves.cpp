#include "kernel/loop/loose_curves.h"

#include <cmath>

#include "kernel/curve/corner_join.h"
#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_intersect.h"
#include "kernel/curve/curve_list_convert.h"
#include "kernel/curve/curve_measures.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/pcurve_curve.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

double g_join_factor = 100;

KernelEdge* EdgeOf(const ListNode* n) { return n ? static_cast<KernelEdge*>(n->data) : nullptr; }
KernelCurve* CurveOf(const ListNode* n) { return static_cast<KernelCurve*>(n->data); }

double Dist(const Point2& a, const Point2& b) { return Point2Distance(&a, &b); }

// The smallest of the four end distances, compared in the order 10, 11, 0,
// 1; a later one replaces only when strictly smaller.
void BestJoin(const Point2& s, const Point2& e, const Point2& cs, const Point2& ce, double* best, int* code) {
  const double d[4] = {Dist(e, cs), Dist(e, ce), Dist(s, cs), Dist(s, ce)};
  const int codes[4] = {kJoinStartToEnd, kJoinEndToEnd, kJoinStartToStart, kJoinEndToStart};
  *best = d[0];
  *code = codes[0];
  for (int i = 1; i < 4; ++i)
    if (d[i] < *best) {
      *best = d[i];
      *code = codes[i];
    }
}

// The code for -1: the first of 10, 11, 0, 1 whose ends lie within tol.
int DecideJoin(const Point2& s, const Point2& e, const Point2& cs, const Point2& ce, double tol) {
  if (Dist(e, cs) <= tol) return kJoinStartToEnd;
  if (Dist(e, ce) <= tol) return kJoinEndToEnd;
  if (Dist(s, cs) <= tol) return kJoinStartToStart;
  if (Dist(s, ce) <= tol) return kJoinEndToStart;
  return kJoinUndecided;
}

double JoinTolerance(double tolerance) { return tolerance > CoarseTolerance() ? tolerance : CoarseTolerance(); }

// Attaches an item, a curve or an edge, to the loop by the join `code`
// (decided from the ends within the tolerance when undecided) and moves the
// loop end it joined to the item's far end. The item's ends are the ones
// given, else asked with `start_of` and `end_of`; `put(keep_direction,
// at_end)` places the item and answers its edge, null when it could not.
template <typename StartOf, typename EndOf, typename Put>
KernelEdge* AttachByJoin(KernelLoop* loop, Point2* loop_start, Point2* loop_end, const Point2* item_start,
                         const Point2* item_end, int code, double tolerance, StartOf start_of, EndOf end_of,
                         Put put) {
  Point2 is, ie;
  if (item_start) is = *item_start;
  else if (!start_of(&is)) return nullptr;
  if (item_end) ie = *item_end;
  else if (!end_of(&ie)) return nullptr;
  if (ListCount(loop->edges) == 0) {
    KernelEdge* e = put(true, true);
    if (e) {
      *loop_start = is;
      *loop_end = ie;
    }
    return e;
  }
  if (code == kJoinUndecided) code = DecideJoin(*loop_start, *loop_end, is, ie, JoinTolerance(tolerance));
  bool keep = true, at_end = true;
  switch (code) {
    case kJoinStartToEnd: keep = true, at_end = true; break;
    case kJoinEndToEnd: keep = false, at_end = true; break;
    case kJoinStartToStart: keep = false, at_end = false; break;
    case kJoinEndToStart: keep = true, at_end = false; break;
    default: return nullptr;
  }
  KernelEdge* e = put(keep, at_end);
  if (!e) return nullptr;
  // The end the item does not join with is the loop's new free end there.
  (at_end ? *loop_end : *loop_start) = keep == at_end ? ie : is;
  return e;
}

void GrowLoopBox(KernelLoop* loop, const KernelEdge* e) {
  if (!e->curve) return;
  if (ListCount(loop->edges) == 0) loop->box = e->curve->box;
  else BoxAddBox(&loop->box, &e->curve->box);
}

// Moves the edge's end (direction taken into account) to parameter t.
void SetEdgeEndParamT(KernelEdge* e, double t) {
  if (e->direction == -1) SetCurveStartT(e->curve, t);
  else SetCurveEndT(e->curve, t);
}

void SetEdgeStartParamT(KernelEdge* e, double t) {
  if (e->direction == -1) SetCurveEndT(e->curve, t);
  else SetCurveStartT(e->curve, t);
}

}  // namespace

double GetJoinFactor() { return g_join_factor; }
void SetJoinFactor(double factor) { g_join_factor = factor; }

KernelList* LoopsFromCurves(void* owner, KernelList* curves, KernelCurve* first, uint8_t give_back, double tolerance) {
  if (!curves) return nullptr;
  SplitCirclesAndPcurves(curves);
  KernelList* result = ListCreate();
  KernelList* open = ListCreate();
  if (!result || !open) {
    ListDestroy(result);
    ListDestroy(open);
    return nullptr;
  }
  bool ok = true;
  // Every round takes at least one curve out of the list.
  while (ListCount(curves) > 0) {
    KernelLoop* l = LoopFromCurves(owner, curves, first, tolerance);
    first = nullptr;
    if (!l) {
      ok = false;
      break;
    }
    if (!ListAppend(l->closed ? result : open, l)) {
      LoopGiveBackCurves(l, curves);
      ok = false;
      break;
    }
  }
  while (ListCount(open) > 0) {
    auto* l = static_cast<KernelLoop*>(ListFirstData(open));
    ListRemoveFirst(open);
    if (give_back || !ListAppend(result, l)) LoopGiveBackCurves(l, curves);
  }
  ListDestroy(open);
  if (!ok) {
    while (ListCount(result) > 0) {
      LoopGiveBackCurves(static_cast<KernelLoop*>(ListFirstData(result)), curves);
      ListRemoveFirst(result);
    }
    ListDestroy(result);
    return nullptr;
  }
  return result;
}

KernelLoop* LoopFromCurves(void* owner, KernelList* curves, KernelCurve* first, double tolerance) {
  KernelLoop* loop = NewLoop(owner, nullptr);
  if (!loop) return nullptr;
  ChainCurvesIntoLoop(loop, curves, first, tolerance);
  if (ListCount(loop->edges) == 0) {
    FreeLoop(loop);
    return nullptr;
  }
  JoinLoopGaps(loop, tolerance);
  return loop;
}

bool ChainCurvesIntoLoop(KernelLoop* loop, KernelList* curves, KernelCurve* first, double tolerance) {
  if (!loop || !curves) return false;
  Point2 s{0, 0}, e{0, 0};
  ListNode* node = first ? ListFind(curves, first) : ListFirst(curves);
  if (ListCount(loop->edges) == 0) {
    if (!node) node = ListFirst(curves);
    if (!node || !LoopAttachCurve(loop, CurveOf(node), &s, &e, nullptr, nullptr, kJoinUndecided, tolerance))
      return false;
    ListRemoveNode(curves, node);
  } else {
    if (!LoopStartPoint(loop, &s) || !LoopEndPoint(loop, &e)) return false;
    if (first) {
      if (!node || !LoopAttachCurve(loop, CurveOf(node), &s, &e, nullptr, nullptr, kJoinUndecided, tolerance))
        return false;
      ListRemoveNode(curves, node);
    }
  }
  // Each round attaches one curve or stops.
  while (Dist(s, e) > tolerance && ListCount(curves) > 0) {
    Point2 cs, ce;
    double d = 0;
    int code = 0;
    ListNode* best = NearestCurveToLoopEnds(curves, &s, &e, &cs, &ce, &d, &code);
    if (!best || d > tolerance) break;
    if (!LoopAttachCurve(loop, CurveOf(best), &s, &e, &cs, &ce, code, tolerance)) break;
    ListRemoveNode(curves, best);
  }
  return true;
}

namespace {

// The item of `items` whose ends join the loop's ends best (BestJoin; the
// first of equally good ones), with its ends, distance and join code; items
// whose ends `ends` cannot give are passed over.
template <typename Ends>
ListNode* NearestToLoopEnds(const KernelList* items, const Point2& loop_start, const Point2& loop_end, Ends ends,
                            Point2* item_start, Point2* item_end, double* distance, int* code) {
  ListNode* best = nullptr;
  double best_d = 0;
  int best_code = kJoinUndecided;
  Point2 bs{0, 0}, be{0, 0};
  for (ListNode* n = ListFirst(items); n; n = n->next) {
    Point2 is, ie;
    if (!ends(n, &is, &ie)) continue;
    double d;
    int c;
    BestJoin(loop_start, loop_end, is, ie, &d, &c);
    if (!best || d < best_d) {
      best = n;
      best_d = d;
      best_code = c;
      bs = is;
      be = ie;
    }
  }
  if (best) {
    if (item_start) *item_start = bs;
    if (item_end) *item_end = be;
    if (distance) *distance = best_d;
    if (code) *code = best_code;
  }
  return best;
}

}  // namespace

ListNode* NearestCurveToLoopEnds(const KernelList* curves, const Point2* loop_start, const Point2* loop_end,
                                 Point2* curve_start, Point2* curve_end, double* distance, int* code) {
  return NearestToLoopEnds(
      curves, *loop_start, *loop_end,
      [](ListNode* n, Point2* a, Point2* b) { return CurveStartPoint(CurveOf(n), a) && CurveEndPoint(CurveOf(n), b); },
      curve_start, curve_end, distance, code);
}

KernelEdge* LoopAttachCurve(KernelLoop* loop, KernelCurve* curve, Point2* loop_start, Point2* loop_end,
                            const Point2* curve_start, const Point2* curve_end, int code, double tolerance) {
  if (!loop || !curve || !loop_start || !loop_end) return nullptr;
  KernelEdge* e = AttachByJoin(
      loop, loop_start, loop_end, curve_start, curve_end, code, tolerance,
      [curve](Point2* p) { return CurveStartPoint(curve, p); }, [curve](Point2* p) { return CurveEndPoint(curve, p); },
      [&](bool keep, bool at_end) { return LoopAttachNewEdge(loop, curve, keep ? 1 : -1, 0, at_end ? 1 : 0); });
  if (!e) return nullptr;
  loop->closed = Dist(*loop_start, *loop_end) <= JoinTolerance(tolerance) ? 1 : 0;
  return e;
}

KernelEdge* LoopAttachNewEdge(KernelLoop* loop, KernelCurve* curve, int32_t direction, uint8_t corner,
                              uint8_t at_end) {
  if (!loop || !curve) return nullptr;
  if (!loop->edges && !(loop->edges = ListCreate())) return nullptr;
  KernelEdge* e = NewEdge(loop, curve, direction);
  if (!e) return nullptr;
  e->corner = corner;
  if (!AddEdgeToLoop(loop, e, at_end ? 0 : 1)) {
    e->curve = nullptr;  // the curve stays the caller's
    FreeEdge(e);
    return nullptr;
  }
  return e;
}

KernelEdge* LoopAddCurve(KernelLoop* loop, KernelCurve* curve, double tolerance) {
  if (!loop || !curve) return nullptr;
  if (!loop->edges && !(loop->edges = ListCreate())) return nullptr;
  Point2 s{0, 0}, e{0, 0};
  if (ListCount(loop->edges) > 0 && (!LoopStartPoint(loop, &s) || !LoopEndPoint(loop, &e))) return nullptr;
  return LoopAttachCurve(loop, curve, &s, &e, nullptr, nullptr, kJoinUndecided, tolerance);
}

void LoopInsertEdgeAt(KernelLoop* loop, ListNode* node, KernelEdge* edge, uint8_t before) {
  if (!loop || !edge) return;
  if (!loop->edges && !(loop->edges = ListCreate())) return;
  GrowLoopBox(loop, edge);
  const ListNode* n = !node ? ListAppend(loop->edges, edge)
                      : before ? ListInsertBefore(loop->edges, node, edge)
                               : ListInsertAfter(loop->edges, node, edge);
  if (!n) return;
  edge->loop = loop;
  UpdateLoopClosed(loop);
}

void LoopGiveBackCurves(KernelLoop* loop, KernelList* curves) {
  if (!loop) return;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    KernelEdge* e = EdgeOf(n);
    if (e && e->curve && curves && ListAppend(curves, e->curve)) e->curve = nullptr;
  }
  FreeLoop(loop);
}

void ProfileGiveBackCurves(KernelProfile* profile, KernelList* curves) {
  if (!profile) return;
  while (ListCount(profile->loops) > 0) {
    LoopGiveBackCurves(static_cast<KernelLoop*>(ListFirstData(profile->loops)), curves);
    ListRemoveFirst(profile->loops);
  }
  FreeProfile(profile);
}

KernelLoop* LoopFromPolyline(void* owner, const KernelCurve* polyline) {
  if (!polyline) return nullptr;
  KernelList* pieces = ListCreate();
  if (!pieces) return nullptr;
  if (!ExplodePcurveCurve(polyline, pieces)) {
    ListDestroyWith(pieces, FreeCurveData);
    return nullptr;
  }
  KernelLoop* loop = LoopFromCurves(owner, pieces, nullptr, 10 * CoarseTolerance());
  ListDestroyWith(pieces, FreeCurveData);
  return loop;
}

KernelList* EdgesFromCurves(KernelList* curves, uint32_t bits, KernelList* out) {
  if (!curves) return nullptr;
  const bool created = out == nullptr;
  if (created && !(out = ListCreate())) return nullptr;
  SplitCirclesAndPcurves(curves);
  while (ListCount(curves) > 0) {
    KernelCurve* c = CurveOf(ListFirst(curves));
    KernelEdge* e = NewEdge(nullptr, c, 1);
    if (!e) return nullptr;
    e->flags |= bits;
    if (!ListAppend(out, e)) {
      e->curve = nullptr;
      FreeEdge(e);
      return nullptr;
    }
    ListRemoveFirst(curves);
  }
  return out;
}

KernelList* LoopsFromEdges(void* owner, KernelList* edges, double tolerance) {
  if (!edges) return nullptr;
  KernelList* result = ListCreate();
  KernelList* open = ListCreate();
  if (!result || !open) {
    ListDestroy(result);
    ListDestroy(open);
    return nullptr;
  }
  // Every round takes at least one edge out of the list.
  while (ListCount(edges) > 0) {
    KernelLoop* l = LoopFromEdges(owner, edges, tolerance);
    if (!l) break;
    if (!ListAppend(l->closed ? result : open, l)) {
      ListConcat(edges, l->edges);
      l->edges = nullptr;
      FreeLoop(l);
      break;
    }
  }
  // The edges of open loops go back to the caller's list.
  while (ListCount(open) > 0) {
    auto* l = static_cast<KernelLoop*>(ListFirstData(open));
    ListRemoveFirst(open);
    for (ListNode* n = ListFirst(l->edges); n; n = n->next) EdgeOf(n)->loop = nullptr;
    while (ListCount(l->edges) > 0) {
      ListAppend(edges, ListFirstData(l->edges));
      ListRemoveFirst(l->edges);
    }
    FreeLoop(l);
  }
  ListDestroy(open);
  return result;
}

KernelLoop* LoopFromEdges(void* owner, KernelList* edges, double tolerance) {
  KernelLoop* loop = NewLoop(owner, nullptr);
  if (!loop) return nullptr;
  ChainEdgesIntoLoop(loop, edges, tolerance);
  if (ListCount(loop->edges) == 0) {
    FreeLoop(loop);
    return nullptr;
  }
  RotateToFlagChange(loop->edges);
  JoinLoopGaps(loop, tolerance);
  UpdateLoopClosed(loop);
  return loop;
}

bool ChainEdgesIntoLoop(KernelLoop* loop, KernelList* edges, double tolerance) {
  if (!loop || !edges || ListCount(edges) == 0) return false;
  KernelEdge* first = EdgeOf(ListFirst(edges));
  Point2 s, e;
  if (!EdgeStartPoint(first, &s) || !EdgeEndPoint(first, &e)) return false;
  LoopPutEdge(loop, first, 1, 1);
  ListRemoveFirst(edges);
  // Each round places one edge or stops; there is no absolute limit, an
  // edge is taken while it lies nearer than the loop's own closing gap.
  while (ListCount(edges) > 0) {
    Point2 es, ee;
    double d = 0;
    int code = 0;
    ListNode* best = NearestEdgeToLoopEnds(edges, &s, &e, &es, &ee, &d, &code);
    if (!best || Dist(s, e) <= d) break;
    if (!LoopAttachEdge(loop, EdgeOf(best), &s, &e, &es, &ee, code, tolerance)) break;
    ListRemoveNode(edges, best);
  }
  UpdateLoopClosed(loop);
  return true;
}

ListNode* NearestEdgeToLoopEnds(const KernelList* edges, const Point2* loop_start, const Point2* loop_end,
                                Point2* edge_start, Point2* edge_end, double* distance, int* code) {
  return NearestToLoopEnds(
      edges, *loop_start, *loop_end,
      [](ListNode* n, Point2* a, Point2* b) { return EdgeStartPoint(EdgeOf(n), a) && EdgeEndPoint(EdgeOf(n), b); },
      edge_start, edge_end, distance, code);
}

KernelEdge* LoopAttachEdge(KernelLoop* loop, KernelEdge* edge, Point2* loop_start, Point2* loop_end,
                           const Point2* edge_start, const Point2* edge_end, int code, double tolerance) {
  if (!loop || !edge || !loop_start || !loop_end) return nullptr;
  return AttachByJoin(
      loop, loop_start, loop_end, edge_start, edge_end, code, tolerance,
      [edge](Point2* p) { return EdgeStartPoint(edge, p); }, [edge](Point2* p) { return EdgeEndPoint(edge, p); },
      [&](bool keep, bool at_end) {
        LoopPutEdge(loop, edge, keep ? 1 : 0, at_end ? 1 : 0);
        return edge;
      });
}

void LoopPutEdge(KernelLoop* loop, KernelEdge* edge, uint8_t keep_direction, uint8_t at_end) {
  if (!loop || !edge) return;
  if (!loop->edges && !(loop->edges = ListCreate())) return;
  if (keep_direction != 1) edge->direction = edge->direction == -1 ? 1 : -1;
  GrowLoopBox(loop, edge);
  if (!ListPush(loop->edges, edge, at_end ? 0 : 1)) return;
  edge->loop = loop;
}

void RotateToFlagChange(KernelList* edges) {
  if (ListCount(edges) < 2) return;
  const KernelEdge* first = EdgeOf(ListFirst(edges));
  const KernelEdge* last = EdgeOf(ListLast(edges));
  if (!(first->flags & last->flags)) return;
  for (ListNode* n = ListFirst(edges)->next; n; n = n->next)
    if (!(EdgeOf(n)->flags & EdgeOf(n->prev)->flags)) {
      ListRotateTo(edges, n);
      return;
    }
}

int ChainEdges(KernelList* edges, double tolerance, KernelList* out) {
  if (!edges || !out) return 0;
  if (ListCount(edges) == 0) return 1;
  const double tol = tolerance > CoarseTolerance() ? tolerance : CoarseTolerance();
  KernelEdge* first = EdgeOf(ListFirst(edges));
  Point2 s, e;
  if (!EdgeStartPoint(first, &s) || !EdgeEndPoint(first, &e) || !ListAppend(out, first)) return 0;
  ListRemoveFirst(edges);
  while (ListCount(edges) > 0) {
    Point2 es, ee;
    double d = 0;
    int code = 0;
    ListNode* best = NearestEdgeToLoopEnds(edges, &s, &e, &es, &ee, &d, &code);
    if (!best || d > tol) return 0;
    KernelEdge* k = EdgeOf(best);
    if (code == kJoinEndToEnd || code == kJoinStartToStart) k->direction = k->direction == -1 ? 1 : -1;
    const bool at_end = code == kJoinStartToEnd || code == kJoinEndToEnd;
    if (!ListPush(out, k, at_end ? 0 : 1)) return 0;
    ListRemoveNode(edges, best);
    switch (code) {
      case kJoinStartToEnd: e = ee; break;
      case kJoinEndToEnd: e = es; break;
      case kJoinStartToStart: s = ee; break;
      default: s = es; break;
    }
  }
  return 1;
}

KernelList* ChainCurvesToEdges(KernelList* curves, double tolerance) {
  KernelList* edges = EdgesFromCurves(curves, 0, nullptr);
  if (!edges) return nullptr;
  KernelList* out = ListCreate();
  if (!out) {
    for (ListNode* n = ListFirst(edges); n; n = n->next) {
      ListAppend(curves, EdgeOf(n)->curve);
      EdgeOf(n)->curve = nullptr;
    }
    ListDestroyWith(edges, FreeEdgeData);
    return nullptr;
  }
  ChainEdges(edges, tolerance, out);
  JoinEdgeListGaps(out, tolerance);
  // Curves that could not be chained stay the caller's.
  for (ListNode* n = ListFirst(edges); n; n = n->next) {
    if (ListAppend(curves, EdgeOf(n)->curve)) EdgeOf(n)->curve = nullptr;
  }
  ListDestroyWith(edges, FreeEdgeData);
  return out;
}

double JoinLoopGaps(KernelLoop* loop, double tolerance) {
  if (!loop || (loop->flags & kLoopGapsJoined)) return 0;
  const double g = JoinEdgeListGaps(loop->edges, tolerance);
  loop->flags |= kLoopGapsJoined;
  UpdateLoopBox(loop);
  UpdateLoopClosed(loop);
  return g;
}

double MaxProfileGap(KernelProfile* profile, double tolerance) {
  double g = 0;
  for (ListNode* n = profile ? ListFirst(profile->loops) : nullptr; n; n = n->next) {
    const double h = JoinLoopGaps(static_cast<KernelLoop*>(n->data), tolerance);
    if (h > g) g = h;
  }
  return g;
}

double JoinEdgeListGaps(KernelList* edges, double tolerance) {
  if (!edges) return 0;
  DropShortEdges(edges, CoarseTolerance());
  double g = 0;
  for (ListNode* n = ListFirst(edges); n && n->next; n = n->next) {
    const double h = JoinEdgeEnds(EdgeOf(n), EdgeOf(n->next));
    if (h > g) g = h;
  }
  KernelEdge* first = EdgeOf(ListFirst(edges));
  KernelEdge* last = EdgeOf(ListLast(edges));
  Point2 s, e;
  if (first && last && first != last && EdgeEndPoint(last, &e) && EdgeStartPoint(first, &s) &&
      Dist(e, s) <= tolerance) {
    const double h = JoinEdgeEnds(last, first);
    if (h > g) g = h;
  }
  return g;
}

void DropShortEdges(KernelList* edges, double length) {
  if (ListCount(edges) <= 1) return;
  ListNode* n = ListFirst(edges);
  while (n) {
    ListNode* next = n->next;
    if (EdgeIsShort(EdgeOf(n), length)) {
      FreeEdge(EdgeOf(n));
      ListRemoveNode(edges, n);
    }
    n = next;
  }
}

bool EdgeIsShort(KernelEdge* edge, double length) {
  return edge && edge->curve && CurveRangeShortAndFlat(edge->curve, length) == 1;
}

void SetEdgeStartPoint(KernelEdge* edge, const Point2* p) {
  if (!edge || !edge->curve || !p) return;
  if (edge->direction == -1) SetCurveEnd(edge->curve, p);
  else SetCurveStart(edge->curve, p);
}

void SetEdgeEndPoint(KernelEdge* edge, const Point2* p) {
  if (!edge || !edge->curve || !p) return;
  if (edge->direction == -1) SetCurveStart(edge->curve, p);
  else SetCurveEnd(edge->curve, p);
}

bool CloseLoopByTrim(KernelLoop* loop, double tolerance) {
  if (!loop) return false;
  if (ListCount(loop->edges) == 0 || loop->closed) return true;
  Point2 s, e;
  if (!LoopStartPoint(loop, &s) || !LoopEndPoint(loop, &e)) return false;
  if (Dist(s, e) > tolerance) return false;
  const bool crossed = TrimEndsAtCrossing(LoopLastEdge(loop), LoopFirstEdge(loop), &s, &e, tolerance);
  if (crossed) UpdateLoopBox(loop);
  loop->closed = crossed ? 1 : 0;
  return crossed;
}

bool TrimEndsAtCrossing(KernelEdge* last, KernelEdge* first, const Point2* loop_start, const Point2* loop_end,
                        double tolerance) {
  if (!last || !first || !last->curve || !first->curve || !loop_start || !loop_end) return false;
  KernelList* list = ListCreate();
  if (!list) return false;
  IntersectCurveGeometry(last->curve, first->curve, list);
  const CurveIntersection* best = nullptr;
  double best_score = 0;
  const double end_t = EdgeEndParam(last).t, start_t = EdgeStartParam(first).t;
  for (ListNode* n = ListFirst(list); n; n = n->next) {
    const auto* r = static_cast<const CurveIntersection*>(n->data);
    if (!r) continue;
    const double score = std::fabs(end_t - r->first.t) + std::fabs(start_t - r->second.t);
    if (!best || score < best_score) {
      best = r;
      best_score = score;
    }
  }
  const bool crossed = best != nullptr;
  if (best) {
    const Point2 x{best->x, best->y};
    if (Dist(x, *loop_start) <= tolerance && Dist(x, *loop_end) <= tolerance) {
      SetEdgeEndParamT(last, best->first.t);
      SetEdgeStartParamT(first, best->second.t);
    }
  }
  ListDestroyWith(list, FreeIntersectionRecord);
  return crossed;
}

}  // namespace kernel
