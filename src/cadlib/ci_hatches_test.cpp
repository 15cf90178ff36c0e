#include "cadlib/ci_hatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

namespace cadlib {
namespace {

// Even-odd point test, written here apart from the library's.
bool InsideEvenOdd(const std::vector<std::vector<TF2DPoint>>& loops, double x, double y) {
  bool in = false;
  for (const auto& loop : loops)
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
      const TF2DPoint &a = loop[i], &b = loop[j];
      if ((a.Y > y) != (b.Y > y) && x < (b.X - a.X) * (y - a.Y) / (b.Y - a.Y) + a.X) in = !in;
    }
  return in;
}

double DistanceToLoops(const std::vector<std::vector<TF2DPoint>>& loops, double x, double y) {
  double best = 1e300;
  for (const auto& loop : loops)
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
      double ax = loop[j].X, ay = loop[j].Y, bx = loop[i].X, by = loop[i].Y;
      double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
  return best;
}

std::vector<std::vector<TF2DPoint>> Loops(const TciCADPolyPolygon& p) {
  std::vector<std::vector<TF2DPoint>> out;
  for (int i = 0; i < p.PolygonCount(); ++i) {
    out.emplace_back();
    for (int j = 0; j < p.Polygon(i)->Count(); ++j) out.back().push_back(p.Polygon(i)->GetItem(j));
  }
  return out;
}

// Every stroke sampled at 11 points lies inside the loops (or on them).
void ExpectStrokesInside(const TciCADHatch& h) {
  auto loops = Loops(h);
  const auto& s = h.Strokes();
  ASSERT_EQ(s.size() % 2, 0u);
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    for (int k = 0; k <= 10; ++k) {
      double x = s[i].X + (s[i + 1].X - s[i].X) * k / 10, y = s[i].Y + (s[i + 1].Y - s[i].Y) * k / 10;
      EXPECT_TRUE(InsideEvenOdd(loops, x, y) || DistanceToLoops(loops, x, y) < 1e-6)
          << "stroke " << i / 2 << " at (" << x << ", " << y << ")";
    }
}

void AddRectangle(TciCADCurvePolygon& h, double x1, double y1, double x2, double y2) {
  TciBoundaryPath& p = h.AddBoundaryList(1);
  TF2DPoint c[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  for (int i = 0; i < 4; ++i) {
    TciBoundaryEdge e;
    e.P1 = c[i];
    e.P2 = c[(i + 1) % 4];
    p.Edges.push_back(e);
  }
}

TciHatchPatternData& Family(TciCADHatch& h, double angle, TFPoint base, TFPoint offset,
                            std::vector<double> dashes = {}) {
  TciHatchPatternData r;
  r.LineAngle = angle;
  r.BasePoint = base;
  r.Offset = offset;
  r.DashCount = int(dashes.size());
  r.Dashed = !dashes.empty();
  r.Lines = dashes;
  h.PatternData.Patterns.push_back(r);
  return h.PatternData.Patterns.back();
}

TEST(HatchPatterns, HorizontalFamilyInARectangle) {
  TciDXFConverter conv;
  TciCADHatch h;
  AddRectangle(h, 0, 0, 10, 5);
  Family(h, 0, {0, 0, 0}, {0, 1, 0});
  h.Loaded(&conv);
  const auto& s = h.Strokes();
  ASSERT_EQ(s.size(), 8u);
  const double ys[] = {4, 3, 2, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(s[std::size_t(2 * i)].X, 0, 1e-9);
    EXPECT_NEAR(s[std::size_t(2 * i + 1)].X, 10, 1e-9);
    EXPECT_NEAR(s[std::size_t(2 * i)].Y, ys[i], 1e-9);
  }
  EXPECT_EQ(h.GetHatchStyle(), hsHorizontal);

  TciCADHatch along;
  AddRectangle(along, 0, 0, 10, 5);
  Family(along, 0, {0, 0, 0}, {1, 0, 0});
  along.Loaded(&conv);
  EXPECT_TRUE(along.Strokes().empty());
  EXPECT_TRUE(along.LimitMessage().empty());
}

TEST(HatchPatterns, DashesOfOneStroke) {
  struct Case {
    std::vector<double> dashes;
    std::vector<double> xs;
  } cases[] = {
      {{1, -1}, {0, 1, 2, 3}},
      {{1, -1, 2}, {0, 1, 2, 3}},  // an odd last entry is ignored
      {{0.5, -0.25, 0, -0.25}, {0, 0.5, 0.75, 0.75, 1, 1.5, 1.75, 1.75}},
  };
  for (const Case& c : cases) {
    std::vector<TFPoint> out;
    TciCADHatchPatternData::HatchLine(c.dashes, {0, 0, 0}, {c.xs.size() > 4 ? 2.0 : 4.0, 0, 0},
                                      {0, 0, 0}, out);
    ASSERT_EQ(out.size(), c.xs.size()) << c.dashes.size();
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i].X, c.xs[i], 1e-9) << i;
  }
  // Too short or too long for dashes: solid.
  std::vector<TFPoint> solid;
  TciCADHatchPatternData::HatchLine({1e-4, -1e-4}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, solid);
  EXPECT_EQ(solid.size(), 2u);
}

