#include "kernel/loop/offset_trim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/loop/cross_marks.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/loop_crossing.h"
#include "kernel/loop/loop_pieces.h"
#include "kernel/loop/mark_sides.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

CrossMark* MarkOf(const ListNode* n) { return n ? static_cast<CrossMark*>(n->data) : nullptr; }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

bool IsCap(const KernelEdge* e) { return e && (e->flags & kEdgeFirstCap); }

// The edge a raw offset edge stems from, for the per-edge distance lookup.
const void* DistanceKey(const KernelEdge* e) { return e; }

// While a trimming runs, the nearest-point searches on its source loop go
// through a box tree over it, built at the first search (a trimming whose
// raw loops meet nowhere asks nothing).
struct SourceIndex {
  const KernelLoop* source;
  LoopNearestIndex* index;
};
SourceIndex* g_source_index = nullptr;

struct ScopedSourceIndex {
  explicit ScopedSourceIndex(const KernelLoop* source) : previous(g_source_index), own{source, nullptr} {
    g_source_index = &own;
  }
  ~ScopedSourceIndex() {
    g_source_index = previous;
    FreeLoopNearestIndex(own.index);
  }
  SourceIndex* previous;
  SourceIndex own;
};

// The tree over the source when a trimming over it runs, else null.
const LoopNearestIndex* SourceIndexOf(const KernelLoop* source) {
  SourceIndex* s = g_source_index;
  if (!s || s->source != source) return nullptr;
  if (!s->index) s->index = NewLoopNearestIndex(source);
  return s->index;
}

// With a corner mode the offset turns a convex vertex of the source by the
// corner lines of its arc, which lie farther than the distance: x is on the
// offset when it lies on the corner lines the offset makes at the joint
// between e and f (distance de).
bool OnCornerLines(const KernelEdge* e, const KernelEdge* f, double de, const OffsetTable* table, const Point2* x) {
  Point2 v, tin, tout;
  if (!e || !f || !EdgeEndPoint(e, &v) || !EdgeEndTangent(e, &tin) || !EdgeStartTangent(f, &tout)) return false;
  if (!VectorNormalize(&tin, &tin) || !VectorNormalize(&tout, &tout)) return false;
  // Only a left turn gets a corner on the right-hand offset.
  if (tin.x * tout.y - tin.y * tout.x <= BaseTolerance()) return false;
  KernelCurve* corner = NewCornerCurve(&v, &tin, &tout);
  KernelList* lines = corner ? ListCreate() : nullptr;
  bool on = false;
  if (lines) {
    ExpandCornerOffset(corner, table, OffsetCurveToList(corner, de, lines), lines);
    for (ListNode* n = ListFirst(lines); n && !on; n = n->next) {
      const auto* c = static_cast<const KernelCurve*>(n->data);
      CurveParam q;
      Point2 foot;
      on = c->kind == kCurveLine && CurveNearestPointInRange(c, x, &q, &foot) &&
           Point2Distance(&foot, x) <= BaseTolerance();
    }
    ListDestroyWith(lines, FreeCurveData);
  }
  if (corner) FreeCurve(corner);
  return on;
}

// Where the distance changes between two edges that run on in one
// direction (no corner), the offset of their shared vertex v is a step
// along the common normal; x is on the offset when it lies at the
// neighbour's own distance on that normal (the nearest-point search may
// have named either edge there).
bool OnNeighbourRunningOn(const KernelEdge* e, bool at_end, double d, const OffsetTable* table, const Point2* x,
                          const Point2* v, double tol) {
  const KernelEdge* f = at_end ? NextEdge(e) : PrevEdge(e);
  if (!f || f == e || !f->curve) return false;
  double df = d;
  const bool f_over = LookupDistance(table->entries, DistanceKey(f), d, &df) != nullptr;
  if (!f_over && !LookupDistance(table->entries, DistanceKey(e), d, nullptr)) return false;
  Point2 t;
  if (!(at_end ? EdgeStartTangent(f, &t) : EdgeEndTangent(f, &t)) || !VectorNormalize(&t, &t)) return false;
  Point2 u;
  if (!(at_end ? EdgeEndTangent(e, &u) : EdgeStartTangent(e, &u)) || !VectorNormalize(&u, &u)) return false;
  if (std::fabs(t.x * u.y - t.y * u.x) > BaseTolerance() || t.x * u.x + t.y * u.y <= 0) return false;
  const Point2 target{v->x + df * t.y, v->y - df * t.x};
  return std::fabs(x->x - target.x) <= tol && std::fabs(x->y - target.y) <= tol;
}

}  // namespace

