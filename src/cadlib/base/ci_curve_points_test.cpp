#include "cadlib/base/ci_curve_points.h"
#include "cadlib/base/ci_circles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cadlib {
namespace {

TFPoint Bernstein3(const TFPoint* p, double t) {
  double s = 1 - t;
  double w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
  TFPoint r{};
  for (int k = 0; k < 4; ++k) {
    r.X += w[k] * p[k].X;
    r.Y += w[k] * p[k].Y;
  }
  return r;
}

TEST(CurvePoints, PartsAndQualityAreClamped) {
  TciGeneratorShapeEdge g;
  EXPECT_EQ(g.NumberCirclePart(), 48u);
  EXPECT_EQ(g.NumberSplinePart(), 24u);
  g.SetNumberCirclePart(0);
  EXPECT_EQ(g.NumberCirclePart(), 3u);
  g.SetNumberCirclePart(1000);
  EXPECT_EQ(g.NumberCirclePart(), 255u);
  g.SetQualityApproximation(9);
  EXPECT_EQ(g.QualityApproximation(), 6u);
  EXPECT_TRUE(TciGeneratorShapeEdge::IsBSpline(2));
  EXPECT_FALSE(TciGeneratorShapeEdge::IsBSpline(3));
  EXPECT_FALSE(TciGeneratorShapeEdge::IsBSpline(10));
}

TEST(CurvePoints, Arcs) {
  TciGeneratorShapeEdge g;
  TFPointList pts;
  g.SetBaseList(&pts);
  g.CreateCircularArc({1, 2, 3}, 5, 0, 360);
  ASSERT_EQ(pts.Count(), 49);
  EXPECT_NEAR(pts.GetItem(0).X, 6, 1e-12);
  EXPECT_NEAR(pts.GetItem(48).X, pts.GetItem(0).X, 1e-12);
  EXPECT_NEAR(pts.GetItem(48).Y, pts.GetItem(0).Y, 1e-12);
  for (int i = 0; i < pts.Count(); ++i)
    EXPECT_NEAR(std::hypot(pts.GetItem(i).X - 1, pts.GetItem(i).Y - 2), 5, 1e-12);

  pts.Clear();
  g.CreateCircularArc({0, 0, 0}, 1, 350, 10);  // sweeps 20 degrees through 0
  for (int i = 0; i < pts.Count(); ++i) EXPECT_GT(pts.GetItem(i).X, 0.98);
  EXPECT_NEAR(pts.GetItem(0).Y, -std::sin(10 * M_PI / 180), 1e-12);

  pts.Clear();
  g.CreateEllipticArc({0, 0, 0}, {0, 2, 0}, 0.5, 0, 360);  // major axis along Y
  EXPECT_NEAR(pts.GetItem(0).Y, 2, 1e-12);
  EXPECT_NEAR(pts.GetItem(12).X, -1, 1e-12);  // a quarter turn: the minor radius

  pts.Clear();
  TciArcR a = g.CreateBulgesArc({0, 0, 0}, {2, 0, 0}, 1);
  EXPECT_NEAR(a.Center.X, 1, 1e-12);
  EXPECT_NEAR(a.Center.Y, 0, 1e-12);
  EXPECT_NEAR(a.Radius, 1, 1e-12);
  EXPECT_NEAR(a.AngleS, -180, 1e-9);
  EXPECT_NEAR(a.AngleE, 0, 1e-9);
  ASSERT_EQ(pts.Count(), 49);
  EXPECT_NEAR(pts.GetItem(24).X, 1, 1e-12);
  EXPECT_NEAR(pts.GetItem(24).Y, -1, 1e-12);  // the lower half, counter-clockwise
  pts.Clear();
  g.CreateBulgesArc({0, 0, 0}, {2, 0, 0}, -1);
  EXPECT_NEAR(pts.GetItem(24).Y, 1, 1e-12);  // the upper half, clockwise
  EXPECT_NEAR(pts.GetItem(1).X, 1 - std::cos(M_PI / 48), 1e-12);

  TciGeneratorShapeEdge none;
  none.SetListAndProc(nullptr, nullptr, nullptr);
  EXPECT_FALSE(none.CheckParams());
  none.CreateCircularArc({0, 0, 0}, 1, 0, 90);
  TciArcR b = none.CreateBulgesArc({0, 0, 0}, {2, 0, 0}, 1);
  EXPECT_NEAR(b.Radius, 1, 1e-12);  // the arc without points
}

TEST(CurvePoints, SplinesMatchTheirClosedForms) {
  TciGeneratorShapeEdge g;
  TFPointList out;
  g.SetBaseList(&out);
  TFPointList ctl;
  for (TFPoint p : {TFPoint{0, 0, 0}, TFPoint{1, 2, 0}, TFPoint{3, 2, 0}, TFPoint{4, 0, 0}}) ctl.Add(p);
  TFPoint cp[4] = {ctl.GetItem(0), ctl.GetItem(1), ctl.GetItem(2), ctl.GetItem(3)};

  g.CreateCubicSpline(cp[0], cp[1], cp[2], cp[3]);
  ASSERT_EQ(out.Count(), 2 + 24);
  for (int j = 0; j < 24; ++j) {
    TFPoint want = Bernstein3(cp, j / 24.0);
    EXPECT_NEAR(out.GetItem(j + 1).X, want.X, 1e-9) << j;
    EXPECT_NEAR(out.GetItem(j + 1).Y, want.Y, 1e-9) << j;
  }

  out.Clear();
  TciSingleList knots;
  for (float k : {0.f, 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f}) knots.Add(k);
  g.CreateSplineByKnots(ctl, knots, 1.0 / 24);
  ASSERT_GT(out.Count(), 20);
  EXPECT_NEAR(out.GetItem(0).X, 0, 1e-12);
  for (int j = 1; j + 1 < out.Count(); ++j) {
    TFPoint want = Bernstein3(cp, (j - 1) / 24.0);
    EXPECT_NEAR(out.GetItem(j).X, want.X, 1e-5) << j;
    EXPECT_NEAR(out.GetItem(j).Y, want.Y, 1e-5) << j;
  }
  EXPECT_NEAR(out.GetLast().X, 4, 1e-12);

  out.Clear();
  g.CreateBSpline(ctl, knots, nullptr, 3);
  EXPECT_EQ(out.Count(), 0);  // degree 3 is not a B-spline here

  // A rational quadratic with the middle weight cos 45 degrees is a quarter
  // of the unit circle.
  TFPointList quarter;
  for (TFPoint p : {TFPoint{1, 0, 0}, TFPoint{1, 1, 0}, TFPoint{0, 1, 0}}) quarter.Add(p);
  TciSingleList k2, w;
  for (float k : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f}) k2.Add(k);
  for (float v : {1.f, float(std::sqrt(0.5)), 1.f}) w.Add(v);
  out.Clear();
  g.CreateBSpline(quarter, k2, &w, 2);
  ASSERT_EQ(out.Count(), 25);
  for (int i = 0; i < out.Count(); ++i)
    EXPECT_NEAR(std::hypot(out.GetItem(i).X, out.GetItem(i).Y), 1, 1e-6) << i;
  EXPECT_NEAR(out.GetLast().Y, 1, 1e-6);