TEST(HatchPatterns, AngleScaleAndFillStyles) {
  TciCADHatchPatternData p;
  p.AddPatternData({1, 0, 0}, 0, 1);
  p.Patterns[0].Dashed = true;
  p.Patterns[0].Lines = {1, -0.5};
  p.DoAngle(370);
  EXPECT_DOUBLE_EQ(p.PatternAngle, 10);
  EXPECT_NEAR(p.Patterns[0].LineAngle, 10, 1e-12);
  EXPECT_NEAR(p.Patterns[0].BasePoint.Y, std::sin(10 * M_PI / 180), 1e-12);
  p.DoScale(2);
  EXPECT_EQ(p.PatternScale, 2);
  EXPECT_NEAR(p.Patterns[0].BasePoint.X, 2 * std::cos(10 * M_PI / 180), 1e-12);
  EXPECT_EQ(p.Patterns[0].Lines, (std::vector<double>{2, -1}));

  TciDXFConverter conv;
  TciCADHatch h;
  AddRectangle(h, 0, 0, 10, 10);
  h.SetFillStyleWithApplyStyle(fsCross);
  EXPECT_EQ(h.PatternData.Patterns.size(), 2u);
  h.Loaded(&conv);
  EXPECT_TRUE(h.Strokes().empty());  // not the drawing's own pattern
  h.SetPatternScale(0);
  EXPECT_EQ(h.GetFillStyle(), fsCross);
  TciCADHatch g;
  g.SetFillStyleWithApplyStyle(fsHorizontal);
  g.SetPatternAngle(45);
  EXPECT_EQ(g.GetFillStyle(), fsCAD);
  ASSERT_EQ(g.PatternData.Patterns.size(), 1u);
  EXPECT_NEAR(g.PatternData.Patterns[0].LineAngle, 45, 1e-12);
  EXPECT_EQ(g.GetHatchName(), "SOLID");
  g.SetHatchName("ANSI31");
  EXPECT_EQ(g.GetHatchName(), "ANSI31");
}

// A family's dashes run from its base point along its angle: at 180
// degrees the dash of 3 lies on the left of each gap, at 0 on the right.
TEST(HatchPatterns, DashesFollowTheDirectionOfTheirFamily) {
  struct Case {
    double angle;
    std::vector<std::pair<double, double>> dashes;
  } cases[] = {
      {0, {{0, 3}, {4, 7}, {8, 10}}},
      {180, {{1, 4}, {5, 8}, {9, 10}}},
  };
  for (const Case& c : cases) {
    TciDXFConverter conv;
    TciCADHatch h;
    AddRectangle(h, 0, 0.5, 10, 1.5);  // one line of the family, at Y 1
    Family(h, c.angle, {0, 0, 0}, {0, 1, 0}, {3, -1});
    h.Loaded(&conv);
    std::vector<std::pair<double, double>> got;
    const auto& s = h.Strokes();
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      EXPECT_NEAR(s[i].Y, 1, 1e-9);
      got.emplace_back(std::min(s[i].X, s[i + 1].X), std::max(s[i].X, s[i + 1].X));
    }
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), c.dashes.size()) << c.angle;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.dashes[i].first, 1e-9) << c.angle << " dash " << i;
      EXPECT_NEAR(got[i].second, c.dashes[i].second, 1e-9) << c.angle << " dash " << i;
    }
  }
}

