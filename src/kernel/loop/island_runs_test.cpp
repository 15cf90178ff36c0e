#include "kernel/loop/island_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/live_records_fixture.h"
#include "kernel/loop/loop_orientation.h"
#include "kernel/pocket/pocket_profiles.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

// A closed polygon loop whose edge i carries marks[i], wrapped in a profile.
KernelProfile* MarkedProfile(const test::Points& pts, const std::vector<uint32_t>& marks) {
  KernelLoop* l = test::PolygonLoop(pts);
  size_t i = 0;
  for (ListNode* n = ListFirst(l->edges); n; n = n->next) static_cast<KernelEdge*>(n->data)->flags = marks[i++];
  KernelList* loops = ListCreate();
  ListAppend(loops, l);
  return NewProfile(loops);
}

double AreaOf(const KernelList* profiles) {
  double a = 0;
  for (ListNode* n = ListFirst(profiles); n; n = n->next)
    a += LoopListArea(static_cast<const KernelProfile*>(n->data)->loops);
  return a;
}

using IslandRuns = test::LiveLoopRecords;

TEST_F(IslandRuns, IslandSetSideIsOffsetAndJoinedBackByLeads) {
  const ScopedBaseTolerance tolerance(1e-9);
  struct Case {
    const char* name;
    std::vector<uint32_t> marks;  // bottom, right, top, left
    double distance;
    uint8_t half_circles;
    double area;
    int edges;
  };
  const Case cases[] = {
      {"right side, straight leads", {1, 2, 1, 1}, 2, 0, 120, 6},
      {"right side, half-circle leads", {1, 2, 1, 1}, 2, 1, 120 + kPi, 6},
      {"no island-set edge", {1, 1, 1, 1}, 2, 0, 100, 4},
      {"distance within the coarse tolerance copies", {1, 2, 1, 1}, 0.5e-9, 0, 100, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelProfile* p = MarkedProfile(test::Rect(0, 0, 10, 10), c.marks);
    KernelList* out = OffsetSecondSetRuns(p, c.distance, c.half_circles, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(ListCount(out), 1);
    const auto* q = static_cast<const KernelProfile*>(ListFirstData(out));
    ASSERT_EQ(ListCount(q->loops), 1);
    const auto* l = static_cast<const KernelLoop*>(ListFirstData(q->loops));
    EXPECT_TRUE(l->closed);
    EXPECT_EQ(LoopOrientation(l), 0);
    EXPECT_NEAR(AreaOf(out), c.area, 1e-9);
    EXPECT_EQ(ListCount(l->edges), c.edges);
    // The source profile is not changed.
    EXPECT_NEAR(LoopListArea(p->loops), 100, 1e-12);
    ListDestroyWith(out, FreeProfileData);
    FreeProfile(p);
  }
}

TEST_F(IslandRuns, IslandSetEdgeAtARightTurnCountsAsOuterSet) {
  // An L shape; the edge into the inner corner is island set. At the inner
  // corner it meets an outer-set edge at a right turn, so neither moves.
  const test::Points l_shape{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
  KernelProfile* p = MarkedProfile(l_shape, {1, 1, 2, 1, 1, 1});
  KernelList* out = OffsetSecondSetRuns(p, 2, 0, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(AreaOf(out), 75, 1e-9);
  ListDestroyWith(out, FreeProfileData);
  FreeProfile(p);
  // The same edge on the far side (left turns at both ends) is offset.
  KernelProfile* q = MarkedProfile(l_shape, {1, 2, 1, 1, 1, 1});
  out = OffsetSecondSetRuns(q, 2, 0, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_NEAR(AreaOf(out), 85, 1e-9);
  ListDestroyWith(out, FreeProfileData);
  FreeProfile(q);
}

TEST_F(IslandRuns, OpenLoopsJoinIntoChainsThatAreNeverMergedLater) {
  // A ends where B starts and B ends where C starts; given A, C, B.
  KernelList* loops = ListCreate();
  ListAppend(loops, test::PolygonLoop({{0, 0}, {1, 0}}, false));  // A
  ListAppend(loops, test::PolygonLoop({{2, 0}, {3, 0}}, false));  // C
  ListAppend(loops, test::PolygonLoop({{1, 0}, {2, 0}}, false));  // B
  KernelList* joined = JoinOpenLoops(loops);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(ListCount(loops), 0);
  ASSERT_EQ(ListCount(joined), 2);
  EXPECT_EQ(ListCount(static_cast<KernelLoop*>(ListFirstData(joined))->edges), 2);
  EXPECT_EQ(ListCount(static_cast<KernelLoop*>(ListLastData(joined))->edges), 1);
  ListDestroyWith(joined, FreeLoopData);
  // A loop meeting a chain's start with its own start is reversed and put
  // in front.
  ListAppend(loops, test::PolygonLoop({{0, 0}, {1, 0}}, false));
  ListAppend(loops, test::PolygonLoop({{0, 0}, {0, 1}}, false));
  joined = JoinOpenLoops(loops);
  ASSERT_EQ(ListCount(joined), 1);
  Point2 s, e;
  LoopStartPoint(static_cast<KernelLoop*>(ListFirstData(joined)), &s);
  LoopEndPoint(static_cast<KernelLoop*>(ListFirstData(joined)), &e);
  EXPECT_EQ(s.y, 1);
  EXPECT_EQ(e.x, 1);
  ListDestroyWith(joined, FreeLoopData);
  ListDestroy(loops);
}

TEST_F(IslandRuns, PocketWithAnIslandCurveSetGrowsTheIsland) {
  const ScopedBaseTolerance tolerance(1e-9);
  KernelList* outer = ListCreate();
  const test::Points r = test::Rect(0, 0, 20, 10);
  for (size_t i = 0; i < 4; ++i) ListAppend(outer, NewLineCurve(&r[i], &r[(i + 1) % 4]));
  KernelList* islands = ListCreate();
  const Point2 c{10, 5};
  ListAppend(islands, NewCircleCurve(&c, 2));
  struct Case {
    const KernelList* islands;
    double island_distance;
    double area;
    int loops;
  };
  const Case cases[] = {
      {islands, -1, 200 - 9 * kPi, 2},  // to the left of the clockwise island: it grows to radius 3
      {islands, 1, 200 - kPi, 2},
      {nullptr, -1, 200, 1},  // no island set: the outer set alone
  };
  for (const Case& k : cases) {
    KernelList* out = ListCreate();
    EXPECT_EQ(BuildProfilesWithIslands(outer, k.islands, k.island_distance, 0, nullptr, 0, 0.0001, out), kProfilesBuilt);
    ASSERT_EQ(ListCount(out), 1);
    EXPECT_EQ(ListCount(static_cast<KernelProfile*>(ListFirstData(out))->loops), k.loops);
    EXPECT_NEAR(AreaOf(out), k.area, 1e-6);
    ListDestroyWith(out, FreeProfileData);
  }
  EXPECT_EQ(ListCount(outer), 4);
  EXPECT_EQ(ListCount(islands), 1);
  ListDestroyWith(outer, FreeCurveData);
  ListDestroyWith(islands, FreeCurveData);
}

}  // namespace
}  // namespace kernel
