#include "kernel/pocket/ring_tree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/kernel_memory.h"
#include "kernel/loop/loop_measures.h"
#include "kernel/loop/loop_restart.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/pocket/ring_chains.h"
#include "kernel/pocket/ring_residual.h"
#include "kernel/pocket/ring_starts.h"
#include "kernel/base/tolerances.h"

namespace kernel {

namespace {

void FreeRingRegionData(void* r) { FreeRingRegion(static_cast<RingRegion*>(r)); }

KernelLoop* RingSource(const KernelLoop* ring) { return ring ? ring->parent : nullptr; }

RingRegion* RegionOf(const KernelLoop* ring) { return static_cast<RingRegion*>(ring->owner); }

KernelLoop* OuterLoop(const KernelProfile* p) {
  return p && p->loops ? static_cast<KernelLoop*>(ListFirstData(p->loops)) : nullptr;
}

bool Within(const Point2* a, const Point2* b, double s) { return Point2Distance(a, b) <= s + CoarseTolerance(); }

void FreeProfileList(KernelList* list) { ListDestroyWith(list, FreeProfileData); }

// Frees the islands and the shell of a profile whose outer loop went into a region.
void FreeAllButOuter(KernelProfile* q) {
  for (ListNode* n = ListSecond(q->loops); n; n = ListNext(n)) FreeLoop(static_cast<KernelLoop*>(ListNodeData(n)));
  FreeProfileShell(q);
}

RingRegion* RegionOfLoopCopy(const KernelLoop* loop) {
  KernelLoop* c = CopyLoop(loop);
  RingRegion* r = c ? NewRingRegion() : nullptr;
  if (!r) {
    FreeLoop(c);
    return nullptr;
  }
  c->parent = nullptr;
  AddRing(r, c);
  return r;
}

double EntryDistance(void* a, void* b) {
  return Point2Distance(&static_cast<RingRegion*>(a)->entry, &static_cast<RingRegion*>(b)->entry);
}

// Drops the profiles whose outer loop is missing or open.
void DropOpenOuters(KernelList* profiles) {
  for (ListNode* n = ListFirst(profiles); n;) {
    ListNode* after = ListNext(n);
    auto* q = static_cast<KernelProfile*>(ListNodeData(n));
    KernelLoop* o = OuterLoop(q);
    if (!o || !o->closed) {
      FreeProfile(q);
      ListRemoveNode(profiles, n);
    }
    n = after;
  }
}

}  // namespace

RingRegion* NewRingRegion() {
  auto* r = static_cast<RingRegion*>(KernelAlloc(sizeof(RingRegion)));
  if (r) *r = RingRegion{nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0}};
  return r;
}

void FreeRingRegion(RingRegion* region) {
  if (!region) return;
  ListDestroyWith(region->children, FreeRingRegionData);
  ListDestroyWith(region->rings, FreeLoopData);
  ListDestroyWith(region->extra, FreeLoopData);
  KernelFree(region);
}

void AddRing(RingRegion* region, KernelLoop* loop) {
  if (!region->rings) region->rings = ListCreate();
  loop->parent = static_cast<KernelLoop*>(ListLastData(region->rings));
  loop->owner = region;
  ListAppend(region->rings, loop);
}

void AddChildRegion(RingRegion* region, RingRegion* child) {
  if (!region->children) region->children = ListCreate();
  child->parent = region;
  auto* first = static_cast<KernelLoop*>(ListFirstData(child->rings));
  if (first) first->parent = InnermostRing(region);
  ListAppend(region->children, child);
}

void SetRingFlags(RingRegion* region, uint32_t value) {
  if (!region) return;
  for (ListNode* n = ListFirst(region->rings); n; n = ListNext(n)) {
    auto* ring = static_cast<KernelLoop*>(ListNodeData(n));
    ring->flags = value ? ring->flags | value : 0;
  }
  for (ListNode* n = ListFirst(region->children); n; n = ListNext(n))
    SetRingFlags(static_cast<RingRegion*>(ListNodeData(n)), value);
}

RingRegion* FirstLeafRegion(RingRegion* region) {
  while (region && ListFirst(region->children)) region = static_cast<RingRegion*>(ListFirstData(region->children));
  return region;
}

KernelLoop* InnermostRing(const RingRegion* region) {
  return region ? static_cast<KernelLoop*>(ListLastData(region->rings)) : nullptr;
}