TEST(Hatches, StrokesStayInsideTheirBoundaries) {
  TciDXFConverter conv;
  // An outer rectangle with a round island (a polyline path of two bulges).
  TciCADHatch island;
  AddRectangle(island, -10, -10, 10, 10);
  TciBoundaryPath& hole = island.AddBoundaryList(2);
  hole.PolyPoints = {{-4, 0}, {4, 0}};
  hole.Bulges = {1, 1};
  Family(island, 45, {0, 0, 0}, {-0.5, 0.5, 0});
  Family(island, 0, {0.3, 0.1, 0}, {0.2, 0.7, 0}, {1, -0.5, 0, -0.5});
  island.Loaded(&conv);
  EXPECT_GT(island.Strokes().size(), 100u);
  ExpectStrokesInside(island);
  // Nothing lands in the hole (its outline: chords of the circle).
  for (const TFPoint& p : island.Strokes())
    EXPECT_GE(std::hypot(p.X, p.Y), 4 * std::cos(M_PI / 48) - 1e-9);

  // A self-crossing boundary (a bow tie) is filled by the even-odd rule.
  TciCADHatch bow;
  TciBoundaryPath& tie = bow.AddBoundaryList(1);
  tie.PolyPoints = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  Family(bow, 90, {0, 0, 0}, {-0.37, 0, 0});
  Family(bow, 30, {0, 0, 0}, {0, 0.41, 0});
  bow.Loaded(&conv);
  EXPECT_GT(bow.Strokes().size(), 20u);
  ExpectStrokesInside(bow);

  // Arcs and an elliptic arc as edges, one of them clockwise.
  TciCADHatch curved;
  TciBoundaryPath& p = curved.AddBoundaryList(1);
  TciBoundaryEdge e;
  e.Type = TciBoundaryEdge::Line;
  e.P1 = {-5, 0};
  e.P2 = {5, 0};
  p.Edges.push_back(e);
  e.Type = TciBoundaryEdge::Ellipse;
  e.Centre = {0, 0};
  e.MajorAxis = {5, 0};
  e.Ratio = 0.5;
  e.StartAngle = 0;
  e.EndAngle = 180;
  p.Edges.push_back(e);
  Family(curved, 60, {0, 0, 0}, {0.3, 0, 0});
  curved.Loaded(&conv);
  EXPECT_GT(curved.Strokes().size(), 10u);
  ExpectStrokesInside(curved);
  for (const TFPoint& q : curved.Strokes()) EXPECT_LE(q.Y, 2.5 + 1e-9);
}

TEST(Hatches, HugeBoundaryAndDensePatternsStopCleanly) {
  TciDXFConverter conv;
  TciCADHatch huge;
  TciBoundaryPath& p = huge.AddBoundaryList(1);
  const int n = 10000000;
  p.PolyPoints.reserve(n);
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    p.PolyPoints.push_back({1000 * std::cos(a), 1000 * std::sin(a)});
  }
  Family(huge, 0, {0, 0, 0}, {0, 1, 0});
  huge.Loaded(&conv);
  EXPECT_TRUE(huge.Strokes().empty());
  EXPECT_EQ(huge.LimitMessage(), "Hatch Time Limit");
  ASSERT_EQ(huge.PolygonCount(), 1);
  EXPECT_EQ(huge.Polygon(0)->Count(), n + 1);  // kept, closed
  EXPECT_NEAR(huge.GetBox().Right, 1000, 1e-9);

  // More strokes than the output may hold.
  TciCADHatch dense;
  AddRectangle(dense, 0, 0, 10, 1e6);
  Family(dense, 0, {0, 0, 0}, {0, 0.5, 0});
  dense.Loaded(&conv);
  EXPECT_TRUE(dense.Strokes().empty());
  EXPECT_EQ(dense.LimitMessage(), "Hatch Memory Limit");
}

