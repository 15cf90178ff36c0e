#include "cadlib/base/ci_point_lists.h"

#include <gtest/gtest.h>

namespace cadlib {
namespace {

void ExpectExactPoint(const TFPoint& p, double x, double y, double z) {
  EXPECT_EQ(p.X, x);
  EXPECT_EQ(p.Y, y);
  EXPECT_EQ(p.Z, z);
}

TEST(CiPointLists, AddLastUniqueComparesWithTheLastPointWithinOneBillionth) {
  TFPointList list;
  AddLastFPointUnique(&list, {1, 2, 3});
  AddLastFPointUnique(&list, {1, 2, 3 + 1e-10});
  EXPECT_EQ(list.Count(), 1);
  AddLastFPointUnique(&list, {1, 2, 3.1});
  ASSERT_EQ(list.Count(), 2);
  ExpectExactPoint(list.GetLast(), 1, 2, 3.1);
}

TEST(CiPointLists, AddFirstUniqueComparesOnlyWithTheFirstPoint) {
  TFPointList list;
  AddFirstFPointUnique(&list, {5, 5, 0});  // empty list: plain Add
  AddLastFPointUnique(&list, {7, 7, 0});
  AddFirstFPointUnique(&list, {5, 5, 0});  // equal to the first: nothing
  EXPECT_EQ(list.Count(), 2);
  AddFirstFPointUnique(&list, {7, 7, 0});  // equal to the last only: inserted in front
  ASSERT_EQ(list.Count(), 3);
  ExpectExactPoint(list.GetFirst(), 7, 7, 0);
  AddFirstF2DPointUnique(&list, {7, 7});  // widened to Z = 0, equal to the first
  AddLastF2DPointUnique(&list, {1, 2});
  ASSERT_EQ(list.Count(), 4);
  ExpectExactPoint(list.GetLast(), 1, 2, 0);
}

TEST(CiPointLists, GettersReadRecordsListsAndTheLastPoint) {
  TList list;
  ExpectExactPoint(GetLastFPoint(&list), 0, 0, 0);
  TFPoint* rec = AddFPointInList(&list, {1, 2, 3});
  AddFPointList(&list, {4, 5, 6});
  EXPECT_EQ(list.Get(0), rec);
  ExpectExactPoint(GetPointOfPFPoint(rec), 1, 2, 3);
  ExpectExactPoint(GetLastFPoint(&list), 4, 5, 6);
  TF2DPoint* flat = AddF2DPointInList(&list, TFPoint{7, 8, 9});
  EXPECT_EQ(flat->X, 7);
  EXPECT_EQ(flat->Y, 8);
  ClearRecordList(&list);

  struct Item { int64_t head; TFPoint p; } item{42, {1.5, -2.5, 3.5}};
  ExpectExactPoint(GetPointOfItem(&item), 1.5, -2.5, 3.5);

  TFPointList points;
  EXPECT_EQ(AddFPointInFPointList(&points, {1, 1, 1}), 0);
  EXPECT_EQ(AddFPointInFPointList(&points, {2, 2, 2}), 1);
  ExpectExactPoint(GetFPointFromFPointList(&points, 1), 2, 2, 2);
  TciSingleList singles;
  EXPECT_EQ(AddItemInSingleList(&singles, 0.5f), 0);
  EXPECT_EQ(GetItemFromSingleList(&singles, 0), 0.5);
}

TEST(CiPointLists, AddElementsToListStopsOrReleasesTheRest) {
  TList list;
  void* values[3] = {GetMem(8), GetMem(8), GetMem(8)};
  EXPECT_TRUE(AddElementsToList(&list, 2, values, 3, false));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), values[0]);
  EXPECT_EQ(list.Get(1), values[1]);
  ClearRecordList(&list);

  void* more[3] = {GetMem(8), GetMem(8), GetMem(8)};  // the third is released (checked by ASan)
  EXPECT_TRUE(AddElementsToList(&list, 2, more, 3, true));
  EXPECT_EQ(list.Count(), 2);
  ClearRecordList(&list);

  EXPECT_FALSE(AddElementsToList(&list, 0, values + 2, 1, false));
  EXPECT_FALSE(AddElementsToList(nullptr, 1, values + 2, 1, false));
  FreeMem(values[2]);
}

TEST(CiPointLists, GetListCountSumsInnerListsByDepth) {
  TList a, b, c, outer;
  a.Add(nullptr); a.Add(nullptr);
  for (int i = 0; i < 5; ++i) c.Add(nullptr);
  outer.Add(&a); outer.Add(&b); outer.Add(&c); outer.Add(nullptr);
  EXPECT_EQ(GetListCount(&outer, 0), 4);
  EXPECT_EQ(GetListCount(&outer, 1), 7);
}

TEST(CiPointLists, ScaleListMultipliesComponentWise) {
  TFPointList list;
  list.Add({1, 2, 3});
  list.Add({-1, 0.5, 0});
  ScaleList(&list, {2, 3, 4});
  ExpectExactPoint(list.GetItem(0), 2, 6, 12);
  ExpectExactPoint(list.GetItem(1), -2, 1.5, 0);
}

