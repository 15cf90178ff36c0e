#include "kernel/pocket/ring_residual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/live_records_fixture.h"
#include "kernel/loop/loop_measures.h"
#include "kernel/pocket/pocket.h"
#include "kernel/pocket/pocket_checks.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::Commands;
using test::PolygonLoop;
using test::Pts;
using test::Rect;

class RingResidual : public test::LiveLoopRecords {};

using test::ProfileOf;

std::vector<KernelEdge*> Edges(const KernelLoop* loop) {
  std::vector<KernelEdge*> out;
  for (ListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) out.push_back(static_cast<KernelEdge*>(n->data));
  return out;
}

std::vector<KernelLoop*> Rings(const RingRegion* r) {
  std::vector<KernelLoop*> out;
  for (ListNode* n = ListFirst(r->rings); n; n = ListNext(n)) out.push_back(static_cast<KernelLoop*>(n->data));
  return out;
}

TEST(CornerMaterial, TurnsAndStepOvers) {
  struct Case {
    const char* name;
    Point2 a, b;
    double s;
    bool leaves;
  } cases[] = {
      {"right angle, step 1.9 r", {1, 0}, {0, 1}, 1.9, true},
      {"right angle, step 1.6 r (below 1.707 r)", {1, 0}, {0, 3}, 1.6, false},
      {"right turn", {1, 0}, {0, -1}, 5, false},
      {"straight on", {2, 0}, {1, 0}, 5, false},
      {"turning back: any step over r", {1, 0}, {-1, 0}, 1.01, true},
      {"turning back, step r", {1, 0}, {-1, 0}, 1, false},
      {"shallow left turn of 30 degrees, step 1.9 r", {1, 0}, {std::cos(kPi / 6), std::sin(kPi / 6)}, 1.9, false},
      {"zero tangent", {0, 0}, {0, 1}, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CornerLeavesMaterial(&c.a, &c.b, c.s, 1), c.leaves);
  }
}

TEST_F(RingResidual, UncutCornersOfRings) {
  KernelLoop* ccw = PolygonLoop(Rect(0, 0, 10, 10));
  KernelLoop* cw = PolygonLoop(Rect(0, 0, 10, 10, false));
  EXPECT_TRUE(RingHasUncutCorner(ccw, 1.9, 1));
  EXPECT_FALSE(RingHasUncutCorner(ccw, 1.6, 1));
  EXPECT_FALSE(RingHasUncutCorner(cw, 1.9, 1)) << "only right turns";
  // An L: five left turns (the closing one included) and one right turn.
  KernelLoop* one = PolygonLoop({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});
  std::vector<KernelEdge*> e = Edges(one);
  int left = 0;
  for (size_t i = 0; i < e.size(); ++i) left += EdgeCornerUncut(e[i], e[(i + 1) % e.size()], 1.9, 1);
  EXPECT_EQ(left, 5);
  EXPECT_TRUE(RingHasUncutCorner(one, 1.9, 1));
  FreeLoop(ccw);
  FreeLoop(cw);
  FreeLoop(one);
}

// The square pocket 0..10 with tool radius 1 (tool-centre boundary 1..9)
// and step-over 1.9: every corner of every inner ring gets the clean-up
// point where the previous ring shrunk by r has its corner, 0.9 out along
// the diagonal; without the option no corner is marked.
TEST_F(RingResidual, SquareWithWideStepMarksEveryInnerCorner) {
  for (uint32_t option : {0u, 1u}) {
    SCOPED_TRACE(option);
    KernelProfile* p = ProfileOf({PolygonLoop(Rect(1, 1, 9, 9))});
    RingRegion* root = NewRegionForProfile(p, 1.9, 100, 1, option);
    ASSERT_NE(root, nullptr);
    std::vector<KernelLoop*> rings = Rings(root);
    ASSERT_EQ(rings.size(), 3u) << "rings 1.9 apart: 1..9, 2.9..7.1, 4.8..5.2";
    EXPECT_NEAR(rings[1]->box.xmin, 2.9, 1e-9);
    EXPECT_NEAR(rings[2]->box.xmin, 4.8, 1e-9);
    for (size_t i = 0; i < rings.size(); ++i) {
      for (KernelEdge* e : Edges(rings[i])) {
        if (i == 0 || !option) {
          EXPECT_NE(e->corner, 4);
          continue;
        }
        ASSERT_EQ(e->corner, 4);
        Point2 corner;
        ASSERT_TRUE(EdgeEndPoint(e, &corner));
        EXPECT_NEAR(e->extra[0], corner.x + (corner.x > 5 ? 0.9 : -0.9), 1e-9);
        EXPECT_NEAR(e->extra[1], corner.y + (corner.y > 5 ? 0.9 : -0.9), 1e-9);
      }
    }
    FreeRingRegion(root);
    FreeProfile(p);
  }
}

