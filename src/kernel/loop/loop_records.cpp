#include "kernel/loop/loop_records.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kernel/curve/corner_join.h"
#include "kernel/loop/cross_marks.h"
#include "kernel/base/curve_box.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_list_convert.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/curve/ray_crossings.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

int32_t g_live_edges = 0;
int32_t g_live_loops = 0;

// Ray retries try at most this many directions before the answer is undecided.
constexpr int kMaxRayDirections = 96;

KernelEdge* EdgeOf(const ListNode* n) { return n ? static_cast<KernelEdge*>(n->data) : nullptr; }

double BoxDistanceSquared(const CurveBox& b, const Point2* p) {
  const double dx = p->x < b.xmin ? b.xmin - p->x : (p->x > b.xmax ? p->x - b.xmax : 0.0);
  const double dy = p->y < b.ymin ? b.ymin - p->y : (p->y > b.ymax ? p->y - b.ymax : 0.0);
  return dx * dx + dy * dy;
}

// Crossing count of a ray with the loop's edges; -1 on a boundary, -2 unreliable.
int RayCountLoop(const KernelLoop* loop, const Point2* p, bool rotated, double cs, double sn) {
  int total = 0;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    const KernelCurve* c = EdgeOf(n)->curve;
    const int k = rotated ? CurveRayCrossingsAtAngle(c, p, cs, sn, 1) : CurveRayCrossings(c, p, 1);
    if (k < 0) return k;
    total += k;
  }
  return total;
}

template <class Loops>
int Parity(const Loops& for_each_loop, const Point2* p) {
  auto count = [&](bool rotated, double cs, double sn) {
    int total = 0, status = 0;
    for_each_loop([&](const KernelLoop* loop) {
      if (status < 0) return;
      const int k = RayCountLoop(loop, p, rotated, cs, sn);
      if (k < 0) status = k;
      else total += k;
    });
    return status < 0 ? status : total;
  };
  int k = count(false, 1, 0);
  if (k == -1) return 2;
  if (k >= 0) return k % 2 == 1 ? 0 : 1;
  int tries = 0;
  for (double step = kHalfPi; step > BaseTolerance() && tries < kMaxRayDirections; step *= 0.51) {
    for (double a = step; a < kTwoPi && tries < kMaxRayDirections; a += step, ++tries) {
      k = count(true, std::cos(a), std::sin(a));
      if (k == -1) return 2;
      if (k >= 0) return k % 2 == 1 ? 0 : 1;
    }
  }
  return 3;
}

}  // namespace

double GetModelSizeFactor() { return kModelSizeFactor; }

KernelEdge* NewEdge(KernelLoop* loop, KernelCurve* curve, int32_t direction) {
  auto* e = static_cast<KernelEdge*>(KernelAlloc(sizeof(KernelEdge)));
  if (!e) return nullptr;
  e->loop = loop;
  e->curve = curve;
  e->source = nullptr;
  e->paired = nullptr;
  e->direction = direction;
  e->flags = 0;
  e->corner = 0;
  e->borrowed = 0;
  e->extra[0] = e->extra[1] = 0;
  e->index_node = nullptr;
  e->index_ordinal = 0;
  e->index_scope = 0;
  ++g_live_edges;
  return e;
}

KernelEdge* CopyEdge(const KernelEdge* e) {
  if (!e || !e->curve) return nullptr;
  KernelCurve* c = CopyCurve(e->curve);
  if (!c) return nullptr;
  KernelEdge* k = NewEdge(e->loop, c, e->direction);
  if (!k) {
    FreeCurve(c);
    return nullptr;
  }
  k->source = e->source ? e->source : const_cast<KernelEdge*>(e);
  k->flags = e->flags;
  k->corner = e->corner;
  k->extra[0] = e->extra[0];
  k->extra[1] = e->extra[1];
  return k;
}

void FreeEdge(KernelEdge* e) {
  if (!e) return;
  if (e->curve && !e->borrowed) FreeCurve(e->curve);
  KernelFree(e);
  --g_live_edges;
}

void FreeEdgeData(void* e) { FreeEdge(static_cast<KernelEdge*>(e)); }

int32_t EdgeLiveCount() { return g_live_edges; }

namespace {

// NewLoop; with close (a distance) its closing settled by SettleLoopClosure
// (with the ends start and end).
KernelLoop* MakeLoop(void* owner, KernelList* edges, const double* close, const Point2* start = nullptr,
                     const Point2* end = nullptr) {
  auto* l = static_cast<KernelLoop*>(KernelAlloc(sizeof(KernelLoop)));
  if (!l) return nullptr;
  if (!edges) edges = ListCreate();
  if (!edges) {
    KernelFree(l);
    return nullptr;
  }
  l->owner = owner;
  l->edges = edges;
  l->marks = nullptr;
  l->parent = nullptr;
  l->box = {0, 0, 0, 0};
  l->closed = 0;
  l->flags = 0;
  for (ListNode* n = ListFirst(edges); n; n = n->next)
    if (n->data) EdgeOf(n)->loop = l;
  UpdateLoopBox(l);
  if (ListCount(edges) > 0) {
    if (close) SettleLoopClosure(l, *close, start, end);
    else LoopIsClosed(l);
  } else if (close) {
    CloseLoopWithin(l, *close);
  }
  ++g_live_loops;
  return l;
}

}  // namespace

KernelLoop* NewLoop(void* owner, KernelList* edges) { return MakeLoop(owner, edges, nullptr); }

KernelLoop* NewLoopClosingWithin(void* owner, KernelList* edges, double distance, const Point2* start,
                                 const Point2* end) {
  return MakeLoop(owner, edges, &distance, start, end);
}

void FreeLoop(KernelLoop* loop) {
  if (!loop) return;
  DropLoopMarks(loop);
  ListDestroyWith(loop->edges, FreeEdgeData);
  KernelFree(loop);
  --g_live_loops;
}

void FreeLoopData(void* loop) { FreeLoop(static_cast<KernelLoop*>(loop)); }

int32_t LoopLiveCount() { return g_live_loops; }

KernelProfile* NewProfile(KernelList* loops) {
  auto* p = static_cast<KernelProfile*>(KernelAlloc(sizeof(KernelProfile)));
  if (!p) return nullptr;
  p->loops = loops ? loops : ListCreate();
  if (!p->loops) {
    KernelFree(p);
    return nullptr;
  }
  for (ListNode* n = ListFirst(p->loops); n; n = n->next) static_cast<KernelLoop*>(n->data)->owner = p;
  p->origin = nullptr;
  p->shared = nullptr;
  return p;
}

void FreeProfile(KernelProfile* p) {
  if (!p) return;
  ListDestroyWith(p->loops, FreeLoopData);
  KernelFree(p);
}

