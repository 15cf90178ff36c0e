#include "cadlib/dwg/ci_objects_map.h"

#include <gtest/gtest.h>

namespace cadlib {
namespace {

TEST(ObjectsMap, FillSortFindStore) {
  TciObjectsMap map;
  EXPECT_EQ(map.GetCount(), -1);
  EXPECT_EQ(map.IndexOfHandle(5), -1);

  map.AddDwgElement(5, 100, nullptr);
  map.AddDwgElement(3, 200, nullptr);
  EXPECT_EQ(map.AddDwgElement(5, 300, nullptr), 2);
  map.AddDwgElement(uint64_t(1) << 63, 400, nullptr);
  map.AddDwgElement(1, 500, nullptr);
  EXPECT_EQ(map.IndexOfHandle(5), 0);  // unsorted: scan from the start
  map.Sort();
  EXPECT_EQ(map.GetCount(), 4);
  EXPECT_EQ(map.IndexOfHandle(1), 0);
  EXPECT_EQ(map.IndexOfHandle(5), 2);  // the first of the two
  EXPECT_EQ(map.GetMapElement(2).Location, 100);
  EXPECT_EQ(map.GetMapElement(3).Location, 300);
  EXPECT_EQ(map.IndexOfHandle(uint64_t(1) << 63), 4);  // unsigned order
  EXPECT_EQ(map.IndexOfHandle(4), -1);

  TObject a, b;
  EXPECT_FALSE(map.GetObjectLoaded(2));
  map.SetObject(2, &a);
  map.SetObject(2, &b);
  EXPECT_EQ(map.GetObjectsLoaded(), 1);
  EXPECT_EQ(map.GetObjectLoadedCount(2), 1);
  EXPECT_EQ(map.GetMapElement(2).Object, &b);
  map.SetObject(0, &a);
  EXPECT_EQ(map.GetObjectsLoaded(), 2);

  map.SetObjectLoaded(0, false);
  EXPECT_FALSE(map.GetObjectLoaded(0));
  EXPECT_EQ(map.GetObjectsLoaded(), 2);  // the loaded count stays
  map.SetObjectLoaded(0, true);
  EXPECT_EQ(map.GetObjectLoadedCount(0), 0);
  map.SetObjectLoaded(99, true);  // ignored
  EXPECT_FALSE(map.GetObjectLoaded(-1));
  EXPECT_EQ(map.GetObjectLoadedCount(99), 0);

  map.Clear();
  EXPECT_EQ(map.GetCount(), -1);
  EXPECT_EQ(map.GetObjectsLoaded(), 0);
}

}  // namespace
}  // namespace cadlib
