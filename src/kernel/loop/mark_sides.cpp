#include "kernel/loop/mark_sides.h"

#include <cmath>

#include "kernel/loop/cross_marks.h"
#include "kernel/loop/loop_crossing.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

CrossMark* MarkOf(const ListNode* n) { return n ? static_cast<CrossMark*>(n->data) : nullptr; }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

bool NearBase(double a, double b) { return std::fabs(a - b) <= BaseTolerance(); }
bool NearCoarse(double a, double b) { return std::fabs(a - b) <= CoarseTolerance(); }

int Between(const KernelEdge* e, double a, double b, Point2* out) {
  const CurveParam pa{a, 0}, pb{b, 0};
  return EdgePointBetween(e, &pa, &pb, out);
}

int Middle(const KernelEdge* e, Point2* out) {
  if (!e) return 0;
  return Between(e, EdgeStartParam(e).t, EdgeEndParam(e).t, out);
}

// Does q (earlier) sit at the same place as m, in parameter?
bool SamePlaceBefore(const CrossMark* q, const CrossMark* m) {
  if (q->edge == m->edge) return NearCoarse(q->param.t, m->param.t);
  return NearCoarse(m->param.t, EdgeStartParam(m->edge).t) && NearCoarse(q->param.t, EdgeEndParam(q->edge).t) &&
         PrevEdge(m->edge) == q->edge;
}

bool SamePlaceAfter(const CrossMark* q, const CrossMark* m) {
  if (q->edge == m->edge) return NearCoarse(q->param.t, m->param.t);
  return NearCoarse(m->param.t, EdgeEndParam(m->edge).t) && NearCoarse(q->param.t, EdgeStartParam(q->edge).t) &&
         NextEdge(m->edge) == q->edge;
}

const KernelLoop* MarkLoop(const ListNode* n) {
  const CrossMark* m = MarkOf(n);
  return m && m->edge ? m->edge->loop : nullptr;
}

int ClassifyAgainst(const CrossMark* m, const KernelProfile* profile, const Point2* x) {
  if (profile) return ClassifyPointAgainstProfile(profile, x);
  if (!m->partner || !m->partner->edge || !m->partner->edge->loop) return 3;
  return ClassifyPointAgainstLoop(m->partner->edge->loop, x);
}

// Nearest-point side of an open boundary.
int SideOfNearest(const KernelEdge* e, const CurveParam* q, const Point2* n, const Point2* x) {
  Point2 t;
  if (!e || !EdgeTangentAt(e, q, &t)) return 3;
  if (Point2Equal(x, n)) return 2;
  const Point2 d{x->x - n->x, x->y - n->y};
  return d.x * t.y - d.y * t.x <= 0 ? 0 : 1;
}

}  // namespace

int ClassifyPointAgainstProfile(const KernelProfile* profile, const Point2* x) {
  if (!profile) return 0;
  const auto* first = static_cast<const KernelLoop*>(ListFirstData(profile->loops));
  if (!first) return 3;
  if (first->closed) {
    int r = ProfileCrossingParity(profile, x);
    if (r < 2 && LoopSignedArea(first) < -CoarseTolerance()) r = 1 - r;
    return r;
  }
  CurveParam q;
  Point2 n;
  const KernelEdge* e = NearestPointOnProfile(profile, x, 1, &q, &n);
  if (!e) return 3;
  return SideOfNearest(e, &q, &n, x);
}

int ClassifyPointAgainstLoop(const KernelLoop* loop, const Point2* x) {
  if (!loop) return 3;
  if (loop->closed) return ClassifyPointAgainstClosedLoop(loop, x);
  KernelEdge* e = nullptr;
  CurveParam q;
  Point2 n;
  if (!NearestPointOnLoop(loop, x, 1, &e, &q, &n)) return 3;
  return SideOfNearest(e, &q, &n, x);
}

int EdgePointBetween(const KernelEdge* e, const CurveParam* a, const CurveParam* b, Point2* out) {
  if (!e) return 0;
  CurveParam p{(a->t + b->t) / 2, static_cast<int32_t>((a->j + b->j) / 2)};
  NormaliseEdgeParam(e, &p);
  return EdgePointAt(e, &p, out);
}

