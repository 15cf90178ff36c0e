#include "kernel/loop/boundary_healing.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/curve_query.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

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

// The edges of the other boundary near a point, in the order of a walk
// over its loops (loop by loop, each in edge order), so that every healing
// step sees its candidates in the order a plain walk would. With box trees
// over the loops (for the many ends and junctions of a whole boundary) a
// query costs the logarithm of the edge count instead of a walk over all
// edges; the loops must not change while the trees are alive.
class NearEdges {
 public:
  struct Candidate {
    int64_t order;
    KernelEdge* edge;
  };

  NearEdges(const KernelList* loops, bool indexed) {
    for (ListNode* l = ListFirst(loops); l; l = l->next) Add(LoopOf(l), indexed);
  }
  NearEdges(const KernelLoop* loop, bool indexed) { Add(loop, indexed); }
  ~NearEdges() {
    for (LoopNearestIndex* x : trees_) FreeLoopNearestIndex(x);
  }
  NearEdges(const NearEdges&) = delete;
  NearEdges& operator=(const NearEdges&) = delete;

  // The edges whose boxes lie nearer p than r (a little more, so that a
  // point on a box's rim is never lost to rounding), in walk order; all
  // edges of the loops without trees.
  // The answer for the same point and distance as the last query is kept
  // (an edge's end is the next edge's start, and both passes over an end
  // ask from the same point until it moves).
  const std::vector<Candidate>& Near(const Point2& p, double r) {
    if (asked_ && p.x == last_.x && p.y == last_.y && r == last_r_) return out_;
    asked_ = true;
    last_ = p;
    last_r_ = r;
    out_.clear();
    const double reach = r + CoarseTolerance();
    for (size_t k = 0; k < loops_.size(); ++k) {
      const int64_t base = static_cast<int64_t>(k) << 32;
      if (trees_[k]) {
        LoopIndexEdgesNear(trees_[k], &p, reach, &places_);
        for (const int32_t i : places_) out_.push_back({base + i, LoopIndexEdge(trees_[k], i)});
        continue;
      }
      // Without a tree, every edge (a single end or junction).
      int64_t i = 0;
      for (ListNode* n = ListFirst(loops_[k]->edges); n; n = n->next, ++i) out_.push_back({base + i, EdgeOf(n)});
    }
    return out_;
  }

 private:
  void Add(const KernelLoop* loop, bool indexed) {
    if (!loop) return;
    loops_.push_back(loop);
    trees_.push_back(indexed ? NewLoopNearestIndex(loop) : nullptr);
  }

  std::vector<const KernelLoop*> loops_;
  std::vector<LoopNearestIndex*> trees_;
  std::vector<Candidate> out_;
  std::vector<int32_t> places_;
  bool asked_ = false;
  Point2 last_{0, 0};
  double last_r_ = 0;
};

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

namespace {

// Moves the edge's ends onto the vertices, then onto the feet, of the
// boundary `near` stands for. Each end walks the boundary's edges in order
// and moves to every one within the tolerance of where it stands by then;
// after a move only later edges can take it, so the candidates are asked
// for again from the moved point.
void SnapEdgeEndsNear(KernelEdge* edge, NearEdges& near, double tolerance) {
  for (int pass = 0; pass < 2; ++pass)
    for (int end = 0; end < 2; ++end) {
      Point2 p;
      if (!(end ? EdgeEndPoint(edge, &p) : EdgeStartPoint(edge, &p))) continue;
      int64_t after = -1;
      for (bool moved = true; moved;) {
        moved = false;
        for (const NearEdges::Candidate& c : near.Near(p, tolerance)) {
          if (c.order <= after) continue;
          Point2 q;
          const bool near_enough = pass == 0 ? EdgeStartPoint(c.edge, &q) && Point2Distance(&p, &q) < tolerance
                                             : FootOn(c.edge, &p, &q) && Point2Distance(&p, &q) < tolerance;
          if (!near_enough || !(end ? MoveEdgeEnd(edge, &q) : MoveEdgeStart(edge, &q))) continue;
          p = q;
          after = c.order;
          moved = true;
          break;
        }
      }
    }
}

// The junction moved onto every vertex (the last wins), then onto every
// foot, of the boundary within the tolerance of where it stood.
void SnapJunctionNear(KernelEdge* before, KernelEdge* after, NearEdges& near, double tolerance) {
  Point2 j;
  if (!before || !after || !EdgeStartPoint(after, &j)) return;
  const std::vector<NearEdges::Candidate> candidates = near.Near(j, tolerance);
  for (const NearEdges::Candidate& c : candidates) {
    Point2 p;
    if (EdgeStartPoint(c.edge, &p) && Point2Distance(&p, &j) < tolerance) MoveJunction(before, after, &p);
  }
  for (const NearEdges::Candidate& c : candidates) {
    Point2 f;
    if (FootOn(c.edge, &j, &f) && Point2Distance(&f, &j) < tolerance) MoveJunction(before, after, &f);
  }
}

}  // namespace

