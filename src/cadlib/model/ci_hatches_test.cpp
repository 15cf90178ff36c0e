#include "cadlib/model/ci_hatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_boundary_curves.h"
#include "cadlib/model/ci_boundary_data.h"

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
  Tci2DBoundaryList* p = h.AddBoundaryList(1);
  TF2DPoint c[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  for (int i = 0; i < 4; ++i) {
    auto* e = p->Add(std::make_unique<Tci2DLine>());
    e->StartPoint = c[i];
    e->EndPoint = c[(i + 1) % 4];
  }
}

// A polyline path: vertices with their bulges (missing ones 0).
Tci2DPolyline* AddPolylinePath(TciCADCurvePolygon& h, uint32_t flags, const std::vector<TF2DPoint>& points,
                               const std::vector<double>& bulges = {}) {
  auto* poly = h.AddBoundaryList(flags)->Add(std::make_unique<Tci2DPolyline>());
  for (std::size_t i = 0; i < points.size(); ++i) {
    poly->AddVertex(points[i]);
    if (i < bulges.size() && bulges[i] != 0) poly->AddBulge(bulges[i]);
  }
  return poly;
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

// Families that make no lines, and areas with nothing to fill, are no
// error: no strokes and no limit reached.
TEST(HatchPatterns, NothingToStrokeIsNoError) {
  struct Case {
    const char* what;
    double x2, y2;  // the rectangle (0, 0) to (x2, y2); x2 < 0: no boundary
    TFPoint offset;
  } cases[] = {
      {"zero offset", 10, 5, {0, 0, 0}},
      {"offset along the lines", 10, 5, {2, 0, 0}},
      {"a flat area", 10, 0, {0, 1, 0}},
      {"no boundary", -1, 0, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TciDXFConverter conv;
    TciCADHatch h;
    if (c.x2 >= 0) AddRectangle(h, 0, 0, c.x2, c.y2);
    Family(h, 0, {0, 0, 0}, c.offset);
    h.Loaded(&conv);
    EXPECT_TRUE(h.Strokes().empty());
    EXPECT_TRUE(h.LimitMessage().empty());
    if (c.x2 < 0) {
      EXPECT_TRUE(IsBadRect(h.GetBox()));
    }
  }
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
      // A hair off level: the same as level, not the other way round.
      {179.9999999, {{1, 4}, {5, 8}, {9, 10}}},
      {359.9999999, {{0, 3}, {4, 7}, {8, 10}}},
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
      EXPECT_NEAR(got[i].first, c.dashes[i].first, 1e-6) << c.angle << " dash " << i;
      EXPECT_NEAR(got[i].second, c.dashes[i].second, 1e-6) << c.angle << " dash " << i;
    }
  }
}

