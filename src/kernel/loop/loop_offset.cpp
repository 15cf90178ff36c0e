#include "kernel/loop/loop_offset.h"

#include <cmath>

#include "kernel/curve/corner_point.h"
#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeOf(const ListNode* n) { return n ? static_cast<KernelEdge*>(n->data) : nullptr; }

bool SameDistance(double a, double b) { return std::fabs(a - b) <= CoarseTolerance(); }

// EdgeEndTangent, EdgeStartTangent, EdgeEndPoint and EdgeStartPoint of an
// edge with a curve, inline for the walk over a whole loop.
CurveParam EndParamOf(const KernelEdge* e, bool at_end) {
  return (e->direction == -1) == at_end ? e->curve->start : e->curve->end;
}

void TangentAtEnd(const KernelEdge* e, bool at_end, Point2* out) {
  const CurveParam p = EndParamOf(e, at_end);
  if (CurveTangentAt(e->curve, &p, out) && e->direction == -1) VectorNegate(out, out);
}

bool PointAtEnd(const KernelEdge* e, bool at_end, Point2* out) {
  const CurveParam p = EndParamOf(e, at_end);
  return CurvePointAt(e->curve, &p, out);
}

// A half-turn cap at p: from -v to v (at the start) or from v to -v (at the end).
KernelEdge* NewCap(const Point2* p, const Point2* in, const Point2* out, uint32_t flag) {
  KernelCurve* c = NewCornerCurve(p, in, out);
  if (!c) return nullptr;
  KernelEdge* e = NewEdge(nullptr, c, 1);
  if (!e) {
    FreeCurve(c);
    return nullptr;
  }
  e->corner = kCornerSmooth;
  e->flags = flag;
  return e;
}

bool AddCaps(KernelList* edges, uint32_t second_flag, KernelList* table, KernelList* distances) {
  KernelEdge* first = EdgeOf(ListFirst(edges));
  KernelEdge* last = EdgeOf(ListLast(edges));
  if (!first || !last) return false;
  Point2 p, v, nv;
  if (!EdgeStartPointTangent(first, &p, &v)) return false;
  VectorNegate(&v, &nv);
  KernelEdge* cap = NewCap(&p, &nv, &v, kEdgeFirstCap);
  if (!cap) return false;
  if (!ListPush(edges, cap, 1)) {
    FreeEdge(cap);
    return false;
  }
  double d = 0;
  const DistanceEntry* entry = distances ? LookupDistance(table, first->source ? first->source : first, 0, &d) : nullptr;
  if (entry) RecordDistance(cap, nullptr, d, distances);
  if (!EdgeEndPointTangent(last, &p, &v)) return false;
  VectorNegate(&v, &nv);
  last->corner = kCornerSmooth;
  KernelEdge* cap2 = NewCap(&p, &v, &nv, second_flag);
  if (!cap2) return false;
  if (!ListAppend(edges, cap2)) {
    FreeEdge(cap2);
    return false;
  }
  entry = distances ? LookupDistance(table, last->source ? last->source : last, 0, &d) : nullptr;
  if (entry) RecordDistance(cap2, nullptr, d, distances);
  return true;
}

// An edge appended to a loop being strung together: its box joins the
// loop's; whether the loop closes is settled once it is complete.
void AppendToLoop(KernelLoop* loop, KernelEdge* e) {
  if (!loop->edges && !(loop->edges = ListCreate())) return;
  const bool empty = ListCount(loop->edges) == 0;
  if (!ListAppend(loop->edges, e)) return;
  if (e->curve) {
    if (empty) loop->box = e->curve->box;
    else BoxAddBox(&loop->box, &e->curve->box);
  }
  e->loop = loop;
}

}  // namespace

