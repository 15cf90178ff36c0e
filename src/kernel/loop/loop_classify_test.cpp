#include <gtest/gtest.h>

#include <cmath>

#include "kernel/loop/loop_orientation.h"
#include "kernel/loop/test_shapes.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::Points;
using test::Rect;

int EdgeIndex(const KernelLoop* loop, const KernelEdge* e) {
  int i = 0;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next, ++i)
    if (n->data == e) return i;
  return -1;
}

// Nearest points on the counter-clockwise square (0,0)-(10,10), whose edges
// run bottom (0), right (1), top (2), left (3).
struct NearestRow {
  const char* name;
  Point2 p;
  uint8_t include_ends;
  bool found;
  Point2 foot;
  int edge;
};

class NearestPoint : public ::testing::TestWithParam<std::tuple<NearestRow, Point2>> {};

TEST_P(NearestPoint, OnSquare) {
  const auto& [row, shift] = GetParam();
  Points pts = Rect(0, 0, 10, 10);
  for (Point2& q : pts) q = {q.x + shift.x, q.y + shift.y};
  KernelLoop* loop = PolygonLoop(pts);
  const Point2 p{row.p.x + shift.x, row.p.y + shift.y};
  KernelEdge* e = nullptr;
  CurveParam q{};
  Point2 f{};
  ASSERT_EQ(NearestPointOnLoop(loop, &p, row.include_ends, &e, &q, &f), row.found);
  if (row.found) {
    EXPECT_NEAR(f.x, row.foot.x + shift.x, 1e-9);
    EXPECT_NEAR(f.y, row.foot.y + shift.y, 1e-9);
    EXPECT_EQ(EdgeIndex(loop, e), row.edge);
    Point2 at;
    ASSERT_TRUE(EdgePointAt(e, &q, &at));
    EXPECT_NEAR(Point2Distance(&at, &f), 0, 1e-9);
  }
  FreeLoop(loop);
}

const NearestRow kNearestRows[] = {
    {"FootInsideEdge", {5, -3}, 0, true, {5, 0}, 0},
    {"FootInsideEdgeWithEnds", {5, -3}, 1, true, {5, 0}, 0},
    // Beyond the corner (10, 0): the bottom edge's along-component is 2, the
    // right edge's 1, so the right edge (more nearly perpendicular) wins.
    {"CornerTieGoesToPerpendicularEdge", {12, -1}, 1, true, {10, 0}, 1},
    {"CornerTieOtherSide", {11, -2}, 1, true, {10, 0}, 0},
    {"BeyondCornerWithoutEndsHasNoFoot", {12, -1}, 0, false, {0, 0}, 0},
    // Inside, equally near to the bottom and the left edge, both feet
    // perpendicular: the first in loop order stays.
    {"ExactTieKeepsLoopOrder", {1, 1}, 0, true, {1, 0}, 0},
    {"OnTheBoundary", {10, 4}, 0, true, {10, 4}, 1},
};

const Point2 kShifts[] = {{0, 0}, {1000, -500}};

INSTANTIATE_TEST_SUITE_P(Rows, NearestPoint, ::testing::Combine(::testing::ValuesIn(kNearestRows),
                                                                  ::testing::ValuesIn(kShifts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param).x == 0 ? "" : "_Translated");
                         });

TEST(NearestPoint, MarkedEdgesOnlySearchMarkedOnes) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 10, 10));
  static_cast<KernelEdge*>(ListLast(loop->edges)->data)->flags = kEdgeIsland;  // left edge
  const Point2 p{9, 5};
  KernelEdge* e = nullptr;
  Point2 f;
  ASSERT_TRUE(NearestPointOnMarkedEdges(loop, &p, kEdgeIsland, 0, &e, nullptr, &f));
  EXPECT_EQ(EdgeIndex(loop, e), 3);
  EXPECT_NEAR(f.x, 0, 1e-12);
  EXPECT_FALSE(NearestPointOnMarkedEdges(loop, &p, kEdgeOuter, 1, &e, nullptr, &f));
  FreeLoop(loop);
}