TEST(Hatches, StrokesStayInsideTheirBoundaries) {
  TciDXFConverter conv;
  // An outer rectangle with a round island (a polyline path of two bulges).
  TciCADHatch island;
  AddRectangle(island, -10, -10, 10, 10);
  AddPolylinePath(island, 2, {{-4, 0}, {4, 0}}, {1, 1});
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
  AddPolylinePath(bow, 1, {{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  Family(bow, 90, {0, 0, 0}, {-0.37, 0, 0});
  Family(bow, 30, {0, 0, 0}, {0, 0.41, 0});
  bow.Loaded(&conv);
  EXPECT_GT(bow.Strokes().size(), 20u);
  ExpectStrokesInside(bow);

  // Arcs and an elliptic arc as edges, one of them clockwise.
  TciCADHatch curved;
  Tci2DBoundaryList* p = curved.AddBoundaryList(1);
  auto* line = p->Add(std::make_unique<Tci2DLine>());
  line->StartPoint = {-5, 0};
  line->EndPoint = {5, 0};
  auto* half = p->Add(std::make_unique<Tci2DEllipse>());
  half->SetCounterClockWise(true);
  half->CenterPoint = {0, 0};
  half->MajorPoint = {5, 0};
  half->Radius = 0.5;
  half->StartParam = 0;
  half->EndParam = 180;
  Family(curved, 60, {0, 0, 0}, {0.3, 0, 0});
  curved.Loaded(&conv);
  EXPECT_GT(curved.Strokes().size(), 10u);
  ExpectStrokesInside(curved);
  for (const TFPoint& q : curved.Strokes()) EXPECT_LE(q.Y, 2.5 + 1e-9);
}

// The inside length of every line of a solid family, worked out here
// (crossings with the loops, paired by the even-odd rule), equals the
// length of the strokes on that line: no line of the family is missed
// and no inside piece is left out.
struct TShape {
  const char* name;
  std::vector<std::vector<TF2DPoint>> loops;
};

const std::vector<TShape>& Shapes() {
  static const std::vector<TShape> shapes = {
      {"rectangle", {{{0, 0}, {10, 0}, {10, 6}, {0, 6}}}},
      {"triangle", {{{-3, -2}, {9, 1}, {2, 8}}}},
      {"frame with a hole", {{{0, 0}, {12, 0}, {12, 9}, {0, 9}}, {{3, 2}, {8, 3}, {7, 7}, {2, 6}}}},
      {"bow tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}},
  };
  return shapes;
}

const double kAngles[] = {0, 17, 45, 90, 120, 180, 233, 300};

// One family of a hatch: along and across its lines, its base point and
// offset, and where its lines lie (line k where the coordinate across
// is c0 + k * step).
struct TFamilyFrame {
  double dx, dy, nx, ny;
  TFPoint base, offset;
  double c0, step;
};

// Every shape at every angle: a hatch of the shape's loops with one
// family from `base`, its lines `spacing` apart and the offset also
// sliding `slide` along them, loaded and handed to `check`.
template <class F>
void ForEachShapeAndAngle(const TFPoint& base, double spacing, double slide, const std::vector<double>& dashes,
                          F&& check) {
  for (const TShape& shape : Shapes())
    for (double angle : kAngles) {
      SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(angle));
      TciDXFConverter conv;
      TciCADHatch h;
      for (const auto& loop : shape.loops) AddPolylinePath(h, 1, loop);
      const double a = angle * M_PI / 180;
      TFamilyFrame f;
      f.dx = std::cos(a);
      f.dy = std::sin(a);
      f.nx = -f.dy;
      f.ny = f.dx;
      f.base = base;
      f.offset = {spacing * f.nx + slide * f.dx, spacing * f.ny + slide * f.dy, 0};
      Family(h, angle, f.base, f.offset, dashes);
      h.Loaded(&conv);
      f.c0 = f.nx * base.X + f.ny * base.Y;
      f.step = f.nx * f.offset.X + f.ny * f.offset.Y;
      check(shape, h, f);
    }
}

TEST(Hatches, EveryLineOfAFamilyIsStrokedAlongItsWholeInside) {
  ForEachShapeAndAngle({0.113, 0.071, 0}, 0.37, 0.21, {}, [](const TShape& shape, const TciCADHatch& h,
                                                              const TFamilyFrame& fam) {
    const double dx = fam.dx, dy = fam.dy, nx = fam.nx, ny = fam.ny, c0 = fam.c0, step = fam.step;
    std::map<long, double> stroked;
    const auto& s = h.Strokes();
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
      const double c = nx * s[i].X + ny * s[i].Y, k = (c - c0) / step;
      ASSERT_NEAR(k, std::round(k), 1e-6) << "a stroke off the family's lines";
      ASSERT_NEAR(nx * s[i + 1].X + ny * s[i + 1].Y, c, 1e-6) << "a stroke across the lines";
      stroked[std::lround(k)] += std::hypot(s[i + 1].X - s[i].X, s[i + 1].Y - s[i].Y);
    }
    std::map<long, double> inside;
    double lo = 1e300, hi = -1e300;
    for (const auto& loop : shape.loops)
      for (const TF2DPoint& p : loop) {
        lo = std::min(lo, (nx * p.X + ny * p.Y - c0) / step);
        hi = std::max(hi, (nx * p.X + ny * p.Y - c0) / step);
      }
    for (long k = long(std::ceil(std::min(lo, hi))); k <= long(std::floor(std::max(lo, hi))); ++k) {
      const double c = c0 + k * step;
      std::vector<double> ts;
      for (const auto& loop : shape.loops)
        for (std::size_t i = 0; i < loop.size(); ++i) {
          const TF2DPoint &p = loop[i], &q = loop[(i + 1) % loop.size()];
          const double sp = nx * p.X + ny * p.Y - c, sq = nx * q.X + ny * q.Y - c;
          if ((sp > 0) == (sq > 0)) continue;
          const double f = sp / (sp - sq);
          ts.push_back(dx * (p.X + f * (q.X - p.X)) + dy * (p.Y + f * (q.Y - p.Y)));
        }
      std::sort(ts.begin(), ts.end());
      double len = 0;
      for (std::size_t i = 0; i + 1 < ts.size(); i += 2) len += ts[i + 1] - ts[i];
      if (len > 1e-9) inside[k] = len;
    }
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(stroked.size(), inside.size());
    for (const auto& [k, len] : inside) EXPECT_NEAR(stroked[k], len, 1e-6) << "line " << k;
  });
}

// Lines through the corners of a diamond: through the left and right
// corners the line is inside from one to the other; at the top and the
// bottom corner it only touches the area and gets no stroke.
TEST(Hatches, LinesThroughCornersOfTheBoundary) {
  TciDXFConverter conv;
  TciCADHatch h;
  AddPolylinePath(h, 1, {{0, 5}, {5, 0}, {10, 5}, {5, 10}});
  Family(h, 0, {0, 0, 0}, {0, 1, 0});
  h.Loaded(&conv);
  std::map<long, double> stroked;
  const auto& s = h.Strokes();
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    ASSERT_NEAR(s[i].Y, std::round(s[i].Y), 1e-9);
    const double len = std::fabs(s[i + 1].X - s[i].X);
    if (len > 1e-9) stroked[std::lround(s[i].Y)] += len;
  }
  std::map<long, double> want;
  for (long y = 1; y <= 9; ++y) want[y] = 10 - 2 * std::abs(double(y) - 5);
  ASSERT_EQ(stroked.size(), want.size());
  for (const auto& [y, len] : want) EXPECT_NEAR(stroked[y], len, 1e-9) << "y " << y;
}

// Dashes keep the rhythm of their family from its base point along its
// angle: a point well inside a stroke lies in a dash of the pattern, and
// a point inside the area where the pattern has a dash lies on a stroke.
TEST(Hatches, DashesKeepTheirRhythmFromTheBasePoint) {
  const std::vector<double> dashes = {0.8, -0.3, 0.25, -0.2};  // 1.55 long
  const double period = 1.55;
  auto inDash = [&](double phase, double margin) {  // -1 gap, 1 dash, 0 near an end
    const double ends[] = {0, 0.8, 1.1, 1.35, 1.55};
    for (double e : ends)
      if (std::fabs(phase - e) < margin) return 0;
    return (phase < 0.8 || (phase > 1.1 && phase < 1.35)) ? 1 : -1;
  };
  ForEachShapeAndAngle({0.313, -0.171, 0}, 0.53, 0.41, dashes, [&](const TShape& shape, const TciCADHatch& h,
                                                                  const TFamilyFrame& fam) {
    const double dx = fam.dx, dy = fam.dy, nx = fam.nx, ny = fam.ny, c0 = fam.c0, step = fam.step;
    const TFPoint base = fam.base, offset = fam.offset;
    auto phaseOf = [&](double x, double y) {
      const double k = std::round((nx * x + ny * y - c0) / step);
      const double tb = dx * (base.X + k * offset.X) + dy * (base.Y + k * offset.Y);
      double ph = std::fmod(dx * x + dy * y - tb, period);
      return ph < 0 ? ph + period : ph;
    };
    const auto& s = h.Strokes();
    ASSERT_GT(s.size(), 20u);
    const auto loops = shape.loops;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
      for (int q = 1; q < 10; ++q) {
        const double x = s[i].X + (s[i + 1].X - s[i].X) * q / 10, y = s[i].Y + (s[i + 1].Y - s[i].Y) * q / 10;
        EXPECT_NE(inDash(phaseOf(x, y), 1e-6), -1) << "stroke " << i / 2 << " in a gap at (" << x << ", " << y << ")";
      }
    // Points of the lines inside the area, away from the boundary and
    // from the ends of dashes, where the pattern has a dash.
    auto onStroke = [&](double x, double y) {
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const double ax = s[i].X, ay = s[i].Y, bx = s[i + 1].X, by = s[i + 1].Y;
        const double l2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        if (l2 == 0) continue;
        const double t = ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / l2;
        if (t >= 0 && t <= 1 && std::hypot(ax + t * (bx - ax) - x, ay + t * (by - ay) - y) < 1e-6) return true;
      }
      return false;
    };
    int checked = 0;
    for (double gx = -4; gx <= 13; gx += 0.173)
      for (double gy = -3; gy <= 11; gy += 0.61) {
        // The point of the nearest family line below (gx, gy).
        const double k = std::round((nx * gx + ny * gy - c0) / step);
        const double off = c0 + k * step - (nx * gx + ny * gy);
        const double x = gx + off * nx, y = gy + off * ny;
        if (!InsideEvenOdd(loops, x, y) || DistanceToLoops(loops, x, y) < 1e-3) continue;
        if (inDash(phaseOf(x, y), 1e-3) != 1) continue;
        EXPECT_TRUE(onStroke(x, y)) << "no stroke at (" << x << ", " << y << ")";
        ++checked;
      }
    EXPECT_GT(checked, 50);
  });
}

