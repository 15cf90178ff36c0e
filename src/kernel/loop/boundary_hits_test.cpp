#include "kernel/loop/boundary_hits.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/loop/loop_measures.h"
#include "kernel/loop/test_shapes.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

using test::PolygonLoop;
using test::ProfileOf;
using test::Rect;

using test::Edge;

struct RayRow {
  const char* name;
  Point2 from;
  double angle;
  bool found;
  Point2 hit;
  int edge;  // index in the square, -1 for none
};

// Rays against the square (0,0)-(10,10): edges bottom, right, top, left.
TEST(BoundaryHits, NearestHitInFrontOfARay) {
  const RayRow rows[] = {
      {"from the centre to the right side", {5, 5}, 0, true, {10, 5}, 1},
      {"from the centre upwards", {5, 5}, kPi / 2, true, {5, 10}, 2},
      {"from outside, left of the square", {-5, 5}, 0, true, {0, 5}, 3},
      {"away from the square", {-5, 5}, kPi, false, {0, 0}, -1},
      // Along the top side: the side overlaps the ray, its ends come back
      // as touching hits, the nearer one in front.
      {"along the top side", {-5, 10}, 0, true, {0, 10}, 2},
      // Through the vertex (10,10) from inside at 45 degrees: the top side
      // starts there and owns the hit.
      {"through a vertex", {5, 5}, kPi / 4, true, {10, 10}, 2},
  };
  KernelLoop* square = PolygonLoop(Rect(0, 0, 10, 10));
  for (const RayRow& r : rows) {
    SCOPED_TRACE(r.name);
    Point2 hit{0, 0};
    EdgePosition pos{nullptr, {0, 0}};
    EXPECT_EQ(LoopRayHit(square, &r.from, r.angle, &hit, &pos), r.found);
    if (!r.found) continue;
    EXPECT_NEAR(hit.x, r.hit.x, 1e-9);
    EXPECT_NEAR(hit.y, r.hit.y, 1e-9);
    EXPECT_EQ(pos.edge, Edge(square, r.edge));
  }
  FreeLoop(square);
}

TEST(BoundaryHits, OriginOnAVertexCountsBothWays) {
  KernelLoop* square = PolygonLoop(Rect(0, 0, 10, 10));
  const Point2 corner{10, 0};
  KernelCurve* diag = NewRayCurve(&corner, 3 * kPi / 4);  // into the square
  KernelList* hits = ListCreate();
  LoopCurveHitsRay(diag, square, 1, 1, 1, hits);
  // The right side starts at (10,0) and owns that hit; the bottom side ends
  // there and does not; the diagonal leaves through (0,10).
  int at_origin = 0;
  for (ListNode* n = ListFirst(hits); n; n = n->next) {
    const auto* h = static_cast<const HitPair*>(n->data);
    if (std::fabs(h->hit->x - 10) < 1e-9 && std::fabs(h->hit->y) < 1e-9) {
      ++at_origin;
      EXPECT_EQ(h->second, Edge(square, 1));
      EXPECT_TRUE(HitOnSide(1, h));
      EXPECT_TRUE(HitOnSide(0, h));
    }
  }
  EXPECT_EQ(at_origin, 1);
  Point2 p;
  EXPECT_TRUE(NearestHit(hits, 0, &p, nullptr));
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_TRUE(NearestHit(hits, 1, nullptr, nullptr));
  ListDestroyWith(hits, FreeHitPair);
  FreeCurve(diag);
  FreeLoop(square);
}

