#include "kernel/loop/cross_marks.h"

#include <cmath>

#include "kernel/base/kernel_memory.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

int32_t g_live_marks = 0;

CrossMark* MarkOf(const ListNode* n) { return n ? static_cast<CrossMark*>(n->data) : nullptr; }

CrossMark* NewMark(KernelEdge* edge, const CurveParam* param) {
  auto* m = static_cast<CrossMark*>(KernelAlloc(sizeof(CrossMark)));
  if (!m) return nullptr;
  m->x = m->y = 0;
  m->partner = nullptr;
  m->edge = edge;
  m->param = *param;
  m->flags = 0;
  m->order = -1;
  ++g_live_marks;
  return m;
}

void KindBits(int kind, uint32_t* mine, uint32_t* theirs) {
  switch (kind) {
    case 1: *mine = 1; *theirs = 1; break;
    case 2:
    case 16: *mine = 2 | 16; *theirs = 4 | 8; break;
    case 4:
    case 8: *mine = 4 | 8; *theirs = 2 | 16; break;
    case 32: *mine = 32; *theirs = 32; break;
    case 64: *mine = 64; *theirs = 64; break;
    case 128: *mine = 128; *theirs = 256; break;
    case 256: *mine = 256; *theirs = 128; break;
    default: *mine = 0; *theirs = 0; break;
  }
}

// Is b's edge the edge that follows a's edge in a's loop?
bool EdgeFollows(const KernelEdge* a, const KernelEdge* b) { return a && b && NextEdge(a) == b; }

// The node of the edge in its loop's edge list.
ListNode* EdgeNode(const KernelEdge* e) { return FindEdgeNode(e); }

bool HasShared(const CrossMark* m) { return (m->flags & kMarkShared) != 0; }

}  // namespace

void FreeCrossMark(CrossMark* mark) {
  if (!mark) return;
  UnlinkMarkPartner(mark);
  KernelFree(mark);
  --g_live_marks;
}

int32_t CrossMarkLiveCount() { return g_live_marks; }

CrossMark* AddCrossMark(KernelEdge* edge, const CurveParam* param, KernelEdge* other, const CurveParam* other_param,
                        int kind, const Point2* point) {
  if (!edge || !param) return nullptr;
  CrossMark* m = NewMark(edge, param);
  if (!m) return nullptr;
  CrossMark* p = nullptr;
  if (other && other_param) {
    p = NewMark(other, other_param);
    if (!p) {
      FreeCrossMark(m);
      return nullptr;
    }
    m->partner = p;
  }
  if (point) {
    m->x = point->x;
    m->y = point->y;
    if (p) {
      p->x = point->x;
      p->y = point->y;
    }
  } else {
    Point2 q{0, 0};
    EdgePointAt(edge, param, &q);
    m->x = q.x;
    m->y = q.y;
    if (p) {
      q = {0, 0};
      EdgePointAt(other, other_param, &q);
      p->x = q.x;
      p->y = q.y;
    }
  }
  uint32_t mine, theirs;
  KindBits(kind, &mine, &theirs);
  m->flags = mine;
  if (p) p->flags = theirs;
  if (!edge->loop || !InsertMarkInOrder(edge->loop, m)) {
    FreeCrossMark(p);
    FreeCrossMark(m);
    return nullptr;
  }
  if (p) {
    p->partner = m;
    if (!other->loop || !InsertMarkInOrder(other->loop, p)) {
      FreeCrossMark(p);  // the mark stays, without partner
    }
  }
  return m;
}

void SetMarkClass(CrossMark* mark, uint32_t bits, uint32_t partner_bits) {
  if (!mark) return;
  mark->flags = (mark->flags & ~kMarkUnclassified) | bits;
  if (mark->partner && partner_bits) {
    mark->partner->flags = (mark->partner->flags & ~kMarkUnclassified) | partner_bits;
  }
}

void SetCrossingClasses(CrossMark* mark, uint8_t side) {
  if (side == 1) {
    SetMarkClass(mark, kMarkBeforeLeft, kMarkBeforeRight);
    SetMarkClass(mark, kMarkAfterRight, kMarkAfterLeft);
  } else if (side == 0) {
    SetMarkClass(mark, kMarkBeforeRight, kMarkBeforeLeft);
    SetMarkClass(mark, kMarkAfterLeft, kMarkAfterRight);
  }
}

void DiscardMark(CrossMark* mark, uint8_t also_partner) {
  if (!mark) return;
  SetMarkClass(mark, kMarkDiscard, also_partner ? kMarkDiscard : 0);
}

void UnlinkMarkPartner(CrossMark* mark) {
  if (!mark || !mark->partner) return;
  mark->partner->partner = nullptr;
  mark->partner = nullptr;
}