CurveParam* NormaliseEdgeParam(const KernelEdge* e, CurveParam* p) {
  if (e && e->curve) SetParamIndexForCurve(e->curve, p);
  return p;
}

int EdgePointAt(const KernelEdge* e, const CurveParam* p, Point2* out) {
  if (!e || !e->curve) return 0;
  return CurvePointAt(e->curve, p, out) ? 1 : 0;
}

bool EdgeTangentAt(const KernelEdge* e, const CurveParam* p, Point2* out) {
  if (!e || !e->curve || !CurveTangentAt(e->curve, p, out)) return false;
  if (e->direction == -1) VectorNegate(out, out);
  return true;
}

bool EdgePointTangentAt(const KernelEdge* e, const CurveParam* p, Point2* point, Point2* tangent) {
  if (!e || !e->curve) return false;
  Point2 t;
  if (!CurveEvaluate(e->curve, p, point, &t)) return false;
  if (e->direction != 1) VectorNegate(&t, &t);
  if (tangent) *tangent = t;
  return true;
}

bool EdgeStartTangent(const KernelEdge* e, Point2* out) {
  if (!e || !e->curve) return false;
  const CurveParam p = EdgeStartParam(e);
  return EdgeTangentAt(e, &p, out);
}

bool EdgeEndTangent(const KernelEdge* e, Point2* out) {
  if (!e || !e->curve) return false;
  const CurveParam p = EdgeEndParam(e);
  return EdgeTangentAt(e, &p, out);
}

bool EdgeStartPointTangent(const KernelEdge* e, Point2* point, Point2* tangent) {
  if (!e || !e->curve) return false;
  const CurveParam p = EdgeStartParam(e);
  return EdgePointTangentAt(e, &p, point, tangent);
}

bool EdgeEndPointTangent(const KernelEdge* e, Point2* point, Point2* tangent) {
  if (!e || !e->curve) return false;
  const CurveParam p = EdgeEndParam(e);
  return EdgePointTangentAt(e, &p, point, tangent);
}

int EdgeCurveMidPoint(const KernelEdge* e, Point2* out) {
  if (!e || !e->curve) return 0;
  return CurveMidPoint(e->curve, out) ? 1 : 0;
}

bool EdgeCurvatureAt(const KernelEdge* e, const CurveParam* p, double* out) {
  *out = 0;
  if (e && e->curve) CurveCurvatureAt(e->curve, p, out);
  return true;
}

int LoopStartPoint(const KernelLoop* loop, Point2* out) {
  return loop && EdgeStartPoint(LoopFirstEdge(loop), out) ? 1 : 0;
}

int LoopEndPoint(const KernelLoop* loop, Point2* out) { return loop && EdgeEndPoint(LoopLastEdge(loop), out) ? 1 : 0; }

bool LoopIsClosed(KernelLoop* loop) {
  Point2 a, b;
  if (!LoopStartPoint(loop, &a) || !LoopEndPoint(loop, &b)) return false;
  loop->closed = Point2Equal(&a, &b) ? 1 : 0;
  return loop->closed != 0;
}

KernelEdge* LoopFirstEdge(const KernelLoop* loop) { return loop ? EdgeOf(ListFirst(loop->edges)) : nullptr; }
KernelEdge* LoopLastEdge(const KernelLoop* loop) { return loop ? EdgeOf(ListLast(loop->edges)) : nullptr; }

namespace {
// An edge's node and its position in its loop's edge list.
struct EdgePlace {
  ListNode* node;
  int32_t ordinal;
};
// An open-addressing table keyed by the edge's address: one block for the
// whole table (a node-based map made an allocation per edge and a scattered
// walk per look-up).
class EdgeNodeTable {
 public:
  explicit EdgeNodeTable(size_t count) {
    size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots_.assign(size, Slot{nullptr, {nullptr, 0}});
    mask_ = size - 1;
  }
  // With replace false an edge already present keeps its place.
  void Put(const KernelEdge* e, const EdgePlace& place, bool replace) {
    for (size_t i = Home(e);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (!s.edge) {
        s = {e, place};
        ++count_;
        return;
      }
      if (s.edge == e) {
        if (replace) s.place = place;
        return;
      }
    }
  }
  const EdgePlace* Find(const KernelEdge* e) const {
    for (size_t i = Home(e);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.edge) return nullptr;
      if (s.edge == e) return &s.place;
    }
  }
  size_t Count() const { return count_; }
  template <typename Fn>
  void ForEach(Fn&& fn) const {
    for (const Slot& s : slots_)
      if (s.edge) fn(s.edge, s.place);
  }

 private:
  struct Slot {
    const KernelEdge* edge;
    EdgePlace place;
  };
  size_t Home(const KernelEdge* e) const {
    const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(e));
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask_;
  }
  KernelArray<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};
// A live scope: the edges it holds carry its id with their places; a scope
// made inside another also keeps a table of the places the outer scopes give
// (its own edges first), for edges it does not hold.
struct EdgeScope {
  uint32_t id;
  KernelArray<std::pair<KernelEdge*, EdgePlace>> own;
  EdgeNodeTable* table;  // null for an outermost scope
};
EdgeScope* g_scope = nullptr;
uint32_t g_scope_count = 0;

// The place of the edge under the live scopes, or false when they do not
// hold it (or hold a stale entry).
bool TablePlace(const KernelEdge* e, EdgePlace* out) {
  if (!g_scope || !e) return false;
  if (e->index_scope == g_scope->id) {
    if (!e->index_node || e->index_node->data != e) return false;
    *out = {e->index_node, e->index_ordinal};
    return true;
  }
  if (!g_scope->table) return false;
  const EdgePlace* place = g_scope->table->Find(e);
  if (!place || place->node->data != e) return false;
  *out = *place;
  return true;
}
}  // namespace

