#include "kernel/loop/offset_options.h"

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {

OffsetTable* NewOffsetOptions() {
  auto* t = static_cast<OffsetTable*>(KernelAlloc(sizeof(OffsetTable)));
  if (!t) return nullptr;
  t->entries = ListCreate();
  if (!t->entries) {
    KernelFree(t);
    return nullptr;
  }
  t->corner_mode = 0;
  return t;
}

OffsetTable* SetOffsetCornerMode(OffsetTable* options, uint8_t mode) {
  if (!options && !(options = NewOffsetOptions())) return nullptr;
  options->corner_mode = mode;
  return options;
}

void FreeOffsetOptions(OffsetTable* options) {
  if (!options) return;
  ListDestroyWith(options->entries, FreeDistanceEntry);
  KernelFree(options);
}

DistanceEntry* NewOffsetOverride(void* key, const Point2* point, double distance) {
  auto* e = static_cast<DistanceEntry*>(KernelAlloc(sizeof(DistanceEntry)));
  if (!e) return nullptr;
  e->key = key;
  e->point = point ? *point : Point2{0, 0};
  e->has_point = point ? 1 : 0;
  e->distance = distance;
  return e;
}

ListNode* AddOffsetOverride(void* key, const Point2* point, double distance, KernelList* list) {
  if (!list) return nullptr;
  DistanceEntry* e = NewOffsetOverride(key, point, distance);
  ListNode* n = e ? ListAppend(list, e) : nullptr;
  if (!n) FreeDistanceEntry(e);
  return n;
}

ListNode* AddOffsetOverrideTo(void* key, const Point2* point, double distance, KernelList** list) {
  if (!list) return nullptr;
  if (!*list && !(*list = ListCreate())) return nullptr;
  return AddOffsetOverride(key, point, distance, *list);
}

void ResolveOverridePoints(const KernelLoop* loop, KernelList* list, double tolerance) {
  if (!loop) return;
  for (ListNode* n = ListFirst(list); n; n = n->next) {
    auto* e = static_cast<DistanceEntry*>(n->data);
    if (e->key) continue;
    KernelEdge* edge = nullptr;
    Point2 foot;
    if (!NearestPointOnLoop(loop, &e->point, 1, &edge, nullptr, &foot)) continue;
    if (std::fabs(foot.x - e->point.x) + std::fabs(foot.y - e->point.y) <= tolerance) e->key = edge;
  }
}

void RefreshOverridePoints(KernelList* list, const KernelLoop* loop) {
  if (!loop) return;
  for (ListNode* n = ListFirst(list); n; n = n->next) {
    auto* e = static_cast<DistanceEntry*>(n->data);
    if (!e->key || !ListFind(loop->edges, e->key)) continue;
    const auto* edge = static_cast<const KernelEdge*>(e->key);
    Point2 m;
    if (EdgeCurveMidPoint(edge, &m)) {
      e->point = m;
      e->has_point = 1;
    }
  }
}

void TransformOverridePoints(KernelList* list, const AffineTransform* m) {
  if (!m) return;
  for (ListNode* n = ListFirst(list); n; n = n->next) {
    auto* e = static_cast<DistanceEntry*>(n->data);
    TransformPoint(&e->point, m, &e->point);
  }
}

namespace {

// True when q lies |d| from p, perpendicular to the tangent t at p.
bool DisplacedBy(const Point2& p, const Point2& t, const Point2& q, double d) {
  const double tc = CoarseTolerance();
  const Point2 v{q.x - p.x, q.y - p.y};
  Point2 u;
  if (!VectorNormalize(&t, &u)) return false;
  return std::fabs(std::hypot(v.x, v.y) - std::fabs(d)) <= tc && std::fabs(v.x * u.x + v.y * u.y) <= tc;
}

// The result matching the previous loop's start and end; null for none.
KernelLoop* MatchingResult(const KernelLoop* previous, KernelList* results, double d) {
  if (ListCount(results) == 1) return static_cast<KernelLoop*>(ListFirstData(results));
  Point2 ps, pe, ts, te;
  if (!EdgeStartPoint(LoopFirstEdge(previous), &ps) || !EdgeStartTangent(LoopFirstEdge(previous), &ts) ||
      !EdgeEndPointTangent(LoopLastEdge(previous), &pe, &te))
    return nullptr;
  for (ListNode* n = ListFirst(results); n; n = n->next) {
    auto* l = static_cast<KernelLoop*>(n->data);
    Point2 s, e;
    if (LoopStartPoint(l, &s) && LoopEndPoint(l, &e) && DisplacedBy(ps, ts, s, d) && DisplacedBy(pe, te, e, d))
      return l;
  }
  return nullptr;
}

}  // namespace

int OffsetLoopRepeatedly(KernelLoop* loop, double distance, int count, const OffsetTable* options, KernelLoop** out) {
  if (!loop || !out || count < 0) return 0;
  for (int i = 0; i <= count; ++i) out[i] = nullptr;
  out[0] = CopyLoop(loop);
  if (!out[0]) return 0;
  for (int i = 1; i <= count; ++i) {
    KernelList* results = OffsetLoop(out[i - 1], distance, options, nullptr);
    if (!results || ListCount(results) == 0) {
      ListDestroyWith(results, FreeLoopData);
      return i;
    }
    KernelLoop* match = MatchingResult(out[i - 1], results, distance);
    if (match) ListRemoveNode(results, ListFind(results, match));
    ListDestroyWith(results, FreeLoopData);
    if (!match) return -i;
    out[i] = match;
  }
  return count;
}

int OffsetLoopListRepeatedly(KernelLoop* loop, double distance, int count, const OffsetTable* options,
                             KernelList** out) {
  if (!loop || !out || count < 0) return 0;
  for (int i = 0; i <= count; ++i) out[i] = nullptr;
  KernelLoop* copy = CopyLoop(loop);
  out[0] = copy ? ListCreate() : nullptr;
  if (!out[0] || !ListAppend(out[0], copy)) {
    FreeLoop(copy);
    ListDestroy(out[0]);
    out[0] = nullptr;
    return 0;
  }
  int made = 0;
  for (int i = 1; i <= count; ++i) {
    out[i] = OffsetLoops(out[i - 1], distance, options, nullptr);
    if (!out[i] || ListCount(out[i]) == 0) break;
    made = i;
  }
  return made;
}

}  // namespace kernel
