#include "kernel/loop/profile_nesting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/loose_curves.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }
KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }

struct NestingKey {
  KernelLoop* loop;
  double max_x;
  double area;
  bool ccw;
  bool direct;
};

// Larger maximum x first; within the coarse tolerance the larger signed
// area (when the absolute areas differ), then a counter-clockwise loop.
bool NestingKeyOrder(const NestingKey& a, const NestingKey& b) {
  const double tc = CoarseTolerance();
  if (std::fabs(a.max_x - b.max_x) > tc) return a.max_x > b.max_x;
  if (std::fabs(std::fabs(a.area) - std::fabs(b.area)) > tc) return a.area > b.area;
  return a.ccw && !b.ccw;
}

std::vector<NestingKey> LoopKeyList(KernelList* loops) {
  std::vector<NestingKey> keys;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    KernelLoop* l = LoopOf(n);
    double x;
    if (!UpdateLoopClosed(l) || !LoopMaxX(l, &x)) continue;
    keys.push_back({l, x, LoopSignedArea(l), LoopOrientation(l) == 0, false});
  }
  std::stable_sort(keys.begin(), keys.end(), NestingKeyOrder);
  return keys;
}

bool InsideOrOn(const KernelLoop* outer, const KernelLoop* l) {
  Point2 p;
  if (!LoopStartPoint(l, &p)) return false;
  const int r = PointInLoop(outer, &p);
  return r == 0 || r == 2;
}

// Inside the other loop's curve: left of a counter-clockwise loop, right of
// a clockwise one.
bool InsideCurve(const NestingKey& other, const Point2* p) {
  const int r = PointInLoop(other.loop, p);
  return other.ccw ? r == 0 : r == 1;
}

// Moves the key's loop from the loop list into the group list.
bool TakeInto(KernelList* loops, KernelLoop* l, KernelList* group) {
  ListRemoveData(loops, l);
  if (ListAppend(group, l)) return true;
  FreeLoop(l);
  return false;
}

KernelList* CollectDirectIslands(KernelLoop* outer, bool ccw, KernelList* loops, std::vector<NestingKey>* keys) {
  if (!ccw) SetLoopOrientation(outer, true);
  KernelList* group = ListCreate();
  if (!group || !ListAppend(group, outer)) {
    ListDestroy(group);
    FreeLoop(outer);
    return nullptr;
  }
  for (NestingKey& k : *keys) {
    Point2 p;
    k.direct = LoopStartPoint(k.loop, &p) != 0;
    for (const NestingKey& o : *keys)
      if (k.direct && o.loop != k.loop && InsideCurve(o, &p)) k.direct = false;
  }
  const double xmin = outer->box.xmin;
  std::vector<NestingKey> rest;
  for (const NestingKey& k : *keys) {
    if (k.max_x >= xmin && k.direct && InsideOrOn(outer, k.loop)) {
      SetLoopOrientation(k.loop, false);
      TakeInto(loops, k.loop, group);
    } else {
      rest.push_back(k);
    }
  }
  *keys = rest;
  return group;
}

KernelList* CollectClockwiseIslands(KernelLoop* outer, bool ccw, KernelList* loops, std::vector<NestingKey>* keys) {
  if (!ccw) {
    FreeLoop(outer);
    return nullptr;
  }
  KernelList* group = ListCreate();
  if (!group || !ListAppend(group, outer)) {
    ListDestroy(group);
    FreeLoop(outer);
    return nullptr;
  }
  const double xmin = outer->box.xmin;
  std::vector<NestingKey> rest;
  for (const NestingKey& k : *keys) {
    if (!k.ccw && k.max_x >= xmin && InsideOrOn(outer, k.loop)) TakeInto(loops, k.loop, group);
    else rest.push_back(k);
  }
  *keys = rest;
  return group;
}

void GiveBackOpenLoops(KernelList* loops, KernelList* curves) {
  while (ListCount(loops) > 0) {
    LoopGiveBackCurves(LoopOf(ListFirst(loops)), curves);
    ListRemoveFirst(loops);
  }
  ListDestroy(loops);
}

}  // namespace

bool LoopMaxX(const KernelLoop* loop, double* out) {
  bool found = false;
  double x = 0;
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next) {
    const KernelEdge* e = EdgeOf(n);
    if (!e || !e->curve) continue;
    if (!found || e->curve->box.xmax > x) x = e->curve->box.xmax;
    found = true;
  }
  if (found && out) *out = x;
  return found;
}

void SelectOuterLoop(KernelList* loops) {
  ListNode* chosen = nullptr;
  double best = 0;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    double x;
    if (!LoopMaxX(LoopOf(n), &x)) continue;
    if (!chosen || x > best) {
      chosen = n;
      best = x;
    }
  }
  if (!chosen) return;
  for (ListNode* n = ListFirst(loops); n; n = n->next) SetLoopOrientation(LoopOf(n), n == chosen);
  ListMoveToFront(loops, chosen);
}

KernelProfile* ProfileFromCurves(KernelList* curves, KernelCurve* first, double tolerance) {
  KernelList* loops = LoopsFromCurves(nullptr, curves, first, 0, tolerance);
  if (!loops) return nullptr;
  if (ListCount(loops) == 0) {
    ListDestroy(loops);
    return nullptr;
  }
  SelectOuterLoop(loops);
  const KernelLoop* outer = LoopOf(ListFirst(loops));
  ListNode* n = ListFirst(loops)->next;
  while (n) {
    ListNode* next = n->next;
    Point2 p;
    KernelLoop* l = LoopOf(n);
    if (!EdgeCurveMidPoint(LoopFirstEdge(l), &p) || PointInLoop(outer, &p) != 0) {
      LoopGiveBackCurves(l, curves);
      ListRemoveNode(loops, n);
    }
    n = next;
  }
  KernelProfile* p = NewProfile(loops);
  if (!p) GiveBackOpenLoops(loops, curves);
  return p;
}