void FreeMarkNode(KernelList* marks, ListNode* node, uint8_t also_partner) {
  if (!node) return;
  CrossMark* m = MarkOf(node);
  CrossMark* partner = m ? m->partner : nullptr;
  if (m) FreeCrossMark(m);  // clears the partner's link
  ListRemoveNode(marks, node);
  if (partner && also_partner) {
    if (partner->edge && partner->edge->loop) ListRemoveData(partner->edge->loop->marks, partner);
    FreeCrossMark(partner);
  }
}

void PurgeDiscardedMarks(KernelLoop* loop, uint8_t also_partner) {
  if (!loop || !loop->marks) return;
  if (also_partner) {
    for (ListNode* n = ListFirst(loop->marks); n; n = n->next) {
      CrossMark* m = MarkOf(n);
      if ((m->flags & kMarkDiscard) && m->partner) m->partner->flags |= kMarkDiscard;
    }
  }
  ListNode* n = ListFirst(loop->marks);
  while (n) {
    ListNode* next = n->next;
    CrossMark* m = MarkOf(n);
    // A self-crossing keeps both its marks side by side: the successor is
    // the node's own partner and is skipped in this pass.
    const bool partner_next = next && m && m->partner == MarkOf(next);
    if (partner_next) next = next->next;
    if (m && (m->flags & kMarkDiscard)) FreeMarkNode(loop->marks, n, also_partner);
    n = next;
  }
}

bool MarksCoincide(const CrossMark* a, const CrossMark* b) {
  if (!a || !b) return false;
  const Point2 pa{a->x, a->y}, pb{b->x, b->y};
  if (Point2Distance(&pa, &pb) > CoarseTolerance()) return false;
  return a->edge == b->edge || EdgeFollows(a->edge, b->edge);
}

int LoopEndMarkToDiscard(const CrossMark* a) {
  const KernelEdge* e = a->edge;
  const KernelLoop* l = e ? e->loop : nullptr;
  bool p_first = true, p_last = true;
  if (a->partner) {
    const KernelEdge* p = a->partner->edge;
    const KernelLoop* pl = p ? p->loop : nullptr;
    p_first = pl && LoopFirstEdge(pl) == p;
    p_last = pl && LoopLastEdge(pl) == p;
  }
  if (l && LoopFirstEdge(l) == e && p_last) return 1;
  if (l && LoopLastEdge(l) == e && p_first) return 1;
  return 2;
}

int MarkToDiscard(const CrossMark* a, const CrossMark* b) {
  if (a->flags & kMarkDiscard) return 1;
  if (b->flags & kMarkDiscard) return 2;
  if (!(a->flags & kMarkUnclassified)) return (b->flags & kMarkUnclassified) ? 2 : 0;
  if (!(b->flags & kMarkUnclassified)) return 1;
  return LoopEndMarkToDiscard(a);
}

namespace {

// The coincidence pass; skip_discarded leaves pairs whose first mark is
// already discarded alone. True when nothing was discarded.
bool CoincidencePass(KernelLoop* loop, bool skip_discarded) {
  bool unchanged = true;
  for (ListNode* n = ListFirst(loop->marks); n && n->next; n = n->next) {
    CrossMark* a = MarkOf(n);
    CrossMark* b = MarkOf(n->next);
    if (skip_discarded && (a->flags & kMarkDiscard)) continue;
    // Marks apart by more than the tolerance in x or y do not coincide.
    if (std::fabs(a->x - b->x) > CoarseTolerance() || std::fabs(a->y - b->y) > CoarseTolerance()) continue;
    if (!MarksCoincide(a, b)) continue;
    const int which = MarkToDiscard(a, b);
    if (which == 1) {
      DiscardMark(a, 0);
      unchanged = false;
    } else if (which == 2) {
      DiscardMark(b, 0);
      unchanged = false;
    }
  }
  return unchanged;
}

}  // namespace

// The clean-up passes report a change only when marks were removed: a
// discarded mark that the purge keeps (a self-crossing's pair side by side)
// would otherwise be found again by every pass, and the callers repeat the
// passes until nothing changes.
bool DropCoincidentMarks(KernelLoop* loop) {
  if (!loop || !loop->marks) return true;
  const int32_t before = ListCount(loop->marks);
  if (!CoincidencePass(loop, false)) PurgeDiscardedMarks(loop, 0);
  return ListCount(loop->marks) >= before;
}