int PointOnOffset(const KernelLoop* source, double d, const OffsetTable* table, const Point2* x) {
  KernelEdge* e = nullptr;
  CurveParam q;
  Point2 n;
  const LoopNearestIndex* index = SourceIndexOf(source);
  const bool found = index ? NearestPointOnLoopIndexed(index, x, &e, &q, &n) : NearestPointOnLoop(source, x, 1, &e, &q, &n);
  if (!found) return 1;
  Point2 p, v;
  if (!EdgePointTangentAt(e, &q, &p, &v) || !VectorNormalize(&v, &v)) return 1;
  double de = d;
  if (table) LookupDistance(table->entries, DistanceKey(e), d, &de);
  const Point2 target{n.x + de * v.y, n.y - de * v.x};
  // The point and its target carry the round-off of the curves they were
  // worked out from: in a drawing 1e7 wide that lies above the tolerances,
  // and no stretch of the offset would be found on it.
  const CurveBox& b = source->box;
  const double size = std::max({std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin), std::fabs(b.ymax),
                                std::fabs(x->x), std::fabs(x->y), std::fabs(de)});
  const double slack = 16 * std::numeric_limits<double>::epsilon() * size;
  const double coarse = CoarseTolerance(), near = std::max(coarse, slack);
  if (std::fabs(x->x - target.x) <= near && std::fabs(x->y - target.y) <= near) return 1;
  if (std::fabs(q.t - e->curve->start.t) > coarse && std::fabs(q.t - e->curve->end.t) > coarse) return 0;
  if (std::fabs(std::fabs(de) - Point2Distance(x, &n)) <= std::max(BaseTolerance(), slack)) return 1;
  if (!table) return 0;
  const bool at_end = std::fabs(q.t - EdgeEndParam(e).t) <= coarse;
  if (OnNeighbourRunningOn(e, at_end, d, table, x, &n, std::max(coarse, slack))) return 1;
  // At a vertex the nearest-point search names either of its two edges;
  // the offset lies there at the other's distance as well.
  if (const KernelEdge* f = at_end ? NextEdge(e) : PrevEdge(e); f && f != e) {
    double df = d;
    LookupDistance(table->entries, DistanceKey(f), d, &df);
    if (std::fabs(df - de) > coarse && std::fabs(std::fabs(df) - Point2Distance(x, &n)) <= std::max(BaseTolerance(), slack))
      return 1;
  }
  if (table->corner_mode == 0) return 0;
  return at_end ? OnCornerLines(e, NextEdge(e), de, table, x) : OnCornerLines(PrevEdge(e), e, de, table, x);
}

int OffsetBeforeTest(const ListNode* node, KernelLoop* source, double d, const OffsetTable* table) {
  const CrossMark* m = MarkOf(node);
  if (!m) return 3;
  if (m->flags & kMarkBeforeLeft) return 0;
  if (m->flags & kMarkBeforeRight) return 1;
  const KernelEdge* e = m->edge;
  if (IsCap(e)) return 1;
  const double coarse = CoarseTolerance();
  const bool at_start = std::fabs(m->param.t - EdgeStartParam(e).t) <= coarse;
  if (at_start) {
    const KernelEdge* p = PrevEdge(e);
    if (p && IsCap(p)) return 1;
  } else if (std::fabs(m->param.t - EdgeEndParam(e).t) <= coarse) {
    const KernelEdge* nx = NextEdge(e);
    if (nx && IsCap(nx)) return 1;
  }
  Point2 x;
  if (!ProbeBeforeMark(node, &x)) return 3;
  return PointOnOffset(source, d, table, &x);
}

int OffsetBeforeClass(ListNode* node, KernelLoop* source, double d, const OffsetTable* table) {
  const int r = OffsetBeforeTest(node, source, d, table);
  if (r == 0) SetMarkClass(MarkOf(node), kMarkBeforeLeft, 0);
  else if (r == 1) SetMarkClass(MarkOf(node), kMarkBeforeRight, 0);
  return r;
}

