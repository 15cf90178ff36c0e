#include "kernel/loop/loop_copies.h"

#include "kernel/loop/edge_marks.h"
#include "kernel/loop/loop_restart.h"
#include "kernel/loop/profile_offset.h"

namespace kernel {
namespace {

// The copy's edge at the place the source's edge has in its loop.
KernelEdge* MatchingEdge(const KernelLoop* source, const KernelEdge* e, const KernelLoop* copy) {
  ListNode* m = ListFirst(copy->edges);
  for (ListNode* n = ListFirst(source->edges); n && m; n = n->next, m = m->next)
    if (n->data == e) return static_cast<KernelEdge*>(m->data);
  return nullptr;
}

KernelLoop* PlainCopy(const KernelLoop* loop) {
  KernelLoop* c = CopyLoop(loop);
  if (c) UpdateLoopClosed(c);
  return c;
}

}  // namespace

KernelLoop* CopyLoopStartingNear(const KernelLoop* loop, const Point2* point, Point2* out) {
  KernelLoop* c = PlainCopy(loop);
  if (!c || !point) return c;
  if (!RestartLoopAtPoint(c, point, 1, out)) {
    FreeLoop(c);
    return nullptr;
  }
  return c;
}

KernelLoop* CopyLoopStartingAt(const KernelLoop* loop, const EdgePosition* position) {
  KernelLoop* c = PlainCopy(loop);
  // No position: the loop starts where it did.
  if (!c || !position) return c;
  KernelEdge* e = MatchingEdge(loop, position->edge, c);
  if (!e || !RestartLoopAt(c, e, &position->param)) {
    FreeLoop(c);
    return nullptr;
  }
  return c;
}

KernelLoop* CopyLoopFrom(const KernelLoop* loop, const Point2* point, const EdgePosition* position) {
  return position ? CopyLoopStartingAt(loop, position) : CopyLoopStartingNear(loop, point, nullptr);
}

KernelLoop* CopyLoopOpenAtBridge(const KernelLoop* loop) {
  const KernelEdge* bridge = FirstEdgeMarked(loop, kEdgeBridge);
  if (!bridge) return nullptr;
  ListNode* at = ListFind(loop->edges, bridge);
  // The edges after the bridge, round to the one before it.
  KernelList* edges = ListCreate();
  if (!edges) return nullptr;
  for (ListNode* n = at->next ? at->next : ListFirst(loop->edges); n != at; n = n->next ? n->next : ListFirst(loop->edges)) {
    KernelEdge* c = CopyEdge(static_cast<KernelEdge*>(n->data));
    if (!c || !ListAppend(edges, c)) {
      FreeEdge(c);
      ListDestroyWith(edges, FreeEdgeData);
      return nullptr;
    }
  }
  // A loop of the bridge alone leaves nothing to copy.
  KernelLoop* copy = ListFirst(edges) ? NewLoop(nullptr, edges) : nullptr;
  if (!copy) {
    ListDestroyWith(edges, FreeEdgeData);
    return nullptr;
  }
  // As any copy: the loop's flags, and its origin the loop's or the loop.
  copy->flags = loop->flags;
  copy->parent = loop->parent ? loop->parent : const_cast<KernelLoop*>(loop);
  return copy;
}

KernelLoop* CopyLoopWithReturnLines(const KernelLoop* loop) {
  KernelLoop* c = PlainCopy(loop);
  if (c) BridgeEdgeEnds(c);
  return c;
}

KernelLoop* CopyLoopRounded(const KernelLoop* loop, double radius) {
  KernelLoop* c = PlainCopy(loop);
  if (c && !RoundLoopCorners(c, radius)) {
    FreeLoop(c);
    return nullptr;
  }
  return c;
}

}  // namespace kernel
