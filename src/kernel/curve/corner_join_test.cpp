#include "kernel/curve/corner_join.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/curve/arc_operations.h"
#include "kernel/curve/arc_record.h"
#include "kernel/curve/curve_eval.h"
#include "kernel/curve/kernel_curve.h"
#include "kernel/curve/pcurve_curve.h"
#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

Point2 End(const KernelCurve* c) {
  Point2 p;
  CurveEndPoint(c, &p);
  return p;
}
Point2 Start(const KernelCurve* c) {
  Point2 p;
  CurveStartPoint(c, &p);
  return p;
}

TEST(CornerJoin, TwoLinesMeetAtTheirIntersection) {
  const Point2 a{0, 0}, b{4, 0}, c{5, 1}, d{5, 5};
  KernelCurve* l1 = NewLineCurve(&a, &b);
  KernelCurve* l2 = NewLineCurve(&c, &d);
  ASSERT_EQ(JoinCurveEnds(l1, 1, l2, 1), 1);
  EXPECT_NEAR(End(l1).x, 5, 1e-12);
  EXPECT_NEAR(End(l1).y, 0, 1e-12);
  EXPECT_NEAR(Start(l2).x, 5, 1e-12);
  EXPECT_NEAR(Start(l2).y, 0, 1e-12);
  EXPECT_DOUBLE_EQ(l1->start.t, 0);
  EXPECT_DOUBLE_EQ(l1->end.t, 1);
  EXPECT_NEAR(l1->box.xmax, 5, 1e-12);  // box renewed
  FreeCurve(l1);
  FreeCurve(l2);
}

TEST(CornerJoin, CollinearGapAndStraightBack) {
  // First piece 3 long, gap 2, second piece 1 long: the corner lies three
  // quarters of the way from (0, 0) to (6, 0).
  const Point2 a{0, 0}, b{3, 0}, c{5, 0}, d{6, 0};
  KernelCurve* l1 = NewLineCurve(&a, &b);
  KernelCurve* l2 = NewLineCurve(&c, &d);
  JoinCurveEnds(l1, 1, l2, 1);
  EXPECT_NEAR(End(l1).x, 4.5, 1e-12);
  EXPECT_NEAR(Start(l2).x, 4.5, 1e-12);
  // A line followed by the same line run backwards: the midpoint of the joined ends.
  const Point2 e{0, 0}, f{4, 0}, g{6, 0};
  KernelCurve* m1 = NewLineCurve(&e, &f);
  KernelCurve* m2 = NewLineCurve(&g, &e);
  JoinCurveEnds(m1, 1, m2, 1);
  EXPECT_NEAR(End(m1).x, 5, 1e-12);
  EXPECT_NEAR(Start(m2).x, 5, 1e-12);
  for (KernelCurve* k : {l1, l2, m1, m2}) FreeCurve(k);
}

TEST(CornerJoin, LineCrossingACircleTakesTheNearerCrossing) {
  // The line's joined end is (-2, 0.2); the arc's joined end (1, 0): of the two
  // crossings of the line with the circle the left one is nearer to both.
  const Point2 a{-3, 0.2}, b{-2, 0.2}, s{1, 0}, e{-1, 0};
  KernelCurve* l = NewLineCurve(&a, &b);
  KernelCurve* arc = NewArcCurveByBulge(&s, &e, 1);  // upper half of the unit circle
  ASSERT_EQ(JoinCurveEnds(l, 1, arc, 1), 1);
  const Point2 x = End(l), y = Start(arc);
  EXPECT_NEAR(x.x, -std::sqrt(1 - 0.04), 1e-9);
  EXPECT_NEAR(x.y, 0.2, 1e-9);
  EXPECT_NEAR(y.x, x.x, 1e-9);
  EXPECT_NEAR(y.y, x.y, 1e-9);
  // The arc keeps its fixed end and gets the range 0..1.
  EXPECT_NEAR(End(arc).x, -1, 1e-9);
  EXPECT_NEAR(End(arc).y, 0, 1e-9);
  EXPECT_DOUBLE_EQ(arc->end.t, 1);
  FreeCurve(l);
  FreeCurve(arc);
}

