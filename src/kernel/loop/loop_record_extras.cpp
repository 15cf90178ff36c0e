#include "kernel/loop/loop_record_extras.h"

#include <utility>
#include <vector>

#include "kernel/base/curve_box.h"
#include "kernel/loop/edge_ranges.h"

namespace kernel {

bool AppendLoopEdges(KernelLoop* loop, KernelList* edges) {
  if (!loop) return false;
  if (!loop->edges && !(loop->edges = ListCreate())) return false;
  bool empty = ListCount(loop->edges) == 0;
  for (ListNode* n = ListFirst(edges); n; n = n->next) {
    auto* e = static_cast<KernelEdge*>(n->data);
    if (!e) continue;
    e->loop = loop;
    if (!e->curve) continue;
    if (empty) loop->box = e->curve->box;
    else BoxAddBox(&loop->box, &e->curve->box);
    empty = false;
  }
  ListConcat(loop->edges, edges);
  LoopIsClosed(loop);
  return true;
}

bool NearestPointOnStretch(const KernelLoop* loop, const EdgePosition* from, const EdgePosition* to, const Point2* p,
                           uint8_t include_ends, EdgePosition* position, Point2* foot) {
  if (!loop || !from || !to || !p) return false;
  ListNode* first = nullptr;
  ListNode* last = nullptr;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) {
    if (n->data == from->edge && !first) first = n;
    if (n->data == to->edge && !last) last = n;
  }
  if (!first || !last) return false;
  // The stretch as copies, each with the loop's edge it came from.
  KernelList* copies = ListCreate();
  if (!copies) return false;
  std::vector<std::pair<KernelEdge*, KernelEdge*>> origin;
  auto take = [&](KernelEdge* e, const CurveParam* a, const CurveParam* b) {
    KernelEdge* c = (a || b) ? CopyEdgeRange(e, a, b) : CopyEdge(e);
    if (!c) return;
    if (!ListAppend(copies, c)) {
      FreeEdge(c);
      return;
    }
    origin.emplace_back(c, e);
  };
  KernelEdge* const fe = from->edge;
  KernelEdge* single = first == last ? CopyEdgeRange(fe, &from->param, &to->param) : nullptr;
  if (single) {
    FreeEdge(single);
    take(fe, &from->param, &to->param);
  } else {
    take(fe, &from->param, nullptr);
    for (ListNode* n = first->next ? first->next : ListFirst(loop->edges); n != last;
         n = n->next ? n->next : ListFirst(loop->edges))
      take(static_cast<KernelEdge*>(n->data), nullptr, nullptr);
    take(to->edge, nullptr, &to->param);
  }
  KernelLoop* stretch = NewLoop(nullptr, copies);
  if (!stretch) {
    ListDestroyWith(copies, FreeEdgeData);
    return false;
  }
  KernelEdge* hit = nullptr;
  CurveParam param{};
  Point2 point{};
  const bool found = NearestPointOnLoop(stretch, p, include_ends, &hit, &param, &point);
  if (found) {
    for (const auto& [copy, own] : origin)
      if (copy == hit) hit = own;
    if (position) *position = {hit, param};
    if (foot) *foot = point;
  }
  FreeLoop(stretch);
  return found;
}

void ClearPair(NestedCursor* cursor) { cursor->outer = cursor->inner = 0; }

void* NextNestedItem(const KernelList* lists, NestedCursor* cursor) {
  const ListNode* outer = ListFirst(lists);
  for (int32_t i = 0; outer && i < cursor->outer; ++i) outer = outer->next;
  for (; outer; outer = outer->next, ++cursor->outer, cursor->inner = 0) {
    const auto* inner = static_cast<const KernelList*>(outer->data);
    if (cursor->inner >= ListCount(inner)) continue;
    const ListNode* n = ListFirst(inner);
    for (int32_t i = 0; i < cursor->inner; ++i) n = n->next;
    ++cursor->inner;
    return n->data;
  }
  return nullptr;
}

}  // namespace kernel
