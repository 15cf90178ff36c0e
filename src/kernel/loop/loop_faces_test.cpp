#include "kernel/loop/loop_faces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/curve/kernel_curve.h"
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

// A second loop lying a few base tolerances off the first (more than the
// junction snap of 10 x base, less than the edge-end snap of 100 x base) is
// healed onto it: the stretches the two then share bound no face, so no
// sliver face a hair wide is traced between them.
TEST(LoopFaces, NearlyCoincidentLoopsGiveNoSliverFaces) {
  const ScopedBaseTolerance tolerance(1e-9);
  const double hair = 5e-8;
  const struct {
    const char* name;
    test::Points second;
    std::vector<double> areas;
  } cases[] = {
      {"bottom a hair inside the top side", test::Rect(2, 10 - hair, 8, 15), {130}},
      {"bottom a hair above the top side", test::Rect(2, 10 + hair, 8, 15), {130}},
      {"left side a hair beside the right side", test::Rect(10 + hair, 0, 15, 10), {150}},
      {"corner a hair inside a corner", test::Rect(10 - hair, 10 - hair, 15, 15), {100, 25}},
  };
  const int32_t edges = EdgeLiveCount(), loops = LoopLiveCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KernelLoop* first = test::PolygonLoop(test::Rect(0, 0, 10, 10));
    KernelLoop* second = test::PolygonLoop(c.second);
    KernelList* out = LoopFaces(first, second, nullptr);
    const auto areas = FaceAreas(out);
    auto want = c.areas;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(areas.size(), want.size()) << ::testing::PrintToString(areas);
    for (size_t i = 0; i < want.size() && i < areas.size(); ++i) EXPECT_NEAR(areas[i], want[i], 1e-6);
    ListDestroyWith(out, FreeProfileData);
    FreeLoop(first);
    FreeLoop(second);
  }
  EXPECT_EQ(EdgeLiveCount(), edges);
  EXPECT_EQ(LoopLiveCount(), loops);
}

// A loop of one closed edge (a whole circle) bounds its own face: a square
// and a circle apart give two faces, and so do two such circles (the
// circle's one piece left its node with a single piece end, and the
// pruning took it away: one face, or none).
TEST(LoopFaces, AWholeCircleOfOneEdgeIsAFace) {
  const ScopedBaseTolerance tolerance(1e-9);
  const int32_t edges = EdgeLiveCount(), loops = LoopLiveCount();
  auto circle = [](Point2 centre, double r) {
    KernelList* one = ListCreate();
    ListAppend(one, NewEdge(nullptr, NewCircleCurve(&centre, r), 1));
    return NewLoop(nullptr, one);
  };
  KernelLoop* square = test::PolygonLoop(test::Rect(0, 0, 10, 10));
  KernelLoop* round = circle({20, 5}, 2);
  KernelLoop* other = circle({-10, 5}, 3);
  ASSERT_EQ(ListCount(round->edges), 1);
  KernelList* out = LoopFaces(square, round, nullptr);
  auto areas = FaceAreas(out);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 4 * kPi, 1e-6);
  EXPECT_NEAR(areas[1], 100, 1e-9);
  ListDestroyWith(out, FreeProfileData);
  out = LoopFaces(other, round, nullptr);
  areas = FaceAreas(out);
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_NEAR(areas[0], 4 * kPi, 1e-6);
  EXPECT_NEAR(areas[1], 9 * kPi, 1e-6);
  ListDestroyWith(out, FreeProfileData);
  FreeLoop(square);
  FreeLoop(round);
  FreeLoop(other);
  EXPECT_EQ(EdgeLiveCount(), edges);
  EXPECT_EQ(LoopLiveCount(), loops);
}

}  // namespace
}  // namespace kernel