ScopedEdgeIndex::ScopedEdgeIndex(const KernelList* loops) : previous_(g_scope), table_(nullptr) {
  auto* scope = new (std::nothrow) EdgeScope{0, {}, nullptr};
  if (!scope) return;
  size_t count = 0;
  for (ListNode* l = ListFirst(loops); l; l = l->next) {
    const auto* loop = static_cast<const KernelLoop*>(l->data);
    count += loop ? static_cast<size_t>(ListCount(loop->edges)) : 0;
  }
  scope->own.reserve(count);
  for (ListNode* l = ListFirst(loops); l; l = l->next) {
    const auto* loop = static_cast<const KernelLoop*>(l->data);
    int32_t i = 0;
    for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next, ++i)
      if (KernelEdge* e = EdgeOf(n)) scope->own.push_back({e, {n, i}});
  }
  if (const auto* outer = static_cast<const EdgeScope*>(previous_)) {
    const size_t outer_count = outer->table ? outer->table->Count() : outer->own.size();
    scope->table = new (std::nothrow) EdgeNodeTable(scope->own.size() + outer_count);
    if (!scope->table) {
      delete scope;
      return;
    }
    for (const auto& [e, place] : scope->own) scope->table->Put(e, place, true);
    if (outer->table)
      outer->table->ForEach([scope](const KernelEdge* e, const EdgePlace& place) { scope->table->Put(e, place, false); });
    else
      for (auto it = outer->own.rbegin(); it != outer->own.rend(); ++it) scope->table->Put(it->first, it->second, false);
  }
  scope->id = ++g_scope_count;
  if (scope->id == 0) scope->id = ++g_scope_count;  // after a wrap, 0 stays "none"
  for (const auto& [e, place] : scope->own) {
    e->index_node = place.node;
    e->index_ordinal = place.ordinal;
    e->index_scope = scope->id;
  }
  table_ = scope;
  g_scope = scope;
}

ScopedEdgeIndex::~ScopedEdgeIndex() {
  auto* scope = static_cast<EdgeScope*>(table_);
  if (!scope) return;
  g_scope = static_cast<EdgeScope*>(previous_);
  delete scope->table;
  delete scope;
}

ListNode* IndexedEdgeNode(const KernelEdge* e) {
  EdgePlace place;
  return e && TablePlace(e, &place) ? place.node : nullptr;
}

ListNode* FindEdgeNode(const KernelEdge* e) {
  if (!e || !e->loop) return nullptr;
  EdgePlace place;
  if (TablePlace(e, &place)) return place.node;
  return ListFind(e->loop->edges, e);
}

KernelEdge* PrevEdge(const KernelEdge* e) {
  if (!e || !e->loop) return nullptr;
  const ListNode* n = FindEdgeNode(e);
  if (!n) return nullptr;
  if (n->prev) return EdgeOf(n->prev);
  return LoopIsClosed(e->loop) ? LoopLastEdge(e->loop) : nullptr;
}

KernelEdge* NextEdge(const KernelEdge* e) {
  if (!e || !e->loop) return nullptr;
  const ListNode* n = FindEdgeNode(e);
  if (!n) return nullptr;
  if (n->next) return EdgeOf(n->next);
  return LoopIsClosed(e->loop) ? LoopFirstEdge(e->loop) : nullptr;
}

void UpdateLoopBox(KernelLoop* loop) {
  if (!loop || ListCount(loop->edges) == 0) return;
  bool first = true;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    if (!e || !e->curve) continue;
    if (first) loop->box = e->curve->box;
    else BoxAddBox(&loop->box, &e->curve->box);
    first = false;
  }
}

ListNode* AddEdgeToLoop(KernelLoop* loop, KernelEdge* e, uint8_t at_front) {
  if (!loop || !e) return nullptr;
  if (!loop->edges && !(loop->edges = ListCreate())) return nullptr;
  const bool empty = ListCount(loop->edges) == 0;
  ListNode* n = ListPush(loop->edges, e, at_front);
  if (!n) return nullptr;
  if (e->curve) {
    if (empty) loop->box = e->curve->box;
    else BoxAddBox(&loop->box, &e->curve->box);
  }
  e->loop = loop;
  LoopIsClosed(loop);
  return n;
}

bool TakeEdgeRun(KernelList* edges, double tolerance, KernelList* out, Point2* start, Point2* end) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  if (start) *start = {kNan, kNan};
  if (end) *end = {kNan, kNan};
  if (!edges || !out) return true;
  ListNode* first = ListFirst(edges);
  if (!first) return true;
  const bool out_empty = ListCount(out) == 0;
  const double limit = tolerance > CoarseTolerance() ? tolerance : CoarseTolerance();
  // The ends of the edges (the first one's too), worked out once: an edge
  // keeps its sense until it is taken, and the search below went over them
  // on every step.
  struct Ends {
    ListNode* node;
    Point2 s, e;
    bool ok;
  };
  Ends few[16];
  std::vector<Ends> many;
  const size_t count = static_cast<size_t>(ListCount(edges));
  Ends* ends = few;
  if (count > 16) {
    many.resize(count);
    ends = many.data();
  }
  size_t k = 0;
  for (ListNode* n = first; n; n = n->next, ++k) {
    ends[k].node = n;
    ends[k].ok = EdgeStartPoint(EdgeOf(n), &ends[k].s) && EdgeEndPoint(EdgeOf(n), &ends[k].e);
  }
  ListMoveNode(edges, first, out, false);
  ends[0].node = nullptr;
  size_t left = count - 1;
  // The run's ends, carried along as edges join it (an edge turned round
  // has its ends swapped, worked out the same way).
  Point2 rs, re;
  bool ends_ok;
  if (out_empty) {
    rs = ends[0].s;
    re = ends[0].e;
    ends_ok = ends[0].ok;
  } else {
    ends_ok = EdgeStartPoint(EdgeOf(ListFirst(out)), &rs) && EdgeEndPoint(EdgeOf(ListLast(out)), &re);
  }
  while (left > 0 && ends_ok) {
    Ends* best = nullptr;
    double best_d = 0;
    bool reverse = false, front = false;
    // Once a nearest is known, a pair whose x or y gap alone is beyond the
    // limit is passed over: its distance is at least that gap, so it could
    // only win a step that ends the run anyway. Nothing beats a distance of
    // zero, so the search stops there.
    for (size_t i = 1; i < count && !(best && best_d == 0); ++i) {
      Ends& x = ends[i];
      if (!x.node || !x.ok) continue;
      const Point2* const pairs[4][2] = {{&x.s, &re}, {&x.e, &re}, {&x.e, &rs}, {&x.s, &rs}};
      for (int j = 0; j < 4; ++j) {
        const Point2* p = pairs[j][0];
        const Point2* q = pairs[j][1];
        if (best && (std::fabs(p->x - q->x) > limit || std::fabs(p->y - q->y) > limit)) continue;
        const double d = Point2Distance(p, q);
        if (!best || d < best_d) {
          best = &x;
          best_d = d;
          reverse = j == 1 || j == 3;
          front = j >= 2;
        }
      }
    }
    if (!best || best_d > limit) break;
    KernelEdge* e = EdgeOf(best->node);
    if (reverse) e->direction = -e->direction;
    ListMoveNode(edges, best->node, out, front);
    if (front) rs = reverse ? best->e : best->s;
    else re = reverse ? best->s : best->e;
    best->node = nullptr;
    --left;
  }
  if (ends_ok && start) *start = rs;
  if (ends_ok && end) *end = re;
  return ListCount(edges) == 0;
}