TEST(Hatches, HugeBoundaryAndDensePatternsStopCleanly) {
  TciDXFConverter conv;
  TciCADHatch huge;
  auto* p = huge.AddBoundaryList(1)->Add(std::make_unique<Tci2DPolyline>());
  const int n = 10000000;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    p->AddVertex({1000 * std::cos(a), 1000 * std::sin(a)});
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

  // A dash list of two million entries: alternating, one stroke would
  // hold a hundred million points; all dashes, as many steps without a
  // point (the budget of a hatch made small to find that out quickly).
  for (bool alternate : {true, false}) {
    SCOPED_TRACE(alternate);
    TciDXFConverter own;
    own.HatchWorkLimit = 1e7;
    TciCADHatch longList;
    AddRectangle(longList, 0, 0, 100, 100);
    std::vector<double> dashes(2000000, 1e-6);
    for (std::size_t i = 1; alternate && i < dashes.size(); i += 2) dashes[i] = -1e-6;
    Family(longList, 0, {0, 0, 0}, {0, 1, 0}, dashes);
    longList.Loaded(&own);
    EXPECT_TRUE(longList.Strokes().empty());
    EXPECT_EQ(longList.LimitMessage(), alternate ? "Hatch Memory Limit" : "Hatch Time Limit");
  }
}

