#include "kernel/pocket/ring_residual.h"

#include <cmath>

#include "kernel/curve/curve_pair_intersect.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_clipping.h"
#include "kernel/loop/profile_booleans.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelEdge* EdgeAt(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

KernelLoop* OuterOf(const KernelProfile* p) {
  return p && p->loops ? static_cast<KernelLoop*>(ListFirstData(p->loops)) : nullptr;
}

// Every profile of the list offset outward by r, into one list.
KernelList* GrowAll(const KernelList* profiles, double r) {
  KernelList* grown = ListCreate();
  for (ListNode* n = ListFirst(profiles); n && grown; n = n->next)
    OffsetProfile(static_cast<const KernelProfile*>(n->data), r, nullptr, grown);
  return grown;
}

bool SameWithin(const Point2* a, const Point2* b) {
  const double tc = CoarseTolerance();
  return std::fabs(a->x - b->x) <= tc && std::fabs(a->y - b->y) <= tc;
}

// The crossing nearest p of the segment p..p + d with the edges strictly
// between from and to along the loop.
bool NearestCrossingBetween(const KernelLoop* loop, const KernelEdge* from, const KernelEdge* to, const Point2* p,
                            const Point2* d, Point2* out) {
  const Point2 q{p->x + d->x, p->y + d->y};
  KernelCurve* line = NewLineCurve(p, &q);
  if (!line) return false;
  ListNode* start = ListFind(loop->edges, from);
  bool found = false;
  double best = 0;
  const int count = ListCount(loop->edges);
  ListNode* n = start ? (start->next ? start->next : ListFirst(loop->edges)) : nullptr;
  for (int i = 0; n && i < count && EdgeAt(n) != to && EdgeAt(n) != from; ++i) {
    KernelList* hits = ListCreate();
    if (hits && IntersectCurves(line, EdgeAt(n)->curve, 0, 1, hits) > 0) {
      for (ListNode* h = ListFirst(hits); h; h = h->next) {
        const auto* x = static_cast<const CurveIntersection*>(h->data);
        const Point2 at{x->x, x->y};
        const double dist = Point2Distance(&at, p);
        if (!found || dist < best) found = true, best = dist, *out = at;
      }
    }
    ListDestroyWith(hits, FreeIntersectionRecord);
    n = n->next ? n->next : ListFirst(loop->edges);
  }
  FreeCurve(line);
  return found;
}

}  // namespace

bool CornerLeavesMaterial(const Point2* a, const Point2* b, double s, double r) {
  Point2 ua, ub;
  if (!VectorNormalize(a, &ua) || !VectorNormalize(b, &ub)) return false;
  const double cross = ua.x * ub.y - ua.y * ub.x;
  const double dot = ua.x * ub.x + ua.y * ub.y;
  const double tb = BaseTolerance();
  if (cross <= -tb) return false;
  if (std::fabs(cross) < tb && dot > 0) return false;
  return s / (1 + std::sqrt(std::max(0.0, (dot + 1) * 0.5))) > r;
}

bool EdgeCornerUncut(const KernelEdge* e, const KernelEdge* f, double s, double r) {
  Point2 a, b;
  return e && f && EdgeEndTangent(e, &a) && EdgeStartTangent(f, &b) && CornerLeavesMaterial(&a, &b, s, r);
}

bool RingHasUncutCorner(const KernelLoop* ring, double s, double r) {
  if (!ring) return false;
  for (ListNode* n = ListFirst(ring->edges); n; n = n->next) {
    ListNode* after = n->next ? n->next : (ring->closed ? ListFirst(ring->edges) : nullptr);
    if (after && EdgeCornerUncut(EdgeAt(n), EdgeAt(after), s, r)) return true;
  }
  return false;
}

bool MarkCornerShortcut(KernelEdge* e, const KernelEdge* f, double s, double r, const KernelLoop* shrunk) {
  Point2 p, ta, tb, a, b;
  if (!e || !f || !shrunk || !EdgeEndPointTangent(e, &p, &ta) || !EdgeStartTangent(f, &tb)) return false;
  if (!CornerLeavesMaterial(&ta, &tb, s, r)) return true;
  if (!VectorNormalize(&ta, &a) || !VectorNormalize(&tb, &b)) return false;
  const double d = s - r;
  const Point2 p1{p.x + d * a.y, p.y - d * a.x}, p2{p.x + d * b.y, p.y - d * b.x};
  KernelEdge *e1 = nullptr, *e2 = nullptr;
  Point2 f1, f2;
  if (!NearestPointOnLoop(shrunk, &p1, 1, &e1, nullptr, &f1) || !SameWithin(&f1, &p1)) return false;
  if (!NearestPointOnLoop(shrunk, &p2, 1, &e2, nullptr, &f2) || !SameWithin(&f2, &p2)) return false;
  Point2 point;
  if (NextEdge(e1) == e2 && e1 != e2) {
    if (!EdgeEndPoint(e1, &point)) return false;
  } else {
    // Along the corner's bisector, out to twice the farthest the shrunk
    // corner can lie for this turn.
    const Point2 m{p1.x + p2.x - 2 * p.x, p1.y + p2.y - 2 * p.y};
    Point2 u;
    if (!VectorNormalize(&m, &u)) return false;
    const double half_cos = std::max(VectorLength(&m) / (2 * d), 0.05);
    const Point2 reach{u.x * 2 * d / half_cos, u.y * 2 * d / half_cos};
    if (!NearestCrossingBetween(shrunk, e1, e2, &p, &reach, &point)) return false;
  }
  e->extra[0] = point.x;
  e->extra[1] = point.y;
  e->corner = 4;
  return true;
}