namespace {

// CloseLoopWithin for an open loop whose ends a and b are worked out.
bool CloseLoopEnds(KernelLoop* loop, double distance, const Point2* a, const Point2* b) {
  if (Point2Distance(a, b) > distance) return loop->closed != 0;
  KernelEdge* last = LoopLastEdge(loop);
  KernelEdge* first = LoopFirstEdge(loop);
  if (JoinCurveEnds(last->curve, last->direction, first->curve, first->direction)) {
    loop->closed = 1;
    UpdateLoopBox(loop);
  }
  return loop->closed != 0;
}

}  // namespace

bool CloseLoopWithin(KernelLoop* loop, double distance) {
  if (!loop || ListCount(loop->edges) == 0 || loop->closed) return true;
  Point2 a, b;
  if (!LoopStartPoint(loop, &a) || !LoopEndPoint(loop, &b)) return loop->closed != 0;
  return CloseLoopEnds(loop, distance, &a, &b);
}

bool SettleLoopClosure(KernelLoop* loop, double distance, const Point2* start, const Point2* end) {
  Point2 a, b;
  const bool given = start && end && !std::isnan(start->x) && !std::isnan(end->x);
  if (given) {
    a = *start;
    b = *end;
  }
  if (!loop || (!given && (!LoopStartPoint(loop, &a) || !LoopEndPoint(loop, &b))))
    return CloseLoopWithin(loop, distance);
  loop->closed = Point2Equal(&a, &b) ? 1 : 0;
  if (loop->closed) return true;
  return CloseLoopEnds(loop, distance, &a, &b);
}

namespace {

// The stretch's edges appended to out: a piece of an edge is a trimmed copy;
// an edge run over whole is a copy too, or with take the edge itself with
// its curve (the same range set again, and the fields a copy would have).
bool StretchEdges(KernelEdge* ea, const CurveParam* a, const KernelEdge* eb, const CurveParam* b, uint32_t mark_flags,
                  bool take, bool take_first, bool take_last, KernelList* out) {
  if (!ea || !eb || !ea->loop || !out) return true;
  const KernelLoop* loop = ea->loop;
  ListNode* node = FindEdgeNode(ea);
  if (!node) return true;
  const double base = BaseTolerance();
  // On one edge with b ahead of a (or level with it) the stretch stays on it.
  bool single = false;
  if (ea == eb) {
    const double ahead = (b->t - a->t) * (ea->direction == -1 ? -1 : 1);
    if (std::fabs(b->t - a->t) <= base) return true;
    single = ahead > 0;
    // Round the loop back onto its first edge: two parts of one edge.
    if (!single) take_first = take_last = false;
  }
  bool ok = true;
  const int32_t total = ListCount(loop->edges);
  for (int32_t step = 0; node && step <= total; ++step) {
    KernelEdge* e = EdgeOf(node);
    ListNode* const after = node->next;
    const bool first = step == 0;
    const bool last = (e == eb) && (single || !first);
    if (mark_flags && (e->flags & mark_flags) && !first) ok = false;
    else {
      const double s = first ? a->t : EdgeStartParam(e).t;
      const double t = last ? b->t : EdgeEndParam(e).t;
      const double lo = s < t ? s : t, hi = s < t ? t : s;
      if (hi - lo > base) {
        KernelCurve* c = nullptr;
        KernelEdge* k = nullptr;
        const bool whole = !first && !last;
        if (e->curve && ((take && whole) || (!whole && (!first || take_first) && (!last || take_last)))) {
          c = SetCurveRangeT(e->curve, lo, hi);
          // The edge itself goes to the stretch, as its copy would, with
          // its list node (no other stretch comes by it).
          if (c && e->source && !e->borrowed) {
            k = e;
            k->loop = nullptr;
            k->paired = nullptr;
            k->index_node = nullptr;
            k->index_ordinal = 0;
            k->index_scope = 0;
            if (last) k->corner = 0;
          } else {
            e->curve = nullptr;
          }
        } else {
          c = CopyCurveBetweenT(e->curve, lo, hi);
        }
        if (k == e) {
          ListMoveNode(loop->edges, node, out, false);
        } else {
          k = c ? NewEdge(nullptr, c, e->direction) : nullptr;
          if (!k) {
            if (c) FreeCurve(c);
            return false;
          }
          k->source = e->source ? e->source : const_cast<KernelEdge*>(e);
          k->flags = e->flags;
          k->corner = last ? 0 : e->corner;
          k->extra[0] = e->extra[0];
          k->extra[1] = e->extra[1];
          if (!ListAppend(out, k)) {
            FreeEdge(k);
            return false;
          }
        }
      }
    }
    if (last) break;
    node = after ? after : (loop->closed ? ListFirst(loop->edges) : nullptr);
  }
  return ok;
}

}  // namespace

bool AppendStretchEdges(const KernelEdge* ea, const CurveParam* a, const KernelEdge* eb, const CurveParam* b,
                        uint32_t mark_flags, KernelList* out) {
  return StretchEdges(const_cast<KernelEdge*>(ea), a, eb, b, mark_flags, false, false, false, out);
}

bool TakeStretchEdges(KernelEdge* ea, const CurveParam* a, const KernelEdge* eb, const CurveParam* b, KernelList* out,
                      bool take_first, bool take_last) {
  return StretchEdges(ea, a, eb, b, 0, true, take_first, take_last, out);
}

double LoopSignedArea(const KernelLoop* loop) {
  if (!loop) return 0;
  Point2 centre;
  BoxCentre(&loop->box, &centre);
  double area = 0;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    const double a = CurveSweptArea(e->curve, &centre);
    area += e->direction == -1 ? -a : a;
  }
  return area;
}

int LoopOrientation(const KernelLoop* loop) {
  if (!loop || !loop->closed) return 2;
  const double a = LoopSignedArea(loop);
  if (std::fabs(a) <= CoarseTolerance()) return 2;
  return a < 0 ? 1 : 0;
}