// The square 2.9..7.1 inside a previous ring 1..9 whose corners are arcs
// of radius 1.5: shrunk by r = 1 the corners are arcs of radius 0.5, so the
// clean-up point lies on that arc, on the corner's bisector. Inside a
// circle the moved corner points are off the shrunk ring: not coverable.
TEST_F(RingResidual, CornersCoverableOnRoundedAndRoundRings) {
  KernelList* edges = ListCreate();
  const Point2 centres[] = {{7.5, 2.5}, {7.5, 7.5}, {2.5, 7.5}, {2.5, 2.5}};
  const Point2 sides[][2] = {{{2.5, 1}, {7.5, 1}}, {{9, 2.5}, {9, 7.5}}, {{7.5, 9}, {2.5, 9}}, {{1, 7.5}, {1, 2.5}}};
  for (int i = 0; i < 4; ++i) {
    ListAppend(edges, NewEdge(nullptr, NewLineCurve(&sides[i][0], &sides[i][1]), 1));
    ListAppend(edges, NewEdge(nullptr, NewArcCurve(&centres[i], 1.5, -kPi / 2 + i * kPi / 2, kPi / 2, 1), 1));
  }
  KernelLoop* rounded = NewLoop(nullptr, edges);
  KernelLoop* ring = PolygonLoop(Rect(2.9, 2.9, 7.1, 7.1));
  EXPECT_TRUE(CornersCoverable(ring, rounded, 1.9, 1));
  const double k = 0.5 / std::sqrt(2.0);
  for (KernelEdge* e : Edges(ring)) {
    ASSERT_EQ(e->corner, 4);
    Point2 corner;
    ASSERT_TRUE(EdgeEndPoint(e, &corner));
    const double cx = corner.x > 5 ? 7.5 : 2.5, cy = corner.y > 5 ? 7.5 : 2.5;
    EXPECT_NEAR(e->extra[0], cx + (corner.x > 5 ? k : -k), 1e-9);
    EXPECT_NEAR(e->extra[1], cy + (corner.y > 5 ? k : -k), 1e-9);
  }
  KernelLoop* circle = test::CircleLoop({5, 5}, 6);
  KernelLoop* other = PolygonLoop(Rect(2, 2, 8, 8));
  EXPECT_FALSE(CornersCoverable(other, circle, 1.9, 1));
  EXPECT_FALSE(CornersCoverable(other, nullptr, 1.9, 1)) << "no source ring";
  FreeLoop(rounded);
  FreeLoop(ring);
  FreeLoop(circle);
  FreeLoop(other);
}

TEST_F(RingResidual, OffsetRingFallbackTable) {
  struct Case {
    const char* name;
    double side;
    double s;
    bool null_result;
    int profiles;
    double inset;  // of the result's box
  } cases[] = {
      {"offset by r", 10, 1.9, false, 1, 1},
      {"too small for r, not for 0.9 r", 1.9, 1.9, false, 1, 0.9},
      {"too small for 0.5 r: nothing", 1, 1.9, true, 0, 0},
      {"no step: the empty offset by r", 1, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, c.side, c.side))});
    KernelList* got = OffsetRingFallback(p, c.s, 1);
    EXPECT_EQ(got == nullptr, c.null_result);
    EXPECT_EQ(ListCount(got), c.profiles);
    if (c.profiles == 1) {
      auto* q = static_cast<KernelProfile*>(ListFirstData(got));
      EXPECT_NEAR(static_cast<KernelLoop*>(ListFirstData(q->loops))->box.xmin, c.inset, 1e-9);
    }
    ListDestroyWith(got, FreeProfileData);
    FreeProfile(p);
  }
}

