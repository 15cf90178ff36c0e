#include "kernel/loop/boundary_hits.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_intersect.h"
#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/curve_query.h"
#include "kernel/loop/edge_ranges.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/ray_crossings.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

const KernelLoop* LoopOf(const ListNode* n) { return static_cast<const KernelLoop*>(n->data); }
KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

CurveIntersection* NewRecord(const Point2* p, const CurveParam* first, const CurveParam* second, int32_t code) {
  auto* r = static_cast<CurveIntersection*>(KernelAlloc(sizeof(CurveIntersection)));
  if (!r) return nullptr;
  r->x = p->x;
  r->y = p->y;
  r->distance = 0;
  r->first = *first;
  r->second = *second;
  r->code = code;
  r->marker = 0;
  return r;
}

bool Append(KernelList* out, KernelEdge* first, KernelEdge* second, CurveIntersection* r) {
  HitPair* h = NewHitPair(first, second, r);
  if (!h) return false;
  if (!ListAppend(out, h)) {
    FreeHitPair(h);
    return false;
  }
  return true;
}

// Touching contacts (even multiplicities) and the ends of a shared stretch
// count as touching hits; odd multiplicities as crossings.
bool Touching(int32_t code) { return IsTouchingCode(code) || code == -2; }
bool Crossing(int32_t code) { return code > 0 && code % 2 == 1; }

int Intersect(const KernelCurve* a, const KernelCurve* b, uint8_t unbounded, KernelList* list) {
  return unbounded ? IntersectCurveGeometry(a, b, list) : IntersectCurves(a, b, 0, 0, list);
}

}  // namespace

HitPair* NewHitPair(KernelEdge* first, KernelEdge* second, CurveIntersection* hit) {
  auto* h = static_cast<HitPair*>(KernelAlloc(sizeof(HitPair)));
  if (!h) return nullptr;
  h->first = first;
  h->second = second;
  h->hit = hit;
  return h;
}

void FreeHitPair(void* pair) {
  auto* h = static_cast<HitPair*>(pair);
  if (!h) return;
  if (h->hit) FreeIntersectionRecord(h->hit);
  KernelFree(h);
}

KernelCurve* NewRayCurve(const Point2* point, double angle) { return NewLineCurveAtAngle(point, angle); }

int EdgeRayCrossings(const KernelEdge* e, const Point2* p, uint8_t flag) {
  return e && e->curve ? CurveRayCrossings(e->curve, p, flag) : 0;
}

int EdgeRayCrossingsDir(const KernelEdge* e, const Point2* p, double cs, double sn, uint8_t flag) {
  return e && e->curve ? CurveRayCrossingsAtAngle(e->curve, p, cs, sn, flag) : 0;
}

namespace {

// The crossings of the list's items summed, the first negative answer (on
// the boundary, or undecided) returned as it is.
template <typename Count>
int SumRayCrossings(const KernelList* items, Count count) {
  int sum = 0;
  for (ListNode* n = ListFirst(items); n; n = n->next) {
    const int c = count(n);
    if (c < 0) return c;
    sum += c;
  }
  return sum;
}

}  // namespace

int LoopRayCrossings(const KernelLoop* loop, const Point2* p, uint8_t flag) {
  return SumRayCrossings(loop ? loop->edges : nullptr,
                         [p, flag](const ListNode* n) { return EdgeRayCrossings(EdgeOf(n), p, flag); });
}

int LoopRayCrossingsDir(const KernelLoop* loop, const Point2* p, double cs, double sn, uint8_t flag) {
  return SumRayCrossings(loop ? loop->edges : nullptr, [p, cs, sn, flag](const ListNode* n) {
    return EdgeRayCrossingsDir(EdgeOf(n), p, cs, sn, flag);
  });
}

int ProfileRayCrossings(const KernelProfile* profile, const Point2* p, uint8_t flag) {
  return SumRayCrossings(profile ? profile->loops : nullptr,
                         [p, flag](const ListNode* n) { return LoopRayCrossings(LoopOf(n), p, flag); });
}