TEST(NearestPoint, DistancesSidesAndNearestLoop) {
  EXPECT_EQ(DistanceToLoop(nullptr, &kShifts[0]), -1);
  KernelLoop* a = PolygonLoop(Rect(0, 0, 10, 10));
  KernelLoop* b = PolygonLoop(Rect(20, 0, 30, 10));
  const Point2 p{17, 5}, on{10, 5}, in{5, 5}, out{-1, 5};
  EXPECT_NEAR(DistanceToLoop(a, &p), 7, 1e-12);
  KernelList* loops = ListCreate();
  ListAppend(loops, a);
  ListAppend(loops, b);
  EXPECT_EQ(NearestLoop(loops, &p, 1, nullptr, nullptr, nullptr)->data, b);
  EXPECT_EQ(SideOfLoop(a, &on, 3), 0);
  // Counter-clockwise: the inside is on the left of the running sense.
  EXPECT_EQ(SideOfLoop(a, &in, 3), -1);
  EXPECT_EQ(SideOfLoop(a, &out, 3), 1);
  EXPECT_EQ(SideOfLoop(a, &out, 1), 1);
  EXPECT_EQ(SideOfLoop(a, &out, 2), -1);
  EXPECT_EQ(SideOfLoop(a, &out, 7), 0);
  ListDestroyWith(loops, FreeLoopData);
}

// Point classification against a diamond, whose vertex (5, 0) lies on the
// +x ray of the points on the x axis.
TEST(PointClassification, RayThroughVertexOnEdgeAndReversal) {
  KernelLoop* loop = PolygonLoop({{0, -5}, {5, 0}, {0, 5}, {-5, 0}});
  const Point2 level{-1, 0}, outside{-6, 0}, on{2.5, 2.5}, vertex{5, 0};
  EXPECT_EQ(PointInLoop(loop, &level), 0);
  EXPECT_EQ(PointInLoop(loop, &outside), 1);
  EXPECT_EQ(PointInLoop(loop, &on), 2);
  EXPECT_EQ(PointInLoop(loop, &vertex), 2);
  ReversePathChain(loop);
  EXPECT_EQ(PointInLoop(loop, &level), 1);
  EXPECT_EQ(PointInLoop(loop, &outside), 0);
  FreeLoop(loop);
}

// An open loop and a loop of no area are read as clockwise ones: an odd
// count of crossings gives 1, an even one 0 (an open U with the point
// between its arms, and a line run there and back).
TEST(PointClassification, AnOpenOrZeroAreaLoopIsReadAsClockwise) {
  KernelLoop* u = PolygonLoop({{0, 10}, {0, 0}, {10, 0}, {10, 10}}, false);
  const Point2 between{5, 5}, beside{-5, 5};
  EXPECT_EQ(PointInLoop(u, &between), 1);
  EXPECT_EQ(PointInLoop(u, &beside), 0);
  FreeLoop(u);
  KernelLoop* flat = PolygonLoop({{0, 0}, {10, 0}, {20, 0}, {10, 0}});
  const Point2 below{5, -1}, left{-5, 0.5};
  EXPECT_EQ(PointInLoop(flat, &below), 0);
  EXPECT_EQ(PointInLoop(flat, &left), 0);
  FreeLoop(flat);
}

TEST(PointClassification, ProfilesAndIslands) {
  KernelList* loops = ListCreate();
  ListAppend(loops, PolygonLoop(Rect(0, 0, 60, 40)));
  ListAppend(loops, PolygonLoop(Rect(20, 10, 40, 30, false)));
  KernelProfile* profile = NewProfile(loops);
  EXPECT_EQ(static_cast<KernelLoop*>(ListFirstData(loops))->owner, profile);
  const Point2 solid{10, 20}, hole{30, 20}, rim{20, 20}, far{100, 0};
  EXPECT_EQ(PointInProfile(profile, &solid), 0);
  EXPECT_EQ(PointInProfile(profile, &hole), 1);
  EXPECT_EQ(PointInProfile(profile, &rim), 2);
  KernelList* profiles = ListCreate();
  EXPECT_EQ(PointInProfiles(profiles, &solid), 1);
  ListAppend(profiles, profile);
  EXPECT_EQ(PointInProfiles(profiles, &solid), 0);
  EXPECT_EQ(PointInProfiles(profiles, &far), 1);
  ListDestroy(profiles);
  FreeProfile(profile);
}