TEST(CornerJoin, OtherKindsAreNotJoined) {
  const Point2 pts[3] = {{0, 0}, {1, 0}, {1, 1}};
  KernelCurve* pc = NewPcurveCurveFromPoints(pts, 3);
  const Point2 a{1, 1}, b{2, 2};
  KernelCurve* l = NewLineCurve(&a, &b);
  EXPECT_EQ(JoinCurveEnds(pc, 1, l, 1), 0);
  const CurveBox before = pc->box;
  const Point2 p{5, 5};
  SetCurveStart(pc, &p);  // only the box is renewed
  EXPECT_EQ(pc->box.xmax, before.xmax);
  EXPECT_NEAR(Start(pc).x, 0, 0);
  FreeCurve(pc);
  FreeCurve(l);
}

TEST(CornerJoin, SetCurveEndsOfLinesAndArcs) {
  const Point2 a{0, 0}, b{10, 0}, p{2, 3};
  KernelCurve* l = NewLineCurve(&a, &b);
  SetCurveRangeT(l, 0.2, 0.8);
  SetCurveStart(l, &p);
  EXPECT_NEAR(Start(l).x, 2, 1e-12);
  EXPECT_NEAR(Start(l).y, 3, 1e-12);
  EXPECT_NEAR(End(l).x, 8, 1e-12);
  const Point2 s{1, 0}, e{-1, 0}, q{0, -1.5};
  KernelCurve* arc = NewArcCurveByBulge(&s, &e, 1);
  SetCurveEnd(arc, &q);
  EXPECT_NEAR(End(arc).x, 0, 1e-9);
  EXPECT_NEAR(End(arc).y, -1.5, 1e-9);
  EXPECT_NEAR(Start(arc).x, 1, 1e-9);
  EXPECT_NEAR(static_cast<ArcRecord*>(arc->geometry)->segment.bulge, 1, 1e-12);  // bulge kept
  FreeCurve(l);
  FreeCurve(arc);
}

// A line whose arc's fixed end runs parallel to it: only the arc is
// rebuilt, from its fixed end to the line's joined end; the line keeps its
// record.
TEST(CornerJoin, ArcWithItsFixedEndAlongTheLineIsAimedAtTheLinesEnd) {
  const Point2 a{-5, -1}, b{0, -1}, s{1, 1}, e{2, 0};
  KernelCurve* l = NewLineCurve(&a, &b);
  // A quarter of the circle about (2, 1), counter-clockwise from its left to
  // its lowest point: its tangent there is (1, 0), along the line, and the
  // line misses the circle.
  KernelCurve* arc = NewArcCurveByBulge(&s, &e, std::tan(kPi / 8));
  ASSERT_EQ(JoinCurveEnds(l, 1, arc, 1), 1);
  EXPECT_EQ(End(l).x, 0);
  EXPECT_EQ(End(l).y, -1);
  EXPECT_NEAR(Start(arc).x, 0, 1e-12);
  EXPECT_NEAR(Start(arc).y, -1, 1e-12);
  EXPECT_NEAR(End(arc).x, 2, 1e-12);
  EXPECT_NEAR(End(arc).y, 0, 1e-12);
  // It still arrives at its fixed end along the line's direction.
  Point2 p, t;
  ArcPointAt(static_cast<ArcRecord*>(arc->geometry), 1, &p, &t);
  EXPECT_GT(t.x, 0);
  EXPECT_NEAR(t.y / t.x, 0, 1e-12);
  FreeCurve(l);
  FreeCurve(arc);
}

// Two arcs whose joined ends turn straight back on each other meet at the
// midpoint of those ends; each keeps its fixed end.
TEST(CornerJoin, ArcsTurningBackMeetHalfWay) {
  const Point2 s1{0, -1}, e1{1, 0}, s2{1.5, 0}, e2{2.5, -1};
  KernelCurve* a1 = NewArcCurveByBulge(&s1, &e1, std::tan(kPi / 8));  // arrives going up
  KernelCurve* a2 = NewArcCurveByBulge(&s2, &e2, std::tan(kPi / 8));  // leaves going down
  ASSERT_EQ(JoinCurveEnds(a1, 1, a2, 1), 1);
  EXPECT_NEAR(End(a1).x, 1.25, 1e-12);
  EXPECT_NEAR(End(a1).y, 0, 1e-12);
  EXPECT_NEAR(Start(a2).x, 1.25, 1e-12);
  EXPECT_NEAR(Start(a2).y, 0, 1e-12);
  EXPECT_NEAR(Start(a1).x, 0, 1e-12);
  EXPECT_NEAR(Start(a1).y, -1, 1e-12);
  EXPECT_NEAR(End(a2).x, 2.5, 1e-12);
  EXPECT_NEAR(End(a2).y, -1, 1e-12);
  FreeCurve(a1);
  FreeCurve(a2);
}