int ProfileRayCrossingsDir(const KernelProfile* profile, const Point2* p, double cs, double sn, uint8_t flag) {
  return SumRayCrossings(profile ? profile->loops : nullptr, [p, cs, sn, flag](const ListNode* n) {
    return LoopRayCrossingsDir(LoopOf(n), p, cs, sn, flag);
  });
}

int CurveEdgeHits(const KernelCurve* c, KernelEdge* e, uint8_t any_kind, uint8_t origin, uint8_t unbounded,
                  KernelList* out) {
  if (!c || !e || !e->curve || !out) return 0;
  KernelList* found = ListCreate();
  if (!found) return 0;
  const double tb = BaseTolerance();
  const int n = Intersect(c, e->curve, unbounded, found);
  int count = 0;
  bool overlap = n < 0;
  for (ListNode* h = ListFirst(found); h && !overlap; h = h->next)
    overlap = static_cast<const CurveIntersection*>(h->data)->code == -1;
  if (overlap) {
    // The edge lies along the query curve: its two ends, touching.
    for (int end = 0; end < 2; ++end) {
      const CurveParam ep = end == 0 ? EdgeStartParam(e) : EdgeEndParam(e);
      Point2 p, foot;
      CurveParam q;
      if (!EdgePointAt(e, &ep, &p) || !CurveNearestPoint(c, &p, &q, &foot)) continue;
      if (q.t < (origin ? -tb : tb)) continue;
      CurveIntersection* r = NewRecord(&p, &q, &ep, -2);
      if (r && Append(out, nullptr, e, r)) ++count;
      else if (r) FreeIntersectionRecord(r);
    }
    ListDestroyWith(found, FreeIntersectionRecord);
    return count;
  }
  const double t0 = e->curve->start.t, t1 = e->curve->end.t;
  while (ListCount(found) > 0) {
    auto* r = static_cast<CurveIntersection*>(ListFirstData(found));
    ListRemoveFirst(found);
    const double t = r->second.t;
    const bool on_edge = e->direction == -1 ? (t0 + tb <= t && t <= t1 + tb) : (t0 - tb <= t && t <= t1 - tb);
    const double q = r->first.t;
    const bool on_curve =
        (q > (origin ? -tb : tb) && (any_kind || Crossing(r->code))) || (q >= -tb && Touching(r->code));
    if (on_edge && on_curve && Append(out, nullptr, e, r)) {
      ++count;
    } else {
      FreeIntersectionRecord(r);
    }
  }
  ListDestroy(found);
  return count;
}

int EdgeListCurveHitsRay(const KernelCurve* c, const KernelList* edges, uint8_t any_kind, uint8_t origin,
                         uint8_t unbounded, KernelList* out) {
  int count = 0;
  for (ListNode* n = ListFirst(edges); n; n = n->next) count += CurveEdgeHits(c, EdgeOf(n), any_kind, origin, unbounded, out);
  return count;
}

int LoopCurveHitsRay(const KernelCurve* c, const KernelLoop* loop, uint8_t any_kind, uint8_t origin,
                     uint8_t unbounded, KernelList* out) {
  return loop ? EdgeListCurveHitsRay(c, loop->edges, any_kind, origin, unbounded, out) : 0;
}

int ProfileCurveHits(const KernelCurve* c, const KernelProfile* profile, uint8_t any_kind, uint8_t origin,
                     KernelList* out) {
  int count = 0;
  for (ListNode* n = profile ? ListFirst(profile->loops) : nullptr; n; n = n->next)
    count += LoopCurveHitsRay(c, LoopOf(n), any_kind, origin, 1, out);
  return count;
}

bool HitOnSide(uint8_t front, const HitPair* hit) {
  if (!hit || !hit->hit) return false;
  const double tb = BaseTolerance();
  const double t = hit->hit->first.t;
  const bool touching = Touching(hit->hit->code);
  if (front) return t > tb || (t >= -tb && !touching);
  return t < -tb || (t <= tb && !touching);
}