// An island poking out of the outer loop, nothing grown over it: the whole
// island is a clean-up loop, or with the clip bit only its part inside.
TEST_F(RingResidual, IslandCleanupLoopsClippedToTheOuterLoop) {
  for (uint32_t option : {1u, 1u | kResidualClipIslands}) {
    SCOPED_TRACE(option);
    KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 10, 10)), PolygonLoop(Rect(8, 4, 12, 6, false))});
    RingRegion* region = NewRingRegion();
    KernelList* none = ListCreate();
    CollectIslandCleanupLoops(p, none, option, region);
    ASSERT_NE(region->extra, nullptr);
    double length = 0;
    for (ListNode* n = ListFirst(region->extra); n; n = ListNext(n)) {
      auto* loop = static_cast<KernelLoop*>(n->data);
      EXPECT_EQ(loop->owner, region);
      for (KernelEdge* e : Edges(loop)) length += EdgeLength(e, nullptr, nullptr);
      std::vector<Point2> pts;
      test::SampleChain(loop, 0.25, &pts);
      for (const Point2& q : pts) {
        EXPECT_NEAR(DistanceToLoop(static_cast<KernelLoop*>(ListNodeData(ListSecond(p->loops))), &q), 0, 1e-9);
        if (option & kResidualClipIslands) {
          EXPECT_LE(q.x, 10 + 1e-9);
        }
      }
    }
    EXPECT_NEAR(length, option & kResidualClipIslands ? 6 : 12, 1e-9);
    ListDestroy(none);
    FreeRingRegion(region);
    FreeProfile(p);
  }
}

// The dumbbell (two 20 x 20 squares, a 4-wide bar) with tool radius 1 and
// step-over 1.9 splits at the first level: the corners the next level's tool
// does not reach become one-ring child regions inside the first ring shrunk
// by r; the two pieces grow on.
TEST_F(RingResidual, SplitLeavesLeftoverRegions) {
  ScopedBaseTolerance tol(1e-9);
  KernelProfile* drawn = ProfileOf({PolygonLoop(test::Dumbbell())});
  KernelList* centres = OffsetProfile(drawn, -1, nullptr, nullptr);
  ASSERT_EQ(ListCount(centres), 1);
  auto* centre = static_cast<KernelProfile*>(ListFirstData(centres));
  auto* first = static_cast<KernelLoop*>(ListFirstData(centre->loops));
  for (uint32_t option : {0u, 1u}) {
    SCOPED_TRACE(option);
    RingRegion* root = NewRegionForProfile(centre, 1.9, 100, 1, option);
    ASSERT_NE(root, nullptr);
    int leftovers = 0, pieces = 0;
    for (ListNode* n = ListFirst(root->children); n; n = ListNext(n)) {
      auto* child = static_cast<RingRegion*>(n->data);
      if (ListCount(child->rings) > 1) {
        ++pieces;
        continue;
      }
      ++leftovers;
      auto* ring = static_cast<KernelLoop*>(ListFirstData(child->rings));
      EXPECT_TRUE(ring->closed);
      EXPECT_EQ(ring->parent, first == ring ? nullptr : Rings(root).back());
      std::vector<Point2> pts;
      test::SampleChain(ring, 0.1, &pts);
      for (const Point2& q : pts) EXPECT_GE(DistanceToLoop(first, &q), 1 - 1e-6);
    }
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(leftovers > 0, option != 0);
    FreeRingRegion(root);
  }
  ListDestroyWith(centres, FreeProfileData);
  FreeProfile(drawn);
}

