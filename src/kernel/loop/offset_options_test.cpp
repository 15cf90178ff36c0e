#include "kernel/loop/offset_options.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

using test::Edge;

const DistanceEntry* Entry(const KernelList* list, int i) {
  ListNode* n = ListFirst(list);
  while (i-- > 0) n = n->next;
  return static_cast<const DistanceEntry*>(n->data);
}

TEST(OffsetOptions, MadeFilledAndKeptInStep) {
  OffsetTable* t = SetOffsetCornerMode(nullptr, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->corner_mode, 1);
  EXPECT_EQ(ListCount(t->entries), 0);
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  const Point2 near_right{10.004, 3}, far{20, 20}, near_top{6, 9.999};
  AddOffsetOverride(nullptr, &near_right, 2, t->entries);
  AddOffsetOverride(nullptr, &far, 3, t->entries);
  AddOffsetOverride(nullptr, &near_top, 4, t->entries);
  EXPECT_EQ(AddOffsetOverride(nullptr, &far, 1, nullptr), nullptr);
  ResolveOverridePoints(loop, t->entries, 0.01);
  EXPECT_EQ(Entry(t->entries, 0)->key, Edge(loop, 1));
  EXPECT_EQ(Entry(t->entries, 1)->key, nullptr);  // too far from every edge
  EXPECT_EQ(Entry(t->entries, 2)->key, Edge(loop, 2));
  RefreshOverridePoints(t->entries, loop);
  EXPECT_NEAR(Entry(t->entries, 0)->point.x, 10, 1e-12);
  EXPECT_NEAR(Entry(t->entries, 0)->point.y, 5, 1e-12);
  EXPECT_NEAR(Entry(t->entries, 1)->point.x, 20, 1e-12);  // no key: as it was
  const AffineTransform shift{1, 0, 5, 0, 1, -1};
  TransformOverridePoints(t->entries, &shift);
  EXPECT_NEAR(Entry(t->entries, 2)->point.x, 10, 1e-12);
  EXPECT_NEAR(Entry(t->entries, 2)->point.y, 9, 1e-12);
  // The resolved overrides reach the offset: the right side goes out by 2,
  // the top by 4.
  t->corner_mode = 0;
  KernelList* out = OffsetLoop(loop, 1, t, nullptr);
  ASSERT_EQ(ListCount(out), 1);
  const auto* l = static_cast<const KernelLoop*>(ListFirstData(out));
  EXPECT_NEAR(l->box.xmax, 12, 1e-9);
  EXPECT_NEAR(l->box.ymax, 14, 1e-9);
  ListDestroyWith(out, FreeLoopData);
  KernelList* pocket = nullptr;
  ASSERT_NE(AddOffsetOverrideTo(loop, nullptr, 0.5, &pocket), nullptr);
  ASSERT_NE(pocket, nullptr);
  EXPECT_EQ(Entry(pocket, 0)->has_point, 0);
  ListDestroyWith(pocket, FreeDistanceEntry);
  FreeOffsetOptions(t);
  FreeLoop(loop);
}

TEST(OffsetOptions, RepeatedOffsetsStepInwards) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  KernelLoop* rings[6];
  // 10 wide, steps of 1 inwards: four shrinking squares, the fifth has no
  // area left.
  EXPECT_EQ(OffsetLoopRepeatedly(loop, -1, 5, nullptr, rings), 5);
  for (int i = 0; i <= 4; ++i) {
    ASSERT_NE(rings[i], nullptr) << i;
    EXPECT_NEAR(LoopSignedArea(rings[i]), (10 - 2.0 * i) * (10 - 2.0 * i), 1e-9) << i;
  }
  for (KernelLoop* r : rings) FreeLoop(r);
  // A distance that leaves nothing: the level that failed.
  KernelLoop* two[4];
  EXPECT_EQ(OffsetLoopRepeatedly(loop, -3, 3, nullptr, two), 2);
  EXPECT_NEAR(LoopSignedArea(two[1]), 16, 1e-9);
  EXPECT_EQ(two[2], nullptr);
  for (KernelLoop* r : two) FreeLoop(r);
  KernelList* levels[4];
  EXPECT_EQ(OffsetLoopListRepeatedly(loop, -2, 3, nullptr, levels), 2);
  EXPECT_EQ(ListCount(levels[1]), 1);
  EXPECT_NEAR(LoopListArea(levels[2]), 4, 1e-9);
  for (KernelList* l : levels) ListDestroyWith(l, FreeLoopData);
  FreeLoop(loop);
}

}  // namespace
}  // namespace kernel
