#include "kernel/loop/loop_pieces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/kernel_memory.h"
#include "kernel/curve/corner_join.h"
#include "kernel/loop/loop_crossing.h"
#include "kernel/loop/mark_sides.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

int32_t g_live_pieces = 0;

LoopPiece* PieceOf(const ListNode* n) { return static_cast<LoopPiece*>(n->data); }
CrossMark* MarkOf(const ListNode* n) { return static_cast<CrossMark*>(n->data); }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

bool Empty(const CrossMark* a, const CrossMark* b) {
  return a->edge == b->edge && std::fabs(a->param.t - b->param.t) <= BaseTolerance();
}

bool Has(const CrossMark* m, uint32_t bits) { return (m->flags & bits) != 0; }

}  // namespace

bool PieceRuleLeft(const CrossMark* a, const CrossMark* b) {
  return !Empty(a, b) && Has(a, kMarkAfterLeft) && Has(b, kMarkBeforeLeft);
}

bool PieceRuleLeftOrSame(const CrossMark* a, const CrossMark* b) {
  if (Empty(a, b)) return false;
  return (Has(a, kMarkAfterLeft) && Has(b, kMarkBeforeLeft)) || (Has(a, kMarkAfterSame) && Has(b, kMarkBeforeSame));
}

bool PieceRuleUnion(const CrossMark* a, const CrossMark* b) {
  if (Empty(a, b)) return false;
  return (Has(a, 8) && Has(b, 2)) || (Has(a, 128) && Has(b, 256)) || (Has(a, 128) && Has(b, 8)) ||
         (Has(a, 2) && Has(b, 256));
}

LoopPiece LoopPieceOf(const CrossMark* a, const CrossMark* b) {
  LoopPiece p;
  p.start_edge = a->edge;
  p.start = a->param;
  p.end_edge = b->edge;
  p.end = b->param;
  p.start_point = p.end_point = {0, 0};
  EdgePointAt(p.start_edge, &p.start, &p.start_point);
  EdgePointAt(p.end_edge, &p.end, &p.end_point);
  return p;
}

LoopPiece* NewLoopPiece(const CrossMark* a, const CrossMark* b) {
  auto* p = static_cast<LoopPiece*>(KernelAlloc(sizeof(LoopPiece)));
  if (!p) return nullptr;
  *p = LoopPieceOf(a, b);
  ++g_live_pieces;
  return p;
}

void FreeLoopPiece(void* piece) {
  if (!piece) return;
  KernelFree(piece);
  --g_live_pieces;
}

int32_t LoopPieceLiveCount() { return g_live_pieces; }

void CollectLoopPieces(KernelLoop* loop, PieceRule rule, KernelList* pieces) {
  if (!loop || !loop->marks || !rule || !pieces) return;
  PurgeDiscardedMarks(loop, 0);
  for (ListNode* n = ListFirst(loop->marks); n && n->next; n = n->next) {
    if (!rule(MarkOf(n), MarkOf(n->next))) continue;
    LoopPiece* p = NewLoopPiece(MarkOf(n), MarkOf(n->next));
    if (p && !ListAppend(pieces, p)) FreeLoopPiece(p);
  }
}

void CollectPiecesOfList(KernelList* loops, PieceRule rule, KernelList* pieces) {
  for (ListNode* n = ListFirst(loops); n; n = n->next) CollectLoopPieces(LoopOf(n), rule, pieces);
}

ListNode* NearestPieceStart(const KernelList* pieces, const Point2* p, double accept, double snap) {
  ListNode* best = nullptr;
  double best_d = 0;
  for (ListNode* n = ListFirst(pieces); n; n = n->next) {
    const double d = Point2Distance(p, &PieceOf(n)->start_point);
    if (d < snap) return n;
    if (!best || d < best_d) {
      best = n;
      best_d = d;
    }
  }
  return best && best_d <= accept ? best : nullptr;
}

bool AppendPieceEdges(const LoopPiece* piece, KernelList* edges) {
  return AppendStretchEdges(piece->start_edge, &piece->start, piece->end_edge, &piece->end, 0, edges);
}

