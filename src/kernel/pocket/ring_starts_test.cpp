#include "kernel/pocket/ring_starts.h"

#include <gtest/gtest.h>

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

class RingStarts : public test::LiveLoopRecords {};

using test::Start;

KernelEdge* EdgeNo(const KernelLoop* loop, int i) {
  ListNode* n = ListFirst(loop->edges);
  while (i-- > 0) n = ListNext(n);
  return static_cast<KernelEdge*>(ListNodeData(n));
}

// Marks the listed edges of the loop as island edges.
KernelLoop* Marked(KernelLoop* loop, std::initializer_list<int> edges) {
  for (int i : edges) EdgeNo(loop, i)->flags |= kEdgeIsland;
  return loop;
}

TEST_F(RingStarts, SmoothStartsAndPositions) {
  KernelLoop* square = PolygonLoop(Rect(0, 0, 10, 10));
  EXPECT_FALSE(IsLoopSmooth(square)) << "starts at a corner";
  KernelEdge* bottom = EdgeNo(square, 0);
  CurveParam mid{0.5 * (bottom->curve->start.t + bottom->curve->end.t), 0};
  EXPECT_TRUE(IsJunctionSmooth(bottom, &mid));
  CurveParam end = EdgeEndParam(bottom), start = EdgeStartParam(bottom);
  EXPECT_FALSE(IsJunctionSmooth(bottom, &end)) << "the right-angle corner at its end";
  EXPECT_FALSE(IsJunctionSmooth(bottom, &start)) << "the closing corner before it";
  ASSERT_TRUE(RestartLoopAtEdgeMiddle(square, bottom, nullptr));
  EXPECT_TRUE(IsLoopSmooth(square)) << "starts in the middle of a side";
  // The two halves of the old bottom side meet straight.
  KernelEdge* first = LoopFirstEdge(square);
  CurveParam first_start = EdgeStartParam(first);
  EXPECT_TRUE(IsJunctionSmooth(first, &first_start));
  KernelLoop* open = PolygonLoop(Rect(0, 0, 10, 10), false);
  EXPECT_FALSE(IsLoopSmooth(open));
  KernelEdge* last = LoopLastEdge(open);
  CurveParam last_end = EdgeEndParam(last);
  EXPECT_FALSE(IsJunctionSmooth(last, &last_end)) << "no edge after an open end";
  FreeLoop(square);
  FreeLoop(open);
}

