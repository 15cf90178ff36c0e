#include "kernel/pocket/ring_chains.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/loop/live_records_fixture.h"
#include "kernel/loop/loop_restart.h"
#include "kernel/pocket/pocket.h"
#include "kernel/pocket/pocket_checks.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Rect;

class RingChains : public test::LiveLoopRecords {};

KernelLoop* Square(double lo, double hi) { return PolygonLoop(Rect(lo, lo, hi, hi)); }

using test::Start;

// A region of rings 5..35 and 10..30 (squares), and a child region holding
// one ring, the square inner..40-inner; step-over 5.
struct Tree {
  RingRegion* root;
  RingRegion* child;
  KernelLoop* ring;  // the outermost ring
  KernelLoop* second;
  KernelLoop* inner;
};

Tree MakeTree(double inner) {
  Tree t{NewRingRegion(), NewRingRegion(), Square(5, 35), Square(10, 30), Square(inner, 40 - inner)};
  AddRing(t.root, t.ring);
  AddRing(t.root, t.second);
  AddRing(t.child, t.inner);
  AddChildRegion(t.root, t.child);
  return t;
}

TEST_F(RingChains, NextRingGoesInwardIntoTheFirstChild) {
  Tree t = MakeTree(15);
  EXPECT_EQ(NextRingInChain(t.ring), t.second);
  EXPECT_EQ(NextRingInChain(t.second), t.inner);
  EXPECT_EQ(NextRingInChain(t.inner), nullptr);
  EXPECT_EQ(NextRingInChain(nullptr), nullptr);
  FreeRingRegion(t.root);
}