KernelLoop* ChainNextLoop(KernelList* pieces) {
  if (!pieces || !ListFirst(pieces)) return nullptr;
  KernelList* c = ListCreate();
  if (!c) return nullptr;
  const double accept = GetModelSizeFactor() * CoarseTolerance(), snap = CoarseTolerance() * 0.1;
  const Point2 s = PieceOf(ListFirst(pieces))->start_point;
  ListNode* node = ListFirst(pieces);
  while (node) {
    LoopPiece* piece = PieceOf(node);
    AppendPieceEdges(piece, c);
    const Point2 x = piece->end_point;
    FreeLoopPiece(piece);
    ListRemoveNode(pieces, node);
    if (ListCount(c) > 0 && Point2Distance(&x, &s) <= accept) {
      KernelLoop* loop = NewLoop(nullptr, c);
      if (!loop) {
        ListDestroyWith(c, FreeEdgeData);
        return nullptr;
      }
      loop->closed = 1;
      return loop;
    }
    node = NearestPieceStart(pieces, &x, accept, snap);
  }
  if (ListCount(c) == 0) {
    ListDestroy(c);
    return nullptr;
  }
  KernelLoop* loop = NewLoop(nullptr, c);
  if (!loop) ListDestroyWith(c, FreeEdgeData);
  return loop;
}

namespace {

// Piece starts sorted by x, for the chaining's nearest-start look-ups: the
// answer is the one NearestPieceStart gives on the pieces still in play (the
// first in list order closer than the snap distance, else the nearest within
// the accept distance, the first of equal ones). Neither answer turns on the
// order of equal x, so the starts are sorted by x alone.
class PieceStartIndex {
 public:
  // The start points are copied: pieces are freed as the chaining uses them.
  PieceStartIndex(const LoopPiece* const* pieces, size_t count) : alive_(count, 1) {
    starts_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const Point2& p = pieces[i]->start_point;
      starts_[i] = {p.x, p.y, static_cast<int32_t>(i)};
      if (std::isnan(p.x)) ordered_ = false;
    }
    std::sort(starts_.begin(), starts_.end(), [](const Start& a, const Start& b) { return a.x < b.x; });
  }
  void Remove(int32_t i) { alive_[static_cast<size_t>(i)] = 0; }
  bool Alive(size_t i) const { return alive_[i] != 0; }
  int32_t Nearest(const Point2* p, double accept, double snap) const {
    int32_t best = -1, snapped = -1;
    double best_d = 0;
    for (size_t k = FirstNotBelow(p->x - accept); k < starts_.size() && starts_[k].x <= p->x + accept; ++k) {
      const Start& s = starts_[k];
      if (!alive_[static_cast<size_t>(s.i)]) continue;
      const Point2 q{s.x, s.y};
      const double d = Point2Distance(p, &q);
      if (d < snap && (snapped < 0 || s.i < snapped)) snapped = s.i;
      if (d <= accept && (best < 0 || d < best_d || (d == best_d && s.i < best))) {
        best = s.i;
        best_d = d;
      }
    }
    return snapped >= 0 ? snapped : best;
  }

 private:
  struct Start {
    double x, y;
    int32_t i;
  };
  // The first start whose x is not below x (std::lower_bound's answer). The
  // chaining's look-ups run along the loops, so each is searched from the
  // last one's answer outwards, in steps that double, then halved down.
  size_t FirstNotBelow(double x) const {
    const size_t n = starts_.size();
    auto below = [this, x](size_t k) { return starts_[k].x < x; };
    if (!ordered_) {
      return static_cast<size_t>(std::lower_bound(starts_.begin(), starts_.end(), x,
                                                  [](const Start& s, double v) { return s.x < v; }) -
                                 starts_.begin());
    }
    // The answer lies in (lo, hi]: lo = -1 or below(lo), hi = n or !below(hi).
    size_t h = hint_ < n ? hint_ : n;
    std::ptrdiff_t lo, hi;
    if (h < n && below(h)) {
      lo = static_cast<std::ptrdiff_t>(h);
      size_t step = 1;
      while (true) {
        const size_t k = h + step;
        if (k >= n) {
          hi = static_cast<std::ptrdiff_t>(n);
          break;
        }
        if (!below(k)) {
          hi = static_cast<std::ptrdiff_t>(k);
          break;
        }
        lo = static_cast<std::ptrdiff_t>(k);
        step *= 2;
      }
    } else {
      hi = static_cast<std::ptrdiff_t>(h);
      size_t step = 1;
      while (true) {
        if (step > h) {
          lo = -1;
          break;
        }
        const size_t k = h - step;
        if (below(k)) {
          lo = static_cast<std::ptrdiff_t>(k);
          break;
        }
        hi = static_cast<std::ptrdiff_t>(k);
        step *= 2;
      }
    }
    while (hi - lo > 1) {
      const std::ptrdiff_t mid = lo + (hi - lo) / 2;
      if (below(static_cast<size_t>(mid))) lo = mid;
      else hi = mid;
    }
    hint_ = static_cast<size_t>(hi);
    return hint_;
  }

