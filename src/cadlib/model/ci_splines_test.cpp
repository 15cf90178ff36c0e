#include "cadlib/model/ci_splines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cadlib {
namespace {

TEST(Splines, ControlPointOutlines) {
  TciDXFConverter c;
  TciDXFSpline polygon;
  polygon.Controls = {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}};
  polygon.Loaded(&c);
  ASSERT_EQ(polygon.PolyPoints.size(), 3u);
  EXPECT_EQ(polygon.PolyPoints[2].X, 3);

  // A quadratic B-spline over one span is the parabola y = 2x - x^2.
  TciDXFSpline q;
  q.Degree = 2;
  q.Controls = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
  for (double k : {0, 0, 0, 1, 1, 1}) q.AddKnot(k);
  q.Loaded(&c);
  ASSERT_GT(q.PolyPoints.size(), 5u);
  for (const TFPoint& p : q.PolyPoints) EXPECT_NEAR(p.Y, 2 * p.X - p.X * p.X, 1e-6) << p.X;
  EXPECT_NEAR(q.PolyPoints.front().X, 0, 1e-9);
  EXPECT_NEAR(q.PolyPoints.back().X, 2, 1e-6);

  // A clamped cubic: from the first to the last control point, inside
  // their hull.
  TciDXFSpline cubic;
  cubic.Controls = {{0, 0, 0}, {1, 3, 0}, {3, 3, 0}, {4, 0, 0}};
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) cubic.AddKnot(k);
  cubic.Loaded(&c);
  ASSERT_GT(cubic.PolyPoints.size(), 5u);
  EXPECT_NEAR(cubic.PolyPoints.front().X, 0, 1e-6);
  EXPECT_NEAR(cubic.PolyPoints.back().X, 4, 1e-6);
  for (const TFPoint& p : cubic.PolyPoints) {
    EXPECT_GE(p.Y, -1e-9);
    EXPECT_LE(p.Y, 2.25 + 1e-6);  // the curve's top is 3/4 of the control height
  }
}

TEST(Splines, FitPointInterpolation) {
  TciDXFConverter c;
  int parts = GetNumberOfSplineParts();
  TciDXFSpline line;
  line.Fit = {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}};
  line.Loaded(&c);
  EXPECT_EQ(line.Fit.size(), 2u);  // the duplicates are gone for good
  ASSERT_EQ(int(line.PolyPoints.size()), parts);
  for (const TFPoint& p : line.PolyPoints) EXPECT_NEAR(p.Y, 0, 1e-12);
  EXPECT_EQ(line.PolyPoints.back().X, 10);

  // The curve passes through every fit point.
  TciDXFSpline s;
  s.Fit = {{0, 0, 0}, {1, 1, 0}, {3, 0, 1}, {4, 2, 0}};
  s.EndingTangent = {5, 0, 0};  // out of range in X: not given there
  s.Loaded(&c);
  ASSERT_EQ(int(s.PolyPoints.size()), 3 * parts);
  for (int e = 0; e < 3; ++e) {
    const TFPoint& p = s.PolyPoints[std::size_t(e * parts)];
    EXPECT_NEAR(p.X, s.Fit[std::size_t(e)].X, 1e-9);
    EXPECT_NEAR(p.Y, s.Fit[std::size_t(e)].Y, 1e-9);
    EXPECT_NEAR(p.Z, s.Fit[std::size_t(e)].Z, 1e-9);
  }
  EXPECT_EQ(s.PolyPoints.back().Y, 2);

  // A given start tangent bends the start that way.
  TciDXFSpline t;
  t.Fit = {{0, 0, 0}, {10, 0, 0}};
  t.BeginningTangent = {0, 1, 0};
  t.Loaded(&c);
  EXPECT_GT(t.PolyPoints[1].Y, 0);

  TciDXFSpline one;
  one.Fit = {{1, 2, 3}, {1, 2, 3}};
  one.Loaded(&c);
  ASSERT_EQ(one.PolyPoints.size(), 1u);
  EXPECT_EQ(one.PolyPoints[0].Z, 0);
}

TEST(Splines, Helices) {
  TciDXFConverter c;
  TciCADHelix h;
  h.Point = {0, 0, 0};
  h.Start = {2, 0, 0};
  h.Radius = 2;
  h.Turns = 1;
  h.TurnHeight = 10;
  h.Loaded(&c);
  ASSERT_EQ(h.Fit.size(), 17u);
  EXPECT_NEAR(h.Fit.back().X, 2, 1e-9);
  EXPECT_NEAR(h.Fit.back().Y, 0, 1e-9);
  EXPECT_NEAR(h.Fit.back().Z, 10, 1e-9);
  for (const TFPoint& p : h.Fit) EXPECT_NEAR(std::hypot(p.X, p.Y), 2, 1e-9);
  EXPECT_GT(h.Fit[1].Y, 0);
  EXPECT_FALSE(h.PolyPoints.empty());
  h.Clockwise = true;
  h.Loaded(&c);
  EXPECT_LT(h.Fit[1].Y, 0);
  for (double turns : {-1.0, 0.0}) {
    TciCADHelix none;
    none.Turns = turns;
    none.Loaded(&c);
    EXPECT_TRUE(none.Fit.empty());
    EXPECT_TRUE(none.PolyPoints.empty());
  }
}

}  // namespace
}  // namespace cadlib