KernelList* ProfilesFromCurves(KernelList* curves, KernelCurve* first, double tolerance, KernelList* out) {
  KernelList* loops = LoopsFromCurves(nullptr, curves, first, 0, tolerance);
  if (!loops) return nullptr;
  if (ListCount(loops) == 0) {
    ListDestroy(loops);
    return nullptr;
  }
  for (ListNode* n = ListFirst(loops); n; n = n->next) SetLoopOrientation(LoopOf(n), true);
  out = NestLoops(loops, out);
  GiveBackOpenLoops(loops, curves);
  return out;
}

KernelList* NestLoops(KernelList* loops, KernelList* out) { return NestLoopsWith(loops, out, 0); }

KernelList* NestLoopsWith(KernelList* loops, KernelList* out, int mode) {
  if (!out && !(out = ListCreate())) return nullptr;
  std::vector<NestingKey> keys = LoopKeyList(loops);
  // Each round takes at least the first key.
  while (!keys.empty()) {
    const NestingKey top = keys.front();
    keys.erase(keys.begin());
    ListRemoveData(loops, top.loop);
    KernelList* group = mode == 1 ? CollectClockwiseIslands(top.loop, top.ccw, loops, &keys)
                                  : CollectDirectIslands(top.loop, top.ccw, loops, &keys);
    if (!group) continue;
    KernelProfile* p = NewProfile(group);
    if (!p) {
      ListDestroyWith(group, FreeLoopData);
      continue;
    }
    if (!ListAppend(out, p)) FreeProfile(p);
  }
  return out;
}

bool IsOutsideOtherLoops(const KernelList* loops, const KernelLoop* loop) {
  Point2 p;
  if (!loop || !LoopStartPoint(loop, &p)) return false;
  for (ListNode* n = ListFirst(loops); n; n = n->next) {
    KernelLoop* o = LoopOf(n);
    if (o == loop || !UpdateLoopClosed(o)) continue;
    if (InsideCurve({o, 0, 0, LoopOrientation(o) == 0, false}, &p)) return false;
  }
  return true;
}

KernelList* LoopsFromTwoCurveSets(KernelList* first_curves, uint32_t first_bits, KernelList* second_curves,
                                  uint32_t second_bits, double tolerance, KernelList* out) {
  KernelList* edges = ListCreate();
  if (!edges) return nullptr;
  if (!EdgesFromCurves(first_curves, first_bits, edges) || !EdgesFromCurves(second_curves, second_bits, edges)) {
    ReturnCurvesByFlag(edges, first_curves, first_bits, second_curves, second_bits);
    ListDestroy(edges);
    return nullptr;
  }
  KernelList* loops = LoopsFromEdges(nullptr, edges, tolerance);
  ReturnCurvesByFlag(edges, first_curves, first_bits, second_curves, second_bits);
  ListDestroy(edges);
  if (!loops) return nullptr;
  for (ListNode* n = ListFirst(loops); n; n = n->next) SetLoopOrientation(LoopOf(n), true);
  if (!out) return loops;
  ListConcat(out, loops);
  return out;
}

KernelList* ProfilesFromTwoCurveSets(KernelList* first_curves, uint32_t first_bits, KernelList* second_curves,
                                     uint32_t second_bits, double tolerance, KernelList* out) {
  KernelList* loops = LoopsFromTwoCurveSets(first_curves, first_bits, second_curves, second_bits, tolerance, nullptr);
  if (!loops) return nullptr;
  if (ListCount(loops) == 0) {
    ListDestroy(loops);
    return nullptr;
  }
  out = NestLoops(loops, out);
  ListDestroyWith(loops, FreeLoopData);  // only open loops can be left
  return out;
}

void ReturnCurvesByFlag(KernelList* edges, KernelList* first_curves, uint32_t first_bits, KernelList* second_curves,
                        uint32_t second_bits) {
  while (ListCount(edges) > 0) {
    KernelEdge* e = EdgeOf(ListFirst(edges));
    ListRemoveFirst(edges);
    if (!e) continue;
    KernelList* to = (e->flags & first_bits) ? first_curves : (e->flags & second_bits) ? second_curves : nullptr;
    if (to && e->curve && ListAppend(to, e->curve)) e->curve = nullptr;
    FreeEdge(e);
  }
}

void SplitLoopByMark2(const KernelLoop* loop, KernelLoop** a, KernelLoop** b) {
  if (a) *a = nullptr;
  if (b) *b = nullptr;
  if (!loop) return;
  KernelList* sets[2] = {ListCreate(), ListCreate()};
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    KernelEdge* c = CopyEdge(EdgeOf(n));
    if (!c) continue;
    c->loop = nullptr;
    if (!sets[(EdgeOf(n)->flags & 2) ? 1 : 0] || !ListAppend(sets[(EdgeOf(n)->flags & 2) ? 1 : 0], c)) FreeEdge(c);
  }
  KernelLoop** outs[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    if (ListCount(sets[i]) > 0 && outs[i]) {
      KernelLoop* l = NewLoop(nullptr, nullptr);
      if (l) {
        ChainEdgesIntoLoop(l, sets[i], 10 * CoarseTolerance());
        l->parent = const_cast<KernelLoop*>(loop);
        l->flags = static_cast<uint32_t>(i + 1);
        *outs[i] = l;
      }
    }
    ListDestroyWith(sets[i], FreeEdgeData);
  }
}

}  // namespace kernel