  KernelArray<Start> starts_;
  KernelArray<uint8_t> alive_;
  bool ordered_ = true;
  mutable size_t hint_ = 0;
};

}  // namespace

namespace {

// The junctions of a chained loop whose ends lie apart by more than snap
// but within ten coarse tolerances are made to meet in the gap's middle.
// Such a gap is where a crossing was taken between two curves that only
// come that near (an offset line and arc running almost tangentially): a
// loop whose edges do not join within the coarse tolerance has no closed
// faces for the callers that follow it edge by edge. A wider gap is a step
// in the boundary, and is left as it is. Done once every piece is taken,
// as the pieces are read from the curves of the edges they share; the
// curves are moved in place, as other records may hold them.
void MeetAcrossGaps(KernelLoop* loop, double snap) {
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    ListNode* m = n->next ? n->next : (loop->closed ? ListFirst(loop->edges) : nullptr);
    if (!m || m == n) break;
    auto* before = static_cast<KernelEdge*>(n->data);
    auto* after = static_cast<KernelEdge*>(m->data);
    Point2 e, s;
    if (!EdgeEndPoint(before, &e) || !EdgeStartPoint(after, &s)) continue;
    const double gap = Point2Distance(&e, &s);
    if (!(gap > snap) || gap > 10 * CoarseTolerance()) continue;
    const Point2 mid{(e.x + s.x) / 2, (e.y + s.y) / 2};
    (before->direction == -1 ? SetCurveStart : SetCurveEnd)(before->curve, &mid);
    (after->direction == -1 ? SetCurveEnd : SetCurveStart)(after->curve, &mid);
  }
  UpdateLoopBox(loop);
}

// The chaining of the pieces all[0, count) into loops appended to out:
// append(i, edges) gives piece i's edges, done(i) is told when piece i is
// used up; the pieces not used up stay alive in the index.
template <typename Append, typename Done>
void ChainPieces(const LoopPiece* const* all, size_t count, PieceStartIndex& index, KernelList* out, Append&& append,
                 Done&& done) {
  const double accept = GetModelSizeFactor() * CoarseTolerance(), snap = CoarseTolerance() * 0.1;
  KernelArray<KernelLoop*> made;
  size_t first = 0;
  // Every step uses up one piece.
  while (true) {
    while (first < count && !index.Alive(first)) ++first;
    if (first >= count) break;
    KernelList* c = ListCreate();
    if (!c) break;
    const Point2 s = all[first]->start_point;
    // As ChainNextLoop: a chain that gathers no edge ends the assembly.
    int32_t i = static_cast<int32_t>(first);
    bool closed = false;
    while (i >= 0) {
      append(static_cast<size_t>(i), c);
      const Point2 x = all[static_cast<size_t>(i)]->end_point;
      index.Remove(i);
      done(static_cast<size_t>(i));
      if (ListCount(c) > 0 && Point2Distance(&x, &s) <= accept) {
        closed = true;
        break;
      }
      i = index.Nearest(&x, accept, snap);
    }
    if (ListCount(c) == 0) {
      ListDestroy(c);
      break;
    }
    KernelLoop* loop = NewLoop(nullptr, c);
    if (!loop) {
      ListDestroyWith(c, FreeEdgeData);
      break;
    }
    if (closed) loop->closed = 1;
    if (loop->closed && std::fabs(LoopSignedArea(loop)) <= CoarseTolerance()) {
      FreeLoop(loop);
      continue;
    }
    if (!ListAppend(out, loop)) FreeLoop(loop);
    else made.push_back(loop);
  }
  for (KernelLoop* loop : made) MeetAcrossGaps(loop, snap);
}

}  // namespace