  TFPointList three;
  for (int i = 0; i < 3; ++i) three.Add(TFPoint{double(i), 0, 0});
  TciSingleList k3;
  out.Clear();
  g.CreateSplineByKnots(three, k3, 1.0 / 24);
  ASSERT_EQ(out.Count(), 2);
  EXPECT_EQ(out.GetItem(1).X, 2);
}

// A B-spline point straight from the definition: the last non-empty
// knot interval (from the second knot on) that holds t, and the
// Cox-de Boor basis over it.
TFPoint DefinitionPoint(const std::vector<double>& u, const std::vector<TFPoint>& c, int p, double t) {
  int span = 0;
  for (int n = int(u.size()) - 2; n >= 1 && span == 0; --n)
    if (u[n] < u[n + 1] && u[n] <= t && t <= u[n + 1]) span = n;
  span = std::max(span, p);
  // Degree 0 on the span alone (closed at its top end), raised to p.
  std::vector<double> N(u.size(), 0.0);
  N[std::size_t(span)] = 1;
  for (int d = 1; d <= p; ++d)
    for (int k = span - d; k <= span; ++k) {
      double v = 0;
      if (k >= 0 && u[k + d] != u[k]) v += (t - u[k]) / (u[k + d] - u[k]) * N[k];
      if (k + 1 < int(u.size()) && u[k + d + 1] != u[k + 1]) v += (u[k + d + 1] - t) / (u[k + d + 1] - u[k + 1]) * N[k + 1];
      if (k >= 0) N[k] = v;
    }
  TFPoint r{};
  for (int k = span - p; k <= span; ++k) {
    r.X += N[k] * c[std::size_t(k)].X;
    r.Y += N[k] * c[std::size_t(k)].Y;
  }
  return r;
}