TEST(CiPointLists, CheckListOfPFPointKeepsTheFirstRecordsAndCutsTheSurplus) {
  TList dest, source;
  for (int i = 0; i < 5; ++i) AddFPointInList(&dest, {double(i), 0, 0});
  void* first = dest.Get(0);
  source.Add(nullptr); source.Add(nullptr);
  CheckListOfPFPoint(&dest, &source);
  ASSERT_EQ(dest.Count(), 2);
  EXPECT_EQ(dest.Get(0), first);
  EXPECT_EQ(static_cast<TFPoint*>(dest.Get(1))->X, 1);
  for (int i = 0; i < 4; ++i) source.Add(nullptr);
  CheckListOfPF2DPoint(&dest, &source);
  EXPECT_EQ(dest.Count(), 6);
  EXPECT_NE(dest.Get(5), nullptr);
  ClearRecordList(&dest);
}

TEST(CiPointLists, MakePoints4LCopiesTheFirstFourRecords) {
  TList list;
  for (int i = 0; i < 5; ++i) AddFPointInList(&list, {double(i + 1), double(-i), 0.5});
  TFPoint dest[5] = {};
  dest[4] = {9, 9, 9};
  MakePoints4L(&list, dest);
  for (int i = 0; i < 4; ++i) ExpectExactPoint(dest[i], i + 1, -i, 0.5);
  ExpectExactPoint(dest[4], 9, 9, 9);
  // A short list, or a nil record, leaves the other slots alone.
  TList shorter;
  shorter.Add(nullptr);
  AddFPointInList(&shorter, {7, 7, 7});
  TFPoint kept[4] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
  MakePoints4L(&shorter, kept);
  ExpectExactPoint(kept[0], 1, 1, 1);
  ExpectExactPoint(kept[1], 7, 7, 7);
  ExpectExactPoint(kept[3], 4, 4, 4);
  MakePoints4L(nullptr, kept);
  ExpectExactPoint(kept[1], 7, 7, 7);
  ClearRecordList(&list);
  ClearRecordList(&shorter);
}

TEST(CiPointLists, SetPFPointsListCountMakesGrowsCutsAndReleases) {
  TList* list = nullptr;
  SetPFPointsListCount(list, 0);
  EXPECT_EQ(list, nullptr);
  SetPFPointsListCount(list, 3);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 3);
  for (int i = 0; i < 3; ++i) ExpectExactPoint(*static_cast<TFPoint*>(list->Get(i)), 0, 0, 0);
  static_cast<TFPoint*>(list->Get(0))->X = 7;
  void* first = list->Get(0);
  SetPFPointsListCount(list, 1);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->Get(0), first);
  EXPECT_EQ(static_cast<TFPoint*>(list->Get(0))->X, 7);
  SetPFPointsListCount(list, 2);
  EXPECT_EQ(list->Count(), 2);
  SetPFPointsListCount(list, -1);
  EXPECT_EQ(list, nullptr);
}

int g_destroyed = 0;
struct Counted : TObject {
  ~Counted() override { ++g_destroyed; }
};
TObject* MakeList() { return new TList; }

TEST(CiPointLists, CheckListOfObjectCreatesAndDestroysWithTheirOwnObjects) {
  g_destroyed = 0;
  TList dest, source;
  for (int i = 0; i < 3; ++i) source.Add(nullptr);
  CheckListOfObject(&dest, &source, MakeList, true);
  ASSERT_EQ(dest.Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(IsClass(static_cast<TObject*>(dest.Get(i))->ClassType(), TList::StaticClass()));
  static_cast<TList*>(dest.Get(2))->Add(new Counted);
  static_cast<TList*>(dest.Get(2))->Add(new Counted);
  source.SetCount(2);
  CheckListOfObject(&dest, &source, MakeList, true);
  EXPECT_EQ(dest.Count(), 2);
  EXPECT_EQ(g_destroyed, 2);
  ClearList(&dest);
}

void HandlerA(void*, TObject*) {}
void HandlerB(void*, TObject*) {}

TEST(CiPointLists, NotifyEventsRemoveOnlyTheFirstMatchingRegistration) {
  TList list;
  int objA = 0, objB = 0;
  TciNotifyEvent a{HandlerA, &objA}, sameCodeOtherObject{HandlerA, &objB}, b{HandlerB, &objA};
  EXPECT_EQ(AddNotifyEventToList(&list, a), 0);
  AddNotifyEventToList(&list, b);
  AddNotifyEventToList(&list, a);
  EXPECT_FALSE(RemoveNotifyEventFromList(&list, sameCodeOtherObject));
  EXPECT_TRUE(RemoveNotifyEventFromList(&list, a));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(GetNotifyEventFromList(&list, 0).Code, &HandlerB);
  EXPECT_EQ(GetNotifyEventFromList(&list, 1).Data, &objA);
  ClearNotifyEventList(&list);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace cadlib