int OffsetAfterClass(ListNode* node, KernelLoop* source, double d, const OffsetTable* table) {
  CrossMark* m = MarkOf(node);
  if (!m) return 3;
  int r;
  if (m->flags & kMarkAfterLeft) {
    r = 0;
  } else if (m->flags & kMarkAfterRight) {
    r = 1;
  } else {
    Point2 x;
    r = ProbeAfterMark(node, &x) ? PointOnOffset(source, d, table, &x) : 3;
  }
  if (r == 0) SetMarkClass(m, kMarkAfterLeft, 0);
  else if (r == 1) SetMarkClass(m, kMarkAfterRight, 0);
  return r;
}

namespace {

// ClassifyOffsetMark for a mark whose crossing's sense has classed both of
// its sides (the usual case): the classes stand, only the unclassified bit
// goes, and the mark is discarded when both sides agree. False (nothing
// done) for any other mark.
inline bool KeepCrossingClasses(CrossMark* m) {
  const uint32_t f = m->flags;
  if ((f & (kMarkDiscard | kMarkShared)) || !(f & (kMarkBeforeLeft | kMarkBeforeRight)) ||
      !(f & (kMarkAfterLeft | kMarkAfterRight)))
    return false;
  // A closed loop's only mark goes whatever its classes.
  const KernelLoop* loop = m->edge ? m->edge->loop : nullptr;
  if (loop && loop->closed && ListCount(loop->marks) == 1) return false;
  m->flags = f & ~kMarkUnclassified;
  if (((f & kMarkBeforeLeft) != 0) == ((f & kMarkAfterLeft) != 0)) DiscardMark(m, 1);
  return true;
}

}  // namespace

void ClassifyOffsetMark(ListNode* node, KernelLoop* source, double d, const OffsetTable* table) {
  CrossMark* m = MarkOf(node);
  if (!m || (m->flags & kMarkDiscard)) return;
  if (KeepCrossingClasses(m)) return;
  if (m->flags & (kMarkAfterSame | kMarkBeforeSame)) {
    if (m->partner) m->partner->flags = (m->flags & kMarkAfterSame) ? kMarkAfterOpposite : kMarkBeforeOpposite;
    return;
  }
  if (m->flags & kMarkAfterOpposite) {
    OffsetBeforeClass(node, source, d, table);
    return;
  }
  if (m->flags & kMarkBeforeOpposite) {
    OffsetAfterClass(node, source, d, table);
    return;
  }
  const KernelLoop* loop = m->edge ? m->edge->loop : nullptr;
  if (loop && loop->closed && ListCount(loop->marks) == 1) {
    DiscardMark(m, 1);
    return;
  }
  const int a = OffsetBeforeClass(node, source, d, table);
  const int b = OffsetAfterClass(node, source, d, table);
  if ((a == 0 && b == 0) || (a == 1 && b == 1)) DiscardMark(m, 1);
}

void ClassifyOffsetMarks(KernelLoop* source, KernelLoop* loop, double d, const OffsetTable* table) {
  if (!loop || !loop->marks) return;
  for (ListNode* n = ListFirst(loop->marks); n; n = n->next) {
    CrossMark* m = MarkOf(n);
    if (!m || !KeepCrossingClasses(m)) ClassifyOffsetMark(n, source, d, table);
  }
}