// Every point of a long B-spline, its knot vector with double and triple
// inner knots (the curve breaks at a triple knot of a quadratic), lies
// where the definition puts it at its parameter.
TEST(CurvePoints, LongBSplinesFollowTheirKnots) {
  for (int p : {1, 2, 4}) {
    SCOPED_TRACE(p);
    std::vector<double> u(std::size_t(p) + 1, 0.0);
    for (int i = 1; i <= 300; ++i) {
      const int times = i % 37 == 0 ? p + 1 : i % 11 == 0 ? 2 : 1;
      for (int k = 0; k < times; ++k) u.push_back(i);
    }
    for (int k = 0; k < p; ++k) u.push_back(u.back());
    std::vector<TFPoint> c;
    for (std::size_t i = 0; i + std::size_t(p) + 1 < u.size(); ++i) c.push_back({double(i), double(i * 7 % 5), 0});
    TciSingleList knots;
    for (double k : u) knots.Add(float(k));
    TFPointList controls, out;
    for (const TFPoint& q : c) controls.Add(q);
    TciGeneratorShapeEdge g;
    g.SetBaseList(&out);
    g.CreateBSpline(controls, knots, nullptr, p);
    const int parts = int(g.NumberSplinePart());
    int at = 0;
    for (std::size_t i = 0; i + 1 < u.size(); ++i) {
      if (u[i + 1] == u[i]) continue;
      for (int j = 0; j <= parts; ++j, ++at) {
        ASSERT_LT(at, out.Count());
        const double t = u[i] + j * ((u[i + 1] - u[i]) / parts);
        const TFPoint want = DefinitionPoint(u, c, p, t);
        ASSERT_NEAR(out.GetItem(at).X, want.X, 1e-9) << "t " << t;
        ASSERT_NEAR(out.GetItem(at).Y, want.Y, 1e-9) << "t " << t;
      }
    }
    EXPECT_EQ(at, out.Count());
  }
}