ListNode* PrevDistinctMark(const ListNode* node) {
  if (!node) return nullptr;
  const CrossMark* m = MarkOf(node);
  for (ListNode* n = node->prev; n; n = n->prev)
    if (!SamePlaceBefore(MarkOf(n), m)) return n;
  return nullptr;
}

ListNode* NextDistinctMark(const ListNode* node) {
  if (!node) return nullptr;
  const CrossMark* m = MarkOf(node);
  for (ListNode* n = node->next; n; n = n->next)
    if (!SamePlaceAfter(MarkOf(n), m)) return n;
  return nullptr;
}

bool ProbeBeforeMark(const ListNode* node, Point2* out) {
  const CrossMark* m = MarkOf(node);
  if (!m || !m->edge || !m->edge->loop) return false;
  const KernelLoop* loop = m->edge->loop;
  const KernelEdge* e = m->edge;
  const ListNode* qn = PrevDistinctMark(node);
  if (qn) {
    const CrossMark* q = MarkOf(qn);
    double a = m->param.t, b = q->param.t;
    const KernelEdge* qe = q->edge;
    if (NearBase(a, EdgeStartParam(e).t)) {
      const KernelEdge* p = PrevEdge(e);
      if (p) {
        e = p;
        a = EdgeEndParam(e).t;
      }
    }
    if (NearBase(b, EdgeEndParam(qe).t)) {
      const KernelEdge* nx = NextEdge(qe);
      if (nx) {
        qe = nx;
        b = EdgeStartParam(qe).t;
      }
    }
    if (e == qe) return Between(e, a, b, out) != 0;
    return EdgeStartPoint(e, out);
  }
  if (e == LoopFirstEdge(loop)) {
    if (!NearBase(m->param.t, EdgeStartParam(e).t)) return Between(e, EdgeStartParam(e).t, m->param.t, out) != 0;
    if (!loop->closed) return false;
    const KernelEdge* last = LoopLastEdge(loop);
    const ListNode* ln = ListLast(loop->marks);
    const CrossMark* lm = MarkOf(ln);
    if (lm && lm->edge == last && NearBase(lm->param.t, EdgeEndParam(last).t)) {
      const CrossMark* before = MarkOf(ln->prev);
      if (before && before->edge == last) return Between(last, before->param.t, EdgeEndParam(last).t, out) != 0;
    }
    return Middle(last, out) != 0;
  }
  if (NearBase(m->param.t, EdgeStartParam(e).t)) return Middle(PrevEdge(e), out) != 0;
  return Between(e, EdgeStartParam(e).t, m->param.t, out) != 0;
}

bool ProbeAfterMark(const ListNode* node, Point2* out) {
  const CrossMark* m = MarkOf(node);
  if (!m || !m->edge || !m->edge->loop) return false;
  const KernelLoop* loop = m->edge->loop;
  const KernelEdge* e = m->edge;
  const ListNode* qn = NextDistinctMark(node);
  if (qn) {
    const CrossMark* q = MarkOf(qn);
    double a = m->param.t, b = q->param.t;
    const KernelEdge* qe = q->edge;
    if (NearBase(a, EdgeEndParam(e).t)) {
      const KernelEdge* nx = NextEdge(e);
      if (nx) {
        e = nx;
        a = EdgeStartParam(e).t;
      }
    }
    if (NearBase(b, EdgeStartParam(qe).t)) {
      const KernelEdge* p = PrevEdge(qe);
      if (p) {
        qe = p;
        b = EdgeEndParam(qe).t;
      }
    }
    if (e == qe) return Between(e, a, b, out) != 0;
    return EdgeEndPoint(e, out);
  }
  if (e == LoopLastEdge(loop)) {
    if (!NearBase(m->param.t, EdgeEndParam(e).t)) return Between(e, m->param.t, EdgeEndParam(e).t, out) != 0;
    if (!loop->closed) return false;
    const KernelEdge* first = LoopFirstEdge(loop);
    const ListNode* fn = ListFirst(loop->marks);
    const CrossMark* fm = MarkOf(fn);
    if (fm && fm->edge == first && NearBase(fm->param.t, EdgeStartParam(first).t)) {
      const CrossMark* after = MarkOf(fn->next);
      if (after && after->edge == first) return Between(first, EdgeStartParam(first).t, after->param.t, out) != 0;
    }
    return Middle(first, out) != 0;
  }
  if (NearBase(m->param.t, EdgeEndParam(e).t)) return Middle(NextEdge(e), out) != 0;
  return Between(e, m->param.t, EdgeEndParam(e).t, out) != 0;
}