namespace {

// End marks whose on-offset test waits until a stretch rule asks for it
// (pieces of the offset only need it where the neighbouring mark keeps the
// stretch); resolved they get the bits the test would have given them.
constexpr uint32_t kStartUntested = 1u << 16;
constexpr uint32_t kEndUntested = 1u << 17;
// A held end mark whose point is not worked out yet: it is its edge's
// point at the mark's parameter (the edge's end parameter).
constexpr uint32_t kPointPending = 1u << 18;

// The edge's point at its start (end) into *p, or, for a null p, only
// whether it can be worked out: a line or an arc always gives its points,
// so the point of a held end mark waits until its test asks for it.
bool EdgeEndsPoint(const KernelEdge* e, bool at_end, Point2* p) {
  if (!p) {
    const KernelCurve* c = e ? e->curve : nullptr;
    if (c && c->geometry && (c->kind == kCurveLine || c->kind == kCurveArc)) return true;
    Point2 scratch;
    return at_end ? EdgeEndPoint(e, &scratch) : EdgeStartPoint(e, &scratch);
  }
  return at_end ? EdgeEndPoint(e, p) : EdgeStartPoint(e, p);
}

// What the start mark of a loop whose first mark is f (null for none) comes
// to: nothing when f lies at the start of the first edge (not a cap) or is
// moved there from the end of the edge before; else a new mark at *e, *q,
// *p (answered true; p may be null, see EdgeEndsPoint).
bool LoopStartMark(const KernelLoop* loop, CrossMark* f, KernelEdge** e, CurveParam* q, Point2* p) {
  KernelEdge* first = FirstEdgeWithout(loop, kEdgeFirstCap);
  if (!first) return false;
  const double base = BaseTolerance();
  if (f && f->edge == first && std::fabs(f->param.t - EdgeStartParam(first).t) <= base) return false;
  // The edge before is looked up only for a mark that may lie at its end.
  const KernelEdge* before = f && f->edge != first ? PrevEdge(first) : nullptr;
  if (f && before && f->edge == before && std::fabs(f->param.t - EdgeEndParam(before).t) <= base) {
    f->edge = first;
    f->param.t = EdgeStartParam(first).t;
    return false;
  }
  if (!EdgeEndsPoint(first, false, p)) return false;
  *e = first;
  *q = EdgeStartParam(first);
  return true;
}

// The same for the end mark, l the loop's last mark.
bool LoopEndMark(const KernelLoop* loop, CrossMark* l, KernelEdge** e, CurveParam* q, Point2* p) {
  KernelEdge* last = LastEdgeWithout(loop, kEdgeFirstCap);
  if (!last) return false;
  const double base = BaseTolerance();
  if (l && l->edge == last && std::fabs(l->param.t - EdgeEndParam(last).t) <= base) return false;
  const KernelEdge* after = l && l->edge != last ? NextEdge(last) : nullptr;
  if (l && after && l->edge == after && std::fabs(l->param.t - EdgeStartParam(after).t) <= base) {
    l->edge = last;
    l->param.t = EdgeEndParam(last).t;
    return false;
  }
  if (!EdgeEndsPoint(last, true, p)) return false;
  *e = last;
  *q = EdgeEndParam(last);
  return true;
}

void MarkLoopStart(KernelLoop* source, double d, const OffsetTable* table, KernelLoop* loop, bool defer) {
  KernelEdge* e = nullptr;
  CurveParam q;
  Point2 p;
  if (!LoopStartMark(loop, loop->marks ? MarkOf(ListFirst(loop->marks)) : nullptr, &e, &q, &p)) return;
  if (defer) {
    if (CrossMark* m = AddCrossMark(e, &q, nullptr, nullptr, 0, &p)) m->flags = kStartUntested;
    return;
  }
  AddCrossMark(e, &q, nullptr, nullptr, PointOnOffset(source, d, table, &p) == 1 ? 16 : 8, &p);
}

void MarkLoopEnd(KernelLoop* source, double d, const OffsetTable* table, KernelLoop* loop, bool defer) {
  KernelEdge* e = nullptr;
  CurveParam q;
  Point2 p;
  if (!LoopEndMark(loop, loop->marks ? MarkOf(ListLast(loop->marks)) : nullptr, &e, &q, &p)) return;
  if (defer) {
    if (CrossMark* m = AddCrossMark(e, &q, nullptr, nullptr, 0, &p)) m->flags = kEndUntested;
    return;
  }
  AddCrossMark(e, &q, nullptr, nullptr, PointOnOffset(source, d, table, &p) == 1 ? 4 : 2, &p);
}

// The trimming; with defer the end marks wait for their test. The loops
// whose entry in skip (null for none) is set are left without marks.
void TrimLoops(KernelLoop* source, double d, const OffsetTable* table, KernelList* loops, bool defer,
               const uint8_t* skip = nullptr) {
  CrossLoopListSkipping(loops, 1, source && source->closed ? 1 : 0, skip);
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    // Each pass that reports a change removes marks, so this ends.
    while (!DropMarksNearJoints(LoopOf(n))) {
    }
  }
  size_t i = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next, ++i) {
    if (skip && skip[i]) continue;
    ClassifyOffsetMarks(source, LoopOf(n), d, table);
    MarkLoopStart(source, d, table, LoopOf(n), defer);
    MarkLoopEnd(source, d, table, LoopOf(n), defer);
  }
  for (ListNode* n = ListFirst(loops); n; n = n->next) PurgeDiscardedMarks(LoopOf(n), 0);
}

