#include "kernel/loop/loop_clipping.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "kernel/curve/curve_eval.h"
#include "kernel/loop/loop_crossing.h"
#include "kernel/loop/loop_pieces.h"
#include "kernel/loop/mark_sides.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }
CrossMark* MarkOf(const ListNode* n) { return static_cast<CrossMark*>(n->data); }

// Sides: 0 inside, 1 outside, 2 on the boundary, 3 undecided.
template <typename Side>
void ClassifyLinks(KernelLoop* loop, Side side) {
  if (!loop->marks) return;
  if (ListCount(loop->marks) == 1) {
    DiscardMark(MarkOf(ListFirst(loop->marks)), 0);
    return;
  }
  for (ListNode* n = ListFirst(loop->marks); n; n = n->next) {
    CrossMark* m = MarkOf(n);
    if (m->flags & kMarkDiscard) continue;
    int before = 3, after = 3;
    if (m->flags & kMarkBeforeLeft) before = 0;
    else if (m->flags & kMarkBeforeRight) before = 1;
    else if (Point2 p; ProbeBeforeMark(n, &p)) before = side(&p);
    if (m->flags & kMarkAfterLeft) after = 0;
    else if (m->flags & kMarkAfterRight) after = 1;
    else if (Point2 p; ProbeAfterMark(n, &p)) after = side(&p);
    if (before == 0) m->flags |= kMarkBeforeLeft;
    else if (before == 1) m->flags |= kMarkBeforeRight;
    if (after == 0) m->flags |= kMarkAfterLeft;
    else if (after == 1) m->flags |= kMarkAfterRight;
    m->flags &= ~kMarkUnclassified;
    if (before == after && before != 3) DiscardMark(m, 0);
  }
}

// A link with no partner at the loop's start and one at its end, by the
// side of the end points.
template <typename Side>
void AddEndLinks(KernelLoop* loop, Side side) {
  KernelEdge* first = LoopFirstEdge(loop);
  KernelEdge* last = LoopLastEdge(loop);
  Point2 s, e;
  if (!first || !EdgeStartPoint(first, &s) || !EdgeEndPoint(last, &e)) return;
  const bool start_out = side(&s) == 1;
  const bool end_out = UpdateLoopClosed(loop) ? start_out : side(&e) == 1;
  const CurveParam ps = EdgeStartParam(first), pe = EdgeEndParam(last);
  if (CrossMark* m = AddCrossMark(first, &ps, nullptr, nullptr, 0, &s))
    m->flags = start_out ? kMarkAfterRight | kMarkBeforeLeft : kMarkAfterLeft | kMarkBeforeRight;
  if (CrossMark* m = AddCrossMark(last, &pe, nullptr, nullptr, 0, &e))
    m->flags = end_out ? kMarkBeforeRight | kMarkAfterLeft : kMarkBeforeLeft | kMarkAfterRight;
}

void CleanLinks(KernelLoop* loop) {
  // Each pass that reports a change removes marks, so these end.
  while (!DropCoincidentMarks(loop)) {
  }
  while (!DropEmptyOverlaps(loop)) {
  }
}

bool KeepOutside(const CrossMark* a, const CrossMark* b) {
  if ((a->flags | b->flags) & kMarkDiscard) return false;
  if (a->edge == b->edge && std::fabs(a->param.t - b->param.t) <= BaseTolerance()) return false;
  return (a->flags & kMarkAfterRight) && (b->flags & kMarkBeforeRight);
}

bool KeepInside(const CrossMark* a, const CrossMark* b) {
  if ((a->flags | b->flags) & kMarkDiscard) return false;
  if (a->edge == b->edge && std::fabs(a->param.t - b->param.t) <= BaseTolerance()) return false;
  return (a->flags & kMarkAfterLeft) && (b->flags & kMarkBeforeLeft);
}

KernelList* CollectAndAssemble(KernelLoop* loop, PieceRule rule, KernelList* out) {
  KernelList* pieces = ListCreate();
  if (!pieces) return out;
  CollectLoopPieces(loop, rule, pieces);
  AssembleLoops(pieces, out);
  ListDestroyWith(pieces, FreeLoopPiece);
  return out;
}

double Along(const KernelEdge* e, double t) { return e->direction == -1 ? -t : t; }

}  // namespace