bool CornersCoverable(KernelLoop* ring, KernelLoop* previous, double s, double r) {
  if (!ring) return false;
  if (!previous) previous = ring->parent;
  if (!previous) return false;
  KernelList* shrunk = OffsetLoop(previous, -r, nullptr, nullptr);
  bool ok = shrunk && ListCount(shrunk) == 1;
  const auto* loop = ok ? static_cast<const KernelLoop*>(ListFirstData(shrunk)) : nullptr;
  for (ListNode* n = ListFirst(ring->edges); ok && n; n = n->next) {
    ListNode* after = n->next ? n->next : ListFirst(ring->edges);
    ok = MarkCornerShortcut(EdgeAt(n), EdgeAt(after), s, r, loop);
  }
  ListDestroyWith(shrunk, FreeLoopData);
  return ok;
}

KernelList* OffsetRingFallback(const KernelProfile* profile, double s, double r) {
  KernelList* result = OffsetProfileOuter(profile, -r, nullptr, nullptr);
  if (std::fabs(s) <= CoarseTolerance() || (result && ListFirst(result))) return result;
  for (double d = 0.9 * r; d > 0.5 * r; d *= 0.9) {
    ListDestroyWith(result, FreeProfileData);
    result = OffsetProfileOuter(profile, -d, nullptr, nullptr);
    if (result && ListFirst(result)) return result;
  }
  ListDestroyWith(result, FreeProfileData);
  return nullptr;
}

void CollectIslandCleanupLoops(const KernelProfile* p, const KernelList* grown, uint32_t option, RingRegion* region) {
  if (!p || !region) return;
  KernelLoop* outer = OuterOf(p);
  KernelList* parts = ListCreate();
  if (!parts) return;
  for (ListNode* n = p->loops ? ListSecond(p->loops) : nullptr; n; n = n->next)
    ClipLoopOutsideProfiles(static_cast<KernelLoop*>(n->data), grown, parts);
  if (!ListFirst(parts)) {
    ListDestroy(parts);
    return;
  }
  if (!region->extra) region->extra = ListCreate();
  if (option & kResidualClipIslands) {
    for (ListNode* n = ListFirst(parts); n; n = n->next) {
      auto* part = static_cast<KernelLoop*>(n->data);
      ClipLoopInsideLoop(part, outer, region->extra);
    }
    ListDestroyWith(parts, FreeLoopData);
  } else {
    ListConcat(region->extra, parts);
    ListDestroy(parts);
  }
  for (ListNode* n = ListFirst(region->extra); n; n = n->next) static_cast<KernelLoop*>(n->data)->owner = region;
}

void AddIslandCleanup(const KernelProfile* p, const KernelList* next, double r, uint32_t option, RingRegion* region) {
  if (!p || ListCount(p->loops) < 2) return;
  KernelList* grown = GrowAll(next, r);
  CollectIslandCleanupLoops(p, grown, option, region);
  ListDestroyWith(grown, FreeProfileData);
}

void AddLeftoverRegions(const KernelProfile* p, const KernelList* next, double r, uint32_t option, RingRegion* region) {
  if (!p || !region) return;
  KernelList* grown = GrowAll(next, r);
  KernelList* inner = OffsetProfileOuter(p, -r, nullptr, nullptr);
  for (ListNode* n = ListFirst(inner); n; n = n->next) {
    KernelList* pieces = SubtractProfiles(static_cast<KernelProfile*>(n->data), grown, nullptr);
    for (ListNode* m = ListFirst(pieces); m; m = m->next) {
      auto* piece = static_cast<KernelProfile*>(m->data);
      KernelLoop* ring = OuterOf(piece);
      RingRegion* child = ring && ring->closed ? NewRingRegion() : nullptr;
      if (child) {
        ListRemoveFirst(piece->loops);
        AddRing(child, ring);
        AddChildRegion(region, child);
      }
    }
    ListDestroyWith(pieces, FreeProfileData);
  }
  CollectIslandCleanupLoops(p, grown, option, region);
  ListDestroyWith(grown, FreeProfileData);
  ListDestroyWith(inner, FreeProfileData);
}

}  // namespace kernel
