#include "kernel/loop/loop_sections.h"

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/loop/edge_ranges.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_edits.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeAt(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

bool Near(double a, double b) { return std::fabs(a - b) <= BaseTolerance(); }

bool SamePlace(const Point2& p, const Point2& q) {
  const double tol = CoarseTolerance();
  return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

void MarkEdge(KernelEdge* e, uint32_t marks) {
  e->flags |= marks;
  if (e->paired) e->paired->flags |= marks;
}

// The piece of e from..to (running sense; null keeps that end) appended to
// out. False only when a copy that should exist could not be made or kept;
// a piece no longer than the base tolerance is left out.
bool AppendPiece(const KernelEdge* e, const CurveParam* from, const CurveParam* to, KernelList* out) {
  const double s = from ? from->t : EdgeStartParam(e).t;
  const double t = to ? to->t : EdgeEndParam(e).t;
  if (std::fabs(t - s) <= BaseTolerance()) return true;
  KernelEdge* k = CopyEdgeRange(e, from, to);
  if (!k) return false;
  if (!ListAppend(out, k)) {
    FreeEdge(k);
    return false;
  }
  return true;
}

// Whether a copy from..to covers the whole edge.
bool CoversWhole(const KernelEdge* e, const CurveParam* from, const CurveParam* to) {
  return (!from || Near(from->t, EdgeStartParam(e).t)) && (!to || Near(to->t, EdgeEndParam(e).t));
}

KernelLoop* LastChain(const KernelList* chains) { return static_cast<KernelLoop*>(ListLastData(chains)); }

bool NewChain(KernelList* chains, KernelList* edges) {
  KernelLoop* chain = NewLoop(nullptr, edges);
  if (!chain) return false;
  if (!ListAppend(chains, chain)) {
    FreeLoop(chain);
    return false;
  }
  return true;
}

KernelEdge* LineEdge(const Point2& p, const Point2& q, uint32_t flags) {
  KernelCurve* c = NewLineCurve(&p, &q);
  if (!c) return nullptr;
  KernelEdge* e = NewEdge(nullptr, c, 1);
  if (!e) {
    FreeCurve(c);
    return nullptr;
  }
  e->flags = flags;
  return e;
}

}  // namespace

int CopyLoopSection(KernelEdge* a_edge, const CurveParam* a, KernelEdge* b_edge, const CurveParam* b, uint32_t marks,
                    KernelList* out) {
  if (!b_edge || !b_edge->loop || !out) return 1;
  KernelLoop* loop = b_edge->loop;
  if (!a_edge) {
    a_edge = LoopFirstEdge(loop);
    a = nullptr;
  }
  if (!a_edge) return 1;
  const double sense = a_edge->direction == -1 ? -1 : 1;
  const double at = a ? a->t : EdgeStartParam(a_edge).t;
  const double bt = b ? b->t : EdgeEndParam(b_edge).t;
  const bool same = a_edge == b_edge;
  // 1. An empty stretch of one edge (a closed curve is gone round whole).
  if (same && Near(at, bt) && !CurveIsClosed(a_edge->curve)) return 1;
  const bool forward_within = same && (bt - at) * sense > 0;
  // 2. The only edge of the loop, run over its seam.
  if (same && a && b && ListCount(loop->edges) == 1 && !forward_within) {
    if (!AppendPiece(a_edge, a, nullptr, out) || !AppendPiece(a_edge, nullptr, b, out)) return 1;
    a_edge->flags |= marks;
    return 1;
  }
  // 3. The walk in list order, on from the first edge after the last.
  ListNode* node = FindEdgeNode(a_edge);
  if (!node) return 1;
  int result = 1;
  // Bounded, so that an A outside B's loop cannot walk for ever.
  int32_t steps = ListCount(loop->edges) + (a_edge->loop ? ListCount(a_edge->loop->edges) : 0) + 1;
  for (bool first = true; node && steps-- > 0; first = false) {
    KernelEdge* e = EdgeAt(node);
    if (!first && e == a_edge && !same) break;  // round the loop without meeting B
    const bool last = e == b_edge && (!same || forward_within || !first);
    const bool at_a = first;
    if (!at_a && !last && marks && (e->flags & marks)) {
      result = 0;
    } else {
      const CurveParam* from = at_a ? a : nullptr;
      const CurveParam* to = last ? b : nullptr;
      if (!AppendPiece(e, from, to, out)) return result;
      if (CoversWhole(e, from, to)) MarkEdge(e, marks);
    }
    if (last) break;
    node = node->next ? node->next : ListFirst(loop->edges);
  }
  return result;
}

void MarkSectionStartSide(KernelEdge* e) {
  if (!e) return;
  e->flags |= kEdgeSectionStartSide;
  if (e->paired) e->paired->flags |= kEdgeSectionEndSide;
}

void MarkSectionEndSide(KernelEdge* e) {
  if (!e) return;
  e->flags |= kEdgeSectionEndSide;
  if (e->paired) e->paired->flags |= kEdgeSectionStartSide;
}

void ReverseEdgeList(KernelList* edges) {
  if (!edges) return;
  KernelLoop bare{};
  bare.edges = edges;
  ReversePathChain(&bare);
}

int SectionBetween(KernelEdge* a_edge, const CurveParam* a, KernelEdge* b_edge, const CurveParam* b, bool forward,
                   uint32_t marks, KernelList* out) {
  if (forward) {
    if (a_edge && a) {
      if (Near(a->t, EdgeEndParam(a_edge).t)) MarkSectionEndSide(a_edge);
      else if (Near(a->t, EdgeStartParam(a_edge).t)) MarkSectionEndSide(PrevEdge(a_edge));
    }
    if (b_edge && b) {
      if (Near(b->t, EdgeStartParam(b_edge).t)) MarkSectionStartSide(b_edge);
      else if (Near(b->t, EdgeEndParam(b_edge).t)) MarkSectionStartSide(NextEdge(b_edge));
    }
    return CopyLoopSection(a_edge, a, b_edge, b, marks, out);
  }
  if (a_edge && a) {
    if (Near(a->t, EdgeStartParam(a_edge).t)) MarkSectionStartSide(a_edge);
    else if (Near(a->t, EdgeEndParam(a_edge).t)) MarkSectionStartSide(NextEdge(a_edge));
  }
  if (b_edge && b) {
    if (Near(b->t, EdgeEndParam(b_edge).t)) MarkSectionEndSide(b_edge);
    else if (Near(b->t, EdgeStartParam(b_edge).t)) MarkSectionEndSide(PrevEdge(b_edge));
  }
  KernelList* part = ListCreate();
  if (!part) return 1;
  const int result = CopyLoopSection(b_edge, b, a_edge, a, marks, part);
  ReverseEdgeList(part);
  for (ListNode* n = ListFirst(part); n; n = n->next) {
    if (!ListAppend(out, n->data)) FreeEdge(EdgeAt(n));
  }
  ListDestroy(part);
  return result;
}

void AppendSection(KernelEdge* a_edge, const CurveParam* a, KernelEdge* b_edge, const CurveParam* b, bool forward,
                   uint32_t marks, Point2* point, KernelList* chains) {
  KernelList* section = ListCreate();
  if (!section) return;
  const int result = SectionBetween(a_edge, a, b_edge, b, forward, marks, section);
  AddSectionToChains(result, point, section, chains);
}

bool DropBacktrack(KernelList* chains, const KernelEdge* e) {
  KernelLoop* chain = LastChain(chains);
  if (!chain || !e) return false;
  ListNode* last = ListLast(chain->edges);
  if (!last) return false;
  KernelEdge* tail = EdgeAt(last);
  Point2 p, q;
  if (!(tail->flags & kEdgeProvisional) || !EdgeStartPoint(tail, &p) || !EdgeStartPoint(e, &q) || !SamePlace(p, q))
    return false;
  ListRemoveNode(chain->edges, last);
  FreeEdge(tail);
  if (ListCount(chain->edges) == 0) {
    ListRemoveNode(chains, ListLast(chains));
    FreeLoop(chain);
  } else {
    UpdateLoopBox(chain);
    LoopIsClosed(chain);
  }
  return true;
}

void AppendStrokeEdge(KernelList* chains, Point2* point, KernelEdge* e) {
  if (!chains || !e) return;
  if (ListCount(chains) > 0) DropBacktrack(chains, e);
  KernelLoop* chain = LastChain(chains);
  Point2 end, start;
  const bool joins = chain && LoopEndPoint(chain, &end) && EdgeStartPoint(e, &start) && SamePlace(end, start);
  if (joins) {
    if (!AddEdgeToLoop(chain, e, 0)) FreeEdge(e);
  } else {
    KernelList* edges = ListCreate();
    if (!edges || !ListAppend(edges, e)) {
      if (edges) ListDestroy(edges);
      FreeEdge(e);
      return;
    }
    if (!NewChain(chains, edges)) {
      ListDestroyWith(edges, FreeEdgeData);
      return;
    }
  }
  if (point) EdgeEndPoint(e, point);
}

void AddSectionToChains(int result, Point2* point, KernelList* section, KernelList* chains) {
  if (!section) return;
  if (!chains) {
    ListDestroyWith(section, FreeEdgeData);
    return;
  }
  if (result == 0) {
    for (ListNode* n = ListFirst(section); n; n = n->next) AppendStrokeEdge(chains, point, EdgeAt(n));
    ListDestroy(section);
    return;
  }
  if (ListCount(section) == 0) {
    ListDestroy(section);
    return;
  }
  if (ListCount(chains) > 0) DropBacktrack(chains, EdgeAt(ListFirst(section)));
  KernelLoop* chain = LastChain(chains);
  bool fresh = !chain;
  if (chain && ListCount(chain->edges) > 0) {
    Point2 end, start;
    fresh = !LoopEndPoint(chain, &end) || !EdgeStartPoint(EdgeAt(ListFirst(section)), &start) ||
            !SamePlace(end, start);
  }
  if (fresh) {
    if (!NewChain(chains, section)) {
      ListDestroyWith(section, FreeEdgeData);
      return;
    }
    chain = LastChain(chains);
  } else {
    for (ListNode* n = ListFirst(section); n; n = n->next)
      if (!AddEdgeToLoop(chain, EdgeAt(n), 0)) FreeEdge(EdgeAt(n));
    ListDestroy(section);
  }
  if (point) LoopEndPoint(chain, point);
}

KernelLoop* CloseToBaseline(KernelList* edges, double base_y) {
  KernelEdge* head = static_cast<KernelEdge*>(ListFirstData(edges));
  Point2 s;
  if (!head || !EdgeStartPoint(head, &s)) return nullptr;
  const double tol = CoarseTolerance();
  KernelList* out = ListCreate();
  if (!out) return nullptr;
  const Point2 b{s.x, base_y};
  if (std::fabs(s.y - base_y) > tol) {
    if (KernelEdge* up = LineEdge(b, s, kEdgeBaseClosure)) ListAppend(out, up);
  }
  Point2 e = s;
  while (ListFirst(edges)) {
    KernelEdge* k = EdgeAt(ListFirst(edges));
    ListRemoveFirst(edges);
    ListAppend(out, k);
    if (EdgeEndPoint(k, &e) && std::fabs(e.y - base_y) <= tol) break;
  }
  const Point2 c{e.x, base_y};
  if (std::fabs(e.y - base_y) > tol) {
    if (KernelEdge* down = LineEdge(e, c, kEdgeBaseClosure)) ListAppend(out, down);
  }
  if (std::fabs(c.x - b.x) > tol) {
    if (KernelEdge* back = LineEdge(c, b, kEdgeBaseClosure | kEdgeBaseReturn)) ListAppend(out, back);
  }
  KernelLoop* loop = NewLoop(nullptr, out);
  if (!loop) {
    ListDestroyWith(out, FreeEdgeData);
    return nullptr;
  }
  SetLoopOrientation(loop, true);
  return loop;
}

KernelList* OpenLoopToBaseAreas(const KernelLoop* loop, double* base_y) {
  if (!loop) return nullptr;
  KernelLoop* copy = CopyLoop(loop);
  if (!copy) return nullptr;
  KernelList* profiles = ListCreate();
  if (!profiles) {
    FreeLoop(copy);
    return nullptr;
  }
  if (LoopIsClosed(copy)) {
    SetLoopOrientation(copy, true);
    KernelProfile* p = ProfileOfLoop(copy);
    if (!p || !ListAppend(profiles, p)) {
      if (p) FreeProfile(p);
      else FreeLoop(copy);
    }
    return profiles;
  }
  SplitAtAxisExtremes(copy, 1);
  double y = 0;
  Point2 s;
  if (LoopStartPoint(copy, &s)) y = s.y;
  for (ListNode* n = ListFirst(copy->edges); n; n = n->next) {
    Point2 e;
    if (EdgeEndPoint(EdgeAt(n), &e) && e.y < y) y = e.y;
  }
  if (base_y) *base_y = y;
  while (ListCount(copy->edges) > 0) {
    KernelLoop* area = CloseToBaseline(copy->edges, y);
    if (!area) break;
    KernelProfile* p = ProfileOfLoop(area);
    if (!p || !ListAppend(profiles, p)) {
      if (p) FreeProfile(p);
      else FreeLoop(area);
    }
  }
  FreeLoop(copy);
  return profiles;
}

}  // namespace kernel