int ProbeSideAt(const ListNode* node, const KernelProfile* profile) {
  const CrossMark* m = MarkOf(node);
  if (!m || (!m->partner && !profile)) return 3;
  Point2 x;
  if (!ProbeBeforeMark(node, &x)) return 3;
  return ClassifyAgainst(m, profile, &x);
}

int ProbeSideAfter(const ListNode* node, const KernelProfile* profile) {
  const CrossMark* m = MarkOf(node);
  if (!m || !m->partner) return 3;
  Point2 x;
  if (!ProbeAfterMark(node, &x)) return 3;
  return ClassifyAgainst(m, profile, &x);
}

int ProbeBeforeMarkSide(const ListNode* node, const KernelProfile* profile) {
  if (!node) return 3;
  for (const ListNode* n = node; n; n = n->prev) {
    const int r = ProbeSideAt(n, profile);
    if (r == 0 || r == 1) return r;
  }
  const KernelLoop* loop = MarkLoop(node);
  for (const ListNode* n = loop ? ListLast(loop->marks) : nullptr; n && n != node; n = n->prev) {
    const int r = ProbeSideAt(n, profile);
    if (r == 0 || r == 1) return r;
  }
  return 3;
}

int ProbeAfterMarkSide(const ListNode* node, const KernelProfile* profile) {
  if (!node) return 3;
  for (const ListNode* n = node; n; n = n->next) {
    const int r = ProbeSideAfter(n, profile);
    if (r == 0 || r == 1) return r;
  }
  const KernelLoop* loop = MarkLoop(node);
  for (const ListNode* n = loop ? ListFirst(loop->marks) : nullptr; n && n != node; n = n->next) {
    const int r = ProbeSideAfter(n, profile);
    if (r == 0 || r == 1) return r;
  }
  return 3;
}

void ClassifyMarkSides(ListNode* node, const KernelProfile* profile) {
  CrossMark* m = MarkOf(node);
  if (!m || (m->flags & kMarkDiscard)) return;
  const KernelLoop* loop = MarkLoop(node);
  if (loop && ListCount(loop->marks) == 1) {
    DiscardMark(m, 1);
    return;
  }
  int a;
  if (m->flags & kMarkBeforeLeft) a = 0;
  else if (m->flags & kMarkBeforeRight) a = 1;
  else a = ProbeBeforeMarkSide(node, profile);
  if (a == 0) SetMarkClass(m, kMarkBeforeLeft, 0);
  else if (a == 1) SetMarkClass(m, kMarkBeforeRight, 0);
  int b;
  if (m->flags & kMarkAfterLeft) b = 0;
  else if (m->flags & kMarkAfterRight) b = 1;
  else b = ProbeAfterMarkSide(node, profile);
  if (b == 0) SetMarkClass(m, kMarkAfterLeft, 0);
  else if (b == 1) SetMarkClass(m, kMarkAfterRight, 0);
  if (a == b && a <= 2) DiscardMark(m, 0);
}

void ClassifyLoopMarks(KernelLoop* loop, const KernelProfile* profile) {
  if (!loop || !loop->marks) return;
  for (ListNode* n = ListFirst(loop->marks); n; n = n->next) ClassifyMarkSides(n, profile);
}