// The path list grows to the source's length with empty paths and shrinks
// from the end; the paths that stay keep their own edges.
TEST(Hatches, CheckingBoundaryDataMatchesThePathCountOnly) {
  TciCADCurvePolygon own, three, one;
  AddRectangle(own, 0, 0, 1, 1);
  for (int i = 0; i < 3; ++i) AddRectangle(three, i, 0, i + 2, 2);
  AddRectangle(one, 5, 5, 6, 6);
  Tci2DBoundaryList* first = own.GetBoundaryData(0);

  own.CheckBoundaryData(three);
  ASSERT_EQ(own.GetBoundaryDataCount(), 3);
  EXPECT_EQ(own.GetBoundaryData(0), first);
  EXPECT_EQ(first->GetCount(), 4);
  EXPECT_EQ(own.GetBoundaryData(1)->GetCount(), 0);
  EXPECT_EQ(own.GetBoundaryData(2)->GetCount(), 0);

  own.CheckBoundaryData(one);
  ASSERT_EQ(own.GetBoundaryDataCount(), 1);
  EXPECT_EQ(own.GetBoundaryData(0), first);
  EXPECT_DOUBLE_EQ(static_cast<Tci2DLine*>(first->GetItem(0))->StartPoint.X, 0);

  own.CheckBoundaryData(TciCADCurvePolygon{});
  EXPECT_EQ(own.GetBoundaryDataCount(), 0);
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

// Made with ezdxf: one hatch whose path is a line (0,0)-(20,0), an arc
// about (20,5) of radius 5 from -90 to 90 degrees, the upper half of an
// ellipse about (10,10) with major axis (10,0) and ratio 0.5, and a cubic
// spline from (0,10) back to (0,0). Reported: the arc's centre, radius,
// start and end; the ellipse's centre, major axis, ratio, start and end;
// the spline's first and last control points.
constexpr const char* kCurvedHatchScript = R"PY(
import sys, ezdxf
doc = ezdxf.new('R2010')
h = doc.modelspace().add_hatch(color=1)
h.set_solid_fill()
p = h.paths.add_edge_path()
p.add_line((0, 0), (20, 0))
a = p.add_arc((20, 5), 5, -90, 90, ccw=True)
e = p.add_ellipse((10, 10), (10, 0), 0.5, 0, 180, ccw=True)
s = p.add_spline(control_points=[(0, 10), (-5, 7), (-5, 3), (0, 0)], degree=3)
doc.saveas(sys.argv[1])
h = ezdxf.readfile(sys.argv[1]).modelspace().query('HATCH')[0]
a, e, s = h.paths[0].edges[1], h.paths[0].edges[2], h.paths[0].edges[3]
n = [a.center[0], a.center[1], a.radius, a.start_point[0], a.start_point[1], a.end_point[0], a.end_point[1],
     e.center[0], e.center[1], e.major_axis[0], e.major_axis[1], e.ratio,
     e.start_point[0], e.start_point[1], e.end_point[0], e.end_point[1],
     s.control_points[0][0], s.control_points[0][1], s.control_points[-1][0], s.control_points[-1][1]]
open(sys.argv[2], 'w').write(' '.join(repr(float(v)) for v in n))
)PY";

