#include "kernel/loop/edge_marks.h"

namespace kernel {
namespace {

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }

template <typename Fn>
void EachEdgeOfLoops(const KernelList* loops, Fn&& fn) {
  for (ListNode* l = ListFirst(loops); l; l = l->next)
    for (ListNode* e = LoopOf(l) ? ListFirst(LoopOf(l)->edges) : nullptr; e; e = e->next) fn(EdgeOf(e));
}

void SetBoundary(KernelProfile* profile, uint32_t bit, uint32_t other) {
  if (!profile) return;
  EachEdgeOfLoops(profile->loops, [&](KernelEdge* e) { e->flags = (e->flags & ~other) | bit; });
}

// A point of the loop: the middle of its first edge.
bool LoopPoint(const KernelLoop* loop, Point2* p) {
  const KernelEdge* e = LoopFirstEdge(loop);
  return e && EdgeCurveMidPoint(e, p);
}

}  // namespace

void MarkOuterBoundary(KernelProfile* profile) { SetBoundary(profile, kEdgeOuter, kEdgeIsland); }
void MarkIslandBoundary(KernelProfile* profile) { SetBoundary(profile, kEdgeIsland, kEdgeOuter); }

void SetEdgeFlagsInLoops(KernelList** loops, uint32_t mask) { SetEdgeFlagsInLoopList(loops ? *loops : nullptr, mask); }

void SetEdgeFlagsInLoopList(KernelList* loops, uint32_t mask) {
  EachEdgeOfLoops(loops, [mask](KernelEdge* e) { e->flags |= mask; });
}

void MarkLoopEdges(KernelLoop* loop, uint32_t mask) { SetEdgeFlagsInEdges(loop ? loop->edges : nullptr, mask); }

void SetEdgeFlagsInEdges(KernelList* edges, uint32_t mask) {
  for (ListNode* n = ListFirst(edges); n; n = n->next) EdgeOf(n)->flags |= mask;
}

void ClearEdgeFlags(KernelList** loops) {
  EachEdgeOfLoops(loops ? *loops : nullptr, [](KernelEdge* e) { e->flags = 0; });
}

void SetLoopFlags(KernelList** loops, uint32_t mask) {
  for (ListNode* n = loops ? ListFirst(*loops) : nullptr; n; n = n->next) LoopOf(n)->flags |= mask;
}

void ClearLoopFlags(KernelList** loops) {
  for (ListNode* n = loops ? ListFirst(*loops) : nullptr; n; n = n->next) LoopOf(n)->flags = 0;
}

KernelEdge* FirstEdgeMarked(const KernelLoop* loop, uint32_t mask) {
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next)
    if (EdgeOf(n)->flags & mask) return EdgeOf(n);
  return nullptr;
}

KernelEdge* FindEdgeWithFlagsInLoops(KernelList** loops, uint32_t mask) {
  for (ListNode* n = loops ? ListFirst(*loops) : nullptr; n; n = n->next)
    if (KernelEdge* e = FirstEdgeMarked(LoopOf(n), mask)) return e;
  return nullptr;
}

void ClearOrigins(KernelProfile* profile) {
  if (!profile) return;
  profile->origin = nullptr;
  for (ListNode* n = ListFirst(profile->loops); n; n = n->next) LoopOf(n)->parent = nullptr;
  EachEdgeOfLoops(profile->loops, [](KernelEdge* e) { e->source = nullptr; });
}

KernelEdge* FindCopyOfEdge(const KernelEdge* edge, const KernelLoop* loop) {
  if (!edge) return nullptr;
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next)
    if (EdgeOf(n)->source == edge) return EdgeOf(n);
  return edge->source;
}

KernelEdge* FindCopyOfEdgeInLoopList(const KernelEdge* edge, const KernelList* loops) {
  if (!edge) return nullptr;
  for (ListNode* n = ListFirst(loops); n; n = n->next)
    for (ListNode* e = ListFirst(LoopOf(n)->edges); e; e = e->next)
      if (EdgeOf(e)->source == edge) return EdgeOf(e);
  return edge->source;
}

KernelEdge* FindCopyOfEdgeInLoops(const KernelEdge* edge, KernelList** loops) {
  return FindCopyOfEdgeInLoopList(edge, loops ? *loops : nullptr);
}

KernelEdge* FindCopyOfEdgeInLoopLists(const KernelEdge* edge, const KernelList* lists) {
  if (!edge) return nullptr;
  for (ListNode* l = ListFirst(lists); l; l = l->next)
    for (ListNode* n = ListFirst(static_cast<const KernelList*>(l->data)); n; n = n->next)
      for (ListNode* e = ListFirst(LoopOf(n)->edges); e; e = e->next)
        if (EdgeOf(e)->source == edge) return EdgeOf(e);
  return edge->source;
}

const KernelLoop* InnerLoopOf(const KernelLoop* a, const KernelLoop* b) {
  if (!a || !b) return nullptr;
  Point2 p;
  if (LoopPoint(a, &p) && PointInLoop(b, &p) == 0) return a;
  if (LoopPoint(b, &p) && PointInLoop(a, &p) == 0) return b;
  return nullptr;
}

}  // namespace kernel