TEST(BoundaryHits, CountsCurveHitsAndEdgePairs) {
  KernelLoop* square = PolygonLoop(Rect(0, 0, 10, 10));
  KernelProfile* profile = ProfileOf({PolygonLoop(Rect(0, 0, 10, 10)), PolygonLoop(Rect(4, 4, 6, 6, false))});
  const Point2 inside{5, 5}, hole{3, 3}, out{20, 5};
  EXPECT_EQ(ProfileRayCrossings(profile, &hole, 1) % 2, 1);
  EXPECT_EQ(ProfileRayCrossings(profile, &out, 1) % 2, 0);
  EXPECT_EQ(LoopRayCrossingsDir(square, &inside, 0, 1, 1) % 2, 1);
  const Point2 a{-5, 5}, b{15, 5};
  KernelCurve* line = NewLineCurve(&a, &b);
  KernelList* hits = ListCreate();
  EXPECT_EQ(LoopCurveHits(square, line, 0, hits), 2);
  for (ListNode* n = ListFirst(hits); n; n = n->next) EXPECT_EQ(static_cast<HitPair*>(n->data)->second, nullptr);
  ListDestroyWith(hits, FreeHitPair);
  hits = ListCreate();
  // A simple closed loop does not hit itself; a bow tie does, once.
  EXPECT_EQ(LoopSelfHits(square, hits), 0);
  KernelLoop* bow = PolygonLoop({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  EXPECT_EQ(LoopSelfHits(bow, hits), 1);
  ASSERT_EQ(ListCount(hits), 1);
  auto* h = static_cast<HitPair*>(ListFirstData(hits));
  EXPECT_NEAR(h->hit->x, 5, 1e-9);
  KernelEdge* first = h->first;
  const double t_first = h->hit->first.t;
  SwapHitSides(h);
  EXPECT_EQ(h->second, first);
  EXPECT_EQ(h->hit->second.t, t_first);
  ListDestroyWith(hits, FreeHitPair);
  FreeLoop(bow);
  FreeCurve(line);
  FreeProfile(profile);
  FreeLoop(square);
}

TEST(BoundaryHits, FirstAndLastAlongTheLoopAndBothWays) {
  KernelLoop* square = PolygonLoop(Rect(0, 0, 10, 10));
  // A circle round (10,0) crosses the bottom at (5,0) and the right side at
  // (10,5): the first and the last along the loop.
  const Point2 c{10, 0};
  Point2 lp, fp;
  EdgePosition last{nullptr, {0, 0}}, first{nullptr, {0, 0}};
  ASSERT_TRUE(CircleLoopHits(square, &c, 5, &lp, &last, &fp, &first));
  EXPECT_NEAR(fp.x, 5, 1e-9);
  EXPECT_NEAR(fp.y, 0, 1e-9);
  EXPECT_EQ(first.edge, Edge(square, 0));
  EXPECT_NEAR(lp.x, 10, 1e-9);
  EXPECT_NEAR(lp.y, 5, 1e-9);
  EXPECT_EQ(last.edge, Edge(square, 1));
  const Point2 far{50, 50};
  EXPECT_FALSE(CircleLoopHits(square, &far, 1, &lp, &last, &fp, &first));
  // Both ways along a line through the centre.
  const Point2 mid{5, 5};
  Point2 front, back;
  EdgePosition pf{nullptr, {0, 0}}, pb{nullptr, {0, 0}};
  ASSERT_TRUE(LoopRayHitsBothWays(square, &mid, 0, &front, &pf, &back, &pb));
  EXPECT_NEAR(front.x, 10, 1e-9);
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_EQ(pf.edge, Edge(square, 1));
  EXPECT_EQ(pb.edge, Edge(square, 3));
  // Hits of another loop's edge with the square name that edge.
  KernelLoop* bar = PolygonLoop({{-5, 5}, {15, 5}}, false);
  KernelList* hits = ListCreate();
  EXPECT_EQ(EdgeListCurveHitsSet(square, LoopFirstEdge(bar), hits), 2);
  for (ListNode* n = ListFirst(hits); n; n = n->next)
    EXPECT_EQ(static_cast<HitPair*>(n->data)->second, LoopFirstEdge(bar));
  ListDestroyWith(hits, FreeHitPair);
  FreeLoop(bar);
  FreeLoop(square);
}

TEST(BoundaryHits, LoopsJoinedAtTheCrossingOfTheirEnds) {
  struct Row {
    const char* name;
    test::Points a, b;
    uint8_t flag;
    int a_edges;
    Point2 a_end, b_start;
  };
  const Row rows[] = {
      {"lines extended to their crossing", {{0, 0}, {10, 0}}, {{12, -5}, {12, 5}}, 0, 1, {12, 0}, {12, 0}},
      {"lines cut back to their crossing", {{0, 0}, {10, 0}}, {{8, -5}, {8, 5}}, 0, 1, {8, 0}, {8, 0}},
      {"parallel: a straight edge between", {{0, 0}, {10, 0}}, {{12, 1}, {20, 1}}, 0, 2, {12, 1}, {12, 1}},
      {"right turn with the flag: left alone", {{0, 0}, {10, 0}}, {{10, 0}, {10, -5}}, 1, 1, {10, 0}, {10, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KernelLoop* a = PolygonLoop(r.a, false);
    KernelLoop* b = PolygonLoop(r.b, false);
    EXPECT_TRUE(JoinLoopsAtCrossing(a, b, r.flag));
    EXPECT_EQ(ListCount(a->edges), r.a_edges);
    Point2 e, s;
    LoopEndPoint(a, &e);
    LoopStartPoint(b, &s);
    EXPECT_NEAR(e.x, r.a_end.x, 1e-9);
    EXPECT_NEAR(e.y, r.a_end.y, 1e-9);
    EXPECT_NEAR(s.x, r.b_start.x, 1e-9);
    EXPECT_NEAR(s.y, r.b_start.y, 1e-9);
    FreeLoop(a);
    FreeLoop(b);
  }
}

// An arc whose crossing lies past its circle's seam (the parameter wraps
// from 2 to 0) is split at the seam: the piece beyond it follows the arc
// (an end moved) or comes before it (a start moved), and the pieces run on
// round the circle to the crossing.
TEST(BoundaryHits, LoopsJoinedPastACirclesSeam) {
  const Point2 o{0, 0};
  const double r = 5, deg = kPi / 180;
  const Point2 at20{r * std::cos(20 * deg), r * std::sin(20 * deg)};
  auto arc_loop = [&](double t0, double t1) {
    // The quarter from 0 to 90 degrees, cut to t0..t1 of its parameter.
    KernelCurve* c = NewArcCurve(&o, r, 0, kPi / 2, 1);
    SetCurveRangeT(c, t0, t1);
    KernelLoop* l = NewLoop(nullptr, ListCreate());
    AddEdgeToLoop(l, NewEdge(l, c, 1), 0);
    return l;
  };
  auto length = [](const KernelLoop* l) {
    double sum = 0;
    for (ListNode* n = ListFirst(l->edges); n; n = n->next)
      sum += EdgeLength(static_cast<KernelEdge*>(n->data), nullptr, nullptr);
    return sum;
  };
  {
    SCOPED_TRACE("end of a moved past the seam");
    KernelLoop* a = arc_loop(0.5, 1);  // from 45 to 90 degrees
    Point2 a0;
    LoopStartPoint(a, &a0);
    KernelLoop* b = PolygonLoop({{at20.x, 8}, {at20.x, -8}}, false);
    EXPECT_TRUE(JoinLoopsAtCrossing(a, b, 0));
    ASSERT_EQ(ListCount(a->edges), 2);
    Point2 s, e, bs;
    LoopStartPoint(a, &s);
    LoopEndPoint(a, &e);
    LoopStartPoint(b, &bs);
    EXPECT_NEAR(Point2Distance(&s, &a0), 0, 1e-9) << "the arc keeps its start";
    EXPECT_NEAR(Point2Distance(&e, &at20), 0, 1e-9);
    EXPECT_NEAR(Point2Distance(&bs, &at20), 0, 1e-9);
    EXPECT_NEAR(length(a), r * 335 * deg, 1e-6) << "from 45 degrees round to 20";
    FreeLoop(a);
    FreeLoop(b);
  }
  {
    SCOPED_TRACE("start of b moved past the seam");
    const Point2 at60{r * std::cos(60 * deg), r * std::sin(60 * deg)};
    KernelLoop* a = PolygonLoop({{at60.x - 8, at60.y}, {at60.x - 1, at60.y}}, false);
    KernelLoop* b = arc_loop(0, 0.5);  // from 0 to 45 degrees
    Point2 b1;
    LoopEndPoint(b, &b1);
    EXPECT_TRUE(JoinLoopsAtCrossing(a, b, 0));
    ASSERT_EQ(ListCount(b->edges), 2);
    Point2 s, e, ae;
    LoopStartPoint(b, &s);
    LoopEndPoint(b, &e);
    LoopEndPoint(a, &ae);
    EXPECT_NEAR(Point2Distance(&s, &at60), 0, 1e-9);
    EXPECT_NEAR(Point2Distance(&ae, &at60), 0, 1e-9);
    EXPECT_NEAR(Point2Distance(&e, &b1), 0, 1e-9) << "the arc keeps its end";
    EXPECT_NEAR(length(b), r * 345 * deg, 1e-6) << "from 60 degrees round to 45";
    FreeLoop(a);
    FreeLoop(b);
  }
}

}  // namespace
}  // namespace kernel