bool NearestHit(const KernelList* hits, uint8_t front, Point2* point, EdgePosition* position) {
  if (!point && !position) return true;
  const HitPair* best = nullptr;
  for (ListNode* n = ListFirst(hits); n; n = n->next) {
    const auto* h = static_cast<const HitPair*>(n->data);
    if (!HitOnSide(front, h)) continue;
    const double t = h->hit->first.t;
    if (!best || (front ? t < best->hit->first.t : t > best->hit->first.t)) best = h;
  }
  if (!best) return false;
  if (point) *point = {best->hit->x, best->hit->y};
  if (position) *position = {best->second, best->hit->second};
  return true;
}

bool LoopEdgesRayHit(const KernelList* edges, const Point2* point, double angle, Point2* hit, EdgePosition* position) {
  KernelCurve* ray = point ? NewRayCurve(point, angle) : nullptr;
  KernelList* hits = ray ? ListCreate() : nullptr;
  bool found = false;
  if (hits) {
    EdgeListCurveHitsRay(ray, edges, 1, 0, 1, hits);
    found = NearestHit(hits, 1, hit, position);
  }
  ListDestroyWith(hits, FreeHitPair);
  if (ray) FreeCurve(ray);
  return found;
}

bool LoopRayHit(const KernelLoop* loop, const Point2* point, double angle, Point2* hit, EdgePosition* position) {
  return loop && LoopEdgesRayHit(loop->edges, point, angle, hit, position);
}

int EdgeCurveHits(KernelEdge* e, const KernelCurve* c, uint8_t unbounded, KernelList* out) {
  if (!e || !e->curve || !c || !out) return 0;
  KernelList* found = ListCreate();
  if (!found) return 0;
  const int n = Intersect(e->curve, c, unbounded, found);
  const double tb = BaseTolerance();
  const double t0 = e->curve->start.t, t1 = e->curve->end.t;
  int count = 0;
  while (n >= 0 && ListCount(found) > 0) {
    auto* r = static_cast<CurveIntersection*>(ListFirstData(found));
    ListRemoveFirst(found);
    if (r->code != -1 && t0 - tb <= r->first.t && r->first.t < t1 + tb && Append(out, e, nullptr, r)) {
      ++count;
    } else {
      FreeIntersectionRecord(r);
    }
  }
  ListDestroyWith(found, FreeIntersectionRecord);
  return count;
}

int LoopCurveHits(const KernelLoop* loop, const KernelCurve* c, uint8_t unbounded, KernelList* out) {
  int count = 0;
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next)
    count += EdgeCurveHits(EdgeOf(n), c, unbounded, out);
  return count;
}

int LoopListCurveHits(const KernelList* loops, const KernelCurve* c, uint8_t unbounded, KernelList* out) {
  int count = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next) count += LoopCurveHits(LoopOf(n), c, unbounded, out);
  return count;
}

bool IsLastEdgeOfOpenLoop(const KernelEdge* e) {
  return e && e->loop && !e->loop->closed && LoopLastEdge(e->loop) == e;
}

int EdgePairHits(KernelEdge* a, KernelEdge* b, uint8_t skip_a_end, uint8_t skip_b_end, KernelList* out) {
  if (!a || !b || !a->curve || !b->curve || !out) return 0;
  KernelList* found = ListCreate();
  if (!found) return 0;
  IntersectCurves(a->curve, b->curve, 0, 0, found);
  const double tb = BaseTolerance();
  const double a_end = EdgeEndParam(a).t, b_end = EdgeEndParam(b).t;
  const bool a_last = IsLastEdgeOfOpenLoop(a);
  int count = 0;
  while (ListCount(found) > 0) {
    auto* r = static_cast<CurveIntersection*>(ListFirstData(found));
    ListRemoveFirst(found);
    const bool touching = Touching(r->code);
    const bool drop = (skip_a_end && !touching && std::fabs(r->first.t - a_end) <= tb && !a_last) ||
                      (skip_b_end && !touching && std::fabs(r->second.t - b_end) <= tb);
    if (!drop && Append(out, a, b, r)) {
      ++count;
    } else {
      FreeIntersectionRecord(r);
    }
  }
  ListDestroy(found);
  return count;
}