KernelList* ClipLoopOutsideProfiles(KernelLoop* loop, const KernelList* profiles, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  if (!loop || ListCount(loop->edges) == 0) return out;
  DropLoopMarks(loop);
  auto side = [profiles](const Point2* p) { return PointInProfiles(profiles, p); };
  AddEndLinks(loop, side);
  KernelList* scratch = ListCreate();
  if (!scratch) return out;
  for (ListNode* n = ListFirst(profiles); n; n = n->next)
    CrossLoopWithProfile(loop, static_cast<KernelProfile*>(n->data), scratch);
  ListDestroy(scratch);
  // The partners on the profiles are not needed: only the loop is cut.
  for (ListNode* m = ListFirst(loop->marks); m; m = m->next) UnlinkMarkPartner(MarkOf(m));
  for (ListNode* n = ListFirst(profiles); n; n = n->next) ClearProfileLinks(static_cast<KernelProfile*>(n->data));
  CleanLinks(loop);
  ClassifyLinks(loop, side);
  CollectAndAssemble(loop, KeepOutside, out);
  DropLoopMarks(loop);
  while (MergeTouchingLoops(out) == 0) {
  }
  return out;
}

KernelList* ClipLoopInsideLoop(KernelLoop* loop, KernelLoop* other, KernelList* out) {
  if (!out && !(out = ListCreate())) return nullptr;
  if (!loop || !other || ListCount(loop->edges) == 0) return out;
  DropLoopMarks(loop);
  auto side = [other](const Point2* p) { return PointInLoop(other, p); };
  AddEndLinks(loop, side);
  KernelList* scratch = ListCreate();
  if (!scratch) return out;
  CrossLoops(loop, other, 0, 0, scratch);
  ListDestroy(scratch);
  for (ListNode* m = ListFirst(loop->marks); m; m = m->next) UnlinkMarkPartner(MarkOf(m));
  DropLoopMarks(other);
  CleanLinks(loop);
  ClassifyLinks(loop, side);
  CollectAndAssemble(loop, KeepInside, out);
  DropLoopMarks(loop);
  return out;
}

int CompareLinksAlongLoop(const CrossMark* a, const CrossMark* b) {
  if (!a || !b || !a->edge || !b->edge) return 0;
  const double tb = BaseTolerance(), tc = CoarseTolerance();
  if (a->edge == b->edge) {
    if (std::fabs(a->param.t - b->param.t) <= tb) return 0;
    return Along(a->edge, b->param.t) > Along(a->edge, a->param.t) ? 1 : -1;
  }
  const auto at_end = [tc](const CrossMark* m) { return std::fabs(m->param.t - EdgeEndParam(m->edge).t) <= tc; };
  const auto at_start = [tc](const CrossMark* m) { return std::fabs(m->param.t - EdgeStartParam(m->edge).t) <= tc; };
  if (at_end(a) && at_start(b) && NextEdge(a->edge) == b->edge) return 0;
  if (at_end(b) && at_start(a) && NextEdge(b->edge) == a->edge) return 0;
  const KernelLoop* loop = a->edge->loop;
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next) {
    if (n->data == a->edge) return 1;
    if (n->data == b->edge) return -1;
  }
  return 0;
}

ListNode* InsertLinkSorted(KernelLoop* loop, CrossMark* link) {
  if (!loop || !link) return nullptr;
  if (!loop->marks && !(loop->marks = ListCreate())) return nullptr;
  for (ListNode* n = ListFirst(loop->marks); n; n = n->next)
    if (CompareLinksAlongLoop(link, MarkOf(n)) == 1) return ListInsertBefore(loop->marks, n, link);
  return ListAppend(loop->marks, link);
}

bool MidpointBetweenLinks(const EdgePosition* a, const EdgePosition* b, Point2* point, EdgePosition* position) {
  if (!a || !b || !a->edge || !b->edge) return false;
  const double tb = BaseTolerance();
  KernelEdge* e = a->edge;
  double t;
  if (a->edge == b->edge) {
    if (std::fabs(a->param.t - b->param.t) <= tb) return false;
    t = 0.5 * (a->param.t + b->param.t);
  } else {
    const double da = std::fabs(EdgeEndParam(a->edge).t - a->param.t);
    const double db = std::fabs(b->param.t - EdgeStartParam(b->edge).t);
    if (da <= tb && db <= tb) {
      KernelEdge* next = NextEdge(a->edge);
      if (!next || next == b->edge) return false;
      e = next;
      t = 0.5 * (next->curve->start.t + next->curve->end.t);
    } else if (da > db) {
      t = 0.5 * (a->param.t + EdgeEndParam(a->edge).t);
    } else {
      e = b->edge;
      t = 0.5 * (EdgeStartParam(b->edge).t + b->param.t);
    }
  }
  CurveParam q{t, 0};
  NormaliseEdgeParam(e, &q);
  Point2 p;
  if (!EdgePointAt(e, &q, &p)) return false;
  if (point) *point = p;
  if (position) *position = {e, q};
  return true;
}