KernelList* OffsetLoopEdges(KernelLoop* loop, double d, KernelList* table_entries, KernelList* distances) {
  if (!loop) return nullptr;
  KernelList* c = ListCreate();
  if (!c) return nullptr;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    KernelEdge* e = EdgeOf(n);
    // The copy only stands for its source edge until the offset curves are
    // made from it: it reads the source's curve instead of a copy of it.
    KernelEdge* k = e->curve ? NewEdge(nullptr, e->curve, e->direction) : nullptr;
    if (!k) {
      ListDestroyWith(c, FreeEdgeData);
      return nullptr;
    }
    k->borrowed = 1;
    k->source = e->source ? e->source : e;
    k->flags = e->flags;
    k->corner = e->corner;
    k->extra[0] = e->extra[0];
    k->extra[1] = e->extra[1];
    double found = d;
    const DistanceEntry* entry = LookupDistance(table_entries, e, d, &found);
    if (entry) RecordDistance(k, entry->has_point ? &entry->point : nullptr, found, distances);
    if (!ListAppend(c, k)) {
      FreeEdge(k);
      return nullptr;
    }
  }
  if (LoopIsClosed(loop)) return c;
  return AddOpenLoopCaps(d, table_entries, distances, c) ? c : nullptr;
}

bool AddOpenLoopCaps(double /*d*/, KernelList* table_entries, KernelList* distances, KernelList* edges) {
  if (!AddCaps(edges, kEdgeFirstCap, table_entries, distances)) return false;
  // The caps live only until they are offset: their offsets name the source
  // edge of the end they turn round, which outlives them.
  KernelEdge* first = EdgeOf(ListFirst(edges));
  KernelEdge* last = EdgeOf(ListLast(edges));
  const KernelEdge* after = EdgeOf(ListSecond(edges));
  const KernelEdge* before = EdgeOf(ListLast(edges)->prev);
  if (after && after->source) first->source = after->source;
  if (before && before->source) last->source = before->source;
  return true;
}

bool AddCapsToChain(KernelLoop* chain) {
  if (!chain || !chain->edges) return false;
  if (!AddCaps(chain->edges, kEdgeSecondCap, nullptr, nullptr)) return false;
  for (ListNode* n = ListFirst(chain->edges); n; n = n->next) EdgeOf(n)->loop = chain;
  UpdateLoopBox(chain);
  LoopIsClosed(chain);
  return true;
}

bool EdgeCurvatureSign(const KernelEdge* e, const CurveParam* p, double* curvature, int* sign) {
  double k = 0;
  EdgeCurvatureAt(e, p, &k);
  int s = std::fabs(k) > CoarseTolerance() ? (k > 0 ? 1 : -1) : 0;
  if (e && e->direction == -1) {
    k = -k;
    s = -s;
  }
  if (curvature) *curvature = k;
  if (sign) *sign = s;
  return true;
}

uint8_t ClassifyCorner(KernelEdge* e, KernelEdge* f, Point2* tin, Point2* tout) {
  if (!e || !f || !e->curve || !f->curve) return 0;
  if (e->curve->kind == kCurveCorner || f->curve->kind == kCurveCorner) {
    e->corner = kCornerSmooth;
    return kCornerSmooth;
  }
  Point2 a{0, 0}, b{0, 0};
  TangentAtEnd(e, true, &a);
  TangentAtEnd(f, false, &b);
  VectorNormalize(&a, &a);
  VectorNormalize(&b, &b);
  const double cross = a.x * b.y - a.y * b.x, dot = VectorDot(&a, &b), base = BaseTolerance();
  uint8_t code;
  if (cross > base) {
    code = kCornerLeft;
  } else if (cross < -base) {
    code = kCornerRight;
  } else if (cross == -base || dot >= 0) {
    // The lower bound itself counts as smooth, whichever way the tangents
    // point; only a reversal strictly inside the band is left to curvature.
    code = kCornerSmooth;
  } else {
    double k1, k2;
    int s1, s2;
    const CurveParam pe = EdgeEndParam(e), pf = EdgeStartParam(f);
    EdgeCurvatureSign(e, &pe, &k1, &s1);
    EdgeCurvatureSign(f, &pf, &k2, &s2);
    if (s1 == -1) code = s2 == 1 ? (std::fabs(k1) < std::fabs(k2) ? kCornerRight : kCornerLeft) : kCornerLeft;
    else code = s2 == -1 ? (std::fabs(k1) <= std::fabs(k2) ? kCornerLeft : kCornerRight) : kCornerRight;
  }
  e->corner = code;
  if (tin) *tin = a;
  if (tout) *tout = b;
  return code;
}