int DropJunctionHits(KernelList* hits, int count) {
  if (!hits || count <= 0) return 0;
  const double near = 10 * BaseTolerance();
  ListNode* n = ListLast(hits);
  for (int i = 1; i < count && n; ++i) n = n->prev;
  int kept = count;
  while (n) {
    ListNode* next = n->next;
    auto* h = static_cast<HitPair*>(n->data);
    if (h->first && h->second && std::fabs(h->hit->first.t - EdgeEndParam(h->first).t) <= near &&
        std::fabs(h->hit->second.t - EdgeStartParam(h->second).t) <= near) {
      FreeHitPair(h);
      ListRemoveNode(hits, n);
      --kept;
    }
    n = next;
  }
  return kept;
}

int LoopPairHits(const KernelLoop* a, const KernelLoop* b, KernelList* out) {
  int count = 0;
  if (!a || !b) return 0;
  for (ListNode* p = ListFirst(a->edges); p; p = p->next)
    for (ListNode* r = ListFirst(b->edges); r; r = r->next) count += EdgePairHits(EdgeOf(p), EdgeOf(r), 0, 0, out);
  return count;
}

int LoopSelfHits(const KernelLoop* loop, KernelList* out) {
  int count = 0;
  if (!loop) return 0;
  const int edges = ListCount(loop->edges);
  int i = 0;
  for (ListNode* p = ListFirst(loop->edges); p; p = p->next, ++i) {
    int k = i + 1;
    for (ListNode* r = p->next; r; r = r->next, ++k) {
      int found = EdgePairHits(EdgeOf(p), EdgeOf(r), 1, 1, out);
      // Neighbours along the loop meet at their junction (the last and the
      // first too when the loop is closed).
      if (r == p->next) {
        found = DropJunctionHits(out, found);
      } else if (loop->closed && i == 0 && k == edges - 1) {
        // The last edge runs into the first: swap to test that junction.
        int dropped = 0;
        ListNode* n = ListLast(out);
        for (int j = 0; j < found && n; ++j) {
          ListNode* prev = n->prev;
          auto* h = static_cast<HitPair*>(n->data);
          if (std::fabs(h->hit->second.t - EdgeEndParam(h->second).t) <= 10 * BaseTolerance() &&
              std::fabs(h->hit->first.t - EdgeStartParam(h->first).t) <= 10 * BaseTolerance()) {
            FreeHitPair(h);
            ListRemoveNode(out, n);
            ++dropped;
          }
          n = prev;
        }
        found -= dropped;
      }
      count += found;
    }
  }
  return count;
}

void SwapHitSides(HitPair* hit) {
  if (!hit) return;
  std::swap(hit->first, hit->second);
  if (hit->hit) std::swap(hit->hit->first, hit->hit->second);
}

int EdgeListCurveHitsSet(const KernelLoop* loop, KernelEdge* edge, KernelList* out) {
  if (!loop || !edge || !out) return 0;
  KernelList* found = ListCreate();
  if (!found) return 0;
  LoopCurveHits(loop, edge->curve, 0, found);
  int count = 0;
  while (ListCount(found) > 0) {
    auto* h = static_cast<HitPair*>(ListFirstData(found));
    ListRemoveFirst(found);
    h->second = edge;
    if (ListAppend(out, h)) {
      ++count;
    } else {
      FreeHitPair(h);
    }
  }
  ListDestroy(found);
  return count;
}

bool FirstLastHitAlongLoop(const KernelList* hits, Point2* last_point, EdgePosition* last, Point2* first_point,
                           EdgePosition* first) {
  std::unordered_map<const KernelEdge*, int> order;
  auto index = [&order](const KernelEdge* e) {
    auto it = order.find(e);
    if (it != order.end()) return it->second;
    int i = 0, found = -1;
    for (ListNode* n = e && e->loop ? ListFirst(e->loop->edges) : nullptr; n; n = n->next, ++i)
      if (n->data == e) found = i;
    order.emplace(e, found);
    return found;
  };
  // Negative when a comes before b along the loop.
  auto before = [&index](const HitPair* a, const HitPair* b) {
    const int ia = index(a->first), ib = index(b->first);
    if (ia != ib) return ia < ib;
    const double d = a->hit->first.t - b->hit->first.t;
    return a->first && a->first->direction == -1 ? d > 0 : d < 0;
  };
  const HitPair* lo = nullptr;
  const HitPair* hi = nullptr;
  for (ListNode* n = ListFirst(hits); n; n = n->next) {
    const auto* h = static_cast<const HitPair*>(n->data);
    if (!h->hit || !h->first) continue;
    if (!lo || before(h, lo)) lo = h;
    if (!hi || before(hi, h)) hi = h;
  }
  if (!lo) return false;
  if (last_point) *last_point = {hi->hit->x, hi->hit->y};
  if (last) *last = {hi->first, hi->hit->first};
  if (first_point) *first_point = {lo->hit->x, lo->hit->y};
  if (first) *first = {lo->first, lo->hit->first};
  return true;
}