// The raw loops that lie wholly nearer the source than the distance: a
// point of the source within r of the middle of a loop's box is within
// r + half its diagonal of every point of the loop (r is found through the
// end points of the source's edges), so no point of the loop is on the
// offset (the on-offset test asks for the distance within far less than
// the margin), and no stretch of it is kept. Where such a loop
// crosses another, the other is off the offset on both sides of the
// crossing too (every point there is nearer the source than the distance),
// so the crossing splits no stretch that is kept: the loop is crossed with
// none. Only for a closed source (the caps of an open one count as on the
// offset wherever they lie), one distance throughout (per-edge distances
// reach farther) and open raw loops (a closed one with a single crossing
// loses it, and one crossing fewer would change that). The flags go to
// skip, one per loop; false when no loop qualifies.
bool LoopsNearerThanDistance(const KernelLoop* source, double d, const OffsetTable* table, const KernelList* loops,
                             KernelArray<uint8_t>* skip) {
  if (!source || !source->closed || (table && ListCount(table->entries) > 0) || ListCount(loops) < 2) return false;
  const CurveBox& b = source->box;
  const double dist = std::fabs(d);
  const double size = std::max({std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin), std::fabs(b.ymax)}) + dist;
  const double near = std::max(CoarseTolerance(), 16 * std::numeric_limits<double>::epsilon() * size);
  const double reach = dist - 100 * near;
  if (!(reach > 0)) return false;
  for (ListNode* n = ListFirst(loops); n; n = n->next)
    if (LoopOf(n)->closed) return false;
  skip->assign(static_cast<size_t>(ListCount(loops)), 0);
  const LoopNearestIndex* index = nullptr;
  bool any = false;
  size_t i = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next, ++i) {
    const KernelLoop* l = LoopOf(n);
    if (ListCount(l->edges) == 0) continue;
    const CurveBox& box = l->box;
    const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
    if (!(w >= 0 && h >= 0) || !std::isfinite(w) || !std::isfinite(h)) continue;
    // Only loops small beside the distance are tried (and the tree over
    // the source built for them): a loop as wide as the distance is seldom
    // that near the source, and the test costs a search.
    const double half = 0.5 * std::hypot(w, h);
    if (!(half < 0.25 * reach)) continue;
    if (!index && !(index = SourceIndexOf(source))) return false;
    // An edge end of the source within reach - half of the box's middle.
    const Point2 c{box.xmin + 0.5 * w, box.ymin + 0.5 * h};
    if (LoopIndexHasEndWithin(index, &c, reach - half)) {
      (*skip)[i] = 1;
      any = true;
    }
  }
  return any;
}

// The offset the waiting tests are made against, while pieces are collected.
struct PendingTests {
  const KernelLoop* source;
  double d;
  const OffsetTable* table;
};
const PendingTests* g_pending = nullptr;

// A waiting end mark gets the bits its test gives (those of the mark kinds
// 16 or 8 at a start, 4 or 2 at an end).
[[gnu::noinline]] void ResolveMark(CrossMark* m) {
  if (!(m->flags & (kStartUntested | kEndUntested)) || !g_pending) return;
  if (m->flags & kPointPending) {
    Point2 x;
    EdgePointAt(m->edge, &m->param, &x);
    m->x = x.x;
    m->y = x.y;
    m->flags &= ~kPointPending;
  }
  const Point2 p{m->x, m->y};
  const bool on = PointOnOffset(g_pending->source, g_pending->d, g_pending->table, &p) == 1;
  const bool start = (m->flags & kStartUntested) != 0;
  m->flags = (start == on) ? (kMarkBeforeLeft | kMarkAfterRight) : (kMarkBeforeRight | kMarkAfterLeft);
}

// The trimmed stretches of the raw offsets: from a mark whose stretch after
// lies on the offset to the next mark whose stretch before does.
[[gnu::always_inline]] inline bool KeepTrimmedStretch(const CrossMark* a, const CrossMark* b) {
  if (a->edge == b->edge && std::fabs(a->param.t - b->param.t) <= BaseTolerance()) return false;
  // A mark that has its bits decides first, so that a waiting test is made
  // only when the answer turns on it.
  constexpr uint32_t kUntested = kStartUntested | kEndUntested;
  if (!(a->flags & kUntested) && !(a->flags & kMarkAfterRight)) return false;
  if (!(b->flags & kUntested) && !(b->flags & kMarkBeforeRight)) return false;
  ResolveMark(const_cast<CrossMark*>(a));
  if (!(a->flags & kMarkAfterRight)) return false;
  ResolveMark(const_cast<CrossMark*>(b));
  return (b->flags & kMarkBeforeRight) != 0;
}

