#include "kernel/ring_chains.h"

#include "kernel/loop_restart.h"
#include "kernel/tolerances.h"

namespace kernel {
namespace {

RingRegion* RegionOfRing(const KernelLoop* ring) { return static_cast<RingRegion*>(ring->owner); }

bool WithinReach(const Point2* a, const Point2* b, double s) { return Point2Distance(a, b) <= s + CoarseTolerance(); }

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

}  // namespace kernel