CrossMark* ProbeAfterLoopStart(const KernelLoop* loop, Point2* out) {
  if (!loop) return nullptr;
  const ListNode* fn = ListFirst(loop->marks);
  if (!fn) {
    LoopStartPoint(loop, out);
    return nullptr;
  }
  CrossMark* m = MarkOf(fn);
  const KernelEdge* e = LoopFirstEdge(loop);
  if (!e) return nullptr;
  if (m->edge == e && NearBase(m->param.t, EdgeStartParam(e).t)) {
    const CrossMark* next = MarkOf(fn->next);
    if (next && next->edge == e) Between(e, EdgeStartParam(e).t, next->param.t, out);
    else Middle(e, out);
    return m;
  }
  if (m->edge == e) Between(e, EdgeStartParam(e).t, m->param.t, out);
  else Middle(e, out);
  return nullptr;
}

CrossMark* ProbeBeforeLoopEnd(const KernelLoop* loop, Point2* out) {
  if (!loop) return nullptr;
  const ListNode* ln = ListLast(loop->marks);
  if (!ln) {
    LoopEndPoint(loop, out);
    return nullptr;
  }
  CrossMark* m = MarkOf(ln);
  const KernelEdge* e = LoopLastEdge(loop);
  if (!e) return nullptr;
  if (m->edge == e && NearBase(m->param.t, EdgeEndParam(e).t)) {
    const CrossMark* prev = MarkOf(ln->prev);
    if (prev && prev->edge == e) Between(e, prev->param.t, EdgeEndParam(e).t, out);
    else Middle(e, out);
    return m;
  }
  if (m->edge == e) Between(e, m->param.t, EdgeEndParam(e).t, out);
  else Middle(e, out);
  return nullptr;
}

void MarkLoopStart(KernelLoop* loop, const KernelProfile* profile) {
  if (!loop || !LoopFirstEdge(loop)) return;
  Point2 x{0, 0};
  CrossMark* m = ProbeAfterLoopStart(loop, &x);
  if (m) {
    UnlinkMarkPartner(m);
    m->flags &= ~kMarkDiscard;
    if (m->flags & (kMarkAfterLeft | kMarkAfterRight | kMarkAfterSame)) return;
  }
  const int r = ClassifyPointAgainstProfile(profile, &x);
  if (r != 0 && r != 1) return;
  if (m) {
    SetMarkClass(m, r == 0 ? kMarkAfterLeft : kMarkAfterRight, 0);
    return;
  }
  KernelEdge* e = LoopFirstEdge(loop);
  const CurveParam p = EdgeStartParam(e);
  AddCrossMark(e, &p, nullptr, nullptr, r == 0 ? 8 : 16, nullptr);
}

void MarkLoopEnd(KernelLoop* loop, const KernelProfile* profile) {
  if (!loop || !LoopLastEdge(loop)) return;
  Point2 x{0, 0};
  CrossMark* m = ProbeBeforeLoopEnd(loop, &x);
  if (m) {
    UnlinkMarkPartner(m);
    m->flags &= ~kMarkDiscard;
    if (m->flags & (kMarkBeforeLeft | kMarkBeforeRight | kMarkBeforeSame)) return;
  }
  const int r = ClassifyPointAgainstProfile(profile, &x);
  if (r != 0 && r != 1) return;
  if (m) {
    m->flags |= r == 0 ? kMarkBeforeLeft : kMarkBeforeRight;
    return;
  }
  KernelEdge* e = LoopLastEdge(loop);
  const CurveParam p = EdgeEndParam(e);
  AddCrossMark(e, &p, nullptr, nullptr, r == 0 ? 2 : 4, nullptr);
}

void MarkLoopEnds(KernelLoop* loop, const KernelProfile* profile) {
  if (!loop) return;
  MarkLoopStart(loop, profile);
  MarkLoopEnd(loop, profile);
  if (profile || !loop->marks) return;
  CrossMark* first = MarkOf(ListFirst(loop->marks));
  CrossMark* last = MarkOf(ListLast(loop->marks));
  if (first && last && first != last && !first->partner && !last->partner) {
    first->partner = last;
    last->partner = first;
  }
}

