#include "kernel/base/kernel_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kernel {
namespace {

void* V(intptr_t x) { return reinterpret_cast<void*>(x); }
intptr_t I(void* p) { return reinterpret_cast<intptr_t>(p); }

// Values front to back, checking the links both ways and the count.
std::vector<intptr_t> Values(const KernelList* l) {
  std::vector<intptr_t> out;
  const ListNode* prev = nullptr;
  for (ListNode* n = ListFirst(l); n; n = n->next) {
    EXPECT_EQ(n->prev, prev);
    out.push_back(I(n->data));
    prev = n;
  }
  EXPECT_EQ(ListLast(l), prev);
  EXPECT_EQ(ListCount(l), static_cast<int32_t>(out.size()));
  return out;
}

KernelList* Make(std::vector<intptr_t> xs) {
  KernelList* l = ListCreate();
  for (intptr_t x : xs) ListAppend(l, V(x));
  return l;
}

bool LessEq(void* a, void* b) { return I(a) <= I(b); }
bool Less(void* a, void* b) { return I(a) < I(b); }

int g_destroyed = 0;
void CountDestroy(void*) { ++g_destroyed; }

TEST(KernelList, NullArgumentsAreHarmless) {
  EXPECT_EQ(ListFirst(nullptr), nullptr);
  EXPECT_EQ(ListLast(nullptr), nullptr);
  EXPECT_EQ(ListNext(nullptr), nullptr);
  EXPECT_EQ(ListPrev(nullptr), nullptr);
  EXPECT_EQ(ListNodeData(nullptr), nullptr);
  EXPECT_EQ(ListCount(nullptr), 0);
  ListDestroy(nullptr);
  ListDestroyWith(nullptr, CountDestroy);
  EXPECT_EQ(ListAppend(nullptr, V(1)), nullptr);
}

TEST(KernelList, InsertAndRemoveKeepLinks) {
  KernelList* l = ListCreate();
  ListInsertAfter(l, nullptr, V(2));
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{2}));
  ListAppend(l, V(3));
  ListPush(l, V(1), 1);
  ListInsertBefore(l, ListLast(l), V(9));
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{1, 2, 9, 3}));
  EXPECT_EQ(ListRemoveData(l, V(9)), 1);
  EXPECT_EQ(ListRemoveData(l, V(42)), 0);
  g_destroyed = 0;
  EXPECT_EQ(ListRemoveDataWith(l, V(42), CountDestroy), 0);
  EXPECT_EQ(g_destroyed, 1);  // destructor runs even when not found
  ListRemoveFirst(l);
  ListRemoveLast(l);
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{2}));
  ListRemoveLast(l);
  EXPECT_EQ(ListFirst(l), nullptr);
  EXPECT_EQ(ListLast(l), nullptr);
  EXPECT_EQ(ListCount(l), 0);
  ListDestroy(l);
}

TEST(KernelList, ReverseRotateMoveConcat) {
  KernelList* l = Make({1, 2, 3});
  ListReverse(l);
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{3, 2, 1}));
  ListDestroy(l);
  l = Make({1, 2, 3, 4});
  ListRotateTo(l, ListFirst(l)->next->next);
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{3, 4, 1, 2}));
  ListRotateTo(l, ListFirst(l));
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{3, 4, 1, 2}));
  ListMoveToFront(l, ListLast(l));
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{2, 3, 4, 1}));
  ListMoveToBack(l, ListFirst(l));
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{3, 4, 1, 2}));
  KernelList* empty = ListCreate();
  ListConcat(empty, l);
  EXPECT_EQ(Values(empty), (std::vector<intptr_t>{3, 4, 1, 2}));
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{}));
  ListDestroy(l);
  ListDestroy(empty);
}

TEST(KernelList, MoveNodeBetweenListsKeepsTheNode) {
  KernelList* a = Make({1, 2, 3});
  KernelList* b = ListCreate();
  ListNode* middle = ListFirst(a)->next;
  ListMoveNode(a, middle, b, false);  // into an empty list
  EXPECT_EQ(Values(a), (std::vector<intptr_t>{1, 3}));
  EXPECT_EQ(Values(b), (std::vector<intptr_t>{2}));
  EXPECT_EQ(ListFirst(b), middle);
  ListMoveNode(a, ListLast(a), b, true);
  ListMoveNode(a, ListFirst(a), b, false);  // the last node leaves a empty
  EXPECT_EQ(Values(a), (std::vector<intptr_t>{}));
  EXPECT_EQ(Values(b), (std::vector<intptr_t>{3, 2, 1}));
  ListMoveNode(b, ListFirst(b), b, false);  // within one list
  EXPECT_EQ(Values(b), (std::vector<intptr_t>{2, 1, 3}));
  ListDestroy(a);
  ListDestroy(b);
}