// Room for end marks held instead of made, left unwritten until they are.
struct HeldEnds {
  explicit HeldEnds(size_t n) : count(n), marks(KernelArrayAllocator<CrossMark>().allocate(n)) {}
  ~HeldEnds() { KernelArrayAllocator<CrossMark>().deallocate(marks, count); }
  HeldEnds(const HeldEnds&) = delete;
  HeldEnds& operator=(const HeldEnds&) = delete;
  size_t count;
  CrossMark* marks;
};

// MarkPlaceInOrder(loop, m, marks, count) where the answer lies among marks
// on m's own edge (a loop's end marks nearly always): the last mark sends m
// to the end when it lies on m's edge, not the loop's first, and m is not
// before it; else m goes before the first mark beyond it by more than the
// tolerance, found before any mark on another edge (those need the edges'
// places: the full walk answers then).
size_t PlaceAmongOwnEdge(const KernelLoop* loop, const CrossMark* m, CrossMark* const* marks, size_t count) {
  if (count == 0) return count;
  const double base = BaseTolerance();
  const double s = m->edge->direction == -1 ? -1 : 1;
  const CrossMark* last = marks[count - 1];
  if (last->edge == m->edge && (m->param.t - last->param.t) * s >= -base && last->edge != ListFirstData(loop->edges))
    return count;
  for (size_t i = 0; i < count; ++i) {
    const CrossMark* q = marks[i];
    if (q->edge != m->edge) return MarkPlaceInOrder(loop, m, marks, count);
    if ((q->param.t - m->param.t) * s > base) return i;
  }
  return count;
}

// MarkLoopStart and MarkLoopEnd with defer for a loop whose marks in order
// are marks[from, end): the end marks are not made but held in *start and
// *end and placed among the marks as InsertMarkInOrder would.
void HoldLoopEnds(KernelLoop* loop, KernelArray<CrossMark*>* marks, size_t from, CrossMark* start, CrossMark* end) {
  auto place = [loop, marks, from](CrossMark* m) {
    const size_t at = PlaceAmongOwnEdge(loop, m, marks->data() + from, marks->size() - from);
    marks->insert(marks->begin() + static_cast<std::ptrdiff_t>(from + at), m);
  };
  KernelEdge* e = nullptr;
  CurveParam q;
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  if (LoopStartMark(loop, marks->size() > from ? (*marks)[from] : nullptr, &e, &q, nullptr)) {
    *start = CrossMark{kNan, kNan, nullptr, e, q, kStartUntested | kPointPending, -1};
    place(start);
  }
  if (LoopEndMark(loop, marks->size() > from ? marks->back() : nullptr, &e, &q, nullptr)) {
    *end = CrossMark{kNan, kNan, nullptr, e, q, kEndUntested | kPointPending, -1};
    place(end);
  }
}

