#include "kernel/loop/island_runs.h"

#include <cmath>
#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_offset.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_nesting.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

constexpr uint32_t kMarks = kEdgeOuter | kEdgeIsland;

KernelEdge* EdgeOf(const ListNode* n) { return static_cast<KernelEdge*>(n->data); }
KernelLoop* LoopOf(const ListNode* n) { return static_cast<KernelLoop*>(n->data); }
uint32_t MarksOf(const KernelEdge* e) { return e->flags & kMarks; }
void SetMarks(KernelEdge* e, uint32_t m) { e->flags = (e->flags & ~kMarks) | m; }

KernelEdge* NewLead(const Point2& a, const Point2& b, uint8_t half_circles) {
  KernelCurve* c = half_circles ? NewArcCurveByBulge(&a, &b, 1) : NewLineCurve(&a, &b);
  if (!c) return nullptr;
  KernelEdge* e = NewEdge(nullptr, c, 1);
  if (!e) {
    FreeCurve(c);
    return nullptr;
  }
  e->flags = kEdgeIsland;
  return e;
}

void FreeLoops(KernelList* loops) { ListDestroyWith(loops, FreeLoopData); }

// Sets the boundary mark (1 or 2) of every edge, the other one cleared.
void SetLoopMarks(KernelLoop* loop, uint32_t mark) {
  for (ListNode* n = loop ? ListFirst(loop->edges) : nullptr; n; n = n->next) SetMarks(EdgeOf(n), mark);
}

}  // namespace

bool PromoteConcaveJunctions(KernelLoop* outer) {
  if (!outer) return true;
  bool unchanged = true;
  auto visit = [&](KernelEdge* a, KernelEdge* b, bool closing) {
    const bool differ = closing ? MarksOf(a) != MarksOf(b) : (MarksOf(a) & MarksOf(b)) == 0;
    if (!differ || ClassifyCorner(a, b, nullptr, nullptr) != kCornerRight) return;
    SetMarks(a, kEdgeOuter);
    SetMarks(b, kEdgeOuter);
    unchanged = false;
  };
  for (ListNode* n = ListFirst(outer->edges); n && n->next; n = n->next) visit(EdgeOf(n), EdgeOf(n->next), false);
  if (outer->closed && ListCount(outer->edges) > 1)
    visit(EdgeOf(ListLast(outer->edges)), EdgeOf(ListFirst(outer->edges)), true);
  return unchanged;
}

void NormaliseIslandMarks(KernelLoop* island) {
  if (!island) return;
  bool any_outer = false, any_island = false;
  for (ListNode* n = ListFirst(island->edges); n; n = n->next) {
    any_outer = any_outer || (EdgeOf(n)->flags & kEdgeOuter);
    any_island = any_island || (EdgeOf(n)->flags & kEdgeIsland);
  }
  // A mixed island is taken wholly as outer set: every edge gets mark 1,
  // so that no edge is left without a mark.
  SetLoopMarks(island, any_outer || !any_island ? kEdgeOuter : kEdgeIsland);
}

KernelLoop* TakeMarkRun(KernelLoop* loop) {
  if (!loop || ListCount(loop->edges) == 0) return nullptr;
  const uint32_t marks = MarksOf(EdgeOf(ListFirst(loop->edges)));
  KernelLoop* run = NewLoop(nullptr, nullptr);
  if (!run) return nullptr;
  run->flags = marks;
  // The first edge always goes, so every call makes progress.
  bool first = true;
  while (ListCount(loop->edges) > 0) {
    KernelEdge* e = EdgeOf(ListFirst(loop->edges));
    if (!first && !(MarksOf(e) & marks)) break;
    first = false;
    ListRemoveFirst(loop->edges);
    AddEdgeToLoop(run, e, 0);
  }
  run->closed = 0;
  UpdateLoopBox(loop);
  return run;
}

KernelList* OffsetRunWithLeads(KernelLoop* run, double distance, uint8_t half_circles, KernelList* out) {
  if (!run || !out || ListCount(run->edges) == 0) return out;
  Point2 s, e;
  if (!EdgeStartPoint(LoopFirstEdge(run), &s) || !EdgeEndPoint(LoopLastEdge(run), &e)) return nullptr;
  const OffsetTable options{nullptr, 1};
  KernelList* pieces = OffsetLoop(run, distance, &options, nullptr);
  if (!pieces) return nullptr;
  for (ListNode* n = ListFirst(pieces); n; n = n->next) SetLoopMarks(LoopOf(n), kEdgeIsland);
  KernelLoop* first = ListCount(pieces) > 0 ? LoopOf(ListFirst(pieces)) : nullptr;
  KernelLoop* last = ListCount(pieces) > 0 ? LoopOf(ListLast(pieces)) : nullptr;
  ListConcat(out, pieces);
  ListDestroy(pieces);
  if (Point2Equal(&s, &e) || !first) return out;
  Point2 a, b;
  if (!EdgeStartPoint(LoopFirstEdge(first), &a) || !EdgeEndPoint(LoopLastEdge(last), &b)) return out;
  KernelEdge* in = NewLead(s, a, half_circles);
  KernelEdge* lead_out = NewLead(b, e, half_circles);
  if (!in || !lead_out) {
    FreeEdge(in);
    FreeEdge(lead_out);
    return nullptr;
  }
  // Put in directly: the pieces' boxes and closed flags are not renewed.
  in->loop = first;
  ListPush(first->edges, in, 1);
  lead_out->loop = last;
  ListAppend(last->edges, lead_out);
  return out;
}

