#include "kernel/loop/loop_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

std::vector<double> FaceAreas(const KernelList* profiles) {
  std::vector<double> areas;
  for (ListNode* n = ListFirst(profiles); n; n = n->next)
    areas.push_back(LoopListArea(static_cast<const KernelProfile*>(n->data)->loops));
  std::sort(areas.begin(), areas.end());
  return areas;
}

TEST(LoopFaces, DisjointCoincidentAndOverlappingLoops) {
  const ScopedBaseTolerance tolerance(1e-9);
  const int32_t edges = EdgeLiveCount(), loops = LoopLiveCount();
  KernelLoop* big = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  KernelLoop* apart = test::PolygonLoop(test::Rect(20, 0, 25, 5));
  KernelLoop* same = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  KernelLoop* overlap = test::PolygonLoop(test::Rect(5, 5, 15, 15));

  KernelList* out = LoopFaces(big, apart, nullptr);
  EXPECT_EQ(FaceAreas(out), (std::vector<double>{25, 100}));
  ListDestroyWith(out, FreeProfileData);

  out = LoopFaces(big, same, nullptr);
  EXPECT_EQ(ListCount(out), 0);  // every piece is shared
  ListDestroyWith(out, FreeProfileData);

  // Each piece is walked once: the two L-shaped differences are traced and
  // use up the pieces round the shared square.
  out = LoopFaces(big, overlap, nullptr);
  const auto areas = FaceAreas(out);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 75, 1e-9);
  EXPECT_NEAR(areas[1], 75, 1e-9);
  ListDestroyWith(out, FreeProfileData);

  EXPECT_EQ(ListCount(big->edges), 4);  // the loops are not changed
  EXPECT_EQ(big->marks, nullptr);
  FreeLoop(big);
  FreeLoop(apart);
  FreeLoop(same);
  FreeLoop(overlap);
  EXPECT_EQ(EdgeLiveCount(), edges);
  EXPECT_EQ(LoopLiveCount(), loops);
}

}  // namespace
}  // namespace kernel