TEST_F(RingStarts, StartRingAtFlaggedEdgeTable) {
  struct Case {
    const char* name;
    std::initializer_list<int> marked;
    bool with_point;
    int result;
    Point2 start;
  } cases[] = {
      {"no island edge", {}, true, 0, {0, 0}},
      {"first island edge without a point", {1, 3}, false, 1, {10, 5}},
      {"island edge whose middle is nearest the point", {1, 3}, true, 1, {0, 5}},
      {"the only island edge, however far", {2}, true, 1, {5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelLoop* ring = Marked(PolygonLoop(Rect(0, 0, 10, 10)), c.marked);
    const Point2 near_left{-3, 4};
    EXPECT_EQ(StartRingAtFlaggedEdge(ring, c.with_point ? &near_left : nullptr), c.result);
    EXPECT_NEAR(Start(ring).x, c.start.x, 1e-12);
    EXPECT_NEAR(Start(ring).y, c.start.y, 1e-12);
    FreeLoop(ring);
  }
}

// Root with two leaf children and a nested child: only the nested leaf's
// innermost ring has island edges.
TEST_F(RingStarts, FindStartLeafMovesThePathToTheFront) {
  RingRegion* root = NewRingRegion();
  AddRing(root, PolygonLoop(Rect(0, 0, 100, 100)));
  RingRegion* plain = NewRingRegion();
  AddRing(plain, PolygonLoop(Rect(5, 5, 40, 40)));
  RingRegion* middle = NewRingRegion();
  AddRing(middle, PolygonLoop(Rect(50, 50, 95, 95)));
  RingRegion* other = NewRingRegion();
  AddRing(other, PolygonLoop(Rect(55, 55, 70, 70)));
  RingRegion* leaf = NewRingRegion();
  KernelLoop* ring = Marked(PolygonLoop(Rect(75, 75, 90, 90)), {2});
  AddRing(leaf, ring);
  AddChildRegion(root, plain);
  AddChildRegion(root, middle);
  AddChildRegion(middle, other);
  AddChildRegion(middle, leaf);
  EXPECT_EQ(FindStartLeaf(root), ring);
  EXPECT_EQ(ListFirstData(root->children), middle);
  EXPECT_EQ(ListFirstData(middle->children), leaf);
  EXPECT_EQ(FirstLeafRegion(root), leaf);
  EXPECT_NEAR(Start(ring).x, 82.5, 1e-12);
  EXPECT_NEAR(Start(ring).y, 90, 1e-12);
  // No leaf with island edges: null, order kept.
  EdgeNo(ring, 2)->flags = 0;
  for (ListNode* n = ListFirst(ring->edges); n; n = ListNext(n)) static_cast<KernelEdge*>(n->data)->flags = 0;
  EXPECT_EQ(FindStartLeaf(root), nullptr);
  EXPECT_EQ(ListFirstData(root->children), middle);
  // A root without children is its own leaf.
  RingRegion* lone = NewRingRegion();
  KernelLoop* only = Marked(PolygonLoop(Rect(0, 0, 4, 4)), {0});
  AddRing(lone, only);
  EXPECT_EQ(FindStartLeaf(lone), only);
  FreeRingRegion(lone);
  FreeRingRegion(root);
}

// The ring 0..10 x 0..40 with a vertex at (10,10), started at (0,20), in
// the outer ring -12..14 x -100..100, step-over 5: the outer point nearest
// the start is 12 away and so is every point near it, but the right side
// comes within 4 of the outer ring.
TEST_F(RingStarts, FindCloserLinkTable) {
  struct Case {
    const char* name;
    double outer_right;
    bool found;
    Point2 q;
  } cases[] = {
      {"middle of the right edge nearest the start", 14, true, {14, 25}},
      {"nothing within reach", 20, false, {-12, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KernelLoop* ring = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {10, 40}, {0, 40}});
    KernelLoop* outer = PolygonLoop(Rect(-12, -100, c.outer_right, 100));
    const Point2 p{0, 20};
    ASSERT_TRUE(RestartLoopAtPoint(ring, &p, 1, nullptr));
    Point2 q{-12, 20};
    KernelEdge* e = nullptr;
    CurveParam t{};
    EXPECT_EQ(FindCloserLink(ring, outer, 5, &p, &q, &e, &t), c.found);
    EXPECT_NEAR(q.x, c.q.x, 1e-12);
    EXPECT_NEAR(q.y, c.q.y, 1e-12);
    if (c.found) {
      Point2 at;
      ASSERT_TRUE(EdgePointAt(e, &t, &at));
      EXPECT_NEAR(at.x, q.x, 1e-12);
      EXPECT_NEAR(at.y, q.y, 1e-12);
    }
    FreeLoop(ring);
    FreeLoop(outer);
  }
}

// Through the outward linking with the flag: the outer ring starts at the
// link found by the middle points, and the ring is cut into a region of its
// own entered there.
TEST_F(RingStarts, LinkingOutwardWithTheFlagUsesTheMiddlePoints) {
  RingRegion* root = NewRingRegion();
  KernelLoop* outer = PolygonLoop(Rect(-12, -100, 14, 100));
  KernelLoop* ring = PolygonLoop({{0, 0}, {10, 0}, {10, 10}, {10, 40}, {0, 40}});
  AddRing(root, outer);
  AddRing(root, ring);
  const Point2 p{0, 20};
  ASSERT_TRUE(RestartLoopAtPoint(ring, &p, 1, nullptr));
  Point2 out{0, 0};
  EXPECT_EQ(LinkRingsOutward(ring, 5, &out, 1), 1);
  EXPECT_NEAR(out.x, 14, 1e-12);
  EXPECT_NEAR(out.y, 25, 1e-12);
  ASSERT_EQ(ListCount(root->children), 1);
  auto* cut = static_cast<RingRegion*>(ListFirstData(root->children));
  EXPECT_EQ(ListFirstData(cut->rings), ring);
  EXPECT_NEAR(cut->entry.x, 14, 1e-12);
  EXPECT_NEAR(cut->entry.y, 25, 1e-12);
  FreeRingRegion(root);
}

// The innermost ring 10..20 x 10..20 (source ring 5..25) started from the
// point x = (12, 4): island edges first, else the point, else the parent.
TEST_F(RingStarts, PlaceInnerStartTable) {
  struct Case {
    const char* name;
    std::initializer_list<int> marked;
    uint8_t flag;
    Point2 start;
  } cases[] = {
      {"smooth island point within s of x", {0, 2}, 1, {12, 10}},
      {"island edge nearest x, its point too far", {1, 2}, 1, {20, 15}},
      {"the last island edge without the flag", {0, 2}, 0, {15, 20}},
      {"no island edge: the point nearest x", {}, 1, {12, 10}},
      {"no island edge, no flag: near the source ring", {}, 0, {15, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingRegion* region = NewRingRegion();
    AddRing(region, PolygonLoop(Rect(5, 5, 25, 25)));
    KernelLoop* ring = Marked(PolygonLoop(Rect(10, 10, 20, 20)), c.marked);
    AddRing(region, ring);
    const Point2 x{12, 4};
    Point2 out{-1, -1};
    EXPECT_EQ(PlaceInnerStart(ring, &x, c.flag, 7, &out), 1);
    EXPECT_NEAR(Start(ring).x, c.start.x, 1e-12);
    EXPECT_NEAR(Start(ring).y, c.start.y, 1e-12);
    EXPECT_NEAR(out.x, c.start.x, 1e-12);
    EXPECT_NEAR(out.y, c.start.y, 1e-12);
    FreeRingRegion(region);
  }
}

// A region (ring 0..100) with three one-ring children entered at (0,28),
// (40,0) and (0,43): nearest the region's start (0,0) first, then greedy
// from it: (0,43) before (40,0), though (40,0) is nearer the start. A
// second linking changes nothing.
TEST_F(RingStarts, LinkRegionOrdersChildrenNearestThenGreedy) {
  RingRegion* root = NewRingRegion();
  AddRing(root, PolygonLoop(Rect(0, 0, 100, 100)));
  RingRegion* b = NewRingRegion();
  AddRing(b, PolygonLoop(Rect(38, 2, 42, 6)));
  RingRegion* c = NewRingRegion();
  AddRing(c, PolygonLoop(Rect(2, 43, 6, 47)));
  RingRegion* a = NewRingRegion();
  AddRing(a, PolygonLoop(Rect(2, 28, 6, 32)));
  for (RingRegion* child : {b, c, a}) AddChildRegion(root, child);
  EXPECT_EQ(LinkRegion(root, 10, nullptr, 0), 1);
  std::vector<RingRegion*> order;
  for (ListNode* n = ListFirst(root->children); n; n = ListNext(n)) order.push_back(static_cast<RingRegion*>(n->data));
  EXPECT_EQ(order, (std::vector<RingRegion*>{a, c, b}));
  EXPECT_NEAR(a->entry.y, 28, 1e-12);
  EXPECT_NEAR(b->entry.x, 40, 1e-12);
  EXPECT_NEAR(c->entry.y, 43, 1e-12);
  const Point2 before = Start(InnermostRing(root));
  LinkRegionRings(root, 10, &b->entry, 1);
  EXPECT_EQ(Start(InnermostRing(root)).x, before.x) << "already linked";
  EXPECT_EQ(Start(InnermostRing(root)).y, before.y);
  FreeRingRegion(root);
}

// A rectangle with a square island whose edges carry the island mark, no
// start point: the start ring is found on the island (linking outward
// without the flag for entry option 0), and the pocket still clears.
TEST(RingStartPockets, IslandEdgesStartTheRings) {
  ScopedBaseTolerance tol(1e-9);
  for (uint8_t entry : {0, 1}) {
    for (double s : {0.5, 1.6}) {
      SCOPED_TRACE(testing::Message() << "entry " << int(entry) << " step " << s);
      KernelList* loops = ListCreate();
      ListAppend(loops, PolygonLoop(Rect(0, 0, 60, 40)));
      ListAppend(loops, Marked(PolygonLoop(Rect(20, 10, 40, 30, false)), {0, 1, 2, 3}));
      KernelProfile* drawn = NewProfile(loops);
      KernelList* centres = OffsetProfile(drawn, -1, nullptr, nullptr);
      ASSERT_NE(centres, nullptr);
      ASSERT_EQ(ListCount(centres), 1);
      auto* centre = static_cast<KernelProfile*>(ListFirstData(centres));
      RingRegion* root = BuildRingTree(centre, s, nullptr, entry, 1000);
      ASSERT_NE(root, nullptr);
      // The start ring runs round the island; it starts inside an island
      // edge, or without the flag where it comes within reach of its outer
      // ring.
      KernelLoop* start = InnermostRing(FirstLeafRegion(root));
      ASSERT_NE(start, nullptr);
      ASSERT_NE(start->parent, nullptr);
      const Point2 p = Start(start);
      if (entry) {
        EXPECT_TRUE(LoopFirstEdge(start)->flags & kEdgeIsland);
        EXPECT_TRUE(IsLoopSmooth(start));
      } else {
        EXPECT_LE(DistanceToLoop(start->parent, &p), s + CoarseTolerance());
      }
      FreeRingRegion(root);
      PocketParams* params = SetPocketStep(SetPocketToolRadius(nullptr, 1), s);
      SetPocketEntryMode(params, entry);
      ToolPath* path = NewToolPath();
      ASSERT_EQ(ContourParallelPocket(centres, params, path), 1);
      test::ExpectPocketCleared(drawn, path, 1, s);
      FreeToolPath(path);
      FreePocketParams(params);
      ListDestroyWith(centres, FreeProfileData);
      FreeProfile(drawn);
    }
  }
}

}  // namespace
}  // namespace kernel