TEST(KernelList, SortedInsertSortAndMerge) {
  struct Case {
    intptr_t value;
    std::vector<intptr_t> expected;
  };
  for (const Case& c : {Case{0, {0, 1, 3, 5}}, Case{4, {1, 3, 4, 5}}, Case{6, {1, 3, 5, 6}}}) {
    KernelList* l = Make({1, 3, 5});
    ListInsertSorted(l, V(c.value), LessEq);
    EXPECT_EQ(Values(l), c.expected) << c.value;
    ListDestroy(l);
  }
  KernelList* l = Make({3, 1, 2, 5, 4, 4});
  ListSort(l, LessEq);
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{1, 2, 3, 4, 4, 5}));
  KernelList* b = Make({0, 2, 6});
  ListMerge(l, b, Less);
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{0, 1, 2, 2, 3, 4, 4, 5, 6}));
  ListFreeHeader(b);
  ListDestroy(l);
}

// Data are key * 10 + tag; the orders look at the key only, so equal keys
// show which list's datum was put first.
bool KeyLessEq(void* a, void* b) { return I(a) / 10 <= I(b) / 10; }
bool KeyLess(void* a, void* b) { return I(a) / 10 < I(b) / 10; }

TEST(KernelList, MergeAsksWhetherTheSecondListsDatumGoesFirst) {
  struct Case {
    const char* name;
    ListOrder order;
    std::vector<intptr_t> expected;
  };
  const Case cases[] = {
      // A non-strict order lets the second list's equal datum stand first.
      {"non_strict", KeyLessEq, {11, 10, 21, 31, 30}},
      // A strict order is false both ways on equal keys: the first list's stays in front.
      {"strict", KeyLess, {10, 11, 21, 30, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelList* a = Make({10, 30});
    KernelList* b = Make({11, 21, 31});
    ListMerge(a, b, c.order);
    EXPECT_EQ(Values(a), c.expected);
    ListFreeHeader(b);
    ListDestroy(a);
  }
}

TEST(KernelList, FindFilterMapCopy) {
  KernelList* l = Make({5, 7, 5, 9});
  ListNode* a = nullptr;
  ListNode* b = nullptr;
  EXPECT_FALSE(ListFindPair(l, V(9), V(7), &a, &b));  // b precedes a
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(I(a->data), 9);
  EXPECT_TRUE(ListFindPair(l, V(5), V(9), &a, &b));
  EXPECT_EQ(a, ListLast(l)->prev);  // last occurrence of 5
  KernelList* target = ListCreate();
  EXPECT_EQ(ListFilter(l, [](void* d, void*) { return I(d) > 100; }, nullptr, target), nullptr);
  KernelList* odd = ListFilter(l, [](void* d, void* v) { return I(d) != I(v); }, V(5), nullptr);
  EXPECT_EQ(Values(odd), (std::vector<intptr_t>{7, 9}));
  KernelList* doubled = ListMap(l, [](void* d) { return V(2 * I(d)); });
  EXPECT_EQ(Values(doubled), (std::vector<intptr_t>{10, 14, 10, 18}));
  KernelList* moved = ListMoveRange(doubled, ListFirst(doubled)->next, ListLast(doubled), nullptr);
  EXPECT_EQ(Values(moved), (std::vector<intptr_t>{14, 10}));
  EXPECT_EQ(Values(doubled), (std::vector<intptr_t>{10, 18}));
  for (KernelList* x : {l, odd, doubled, moved}) ListDestroy(x);
}

double Gap(void* a, void* b) { return static_cast<double>(I(a) > I(b) ? I(a) - I(b) : I(b) - I(a)); }

TEST(KernelList, OrderByNearestChainsGreedily) {
  KernelList* l = Make({0, 10, 3, 11, 1});
  ListOrderByNearest(l, ListSecond(l), Gap, V(2));
  // 3 and 1 are equally near 2: the first of them goes to the second place;
  // then each place takes the remaining element nearest its predecessor.
  EXPECT_EQ(Values(l), (std::vector<intptr_t>{0, 3, 1, 10, 11}));
  ListDestroy(l);
  KernelList* two = Make({8, 1});
  ListOrderByNearest(two, nullptr, Gap, V(2));
  EXPECT_EQ(Values(two), (std::vector<intptr_t>{1, 8}));
  ListDestroy(two);
}

TEST(KernelList, DestroyWithCallsDestructorPerDatum) {
  g_destroyed = 0;
  const int32_t nodes = ListLiveNodes();
  KernelList* l = Make({1, 2, 3});
  ListDestroyWith(l, CountDestroy);
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(ListLiveNodes(), nodes);
}

}  // namespace
}  // namespace kernel