namespace {

// The corner edge between e and f (see NewCornerEdge) written to k; false
// when the curve cannot be made. Its curve is made in curve and point when
// they are given (caller storage, as NewCornerCurve fills it: nothing to
// free), else taken from the kernel memory and owned by k.
bool MakeCornerEdge(const KernelEdge* e, const KernelEdge* f, const Point2* tin, const Point2* tout, KernelEdge* k,
                    KernelCurve* curve = nullptr, CornerPoint* point = nullptr) {
  Point2 a, b, p;
  if (!e->curve || !f->curve || !PointAtEnd(e, true, &a) || !PointAtEnd(f, false, &b)) return false;
  Point2Midpoint(&a, &b, &p);
  KernelCurve* c = curve;
  if (c && point) {
    *point = {p, *tin, *tout};
    c->kind = kCurveCorner;
    c->geometry = point;
    c->start = {0, 0};
    c->end = {1, 0};
    BoxFromPoint(&c->box, &p);
  } else {
    c = NewCornerCurve(&p, tin, tout);
  }
  if (!c) return false;
  *k = KernelEdge{};
  k->loop = e->loop;
  k->curve = c;
  k->direction = 1;
  k->corner = kCornerSmooth;
  // The corner edge lives only until it is offset: its offsets name the
  // edge the corner turns onto (the source edge of a copy), which outlives
  // them, so a stretch that starts on the corner ranks with that edge.
  k->source = f->source ? f->source : const_cast<KernelEdge*>(f);
  if ((e->flags & 1) && (f->flags & 1)) k->flags = 1;
  else if ((e->flags & 2) || (f->flags & 2)) k->flags = 2;
  return true;
}

}  // namespace

KernelEdge* NewCornerEdge(const KernelEdge* e, const KernelEdge* f, const Point2* tin, const Point2* tout) {
  KernelEdge made;
  if (!MakeCornerEdge(e, f, tin, tout, &made)) return nullptr;
  KernelEdge* k = NewEdge(made.loop, made.curve, 1);
  if (!k) {
    FreeCurve(made.curve);
    return nullptr;
  }
  k->corner = made.corner;
  k->source = made.source;
  k->flags = made.flags;
  return k;
}

uint8_t JoinCorner(KernelEdge* e, KernelEdge* f, ListNode* node, KernelList* edges, uint8_t split) {
  Point2 tin, tout;
  ClassifyCorner(e, f, &tin, &tout);
  if (e->corner == kCornerLeft && split) {
    KernelEdge* k = NewCornerEdge(e, f, &tin, &tout);
    if (k && !ListInsertBefore(edges, node, k)) FreeEdge(k);
  }
  return e->corner;
}