// The pocket with the use-radius bit and a step-over of 1.9 tool radii
// clears the shape table without gouge, ribs or links through material;
// the square's inner rings are written with an excursion to each corner:
// a cut ending on a line out to the clean-up point, then a link back.
TEST(ResidualPockets, WideStepClearsWithCornerExcursions) {
  ScopedBaseTolerance tol(1e-9);
  for (test::Shape& shape : test::ShapeTable()) {
    if (shape.name == "wavy1200") {
      for (KernelLoop* l : shape.loops) FreeLoop(l);
      continue;
    }
    SCOPED_TRACE(shape.name);
    KernelProfile* drawn = ProfileOf(shape.loops);
    KernelList* centres = OffsetProfile(drawn, -1, nullptr, nullptr);
    ASSERT_NE(centres, nullptr);
    PocketParams* params = SetPocketUseRadius(SetPocketStep(SetPocketToolRadius(nullptr, 1), 1.9), 1);
    SetPocketEntryMode(params, 1);
    ToolPath* path = NewToolPath();
    ASSERT_EQ(ContourParallelPocket(centres, params, path), 1);
    test::ExpectPocketCleared(drawn, path, 1, 1.9);
    if (shape.name == "square") {
      int excursions = 0;
      std::vector<PathCommand*> c = Commands(path);
      for (size_t i = 0; i + 1 < c.size(); ++i) {
        if (c[i]->kind != kPathCut || c[i + 1]->kind != kPathLink) continue;
        auto* chain = static_cast<KernelLoop*>(c[i]->data);
        Point2 a, b;
        ASSERT_TRUE(EdgeStartPoint(LoopLastEdge(chain), &a));
        ASSERT_TRUE(EdgeEndPoint(LoopLastEdge(chain), &b));
        // A link back to where the cut's last edge began: the excursion.
        if (Pts(c[i + 1])->second.x != a.x || Pts(c[i + 1])->second.y != a.y) continue;
        EXPECT_EQ(Pts(c[i + 1])->first.x, b.x);
        EXPECT_EQ(Pts(c[i + 1])->first.y, b.y);
        EXPECT_NEAR(Point2Distance(&a, &b), 0.9 * std::sqrt(2.0), 1e-9) << "out along the diagonal";
        ++excursions;
      }
      EXPECT_EQ(excursions, 8) << "four corners on each of the two inner rings";
    }
    if (shape.name == "rect_island") {
      // The island clean-up loops, entered by a re-entry plunge (and a
      // link), run on the island's tool-centre path.
      auto* island = static_cast<KernelLoop*>(ListNodeData(ListSecond(drawn->loops)));
      int cleanups = 0;
      std::vector<PathCommand*> c = Commands(path);
      for (size_t i = 2; i < c.size(); ++i) {
        const bool entered = c[i - 1]->kind == kPathReplunge ||
                             (c[i - 1]->kind == kPathLink && c[i - 2]->kind == kPathReplunge);
        if (c[i]->kind != kPathCut || !entered) continue;
        std::vector<Point2> pts;
        test::SampleChain(static_cast<KernelLoop*>(c[i]->data), 0.25, &pts);
        bool on_island_path = true;
        for (const Point2& q : pts) on_island_path = on_island_path && std::fabs(DistanceToLoop(island, &q) - 1) < 1e-6;
        cleanups += on_island_path;
      }
      EXPECT_EQ(cleanups, 2);
    }
    FreeToolPath(path);
    FreePocketParams(params);
    ListDestroyWith(centres, FreeProfileData);
    FreeProfile(drawn);
  }
}

// A square 1e5 wide, step-over 10 and tool radius 0.01: at half the tool
// radius the residual steps would need 1e7 ring levels, so the option is
// left out and the path is the one without it (5,000 rings).
TEST(ResidualPockets, LeftOutWhereItsStepsWouldBeTooMany) {
  KernelProfile* p = ProfileOf({PolygonLoop(Rect(0, 0, 1e5, 1e5))});
  KernelList* one = ListCreate();
  ListAppend(one, p);
  std::vector<int32_t> counts;
  for (uint8_t use : {0, 1}) {
    PocketParams* params = SetPocketUseRadius(SetPocketStep(SetPocketToolRadius(nullptr, 0.01), 10), use);
    ToolPath* path = NewToolPath();
    EXPECT_EQ(ContourParallelPocket(one, params, path), 1);
    counts.push_back(ToolPathCommandCount(path));
    FreeToolPath(path);
    FreePocketParams(params);
  }
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_GT(counts[0], 5000);
  ListDestroyWith(one, FreeProfileData);
}

}  // namespace
}  // namespace kernel