void MarkOpenLoopEnds(KernelLoop* loop) {
  KernelEdge* first = LoopFirstEdge(loop);
  KernelEdge* last = LoopLastEdge(loop);
  if (!first || !last) return;
  CrossMark* m = loop->marks ? MarkOf(ListFirst(loop->marks)) : nullptr;
  if (m && m->edge == first && NearBase(m->param.t, EdgeStartParam(first).t)) {
    UnlinkMarkPartner(m);
    m->flags = (m->flags & ~kMarkDiscard) | kMarkAfterLeft;
  } else {
    const CurveParam p = EdgeStartParam(first);
    AddCrossMark(first, &p, nullptr, nullptr, 8, nullptr);
  }
  m = loop->marks ? MarkOf(ListLast(loop->marks)) : nullptr;
  if (m && m->edge == last && NearBase(m->param.t, EdgeEndParam(last).t)) {
    UnlinkMarkPartner(m);
    m->flags = (m->flags & ~kMarkDiscard) | kMarkBeforeLeft;
  } else {
    const CurveParam p = EdgeEndParam(last);
    AddCrossMark(last, &p, nullptr, nullptr, 2, nullptr);
  }
}

void MarkProfileEnds(KernelProfile* a, const KernelProfile* b) {
  for (ListNode* n = a ? ListFirst(a->loops) : nullptr; n; n = n->next) MarkLoopEnds(LoopOf(n), b);
}

void ClassifyProfileEnds(KernelProfile* a, KernelProfile* b) {
  MarkProfileEnds(a, b);
  MarkProfileEnds(b, a);
  for (ListNode* n = a ? ListFirst(a->loops) : nullptr; n; n = n->next) PurgeDiscardedMarks(LoopOf(n), 1);
}

namespace {

// Classes every stretch between neighbouring marks of the loops of a by its
// middle point against b.
void ClassifyStretchesAgainst(KernelProfile* a, const KernelProfile* b) {
  for (ListNode* ln = a ? ListFirst(a->loops) : nullptr; ln; ln = ln->next) {
    KernelLoop* loop = LoopOf(ln);
    MarkLoopEnds(loop, b);
    for (ListNode* n = loop->marks ? ListFirst(loop->marks) : nullptr; n && n->next; n = n->next) {
      CrossMark* m1 = MarkOf(n);
      CrossMark* m2 = MarkOf(n->next);
      const uint32_t pairs[4][2] = {{8, 2}, {16, 4}, {32, 64}, {128, 256}};
      bool done = false;
      for (const auto& p : pairs)
        if ((m1->flags & p[0]) && (m2->flags & p[1])) done = true;
      if (done) continue;
      Point2 x;
      if (!ProbeAfterMark(n, &x)) continue;
      const int r = ClassifyPointAgainstProfile(b, &x);
      if (r == 0) {
        SetMarkClass(m1, 8, 0);
        SetMarkClass(m2, 2, 0);
      } else if (r == 1) {
        SetMarkClass(m1, 16, 0);
        SetMarkClass(m2, 4, 0);
      } else if (r == 2) {
        CurveParam q, own;
        Point2 foot, tb, ta;
        const KernelEdge* e = NearestPointOnProfile(b, &x, 1, &q, &foot);
        KernelEdge* self = nullptr;
        if (!e || !EdgeTangentAt(e, &q, &tb) || !NearestPointOnLoop(loop, &x, 1, &self, &own, nullptr) ||
            !EdgeTangentAt(self, &own, &ta))
          continue;
        const bool same = VectorDot(&ta, &tb) > 0;
        SetMarkClass(m1, same ? 32 : 128, 0);
        SetMarkClass(m2, same ? 64 : 256, 0);
      }
    }
  }
}

}  // namespace

void ClassifyProfileStretches(KernelProfile* a, KernelProfile* b) {
  ClassifyStretchesAgainst(a, b);
  ClassifyStretchesAgainst(b, a);
}

void CleanProfileMarks(KernelProfile* a, KernelProfile* b) {
  CleanProfileMarksOnce(a);
  CleanProfileMarksOnce(b);
  ClassifyProfileStretches(a, b);
}

void CombineProfileMarks(KernelProfile* a, KernelProfile* b) {
  CrossProfiles(a, b);
  CleanProfileMarks(a, b);
  ClassifyProfileEnds(a, b);
}

}  // namespace kernel