// The marks[0, count) that PurgeDiscardedMarks(loop, 0) run twice (after
// the trimming and before the pieces are collected) leaves, moved to the
// front in order; answers how many. A discarded mark goes, unlinked from
// its partner, but the mark after one whose partner it is is passed over
// in that run. partner and alive are scratch.
size_t KeepPurged(CrossMark** marks, size_t count, KernelArray<CrossMark*>* partner, KernelArray<uint8_t>* alive) {
  bool any = false;
  for (size_t i = 0; i < count && !any; ++i) any = (marks[i]->flags & kMarkDiscard) != 0;
  if (!any) return count;
  partner->resize(count);
  alive->assign(count, 1);
  for (size_t i = 0; i < count; ++i) (*partner)[i] = marks[i]->partner;
  auto next_alive = [alive, count](size_t i) {
    while (i < count && !(*alive)[i]) ++i;
    return i;
  };
  for (int run = 0; run < 2; ++run) {
    size_t i = next_alive(0);
    while (i < count) {
      size_t next = next_alive(i + 1);
      if (next < count && (*partner)[i] == marks[next]) next = next_alive(next + 1);
      if (marks[i]->flags & kMarkDiscard) {
        (*alive)[i] = 0;
        if (const CrossMark* other = (*partner)[i]) {
          for (size_t k = 0; k < count; ++k)
            if (marks[k] == other) (*partner)[k] = nullptr;
        }
        (*partner)[i] = nullptr;
      }
      i = next;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i)
    if ((*alive)[i]) marks[kept++] = marks[i];
  return kept;
}

// The kept stretches between the marks[0, count) of one raw loop, appended
// to pieces: each takes the curve of its first (last) edge when no other
// stretch of the loop starts or ends there (an edge belongs to one loop).
void CollectHeldPieces(CrossMark* const* marks, size_t count, KernelArray<TakenPiece>* pieces) {
  const size_t first = pieces->size();
  for (size_t i = 0; i + 1 < count; ++i)
    if (KeepTrimmedStretch(marks[i], marks[i + 1])) pieces->push_back({LoopPieceOf(marks[i], marks[i + 1]), true, true});
  for (size_t i = first; i < pieces->size(); ++i) {
    TakenPiece& a = (*pieces)[i];
    for (size_t k = first; k < pieces->size(); ++k) {
      if (k == i) continue;
      const LoopPiece& b = (*pieces)[k].piece;
      if (a.piece.start_edge == b.start_edge || a.piece.start_edge == b.end_edge) a.take_first = false;
      if (a.piece.end_edge == b.start_edge || a.piece.end_edge == b.end_edge) a.take_last = false;
    }
  }
}

// A self-crossing whose two passes follow each other along the loop, each
// within the coarse tolerance of its edge's end, with no more than a few
// coarse tolerances of loop between them, is no crossing: two nearly
// parallel offset lines, each run past its end by less than the tolerance,
// meet across the short corner arc that joins them (an arc whose tangents
// meet within the tolerance of its ends is at most about two tolerances
// long). The sides its sense would give are noise (a line turning by a few
// millionths of a radian), and trusting them threw away the whole offset.
// Both marks go. True when nothing was dropped.
bool DropSelfTouchesAcrossShortStretches(KernelLoop* loop) {
  if (!loop || !loop->marks) return true;
  const double c = CoarseTolerance();
  bool none = true;
  for (ListNode* n = ListFirst(loop->marks); n && n->next; n = n->next) {
    CrossMark* a = MarkOf(n);
    const CrossMark* b = MarkOf(n->next);
    if (!a || !b || a->partner != b || a->edge == b->edge || (a->flags & kMarkDiscard)) continue;
    if (!(std::fabs(a->x - b->x) <= c && std::fabs(a->y - b->y) <= c)) continue;
    Point2 end, start;
    if (!EdgeEndPoint(a->edge, &end) || !EdgeStartPoint(b->edge, &start)) continue;
    const Point2 pa{a->x, a->y}, pb{b->x, b->y};
    if (Point2Distance(&pa, &end) > c || Point2Distance(&pb, &start) > c) continue;
    double between = 0;
    const KernelEdge* e = NextEdge(a->edge);
    for (int guard = ListCount(loop->edges); e && e != b->edge && guard > 0 && between <= 3 * c; --guard) {
      between += CurveLength(e->curve);
      e = NextEdge(e);
    }
    if (e != b->edge || between > 3 * c) continue;
    DiscardMark(a, 1);
    none = false;
  }
  if (!none) PurgeDiscardedMarks(loop, 0);
  return none;
}

}  // namespace