RingRegion* NewRegionForProfile(const KernelProfile* profile, double s, int max_levels, double r, uint32_t option) {
  KernelLoop* outer = OuterLoop(profile);
  if (!outer) return nullptr;
  KernelLoop* first = CopyLoop(outer);
  RingRegion* region = first ? NewRingRegion() : nullptr;
  if (!region) {
    FreeLoop(first);
    return nullptr;
  }
  AddRing(region, first);
  if (!GrowRings(profile, s, region, max_levels, r, option)) {
    FreeRingRegion(region);
    return nullptr;
  }
  return region;
}

int GrowRings(const KernelProfile* profile, double s, RingRegion* region, int levels_left, double r,
              uint32_t option) {
  // The residual handling needs a tool: with no radius every corner would
  // count as uncut and every level fall back to a zero offset.
  if (!(r > CoarseTolerance())) option = 0;
  // One level per pass while the area stays in one piece; the profile of
  // the level before (other than the caller's) is freed as the next is taken.
  const KernelProfile* p = profile;
  KernelProfile* owned = nullptr;
  int result = 1;
  for (;;) {
    if (levels_left-- <= 0) {
      result = 0;
      break;
    }
    KernelList* next = OffsetProfileOuter(p, -s, nullptr, nullptr);
    if (!next) break;
    DropOpenOuters(next);
    bool corner = false;
    for (ListNode* n = ListFirst(next); option && n && !corner; n = ListNext(n))
      corner = RingHasUncutCorner(OuterLoop(static_cast<KernelProfile*>(ListNodeData(n))), s, r);
    if (corner && ListCount(next) == 1 &&
        !CornersCoverable(OuterLoop(static_cast<KernelProfile*>(ListFirstData(next))), OuterLoop(p), s, r)) {
      // The corners of this level cannot be cleaned up: the level is made
      // again at the tool radius (or less). Nothing at all ends the region.
      FreeProfileList(next);
      next = OffsetRingFallback(p, s, r);
      if (!next) next = ListCreate();
      if (!next) break;
      DropOpenOuters(next);
    }
    const int count = ListCount(next);
    if (count == 0) {
      const int islands = ListCount(p->loops) - 1;
      if (islands == 1) {
        KernelLoop* c = CopyLoop(static_cast<KernelLoop*>(ListNodeData(ListSecond(p->loops))));
        if (c) AddRing(region, c);
      } else if (islands > 1) {
        for (ListNode* n = ListSecond(p->loops); n; n = ListNext(n)) {
          RingRegion* child = RegionOfLoopCopy(static_cast<KernelLoop*>(ListNodeData(n)));
          if (!child) {
            result = 0;
            break;
          }
          AddChildRegion(region, child);
        }
      }
      FreeProfileList(next);
      break;
    }
    if (count == 1) {
      if (option) AddIslandCleanup(p, next, r, option, region);
      auto* q = static_cast<KernelProfile*>(ListFirstData(next));
      ListDestroy(next);
      AddRing(region, OuterLoop(q));
      if (owned) FreeAllButOuter(owned);
      owned = q;
      p = q;
      continue;
    }
    // The area splits: every piece grows on in a child region of its own.
    if (option) AddLeftoverRegions(p, next, r, option, region);
    for (ListNode* n = ListFirst(next); n && result; n = ListNext(n)) {
      auto* q = static_cast<KernelProfile*>(ListNodeData(n));
      RingRegion* child = NewRegionForProfile(q, s, levels_left, r, option);
      if (!child) {
        result = 0;
        break;
      }
      AddChildRegion(region, child);
    }
    FreeProfileList(next);
    break;
  }
  if (owned) FreeAllButOuter(owned);
  return result;
}

RingRegion* FindRegionAt(RingRegion* root, const Point2* p) {
  if (!root) return nullptr;
  auto* first = static_cast<KernelLoop*>(ListFirstData(root->rings));
  if (first) {
    const int side = PointInLoop(first, p);
    if (side == 1) return nullptr;
    if (side == 2) return root;
  }
  if (!ListFirst(root->children)) return root;
  for (ListNode* n = ListFirst(root->children); n; n = ListNext(n))
    if (RingRegion* r = FindRegionAt(static_cast<RingRegion*>(ListNodeData(n)), p)) return r;
  return root;
}

