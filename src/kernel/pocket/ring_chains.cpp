#include "kernel/pocket/ring_chains.h"

#include "kernel/loop/loop_restart.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

RingRegion* RegionOfRing(const KernelLoop* ring) { return static_cast<RingRegion*>(ring->owner); }

bool WithinReach(const Point2* a, const Point2* b, double s) { return Point2Distance(a, b) <= s + CoarseTolerance(); }

// Every ring's owner and every child's parent become the region.
void AdoptRegionContents(RingRegion* region) {
  for (ListNode* n = ListFirst(region->rings); n; n = n->next) static_cast<KernelLoop*>(n->data)->owner = region;
  for (ListNode* n = ListFirst(region->children); n; n = n->next) static_cast<RingRegion*>(n->data)->parent = region;
}

// A new one-element list holding the region, or null.
KernelList* OnlyChild(RingRegion* child) {
  KernelList* list = ListCreate();
  if (list && !ListAppend(list, child)) {
    ListDestroy(list);
    return nullptr;
  }
  return list;
}

}  // namespace

KernelLoop* NextRingInChain(const KernelLoop* cursor) {
  if (!cursor) return nullptr;
  const RingRegion* region = RegionOfRing(cursor);
  if (!region) return nullptr;
  ListNode* node = ListFind(region->rings, cursor);
  if (!node) return nullptr;
  if (node->next) return static_cast<KernelLoop*>(node->next->data);
  const auto* child = static_cast<const RingRegion*>(ListFirstData(region->children));
  return child ? static_cast<KernelLoop*>(ListFirstData(child->rings)) : nullptr;
}

bool ChainWithinStep(const KernelLoop* ring, double s, const Point2* a) {
  if (!ring || !a) return false;
  Point2 previous = *a;
  for (const KernelLoop* next = NextRingInChain(ring); next; next = NextRingInChain(next)) {
    Point2 foot;
    if (!NearestPointOnLoop(next, &previous, 1, nullptr, nullptr, &foot) || !WithinReach(&previous, &foot, s))
      return false;
    previous = foot;
  }
  return true;
}

bool FindLinkChain(KernelLoop* ring, double s, Point2* p, const Point2* q) {
  if (!ring || !p || !q) return false;
  Point2 a;
  if (!NearestPointOnLoop(ring, q, 1, nullptr, nullptr, &a) || !WithinReach(&a, q, s) || !ChainWithinStep(ring, s, &a))
    return false;
  *p = a;
  Point2 previous = a;
  const KernelLoop* cursor = ring;
  for (KernelLoop* next = NextRingInChain(cursor); next; cursor = next, next = NextRingInChain(next)) {
    if (RegionOfRing(next) != RegionOfRing(cursor)) RegionOfRing(next)->entry = previous;
    Point2 start;
    if (!RestartLoopAtPoint(next, &previous, 1, &start)) LoopStartPoint(next, &start);
    previous = start;
  }
  return true;
}

void SplitRegionAtRing(KernelLoop* ring, const KernelLoop* outer, const Point2* p, const Point2* q) {
  if (!ring || !outer || !p || !q || !ring->owner || ring->owner != outer->owner) return;
  RingRegion* region = RegionOfRing(ring);
  ListNode* node = ListFind(region->rings, ring);
  if (!node) return;
  RingRegion* cut = NewRingRegion();
  RingRegion* inside = node->next ? NewRingRegion() : nullptr;
  KernelList* cut_list = cut ? OnlyChild(cut) : nullptr;
  KernelList* inside_list = inside ? OnlyChild(inside) : nullptr;
  if (!cut || !cut_list || (node->next && (!inside || !inside_list))) {
    if (cut_list) ListDestroy(cut_list);
    if (inside_list) ListDestroy(inside_list);
    FreeRingRegion(cut);
    FreeRingRegion(inside);
    return;
  }
  if (inside) {
    inside->rings = ListMoveRange(region->rings, node->next, nullptr, nullptr);
    inside->children = region->children;
    inside->entry = *p;
    inside->parent = cut;
    cut->children = inside_list;
  } else {
    cut->children = region->children;
  }
  cut->rings = ListMoveRange(region->rings, node, nullptr, nullptr);
  cut->entry = *q;
  cut->parent = region;
  region->children = cut_list;
  if (ListCount(region->rings) == 0) {
    ListDestroy(region->rings);
    region->rings = nullptr;
  }
  AdoptRegionContents(cut);
  if (inside) AdoptRegionContents(inside);
}

bool CutRegionChain(RingRegion* region, ListNode* first, const Point2* entry) {
  if (!region || !first || !entry) return false;
  RingRegion* cut = NewRingRegion();
  KernelList* only = cut ? OnlyChild(cut) : nullptr;
  if (!only) {
    FreeRingRegion(cut);
    return false;
  }
  cut->rings = ListCreate();
  if (!cut->rings) {
    ListDestroy(only);
    FreeRingRegion(cut);
    return false;
  }
  ListMoveRange(region->rings, first, nullptr, cut->rings);
  cut->children = region->children;
  cut->extra = region->extra;
  cut->entry = *entry;
  cut->parent = region;
  region->children = only;
  region->extra = nullptr;
  AdoptRegionContents(cut);
  return true;
}

}  // namespace kernel