KernelList* OffsetLoopRuns(const KernelLoop* loop, bool outer, double distance, uint8_t half_circles,
                           KernelList* list) {
  if (!loop) return list;
  const bool created = list == nullptr;
  if (created && !(list = ListCreate())) return nullptr;
  KernelLoop* work = CopyLoop(loop);
  if (!work) {
    if (created) ListDestroy(list);
    return nullptr;
  }
  work->closed = loop->closed;
  if (outer) {
    // Each pass that changes something turns at least one edge into the
    // outer set for good, so this ends.
    while (!PromoteConcaveJunctions(work)) {
    }
  } else {
    NormaliseIslandMarks(work);
  }
  bool ok = true;
  while (ListCount(work->edges) > 0) {
    KernelLoop* run = TakeMarkRun(work);
    if (!run) {
      ok = false;
      break;
    }
    if ((run->flags & kEdgeIsland) && !(run->flags & kEdgeOuter)) {
      ok = OffsetRunWithLeads(run, distance, half_circles, list) != nullptr && ok;
      FreeLoop(run);
    } else if (!ListAppend(list, run)) {
      FreeLoop(run);
      ok = false;
    }
  }
  FreeLoop(work);
  if (!ok) {
    if (created) FreeLoops(list);
    return nullptr;
  }
  return list;
}

KernelList* JoinOpenLoops(KernelList* loops) {
  KernelList* result = ListCreate();
  if (!result) return nullptr;
  std::vector<KernelList*> chains;
  while (ListCount(loops) > 0) {
    KernelLoop* l = LoopOf(ListFirst(loops));
    ListRemoveFirst(loops);
    Point2 s, e;
    if (!LoopStartPoint(l, &s) || !LoopEndPoint(l, &e)) {
      FreeLoop(l);
      continue;
    }
    bool placed = false;
    for (KernelList* chain : chains) {
      Point2 f, last;
      LoopStartPoint(LoopOf(ListFirst(chain)), &f);
      LoopEndPoint(LoopOf(ListLast(chain)), &last);
      if (Point2Equal(&e, &f)) {
        placed = ListPush(chain, l, 1) != nullptr;
      } else if (Point2Equal(&s, &f)) {
        ReversePathChain(l);
        placed = ListPush(chain, l, 1) != nullptr;
      } else if (Point2Equal(&s, &last)) {
        placed = ListAppend(chain, l) != nullptr;
      } else if (Point2Equal(&e, &last)) {
        ReversePathChain(l);
        placed = ListAppend(chain, l) != nullptr;
      } else {
        continue;
      }
      break;
    }
    if (!placed) {
      KernelList* chain = ListCreate();
      if (!chain || !ListAppend(chain, l)) {
        ListDestroy(chain);
        FreeLoop(l);
        continue;
      }
      chains.push_back(chain);
    }
  }
  for (KernelList* chain : chains) {
    KernelList* edges = ListCreate();
    for (ListNode* n = ListFirst(chain); n; n = n->next) {
      KernelLoop* l = LoopOf(n);
      ListConcat(edges, l->edges);  // l keeps its edges when there is no list
      FreeLoop(l);
    }
    ListDestroy(chain);
    KernelLoop* merged = edges ? NewLoop(nullptr, edges) : nullptr;
    if (merged && !ListAppend(result, merged)) FreeLoop(merged);
  }
  return result;
}

KernelList* OffsetSecondSetRuns(const KernelProfile* profile, double distance, uint8_t half_circles, KernelList* out) {
  if (!profile) return out;
  if (!out && !(out = ListCreate())) return nullptr;
  if (std::fabs(distance) <= CoarseTolerance()) {
    KernelProfile* copy = CopyProfile(profile);
    if (!copy) return nullptr;
    if (!ListAppend(out, copy)) {
      FreeProfile(copy);
      return nullptr;
    }
    return out;
  }
  KernelList* runs = ListCreate();
  if (!runs) return nullptr;
  for (ListNode* n = ListFirst(profile->loops); n; n = n->next) {
    if (!OffsetLoopRuns(LoopOf(n), n == ListFirst(profile->loops), distance, half_circles, runs)) {
      FreeLoops(runs);
      return nullptr;
    }
  }
  KernelList* joined = JoinOpenLoops(runs);
  ListDestroy(runs);
  if (!joined) return nullptr;
  for (ListNode* n = ListFirst(joined); n; n = n->next) {
    UpdateLoopBox(LoopOf(n));
    LoopIsClosed(LoopOf(n));
  }
  NestLoops(joined, out);
  FreeLoops(joined);  // open loops take no part in profiles
  return out;
}

}  // namespace kernel