bool CircleLoopHits(const KernelLoop* loop, const Point2* centre, double radius, Point2* last_point,
                    EdgePosition* last, Point2* first_point, EdgePosition* first) {
  KernelCurve* circle = centre ? NewCircleCurve(centre, radius) : nullptr;
  KernelList* hits = circle ? ListCreate() : nullptr;
  bool found = false;
  if (hits) {
    LoopCurveHits(loop, circle, 0, hits);
    found = FirstLastHitAlongLoop(hits, last_point, last, first_point, first);
  }
  ListDestroyWith(hits, FreeHitPair);
  if (circle) FreeCurve(circle);
  return found;
}

bool LoopListRayHits(const KernelList* loops, const Point2* point, double angle, Point2* front_point,
                     EdgePosition* front, Point2* back_point, EdgePosition* back) {
  KernelCurve* line = point ? NewRayCurve(point, angle) : nullptr;
  KernelList* hits = line ? ListCreate() : nullptr;
  bool found = false;
  if (hits) {
    for (ListNode* n = ListFirst(loops); n; n = n->next) LoopCurveHitsRay(line, LoopOf(n), 1, 1, 1, hits);
    // Hits behind the origin have negative ray parameters: take them all.
    for (ListNode* n = ListFirst(loops); n; n = n->next) {
      KernelList* more = ListCreate();
      if (!more) break;
      for (ListNode* e = ListFirst(LoopOf(n)->edges); e; e = e->next) {
        KernelList* raw = ListCreate();
        if (!raw) break;
        IntersectCurveGeometry(line, EdgeOf(e)->curve, raw);
        while (ListCount(raw) > 0) {
          auto* r = static_cast<CurveIntersection*>(ListFirstData(raw));
          ListRemoveFirst(raw);
          const double t0 = EdgeOf(e)->curve->start.t, t1 = EdgeOf(e)->curve->end.t, tb = BaseTolerance();
          if (r->first.t < -BaseTolerance() && r->second.t >= t0 - tb && r->second.t <= t1 + tb &&
              Append(more, nullptr, EdgeOf(e), r))
            continue;
          FreeIntersectionRecord(r);
        }
        ListDestroy(raw);
      }
      ListConcat(hits, more);
      ListDestroy(more);
    }
    const bool f = NearestHit(hits, 1, front_point, front);
    const bool b = NearestHit(hits, 0, back_point, back);
    found = f || b;
  }
  ListDestroyWith(hits, FreeHitPair);
  if (line) FreeCurve(line);
  return found;
}

bool LoopRayHitsBothWays(const KernelLoop* loop, const Point2* point, double angle, Point2* front_point,
                         EdgePosition* front, Point2* back_point, EdgePosition* back) {
  if (!loop) return false;
  KernelList* one = ListCreate();
  if (!one) return false;
  bool found = false;
  if (ListAppend(one, const_cast<KernelLoop*>(loop)))
    found = LoopListRayHits(one, point, angle, front_point, front, back_point, back);
  ListDestroy(one);
  return found;
}