KernelList* LinkOffsetEdges(KernelLoop* loop, KernelList* copies, double d, KernelList* copy_distances,
                            KernelList* loop_distances) {
  if (!loop || !copies) return nullptr;
  KernelList* result = ListCreate();
  KernelLoop* k = result ? NewLoop(nullptr, nullptr) : nullptr;
  if (!k) return nullptr;
  k->parent = loop->parent ? loop->parent : loop;
  ListNode* n0 = ListFirst(copies);
  if (!n0) {
    ListAppend(result, k);
    ListDestroy(copies);
    return result;
  }
  KernelEdge* first = EdgeOf(n0);
  double d_first = d;
  if (LookupDistance(copy_distances, first, d, &d_first)) RecordDistance(k, nullptr, d_first, loop_distances);
  AppendToLoop(k, first);
  ListAppend(result, k);
  KernelEdge* prev = first;
  double d_prev = d_first;
  for (ListNode* n = n0->next; n; n = n->next) {
    KernelEdge* e = EdgeOf(n);
    if (!e) continue;
    double de = d;
    LookupDistance(copy_distances, e, d, &de);
    const bool same = SameDistance(d_prev, de);
    JoinCorner(prev, e, n, copies, same ? 1 : 0);
    if (prev->corner == kCornerRight || !same) {
      KernelEdge* before = EdgeOf(n->prev);
      if (before && before != LoopLastEdge(k)) {
        FreeEdge(before);
        n->prev->data = nullptr;
      }
      k = NewLoop(nullptr, nullptr);
      if (!k) return nullptr;
      k->parent = loop;
      ListAppend(result, k);
      if (std::fabs(d - de) > CoarseTolerance()) RecordDistance(k, nullptr, de, loop_distances);
    } else if (prev->corner == kCornerLeft) {
      KernelEdge* corner = EdgeOf(n->prev);
      if (corner && corner != prev) AppendToLoop(k, corner);
      prev->corner = kCornerSmooth;
    }
    AppendToLoop(k, e);
    prev = e;
    d_prev = de;
  }
  if (LoopIsClosed(loop)) {
    const bool same = SameDistance(d_prev, d_first);
    JoinCorner(prev, first, nullptr, copies, same ? 1 : 0);
    if (prev->corner == kCornerLeft && same) {
      KernelEdge* corner = EdgeOf(ListLast(copies));
      if (corner && corner != prev) AppendToLoop(k, corner);
    }
  }
  ListDestroy(copies);
  for (ListNode* n = ListFirst(result); n; n = n->next) {
    auto* raw = static_cast<KernelLoop*>(n->data);
    if (ListCount(raw->edges) > 0) LoopIsClosed(raw);
  }
  return result;
}

int OffsetCurveByTable(const KernelCurve* c, double d, const OffsetTable* table, KernelList* curves) {
  const int status = OffsetCurveToList(c, d, curves);
  return ExpandCornerOffset(c, table, status, curves);
}

namespace {

// The offset edges of e appended to out; scratch is an empty list for the
// curves, left empty again.
bool OffsetEdgeWith(KernelEdge* e, double d, const OffsetTable* table, KernelList* out, KernelList* scratch) {
  if (!e || !e->curve) return false;
  const double signed_d = e->direction == -1 ? -d : d;
  const uint8_t kind = e->curve->kind;
  // A line, an arc, or a corner kept round gives one curve or none: it
  // goes to its edge without passing through the list.
  KernelCurve* one = nullptr;
  int status;
  const bool direct = kind == kCurveLine || kind == kCurveArc || (kind == kCurveCorner && !(table && table->corner_mode));
  if (direct) {
    one = NewOffsetCurve(e->curve, signed_d);
    status = one ? 1 : 0;
  } else {
    status = OffsetCurveByTable(e->curve, signed_d, table, scratch);
  }
  KernelEdge* last = nullptr;
  bool ok = status == 1;
  auto add = [e, out, &last, &ok](KernelCurve* c) {
    KernelEdge* k = NewEdge(nullptr, c, e->direction);
    if (!k) {
      FreeCurve(c);
      ok = false;
      return;
    }
    k->flags |= e->flags;
    k->source = e->source ? e->source : e;
    if (!ListAppend(out, k)) {
      FreeEdge(k);
      ok = false;
      return;
    }
    last = k;
  };
  if (direct) {
    if (one) add(one);
  } else {
    for (ListNode* n = ListFirst(scratch); n; n = n->next) add(static_cast<KernelCurve*>(n->data));
    ListClear(scratch);
  }
  if (status == 1 && last) last->corner = e->corner;
  return ok && last != nullptr;
}

}  // namespace