KernelList* AssembleLoops(KernelList* pieces, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  KernelArray<LoopPiece*> all;
  all.reserve(static_cast<size_t>(ListCount(pieces)));
  for (ListNode* n = ListFirst(pieces); n; n = n->next) all.push_back(PieceOf(n));
  ListClear(pieces);
  PieceStartIndex index(all.data(), all.size());
  ChainPieces(
      all.data(), all.size(), index, out, [&all](size_t i, KernelList* c) { AppendPieceEdges(all[i], c); },
      [&all](size_t i) { FreeLoopPiece(all[i]); });
  // Pieces not used stay with the caller, in their order.
  for (size_t i = 0; i < all.size(); ++i)
    if (index.Alive(i) && !ListAppend(pieces, all[i])) FreeLoopPiece(all[i]);
  return out;
}

KernelList* AssembleTakenPieces(KernelArray<TakenPiece>* pieces, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  if (!pieces) return out;
  KernelArray<const LoopPiece*> all(pieces->size());
  for (size_t i = 0; i < pieces->size(); ++i) all[i] = &(*pieces)[i].piece;
  PieceStartIndex index(all.data(), all.size());
  ChainPieces(
      all.data(), all.size(), index, out,
      [pieces](size_t i, KernelList* c) {
        TakenPiece& t = (*pieces)[i];
        TakeStretchEdges(t.piece.start_edge, &t.piece.start, t.piece.end_edge, &t.piece.end, c, t.take_first,
                         t.take_last);
      },
      [](size_t) {});
  pieces->clear();
  return out;
}

int PieceMidPoint(const LoopPiece* piece, Point2* out) {
  if (piece->start_edge == piece->end_edge) return EdgePointBetween(piece->start_edge, &piece->start, &piece->end, out);
  const CurveParam se = EdgeEndParam(piece->start_edge), es = EdgeStartParam(piece->end_edge);
  const double start_len = std::fabs(se.t - piece->start.t), end_len = std::fabs(piece->end.t - es.t);
  if (end_len < start_len) return EdgePointBetween(piece->start_edge, &piece->start, &se, out);
  return EdgePointBetween(piece->end_edge, &es, &piece->end, out);
}

bool PieceOutsideIslands(const LoopPiece* piece, const KernelList* loops) {
  Point2 x;
  if (!PieceMidPoint(piece, &x)) return true;
  const KernelLoop* own = piece->start_edge ? piece->start_edge->loop : nullptr;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    const KernelLoop* l = LoopOf(n);
    if (l == own) continue;
    if (LoopOrientation(l) == 1 && ClassifyPointAgainstLoop(l, &x) == 1) return false;
  }
  return true;
}

void DropPiecesInsideIslands(const KernelList* loops, KernelList* pieces) {
  if (!pieces) return;
  ListNode* n = ListFirst(pieces);
  while (n) {
    ListNode* next = n->next;
    if (!PieceOutsideIslands(PieceOf(n), loops)) {
      FreeLoopPiece(PieceOf(n));
      ListRemoveNode(pieces, n);
    }
    n = next;
  }
}

KernelList* PiecesLeftOfAll(KernelList* loops, KernelList* out) {
  KernelList* pieces = ListCreate();
  if (!pieces) return out;
  CollectPiecesOfList(loops, PieceRuleUnion, pieces);
  DropPiecesInsideIslands(loops, pieces);
  out = AssembleLoops(pieces, out);
  ListDestroyWith(pieces, FreeLoopPiece);
  return out;
}

void CleanAndClassifyLoop(KernelLoop* loop) {
  while (!DropCoincidentMarks(loop)) {
  }
  while (!DropEmptyOverlaps(loop)) {
  }
  ClassifyLoopMarks(loop, nullptr);
}

