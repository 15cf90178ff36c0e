// KernelList: the kernel's doubly linked list of untyped data pointers. The
// list owns its header and nodes, never the data. Every operation accepts a
// null list or node where noted and then does nothing or gives null/0.
#pragma once

#include <cstdint>

namespace kernel {

struct ListNode {
  ListNode* prev;
  ListNode* next;
  void* data;
};

struct KernelList {
  ListNode* first;
  ListNode* last;
  int32_t count;
};

using ListDestructor = void (*)(void* data);
using ListPredicate = bool (*)(void* data);
using ListPredicateWith = bool (*)(void* data, void* value);
using ListOrder = bool (*)(void* a, void* b);  // true when a may stand before b
using ListOrderWith = bool (*)(void* a, void* b, void* value);
using ListDistance = double (*)(void* a, void* b);
using ListMapFn = void* (*)(void* data);
using ListCallbackWith = void (*)(void* data, void* value);

/// Live header and node counts (bookkeeping only).
int32_t ListLiveHeaders();
int32_t ListLiveNodes();

KernelList* ListCreate();
ListNode* ListNewNode();
void ListClear(KernelList* list);
void ListDestroy(KernelList* list);
void ListDestroyWith(KernelList* list, ListDestructor destructor);
/// Frees the header alone (after ListMerge).
void ListFreeHeader(KernelList* list);
void ListFreeNode(ListNode* node);

inline ListNode* ListFirst(const KernelList* list) { return list ? list->first : nullptr; }
inline ListNode* ListSecond(const KernelList* list) { return list && list->first ? list->first->next : nullptr; }
inline ListNode* ListLast(const KernelList* list) { return list ? list->last : nullptr; }
inline void* ListFirstData(const KernelList* list) { return list && list->first ? list->first->data : nullptr; }
inline void* ListLastData(const KernelList* list) { return list && list->last ? list->last->data : nullptr; }
inline ListNode* ListNext(const ListNode* node) { return node ? node->next : nullptr; }
inline ListNode* ListPrev(const ListNode* node) { return node ? node->prev : nullptr; }
inline void* ListNodeData(const ListNode* node) { return node ? node->data : nullptr; }
inline int32_t ListCount(const KernelList* list) { return list ? list->count : 0; }
/// Next node, wrapping from the last to the first.
ListNode* ListNextCyclic(const ListNode* node, const KernelList* list);
ListNode* ListPrevCyclic(const ListNode* node, const KernelList* list);

ListNode* ListAppend(KernelList* list, void* data);
/// After node; a null node inserts at the front.
ListNode* ListInsertAfter(KernelList* list, ListNode* node, void* data);
/// Before node; a null node appends.
ListNode* ListInsertBefore(KernelList* list, ListNode* node, void* data);
/// Non-zero front: at the front; else at the back.
ListNode* ListPush(KernelList* list, void* data, uint8_t front);
ListNode* ListInsertSorted(KernelList* list, void* data, ListOrder order);

void ListRemoveNode(KernelList* list, ListNode* node);
void ListRemoveFirst(KernelList* list);
void ListRemoveLast(KernelList* list);
int ListRemoveData(KernelList* list, void* data);
/// Calls the destructor on the data (always), then removes its first node.
int ListRemoveDataWith(KernelList* list, void* data, ListDestructor destructor);
/// Removes start (first for null) up to, not including, stop (end for null).
void ListRemoveRange(KernelList* list, ListNode* start, ListNode* stop);
void ListRemoveRangeWith(KernelList* list, ListNode* start, ListNode* stop, ListDestructor destructor);
/// Moves the range's data to the end of target (a new list for null); returns target.
KernelList* ListMoveRange(KernelList* list, ListNode* start, ListNode* stop, KernelList* target);

void ListForEach(const KernelList* list, ListDestructor callback);
void ListForEachWith(const KernelList* list, ListCallbackWith callback, void* value);
bool ListAll(const KernelList* list, ListPredicate predicate);
ListNode* ListFind(const KernelList* list, const void* data);
/// Last occurrences of a and b; true when a came first or only a was found.
bool ListFindPair(const KernelList* list, const void* a, const void* b, ListNode** node_a, ListNode** node_b);
/// Matching data appended to target (new list for null); null (target destroyed) when none.
KernelList* ListFilter(const KernelList* list, ListPredicateWith predicate, void* value, KernelList* target);
KernelList* ListMap(const KernelList* list, ListMapFn map);
ListNode* ListFindNearest(const KernelList* list, const ListNode* node, ListDistance distance);

KernelList* ListCopy(const KernelList* list);
KernelList* ListCopyInto(const KernelList* list, KernelList* target);
KernelList* ListAppendAll(KernelList* list, const KernelList* second);
/// Moves all nodes of second to the end of list; second ends empty (not freed).
KernelList* ListConcat(KernelList* list, KernelList* second);
/// Merges second into list (both ordered). Afterwards release second with
/// ListFreeHeader only.
KernelList* ListMerge(KernelList* list, KernelList* second, ListOrder order);
KernelList* ListReverse(KernelList* list);
KernelList* ListRotateTo(KernelList* list, ListNode* node);
void ListMoveToFront(KernelList* list, ListNode* node);
void ListMoveToBack(KernelList* list, ListNode* node);
/// Moves node (of from) to the front or the back of to (which may be from):
/// the node is neither freed nor made again. Neither list may be null.
void ListMoveNode(KernelList* from, ListNode* node, KernelList* to, bool front);
void ListSwapData(ListNode* a, ListNode* b);
/// Exchanging sort of the data (nodes stay); at most count - 1 passes.
KernelList* ListSort(KernelList* list, ListOrder order);
KernelList* ListSortWith(KernelList* list, ListOrderWith order, void* value);
void ListMoveNearestFirst(KernelList* list, ListNode* start, ListDistance distance, void* reference);
KernelList* ListOrderByNearest(KernelList* list, ListNode* start, ListDistance distance, void* reference);

}  // namespace kernel
