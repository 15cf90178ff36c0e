#include "platform/region.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

TEST(Region, KindsAreNoneOneRectangleOrMore) {
  const struct {
    const char* name;
    std::vector<TRect> rects;
    RegionKind kind;
  } rows[] = {
      {"empty", {}, RegionKind::Null},
      {"a rectangle without area", {{5, 5, 5, 9}}, RegionKind::Null},
      {"one rectangle", {{0, 0, 10, 5}}, RegionKind::Simple},
      {"two halves of one rectangle", {{0, 0, 5, 5}, {5, 0, 10, 5}}, RegionKind::Simple},
      {"one inside the other", {{0, 0, 10, 10}, {2, 2, 4, 4}}, RegionKind::Simple},
      {"an L", {{0, 0, 10, 5}, {0, 5, 5, 10}}, RegionKind::Complex},
      {"apart", {{0, 0, 2, 2}, {5, 5, 7, 7}}, RegionKind::Complex},
      {"touching at a corner", {{0, 0, 2, 2}, {2, 2, 4, 4}}, RegionKind::Complex},
  };
  for (const auto& r : rows) {
    Region region;
    for (const TRect& t : r.rects) region.Add(t);
    EXPECT_EQ(region.Kind(), r.kind) << r.name;
  }
}

TEST(Region, OffsetMovesEveryPartAndTellsTheKind) {
  Region l;
  l.Add({0, 0, 10, 5});
  l.Add({0, 5, 5, 10});
  EXPECT_EQ(l.Offset(100, -20), RegionKind::Complex);
  EXPECT_TRUE(l.Contains({100, -20}));
  EXPECT_TRUE(l.Contains({104, -11}));
  EXPECT_FALSE(l.Contains({106, -11})) << "outside the L's foot";
  EXPECT_FALSE(l.Contains({110, -20})) << "right edge excluded";
  const TRect b = l.Bounds();
  EXPECT_EQ(b.Left, 100);
  EXPECT_EQ(b.Top, -20);
  EXPECT_EQ(b.Right, 110);
  EXPECT_EQ(b.Bottom, -10);
  Region none;
  EXPECT_EQ(none.Offset(3, 3), RegionKind::Null);
  EXPECT_EQ(none.Bounds().Width(), 0);
}

}  // namespace
}  // namespace platform