bool OffsetOneEdge(KernelEdge* e, double d, const OffsetTable* table, KernelList* out) {
  KernelList* scratch = ListCreate();
  if (!scratch) return false;
  const bool ok = OffsetEdgeWith(e, d, table, out, scratch);
  ListDestroy(scratch);
  return ok;
}

bool OffsetEdgeList(KernelList* edges, double d, const OffsetTable* table, KernelList* out) {
  KernelList* scratch = ListCreate();
  if (!scratch) return false;
  bool all = true;
  for (ListNode* n = ListFirst(edges); n; n = n->next) {
    if (!n->data) continue;
    if (!OffsetEdgeWith(EdgeOf(n), d, table, out, scratch)) {
      KernelEdge* last = EdgeOf(ListLast(out));
      if (last) last->corner = 0;
      all = false;
    }
  }
  ListDestroy(scratch);
  return all;
}

namespace {

// A raw loop k (its edge list already freed) given its offset edges n
// (taken): with every edge offset so far (good) they become its edges;
// else its edges are cut into runs that meet end to start, the last run
// staying with k. The loops go to result; k is freed when nothing is left.
void FinishRawLoop(KernelLoop* k, KernelList* n, bool good, KernelList* result) {
  const double close = 10 * CoarseTolerance();
  if (good) {
    k->edges = n;
    for (ListNode* e = ListFirst(n); e; e = e->next) EdgeOf(e)->loop = k;
    UpdateLoopBox(k);
    LoopIsClosed(k);
    ListAppend(result, k);
  } else if (ListCount(n) == 1) {
    // A lone edge is a run by itself: the list is kept and the ends are
    // worked out by the closure test.
    k->edges = n;
    EdgeOf(ListFirst(n))->loop = k;
    UpdateLoopBox(k);
    SettleLoopClosure(k, close);
    ListAppend(result, k);
  } else {
    while (ListCount(n) > 0) {
      KernelList* run = ListCreate();
      if (!run) break;
      Point2 start, end;
      const bool last = TakeEdgeRun(n, CoarseTolerance(), run, &start, &end);
      if (!last) {
        KernelLoop* part = NewLoopClosingWithin(nullptr, run, close, &start, &end);
        if (!part) {
          ListDestroyWith(run, FreeEdgeData);
          continue;
        }
        part->parent = k;
        ListAppend(result, part);
      } else {
        k->edges = run;
        for (ListNode* e = ListFirst(run); e; e = e->next) EdgeOf(e)->loop = k;
        UpdateLoopBox(k);
        SettleLoopClosure(k, close, &start, &end);
        ListAppend(result, k);
      }
    }
    ListDestroy(n);
    if (!k->edges) {
      FreeLoop(k);
      k = nullptr;
    }
  }
  if (k && ListCount(k->edges) == 0 && !ListFind(result, k)) FreeLoop(k);
}

}  // namespace