namespace {

// The best candidate of a nearest-point walk: near ties (within the coarse
// tolerance) go to the foot whose offset is most nearly perpendicular to the
// loop, that is with the smallest along-component.
struct NearestCandidate {
  bool found = false;
  bool along_known = false;  // along is worked out only when a near tie needs it
  double distance = 0;
  double along = 0;
  KernelEdge* edge = nullptr;
  CurveParam param{0, 0};
  Point2 point{0, 0};
};

// The component of p - f along the edge's running tangent at q (0 where the
// tangent vanishes).
double AlongTangent(const KernelEdge* e, const CurveParam& q, const Point2& f, const Point2* p) {
  Point2 t, u;
  if (EdgeTangentAt(e, &q, &t) && VectorNormalize(&t, &u)) return std::fabs((p->x - f.x) * u.x + (p->y - f.y) * u.y);
  return 0;
}

void OfferCandidate(NearestCandidate* best, KernelEdge* e, const CurveParam& q, const Point2& f, const Point2* p) {
  const double d = Point2Distance(&f, p);
  const double tol = CoarseTolerance();
  if (best->found && d > best->distance + tol) return;
  if (best->found && d >= best->distance - tol) {
    if (!best->along_known) {
      best->along = AlongTangent(best->edge, best->param, best->point, p);
      best->along_known = true;
    }
    const double along = AlongTangent(e, q, f, p);
    if (!(along < best->along)) return;
    *best = {true, true, d, along, e, q, f};
    return;
  }
  *best = {true, false, d, 0, e, q, f};
}

// An edge's ends in its running sense, worked out once for many searches.
struct EdgeEnds {
  CurveParam start, end;
  Point2 start_point, end_point;
  bool has_start, has_end;
};

EdgeEnds EndsOf(const KernelEdge* e) {
  EdgeEnds x{EdgeStartParam(e), EdgeEndParam(e), {0, 0}, {0, 0}, false, false};
  x.has_start = EdgePointAt(e, &x.start, &x.start_point) != 0;
  x.has_end = EdgePointAt(e, &x.end, &x.end_point) != 0;
  return x;
}

// The foot inside the edge's range, if any.
void OfferFoot(NearestCandidate* best, KernelEdge* e, const Point2* p) {
  const KernelCurve* c = e->curve;
  if (c->kind == kCurveCorner) return;
  Point2 f;
  CurveParam q{0, 0};
  if (CurveNearestPointInRange(c, p, &q, &f)) {
    q.t = std::clamp(q.t, c->start.t, c->end.t);
    SetParamIndexForCurve(c, &q);
    OfferCandidate(best, e, q, f, p);
  }
}

// The edge's candidates in order: the foot inside its range, then (with
// ends) its start and its end in the loop's running sense.
void OfferEdge(NearestCandidate* best, KernelEdge* e, const Point2* p, bool include_ends) {
  const KernelCurve* c = e->curve;
  if (!c || !c->geometry) return;
  OfferFoot(best, e, p);
  if (!include_ends) return;
  const CurveParam s = EdgeStartParam(e), t = EdgeEndParam(e);
  Point2 f;
  if (EdgePointAt(e, &s, &f)) OfferCandidate(best, e, s, f, p);
  if (EdgePointAt(e, &t, &f)) OfferCandidate(best, e, t, f, p);
}

// The same with the ends taken from the record.
void OfferEdgeWithEnds(NearestCandidate* best, KernelEdge* e, const EdgeEnds& ends, const Point2* p) {
  const KernelCurve* c = e->curve;
  if (!c || !c->geometry) return;
  OfferFoot(best, e, p);
  if (ends.has_start) OfferCandidate(best, e, ends.start, ends.start_point, p);
  if (ends.has_end) OfferCandidate(best, e, ends.end, ends.end_point, p);
}

// Walks the edges in loop order; an edge whose box lies farther than the
// current best plus the coarse tolerance could only offer refused candidates.
bool NearestOverEdges(const KernelLoop* loop, const Point2* p, bool include_ends, uint32_t mask, KernelEdge** edge,
                      CurveParam* param, Point2* foot) {
  if (!loop || !p) return false;
  NearestCandidate best;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    KernelEdge* e = EdgeOf(n);
    if (!e->curve || (mask && !(e->flags & mask))) continue;
    if (best.found) {
      const double reach = best.distance + CoarseTolerance();
      if (BoxDistanceSquared(e->curve->box, p) > reach * reach) continue;
    }
    OfferEdge(&best, e, p, include_ends);
  }
  if (!best.found) return false;
  if (edge) *edge = best.edge;
  if (param) *param = best.param;
  if (foot) *foot = best.point;
  return true;
}

}  // namespace

bool NearestPointOnLoop(const KernelLoop* loop, const Point2* p, uint8_t include_ends, KernelEdge** edge,
                        CurveParam* param, Point2* foot) {
  return NearestOverEdges(loop, p, include_ends != 0, 0, edge, param, foot);
}

bool NearestPointOnMarkedEdges(const KernelLoop* loop, const Point2* p, uint32_t mask, uint8_t include_ends,
                               KernelEdge** edge, CurveParam* param, Point2* foot) {
  if (!mask) return false;
  return NearestOverEdges(loop, p, include_ends != 0, mask, edge, param, foot);
}

double DistanceToLoop(const KernelLoop* loop, const Point2* p) {
  Point2 f;
  if (!NearestPointOnLoop(loop, p, 1, nullptr, nullptr, &f)) return -1;
  return Point2Distance(&f, p);
}

ListNode* NearestLoop(const KernelList* loops, const Point2* p, uint8_t include_ends, KernelEdge** edge,
                      CurveParam* param, Point2* foot) {
  ListNode* best_node = nullptr;
  double best = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    KernelEdge* e = nullptr;
    CurveParam q;
    Point2 f;
    if (!NearestPointOnLoop(static_cast<const KernelLoop*>(n->data), p, include_ends, &e, &q, &f)) continue;
    const double d = Point2Distance(&f, p);
    if (best_node && d >= best) continue;
    best_node = n;
    best = d;
    if (edge) *edge = e;
    if (param) *param = q;
    if (foot) *foot = f;
  }
  return best_node;
}

KernelLoop* NearestLoopOfProfile(const KernelProfile* profile, const Point2* p, uint8_t include_ends,
                                 KernelEdge** edge, CurveParam* param, Point2* foot) {
  ListNode* n = NearestLoop(profile ? profile->loops : nullptr, p, include_ends, edge, param, foot);
  return n ? static_cast<KernelLoop*>(n->data) : nullptr;
}

int SideOfLoop(const KernelLoop* loop, const Point2* p, int mode) {
  if (mode == 1) return 1;
  if (mode == 2) return -1;
  if (mode != 3) return 0;
  KernelEdge* e = nullptr;
  CurveParam q;
  Point2 f, t;
  if (!NearestPointOnLoop(loop, p, 1, &e, &q, &f) || !EdgeTangentAt(e, &q, &t)) return 0;
  const double cross = (p->x - f.x) * t.y - (p->y - f.y) * t.x;
  if (std::fabs(cross) <= CoarseTolerance()) return 0;
  return cross > 0 ? 1 : -1;
}