void SplitAtStartPoint(RingRegion* root, double s, const Point2* p) {
  RingRegion* r = FindRegionAt(root, p);
  if (!r || !r->rings) return;
  ListNode* q = nullptr;
  for (ListNode* n = ListFirst(r->rings); n; n = ListNext(n)) {
    auto* ring = static_cast<KernelLoop*>(ListNodeData(n));
    const int side = PointInLoop(ring, p);
    if (side == 1) {
      q = n;
      break;
    }
    if (side == 2 && ListPrev(n) && ListNext(n)) {
      Point2 foot;
      auto* next = static_cast<KernelLoop*>(ListNodeData(ListNext(n)));
      if (!NearestPointOnLoop(next, p, 1, nullptr, nullptr, &foot) || !Within(p, &foot, s)) {
        q = n;
        break;
      }
    }
  }
  if (q) {
    RingRegion* inner = NewRingRegion();
    if (!inner) return;
    inner->rings = ListMoveRange(r->rings, q, nullptr, nullptr);
    inner->children = r->children;
    r->children = nullptr;
    for (ListNode* n = ListFirst(inner->rings); n; n = ListNext(n))
      static_cast<KernelLoop*>(ListNodeData(n))->owner = inner;
    for (ListNode* n = ListFirst(inner->children); n; n = ListNext(n))
      static_cast<RingRegion*>(ListNodeData(n))->parent = inner;
    r->children = ListCreate();
    inner->parent = r;
    ListAppend(r->children, inner);
  }
  root->start_ring = InnermostRing(r);
}

int LinkRingsOutward(KernelLoop* ring, double s, Point2* out, uint8_t flag) {
  if (!ring) return 0;
  for (int guard = 0; ring; ++guard) {
    Point2 p;
    LoopStartPoint(ring, &p);
    KernelLoop* outer = RingSource(ring);
    if (!outer) {
      if (out) *out = p;
      return 1;
    }
    outer->flags |= kRingLinked;
    KernelEdge* e = nullptr;
    CurveParam t{};
    Point2 q;
    if (NearestPointOnLoop(outer, &p, 1, &e, &t, &q)) {
      if (!Within(&p, &q, s) && flag) {
        // Another pair near the outer point, or failing that near the middle
        // of one of the ring's edges.
        FindCloserLink(ring, outer, s, &p, &q, &e, &t);
        SplitRegionAtRing(ring, outer, &p, &q);
      } else if (!Within(&p, &q, s)) {
        // The ring (and the chain inward from it) starts where it comes
        // within reach of the outer point instead when it can; when not,
        // the rings inside are entered on their own from the old start.
        FindLinkChain(ring, s, &p, &q);
        SplitRegionAtRing(ring, outer, &p, &q);
        RestartLoopAtPoint(ring, &q, 1, nullptr);
      }
      RestartLoopAt(outer, e, &t);
      if (RegionOf(ring) != RegionOf(outer)) RegionOf(ring)->entry = q;
    }
    ring = outer;
  }
  return 1;
}

namespace {

// Another pair of points within reach between an inner ring and the ring
// outside it (edge samples of the inner ring, away from its corners);
// both rings are restarted there unless `keep_outer` (an outer ring
// already linked keeps its start). False when none is found.
bool RelinkPair(KernelLoop* inner, KernelLoop* outer, double s, bool keep_outer, Point2* on_outer) {
  NearLink link{};
  if (!FindNearLink(inner, outer, s + CoarseTolerance(), 0, &link)) return false;
  RestartLoopAt(inner, link.inner_edge, &link.inner_param);
  if (!keep_outer) RestartLoopAt(outer, link.outer_edge, &link.outer_param);
  *on_outer = link.outer_point;
  return true;
}

}  // namespace

