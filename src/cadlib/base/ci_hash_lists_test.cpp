#include "cadlib/base/ci_hash_lists.h"

#include <gtest/gtest.h>

namespace cadlib {
namespace {

TEST(CiHashList, AddsEachPointerOnceAndKeepsPositionsInStep) {
  int a = 0, b = 0, c = 0;
  TciHashList list;
  EXPECT_EQ(list.Add(&c), 0);
  EXPECT_EQ(list.Add(&a), 1);
  EXPECT_EQ(list.Add(&c), -1);
  EXPECT_EQ(list.Add(&b), 2);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.IndexOf(&a), 1);
  EXPECT_EQ(list.Remove(&c), 0);
  // later items moved up one place, and the index says so
  EXPECT_EQ(list.IndexOf(&a), 0);
  EXPECT_EQ(list.IndexOf(&b), 1);
  EXPECT_EQ(list.IndexOf(&c), -1);
  EXPECT_EQ(list.Remove(&c), -1);
  EXPECT_EQ(list.GetItem(1), &b);

  TList plain;
  EXPECT_TRUE(list.CopyTo(&plain, cmCopy));
  EXPECT_EQ(plain.Count(), 2);
  plain.Add(&a);
  plain.Add(&c);
  EXPECT_TRUE(list.CopyFrom(&plain, cmAppend));  // a and b already held
  EXPECT_EQ(list.GetCount(), 3);
  TciList ci;
  EXPECT_TRUE(list.CopyTo(&ci, cmCopy));
  EXPECT_EQ(ci.Count(), 3);
  EXPECT_TRUE(list.CopyFrom(&ci, cmCopy));
  EXPECT_EQ(list.GetCount(), 3);
  TciIntegerList other;
  EXPECT_FALSE(list.CopyFrom(&other, cmCopy));
  EXPECT_FALSE(list.CopyTo(&other, cmCopy));
  list.Clear();
  EXPECT_EQ(list.IndexOf(&a), -1);
}

TEST(CiUInt64Pairs, OrderFollowsTheActiveMember) {
  TciUInt64Pairs pairs;
  pairs.AddPair(5, 1);
  pairs.AddPair(3, 2);
  EXPECT_EQ(pairs.GetFirst(0), 3u);
  EXPECT_EQ(pairs.AddPair(3, 99), 0);  // same first: not kept
  EXPECT_EQ(pairs.GetCount(), 2);
  EXPECT_EQ(pairs.GetSecond(0), 2u);
  pairs.SetActivePairValue(apSecond);
  EXPECT_EQ(pairs.GetFirst(0), 5u);
  EXPECT_EQ(pairs.IndexOf(2), 1);
  EXPECT_EQ(pairs.GetPair(1).First, 3u);
  EXPECT_EQ(pairs.IndexOf(7), -1);
  pairs.AddPair(1, 0xFFFFFFFFFFFFFFFFull);  // unsigned order: last
  EXPECT_EQ(pairs.GetFirst(2), 1u);
  pairs.Clear();
  EXPECT_EQ(pairs.GetCount(), 0);
}

int g_freed = 0;
struct Tracked : TObject {
  ~Tracked() override { ++g_freed; }
};

TEST(CiVariablesMap, NamesIgnoreCaseAndTheFirstValueStays) {
  g_freed = 0;
  {
    TciVariablesMap map;
    map.AddObject("Width", "10", new Tracked);
    EXPECT_EQ(map.GetValue("WIDTH"), "10");
    EXPECT_EQ(map.GetValue("height"), "");
    map.Add("width", "20");  // value appended, the name keeps its first value
    EXPECT_EQ(map.GetValue("Width"), "10");
    map.SetValue("wIDTH", "30");
    EXPECT_EQ(map.GetValue("width"), "30");
    map.SetValue("Height", "5");
    EXPECT_EQ(map.GetValue("HEIGHT"), "5");
    EXPECT_FALSE(map.GetCaseSensitive());
    map.Clear();
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(map.GetValue("width"), "");
  }
  EXPECT_EQ(g_freed, 1);
}

TFPoint FromItem(const void* item) { return *static_cast<const TFPoint*>(item); }

TEST(CiListInterface, ShowsListItemsAsPoints) {
  TList list;
  AddFPointInList(&list, {1, 2, 3});
  AddFPointInList(&list, {4, 5, 6});
  TciListInterface byMethod(&list, TciFPointProc{TciListInterface::DereferenceToPFPoint2D, nullptr});
  ASSERT_EQ(byMethod.GetFPointCount(), 2);
  EXPECT_EQ(byMethod.GetFPoint(1).Y, 5);
  EXPECT_EQ(byMethod.GetFPoint(1).Z, 0);
  TciListInterface byFunction(&list, FromItem);
  EXPECT_EQ(byFunction.GetFPoint(0).Z, 3);

  TList flat;
  ASSERT_TRUE(ConverBaseListToList(&byFunction, &flat, ltF2DPoint));
  ASSERT_EQ(flat.Count(), 2);
  TciListInterface flatView(&flat, TciFPointProc{TciListInterface::DereferenceToPF2DPoint, nullptr});
  EXPECT_EQ(flatView.GetFPoint(1).X, 4);
  EXPECT_EQ(flatView.GetFPoint(1).Z, 0);
  EXPECT_FALSE(ConverBaseListToList(&byFunction, &flat, ltDouble));
  EXPECT_EQ(flat.Count(), 2);  // untouched
  TList empty;
  TciListInterface none(&empty, FromItem);
  EXPECT_FALSE(ConverBaseListToList(&none, &flat, ltFPoint));
  ClearRecordList(&flat);
  ClearRecordList(&list);
}

struct Log {
  std::vector<std::pair<void*, TListNotification>> events;
};
void Record(void* self, void* ptr, TListNotification action) {
  static_cast<Log*>(self)->events.push_back({ptr, action});
}

TEST(CiListNotify, ReportsItemsAddedAndRemoved) {
  Log log;
  TList* list = TListNotify::CreateList(TciListNotifyEvent{Record, &log});
  int a = 0, b = 0;
  list->Add(&a);
  list->Add(nullptr);  // null items are not reported
  list->Insert(0, &b);
  list->Remove(&a);
  list->Put(0, &a);
  list->Clear();
  delete list;
  std::vector<std::pair<void*, TListNotification>> want = {
      {&a, lnAdded}, {&b, lnAdded}, {&a, lnDeleted}, {&b, lnDeleted}, {&a, lnAdded}, {&a, lnDeleted}};
  EXPECT_EQ(log.events, want);
}

TEST(CiListBridges, CountsAndClassifiesLists) {
  TList plain;
  plain.Add(&plain);
  TciList ci;
  ci.Add(&ci);
  ci.Add(&plain);
  TciIntegerList ints;
  ints.Add(1);
  TList* a = &plain;
  TciList* c = &ci;
  EXPECT_EQ(SetObjLists(&plain, a, c), 1);
  EXPECT_EQ(a, &plain);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(SetObjLists(&ci, a, c), 2);
  EXPECT_EQ(c, &ci);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(SetObjLists(&ints, a, c), 0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(GetObjListCount(&plain), 1);
  EXPECT_EQ(GetObjListCount(&ci), 2);
  EXPECT_EQ(GetObjListCount(&ints), 1);
  TciUInt64Pairs notAList;
  EXPECT_EQ(GetObjListCount(&notAList), 0);
  TList dest;
  CopyObjList(&dest, &ci);
  EXPECT_EQ(dest.Count(), 2);
  CopyObjList(&dest, &plain);
  EXPECT_EQ(dest.Count(), 1);
  CopyObjList(&dest, &ints);
  EXPECT_EQ(dest.Count(), 1);

  TciThreadContainerList cache;
  cache.LockList()->Add(&plain);
  cache.UnlockList();
  EXPECT_EQ(cache.LockList()->Count(), 1);

  TciReferenceList ref;
  ref.Add(&ci);
  ref.Add(&plain);
  ref.SetSorted(true);
  EXPECT_TRUE(ref.GetSorted());
  ref.SetItem(0, &ints);
  EXPECT_FALSE(ref.GetSorted());
  EXPECT_EQ(ref.GetItem(0), &ints);
  EXPECT_EQ(ref.IndexOf(&ints), 0);
  EXPECT_EQ(ref.GetCount(), 2);
}

}  // namespace
}  // namespace cadlib