// A bounding-box tree over the loop's edges in loop order: neighbouring
// edges of a loop lie near each other, so halving the run of edges gives
// tight boxes without any sorting. A query descends nearer child first and
// skips every box farther than the best candidate so far.
struct LoopNearestIndex {
  struct Node {
    CurveBox box;
    int32_t first = 0, last = 0;      // edges [first, last)
    int32_t left = -1, right = -1;    // children, -1 for a leaf
  };
  const KernelLoop* loop = nullptr;
  KernelArray<KernelEdge*> edges;
  KernelArray<CurveBox> boxes;  // the edges' boxes, side by side for the leaf tests
  KernelArray<EdgeEnds> ends;
  KernelArray<Node> nodes;
};

namespace {

constexpr int32_t kLeafEdges = 4;

int32_t BuildNearestNode(LoopNearestIndex* index, int32_t first, int32_t last) {
  const int32_t id = static_cast<int32_t>(index->nodes.size());
  index->nodes.push_back({});
  auto add = [](CurveBox* box, const CurveBox& b) {
    box->xmin = std::min(box->xmin, b.xmin);
    box->ymin = std::min(box->ymin, b.ymin);
    box->xmax = std::max(box->xmax, b.xmax);
    box->ymax = std::max(box->ymax, b.ymax);
  };
  // A leaf takes its edges' boxes, an inner node its children's (the same
  // box: minima and maxima are exact whatever their grouping).
  CurveBox box;
  int32_t left = -1, right = -1;
  if (last - first > kLeafEdges) {
    const int32_t mid = first + (last - first) / 2;
    left = BuildNearestNode(index, first, mid);
    right = BuildNearestNode(index, mid, last);
    box = index->nodes[static_cast<size_t>(left)].box;
    add(&box, index->nodes[static_cast<size_t>(right)].box);
  } else {
    box = index->boxes[static_cast<size_t>(first)];
    for (int32_t i = first + 1; i < last; ++i) add(&box, index->boxes[static_cast<size_t>(i)]);
  }
  LoopNearestIndex::Node& n = index->nodes[static_cast<size_t>(id)];
  n.box = box;
  n.first = first;
  n.last = last;
  n.left = left;
  n.right = right;
  return id;
}

// Nearer child first; a node is tested against the best found so far when
// its turn comes, as a recursion would (a stack in place of the calls).
void SearchNearestNode(const LoopNearestIndex* index, int32_t root, const Point2* p, NearestCandidate* best) {
  const double tol = CoarseTolerance();
  struct Pending {
    int32_t id;
    double dist;  // squared box distance, negative for the root (never pruned)
  };
  Pending stack[128];
  int32_t top = 0;
  stack[top++] = {root, -1};
  while (top > 0) {
    const Pending item = stack[--top];
    if (best->found && item.dist >= 0) {
      const double reach = best->distance + tol;
      if (item.dist > reach * reach) continue;
    }
    const LoopNearestIndex::Node& n = index->nodes[static_cast<size_t>(item.id)];
    if (n.left < 0) {
      for (int32_t i = n.first; i < n.last; ++i) {
        if (best->found) {
          const double reach = best->distance + tol;
          if (BoxDistanceSquared(index->boxes[static_cast<size_t>(i)], p) > reach * reach) continue;
        }
        OfferEdgeWithEnds(best, index->edges[static_cast<size_t>(i)], index->ends[static_cast<size_t>(i)], p);
      }
      continue;
    }
    int32_t near = n.left, far = n.right;
    double dn = BoxDistanceSquared(index->nodes[static_cast<size_t>(near)].box, p);
    double df = BoxDistanceSquared(index->nodes[static_cast<size_t>(far)].box, p);
    // Equal distances keep loop order, so exact ties go as in a walk.
    if (df < dn) {
      std::swap(near, far);
      std::swap(dn, df);
    }
    stack[top++] = {far, df};
    stack[top++] = {near, dn};
  }
}

}  // namespace

LoopNearestIndex* NewLoopNearestIndex(const KernelLoop* loop) {
  if (!loop) return nullptr;
  auto* index = new (std::nothrow) LoopNearestIndex;
  if (!index) return nullptr;
  index->loop = loop;
  const size_t count = static_cast<size_t>(ListCount(loop->edges));
  index->edges.reserve(count);
  index->boxes.reserve(count);
  index->ends.reserve(count);
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next)
    if (EdgeOf(n)->curve) {
      index->edges.push_back(EdgeOf(n));
      index->boxes.push_back(EdgeOf(n)->curve->box);
      index->ends.push_back(EndsOf(EdgeOf(n)));
    }
  if (!index->edges.empty()) {
    index->nodes.reserve(4 * index->edges.size() / kLeafEdges + 2);
    BuildNearestNode(index, 0, static_cast<int32_t>(index->edges.size()));
  }
  return index;
}

void FreeLoopNearestIndex(LoopNearestIndex* index) { delete index; }

const KernelLoop* LoopNearestIndexLoop(const LoopNearestIndex* index) { return index ? index->loop : nullptr; }

bool NearestPointOnLoopIndexed(const LoopNearestIndex* index, const Point2* p, KernelEdge** edge, CurveParam* param,
                               Point2* foot) {
  if (!index || !p || index->nodes.empty()) return false;
  NearestCandidate best;
  SearchNearestNode(index, 0, p, &best);
  if (!best.found) return false;
  if (edge) *edge = best.edge;
  if (param) *param = best.param;
  if (foot) *foot = best.point;
  return true;
}

namespace {

// The leaves of the tree whose boxes lie nearer p than r (squared r2), left
// child first, so the edges come in loop order; visit(node) answers true to
// stop the walk, and the walk answers whether it was stopped.
template <typename Visit>
[[gnu::always_inline]] inline bool WalkLeavesWithin(const LoopNearestIndex* index, const Point2* p, double r2, Visit&& visit) {
  int32_t stack[128];
  int32_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const LoopNearestIndex::Node& n = index->nodes[static_cast<size_t>(stack[--top])];
    if (!(BoxDistanceSquared(n.box, p) < r2)) continue;
    if (n.left >= 0) {
      stack[top++] = n.right;
      stack[top++] = n.left;
      continue;
    }
    if (visit(n)) return true;
  }
  return false;
}

}  // namespace

bool LoopIndexHasEndWithin(const LoopNearestIndex* index, const Point2* p, double r) {
  if (!index || !p || index->nodes.empty() || !(r > 0)) return false;
  const double r2 = r * r;
  return WalkLeavesWithin(index, p, r2, [index, p, r2](const LoopNearestIndex::Node& n) {
    for (int32_t i = n.first; i < n.last; ++i) {
      const EdgeEnds& x = index->ends[static_cast<size_t>(i)];
      if (x.has_start && Point2DistanceSquared(&x.start_point, p) < r2) return true;
      if (x.has_end && Point2DistanceSquared(&x.end_point, p) < r2) return true;
    }
    return false;
  });
}