void LinkRegionRings(RingRegion* region, double s, const Point2* point, uint8_t flag) {
  KernelLoop* inner = InnermostRing(region);
  if (!inner || (inner->flags & kRingLinked)) return;
  Point2 cur;
  if (!PlaceInnerStart(inner, point, flag, s, &cur)) LoopStartPoint(inner, &cur);
  inner->flags |= kRingLinked;
  // Outward ring by ring, each started nearest the start of the ring inside.
  // Where that is out of reach the chain is cut: the rings inside the ring
  // just inside go to a region of their own entered where the tool left
  // them, and the two rings get a new pair of starts within reach.
  bool linked = true;
  for (ListNode* n = ListPrev(ListLast(region->rings)); n; n = ListPrev(n)) {
    auto* ring = static_cast<KernelLoop*>(ListNodeData(n));
    ring->flags |= kRingLinked;
    Point2 g;
    if (!RestartLoopAtPoint(ring, &cur, 1, &g)) {
      LoopStartPoint(ring, &cur);
      continue;
    }
    if (!Within(&cur, &g, s)) {
      auto* just_inside = static_cast<KernelLoop*>(ListNodeData(ListNext(n)));
      const Point2 left = cur;
      if (!RelinkPair(just_inside, ring, s, false, &g)) {
        linked = false;
        break;
      }
      CutRegionChain(region, ListNext(ListNext(n)), &left);
    }
    cur = g;
  }
  auto* outer = static_cast<KernelLoop*>(ListFirstData(region->rings));
  KernelLoop* src = RingSource(outer);
  if (!src) return;
  if (!linked) LoopStartPoint(outer, &cur);
  Point2 q;
  if (!NearestPointOnLoop(src, &cur, 1, nullptr, nullptr, &q)) return;
  region->entry = q;
  if (!linked || Within(&cur, &q, s)) return;
  // The entry from the source ring is out of reach too: the rings inside
  // the first go on from where the tool leaves the first ring, and the
  // first ring and its source get a new pair (the source keeps its start
  // when its own chain is linked already).
  const Point2 left = cur;
  if (!RelinkPair(outer, src, s, (src->flags & kRingLinked) != 0, &q)) return;
  CutRegionChain(region, ListSecond(region->rings), &left);
  region->entry = q;
}

int LinkRegion(RingRegion* region, double s, const Point2* point, uint8_t flag) {
  if (!ListFirst(region->children)) {
    LinkRegionRings(region, s, point, flag);
    return 0;
  }
  for (ListNode* n = ListFirst(region->children); n; n = ListNext(n))
    flag = static_cast<uint8_t>(LinkRegion(static_cast<RingRegion*>(ListNodeData(n)), s, point, flag));
  Point2 ref = region->entry;
  if (KernelLoop* inner = InnermostRing(region)) LoopStartPoint(inner, &ref);
  // Children nearest first by their entry points.
  std::vector<RingRegion*> kids;
  for (ListNode* n = ListFirst(region->children); n; n = ListNext(n))
    kids.push_back(static_cast<RingRegion*>(ListNodeData(n)));
  std::stable_sort(kids.begin(), kids.end(), [&](const RingRegion* a, const RingRegion* b) {
    return Point2Distance(&a->entry, &ref) < Point2Distance(&b->entry, &ref);
  });
  ListNode* n = ListFirst(region->children);
  for (RingRegion* k : kids) {
    n->data = k;
    n = ListNext(n);
  }
  // The later children in greedy nearest order by their entry points,
  // starting from the deepest last region under the first (ordered before
  // the region's own rings are linked: a cut there moves the children).
  if (ListCount(region->children) > 2) {
    RingRegion* deepest = kids.front();
    while (ListLast(deepest->children)) deepest = static_cast<RingRegion*>(ListLastData(deepest->children));
    ListOrderByNearest(region->children, ListSecond(region->children), EntryDistance, deepest);
  }
  LinkRegionRings(region, s, &kids.front()->entry, 1);
  return 1;
}

int LinkRingTree(RingRegion* root, double s, const Point2* start, uint8_t entry_flag) {
  Point2 p{0, 0};
  uint8_t b = 0;
  // Without a start ring the start is the innermost ring of the first leaf
  // that can start on an island edge; the root does not keep it.
  KernelLoop* ring = root->start_ring;
  if (ring) {
    if ((!start || !RestartLoopAtPoint(ring, start, 1, nullptr)) && !IsLoopSmooth(ring))
      StartRingAtFlaggedEdge(ring, start);
  } else {
    ring = FindStartLeaf(root);
  }
  if (ring) {
    ring->flags |= kRingLinked;
    b = static_cast<uint8_t>(LinkRingsOutward(ring, s, &p, start || entry_flag ? 1 : 0));
  } else if (auto* first = static_cast<KernelLoop*>(ListFirstData(root->rings))) {
    LoopStartPoint(first, &p);
  }
  return LinkRegion(root, s, &p, b);
}

RingRegion* BuildRingTree(const KernelProfile* profile, double s, const Point2* start, uint8_t entry_flag,
                          int max_levels, double r, uint32_t option) {
  KernelProfile* copy = CopyProfile(profile);
  if (!copy) return nullptr;
  RingRegion* root = NewRegionForProfile(copy, s, max_levels, r, option);
  FreeProfile(copy);
  if (!root) return nullptr;
  if (start) SplitAtStartPoint(root, s, start);
  SetRingFlags(root, 0);
  LinkRingTree(root, s, start, entry_flag);
  return root;
}

}  // namespace kernel