TEST(LoopOrientation, UnitSquareReversal) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 1, 1));
  KernelEdge* last = LoopLastEdge(loop);
  EXPECT_NEAR(LoopSignedArea(loop), 1, 1e-12);
  EXPECT_EQ(LoopOrientation(loop), 0);
  ReversePathChain(loop);
  EXPECT_NEAR(LoopSignedArea(loop), -1, 1e-12);
  EXPECT_EQ(LoopOrientation(loop), 1);
  EXPECT_EQ(LoopFirstEdge(loop), last);
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next) EXPECT_EQ(static_cast<KernelEdge*>(n->data)->direction, -1);
  // The old last edge, (0,1) -> (0,0), now runs up from the start (0,0).
  Point2 s;
  ASSERT_TRUE(EdgeEndPoint(LoopFirstEdge(loop), &s));
  EXPECT_NEAR(s.x, 0, 1e-12);
  EXPECT_NEAR(s.y, 1, 1e-12);
  SetLoopOrientation(loop, true);
  EXPECT_EQ(LoopOrientation(loop), 0);
  FreeLoop(loop);
}

TEST(LoopOrientation, CornerCodesMoveToTheSameJunction) {
  KernelLoop* loop = PolygonLoop(Rect(0, 0, 1, 1));
  KernelEdge* e[4];
  int i = 0;
  const uint8_t codes[] = {1, 2, 3, 1};
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next, ++i) {
    e[i] = static_cast<KernelEdge*>(n->data);
    e[i]->corner = codes[i];
    e[i]->extra[0] = i;
  }
  ReversePathChain(loop);
  const KernelEdge* order[] = {e[3], e[2], e[1], e[0]};
  const uint8_t want[] = {1, 2, 3, 3};
  const double data[] = {2, 1, 0, 3};
  i = 0;
  for (ListNode* n = ListFirst(loop->edges); n; n = n->next, ++i) {
    EXPECT_EQ(n->data, order[i]);
    EXPECT_EQ(order[i]->corner, want[i]) << i;
    EXPECT_EQ(order[i]->extra[0], data[i]) << i;
  }
  FreeLoop(loop);
}

TEST(LoopOrientation, SingleEdgeOpenAndZeroArea) {
  KernelLoop* open = PolygonLoop({{0, 0}, {5, 0}, {5, 5}}, false);
  EXPECT_EQ(LoopOrientation(open), 2);
  KernelEdge* first = LoopFirstEdge(open);
  SetLoopOrientation(open, false);
  EXPECT_EQ(LoopFirstEdge(open), first);
  const Point2 near_end{5, 6}, near_start{-1, 0};
  EXPECT_FALSE(OrientOpenLoopToward(open, &near_start));
  EXPECT_TRUE(OrientOpenLoopToward(open, &near_end));
  EXPECT_NE(LoopFirstEdge(open), first);
  FreeLoop(open);

  KernelList* edges = ListCreate();
  const Point2 c{0, 0};
  KernelEdge* arc = NewEdge(nullptr, NewArcCurve(&c, 1, 0, kPi, 1), 1);
  arc->corner = kCornerLeft;
  ListAppend(edges, arc);
  KernelLoop* single = NewLoop(nullptr, edges);
  ReversePathChain(single);
  EXPECT_EQ(arc->direction, -1);
  EXPECT_EQ(arc->corner, kCornerRight);
  FreeLoop(single);

  // Two coincident half circles, there and back: closed, of no area.
  edges = ListCreate();
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&c, 1, 0, kPi, 1), 1));
  ListAppend(edges, NewEdge(nullptr, NewArcCurve(&c, 1, 0, kPi, 1), -1));
  KernelLoop* flat = NewLoop(nullptr, edges);
  EXPECT_EQ(flat->closed, 1);
  EXPECT_EQ(LoopOrientation(flat), 2);
  FreeLoop(flat);
}

}  // namespace
}  // namespace kernel