void LoopIndexEdgesNear(const LoopNearestIndex* index, const Point2* p, double r, std::vector<int32_t>* places) {
  if (!places) return;
  places->clear();
  if (!index || !p || index->nodes.empty() || !(r > 0)) return;
  const double r2 = r * r;
  WalkLeavesWithin(index, p, r2, [index, p, r2, places](const LoopNearestIndex::Node& n) {
    for (int32_t i = n.first; i < n.last; ++i)
      if (BoxDistanceSquared(index->boxes[static_cast<size_t>(i)], p) < r2) places->push_back(i);
    return false;
  });
}

KernelEdge* LoopIndexEdge(const LoopNearestIndex* index, int32_t place) {
  if (!index || place < 0 || static_cast<size_t>(place) >= index->edges.size()) return nullptr;
  return index->edges[static_cast<size_t>(place)];
}

KernelEdge* NearestPointOnProfile(const KernelProfile* profile, const Point2* p, uint8_t include_ends, CurveParam* param,
                                  Point2* foot) {
  if (!profile) return nullptr;
  KernelEdge* best_edge = nullptr;
  double best = 0;
  for (ListNode* n = ListFirst(profile->loops); n; n = n->next) {
    KernelEdge* e = nullptr;
    CurveParam q;
    Point2 f;
    if (!NearestPointOnLoop(static_cast<const KernelLoop*>(n->data), p, include_ends, &e, &q, &f)) continue;
    const double d = Point2Distance(&f, p);
    if (!best_edge || d < best) {
      best_edge = e;
      best = d;
      if (param) *param = q;
      if (foot) *foot = f;
    }
  }
  return best_edge;
}

int ProfileCrossingParity(const KernelProfile* profile, const Point2* p) {
  auto each = [profile](auto&& fn) {
    for (ListNode* n = profile ? ListFirst(profile->loops) : nullptr; n; n = n->next)
      fn(static_cast<const KernelLoop*>(n->data));
  };
  return Parity(each, p);
}

int LoopCrossingParity(const KernelLoop* loop, const Point2* p) {
  auto each = [loop](auto&& fn) {
    if (loop) fn(loop);
  };
  return Parity(each, p);
}

int PointInProfiles(const KernelList* profiles, const Point2* p) {
  for (ListNode* n = ListFirst(profiles); n; n = n->next) {
    const int r = PointInProfile(static_cast<const KernelProfile*>(n->data), p);
    if (r == 0 || r == 2) return r;
  }
  return 1;
}

int ClassifyPointAgainstClosedLoop(const KernelLoop* loop, const Point2* p) {
  const int r = LoopCrossingParity(loop, p);
  if (r > 1) return r;
  return LoopOrientation(loop) == 1 ? 1 - r : r;
}

namespace {

// Position of a mark for ordering: its edge's index in the loop. While an
// edge table covers the whole loop (its first and last edge at their places)
// the positions come from it; otherwise a map of the loop is made.
class EdgeIndex {
 public:
  explicit EdgeIndex(const KernelLoop* loop) : loop_(loop) {
    EdgePlace first, last;
    if (TablePlace(LoopFirstEdge(loop), &first) && TablePlace(LoopLastEdge(loop), &last) && first.ordinal == 0 &&
        last.ordinal == ListCount(loop->edges) - 1)
      return;
    own_ = true;
    int32_t i = 0;
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) index_.emplace(EdgeOf(n), i++);
  }
  int32_t Of(const KernelEdge* e) const {
    if (!own_) {
      EdgePlace place;
      return e && e->loop == loop_ && TablePlace(e, &place) ? place.ordinal : -1;
    }
    auto it = index_.find(e);
    return it == index_.end() ? -1 : it->second;
  }

 private:
  const KernelLoop* loop_;
  bool own_ = false;
  std::unordered_map<const KernelEdge*, int32_t> index_;
};

// Edge positions for ordering one mark: the loop's first and last edge (all
// the edges of the short loops most marks sit on) are read from the list's
// ends, the others from an EdgeIndex made when first asked.
class MarkOrdinals {
 public:
  explicit MarkOrdinals(const KernelLoop* loop)
      : loop_(loop),
        first_(EdgeOf(ListFirst(loop->edges))),
        last_(EdgeOf(ListLast(loop->edges))),
        count_(ListCount(loop->edges)) {}
  int32_t Count() const { return count_; }
  const KernelEdge* First() const { return first_; }
  int32_t Of(const KernelEdge* e) {
    if (e == first_) return 0;
    if (e == last_) return count_ - 1;
    if (!index_) index_.emplace(loop_);
    return index_->Of(e);
  }

 private:
  const KernelLoop* loop_;
  const KernelEdge* first_;
  const KernelEdge* last_;
  int32_t count_;
  std::optional<EdgeIndex> index_;
};

bool AtEnd(const KernelEdge* e, double t) { return std::fabs(t - EdgeEndParam(e).t) <= CoarseTolerance(); }
bool AtStart(const KernelEdge* e, double t) { return std::fabs(t - EdgeStartParam(e).t) <= CoarseTolerance(); }

// Is q strictly after m along the loop?
// (s is the sense of m's edge, -1 or 1, and base the base tolerance.)
// Two marks of one edge whose parameters differ by no more than the base
// tolerance may still lie apart: a line's parameter runs from 0 to 1 over
// its whole length, so on a line 50 long 4e-6 of it is 2e-4. Such marks are
// ordered by their points along the edge's direction; marks that lie
// together keep the order they came in.
[[gnu::noinline]] bool PointAfterAlongEdge(const CrossMark* q, const CrossMark* m, double base) {
  Point2 p, v;
  if (!EdgePointTangentAt(m->edge, &m->param, &p, &v) || !VectorNormalize(&v, &v)) return false;
  return (q->x - m->x) * v.x + (q->y - m->y) * v.y > base;
}

[[gnu::always_inline]] inline bool StrictlyAfter(const CrossMark* q, int32_t iq, const CrossMark* m, int32_t im,
                                                int32_t count, double s, double base) {
  if (q->edge == m->edge) {
    const double dt = (q->param.t - m->param.t) * s;
    if (dt > base) return true;
    if (dt < -base) return false;
    return PointAfterAlongEdge(q, m, base);
  }
  const bool next = iq == im + 1 || (im == count - 1 && iq == 0 && m->edge->loop->closed);
  const bool prev = im == iq + 1 || (iq == count - 1 && im == 0 && m->edge->loop->closed);
  if (next && AtEnd(m->edge, m->param.t) && AtStart(q->edge, q->param.t)) return false;
  if (prev && AtEnd(q->edge, q->param.t) && AtStart(m->edge, m->param.t)) return false;
  return iq > im;
}

