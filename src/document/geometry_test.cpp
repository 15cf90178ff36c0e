#include "document/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qz {
namespace {

constexpr double kEps = 1e-9;

TEST(Geometry, RoundToNearestTakesHalvesAwayFromZero) {
  EXPECT_EQ(RoundToNearest(2.5), 3.0);
  EXPECT_EQ(RoundToNearest(-2.5), -3.0);
  EXPECT_EQ(RoundToNearest(-2.4), -2.0);
  EXPECT_EQ(RoundToNearest(2.4999), 2.0);
}

TEST(Geometry, PointDistanceTreatsTinyDistancesAsZero) {
  EXPECT_EQ(PointDistance(0, 0, 0.000009, 0), 0.0);
  EXPECT_NEAR(PointDistance(0, 0, 0.00002, 0), 0.00002, 1e-15);
  EXPECT_NEAR(PointDistance(1, 1, 4, 5), 5.0, kEps);
}

TEST(Geometry, RotationsAreCounterClockwise) {
  double x, y;
  RotatePoint(2, 1, 1, 1, kHalfPi, x, y);
  EXPECT_NEAR(x, 1, kEps);
  EXPECT_NEAR(y, 2, kEps);
  RotateVector(1, 0, x, y, kPi);
  EXPECT_NEAR(x, -1, kEps);
  EXPECT_NEAR(y, 0, kEps);
  double px = 3, py = 0;
  RotatePointInPlace(px, py, 0, 0, -kHalfPi);
  EXPECT_NEAR(px, 0, kEps);
  EXPECT_NEAR(py, -3, kEps);
}

TEST(Geometry, UnitVectorOfCoincidentPointsIsZeroWithTinyLength) {
  double ux = 9, uy = 9;
  EXPECT_EQ(UnitVector(1, 1, 1, 1, ux, uy), 1e-5);
  EXPECT_EQ(ux, 0.0);
  EXPECT_EQ(uy, 0.0);
  EXPECT_NEAR(UnitVector(0, 0, 0, -2, ux, uy), 2.0, kEps);
  EXPECT_NEAR(uy, -1.0, kEps);
}

TEST(Geometry, LineEquationGivesTheLeftNormalAndSignedDistance) {
  double a, b, c;
  LineEquation(0, 1, 2, 1, a, b, c);  // y = 1, pointing +x
  EXPECT_NEAR(a, 0, kEps);
  EXPECT_NEAR(b, 1, kEps);
  EXPECT_NEAR(c, -1, kEps);
  EXPECT_NEAR(SignedLineDistance(0, 1, 2, 1, 5, 3), 2.0, kEps);
  EXPECT_TRUE(IsLeftOfLine(0, 1, 2, 1, 5, 3));
  EXPECT_FALSE(IsLeftOfLine(0, 1, 2, 1, 5, -3));
  double bx, by, ux, uy;
  LineBaseAndDirection(a, b, c, bx, by, ux, uy);
  EXPECT_NEAR(bx, 0, kEps);
  EXPECT_NEAR(by, 1, kEps);
  EXPECT_NEAR(ux, 1, kEps);
  EXPECT_NEAR(uy, 0, kEps);
  double fx, fy;
  PerpendicularFoot(0, 0, 2, 2, 2, 0, fx, fy);
  EXPECT_NEAR(fx, 1, kEps);
  EXPECT_NEAR(fy, 1, kEps);
}

TEST(Geometry, SegmentTestsAtTheStartPoint) {
  EXPECT_EQ(FootSideOfSegment(0, 0, 10, 0, 0, 0), 0);
  EXPECT_FALSE(FootWithinSegment(0, 0, 10, 0, 0, 0));
  EXPECT_TRUE(FootOnSegment(0, 0, 10, 0, 0, 0));
}

TEST(Geometry, SegmentTestsAlongAndBeyondTheSegment) {
  EXPECT_EQ(FootSideOfSegment(0, 0, 10, 0, -1, 3), -1);
  EXPECT_EQ(FootSideOfSegment(0, 0, 10, 0, 11, 3), 1);
  EXPECT_TRUE(FootWithinSegment(0, 0, 10, 0, 5, 3));
  EXPECT_TRUE(FootWithinSegmentInterior(0, 0, 10, 0, 5, 3));
  EXPECT_FALSE(FootWithinSegmentInterior(0, 0, 10, 0, 0.05, 3)) << "foot 0.05 from the start";
  EXPECT_TRUE(FootOnSegment(0, 0, 10, 0, 10.0004, 0)) << "within the projection slack";
  EXPECT_FALSE(FootOnSegment(0, 0, 10, 0, 10.01, 0));
  // Degenerate segments.
  EXPECT_TRUE(FootWithinSegment(1, 1, 1, 1, 5, 5));
  EXPECT_TRUE(FootWithinSegmentInterior(1, 1, 1, 1, 5, 5));
  EXPECT_FALSE(FootOnSegment(1, 1, 1, 1, 1, 1));
  EXPECT_EQ(FootSideOfSegment(1, 1, 1, 1, 9, 9), 0);
}

TEST(Geometry, PointSegmentDistanceUsesTheNearestPart) {
  EXPECT_NEAR(PointSegmentDistance(0, 0, 10, 0, 5, 3), 3, kEps);
  EXPECT_NEAR(PointSegmentDistance(0, 0, 10, 0, -3, 4), 5, kEps);
  EXPECT_NEAR(PointSegmentDistance(0, 0, 10, 0, 13, 4), 5, kEps);
  EXPECT_NEAR(PointSegmentDistance(2, 2, 2, 2, 5, 6), 5, kEps);
}

TEST(Geometry, CircleAndArcDistances) {
  EXPECT_NEAR(CircleDistance(0, 0, 5, 1, 0), 4, kEps);
  // Quarter arc from 0 to 90 degrees of radius 1.
  EXPECT_NEAR(ArcDistance(0, 0, 1, 0, kHalfPi, 2, 2), std::sqrt(8.0) - 1, kEps);
  EXPECT_NEAR(ArcDistance(0, 0, 1, 0, kHalfPi, -2, 0), std::sqrt(5.0), kEps) << "to (0, 1)";
}

struct PseudoCase {
  const char* name;
  double radians;
  double pseudo;
};

TEST(Geometry, RadianToPseudoAngleTable) {
  const PseudoCase cases[] = {
      {"zero", 0, 0},
      {"eighth", kPi / 4, std::tan(kPi / 8)},
      {"half_pi", kHalfPi, 1.0},
      {"pi", kPi, 2.0},
      {"minus_half_pi", -kHalfPi, 3.0},
      {"full_turn", kTwoPi, 4.0},
      {"tiny_is_zero", 1e-13, 0.0},
      {"one_turn_corrected", kTwoPi + kHalfPi, 1.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(RadianToPseudoAngle(c.radians), c.pseudo, kEps) << c.name;
}

TEST(Geometry, PseudoAngleRoundTripsAndFullTurnIsZero) {
  for (double a = 0; a < kTwoPi; a += 0.05)
    EXPECT_NEAR(PseudoAngleToRadian(RadianToPseudoAngle(a)), a, 1e-12) << a;
  EXPECT_EQ(PseudoAngleToRadian(4.0), 0.0);
  for (double a = 0; a < kTwoPi; a += 0.3) {
    double x, y;
    PseudoAnglePoint(1, 2, 3, RadianToPseudoAngle(a), x, y);
    EXPECT_NEAR(x, 1 + 3 * std::cos(a), 1e-9) << a;
    EXPECT_NEAR(y, 2 + 3 * std::sin(a), 1e-9) << a;
  }
}

TEST(Geometry, VectorPseudoAngleSnapsNearAxes) {
  EXPECT_NEAR(VectorPseudoAngle(0, 0, 1, 1), std::tan(kPi / 8), kEps);
  EXPECT_EQ(VectorPseudoAngle(0, 0, -1, 0.00004), 2.0);
  EXPECT_EQ(VectorPseudoAngle(0, 0, 0.00004, 5), 1.0);
  EXPECT_EQ(VectorPseudoAngle(0, 0, 1, -0.00001), 4.0);
  EXPECT_EQ(VectorPseudoAngle(3, 3, 3, 3), 1.0);
  // Agrees with the radian conversion off the axes, all four quadrants.
  for (double a = 0.1; a < kTwoPi; a += 0.4)
    EXPECT_NEAR(VectorPseudoAngle(0, 0, std::cos(a), std::sin(a)), RadianToPseudoAngle(a), 1e-9)
        << a;
}

TEST(Geometry, NormalizeArcAnglesTable) {
  struct Case {
    const char* name;
    double s, e, ws, we;
  } cases[] = {
      {"above_a_turn", 7, 8, 7 - kTwoPi, 8 - kTwoPi},
      {"below_a_turn", -7, -6, -7 + kTwoPi, -6 + kTwoPi},
      {"crossing_zero", DegToRad(350), DegToRad(10), DegToRad(350) - kTwoPi, DegToRad(10)},
      {"full_circle_unchanged", 0, kTwoPi, 0, kTwoPi},
  };
  for (const auto& c : cases) {
    double s = c.s, e = c.e;
    NormalizeArcAngles(s, e);
    EXPECT_NEAR(s, c.ws, 1e-12) << c.name;
    EXPECT_NEAR(e, c.we, 1e-12) << c.name;
  }
  double s = INFINITY, e = 1;
  NormalizeArcAngles(s, e);  // returns instead of looping forever
  EXPECT_EQ(e, 1);
}

// The one-step form agrees with the loop it replaces wherever the loop ends,
// and returns at once where the loop would not.
TEST(Geometry, AddTurnsUpToIsTheLoopInOneStep) {
  const auto loop = [](double v, double least, double turn, bool strict) {
    while (strict ? v <= least : v < least) v += turn;
    return v;
  };
  const double values[] = {-1000.5, -kTwoPi, -1e-15, 0, 1e-15, 3, kTwoPi, 7, 123.25};
  const double bounds[] = {-7, -kTwoPi, 0, 0.5, kTwoPi, 40};
  for (double v : values)
    for (double least : bounds)
      for (bool strict : {false, true}) {
        const double want = loop(v, least, kTwoPi, strict);
        const double got = AddTurnsUpTo(v, least, kTwoPi, strict);
        EXPECT_NEAR(got, want, 1e-9) << v << " " << least << " " << strict;
        EXPECT_TRUE(strict ? got > least : got >= least) << v << " " << least;
      }
  EXPECT_EQ(AddTurnsUpTo(360, 0, 360, true), 360);
  EXPECT_EQ(AddTurnsUpTo(0, 0, 360, true), 360) << "strict: equal is a turn short";
  // Where the loop never ends: a value no turn changes is brought up all
  // the same; values or bounds that are no number come back as they are.
  EXPECT_GE(AddTurnsUpTo(-1e300, 0, kTwoPi), 0);
  EXPECT_EQ(AddTurnsUpTo(-INFINITY, 0, kTwoPi), -INFINITY);
  EXPECT_TRUE(std::isnan(AddTurnsUpTo(NAN, 0, kTwoPi)));
  EXPECT_EQ(AddTurnsUpTo(1, INFINITY, kTwoPi), 1);
}

TEST(Geometry, ArcRangeTestsAcrossThePositiveXAxis) {
  const double s = 3 * kHalfPi, e = kHalfPi;  // the right half, crossing +x
  EXPECT_TRUE(AngleInArc(0, 0, s, e, 1, 0));
  EXPECT_FALSE(AngleInArc(0, 0, s, e, -1, 0));
  EXPECT_FALSE(AngleInArc(0, 0, s, e, 0, 1)) << "exactly at the end";
  EXPECT_FALSE(AngleInArc(0, 0, s, e, 0, -1)) << "exactly at the start";
  EXPECT_TRUE(AngleInArcTolerant(0, 0, s, e, 0, 1));
  EXPECT_TRUE(AngleInArcTolerant(0, 0, s, e, 0, -1));
  // Interior: 0.05 degree off an end is too close, 1 degree is not.
  EXPECT_FALSE(AngleInArcInterior(0, 0, 0, kHalfPi, std::cos(DegToRad(0.05)),
                                  std::sin(DegToRad(0.05))));
  EXPECT_TRUE(AngleInArcInterior(0, 0, 0, kHalfPi, std::cos(DegToRad(1)), std::sin(DegToRad(1))));
}

TEST(Geometry, ArcEndPoints) {
  double sx, sy, ex, ey;
  ArcEndPoints(1, 1, 2, 0, kPi, sx, sy, ex, ey);
  EXPECT_NEAR(sx, 3, kEps);
  EXPECT_NEAR(sy, 1, kEps);
  EXPECT_NEAR(ex, -1, kEps);
  EXPECT_NEAR(ey, 1, kEps);
}

TEST(Geometry, IntersectLinesRefusesNearlyParallelLines) {
  double x = 77, y = 77;
  const double a = DegToRad(0.001);
  EXPECT_EQ(IntersectLines(0, 0, 1, 0, 0, 1, std::cos(a), 1 + std::sin(a), x, y), 0);
  EXPECT_EQ(x, 77) << "out-parameters stay untouched";
  ASSERT_EQ(IntersectLines(0, 0, 2, 2, 0, 2, 2, 0, x, y), 1);
  EXPECT_NEAR(x, 1, kEps);
  EXPECT_NEAR(y, 1, kEps);
}

TEST(Geometry, IntersectLineCircleOrdersPointsAlongTheLine) {
  double x1, y1, x2 = 77, y2 = 77;
  ASSERT_EQ(IntersectLineCircle(0, 0, 1, 0, 0, 0, 1, x1, y1, x2, y2), 2);
  EXPECT_NEAR(x1, -1, kEps);
  EXPECT_NEAR(x2, 1, kEps);
  // The reversed line gives the points the other way round.
  ASSERT_EQ(IntersectLineCircle(1, 0, 0, 0, 0, 0, 1, x1, y1, x2, y2), 2);
  EXPECT_NEAR(x1, 1, kEps);
  EXPECT_NEAR(x2, -1, kEps);
  x2 = y2 = 77;
  ASSERT_EQ(IntersectLineCircle(0, 0, 1, 0, 0, 1, 1, x1, y1, x2, y2), 1) << "tangent";
  EXPECT_NEAR(x1, 0, kEps);
  EXPECT_NEAR(y1, 0, kEps);
  EXPECT_EQ(x2, 77);
  EXPECT_EQ(IntersectLineCircle(0, 0, 1, 0, 0, 5, 1, x1, y1, x2, y2), 0);
}

TEST(Geometry, IntersectCirclesTable) {
  double x1, y1, x2, y2;
  ASSERT_EQ(IntersectCircles(0, 0, 1, 1, 0, 1, x1, y1, x2, y2), 2);
  EXPECT_NEAR(x1, 0.5, kEps);
  EXPECT_NEAR(y1, std::sqrt(3.0) / 2, kEps) << "first point left of c1->c2";
  EXPECT_NEAR(x2, 0.5, kEps);
  EXPECT_NEAR(y2, -std::sqrt(3.0) / 2, kEps);

  ASSERT_EQ(IntersectCircles(0, 0, 1, 2, 0, 1, x1, y1, x2, y2), 1) << "outside touch";
  EXPECT_NEAR(x1, 1, kEps);
  EXPECT_NEAR(y1, 0, kEps);
  ASSERT_EQ(IntersectCircles(0, 0, 3, 1, 0, 2, x1, y1, x2, y2), 1) << "2 touches 1 inside";
  EXPECT_NEAR(x1, 3, kEps);
  ASSERT_EQ(IntersectCircles(0, 0, 2, 1, 0, 3, x1, y1, x2, y2), 1) << "1 touches 2 inside";
  EXPECT_NEAR(x1, -2, kEps);
  EXPECT_EQ(IntersectCircles(0, 0, 1, 0, 0, 2, x1, y1, x2, y2), 0) << "equal centres";
  EXPECT_EQ(IntersectCircles(0, 0, 1, 5, 0, 1, x1, y1, x2, y2), 0) << "apart";
}

TEST(Geometry, NearerPointPrefersTheSecondOnATie) {
  double x, y;
  NearerPoint(0, 0, 2, 0, 1, 0, x, y);
  EXPECT_EQ(x, 2);
  NearerPoint(0, 0, 2, 0, 0.5, 0, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_NEAR(RadToDeg(DegToRad(33)), 33, 1e-12);
}

// The box of elliptic arcs against a dense walk along each arc, worked out
// from the ellipse's definition alone: the walk stays inside the box and
// reaches its every side.
TEST(Geometry, EllipseArcBoxHoldsTheArcAndNoMore) {
  struct Case {
    const char* name;
    double cx, cy, rot, a, b, s, e;
  } cases[] = {
      {"whole, upright", 0, 0, 0, 20, 10, 0, 2 * kPi},
      {"whole, turned", 3, -7, 0.4636476090008061, 22.360679774997898, 8.94427190999916, 0, 2 * kPi},
      {"through 0 (5.5 to 1.0)", 0, 0, 0, 20, 10, 5.5 - 2 * kPi, 1.0},
      {"through 0, turned", 100, 40, 2.5, 11.18, 3.354, -2.2831853071795862, 0.7},
      {"within a quadrant: its ends", -5, 5, 0, 8, 2, 0.2, 0.5},
      {"minor axis the longer, turned back", 1, 2, -1.1, 3, 8, 1, 4},
      {"more than a turn", 0, 0, 0.8, 6, 2, 1, 1 + 2 * kPi + 0.5},
      {"far parameters", 0, 0, 0.3, 5, 4, 1000.3, 1003.0},
      {"mirrored (a negative half axis)", 2, 2, 0.3, 10, -4, 0.5, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double x0, y0, x1, y1;
    EllipseArcBox(c.cx, c.cy, c.rot, c.a, c.b, c.s, c.e, x0, y0, x1, y1);
    double wx0 = HUGE_VAL, wy0 = HUGE_VAL, wx1 = -HUGE_VAL, wy1 = -HUGE_VAL;
    const int n = 200000;
    for (int i = 0; i <= n; ++i) {
      const double t = c.s + (c.e - c.s) * i / n;
      const double u = c.a * std::cos(t), v = c.b * std::sin(t);
      const double x = c.cx + u * std::cos(c.rot) - v * std::sin(c.rot);
      const double y = c.cy + u * std::sin(c.rot) + v * std::cos(c.rot);
      wx0 = std::min(wx0, x), wx1 = std::max(wx1, x);
      wy0 = std::min(wy0, y), wy1 = std::max(wy1, y);
    }
    // A step of the walk falls short of an extreme by at most a (step)^2 / 2.
    const double step = std::fabs(c.e - c.s) / n;
    const double slack = std::max(std::fabs(c.a), std::fabs(c.b)) * step * step + 1e-12;
    EXPECT_NEAR(x0, wx0, slack);
    EXPECT_NEAR(y0, wy0, slack);
    EXPECT_NEAR(x1, wx1, slack);
    EXPECT_NEAR(y1, wy1, slack);
    EXPECT_LE(x0, wx0 + 1e-12);
    EXPECT_LE(y0, wy0 + 1e-12);
    EXPECT_GE(x1, wx1 - 1e-12);
    EXPECT_GE(y1, wy1 - 1e-12);
  }
  // An arc stored with its end below its start draws nothing between: the
  // box of its two ends.
  double x0, y0, x1, y1;
  EllipseArcBox(0, 0, 0, 20, 10, 2.0, 1.0, x0, y0, x1, y1);
  EXPECT_NEAR(x0, 20 * std::cos(2.0), kEps);
  EXPECT_NEAR(x1, 20 * std::cos(1.0), kEps);
  EXPECT_NEAR(y0, 10 * std::sin(1.0), kEps);
  EXPECT_NEAR(y1, 10 * std::sin(2.0), kEps);
}

}  // namespace
}  // namespace qz
