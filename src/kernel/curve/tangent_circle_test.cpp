#include "kernel/curve/tangent_circle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace kernel {
namespace {

TangentCurve Line(double x1, double y1, double x2, double y2) {
  TangentCurve c;
  c.type = 2;
  c.line.base[0] = x1;
  c.line.base[1] = y1;
  c.line.direction[0] = x2 - x1;
  c.line.direction[1] = y2 - y1;
  return c;
}

TangentCurve Circle(double cx, double cy, double r) {
  TangentCurve c;
  c.type = 1;
  c.arc.centre[0] = cx;
  c.arc.centre[1] = cy;
  c.arc.u[0] = 1;
  c.arc.v[1] = 1;
  c.arc.radius = r;
  c.arc.start = 0;
  c.arc.end = 6.278185307179586;
  return c;
}

// How far the circle (x, y, r) is from touching the curve as a whole (a
// line infinite, an arc its full circle, touched from outside, inside or
// enclosing it).
double TouchError(const TangentCurve& c, double x, double y, double r) {
  if (c.type == 1) {
    const double d = std::hypot(x - c.arc.centre[0], y - c.arc.centre[1]);
    return std::min(std::fabs(std::fabs(d - c.arc.radius) - r), std::fabs(d + c.arc.radius - r));
  }
  const double dx = c.line.direction[0], dy = c.line.direction[1];
  return std::fabs(std::fabs((x - c.line.base[0]) * dy - (y - c.line.base[1]) * dx) / std::hypot(dx, dy) - r);
}

TEST(TangentCircle, TriangleStartedNearTheIncircleConvergesToIt) {
  const TangentCurve a = Line(0, 0, 4, 0), b = Line(4, 0, 0, 3), c = Line(0, 3, 0, 0);
  double r = 0.8, x = 1.2, y = 0.9, t1 = 0.3, t2 = 0.5, t3 = 0.6;
  int status = 99;
  EXPECT_EQ(SolveTangentCircle(a, b, c, r, x, y, t1, t2, t3, 1e-5, status), kTangentOnCurves);
  EXPECT_EQ(status, kTangentOnCurves);
  EXPECT_NEAR(r, 1, 1e-6);
  EXPECT_NEAR(x, 1, 1e-6);
  EXPECT_NEAR(y, 1, 1e-6);
  EXPECT_NEAR(t1, 0.25, 1e-6);
}

TEST(TangentCircle, TouchingPointOnAnExtensionIsStatusOneAndZeroToleranceNeverConverges) {
  // An excircle touches two of the sides on their extensions.
  const TangentCurve a = Line(0, 0, 4, 0), b = Line(4, 0, 0, 3), c = Line(0, 3, 0, 0);
  double r = 6, x = 6, y = -6, t1 = 1.5, t2 = -0.3, t3 = 1.5;
  int status = 0;
  SolveTangentCircle(a, b, c, r, x, y, t1, t2, t3, 1e-5, status);
  EXPECT_EQ(status, kTangentOnExtension);
  EXPECT_GT(r, 1.5);  // not the incircle
  // |R^2 - d^2| below the tolerance: |R - d| below tolerance / 2R.
  for (const TangentCurve* k : {&a, &b, &c}) EXPECT_LT(TouchError(*k, x, y, r), 1e-5 / (2 * r));
  double r0 = 0.8, x0 = 1.2, y0 = 0.9, s1 = 0.3, s2 = 0.5, s3 = 0.6;
  EXPECT_EQ(SolveTangentCircle(a, b, c, r0, x0, y0, s1, s2, s3, 0, status), kTangentNoConvergence);
}

TEST(TangentCircle, SeededSolutionsTouchEachOfTheirThreeCurves) {
  std::mt19937 rng(8231);
  std::uniform_real_distribution<double> pos(-50, 50), rad(1, 20), par(-0.01, 1.01);
  int solved = 0;
  for (int round = 0; round < 300; ++round) {
    TangentCurve curves[3];
    for (TangentCurve& c : curves)
      c = rng() % 2 ? Circle(pos(rng), pos(rng), rad(rng)) : Line(pos(rng), pos(rng), pos(rng), pos(rng));
    double r = 10, x = 0, y = 0, t1 = par(rng), t2 = par(rng), t3 = par(rng);
    int status = 0;
    SolveTangentCircle(curves[0], curves[1], curves[2], r, x, y, t1, t2, t3, 1e-5, status);
    if (status != kTangentOnCurves && status != kTangentOnExtension) continue;
    ++solved;
    for (const TangentCurve& c : curves) EXPECT_LT(TouchError(c, x, y, r), 1e-6);
  }
  EXPECT_GT(solved, 30);
}

TEST(TangentCircle, LinearSystemPivotsSolvesAndReportsSingularity) {
  double m[2][3] = {{0, 2, 4}, {3, 1, 5}};  // the first pivot needs a row swap
  double det = 0;
  ASSERT_EQ(SolveLinearSystem(&m[0][0], 2, 3, det, 1e-14), 0);
  EXPECT_NEAR(m[0][2], 1, 1e-12);
  EXPECT_NEAR(m[1][2], 2, 1e-12);
  EXPECT_NEAR(det, -6, 1e-12);
  double s[2][3] = {{1, 2, 3}, {2, 4, 6}};
  EXPECT_EQ(SolveLinearSystem(&s[0][0], 2, 3, det, 1e-14), -1);
  double big[2][3] = {{1e200, 0, 1}, {0, 1e200, 1}};
  EXPECT_EQ(SolveLinearSystem(&big[0][0], 2, 3, det, 1e-14), 1);
  EXPECT_EQ(det, 0);
}

TEST(TangentCircle, CircleThroughPointsAndItsCollinearFallbacks) {
  double x = 0, y = 0, r = 0;
  ASSERT_EQ(CircleThroughPoints(5, 0, 0, 5, -5, 0, x, y, r, 0.01), 1);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 0, 1e-12);
  EXPECT_NEAR(r, 5, 1e-12);
  // Collinear and far apart: nothing written.
  x = y = r = 7;
  EXPECT_EQ(CircleThroughPoints(0, 0, 1, 0, 2, 0, x, y, r, 0.1), 0);
  EXPECT_EQ(x, 7);
  // Points 1 and 2 together: midpoint of 1 and 3.
  ASSERT_EQ(CircleThroughPoints(0, 0, 0, 0, 4, 0, x, y, r, 0.1), 1);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(r, 2);
  // All three together: their mean.
  ASSERT_EQ(CircleThroughPoints(0, 0, 0.03, 0, 0.06, 0, x, y, r, 0.1), 1);
  EXPECT_NEAR(x, 0.03, 1e-15);
  double sx = 0, sy = 0;
  EXPECT_EQ(Solve2x2(1, 1, -3, 1, -1, -1, sx, sy, 1e-15), 1);
  EXPECT_DOUBLE_EQ(sx, 2);
  EXPECT_DOUBLE_EQ(sy, 1);
}

}  // namespace
}  // namespace kernel