void TrimOffsetLoopsForAssembly(KernelLoop* source, double d, const OffsetTable* table, KernelList* loops,
                                KernelArray<TakenPiece>* pieces, KernelList* whole, KernelList* nearer) {
  const size_t count = static_cast<size_t>(ListCount(loops));
  // The loops left with fewer than two marks, in order.
  KernelArray<const KernelLoop*> uncut;
  {
    const ScopedSourceIndex index(source);
    KernelArray<uint8_t> skip;
    const bool skipping = nearer && LoopsNearerThanDistance(source, d, table, loops, &skip);
    CrossLoopListSkipping(loops, 1, source && source->closed ? 1 : 0, skipping ? skip.data() : nullptr);
    for (ListNode* n = ListFirst(loops); n; n = n->next) {
      // Each pass that reports a change removes marks, so this ends.
      while (!DropMarksNearJoints(LoopOf(n))) {
      }
      DropSelfTouchesAcrossShortStretches(LoopOf(n));
    }
    // Every loop's marks, loop after loop (loop i's from from[i]); the end
    // marks are held in ends (2i and 2i + 1), written only when made.
    KernelArray<CrossMark*> marks;
    KernelArray<size_t> from(count + 1, 0);
    const HeldEnds ends(2 * count);
    size_t i = 0;
    for (ListNode* n = ListFirst(loops); n; n = n->next, ++i) {
      from[i] = marks.size();
      if (skipping && skip[i]) continue;
      KernelLoop* loop = LoopOf(n);
      ClassifyOffsetMarks(source, loop, d, table);
      for (ListNode* m = ListFirst(loop->marks); m; m = m->next) marks.push_back(MarkOf(m));
      HoldLoopEnds(loop, &marks, from[i], &ends.marks[2 * i], &ends.marks[2 * i + 1]);
    }
    from[count] = marks.size();
    const PendingTests pending{source, d, table};
    const PendingTests* previous = g_pending;
    g_pending = &pending;
    KernelArray<CrossMark*> partner;
    KernelArray<uint8_t> alive;
    i = 0;
    for (ListNode* n = ListFirst(loops); n; ++i) {
      ListNode* next = n->next;
      if (skipping && skip[i]) {
        if (ListAppend(nearer, n->data)) ListRemoveNode(loops, n);
      } else {
        const size_t kept = KeepPurged(marks.data() + from[i], from[i + 1] - from[i], &partner, &alive);
        CollectHeldPieces(marks.data() + from[i], kept, pieces);
        if (kept < 2) uncut.push_back(LoopOf(n));
      }
      n = next;
    }
    g_pending = previous;
  }
  // A raw loop that no mark cuts is kept whole when it lies on the offset
  // (tested as after a trimming, without the tree over the source).
  if (!whole) return;
  size_t k = 0;
  for (ListNode* n = ListFirst(loops); n && k < uncut.size();) {
    ListNode* next = n->next;
    KernelLoop* l = LoopOf(n);
    Point2 s;
    if (l == uncut[k]) {
      ++k;
      if (LoopStartPoint(l, &s) && PointOnOffset(source, d, table, &s) == 1) {
        DropLoopMarks(l);
        if (ListAppend(whole, l)) ListRemoveNode(loops, n);
      }
    }
    n = next;
  }
}

void MarkOffsetLoopStart(KernelLoop* source, double d, const OffsetTable* table, KernelLoop* loop) {
  MarkLoopStart(source, d, table, loop, false);
}

void MarkOffsetLoopEnd(KernelLoop* source, double d, const OffsetTable* table, KernelLoop* loop) {
  MarkLoopEnd(source, d, table, loop, false);
}

void MarkOffsetLoopEnds(KernelLoop* source, double d, const OffsetTable* table, KernelLoop* loop) {
  MarkOffsetLoopStart(source, d, table, loop);
  MarkOffsetLoopEnd(source, d, table, loop);
}

void TrimOffsetLoops(KernelLoop* source, double d, const OffsetTable* table, KernelList* loops) {
  const ScopedSourceIndex index(source);
  const ScopedEdgeIndex edges(loops);
  TrimLoops(source, d, table, loops, false);
}

void TrimOffsetLoopsToPieces(KernelLoop* source, double d, const OffsetTable* table, KernelList* loops,
                             KernelList* pieces, KernelList* nearer) {
  const ScopedSourceIndex index(source);
  KernelArray<uint8_t> skip;
  const bool skipping = nearer && LoopsNearerThanDistance(source, d, table, loops, &skip);
  TrimLoops(source, d, table, loops, true, skipping ? skip.data() : nullptr);
  const PendingTests pending{source, d, table};
  const PendingTests* previous = g_pending;
  g_pending = &pending;
  CollectPiecesOfList(loops, KeepTrimmedStretch, pieces);
  // Marks no stretch asked about keep waiting: they are freed with the raw
  // loops, or dropped from a loop kept whole.
  g_pending = previous;
  if (!skipping) return;
  size_t i = 0;
  for (ListNode* n = ListFirst(loops); n; ++i) {
    ListNode* next = n->next;
    if (skip[i] && ListAppend(nearer, n->data)) ListRemoveNode(loops, n);
    n = next;
  }
}

}  // namespace kernel