void ClassifyLinkPair(CrossMark* a, CrossMark* b, const KernelProfile* other) {
  if (!a || !b || !other) return;
  const auto has = [](const CrossMark* m, uint32_t bit) { return (m->flags & bit) != 0; };
  if ((has(a, kMarkAfterLeft) && has(b, kMarkBeforeLeft)) || (has(a, kMarkAfterRight) && has(b, kMarkBeforeRight)) ||
      (has(a, kMarkAfterSame) && has(b, kMarkBeforeSame)) ||
      (has(a, kMarkAfterOpposite) && has(b, kMarkBeforeOpposite)))
    return;
  const EdgePosition pa{a->edge, a->param}, pb{b->edge, b->param};
  Point2 p;
  EdgePosition at;
  if (!MidpointBetweenLinks(&pa, &pb, &p, &at)) return;
  const int r = ClassifyPointAgainstProfile(other, &p);
  if (r == 0) {
    a->flags |= kMarkAfterLeft;
    b->flags |= kMarkBeforeLeft;
  } else if (r == 1) {
    a->flags |= kMarkAfterRight;
    b->flags |= kMarkBeforeRight;
  } else if (r == 2) {
    KernelEdge* oe = nullptr;
    CurveParam oq;
    Point2 foot, t1, t2;
    if (!NearestLoopOfProfile(other, &p, 0, &oe, &oq, &foot) || !EdgeTangentAt(at.edge, &at.param, &t1) ||
        !EdgeTangentAt(oe, &oq, &t2))
      return;
    if (VectorDot(&t1, &t2) > 0) {
      a->flags |= kMarkAfterSame;
      b->flags |= kMarkBeforeSame;
    } else {
      a->flags |= kMarkAfterOpposite;
      b->flags |= kMarkBeforeOpposite;
    }
  }
}

void MarkProfileCrossings(KernelProfile* a, KernelProfile* b) {
  if (!a || !b) return;
  KernelList* scratch = ListCreate();
  if (!scratch) return;
  for (ListNode* n = ListFirst(a->loops); n; n = n->next) CrossLoopWithProfile(LoopOf(n), b, scratch);
  ListDestroy(scratch);
  const auto classify = [](const KernelProfile* p, const KernelProfile* other) {
    for (ListNode* n = ListFirst(p->loops); n; n = n->next) {
      const KernelLoop* l = LoopOf(n);
      const int count = ListCount(l->marks);
      for (ListNode* m = ListFirst(l->marks); m; m = m->next) {
        ListNode* next = m->next ? m->next : (l->closed && count > 1 ? ListFirst(l->marks) : nullptr);
        if (next)
          ClassifyLinkPair(static_cast<CrossMark*>(m->data), static_cast<CrossMark*>(next->data), other);
      }
    }
  };
  classify(a, b);
  classify(b, a);
}

int MergeTouchingLoops(KernelList* loops) {
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    for (ListNode* m = n->next; m; m = m->next) {
      KernelLoop* a = LoopOf(n);
      KernelLoop* b = LoopOf(m);
      Point2 as, ae, bs, be;
      if (!LoopStartPoint(a, &as) || !LoopEndPoint(a, &ae) || !LoopStartPoint(b, &bs) || !LoopEndPoint(b, &be))
        continue;
      if (Point2Equal(&as, &be)) {
        JoinLoops(b, a);
        FreeLoop(a);
        ListRemoveNode(loops, n);
        return 0;
      }
      if (Point2Equal(&ae, &bs)) {
        JoinLoops(a, b);
        FreeLoop(b);
        ListRemoveNode(loops, m);
        return 0;
      }
    }
  }
  return 1;
}

void DumpLinks(const KernelList* loops, std::ostream& out) {
  char line[256];
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    std::snprintf(line, sizeof line, "\nloop %" PRIxPTR ":\n\n", reinterpret_cast<uintptr_t>(n->data));
    out << line;
    for (ListNode* m = ListFirst(LoopOf(n)->marks); m; m = m->next) {
      const CrossMark* k = MarkOf(m);
      std::snprintf(line, sizeof line, "link %" PRIxPTR " edge %" PRIxPTR " status %d pt %.15f %.15f t: %.15f\n",
                    reinterpret_cast<uintptr_t>(k), reinterpret_cast<uintptr_t>(k->edge), static_cast<int>(k->flags),
                    k->x, k->y, k->param.t);
      out << line;
    }
    out << "\n";
  }
}

}  // namespace kernel
