#include "kernel/curve/bulge_segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/base/tolerances.h"

namespace kernel {
namespace {

BulgeSegment Seg(double sx, double sy, double b, double ex, double ey) { return {sx, sy, b, ex, ey}; }

TEST(BulgeSegment, HalfCircleMeasures) {
  const BulgeSegment s = Seg(1, 0, 1, -1, 0);
  Point2 p, c, t0, t1;
  SegmentPointAt(&s, 0.5, &p, nullptr);
  EXPECT_NEAR(p.x, 0, 1e-15);
  EXPECT_NEAR(p.y, 1, 1e-15);
  SegmentCentre(&s, &c);
  EXPECT_NEAR(c.x, 0, 1e-15);
  EXPECT_NEAR(c.y, 0, 1e-15);
  EXPECT_DOUBLE_EQ(SegmentRadius(&s), 1);
  EXPECT_NEAR(SegmentLength(&s), kPi, 1e-15);
  EXPECT_DOUBLE_EQ(SegmentCurvature(&s), 1);
  SegmentStartTangent(&s, &t0);
  SegmentEndTangent(&s, &t1);
  EXPECT_NEAR(t0.x, 0, 1e-15);
  EXPECT_NEAR(t0.y, 2, 1e-15);
  EXPECT_NEAR(t1.y, -2, 1e-15);
  const BulgeSegment cw = Seg(1, 0, -1, -1, 0);
  SegmentPointAt(&cw, 0.5, &p, nullptr);
  EXPECT_NEAR(p.y, -1, 1e-15);
  EXPECT_EQ(SegmentDirection(&cw), -1);
  EXPECT_DOUBLE_EQ(SegmentCurvature(&cw), -1);
  const BulgeSegment line = Seg(0, 0, 0, 3, 4);
  EXPECT_EQ(SegmentRadius(&line), -1);
  SegmentCentre(&line, &c);
  EXPECT_EQ(c.x, 3);
  EXPECT_EQ(c.y, 4);
}

TEST(BulgeSegment, EveryPointLiesOnTheCircle) {
  const BulgeSegment s = Seg(1, 0, 0.7, -1, 0);
  Point2 c, p;
  SegmentCentre(&s, &c);
  EXPECT_NEAR(c.y, -0.36428571428571427, 1e-15);
  const double r = SegmentRadius(&s);
  EXPECT_NEAR(r, 1.0642857142857143, 1e-15);
  SegmentPointAt(&s, 0.5, &p, nullptr);
  EXPECT_NEAR(p.y, 0.7, 1e-15);
  for (double t = 0; t <= 1.0001; t += 0.05) {
    SegmentPointAt(&s, t, &p, nullptr);
    EXPECT_NEAR(Point2Distance(&p, &c), r, 1e-14) << t;
  }
  // The derivatives of the rational form agree with a finite difference.
  Point2 d[3], a, b;
  ASSERT_TRUE(SegmentDerivatives(&s, 0.3, 2, d));
  SegmentPointAt(&s, 0.3 - 1e-6, &a, nullptr);
  SegmentPointAt(&s, 0.3 + 1e-6, &b, nullptr);
  EXPECT_NEAR(d[1].x, (b.x - a.x) / 2e-6, 1e-6);
  EXPECT_NEAR(d[1].y, (b.y - a.y) / 2e-6, 1e-6);
  Point2 tangent;
  SegmentPointAt(&s, 0.3, nullptr, &tangent);
  EXPECT_NEAR(tangent.x, d[1].x, 1e-13);
}

// A point that stays on a circle about C has (P - C) . P' = 0 and, taking
// derivatives of that, (P - C) . P'' + P' . P' = 0 and
// (P - C) . P''' + 3 P' . P'' = 0: the higher derivatives of the rational
// form are held to these, for both senses and more than a half circle.
TEST(BulgeSegment, HigherDerivativesKeepThePointOnItsCircle) {
  for (double b : {0.7, -0.4, 1.5, -3.0}) {
    const BulgeSegment s = Seg(2, 1, b, -3, 4);
    Point2 c;
    SegmentCentre(&s, &c);
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
      Point2 d[4];
      ASSERT_EQ(SegmentEvaluate(&s, t, 3, d), 1);
      const Point2 r{d[0].x - c.x, d[0].y - c.y};
      const double scale = 1 + VectorLengthSquared(&d[1]) + VectorLength(&d[1]) * VectorLength(&d[2]);
      EXPECT_NEAR(VectorDot(&r, &d[1]) / scale, 0, 1e-13) << b << " " << t;
      EXPECT_NEAR((VectorDot(&r, &d[2]) + VectorDot(&d[1], &d[1])) / scale, 0, 1e-13) << b << " " << t;
      EXPECT_NEAR((VectorDot(&r, &d[3]) + 3 * VectorDot(&d[1], &d[2])) / scale, 0, 1e-13) << b << " " << t;
    }
  }
}

// The parameter at a swept angle, in both senses: on the segment the angle
// SegmentAngleAt gives leads back to its parameter (a clockwise angle also
// when given negative); on the rest of the circle the angle is swept from
// the start, the included angle and then the rest's own angle.
TEST(BulgeSegment, ParamAtAngleUndoesTheSweptAngleInBothSenses) {
  for (double b : {0.5, -0.5, 2.0, -2.0}) {
    const BulgeSegment s = Seg(1, 0, b, 0, 1);
    const double alpha = BulgeToAngle(b);
    for (double t : {0.0, 0.25, 0.5, 0.9, 1.3, 1.7}) {
      double angle = SegmentAngleAt(&s, t);  // a direction angle, 0 .. 2 pi
      if (t > 1) {
        angle = alpha + (b < 0 ? angle - kTwoPi : angle);
        if (angle < 0) angle += kTwoPi;
      }
      EXPECT_NEAR(SegmentParamAtAngle(&s, angle), t, 1e-12) << b << " " << t;
      if (b < 0 && t > 0 && t <= 1) {
        EXPECT_NEAR(SegmentParamAtAngle(&s, angle - kTwoPi), t, 1e-12) << b << " " << t;
      }
    }
  }
}

// A segment cut to its part a..b and extended again over a..b is the segment
// it was cut from; the parameter of an arc is not proportional to its angle,
// so a proportional stretch of the part would leave the circle's other
// points as ends. Where the part is more than half a circle another,
// lesser segment may hold it too: its part a..b is the same part.
TEST(BulgeSegment, ExtendToRangeUndoesTheSubRange) {
  const struct {
    const char* name;
    double bulge, a, b;
  } cases[] = {
      {"straight", 0, 0.2, 0.7},
      {"counter_clockwise", 0.6, 0.2, 0.7},
      {"clockwise_reversed_range", -0.8, 0.9, 0.3},
      {"nearly_straight", 1e-7, 0.1, 0.45},
      {"half_circle_middle_part", 1, 0.4, 0.6},
      {"range_beyond_the_ends", 0.3, -0.2, 1.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BulgeSegment s = Seg(1.3, -2.2, c.bulge, -3.1, 4.4);
    BulgeSegment part, whole;
    SegmentSubRange(&s, c.a, c.b, &part);
    ASSERT_NE(SegmentExtendToRange(&part, c.a, c.b, &whole), nullptr);
    EXPECT_NEAR(whole.sx, s.sx, 1e-12);
    EXPECT_NEAR(whole.sy, s.sy, 1e-12);
    EXPECT_NEAR(whole.ex, s.ex, 1e-12);
    EXPECT_NEAR(whole.ey, s.ey, 1e-12);
    EXPECT_NEAR(whole.bulge, s.bulge, 1e-12 * (1 + std::fabs(s.bulge)));
  }
  // More than a half circle: the segment found has the same part a..b.
  const BulgeSegment big = Seg(1, 0, 2.5, -1, 1);
  BulgeSegment part, whole, again;
  SegmentSubRange(&big, 0.3, 0.9, &part);
  ASSERT_NE(SegmentExtendToRange(&part, 0.3, 0.9, &whole), nullptr);
  SegmentSubRange(&whole, 0.3, 0.9, &again);
  EXPECT_NEAR(again.sx, part.sx, 1e-12);
  EXPECT_NEAR(again.ey, part.ey, 1e-12);
  EXPECT_NEAR(again.bulge, part.bulge, 1e-12);
  // No segment turns far enough to hold a nearly whole circle as a hundredth
  // of itself, and an empty range holds nothing.
  const BulgeSegment nearly_whole = Seg(1, 0, 10, 0, 1);
  EXPECT_EQ(SegmentExtendToRange(&nearly_whole, 0, 0.01, &whole), nullptr);
  EXPECT_EQ(SegmentExtendToRange(&big, 0.5, 0.5, &whole), nullptr);
}

struct ProjectCase {
  std::string name;
  double bulge;
};

// Printed by name (gtest would dump raw bytes otherwise).
void PrintTo(const ProjectCase& c, std::ostream* os) { *os << c.name; }

class SegmentProjectTest : public ::testing::TestWithParam<ProjectCase> {};

TEST_P(SegmentProjectTest, PointsGiveBackTheirParameter) {
  const BulgeSegment s = Seg(2, 1, GetParam().bulge, -3, 4);
  for (double t : {0.0, 0.1, 0.5, 0.8, 1.0}) {
    Point2 p;
    SegmentPointAt(&s, t, &p, nullptr);
    double u = -1;
    ASSERT_TRUE(SegmentProjectPoint(&s, &p, &u, nullptr)) << t;
    EXPECT_NEAR(u, t, 1e-9) << t;
  }
  if (std::fabs(GetParam().bulge) > 0.01) {
    Point2 c;
    SegmentCentre(&s, &c);
    double u;
    EXPECT_FALSE(SegmentProjectPoint(&s, &c, &u, nullptr));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SegmentProjectTest,
                         ::testing::ValuesIn(std::vector<ProjectCase>{
                             {"shallow_ccw", 0.7},
                             {"clockwise", -0.4},
                             {"more_than_half", 1.5},
                             // Nearly straight: the closed form must not lose the parameter.
                             {"nearly_straight", 0.0001},
                         }),
                         [](const auto& info) { return info.param.name; });

TEST(BulgeSegment, ComplementSweepAndSplit) {
  const BulgeSegment s = Seg(1, 0, 0.5, 0, 1);
  BulgeSegment rest;
  ASSERT_NE(SegmentComplement(&s, &rest), nullptr);
  EXPECT_DOUBLE_EQ(rest.bulge, 2);
  EXPECT_NEAR(SegmentSweep(&s, 0, 1) + SegmentSweep(&rest, 0, 1), kTwoPi, 1e-14);
  EXPECT_EQ(SegmentSweep(&s, 0, 2), kTwoPi);
  EXPECT_NEAR(SegmentSweep(&s, 0, 1), std::fabs(4 * std::atan(0.5)), 1e-15);
  const BulgeSegment line = Seg(0, 0, 0, 1, 0);
  EXPECT_EQ(SegmentComplement(&line, &rest), nullptr);
  BulgeSegment a, b;
  const BulgeSegment half = Seg(1, 0, 1, -1, 0);
  SegmentSplitHalf(&half, &a, &b);
  EXPECT_NEAR(a.bulge, std::sqrt(2.0) - 1, 1e-15);
  EXPECT_NEAR(b.bulge, std::sqrt(2.0) - 1, 1e-15);
  EXPECT_NEAR(a.ex, 0, 1e-15);
  EXPECT_NEAR(a.ey, 1, 1e-15);
}

TEST(BulgeSegment, OffsetStaysConcentricUntilItTurnsOver) {
  const BulgeSegment s = Seg(1, 0, 1, -1, 0);
  BulgeSegment o;
  ASSERT_EQ(OffsetSegment(&s, -0.5, &o), 1);  // towards the centre
  EXPECT_NEAR(SegmentRadius(&o), 0.5, 1e-15);
  EXPECT_NEAR(o.sx, 0.5, 1e-15);
  EXPECT_EQ(OffsetSegment(&s, -1, &o), 0);
  ASSERT_EQ(OffsetSegment(&s, 2, &o), 1);
  EXPECT_NEAR(SegmentRadius(&o), 3, 1e-14);
  const BulgeSegment dot = Seg(1, 1, 0.3, 1, 1);
  EXPECT_EQ(OffsetSegment(&dot, 1, &o), 0);
}

TEST(BulgeSegment, Constructions) {
  BulgeSegment s;
  const Point2 a{1, 0}, top{0, 1}, b{-1, 0}, o{0, 0};
  SegmentThroughPoint(&a, &top, &b, &s);
  EXPECT_NEAR(s.bulge, 1, 1e-15);
  const Point2 up{0, 1};
  ASSERT_NE(SegmentFromTangent(&a, &up, &b, &s), nullptr);
  EXPECT_NEAR(s.bulge, 1, 1e-15);
  EXPECT_EQ(SegmentFromTangent(&a, &up, &a, &s), nullptr);
  EXPECT_EQ(s.bulge, 0);  // ends written, bulge zero
  // Around a centre: a clockwise quarter from (1, 0) to (0, -1).
  const Point2 down{0, -1};
  SegmentAroundCentre(&a, &down, &o, -1, &s);
  EXPECT_NEAR(s.bulge, -std::tan(kPi / 8), 1e-15);
  SegmentAroundCentre(&a, &b, &o, 1, &s);  // opposite ends
  EXPECT_NEAR(s.bulge, 1, 1e-15);
  EXPECT_NEAR(HalfAngleTangent(0.5, std::sqrt(3.0) / 2), std::tan(kPi / 6), 1e-15);
  EXPECT_NEAR(HalfAngleTangent(-0.5, -std::sqrt(3.0) / 2), std::tan(kPi / 6), 1e-15);
  Point2 c;
  ASSERT_TRUE(CentreFromTangent(&a, &up, &b, &c));
  EXPECT_NEAR(c.x, 0, 1e-15);
  EXPECT_NEAR(c.y, 0, 1e-15);
  EXPECT_FALSE(CentreFromTangent(&a, &up, &a, &c));
}

// The corner arc measures a turn of more than 90 degrees counter-clockwise,
// while the join arc takes every turn by its signed (shorter) measure.
TEST(BulgeSegment, JoinArcTakesTheSignedTurnCornerArcTheCounterClockwiseOne) {
  struct Case {
    const char* name;
    Point2 p, q;     // incoming and outgoing directions (any length)
    double turn;     // signed turn from p to q, radians
    double ccw_turn; // the same turn measured counter-clockwise
  };
  const Case cases[] = {
      {"gentle_left", {1, 0}, {1, 1}, kPi / 4, kPi / 4},
      {"gentle_right", {2, 0}, {1, -1}, -kPi / 4, -kPi / 4},
      {"sharp_right", {1, 0}, {-1, -1}, -3 * kPi / 4, 5 * kPi / 4},
      {"sharp_left", {0, 3}, {-1, -1}, 3 * kPi / 4, 3 * kPi / 4},
      // An exact reversal has no signed measure: the half turn to the left.
      {"reversal", {1, 0}, {-4, 0}, kPi, kPi},
  };
  const Point2 o{0, 0}, r_pt{5, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BulgeSegment join, corner;
    SegmentJoinArc(&o, &r_pt, &c.p, &c.q, 2.0, &join);
    EXPECT_NEAR(join.bulge, std::tan(c.turn / 4), 1e-14);
    Point2 pu, qu;
    VectorNormalize(&c.p, &pu);
    VectorNormalize(&c.q, &qu);
    EXPECT_NEAR(join.sx, 2 * pu.y, 1e-14);
    EXPECT_NEAR(join.sy, -2 * pu.x, 1e-14);
    EXPECT_NEAR(join.ex, 5 + 2 * qu.y, 1e-14);
    EXPECT_NEAR(join.ey, 5 - 2 * qu.x, 1e-14);
    SegmentCornerArc(&o, 2.0, &pu, &qu, &corner);
    EXPECT_NEAR(corner.bulge, std::tan(c.ccw_turn / 4), 1e-14);
  }
}

TEST(BulgeSegment, TransformsKeepOrRefuse) {
  const BulgeSegment s = Seg(1, 0, 0.4, 0, 1);
  BulgeSegment out;
  const AffineTransform shear{1, 1, 0, 0, 1, 0};
  EXPECT_FALSE(TransformSegment(&s, &shear, &out));
  const AffineTransform mirror{-1, 0, 0, 0, 1, 0};
  ASSERT_TRUE(TransformSegment(&s, &mirror, &out));
  EXPECT_EQ(out.bulge, -0.4);
  EXPECT_EQ(out.sx, -1);
  // Reversal keeps the point set: the reversed midpoint is the same point.
  BulgeSegment r;
  SegmentReverse(&s, &r);
  Point2 p, q;
  SegmentPointAt(&s, 0.5, &p, nullptr);
  SegmentPointAt(&r, 0.5, &q, nullptr);
  EXPECT_NEAR(p.x, q.x, 1e-15);
  EXPECT_NEAR(p.y, q.y, 1e-15);
}

TEST(BulgeSegment, BoxHoldsTheArcTop) {
  const BulgeSegment s = Seg(1, 0, 1, -1, 0);
  CurveBox b;
  SegmentBox(&s, 0, 1, &b);
  EXPECT_NEAR(b.ymax, 1, 1e-15);
  EXPECT_NEAR(b.ymin, 0, 1e-15);
  EXPECT_NEAR(b.xmin, -1, 1e-15);
  SegmentBox(&s, 0, 0.25, &b);
  EXPECT_LT(b.ymax, 1);
}

// Arcs whose end runs just short of, onto or just past the top of their
// circle (where the y extreme lies): the box holds every point of the arc
// and reaches its highest one, whether or not an extreme is inside.
TEST(BulgeSegment, BoxNearAnAxisDirectionAtAnEnd) {
  for (const double tilt : {-1e-3, -1e-7, -1e-12, 0.0, 1e-12, 1e-7, 1e-3}) {
    for (const int sense : {1, -1}) {
      const double a0 = kPi / 2 - sense * 0.5, a1 = kPi / 2 + sense * tilt;
      const BulgeSegment s{std::cos(a0), std::sin(a0), std::tan((a1 - a0) / 4), std::cos(a1), std::sin(a1)};
      CurveBox b;
      SegmentBox(&s, 0, 1, &b);
      const double top = tilt >= 0 ? 1.0 : std::sin(a1);
      EXPECT_NEAR(b.ymax, top, 1e-12) << tilt << " " << sense;
      for (int i = 0; i <= 64; ++i) {
        Point2 p;
        SegmentPointAt(&s, i / 64.0, &p, nullptr);
        EXPECT_LE(p.y, b.ymax + 1e-15);
        EXPECT_GE(p.x, b.xmin - 1e-15);
        EXPECT_LE(p.x, b.xmax + 1e-15);
      }
    }
  }
}

}  // namespace
}  // namespace kernel