// Two arcs that run on in the same sense with a gap between them go to the
// biarc join, which is made between their fixed ends. Here (both curve the
// same way, joint tangents along the mean direction) its equations have no
// solution: the joint is the midpoint of the joined ends, (1, 0.25), put on
// the larger circle (equal radii: the second's, about (0, 0.5)). Each arc
// keeps its fixed end.
TEST(CornerJoin, ArcsRunningOnGoToTheBiarcJoin) {
  const Point2 s1{0, -1}, e1{1, 0}, s2{1, 0.5}, e2{0, 1.5};
  KernelCurve* a1 = NewArcCurveByBulge(&s1, &e1, std::tan(kPi / 8));  // arrives going up
  KernelCurve* a2 = NewArcCurveByBulge(&s2, &e2, std::tan(kPi / 8));  // leaves going up
  ASSERT_EQ(JoinCurveEnds(a1, 1, a2, 1), 1);
  const double k = std::hypot(1, 0.25);
  const Point2 joint{1 / k, 0.5 - 0.25 / k};
  const Point2 x = End(a1), y = Start(a2);
  EXPECT_NEAR(x.x, joint.x, 1e-12);
  EXPECT_NEAR(x.y, joint.y, 1e-12);
  EXPECT_NEAR(y.x, joint.x, 1e-12);
  EXPECT_NEAR(y.y, joint.y, 1e-12);
  EXPECT_NEAR(Start(a1).x, 0, 1e-12);
  EXPECT_NEAR(Start(a1).y, -1, 1e-12);
  EXPECT_NEAR(End(a2).x, 0, 1e-12);
  EXPECT_NEAR(End(a2).y, 1.5, 1e-12);
  FreeCurve(a1);
  FreeCurve(a2);
}

// Whether a short sub-arc counts as flat, and when the whole record is
// straightened instead: by its bulge times its chord (h) against the coarse
// tolerance.
TEST(ArcOperations, ShortAndFlatSubArcs) {
  const struct {
    double chord, h, length;  // h in coarse tolerances
    int result;
    bool straightened;
  } rows[] = {
      {1e-3, 0.5, 1, 1, false},   // below the tolerance: flat
      {1e-3, -1.5, 1, 1, false},  // clockwise: flat whatever its depth
      {1e-3, 1.5, 1, 0, true},    // between one and two tolerances: straightened
      {1e-3, 3, 1, 0, false},     // too deep: left alone
      {2, 0.5, 1, 0, false},      // longer than the length
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "chord " << r.chord << ", h " << r.h);
    ArcRecord a;
    const Point2 s{0, 0}, e{r.chord, 0};
    MakeArcByBulge(&s, &e, r.h * CoarseTolerance() / r.chord, &a);
    EXPECT_EQ(ArcRangeShortAndFlat(&a, 0, 1, r.length), r.result);
    EXPECT_EQ(a.segment.bulge == 0, r.straightened);
  }
}