void CrossAndClassifyLoopList(KernelList* loops) {
  CrossLoopList(loops, 0, 0);
  // Each pass runs over every loop before the next begins: the empty-overlap
  // pass drops marks with their partners, and a loop whose coincident marks
  // were not sorted out yet would keep the crossing marks beside them as
  // lone marks of no class (an island lying on top of a circle then cut
  // nothing out of it).
  for (ListNode* n = ListFirst(loops); n; n = n->next)
    while (!DropCoincidentMarks(LoopOf(n))) {
    }
  for (ListNode* n = ListFirst(loops); n; n = n->next)
    while (!DropEmptyOverlaps(LoopOf(n))) {
    }
  for (ListNode* n = ListFirst(loops); n; n = n->next) ClassifyLoopMarks(LoopOf(n), nullptr);
  for (ListNode* n = ListFirst(loops); n; n = n->next) MarkOpenLoopEnds(LoopOf(n));
  for (ListNode* n = ListFirst(loops); n; n = n->next) PurgeDiscardedMarks(LoopOf(n), 1);
}

KernelList* UniteLoops(KernelList* loops, KernelList* out) {
  CrossAndClassifyLoopList(loops);
  out = PiecesLeftOfAll(loops, out);
  for (ListNode* n = ListFirst(loops); n; n = n->next) DropLoopMarks(LoopOf(n));
  return out;
}

KernelList* PiecesOfTwoLists(KernelList* a, KernelList* b, KernelList* out) {
  KernelList* pieces = ListCreate();
  if (!pieces) return out;
  CollectPiecesOfList(a, PieceRuleLeftOrSame, pieces);
  CollectPiecesOfList(b, PieceRuleLeft, pieces);
  out = AssembleLoops(pieces, out);
  ListDestroyWith(pieces, FreeLoopPiece);
  return out;
}

KernelList* CutLoopsAtSelfCrossings(KernelLoop* loop, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  KernelList* scratch = ListCreate();
  if (!scratch) return out;
  CrossLoops(loop, loop, 0, 0, scratch);
  MarkLoopEnds(loop, nullptr);
  CleanSelfCrossingMarks(loop);
  // Every loop taken removes one mark pair, so the marks bound the walk.
  for (int32_t guard = ListCount(loop ? loop->marks : nullptr) + 1; guard > 0; --guard) {
    KernelLoop* next = NextSelfLoop(loop);
    if (!next) break;
    if (!ListAppend(out, next)) FreeLoop(next);
  }
  ListDestroy(scratch);
  return out;
}

namespace {
// A self-crossing mark whose stretch (up to the next mark) went into a loop.
constexpr uint32_t kMarkWalked = 1u << 20;
}  // namespace

KernelLoop* NextSelfLoop(KernelLoop* loop) {
  if (!loop || !loop->marks || ListCount(loop->marks) == 0) return nullptr;
  // Every stretch between two marks goes into one loop only: the walk
  // starts at the first mark whose stretch is not taken, and a loop ends
  // when the walk comes back to it. (Taking out only the starting mark
  // and its partner let interleaved crossings, as in a pentagram, walk the
  // same stretches again: six loops, 3.8 times the length.) The step from
  // the last mark round to the first, both at the closing point, is no
  // stretch; a walk that took none gives no loop.
  const double c = CoarseTolerance();
  for (ListNode* start = ListFirst(loop->marks); start; start = start->next) {
    CrossMark* q = MarkOf(start);
    if (q->flags & kMarkWalked) continue;
    KernelList* edges = ListCreate();
    if (!edges) return nullptr;
    CrossMark* r = q;
    bool closed = false;
    // Each step takes a stretch: a walk longer than the marks cannot close.
    for (int32_t guard = ListCount(loop->marks) + 1; guard > 0; --guard) {
      CrossMark* n = NextMarkAlongLoop(r);
      if (!n || (r->flags & kMarkWalked)) break;
      r->flags |= kMarkWalked;
      const bool round = MarkOf(ListLast(loop->marks)) == r && MarkOf(ListFirst(loop->marks)) == n;
      if (!(round && std::fabs(r->x - n->x) <= c && std::fabs(r->y - n->y) <= c))
        AppendStretchEdges(r->edge, &r->param, n->edge, &n->param, 0, edges);
      r = n->partner;
      if (!r) break;
      if (r == q) {
        closed = true;
        break;
      }
    }
    if (closed && ListCount(edges) > 0) {
      KernelLoop* out = NewLoop(loop->owner, edges);
      if (!out) ListDestroyWith(edges, FreeEdgeData);
      return out;
    }
    ListDestroyWith(edges, FreeEdgeData);
    if (closed) continue;
    return nullptr;
  }
  return nullptr;
}

}  // namespace kernel