// A change of the drawing's circle or spline parts loads the curved edges
// of its hatches again, as finely as its circles and splines: the loop
// the hatch fills gets the circle parts less one points inside the arc
// and inside the elliptic arc, more points inside the spline for more
// parts per span, and every point stays on the curve ezdxf reads (within
// 1e-9 of the drawing's size of 25).
TEST(Hatches, CurvedBoundaryEdgesFollowTheDrawingsPartCounts) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kCurvedHatchScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers.size(), 20u);
  const std::vector<double>& n = made.numbers;
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciDXFConverter* conv = image.Converter();
  TciCADCurvePolygon* hatch = nullptr;
  TciDXFBlock* model = conv->GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount() && !hatch; ++i) hatch = dynamic_cast<TciCADCurvePolygon*>(model->GetEntity(i));
  ASSERT_NE(hatch, nullptr);
  constexpr double kTol = 25 * 1e-9;
  // The loop's points strictly inside each curved edge (the arc right of
  // x = 20, the elliptic arc above y = 10, the spline left of x = 0),
  // each checked on its curve; the edges' ends where ezdxf puts them.
  struct Inside {
    int arc = 0, ellipse = 0, spline = 0;
  };
  auto inside = [&](const char* when) {
    SCOPED_TRACE(when);
    Inside k;
    EXPECT_EQ(hatch->PolygonCount(), 1);
    if (hatch->PolygonCount() != 1) return k;
    const TF2DPointList& loop = *hatch->Polygon(0);
    const double a = std::hypot(n[9], n[10]), b = a * n[11], ux = n[9] / a, uy = n[10] / a;
    auto has = [&](double x, double y) {
      for (int i = 0; i < loop.Count(); ++i)
        if (std::hypot(loop.GetItem(i).X - x, loop.GetItem(i).Y - y) <= kTol) return true;
      return false;
    };
    for (int i = 0; i < loop.Count(); ++i) {
      const TF2DPoint p = loop.GetItem(i);
      if (p.X > n[3] + kTol) {
        ++k.arc;
        EXPECT_NEAR(std::hypot(p.X - n[0], p.Y - n[1]), n[2], kTol) << i;
      } else if (p.Y > n[13] + kTol) {
        ++k.ellipse;
        const double dx = p.X - n[7], dy = p.Y - n[8], u = dx * ux + dy * uy, v = -dx * uy + dy * ux;
        EXPECT_NEAR(std::sqrt(u * u / (a * a) + v * v / (b * b)), 1.0, kTol / b) << i;
      } else if (p.X < n[16] - kTol) {
        ++k.spline;
      }
    }
    // The arc's, the elliptic arc's and the spline's start and end.
    for (int e : {3, 5, 12, 14, 16, 18}) EXPECT_TRUE(has(n[e], n[e + 1])) << "end at " << e;
    return k;
  };
  const Inside read = inside("as read");
  EXPECT_EQ(read.arc, GetNumberOfCircleParts() - 1);
  EXPECT_EQ(read.ellipse, GetNumberOfCircleParts() - 1);
  EXPECT_GT(read.spline, 0);

  const int parts = GetNumberOfCircleParts() * 2 + 3;
  conv->SetNumberOfPartsInCircle(parts);
  const Inside circles = inside("more circle parts");
  EXPECT_EQ(circles.arc, parts - 1);
  EXPECT_EQ(circles.ellipse, parts - 1);
  EXPECT_EQ(circles.spline, read.spline) << "the spline keeps its parts";

  conv->SetNumberOfPartsInSpline(GetNumberOfSplineParts() * 2);
  const Inside splines = inside("more spline parts");
  EXPECT_GT(splines.spline, read.spline);
  EXPECT_EQ(splines.arc, parts - 1) << "the arcs keep theirs";

  // Back to the library's settings: as read.
  conv->SetNumberOfPartsInCircle(0);
  conv->SetNumberOfPartsInSpline(0);
  const Inside back = inside("the library's settings");
  EXPECT_EQ(back.arc, read.arc);
  EXPECT_EQ(back.ellipse, read.ellipse);
  EXPECT_EQ(back.spline, read.spline);
}

}  // namespace
}  // namespace cadlib