bool DropEmptyOverlaps(KernelLoop* loop) {
  if (!loop || !loop->marks) return true;
  const int32_t before = ListCount(loop->marks);
  bool unchanged = true;
  for (ListNode* n = ListFirst(loop->marks); n && n->next; n = n->next) {
    CrossMark* a = MarkOf(n);
    CrossMark* b = MarkOf(n->next);
    if (!MarksCoincide(a, b)) continue;
    const bool same = (a->flags & kMarkBeforeSame) && (b->flags & kMarkAfterSame);
    const bool opposite = (a->flags & kMarkBeforeOpposite) && (b->flags & kMarkAfterOpposite);
    if (same || opposite) {
      DiscardMark(a, 1);
      DiscardMark(b, 1);
      unchanged = false;
    }
  }
  if (!unchanged) PurgeDiscardedMarks(loop, 1);
  return ListCount(loop->marks) >= before;
}

bool DropCoincidentMarksInProfile(KernelProfile* profile) {
  bool unchanged = true;
  for (ListNode* n = profile ? ListFirst(profile->loops) : nullptr; n; n = n->next)
    if (!DropCoincidentMarks(static_cast<KernelLoop*>(n->data))) unchanged = false;
  return unchanged;
}

bool DropEmptyOverlapsInProfile(KernelProfile* profile) {
  bool unchanged = true;
  for (ListNode* n = profile ? ListFirst(profile->loops) : nullptr; n; n = n->next)
    if (!DropEmptyOverlaps(static_cast<KernelLoop*>(n->data))) unchanged = false;
  return unchanged;
}

void CleanProfileMarksOnce(KernelProfile* profile) {
  // Every pass that changes something removes marks, so the passes end.
  while (!DropCoincidentMarksInProfile(profile)) {
  }
  while (!DropEmptyOverlapsInProfile(profile)) {
  }
}

bool MarksNearJoint(const CrossMark* a, const CrossMark* b, double d) {
  if (!a || !b || !a->edge || !b->edge || a->edge->loop != b->edge->loop || !a->edge->loop) return false;
  // Only marks on two edges, nearer each other than d, can be: the
  // distance is at least either coordinate's difference, which is cheap
  // to test before the distance itself and the edges' places.
  if (a->edge == b->edge) return false;
  const Point2 pa{a->x, a->y}, pb{b->x, b->y};
  if (!(std::fabs(pa.x - pb.x) < d && std::fabs(pa.y - pb.y) < d)) return false;
  if (!(Point2Distance(&pa, &pb) < d)) return false;
  const ListNode* na = EdgeNode(a->edge);
  const ListNode* nb = EdgeNode(b->edge);
  if (!na || !nb) return false;
  Point2 end;
  if (na->next == nb) return EdgeEndPoint(a->edge, &end) && Point2Distance(&pa, &end) < d;
  if (nb->next == na) return EdgeEndPoint(b->edge, &end) && Point2Distance(&pa, &end) < d;
  return false;
}

bool DropMarksNearJoints(KernelLoop* loop) {
  if (!loop || !loop->marks) return true;
  const double d = 10 * BaseTolerance();
  const int32_t before = ListCount(loop->marks);
  for (ListNode* n = ListFirst(loop->marks); n && n->next; n = n->next) {
    const CrossMark* a = MarkOf(n);
    const CrossMark* b = MarkOf(n->next);
    // The quick refusals of MarksNearJoint, without the call.
    if (a && b && (a->edge == b->edge || !(std::fabs(a->x - b->x) < d && std::fabs(a->y - b->y) < d))) continue;
    if (MarksNearJoint(a, b, d)) DiscardMark(MarkOf(n), 1);
  }
  if (!CoincidencePass(loop, true)) PurgeDiscardedMarks(loop, 0);
  return ListCount(loop->marks) >= before;
}

void CleanSelfCrossingMarks(KernelLoop* loop) {
  if (!loop || !loop->marks) return;
  for (ListNode* n = ListFirst(loop->marks); n; n = n->next)
    if (HasShared(MarkOf(n))) DiscardMark(MarkOf(n), 1);
  const double c = CoarseTolerance();
  auto pass = [c](ListNode* start, bool forward) {
    CrossMark* r = nullptr;
    for (ListNode* n = start; n; n = forward ? n->next : n->prev) {
      CrossMark* m = MarkOf(n);
      if (HasShared(m)) {
        r = m;
      } else if (r) {
        if (std::fabs(m->x - r->x) <= c && std::fabs(m->y - r->y) <= c) {
          if (r->flags & kMarkDiscard) DiscardMark(m, 1);
        } else {
          r = nullptr;
        }
      }
    }
  };
  pass(ListFirst(loop->marks), true);
  pass(ListLast(loop->marks), false);
  PurgeDiscardedMarks(loop, 1);
}

}  // namespace kernel