void SnapEdgeEnds(KernelEdge* edge, const KernelLoop* loop, double tolerance) {
  if (!edge || !loop) return;
  NearEdges near(loop, false);
  SnapEdgeEndsNear(edge, near, tolerance);
}

void SnapEdgeEndsToLoop(KernelList* edges, const KernelLoop* loop, double tolerance) {
  if (!loop || ListCount(edges) == 0) return;
  NearEdges near(loop, true);
  for (ListNode* n = ListFirst(edges); n; n = n->next) SnapEdgeEndsNear(EdgeOf(n), near, tolerance);
}

void SnapJunctionToLoops(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance) {
  NearEdges near(loops, false);
  SnapJunctionNear(before, after, near, tolerance);
}

void SnapProfileJunctions(KernelProfile* a, const KernelProfile* b) {
  if (!a || !b) return;
  const double tol = 10 * BaseTolerance();
  NearEdges near(b->loops, true);
  for (ListNode* l = ListFirst(a->loops); l; l = l->next) {
    KernelLoop* loop = LoopOf(l);
    for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
      KernelEdge* before = n->prev ? EdgeOf(n->prev) : (loop->closed ? LoopLastEdge(loop) : nullptr);
      if (before && before != EdgeOf(n)) SnapJunctionNear(before, EdgeOf(n), near, tol);
    }
  }
}

void HealBooleanOperands(KernelProfile* a, KernelProfile* b) {
  if (!a || !b) return;
  const double tb = BaseTolerance();
  RemoveShortEdges(&a->loops);
  RemoveShortEdges(&b->loops);
  const auto* a_first = static_cast<const KernelLoop*>(ListFirstData(a->loops));
  auto* b_first = static_cast<KernelLoop*>(ListFirstData(b->loops));
  if (a_first && b_first) SnapEdgeEndsToLoop(b_first->edges, a_first, 100 * tb);
  SnapProfileJunctions(a, b);
  SnapProfileJunctions(b, a);
  for (const KernelProfile* p : {a, b})
    for (ListNode* l = ListFirst(p->loops); l; l = l->next) {
      UpdateLoopBox(LoopOf(l));
      UpdateLoopClosed(LoopOf(l));
    }
}

void SnapJunctionToNearest(KernelEdge* before, KernelEdge* after, const KernelList* loops, double tolerance) {
  Point2 j;
  if (!before || !after || !EdgeStartPoint(after, &j)) return;
  double best = 10 * tolerance;
  Point2 at{0, 0};
  NearEdges near(loops, false);
  const std::vector<NearEdges::Candidate>& candidates = near.Near(j, best);
  for (const NearEdges::Candidate& c : candidates) {
    Point2 f;
    if (FootOn(c.edge, &j, &f) && Point2Distance(&f, &j) < best) {
      best = Point2Distance(&f, &j);
      at = f;
    }
  }
  for (const NearEdges::Candidate& c : candidates) {
    Point2 p;
    if (EdgeStartPoint(c.edge, &p) && Point2Distance(&p, &j) < best) {
      best = Point2Distance(&p, &j);
      at = p;
    }
  }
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
