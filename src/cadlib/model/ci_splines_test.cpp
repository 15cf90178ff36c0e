#include "cadlib/model/ci_splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_styles.h"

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

// Fit points by index: the fit points, on a closed spline fit point 0 once
// more, then the midpoint of the control points on either side of the fit
// count; nothing further. The control points go to a procedure only while
// the spline has at most one fit point.
TEST(Splines, FitPointsByIndexAndControlPointsByProcedure) {
  TciDXFSpline s;
  s.Fit = {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}};
  s.Controls = {{0, 0, 0}, {2, 4, 0}, {4, 6, 0}, {8, 2, 2}, {10, 0, 0}};
  struct Case {
    bool closed;
    int index;
    bool some;
    TFPoint want;
  };
  const Case cases[] = {{false, 0, true, {0, 0, 0}},  {false, 2, true, {10, 0, 0}}, {false, 3, true, {6, 4, 1}},
                        {false, 4, false, {}},        {false, -1, false, {}},      {true, 3, true, {0, 0, 0}},
                        {true, 4, true, {6, 4, 1}},   {true, 5, false, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.closed) + " " + std::to_string(c.index));
    s.SetFlags(c.closed ? 1 : 0);
    const std::optional<TFPoint> p = s.GetFitPoint(c.index);
    ASSERT_EQ(p.has_value(), c.some);
    if (!p) continue;
    EXPECT_DOUBLE_EQ(p->X, c.want.X);
    EXPECT_DOUBLE_EQ(p->Y, c.want.Y);
    EXPECT_DOUBLE_EQ(p->Z, c.want.Z);
  }
  TciDXFSpline few;
  few.Controls = {{0, 0, 0}, {1, 0, 0}};
  few.Fit = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(few.GetFitPoint(2).has_value()) << "no control point past the fit count";
  std::vector<TFPoint> got;
  auto collect = [&got](const TFPoint& p) { got.push_back(p); };
  s.GetPoints(collect);
  EXPECT_TRUE(got.empty()) << "three fit points";
  s.Fit.resize(1);
  s.GetPoints(collect);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_DOUBLE_EQ(got[3].Z, 2);
}

// A spline's copy takes its lists, degree and tangents; a leader's copy
// also its arrow, path kind, style and overrides.
TEST(Splines, CopiesOfSplinesAndLeaders) {
  TciDXFSpline s;
  s.Degree = 2;
  s.Controls = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  s.Knots = {0, 0, 0, 1, 1, 1};
  s.Weights = {1, 0.5f, 1};
  s.BeginningTangent = {1, 0, 0};
  s.SetFlags(4);
  s.SetLineTypeScale(3);
  TciDXFSpline copy;
  copy.AssignEntity(s);
  EXPECT_EQ(copy.Degree, 2);
  EXPECT_EQ(copy.Controls.size(), 3u);
  EXPECT_EQ(copy.Knots, s.Knots);
  EXPECT_EQ(copy.Weights, s.Weights);
  EXPECT_DOUBLE_EQ(copy.BeginningTangent.X, 1);
  EXPECT_TRUE(copy.IsRational());
  EXPECT_DOUBLE_EQ(copy.GetLineTypeScale(), 3);

  TciDXFConverter c;
  TciDXFDimensionStyle* wide = c.DimensionStyleByName("WIDE");
  auto* a = new TciDXFLeader;
  a->Controls = {{0, 0, 0}, {10, 0, 0}};
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(a);
  a->SetDimStyle(wide);
  a->SetArrowSize(1.5);
  a->Arrowhead = false;
  a->SplinePath = true;
  auto* b = new TciDXFLeader;
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(b);
  b->AssignEntity(*a);
  EXPECT_EQ(b->Controls.size(), 2u);
  EXPECT_FALSE(b->Arrowhead);
  EXPECT_TRUE(b->SplinePath);
  EXPECT_EQ(b->GetDimStyle(), wide);
  ASSERT_NE(b->GetProperties(), nullptr);
  EXPECT_NE(b->GetProperties(), a->GetProperties());
  EXPECT_DOUBLE_EQ(b->GetArrowSize(), 1.5);
}

}  // namespace
}  // namespace cadlib