namespace {

// The edge's end (or start) moved to q in its running sense. On an arc,
// where q lies past its circle's seam (the parameter wraps from 2 to 0),
// the edge is split at the seam: the edge keeps the piece on its own side
// and the piece beyond is returned, to follow the edge (an end moved) or
// come before it (a start moved). Null otherwise.
KernelEdge* MoveEdgeEndOverSeam(KernelEdge* e, const CurveParam& q, bool end) {
  KernelCurve* c = e->curve;
  const bool forward = e->direction != -1;
  const double t0 = c->start.t, t1 = c->end.t;
  // In the running sense, an end before the start (or a start after the
  // end) lies on the other side of the seam.
  const bool wraps = c->kind == kCurveArc && (end ? (forward ? q.t < t0 : q.t > t1) : (forward ? q.t > t1 : q.t < t0));
  if (!wraps) {
    SetEdgeRange(e, end ? nullptr : &q, end ? &q : nullptr);
    return nullptr;
  }
  KernelEdge* piece = CopyEdge(e);
  if (!piece) return nullptr;
  piece->loop = nullptr;
  // The piece beyond the seam runs from 0 up to q or from q up to 2 (in
  // the curve's own order); the edge keeps its part up to the seam.
  const bool low = end == forward;  // the piece lies between 0 and q
  if (!SetCurveRangeT(piece->curve, low ? 0 : q.t, low ? q.t : 2) ||
      !SetCurveRangeT(c, low ? t0 : 0, low ? 2 : t1)) {
    FreeEdge(piece);
    return nullptr;
  }
  return piece;
}

}  // namespace

bool JoinLoopsAtCrossing(KernelLoop* a, KernelLoop* b, uint8_t flag) {
  if (!a || !b || ListCount(a->edges) == 0 || ListCount(b->edges) == 0) return false;
  KernelEdge* e1 = LoopLastEdge(a);
  KernelEdge* e2 = LoopFirstEdge(b);
  Point2 p1, t1, p2, t2;
  if (!EdgeEndPointTangent(e1, &p1, &t1) || !EdgeStartPoint(e2, &p2) || !EdgeStartTangent(e2, &t2)) return false;
  const double tb = BaseTolerance();
  const double cross = t1.x * t2.y - t1.y * t2.x;
  if (flag && cross < -tb) return Point2Equal(&p1, &p2);
  Point2 x{0.5 * (p1.x + p2.x), 0.5 * (p1.y + p2.y)};
  const double scale = (std::fabs(t1.x) + std::fabs(t1.y)) * (std::fabs(t2.x) + std::fabs(t2.y));
  if (std::fabs(cross) > tb * scale) {
    // p1 + s t1 = p2 + u t2.
    const double s = ((p2.x - p1.x) * t2.y - (p2.y - p1.y) * t2.x) / cross;
    x = {p1.x + s * t1.x, p1.y + s * t1.y};
  }
  KernelList* found = ListCreate();
  if (!found) return false;
  IntersectCurveGeometry(e1->curve, e2->curve, found);
  const CurveIntersection* best = nullptr;
  double best_d = 0;
  for (ListNode* n = ListFirst(found); n; n = n->next) {
    const auto* r = static_cast<const CurveIntersection*>(n->data);
    if (r->code < 0) continue;
    const Point2 q{r->x, r->y};
    const double d = Point2Distance(&q, &x);
    if (!best || d < best_d) {
      best = r;
      best_d = d;
    }
  }
  bool ok = true;
  if (best) {
    // A full circle's seam between an edge's end and the crossing splits
    // the edge there; the pieces stay in their loops.
    if (KernelEdge* after = MoveEdgeEndOverSeam(e1, best->first, true))
      if (!AddEdgeToLoop(a, after, 0)) FreeEdge(after), ok = false;
    if (KernelEdge* before = MoveEdgeEndOverSeam(e2, best->second, false))
      if (!AddEdgeToLoop(b, before, 1)) FreeEdge(before), ok = false;
    UpdateLoopBox(a);
    UpdateLoopBox(b);
  } else {
    KernelCurve* c = NewLineCurve(&p1, &p2);
    KernelEdge* line = c ? NewEdge(a, c, 1) : nullptr;
    if (!line || !AddEdgeToLoop(a, line, 0)) {
      if (line) FreeEdge(line);
      else if (c) FreeCurve(c);
      ok = false;
    }
    UpdateLoopBox(a);
  }
  ListDestroyWith(found, FreeIntersectionRecord);
  return ok;
}

}  // namespace kernel