TEST_F(RingChains, FindLinkChainTable) {
  struct Case {
    const char* name;
    double inner;  // the child ring's low corner
    Point2 q;      // the outer point to link to
    bool linked;
  } cases[] = {
      {"chain within one step", 15, {0, 20}, true},
      {"outer point out of reach", 15, {-1, 20}, false},
      {"chain broken at the child ring", 17, {0, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree t = MakeTree(c.inner);
    const Point2 second_before = Start(t.second), inner_before = Start(t.inner);
    const Point2 a_on_ring{5, 20};
    EXPECT_EQ(ChainWithinStep(t.ring, 5, &a_on_ring), c.inner == 15);
    Point2 p{-7, -7};
    EXPECT_EQ(FindLinkChain(t.ring, 5, &p, &c.q), c.linked);
    if (c.linked) {
      EXPECT_NEAR(p.x, 5, 1e-12);
      EXPECT_NEAR(p.y, 20, 1e-12);
      // Each ring starts level with the link point; the child region is
      // entered at the second ring's start.
      EXPECT_NEAR(Start(t.second).x, 10, 1e-12);
      EXPECT_NEAR(Start(t.second).y, 20, 1e-12);
      EXPECT_NEAR(Start(t.inner).x, c.inner, 1e-12);
      EXPECT_NEAR(Start(t.inner).y, 20, 1e-12);
      EXPECT_NEAR(t.child->entry.x, 10, 1e-12);
      EXPECT_NEAR(t.child->entry.y, 20, 1e-12);
    } else {
      EXPECT_EQ(p.x, -7);
      EXPECT_EQ(Start(t.second).x, second_before.x);
      EXPECT_EQ(Start(t.second).y, second_before.y);
      EXPECT_EQ(Start(t.inner).x, inner_before.x);
      EXPECT_EQ(Start(t.inner).y, inner_before.y);
    }
    FreeRingRegion(t.root);
  }
}

// A ring 0..30 x 0..10 started at the middle of its top side, inside an
// outer ring -5..35 x -5..40: the outer point nearest the start, (15,-5), is
// 15 away, but the ring's bottom comes within the step-over 5 of it.
TEST_F(RingChains, LinkingOutwardWithoutTheFlagMovesTheRingStart) {
  struct Case {
    uint8_t flag;
    Point2 ring_start;
  } cases[] = {{0, {15, 0}}, {1, {15, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flag));
    RingRegion* root = NewRingRegion();
    KernelLoop* outer = PolygonLoop(Rect(-5, -5, 35, 40));
    KernelLoop* ring = PolygonLoop(Rect(0, 0, 30, 10));
    AddRing(root, outer);
    AddRing(root, ring);
    const Point2 top{15, 10};
    ASSERT_TRUE(RestartLoopAtPoint(ring, &top, 1, nullptr));
    Point2 out{0, 0};
    EXPECT_EQ(LinkRingsOutward(ring, 5, &out, c.flag), 1);
    EXPECT_NEAR(Start(ring).x, c.ring_start.x, 1e-12);
    EXPECT_NEAR(Start(ring).y, c.ring_start.y, 1e-12);
    // Either way the outer ring starts at the link's outer end.
    EXPECT_NEAR(out.x, 15, 1e-12);
    EXPECT_NEAR(out.y, -5, 1e-12);
    FreeRingRegion(root);
  }
}

// The ring 0..30 x 0..10 started at (0,5), 12 from the outer ring
// -12..42 x -20..40 and nowhere nearer: no link, so the ring is cut off
// into a region of its own entered at the outer point.
TEST_F(RingChains, LinkingOutwardWithoutALinkCutsTheRegion) {
  RingRegion* root = NewRingRegion();
  KernelLoop* outer = PolygonLoop(Rect(-12, -20, 42, 40));
  KernelLoop* ring = PolygonLoop(Rect(0, 0, 30, 10));
  AddRing(root, outer);
  AddRing(root, ring);
  const Point2 left{0, 5};
  ASSERT_TRUE(RestartLoopAtPoint(ring, &left, 1, nullptr));
  Point2 out{0, 0};
  EXPECT_EQ(LinkRingsOutward(ring, 5, &out, 0), 1);
  ASSERT_EQ(ListCount(root->rings), 1);
  ASSERT_EQ(ListCount(root->children), 1);
  auto* cut = static_cast<RingRegion*>(ListFirstData(root->children));
  EXPECT_EQ(ListFirstData(cut->rings), ring);
  EXPECT_EQ(ring->owner, cut);
  EXPECT_NEAR(cut->entry.x, -12, 1e-12);
  EXPECT_NEAR(cut->entry.y, 5, 1e-12);
  FreeRingRegion(root);
}

TEST_F(RingChains, SplitRegionAtRing) {
  const Point2 p{5, 20}, q{0, 20};
  {
    SCOPED_TRACE("rings inside the cut ring");
    Tree t = MakeTree(15);
    KernelLoop* outer = PolygonLoop(Rect(0, 0, 40, 40));
    ListPush(t.root->rings, outer, 1);
    outer->owner = t.root;
    SplitRegionAtRing(t.ring, outer, &p, &q);
    ASSERT_EQ(ListCount(t.root->rings), 1);
    ASSERT_EQ(ListCount(t.root->children), 1);
    auto* cut = static_cast<RingRegion*>(ListFirstData(t.root->children));
    ASSERT_EQ(ListCount(cut->rings), 1);
    EXPECT_EQ(ListFirstData(cut->rings), t.ring);
    EXPECT_EQ(t.ring->owner, cut);
    EXPECT_EQ(cut->parent, t.root);
    EXPECT_EQ(cut->entry.x, q.x);
    ASSERT_EQ(ListCount(cut->children), 1);
    auto* inside = static_cast<RingRegion*>(ListFirstData(cut->children));
    ASSERT_EQ(ListCount(inside->rings), 1);
    EXPECT_EQ(ListFirstData(inside->rings), t.second);
    EXPECT_EQ(t.second->owner, inside);
    EXPECT_EQ(inside->entry.x, p.x);
    EXPECT_EQ(inside->parent, cut);
    ASSERT_EQ(ListCount(inside->children), 1);
    EXPECT_EQ(ListFirstData(inside->children), t.child);
    EXPECT_EQ(t.child->parent, inside);
    // The chain inward still runs through all of them.
    EXPECT_EQ(NextRingInChain(t.ring), t.second);
    EXPECT_EQ(NextRingInChain(t.second), t.inner);
    FreeRingRegion(t.root);
  }
  {
    SCOPED_TRACE("the innermost ring");
    Tree t = MakeTree(15);
    SplitRegionAtRing(t.second, t.ring, &p, &q);
    ASSERT_EQ(ListCount(t.root->rings), 1);
    ASSERT_EQ(ListCount(t.root->children), 1);
    auto* cut = static_cast<RingRegion*>(ListFirstData(t.root->children));
    EXPECT_EQ(ListFirstData(cut->rings), t.second);
    ASSERT_EQ(ListCount(cut->children), 1);
    EXPECT_EQ(ListFirstData(cut->children), t.child);
    EXPECT_EQ(t.child->parent, cut);
    FreeRingRegion(t.root);
  }
  {
    SCOPED_TRACE("rings of different regions");
    Tree t = MakeTree(15);
    SplitRegionAtRing(t.inner, t.second, &p, &q);
    EXPECT_EQ(ListCount(t.root->rings), 2);
    EXPECT_EQ(ListFirstData(t.root->children), t.child);
    EXPECT_EQ(t.inner->owner, t.child);
    FreeRingRegion(t.root);
  }
}

// Rings 0..60 x 0..40, 5..55 x 5..35, 10..50 x 10..20 and an island ring
// 15..45 x 14..18, step-over 5. Linking starts the innermost on its island
// edge near (30,19), so the third ring starts at (30,20), 15 from the
// second ring: the chain is cut there, the innermost goes to a region
// entered at (30,20), and the third and second rings start at the first
// pair within reach instead: the middle of the third ring's left side (its
// edges now run from (30,20) along the top), and the rings outside follow.
TEST_F(RingChains, LinkRegionRingsCutsTheChainWhereALinkIsOutOfReach) {
  RingRegion* root = NewRingRegion();
  KernelLoop* r1 = PolygonLoop(Rect(0, 0, 60, 40));
  KernelLoop* r2 = PolygonLoop(Rect(5, 5, 55, 35));
  KernelLoop* r3 = PolygonLoop(Rect(10, 10, 50, 20));
  KernelLoop* r4 = PolygonLoop(Rect(15, 14, 45, 18));
  for (KernelLoop* r : {r1, r2, r3, r4}) AddRing(root, r);
  for (ListNode* n = ListFirst(r4->edges); n; n = ListNext(n)) static_cast<KernelEdge*>(n->data)->flags |= 2;
  const Point2 x{30, 19};
  LinkRegionRings(root, 5, &x, 1);
  ASSERT_EQ(ListCount(root->rings), 3);
  EXPECT_EQ(InnermostRing(root), r3);
  ASSERT_EQ(ListCount(root->children), 1);
  auto* cut = static_cast<RingRegion*>(ListFirstData(root->children));
  EXPECT_EQ(cut->parent, root);
  ASSERT_EQ(ListCount(cut->rings), 1);
  EXPECT_EQ(ListFirstData(cut->rings), r4);
  EXPECT_EQ(r4->owner, cut);
  EXPECT_NEAR(cut->entry.x, 30, 1e-9);
  EXPECT_NEAR(cut->entry.y, 20, 1e-9);
  EXPECT_NEAR(Start(r4).x, 30, 1e-9);
  EXPECT_NEAR(Start(r4).y, 18, 1e-9);
  // Every link of the region's chain is within reach now.
  const KernelLoop* rings[] = {r1, r2, r3};
  for (int i = 0; i < 2; ++i) {
    const Point2 a = Start(rings[i]), b = Start(rings[i + 1]);
    EXPECT_LE(Point2Distance(&a, &b), 5 + CoarseTolerance()) << i;
  }
  for (const auto& [ring, x_start] : {std::pair{r3, 10.0}, {r2, 5.0}, {r1, 0.0}}) {
    EXPECT_NEAR(Start(ring).x, x_start, 1e-9);
    EXPECT_NEAR(Start(ring).y, 15, 1e-9);
  }
  for (KernelLoop* r : {r1, r2, r3, r4}) EXPECT_TRUE(r->flags & kRingLinked);
  // A second call changes nothing.
  const Point2 before = Start(r1);
  LinkRegionRings(root, 5, &x, 1);
  EXPECT_EQ(Start(r1).x, before.x);
  EXPECT_EQ(ListCount(root->children), 1);
  FreeRingRegion(root);
}

// A child region whose outer ring (5..55 x 5..20) is started at (30,20)
// from its innermost ring, 20 from the parent's ring 0..60 x 0..40: the
// entry is searched again (the middle of its left side, 5 from the parent's
// ring) and the child's inner rings go to a region of their own entered at
// (30,20). A linked source ring keeps its start.
TEST_F(RingChains, LinkRegionRingsSearchesTheEntryAgain) {
  for (const bool source_linked : {false, true}) {
    SCOPED_TRACE(source_linked);
    RingRegion* root = NewRingRegion();
    KernelLoop* src = PolygonLoop(Rect(0, 0, 60, 40));
    AddRing(root, src);
    const Point2 corner = Start(src);
    if (source_linked) src->flags |= kRingLinked;
    RingRegion* child = NewRingRegion();
    KernelLoop* c1 = PolygonLoop(Rect(5, 5, 55, 20));
    KernelLoop* c2 = PolygonLoop(Rect(10, 12, 50, 16));
    AddRing(child, c1);
    AddRing(child, c2);
    AddChildRegion(root, child);
    for (ListNode* n = ListFirst(c2->edges); n; n = ListNext(n)) static_cast<KernelEdge*>(n->data)->flags |= 2;
    const Point2 x{30, 17};
    LinkRegionRings(child, 5, &x, 1);
    ASSERT_EQ(ListCount(child->rings), 1);
    ASSERT_EQ(ListCount(child->children), 1);
    auto* cut = static_cast<RingRegion*>(ListFirstData(child->children));
    EXPECT_EQ(ListFirstData(cut->rings), c2);
    EXPECT_EQ(c2->owner, cut);
    EXPECT_NEAR(cut->entry.x, 30, 1e-9);
    EXPECT_NEAR(cut->entry.y, 20, 1e-9);
    EXPECT_NEAR(child->entry.x, 0, 1e-9);
    EXPECT_NEAR(child->entry.y, 12.5, 1e-9);
    EXPECT_NEAR(Start(c1).x, 5, 1e-9);
    EXPECT_NEAR(Start(c1).y, 12.5, 1e-9);
    if (!source_linked) {
      EXPECT_NEAR(Start(src).x, 0, 1e-9);
      EXPECT_NEAR(Start(src).y, 12.5, 1e-9);
    }
    if (source_linked) {
      EXPECT_EQ(Start(src).x, corner.x);
      EXPECT_EQ(Start(src).y, corner.y);
    }
    FreeRingRegion(root);
  }
}

// Rings 13 apart everywhere (step-over 5): no pair within reach, so no cut;
// the outer ring keeps the start nearest the inner one and the region is
// still entered on its source ring, at the point nearest that start.
TEST_F(RingChains, LinkRegionRingsWithoutAPairKeepsTheStarts) {
  RingRegion* root = NewRingRegion();
  AddRing(root, PolygonLoop(Rect(0, 0, 60, 40)));
  RingRegion* child = NewRingRegion();
  KernelLoop* c1 = PolygonLoop(Rect(2, 2, 58, 38));
  KernelLoop* c2 = PolygonLoop(Rect(20, 15, 40, 25));
  AddRing(child, c1);
  AddRing(child, c2);
  AddChildRegion(root, child);
  LinkRegionRings(child, 5, nullptr, 0);
  EXPECT_EQ(ListCount(child->rings), 2);
  EXPECT_EQ(ListFirst(child->children), nullptr);
  EXPECT_NEAR(Start(c2).x, 20, 1e-9);
  EXPECT_NEAR(Start(c2).y, 15, 1e-9);
  EXPECT_NEAR(Start(c1).x, 20, 1e-9);
  EXPECT_NEAR(Start(c1).y, 2, 1e-9);
  EXPECT_NEAR(child->entry.x, 20, 1e-9);
  EXPECT_NEAR(child->entry.y, 0, 1e-9);
  FreeRingRegion(root);
}

// Start points all over a rectangle with a square island: beside the island
// the rings that wrap round it come far from their outer rings, so linking
// outward cuts regions there; the pocket must still clear without gouge,
// ribs or links through material.
TEST(RingChainPockets, StartPointsBesideAnIslandStillClear) {
  ScopedBaseTolerance tol(1e-9);
  for (double x = 2; x < 60; x += 3.7) {
    for (double y = 2; y < 40; y += 3.1) {
      if (x > 19 && x < 41 && y > 9 && y < 31) continue;  // inside the island
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      KernelList* loops = ListCreate();
      ListAppend(loops, PolygonLoop(Rect(0, 0, 60, 40)));
      ListAppend(loops, PolygonLoop(Rect(20, 10, 40, 30, false)));
      KernelProfile* drawn = NewProfile(loops);
      KernelList* centres = OffsetProfile(drawn, -1, nullptr, nullptr);
      ASSERT_NE(centres, nullptr);
      PocketParams* params = SetPocketStep(SetPocketToolRadius(nullptr, 1), 1.6);
      const Point2 start{x, y};
      SetPocketStartPoint(params, &start);
      ToolPath* path = NewToolPath();
      ASSERT_EQ(ContourParallelPocket(centres, params, path), 1);
      test::ExpectPocketCleared(drawn, path, 1, 1.6);
      FreeToolPath(path);
      FreePocketParams(params);
      ListDestroyWith(centres, FreeProfileData);
      FreeProfile(drawn);
    }
  }
}

}  // namespace
}  // namespace kernel
