#include "kernel/base/kernel_list.h"

#include "kernel/base/kernel_memory.h"

namespace kernel {
namespace {
int32_t g_live_headers = 0;
int32_t g_live_nodes = 0;

// Unlinks a node that is neither first nor last... or any node, keeping the
// header consistent. Does not free it.
void Unlink(KernelList* list, ListNode* node) {
  if (node->prev) node->prev->next = node->next;
  else list->first = node->next;
  if (node->next) node->next->prev = node->prev;
  else list->last = node->prev;
  node->prev = node->next = nullptr;
  --list->count;
}

// Ensures a target exists (a new list for null).
KernelList* TargetOrNew(KernelList* target) { return target ? target : ListCreate(); }

inline ListNode* NewNode() {
  auto* n = static_cast<ListNode*>(KernelAlloc(sizeof(ListNode)));
  if (n) ++g_live_nodes;
  return n;
}

inline void FreeNode(ListNode* node) {
  KernelFree(node);
  --g_live_nodes;
}
}  // namespace

int32_t ListLiveHeaders() { return g_live_headers; }
int32_t ListLiveNodes() { return g_live_nodes; }

KernelList* ListCreate() {
  auto* l = static_cast<KernelList*>(KernelAlloc(sizeof(KernelList)));
  if (!l) return nullptr;
  l->first = l->last = nullptr;
  l->count = 0;
  ++g_live_headers;
  return l;
}

ListNode* ListNewNode() { return NewNode(); }

void ListFreeNode(ListNode* node) {
  if (node) FreeNode(node);
}

void ListClear(KernelList* list) {
  if (!list) return;
  ListNode* n = list->first;
  while (n) {
    ListNode* next = n->next;
    FreeNode(n);
    n = next;
  }
  list->first = list->last = nullptr;
  list->count = 0;
}

void ListDestroy(KernelList* list) {
  if (!list) return;
  ListClear(list);
  KernelFree(list);
  --g_live_headers;
}

void ListDestroyWith(KernelList* list, ListDestructor destructor) {
  if (!list) return;
  ListForEach(list, destructor);
  ListDestroy(list);
}

void ListFreeHeader(KernelList* list) {
  if (list) KernelFree(list);
}


ListNode* ListNextCyclic(const ListNode* node, const KernelList* list) {
  if (!node) return nullptr;
  return node->next ? node->next : ListFirst(list);
}

ListNode* ListPrevCyclic(const ListNode* node, const KernelList* list) {
  if (!node) return nullptr;
  return node->prev ? node->prev : ListLast(list);
}

namespace {
inline void LinkLast(KernelList* list, ListNode* n) {
  n->next = nullptr;
  n->prev = list->last;
  if (list->last) list->last->next = n;
  else list->first = n;
  list->last = n;
}
inline void LinkFirst(KernelList* list, ListNode* n) {
  n->prev = nullptr;
  n->next = list->first;
  if (list->first) list->first->prev = n;
  else list->last = n;
  list->first = n;
}
}  // namespace

ListNode* ListAppend(KernelList* list, void* data) {
  if (!list) return nullptr;
  ListNode* n = NewNode();
  if (!n) return nullptr;
  n->data = data;
  LinkLast(list, n);
  ++list->count;
  return n;
}

ListNode* ListInsertAfter(KernelList* list, ListNode* node, void* data) {
  if (!list) return nullptr;
  ListNode* n = NewNode();
  if (!n) return nullptr;
  n->data = data;
  if (!node) {
    LinkFirst(list, n);
  } else {
    n->prev = node;
    n->next = node->next;
    if (node->next) node->next->prev = n;
    else list->last = n;
    node->next = n;
  }
  ++list->count;
  return n;
}

ListNode* ListInsertBefore(KernelList* list, ListNode* node, void* data) {
  if (!list) return nullptr;
  ListNode* n = NewNode();
  if (!n) return nullptr;
  n->data = data;
  if (!node) {
    LinkLast(list, n);
  } else {
    n->next = node;
    n->prev = node->prev;
    if (node->prev) node->prev->next = n;
    else list->first = n;
    node->prev = n;
  }
  ++list->count;
  return n;
}

ListNode* ListPush(KernelList* list, void* data, uint8_t front) {
  return front ? ListInsertAfter(list, nullptr, data) : ListInsertBefore(list, nullptr, data);
}

ListNode* ListInsertSorted(KernelList* list, void* data, ListOrder order) {
  if (!list) return nullptr;
  for (ListNode* succ = list->first; succ; succ = succ->next) {
    const bool after_pred = !succ->prev || order(succ->prev->data, data);
    if (after_pred && order(data, succ->data)) return ListInsertBefore(list, succ, data);
  }
  return ListAppend(list, data);
}

void ListRemoveNode(KernelList* list, ListNode* node) {
  if (!list || !node) return;
  Unlink(list, node);
  FreeNode(node);
}

void ListRemoveFirst(KernelList* list) {
  if (!list || list->count == 0 || !list->first) return;
  ListRemoveNode(list, list->first);
}

void ListRemoveLast(KernelList* list) {
  if (!list || list->count == 0 || !list->last) return;
  ListRemoveNode(list, list->last);
}

int ListRemoveData(KernelList* list, void* data) {
  ListNode* n = ListFind(list, data);
  if (!n) return 0;
  ListRemoveNode(list, n);
  return 1;
}

int ListRemoveDataWith(KernelList* list, void* data, ListDestructor destructor) {
  if (destructor) destructor(data);
  return ListRemoveData(list, data);
}

void ListRemoveRangeWith(KernelList* list, ListNode* start, ListNode* stop, ListDestructor destructor) {
  if (!list) return;
  ListNode* n = start ? start : list->first;
  while (n && n != stop) {
    ListNode* next = n->next;
    if (destructor) destructor(n->data);
    ListRemoveNode(list, n);
    n = next;
  }
}

void ListRemoveRange(KernelList* list, ListNode* start, ListNode* stop) {
  ListRemoveRangeWith(list, start, stop, nullptr);
}

KernelList* ListMoveRange(KernelList* list, ListNode* start, ListNode* stop, KernelList* target) {
  target = TargetOrNew(target);
  if (!list) return target;
  ListNode* n = start ? start : list->first;
  while (n && n != stop) {
    ListNode* next = n->next;
    if (target) ListAppend(target, n->data);
    ListRemoveNode(list, n);
    n = next;
  }
  return target;
}

void ListForEach(const KernelList* list, ListDestructor callback) {
  if (!list || !callback) return;
  for (ListNode* n = list->first; n;) {
    ListNode* next = n->next;  // the callback may free the datum, not the node
    callback(n->data);
    n = next;
  }
}

void ListForEachWith(const KernelList* list, ListCallbackWith callback, void* value) {
  if (!list || !callback) return;
  for (ListNode* n = list->first; n; n = n->next) callback(n->data, value);
}

bool ListAll(const KernelList* list, ListPredicate predicate) {
  if (!list) return true;
  for (ListNode* n = list->first; n; n = n->next)
    if (!predicate(n->data)) return false;
  return true;
}

ListNode* ListFind(const KernelList* list, const void* data) {
  if (!list) return nullptr;
  for (ListNode* n = list->first; n; n = n->next)
    if (n->data == data) return n;
  return nullptr;
}

bool ListFindPair(const KernelList* list, const void* a, const void* b, ListNode** node_a, ListNode** node_b) {
  int state = 0;
  if (!list) return false;
  for (ListNode* n = list->first; n; n = n->next) {
    if (n->data == a) {
      if (node_a) *node_a = n;
      if (state == 0) state = 1;
    }
    if (n->data == b) {
      if (node_b) *node_b = n;
      if (state == 0) state = -1;
    }
  }
  return state == 1;
}

KernelList* ListFilter(const KernelList* list, ListPredicateWith predicate, void* value, KernelList* target) {
  target = TargetOrNew(target);
  if (!target) return nullptr;
  if (list) {
    for (ListNode* n = list->first; n; n = n->next)
      if (predicate(n->data, value)) ListAppend(target, n->data);
  }
  if (target->count == 0) {
    ListDestroy(target);
    return nullptr;
  }
  return target;
}

KernelList* ListMap(const KernelList* list, ListMapFn map) {
  if (!list) return nullptr;
  KernelList* out = ListCreate();
  if (!out) return nullptr;
  for (ListNode* n = list->first; n; n = n->next) ListAppend(out, map(n->data));
  return out;
}

ListNode* ListFindNearest(const KernelList* list, const ListNode* node, ListDistance distance) {
  if (!list) return nullptr;
  const ListNode* from = node ? node : list->first;
  if (!from) return nullptr;
  ListNode* best = nullptr;
  double best_d = 0;
  for (ListNode* n = from->next; n; n = n->next) {
    const double d = distance(from->data, n->data);
    if (!best || d < best_d) {
      best = n;
      best_d = d;
    }
  }
  return best;
}

KernelList* ListCopy(const KernelList* list) {
  KernelList* out = ListCreate();
  if (!out) return nullptr;
  if (list)
    for (ListNode* n = list->first; n; n = n->next) ListAppend(out, n->data);
  return out;
}

KernelList* ListCopyInto(const KernelList* list, KernelList* target) {
  if (!list) return nullptr;
  target = TargetOrNew(target);
  if (!target) return nullptr;
  for (ListNode* n = list->first; n; n = n->next) ListAppend(target, n->data);
  return target;
}

KernelList* ListAppendAll(KernelList* list, const KernelList* second) {
  if (!list || !second) return list;
  ListNode* stop = second->last;  // safe when second == list
  for (ListNode* n = second->first; n; n = n->next) {
    ListAppend(list, n->data);
    if (n == stop) break;
  }
  return list;
}

KernelList* ListConcat(KernelList* list, KernelList* second) {
  if (!list || !second || second->count == 0 || list == second) return list;
  if (list->last) {
    list->last->next = second->first;
    second->first->prev = list->last;
  } else {
    list->first = second->first;
  }
  list->last = second->last;
  list->count += second->count;
  second->first = second->last = nullptr;
  second->count = 0;
  return list;
}

KernelList* ListMerge(KernelList* list, KernelList* second, ListOrder order) {
  if (!list || !second || second->count == 0) return list;
  if (list->count == 0) {
    // An empty first list simply takes the second's nodes.
    list->first = second->first;
    list->last = second->last;
    list->count = second->count;
    return list;
  }
  ListNode* a = list->first;
  ListNode* b = second->first;
  const int32_t added = second->count;
  while (a && b) {
    if (order(b->data, a->data)) {
      ListNode* run_end = b;
      while (run_end->next && order(run_end->next->data, a->data))
        run_end = run_end->next;
      ListNode* after = run_end->next;
      b->prev = a->prev;
      if (a->prev) a->prev->next = b;
      else list->first = b;
      run_end->next = a;
      a->prev = run_end;
      b = after;
      if (b) b->prev = nullptr;
    } else {
      a = a->next;
    }
  }
  if (b) {
    list->last->next = b;
    b->prev = list->last;
    list->last = second->last;
  }
  list->count += added;
  return list;
}

KernelList* ListReverse(KernelList* list) {
  if (!list || list->count < 2) return list;
  for (ListNode* n = list->first; n;) {
    ListNode* next = n->next;
    n->next = n->prev;
    n->prev = next;
    n = next;
  }
  ListNode* f = list->first;
  list->first = list->last;
  list->last = f;
  return list;
}

KernelList* ListRotateTo(KernelList* list, ListNode* node) {
  if (!node) return nullptr;
  if (!list || list->first == node) return list;
  ListNode* pred = node->prev;
  list->last->next = list->first;
  list->first->prev = list->last;
  pred->next = nullptr;
  node->prev = nullptr;
  list->first = node;
  list->last = pred;
  return list;
}

void ListMoveToFront(KernelList* list, ListNode* node) {
  if (!list || !node || list->first == node) return;
  ListMoveNode(list, node, list, true);
}

void ListMoveToBack(KernelList* list, ListNode* node) {
  if (!list || !node || list->last == node) return;
  ListMoveNode(list, node, list, false);
}

void ListMoveNode(KernelList* from, ListNode* node, KernelList* to, bool front) {
  Unlink(from, node);
  if (front) LinkFirst(to, node);
  else LinkLast(to, node);
  ++to->count;
}

void ListSwapData(ListNode* a, ListNode* b) {
  if (!a || !b) return;
  void* d = a->data;
  a->data = b->data;
  b->data = d;
}

namespace {
template <typename Less>
void BubbleSort(KernelList* list, Less ok) {
  bool exchanged = true;
  for (int32_t pass = 1; pass < list->count && exchanged; ++pass) {
    exchanged = false;
    for (ListNode* n = list->first; n && n != list->last; n = n->next) {
      if (!ok(n->data, n->next->data)) {
        ListSwapData(n, n->next);
        exchanged = true;
      }
    }
  }
}
}  // namespace

KernelList* ListSort(KernelList* list, ListOrder order) {
  if (!list) return list;
  BubbleSort(list, [order](void* a, void* b) { return order(a, b); });
  return list;
}

KernelList* ListSortWith(KernelList* list, ListOrderWith order, void* value) {
  if (!list) return list;
  BubbleSort(list, [order, value](void* a, void* b) { return order(a, b, value); });
  return list;
}

void ListMoveNearestFirst(KernelList* list, ListNode* start, ListDistance distance, void* reference) {
  if (!reference || !list) return;
  ListNode* from = start ? start : list->first;
  if (!from) return;
  ListNode* best = nullptr;
  double best_d = 0;
  for (ListNode* n = from; n; n = n->next) {
    const double d = distance(reference, n->data);
    if (!best || d < best_d) {
      best = n;
      best_d = d;
    }
  }
  ListSwapData(best, from);
}

KernelList* ListOrderByNearest(KernelList* list, ListNode* start, ListDistance distance, void* reference) {
  if (!list) return list;
  ListMoveNearestFirst(list, start, distance, reference);
  if (list->count <= 2) return list;
  for (ListNode* p = start ? start : list->first; p && p->next; p = p->next) {
    ListNode* nearest = ListFindNearest(list, p, distance);
    if (nearest) ListSwapData(nearest, p->next);
  }
  return list;
}

}  // namespace kernel