// Where a mark goes among a loop's marks: before the first of them that lies
// strictly after it (each(fn) hands fn the marks in order until fn answers
// true), found answers whether there is one; last is the last mark, null
// for none.
template <typename Each>
[[gnu::always_inline]] inline bool PlaceMarkAmong(const KernelLoop* loop, const CrossMark* mark, const CrossMark* last,
                                                  Each&& each) {
  if (!last) return false;
  MarkOrdinals ordinals(loop);
  const double s = mark->edge->direction == -1 ? -1 : 1, base = BaseTolerance();
  // Fast path: a mark on the last mark's edge at or beyond it goes to the end.
  if (last->edge == mark->edge && (mark->param.t - last->param.t) * s >= -base && last->edge != ordinals.First())
    return false;
  // Marks on the mark's own edge are ordered by their parameters: the edge
  // positions are looked up only past them.
  bool looked_up = false;
  int32_t im = 0;
  // Marks in a row often share an edge: its position is looked up once.
  const KernelEdge* seen = nullptr;
  int32_t iseen = 0;
  bool found = false;
  each([&](const CrossMark* q) {
    if (q->edge != mark->edge) {
      if (!looked_up) {
        looked_up = true;
        im = ordinals.Of(mark->edge);
      }
      if (q->edge != seen) {
        seen = q->edge;
        iseen = ordinals.Of(seen);
      }
    }
    found = StrictlyAfter(q, iseen, mark, im, ordinals.Count(), s, base);
    return found;
  });
  return found;
}

}  // namespace

ListNode* InsertMarkInOrder(KernelLoop* loop, CrossMark* mark) {
  if (!loop || !mark) return nullptr;
  if (!loop->marks && !(loop->marks = ListCreate())) return nullptr;
  ListNode* last = ListLast(loop->marks);
  ListNode* at = nullptr;
  const bool before = PlaceMarkAmong(loop, mark, last ? static_cast<const CrossMark*>(last->data) : nullptr,
                                     [&loop, &at](auto&& fn) {
                                       for (ListNode* n = ListFirst(loop->marks); n; n = n->next)
                                         if (fn(static_cast<const CrossMark*>(n->data))) {
                                           at = n;
                                           return;
                                         }
                                     });
  return before ? ListInsertBefore(loop->marks, at, mark) : ListAppend(loop->marks, mark);
}

size_t MarkPlaceInOrder(const KernelLoop* loop, const CrossMark* mark, const CrossMark* const* marks, size_t count) {
  if (!loop || !mark) return count;
  size_t at = count;
  const bool before = PlaceMarkAmong(loop, mark, count ? marks[count - 1] : nullptr, [marks, count, &at](auto&& fn) {
    for (size_t i = 0; i < count; ++i)
      if (fn(marks[i])) {
        at = i;
        return;
      }
  });
  return before ? at : count;
}

void DropLoopMarks(KernelLoop* loop) {
  if (!loop || !loop->marks) return;
  for (ListNode* n = ListFirst(loop->marks); n; n = n->next) FreeCrossMark(static_cast<CrossMark*>(n->data));
  ListDestroy(loop->marks);
  loop->marks = nullptr;
}

void RemoveMarkPair(CrossMark* mark) {
  if (!mark) return;
  CrossMark* partner = mark->partner;
  if (mark->edge && mark->edge->loop) ListRemoveData(mark->edge->loop->marks, mark);
  FreeCrossMark(mark);
  if (partner) {
    if (partner->edge && partner->edge->loop) ListRemoveData(partner->edge->loop->marks, partner);
    FreeCrossMark(partner);
  }
}

CrossMark* NextMarkAlongLoop(const CrossMark* mark) {
  if (!mark || !mark->edge || !mark->edge->loop) return nullptr;
  const KernelLoop* loop = mark->edge->loop;
  const ListNode* n = ListFind(loop->marks, mark);
  if (!n) return nullptr;
  if (n->next) return static_cast<CrossMark*>(n->next->data);
  return loop->closed ? static_cast<CrossMark*>(ListFirstData(loop->marks)) : nullptr;
}

DistanceEntry* LookupDistance(const KernelList* entries, const void* key, double d, double* out) {
  for (ListNode* n = ListFirst(entries); n; n = n->next) {
    auto* e = static_cast<DistanceEntry*>(n->data);
    if (e->key != key) continue;
    if (out) *out = std::fabs(d) <= CoarseTolerance() ? e->distance : std::copysign(std::fabs(e->distance), d);
    return e;
  }
  if (out) *out = d;
  return nullptr;
}

DistanceEntry* LookupEdgeDistance(const OffsetTable* table, const void* edge, double d, double* out) {
  if (!table) {
    if (out) *out = d;
    return nullptr;
  }
  return LookupDistance(table->entries, edge, d, out);
}

ListNode* RecordDistance(void* key, const Point2* point, double distance, KernelList* entries) {
  if (!entries) return nullptr;
  auto* e = static_cast<DistanceEntry*>(KernelAlloc(sizeof(DistanceEntry)));
  if (!e) return nullptr;
  e->key = key;
  e->point = point ? *point : Point2{0, 0};
  e->has_point = point ? 1 : 0;
  e->distance = distance;
  ListNode* n = ListAppend(entries, e);
  if (!n) KernelFree(e);
  return n;
}

void FreeDistanceEntry(void* entry) { KernelFree(entry); }

int ExpandCornerOffset(const KernelCurve* c, const OffsetTable* table, int status, KernelList* curves) {
  if (!status || !c || c->kind != kCurveCorner || !table || !table->corner_mode) return status;
  ListNode* first = ListFirst(curves);
  if (!first) return status;
  auto* arc = static_cast<KernelCurve*>(first->data);
  Point2 pts[4];
  const int n = ArcCornerPoints(arc, table->corner_mode == 1 ? 3 : 4, pts);
  if (n < 2) return status;
  KernelCurve* lines[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i + 1 < n; ++i) {
    lines[i] = NewLineCurve(&pts[i], &pts[i + 1]);
    if (!lines[i]) {
      for (int k = 0; k < i; ++k) FreeCurve(lines[k]);
      return status;
    }
  }
  FreeCurve(arc);
  first->data = lines[0];
  ListNode* at = first;
  for (int i = 1; i + 1 < n; ++i) {
    ListNode* k = ListInsertAfter(curves, at, lines[i]);
    if (!k) {
      FreeCurve(lines[i]);
      continue;
    }
    at = k;
  }
  return 1;
}

}  // namespace kernel