// A walk along a clockwise arc lands where the same walk along its mirror
// image (counter-clockwise) lands: from any parameter, either way, and a
// walk past an end fails at that end.
TEST(ArcOperations, AWalkOnAClockwiseArcMirrorsTheCounterClockwiseWalk) {
  ArcRecord cw, ccw;
  const Point2 s{1, 0}, e{-1, 0};
  MakeArcByBulge(&s, &e, -1, &cw);
  MakeArcByBulge(&s, &e, 1, &ccw);
  for (const double t : {0.0, 0.25, 0.5, 0.8})
    for (const double walk : {kPi / 8, kPi / 4, 2.0})
      for (const int k : {1, -1}) {
        SCOPED_TRACE(::testing::Message() << "t " << t << ", walk " << walk << ", way " << k);
        double a = -1, b = -1;
        const int fa = ArcParamAtDistance(&cw, t, walk, k, &a), fb = ArcParamAtDistance(&ccw, t, walk, k, &b);
        EXPECT_EQ(fa, fb);
        EXPECT_NEAR(a, b, 1e-12);
      }
  // From the middle a quarter of the half circle on: the point at 135
  // degrees below the axis.
  double u = 0;
  ASSERT_EQ(ArcParamAtDistance(&cw, 0.5, kPi / 4, 1, &u), 1);
  Point2 p;
  SegmentPointAt(&cw.segment, u, &p, nullptr);
  EXPECT_NEAR(p.x, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(p.y, -std::sqrt(0.5), 1e-12);
}

TEST(ArcOperations, FarthestPointsWalksAndChords) {
  ArcRecord half;
  const Point2 s{1, 0}, e{-1, 0}, o{0, 0}, beyond{2, 0};
  MakeArcByBulge(&s, &e, 1, &half);
  Point2 f;
  ArcFarthestPoint(&half, &o, &f);
  EXPECT_NEAR(f.x, 0, 1e-12);
  EXPECT_NEAR(f.y, 1, 1e-12);
  ArcFarthestPoint(&half, &beyond, &f);
  EXPECT_NEAR(f.x, -1, 1e-12);
  double t = 0;
  EXPECT_EQ(ArcParamAtDistance(&half, 0.3, 0, 1, &t), 1);
  EXPECT_NEAR(t, 0.3, 1e-12);
  EXPECT_EQ(ArcParamAtDistance(&half, 0.5, 10, 1, &t), 0);
  EXPECT_DOUBLE_EQ(t, 1);
  EXPECT_EQ(ArcParamAtDistance(&half, 0, kPi / 2, 1, &t), 1);
  EXPECT_NEAR(t, 0.5, 1e-12);
  ArcRecord straight;
  MakeArcByBulge(&s, &e, 0, &straight);
  EXPECT_EQ(ArcSegmentCount(&straight, 0, 1, 0.01), 1);
  const int coarse = ArcSegmentCount(&half, 0, 1, 0.1), fine = ArcSegmentCount(&half, 0, 1, 0.05);
  EXPECT_GE(coarse, 2);
  EXPECT_GT(fine, coarse);
}

TEST(ArcOperations, BiarcRadiiKeepOnlyNonNegativeSolutions) {
  double x[2], y[2];
  // x y - 1 = 0 and x - y = 0: x = y = 1 (the negative root is dropped).
  ASSERT_EQ(SolveBiarcRadii(1, 0, 0, -1, 1, -1, 0, x, y), 1);
  EXPECT_NEAR(x[0], 1, 1e-12);
  EXPECT_NEAR(y[0], 1, 1e-12);
  EXPECT_EQ(SolveBiarcRadii(1, 0, 0, -1, 0, 0, 0, x, y), 0);
}

// Arcs whose joint tangents both run along the mean direction leave the
// biarc equations without a solution: the joint is the midpoint of A and B
// put on the larger circle.
TEST(ArcOperations, BiarcWithoutSolutionJoinsOnTheLargerCircle) {
  ArcRecord small, large;
  const Point2 s1{0, -1}, e1{1, 0}, s2{5, -2}, e2{7, 0};
  MakeArcByBulge(&s1, &e1, std::tan(kPi / 8), &small);  // about (0, 0), radius 1
  MakeArcByBulge(&s2, &e2, std::tan(kPi / 8), &large);  // about (5, 0), radius 2
  const Point2 a{2, -1}, b{4, -1}, along{1, 0};
  ASSERT_EQ(ArcBiarcJoin(&small, 0, 1, &a, &along, &large, 0, 1, &b, &along), 1);
  const double k = 2 / std::sqrt(5.0);
  const Point2 x{5 - 2 * k, -k};
  EXPECT_NEAR(small.segment.ex, x.x, 1e-12);
  EXPECT_NEAR(small.segment.ey, x.y, 1e-12);
  EXPECT_NEAR(large.segment.sx, x.x, 1e-12);
  EXPECT_NEAR(large.segment.sy, x.y, 1e-12);
  // Each keeps its point at the given parameter.
  EXPECT_NEAR(small.segment.sx, 0, 1e-12);
  EXPECT_NEAR(small.segment.sy, -1, 1e-12);
  EXPECT_NEAR(large.segment.ex, 5, 1e-12);
  EXPECT_NEAR(large.segment.ey, -2, 1e-12);
}

TEST(ArcOperations, FitThroughPointsKeepsTheBulge) {
  ArcRecord a;
  const Point2 s{1, 0}, e{0, 1};
  MakeArcByBulge(&s, &e, std::tan(kPi / 8), &a);
  const Point2 p{2, 0}, q{0, 2};  // the same arc scaled by 2
  ArcFitThroughPoints(&a, &p, &q, 0, 1);
  EXPECT_NEAR(a.segment.sx, 2, 1e-12);
  EXPECT_NEAR(a.segment.ey, 2, 1e-12);
  Point2 m;
  ArcPointAt(&a, 0.5, &m, nullptr);
  EXPECT_NEAR(std::hypot(m.x, m.y), 2, 1e-12);
}

// Seeded random pairs of arcs that turn the same way, the second starting
// 0.05 to 0.55 from the first's end and leaving within half a radian of
// its direction: the biarc join keeps each arc's far end, the two meet at
// the joint and run on there without turning back (a cusp: some roots of
// the biarc equations turn one arc the other way round).
TEST(ArcOperations, BiarcJoinOfArcsTurningTheSameWayHasNoCusp) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1);
  int cusps = 0;
  for (int k = 0; k < 3000; ++k) {
    const double r1 = 0.5 + 5 * u(rng), a0 = 2 * kPi * u(rng), sweep1 = 0.3 + 1.5 * u(rng);
    const double way = u(rng) < 0.5 ? 1 : -1;
    const Point2 s1{r1 * std::cos(a0), r1 * std::sin(a0)};
    const Point2 e1{r1 * std::cos(a0 + way * sweep1), r1 * std::sin(a0 + way * sweep1)};
    ArcRecord a1, a2;
    MakeArcByBulge(&s1, &e1, std::tan(way * sweep1 / 4), &a1);
    Point2 pe, te;
    ArcPointAt(&a1, 1, &pe, &te);
    VectorNormalize(&te, &te);
    const double gap = 0.05 + 0.5 * u(rng), ga = 2 * kPi * u(rng), turn = u(rng) - 0.5;
    const Point2 s2{pe.x + gap * std::cos(ga), pe.y + gap * std::sin(ga)};
    const Point2 t2{te.x * std::cos(turn) - te.y * std::sin(turn), te.x * std::sin(turn) + te.y * std::cos(turn)};
    const double r2 = 0.5 + 5 * u(rng), sweep2 = 0.3 + 1.5 * u(rng);
    const Point2 c2{s2.x - t2.y * way * r2, s2.y + t2.x * way * r2};
    const double b0 = std::atan2(s2.y - c2.y, s2.x - c2.x);
    const Point2 e2{c2.x + r2 * std::cos(b0 + way * sweep2), c2.y + r2 * std::sin(b0 + way * sweep2)};
    MakeArcByBulge(&s2, &e2, std::tan(way * sweep2 / 4), &a2);
    Point2 ps, ts;
    ArcPointAt(&a2, 0, &ps, &ts);
    VectorNormalize(&ts, &ts);
    ASSERT_EQ(ArcBiarcJoin(&a1, 0, 1, &pe, &te, &a2, 1, 1, &ps, &ts), 1);
    Point2 x1, u1, x2, u2;
    ArcPointAt(&a1, 1, &x1, &u1);
    ArcPointAt(&a2, 0, &x2, &u2);
    VectorNormalize(&u1, &u1);
    VectorNormalize(&u2, &u2);
    EXPECT_NEAR(a1.segment.sx, s1.x, 1e-9);
    EXPECT_NEAR(a1.segment.sy, s1.y, 1e-9);
    EXPECT_NEAR(a2.segment.ex, e2.x, 1e-9);
    EXPECT_NEAR(a2.segment.ey, e2.y, 1e-9);
    EXPECT_NEAR(std::hypot(x1.x - x2.x, x1.y - x2.y), 0, 1e-9);
    if (u1.x * u2.x + u1.y * u2.y < 0 && ++cusps <= 3)
      ADD_FAILURE() << "pair " << k << ": the arcs turn back at the joint (" << x1.x << ", " << x1.y << ")";
  }
  EXPECT_EQ(cusps, 0);
}

}  // namespace
}  // namespace kernel