TEST(CurvePoints, QuadraticSegmentsAndTargets) {
  TciGeneratorShapeEdge g;
  TF2DPointList flat;
  g.SetBaseList(&flat);
  g.CreateQuadraticSpline({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  ASSERT_EQ(flat.Count(), 1);
  EXPECT_EQ(flat.GetItem(0).X, 1);

  flat.Clear();
  g.SetQualityApproximation(6);
  g.CreateQuadraticSpline({0, 0, 0}, {50, 100, 0}, {100, 0, 0});
  int fine = flat.Count();
  flat.Clear();
  g.SetQualityApproximation(1);
  g.CreateQuadraticSpline({0, 0, 0}, {50, 100, 0}, {100, 0, 0});
  EXPECT_EQ(flat.Count(), 1);
  EXPECT_GT(fine, 8);
  for (int i = 0; i < flat.Count(); ++i) EXPECT_LE(flat.GetItem(i).Y, 50);

  TciDoubleList numbers;
  g.SetBaseList(&numbers);
  g.AddPoint({1, 2, 3});
  EXPECT_EQ(numbers.Count(), 3);
  EXPECT_EQ(numbers.GetItem(2), 3);

  TList items;
  static int made;
  made = 0;
  g.SetListAndProc(&items, nullptr, [](double, double, double) -> void* {
    ++made;
    return nullptr;
  });
  g.AddPoint({0, 0, 0});
  EXPECT_EQ(made, 1);
  EXPECT_EQ(items.Count(), 1);
}

// Every part count: the B-spline's last sample is the last knot's point
// (the clamped end, the last control point), never a point past it.
TEST(CurvePoints, BSplineLastSampleIsTheLastKnotAtEveryPartCount) {
  TFPointList ctl;
  for (TFPoint p : {TFPoint{0, 0, 0}, TFPoint{1, 2, 0}, TFPoint{2, -2, 0}, TFPoint{3, 0, 0}}) ctl.Add(p);
  struct Case {
    const char* name;
    std::vector<float> knots;
  };
  const Case cases[] = {
      {"unit", {0, 0, 0, 0.5f, 1, 1, 1}},
      {"thirds", {0, 0, 0, 1.f / 3, 1, 1, 1}},
      {"tenths", {0, 0, 0, 0.1f, 0.7f, 0.7f, 0.7f}},
      {"long", {0, 0, 0, 3.3f, 10.1f, 10.1f, 10.1f}},
      // 2.9 / parts added up parts times passes 3 at 19, 21, 38 ... parts.
      {"tenth to three", {0, 0, 0, 0.1f, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    TciSingleList knots;
    for (float k : c.knots) knots.Add(k);
    for (uint32_t parts = 3; parts <= 255; ++parts) {
      TciGeneratorShapeEdge g;
      TFPointList out;
      g.SetBaseList(&out);
      g.SetNumberSplinePart(parts);
      g.CreateBSpline(ctl, knots, nullptr, 2);
      ASSERT_GT(out.Count(), 0) << c.name << " " << parts;
      EXPECT_NEAR(out.GetLast().X, 3, 1e-9) << c.name << " parts " << parts;
      EXPECT_NEAR(out.GetLast().Y, 0, 1e-9) << c.name << " parts " << parts;
      for (int i = 0; i < out.Count(); ++i)
        ASSERT_TRUE(out.GetItem(i).X >= -1e-9 && out.GetItem(i).X <= 3 + 1e-9)
            << c.name << " parts " << parts << " sample " << i;
    }
  }
}

// A bulge whose arc lies within 1e-9 of its chord is a line: its two end
// points and no radius; a small bulge that still bends stays an arc.
TEST(CurvePoints, ABulgeIndistinguishableFromItsChordIsALine) {
  TciGeneratorShapeEdge g;
  TFPointList out;
  g.SetBaseList(&out);
  const TciArcR flat = g.CreateBulgesArc({0, 0, 0}, {100, 0, 0}, 6.123e-17);
  ASSERT_EQ(out.Count(), 2);
  EXPECT_EQ(out.GetItem(0).X, 0);
  EXPECT_EQ(out.GetItem(1).X, 100);
  EXPECT_EQ(out.GetItem(1).Y, 0);
  EXPECT_EQ(flat.Radius, 0);
  TciArcR arc;
  CreateBulgesArc({0, 0, 0}, {100, 0, 0}, -1e-300, arc);
  EXPECT_EQ(arc.Radius, 0);

  out.Clear();
  const TciArcR bent = g.CreateBulgesArc({0, 0, 0}, {100, 0, 0}, 1e-6);
  EXPECT_EQ(out.Count(), 49);
  EXPECT_NEAR(out.GetLast().X, 100, 1e-9);
  EXPECT_GT(bent.Radius, 1e6);
  for (int i = 0; i < out.Count(); ++i) EXPECT_NEAR(out.GetItem(i).Y, 0, 1e-4) << i;
}

// The points of a bulge arc against the circle worked point by point in
// long double: the stepped points stay on it within 1e-10 of the chord (and
// the rounding of their size), the
// ends are the given points, and a list that held points keeps them.
TEST(CurvePoints, BulgeArcPointsStayOnTheirCircle) {
  struct TCase {
    const char* name;
    TFPoint p1, p2;
    double bulge;
    uint32_t parts;
  };
  const TCase cases[] = {
      {"half turn", {0, 0, 0}, {2, 0, 0}, 1, 48},
      {"quarter, clockwise", {10, 5, 0}, {13, 9, 0}, -0.41421356237, 48},
      {"nearly whole turn", {0, 0, 0}, {1, 1, 0}, 50, 255},
      {"shallow", {-3, 2, 0}, {40, -7, 0}, 0.01, 255},
      {"flat: angles per point", {0, 0, 0}, {100, 0, 0}, 1e-6, 48},
      {"far from the origin", {1e6 + 0.5, -2e6, 0}, {1e6 + 3.5, -2e6 + 1, 0}, 0.7, 48},
      {"rising", {0, 0, 1}, {0, 4, 9}, -2.5, 7},
      {"fewest parts", {1, 1, 0}, {2, 3, 0}, 0.3, 3},
  };
  for (const TCase& c : cases) {
    std::vector<TFPoint> out{{-1, -1, -1}};
    const TciArcR arc = BulgeArcPoints(c.p1, c.p2, c.bulge, c.parts, out);
    ASSERT_EQ(out.size(), c.parts + 2) << c.name;
    EXPECT_EQ(out[0].X, -1) << c.name;
    EXPECT_EQ(out[1].X, c.p1.X) << c.name;
    EXPECT_EQ(out[1].Y, c.p1.Y) << c.name;
    EXPECT_EQ(out.back().X, c.p2.X) << c.name;
    EXPECT_EQ(out.back().Y, c.p2.Y) << c.name;
    EXPECT_EQ(out.back().Z, c.p2.Z) << c.name;
    // The centre and the end angles from the chord and the bulge, apart
    // from the code under test.
    using L = long double;
    const L mx = (L(c.p1.X) + c.p2.X) / 2, my = (L(c.p1.Y) + c.p2.Y) / 2;
    const L dx = c.p1.X - mx, dy = c.p1.Y - my, b = c.bulge;
    const L k = (1 - b * b) / (2 * b);
    const L cx = mx + dy * k, cy = my - dx * k;
    const L r = std::hypot(c.p1.X - cx, c.p1.Y - cy);
    const L a1 = std::atan2(c.p1.Y - cy, c.p1.X - cx);
    // The sweep: four times the bulge's arc tangent, counter-clockwise for
    // a positive bulge.
    const L sweep = 4 * std::atan(b);
    // Within 1e-10 of the chord, beside the rounding any double of the
    // centre's and the radius's size carries.
    const double tol = 2e-10 * double(std::hypot(dx, dy)) + 1e-15 * double(std::fabs(cx) + std::fabs(cy) + r);
    EXPECT_NEAR(arc.Radius, double(r), tol) << c.name;
    for (uint32_t i = 1; i < c.parts; ++i) {
      const L a = a1 + sweep * i / c.parts;
      const TFPoint& p = out[i + 1];
      EXPECT_NEAR(p.X, double(cx + r * std::cos(a)), tol) << c.name << " point " << i;
      EXPECT_NEAR(p.Y, double(cy + r * std::sin(a)), tol) << c.name << " point " << i;
      EXPECT_NEAR(p.Z, c.p1.Z + (c.p2.Z - c.p1.Z) * i / c.parts, 1e-12) << c.name << " point " << i;
    }
  }
  // A chord: its two ends and no radius.
  std::vector<TFPoint> line;
  EXPECT_EQ(BulgeArcPoints({0, 0, 0}, {5, 0, 0}, 1e-12, 48, line).Radius, 0);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_EQ(line[1].X, 5);
}

}  // namespace
}  // namespace cadlib