TEST(Hatches, PolygonsGradientsAndMatrices) {
  TciCADPolyPolygon poly;
  TF2DPointList* loop = poly.AddPolygon();
  loop->Add(TF2DPoint{0, 0});
  loop->Add(TF2DPoint{1, 0});
  loop->Add(TF2DPoint{0, 0});
  poly.CloseBoundary();
  EXPECT_EQ(loop->Count(), 3);  // already closed
  TF2DPointList* open = poly.AddPolygon();
  open->Add(TF2DPoint{0, 0});
  open->Add(TF2DPoint{1, 1});
  poly.CloseBoundary();
  EXPECT_EQ(open->Count(), 3);

  TciCADGradientPolygon g;
  g.SetGradientName("linear");
  EXPECT_EQ(g.GetGradientType(), gtLinear);
  g.SetGradientName(std::string("LINEAR\0\0", 8));
  EXPECT_EQ(g.GetGradientType(), gtLinear);
  EXPECT_EQ(g.GetHatchName(), "GRADIENT");
  g.SetGradientName("swirl");
  EXPECT_EQ(g.GetGradientName(), "UNKNOWN");
  g.SetGradientName("");
  EXPECT_EQ(g.GetHatchName(), "SOLID");
  g.SetGradientAngle(-30);
  EXPECT_DOUBLE_EQ(g.GetGradientAngle(), 330);
  EXPECT_EQ(g.GetGradientColorCAD(2).Color, 7u);

  TciDXFConverter conv;
  TciCADCurvePolygon c;
  AddRectangle(c, 0, 0, 1, 1);
  c.Loaded(&conv);
  EXPECT_FALSE(c.UseMatrix());
  c.SetElevation({3, 4, 5});
  EXPECT_EQ(c.GetElevation().X, 0);
  c.Loaded(&conv);
  TFPoint moved = FPointXMat({1, 1, 0}, c.GetMatrix());
  EXPECT_NEAR(moved.Z, 5, 1e-12);
  EXPECT_NEAR(c.GetBox().Z1, 5, 1e-12);

  TciCADMPolygon m;
  AddRectangle(m, 0, 0, 1, 1);
  m.Offset = {10, 0};
  m.Loaded(&conv);
  EXPECT_TRUE(m.GetSolidFill());
  EXPECT_NEAR(m.GetBox().Left, 10, 1e-12);
  // The offset moves the loops before the extrusion turns them: seen from
  // below, X runs the other way, so the square lands at -11..-10.
  m.SetExtrusion({0, 0, -1});
  m.Loaded(&conv);
  EXPECT_NEAR(m.GetBox().Left, -11, 1e-12);
  EXPECT_NEAR(m.GetBox().Right, -10, 1e-12);

  // Walked without a matrix of its own, a polygon leaves the walk's record
  // as it was; with an elevation it hands its matrix to what it calls.
  TciCADIterate rec;
  rec.ScaleX = rec.ScaleY = 2;
  conv.Params = &rec;
  TciCADCurvePolygon flat;
  AddRectangle(flat, 0, 0, 1, 1);
  flat.Loaded(&conv);
  double seenScale = -1, seenZ = -1;
  auto look = [&](TciDXFEntity*) {
    seenScale = rec.ScaleX;
    seenZ = FPointXMat({0, 0, 0}, rec.Matrix).Z;
    return 0;
  };
  flat.Invoke(&conv, look, nullptr);
  EXPECT_EQ(seenScale, 2);
  EXPECT_EQ(seenZ, 0);
  flat.SetElevation({0, 0, 5});
  flat.Loaded(&conv);
  flat.Invoke(&conv, look, nullptr);
  EXPECT_EQ(seenScale, 0);  // to be worked out again under the new matrix
  EXPECT_NEAR(seenZ, 5, 1e-12);
  EXPECT_EQ(rec.ScaleX, 2);  // put back
  EXPECT_EQ(FPointXMat({0, 0, 0}, rec.Matrix).Z, 0);
  conv.Params = nullptr;
}

}  // namespace
}  // namespace cadlib