KernelList* OffsetClosedLoopDirect(KernelLoop* loop, double d, const OffsetTable* table) {
  if (!loop || ListCount(loop->edges) == 0 || !LoopIsClosed(loop)) return nullptr;
  if (table && ListCount(table->entries) > 0) return nullptr;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
    if (!EdgeOf(n) || !EdgeOf(n)->curve) return nullptr;
  // The edge copies of the stages, made as the walk reaches them: each
  // stands for its source edge (its curve, sense, flags) and takes its
  // corner code. Only the edge and the next are needed at a time (the next
  // is only read), so no copy of the whole loop is kept: for a large loop
  // that array was paged in afresh on every call.
  auto copy_of = [](KernelEdge* e) {
    KernelEdge k{};
    k.curve = e->curve;
    k.direction = e->direction;
    k.borrowed = 1;
    k.source = e->source ? e->source : e;
    k.flags = e->flags;
    k.corner = e->corner;
    k.extra[0] = e->extra[0];
    k.extra[1] = e->extra[1];
    return k;
  };
  KernelList* result = ListCreate();
  KernelList* scratch = result ? ListCreate() : nullptr;
  if (!scratch) {
    ListDestroy(result);
    return nullptr;
  }
  // The raw loop being strung (k) and its offset edges (n); good stays
  // false from the first edge whose offset fails, as in OffsetLoopCurves.
  KernelLoop* k = nullptr;
  KernelList* n = nullptr;
  bool good = true, all = true, ok = true;
  auto start = [&](KernelLoop* parent) {
    // The loop is made over the (empty) list of its offset edges and holds
    // none until it is finished.
    n = ListCreate();
    k = n ? NewLoop(nullptr, n) : nullptr;
    if (!k) {
      ListDestroy(n);
      n = nullptr;
      return false;
    }
    k->edges = nullptr;
    k->parent = parent;
    all = true;
    return true;
  };
  auto offset = [&](KernelEdge* e) {
    if (!OffsetEdgeWith(e, d, table, n, scratch)) {
      KernelEdge* last = EdgeOf(ListLast(n));
      if (last) last->corner = 0;
      all = false;
    }
  };
  auto finish = [&]() {
    good = all && good;
    FinishRawLoop(k, n, good, result);
    k = nullptr;
    n = nullptr;
  };
  ok = start(loop->parent ? loop->parent : loop);
  ListNode* const head = ListFirst(loop->edges);
  KernelEdge copies[2] = {copy_of(EdgeOf(head)), {}};
  for (ListNode* node = head; node && ok; node = node->next) {
    const bool closing = node->next == nullptr;
    copies[1] = copy_of(EdgeOf(closing ? head : node->next));
    KernelEdge* e = &copies[0];
    KernelEdge* f = &copies[1];
    Point2 tin, tout;
    ClassifyCorner(e, f, &tin, &tout);
    // A left joint's corner edge follows the edge in the same raw loop (the
    // stages leave it out when it cannot be made); only the closing joint
    // keeps its left code on the edge.
    // The corner edge and its curve live on the stack: they are only offset.
    KernelEdge corner;
    KernelCurve corner_curve;
    CornerPoint corner_point;
    bool has_corner = false;
    if (e->corner == kCornerLeft) {
      has_corner = MakeCornerEdge(e, f, &tin, &tout, &corner, &corner_curve, &corner_point);
      if (!closing) e->corner = kCornerSmooth;
    }
    offset(e);
    if (has_corner) offset(&corner);
    if (!closing && e->corner == kCornerRight) {
      finish();
      ok = start(loop);
    }
    copies[0] = copies[1];
  }
  if (ok) finish();
  ListDestroy(scratch);
  if (!ok) {
    if (n) ListDestroyWith(n, FreeEdgeData);
    FreeLoop(k);
    ListDestroyWith(result, FreeLoopData);
    return nullptr;
  }
  return result;
}

KernelList* OffsetLoopCurves(KernelList* loops, double dist, const OffsetTable* table, KernelList* loop_distances) {
  KernelList* result = ListCreate();
  if (!result) return nullptr;
  bool good = true;
  ListNode* node = ListFirst(loops);
  while (node) {
    ListNode* next_node = node->next;
    auto* k = static_cast<KernelLoop*>(node->data);
    double dk = dist;
    LookupDistance(loop_distances, k, dist, &dk);
    KernelList* n = ListCreate();
    if (!n) return nullptr;
    good = OffsetEdgeList(k->edges, std::fabs(dk), table, n) && good;
    ListDestroyWith(k->edges, FreeEdgeData);
    k->edges = nullptr;
    DropLoopMarks(k);
    FinishRawLoop(k, n, good, result);
    node = next_node;
  }
  return result;
}

}  // namespace kernel
