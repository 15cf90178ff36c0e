#include "kernel/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>

#include "kernel/base/tolerances.h"
#include "kernel/pocket_coverage.h"

namespace kernel {
namespace {

Contour Square(double x0, double y0, double side, bool ccw = true) {
  Contour c{{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
  if (!ccw) std::swap(c[1], c[3]);
  return c;
}

double RegionsArea(const std::vector<Region>& regions) {
  double a = 0;
  for (const Region& r : regions) {
    a += ContourArea(r.outer);
    for (const Contour& c : r.islands) a += ContourArea(c);
  }
  return a;
}

// A rectangle of a surveyed site plan (SXF) at the drawing's coordinates,
// some 1.3e8 mm from the origin, grown and shrunk like any convex polygon:
// area + perimeter d + pi d^2 with round corners, area - perimeter d + 4 d^2
// for the shrunk one (its corners are right angles). Areas are measured
// from the first corner, where the coordinates keep their digits.
TEST(Geometry, ARectangleInSurveyCoordinatesIsOffsetLikeOneNearTheOrigin) {
  const Contour drawn{{49230281.146, 132812110.495, 0}, {49230052.827, 132811665.669, 0},
                      {49229163.174, 132812122.307, 0}, {49229391.493, 132812567.133, 0}};
  auto fromCorner = [&](Contour c) {
    for (ContourVertex& v : c) v.x -= drawn[0].x, v.y -= drawn[0].y;
    return c;
  };
  double perimeter = 0;
  for (std::size_t i = 0; i < 4; ++i)
    perimeter += std::hypot(drawn[(i + 1) % 4].x - drawn[i].x, drawn[(i + 1) % 4].y - drawn[i].y);
  const double area = std::fabs(ContourArea(fromCorner(drawn)));
  for (const double d : {25.0, -25.0}) {
    SCOPED_TRACE(d);
    const RegionsResult o = OffsetRegion({drawn, {}}, d, true, {1e-5});
    ASSERT_EQ(o.status, GeometryStatus::kOk);
    ASSERT_EQ(o.regions.size(), 1u);
    const double expected = area + perimeter * d + (d > 0 ? kPi : 4) * d * d;
    EXPECT_NEAR(std::fabs(ContourArea(fromCorner(o.regions[0].outer))), expected, 0.01);
    for (const ContourVertex& v : o.regions[0].outer) {
      EXPECT_NEAR(v.x, 49229722, 600);
      EXPECT_NEAR(v.y, 132812116, 600);
    }
  }
}

TEST(Geometry, OffsetSquareBothWaysAndKernelSettingsUntouched) {
  const double base = BaseTolerance();
  const Region square{Square(0, 0, 10, false), {}};  // given clockwise: taken as the outer contour
  RegionsResult grown = OffsetRegion(square, 1, true, {1e-7});
  ASSERT_EQ(grown.status, GeometryStatus::kOk);
  ASSERT_EQ(grown.regions.size(), 1u);
  EXPECT_NEAR(ContourArea(grown.regions[0].outer), 100 + 40 + kPi, 1e-9);
  RegionsResult sharp = OffsetRegion(square, 1, false, {1e-7});
  ASSERT_EQ(sharp.regions.size(), 1u);
  EXPECT_NEAR(ContourArea(sharp.regions[0].outer), 144, 1e-9);
  RegionsResult shrunk = OffsetRegion(square, -2);
  ASSERT_EQ(shrunk.regions.size(), 1u);
  EXPECT_NEAR(ContourArea(shrunk.regions[0].outer), 36, 1e-9);
  RegionsResult gone = OffsetRegion(square, -6);
  EXPECT_EQ(gone.status, GeometryStatus::kOk);
  EXPECT_TRUE(gone.regions.empty());
  EXPECT_EQ(BaseTolerance(), base);
}

TEST(Geometry, OffsetCircleKeepsArcsAndIslandsRunClockwise) {
  // A circle of radius 5 as two half-circle pieces, with a square island.
  const Region ring{{{5, 0, 1}, {-5, 0, 1}}, {Square(-1, -1, 2)}};
  RegionsResult r = OffsetRegion(ring, -1);
  ASSERT_EQ(r.status, GeometryStatus::kOk);
  ASSERT_EQ(r.regions.size(), 1u);
  ASSERT_EQ(r.regions[0].islands.size(), 1u);
  EXPECT_GT(ContourArea(r.regions[0].outer), 0);
  EXPECT_LT(ContourArea(r.regions[0].islands[0]), 0);
  EXPECT_NEAR(ContourArea(r.regions[0].outer), kPi * 16, 1e-9);
  // The 2 x 2 island grows by 1 with round corners.
  EXPECT_NEAR(ContourArea(r.regions[0].islands[0]), -(4 + 8 + kPi), 1e-9);
}

TEST(Geometry, CombineAndClassify) {
  const Region a{Square(0, 0, 10), {}}, b{Square(5, 5, 10), {}};
  EXPECT_NEAR(RegionsArea(CombineRegions(a, b, BooleanOperation::kUnion).regions), 175, 1e-9);
  EXPECT_NEAR(RegionsArea(CombineRegions(a, b, BooleanOperation::kDifference).regions), 75, 1e-9);
  EXPECT_NEAR(RegionsArea(CombineRegions(a, b, BooleanOperation::kIntersection).regions), 25, 1e-9);
  const Region holed{Square(0, 0, 10), {Square(3, 3, 4)}};
  EXPECT_EQ(ClassifyPoint(holed, 1, 1).place, PointPlace::kInside);
  EXPECT_EQ(ClassifyPoint(holed, 5, 5).place, PointPlace::kOutside);
  EXPECT_EQ(ClassifyPoint(holed, 3, 5).place, PointPlace::kOnBoundary);
  EXPECT_EQ(ClassifyPoint(holed, 20, 5).place, PointPlace::kOutside);
}

TEST(Geometry, ContactsOfTwoContoursInOrderAlongTheFirst) {
  ContactsResult r = IntersectContours(Square(0, 0, 10), Square(5, 5, 10));
  ASSERT_EQ(r.status, GeometryStatus::kOk);
  ASSERT_EQ(r.contacts.size(), 2u);
  EXPECT_NEAR(r.contacts[0].x, 10, 1e-12);
  EXPECT_NEAR(r.contacts[0].y, 5, 1e-12);
  EXPECT_EQ(r.contacts[0].piece_a, 1);
  EXPECT_EQ(r.contacts[0].code, 1);
  EXPECT_NEAR(r.contacts[1].x, 5, 1e-12);
  EXPECT_NEAR(r.contacts[1].y, 10, 1e-12);
  EXPECT_EQ(r.contacts[1].piece_a, 2);
  // Squares touching at one corner: one contact, reported once.
  r = IntersectContours(Square(0, 0, 10), Square(10, 10, 5));
  ASSERT_EQ(r.contacts.size(), 1u);
  EXPECT_NEAR(r.contacts[0].x, 10, 1e-12);
}

struct BadInputRow {
  const char* name;
  Contour contour;
  GeometryStatus status;
};

class BadInput : public ::testing::TestWithParam<BadInputRow> {};

TEST_P(BadInput, EveryCallAnswersWithTheStatus) {
  const BadInputRow& row = GetParam();
  const Region r{row.contour, {}};
  EXPECT_EQ(CheckRegion(r), row.status);
  EXPECT_EQ(OffsetRegion(r, -1).status, row.status);
  EXPECT_EQ(OffsetRegion(r, 1).status, row.status);
  EXPECT_EQ(CombineRegions(r, {Square(0, 0, 1), {}}, BooleanOperation::kUnion).status, row.status);
  EXPECT_EQ(IntersectContours(row.contour, Square(0, 0, 1)).status, row.status);
  EXPECT_EQ(ClassifyPoint(r, 0.5, 0.5).status, row.status);
  for (PocketStyle style : {PocketStyle::kContourParallel, PocketStyle::kZigzag}) {
    const PocketResult p = PocketRegion(r, {style, 0.5, 0.25});
    EXPECT_EQ(p.status, row.status);
    EXPECT_TRUE(p.moves.empty());
  }
  // As an island of a good region too.
  EXPECT_EQ(OffsetRegion({Square(-100, -100, 300), {row.contour}}, -1).status, row.status);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rows, BadInput,
    ::testing::Values(
        BadInputRow{"Empty", {}, GeometryStatus::kEmptyInput},
        BadInputRow{"OneVertex", {{1, 1, 0}}, GeometryStatus::kEmptyInput},
        BadInputRow{"AllVerticesTheSame", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, GeometryStatus::kEmptyInput},
        BadInputRow{"BackAndForth", {{0, 0, 0}, {10, 0, 0}}, GeometryStatus::kZeroArea},
        BadInputRow{"Collinear", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, GeometryStatus::kZeroArea},
        // Lopsided, so that its two lobes do not cancel to no area.
        BadInputRow{"BowTie", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 20, 0}}, GeometryStatus::kSelfIntersecting},
        BadInputRow{"TouchesItself",
                    {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 0, 0}, {0, 10, 0}},
                    GeometryStatus::kSelfIntersecting},
        BadInputRow{"HugeCoordinates", {{0, 0, 0}, {1e9, 0, 0}, {1e9, 1e9, 0}}, GeometryStatus::kOutOfRange},
        BadInputRow{"NotANumber", {{0, 0, 0}, {kNaN, 0, 0}, {1, 1, 0}}, GeometryStatus::kBadNumber}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Geometry, BadDistanceAndTolerance) {
  const Region r{Square(0, 0, 10), {}};
  EXPECT_EQ(OffsetRegion(r, kNaN).status, GeometryStatus::kBadNumber);
  EXPECT_EQ(OffsetRegion(r, 1, true, {0}).status, GeometryStatus::kBadNumber);
  EXPECT_EQ(ClassifyPoint(r, kNaN, 0).status, GeometryStatus::kBadNumber);
  EXPECT_EQ(PocketRegion(r, {PocketStyle::kZigzag, 1, 0}).status, GeometryStatus::kBadNumber);
  EXPECT_EQ(PocketRegion(r, {PocketStyle::kZigzag, -1, 1}).status, GeometryStatus::kBadNumber);
  EXPECT_EQ(PocketRegion(r, {PocketStyle::kContourParallel, 1, kNaN}).status, GeometryStatus::kBadNumber);
  // A negative allowance is taken while the tool centre keeps off the
  // walls (radius + allowance above 0).
  PocketSettings beyond{PocketStyle::kContourParallel, 1, 1};
  beyond.allowance = -0.5;
  const PocketResult cut = PocketRegion(r, beyond);
  EXPECT_EQ(cut.status, GeometryStatus::kOk);
  EXPECT_FALSE(cut.moves.empty());
  beyond.allowance = -1;
  EXPECT_EQ(PocketRegion(r, beyond).status, GeometryStatus::kBadNumber);
  beyond.allowance = kNaN;
  EXPECT_EQ(PocketRegion(r, beyond).status, GeometryStatus::kBadNumber);
}

// Both pocket styles on a square with a square island: every move at depth
// keeps the tool radius from the boundary and the island and stays inside;
// the path ends with a retract and a rapid; the kernel's tolerances are as
// before. A tool wider than the pocket gives no moves.
TEST(Geometry, PocketRegionBothStyles) {
  const double base = BaseTolerance();
  const Region r{Square(0, 0, 20), {Square(8, 8, 4, false)}};
  for (PocketStyle style : {PocketStyle::kContourParallel, PocketStyle::kZigzag}) {
    PocketSettings settings{style, 1, 0.5, 0.3};
    const PocketResult p = PocketRegion(r, settings, {1e-9});
    ASSERT_EQ(p.status, GeometryStatus::kOk);
    ASSERT_GE(p.moves.size(), 3u);
    EXPECT_EQ(p.moves.back().kind, PocketMoveKind::kRapid);
    EXPECT_FALSE(p.moves.back().has_to);
    int cuts = 0;
    for (const PocketMove& m : p.moves) {
      if (m.kind != PocketMoveKind::kCut) continue;
      ++cuts;
      ASSERT_GE(m.path.size(), 2u);
      EXPECT_EQ(m.path.back().bulge, 0);
      for (const ContourVertex& v : m.path) {
        const bool in_outer = v.x >= 1 - 1e-6 && v.x <= 19 + 1e-6 && v.y >= 1 - 1e-6 && v.y <= 19 + 1e-6;
        const double dx = std::max({8 - v.x, v.x - 12, 0.0}), dy = std::max({8 - v.y, v.y - 12, 0.0});
        EXPECT_TRUE(in_outer) << v.x << ", " << v.y;
        EXPECT_GE(std::hypot(dx, dy), 1 - 1e-6) << v.x << ", " << v.y;
      }
    }
    EXPECT_GT(cuts, 0);
    EXPECT_EQ(PocketRegion(r, {style, 11, 1}).moves.size(), 0u);
  }
  EXPECT_EQ(BaseTolerance(), base);
}

// A tolerance finer than the coordinates can hold changes nothing: the
// pocket of a square 1e7 wide is the same at base tolerances 1e-9 to
// 1e-12, one chain (a single plunge) whose rings each clean up their four
// corners, as at any ordinary size.
TEST(Geometry, PocketOfAHugeSquareDoesNotDependOnTheTolerance) {
  const Region r{Square(0, 0, 1e7), {}};
  const PocketSettings settings{PocketStyle::kContourParallel, 2.5e4, 5e4};
  const PocketResult first = PocketRegion(r, settings, GeometryTolerance{1e-9});
  ASSERT_EQ(first.status, GeometryStatus::kOk);
  int plunges = 0, cuts = 0;
  for (const PocketMove& m : first.moves) {
    plunges += m.kind == PocketMoveKind::kPlunge;
    cuts += m.kind == PocketMoveKind::kCut;
  }
  // The rings are one chain; a step of twice the radius leaves cusps in
  // the corners between them, so every second ring gets one between (each
  // a jump) and the boundary ring closes the path.
  EXPECT_GE(plunges, 1);
  EXPECT_LE(plunges, 110);
  // (5e6 - 2.5e4) / 5e4 rings round the centre, each one cut (the pocket
  // leaves the corners to the rings between), the innermost a point.
  EXPECT_GE(cuts, 99);
  for (const double tolerance : {1e-10, 1e-11, 1e-12}) {
    const PocketResult p = PocketRegion(r, settings, GeometryTolerance{tolerance});
    ASSERT_EQ(p.status, GeometryStatus::kOk);
    ASSERT_EQ(p.moves.size(), first.moves.size()) << tolerance;
    for (size_t i = 0; i < p.moves.size(); ++i) {
      EXPECT_EQ(p.moves[i].kind, first.moves[i].kind) << tolerance << " move " << i;
      EXPECT_EQ(p.moves[i].path.size(), first.moves[i].path.size()) << tolerance << " move " << i;
    }
  }
}

Contour Circle(double r, bool ccw = true) {
  const double b = ccw ? 1 : -1;
  return {{r, 0, b}, {-r, 0, b}};
}

int CountMoves(const PocketResult& p, PocketMoveKind kind) {
  return static_cast<int>(std::count_if(p.moves.begin(), p.moves.end(), [kind](const PocketMove& m) { return m.kind == kind; }));
}

// A round pocket of radius 30 round an island of radius 12: with a tool
// of radius r the tool-centre region is the ring from 12 + r to 30 - r, and
// at every step that divides its width the last ring lies on the island's
// path. The rings stay one linked chain (a plunge or a few, not one per
// ring), the chosen style is kept, and a raster of the tool's discs,
// computed here, covers all the material the tool can reach without
// touching the walls. (The last ring used to swallow the island; the
// guard then dropped the rings and rest cuts, each with its own plunge,
// cleared the pocket untold.)
TEST(Geometry, RingsOfARoundPocketEndOnTheIslandPathLinked) {
  const Region r{Circle(30), {Circle(12, false)}};
  struct Row {
    double tool, step;
  };
  for (const Row row : {Row{1, 0.5}, Row{1, 0.8}, Row{1, 1}, Row{1, 1.6}, Row{2, 2}, Row{3, 4}, Row{1, 0.7}}) {
    SCOPED_TRACE(testing::Message() << "tool " << row.tool << " step " << row.step);
    const PocketResult p = PocketRegion(r, {PocketStyle::kContourParallel, row.tool, row.step}, {1e-6});
    ASSERT_EQ(p.status, GeometryStatus::kOk);
    EXPECT_FALSE(p.fell_back);
    EXPECT_LE(CountMoves(p, PocketMoveKind::kPlunge), 5);
    const double h = 0.1;
    const test::Coverage c = test::CheckCoverage(r, test::ToolPositions(p.moves, h), row.tool, h);
    const double inner = 12 + 4 * h, outer = 30 - 4 * h;
    EXPECT_GT(c.reachable, 0.95 * kPi * (outer * outer - inner * inner) / (h * h));
    EXPECT_EQ(c.uncut, 0) << c.first_uncut.x << ", " << c.first_uncut.y;
    EXPECT_LT(c.worst_gouge, 1e-3);
  }
}

// A 100 x 100 square with one more vertex 1e-3 inside the middle of its
// top, as imported outlines carry them: shrunk, pocketed in both styles at
// the tolerances a caller uses, it is never answered empty. (The two
// nearly parallel offset lines beside that vertex were found crossing
// across the short corner arc between them, and the sides that crossing
// gave threw the whole offset away at 1e-5.)
TEST(Geometry, AVertexAMicronOffAStraightSideLosesNothing) {
  for (const double dent : {1e-3, 1e-4, 1e-2}) {
    const Contour c{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {50, 100 - dent, 0}, {0, 100, 0}};
    for (const double tolerance : {1e-5, 1e-6, 1e-9}) {
      for (const double d : {-1.0, -2.0}) {
        SCOPED_TRACE(testing::Message() << "dent " << dent << " tolerance " << tolerance << " d " << d);
        const RegionsResult r = OffsetRegion({c, {}}, d, true, {tolerance});
        ASSERT_EQ(r.status, GeometryStatus::kOk);
        ASSERT_EQ(r.regions.size(), 1u);
        // The square shrunk by |d| less a sliver under the dent, less than
        // the dent's depth along the whole side.
        const double side = 100 - 2 * -d, area = ContourArea(r.regions[0].outer);
        EXPECT_LE(area, side * side + 1e-9);
        EXPECT_GE(area, side * side - side * dent);
        for (const PocketStyle style : {PocketStyle::kContourParallel, PocketStyle::kZigzag}) {
          const PocketResult p = PocketRegion({c, {}}, {style, -d, 1.5}, {tolerance});
          ASSERT_EQ(p.status, GeometryStatus::kOk);
          EXPECT_FALSE(p.fell_back);
          EXPECT_GT(CountMoves(p, PocketMoveKind::kCut), 0);
        }
      }
    }
  }
}

// Star-shaped random polygons round the origin, a third of their sides
// with an extra vertex 1e-3 off the middle, shrunk by less than the
// origin's distance from the boundary (computed here): the origin's
// neighbourhood is left, so the answer holds a region containing the
// origin. Seeded; a failing polygon is printed as a row to paste.
TEST(Geometry, OffsetsOfRandomPolygonsThatExistAreNeverEmpty) {
  std::mt19937 rng(20261218);
  std::uniform_real_distribution<double> u(0, 1);
  int tried = 0, failed = 0;
  for (int k = 0; k < 10000; ++k) {
    const int n = 4 + static_cast<int>(u(rng) * 9);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i) angles.push_back(u(rng) * 2 * kPi);
    std::sort(angles.begin(), angles.end());
    // With no gap of half a turn or more the origin lies inside.
    double gap = angles.front() + 2 * kPi - angles.back();
    for (int i = 1; i < n; ++i) gap = std::max(gap, angles[i] - angles[i - 1]);
    Contour star;
    for (int i = 0; i < n; ++i) {
      const double radius = 20 + 80 * u(rng);
      star.push_back({radius * std::cos(angles[i]), radius * std::sin(angles[i]), 0});
    }
    Contour c;
    for (int i = 0; i < n; ++i) {
      c.push_back(star[i]);
      if (u(rng) < 0.3) {
        const ContourVertex& a = star[i];
        const ContourVertex& b = star[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y), t = 0.2 + 0.6 * u(rng);
        const double off = (u(rng) < 0.5 ? -1 : 1) * 1e-3;
        c.push_back({a.x + (b.x - a.x) * t - (b.y - a.y) / len * off, a.y + (b.y - a.y) * t + (b.x - a.x) / len * off, 0});
      }
    }
    const double shrink = 0.1 + 0.8 * u(rng);
    if (gap > 0.9 * kPi) continue;
    double clear = 1e300;
    for (size_t i = 0; i < c.size(); ++i) {
      const ContourVertex& a = c[i];
      const ContourVertex& b = c[(i + 1) % c.size()];
      const double ux = b.x - a.x, uy = b.y - a.y;
      const double t = std::clamp((-a.x * ux - a.y * uy) / (ux * ux + uy * uy), 0.0, 1.0);
      clear = std::min(clear, std::hypot(a.x + t * ux, a.y + t * uy));
    }
    if (clear < 1) continue;
    const double d = -shrink * clear;
    for (const double tolerance : {1e-5, 1e-6}) {
      ++tried;
      const RegionsResult r = OffsetRegion({c, {}}, d, true, {tolerance});
      bool holds = false;
      for (const Region& g : r.regions) holds = holds || test::PolyRegion(g).Inside({0, 0});
      if (r.status == GeometryStatus::kOk && holds) continue;
      if (++failed > 3) continue;
      std::ostringstream row;
      row.precision(17);
      for (const ContourVertex& v : c) row << "{" << v.x << ", " << v.y << ", 0}, ";
      ADD_FAILURE() << "polygon " << k << " offset by " << d << " at " << tolerance << ": status "
                    << static_cast<int>(r.status) << ", " << r.regions.size() << " regions\n{" << row.str() << "}";
    }
  }
  EXPECT_GT(tried, 10000);
  EXPECT_EQ(failed, 0);
}

// Zigzag pockets at the row angle 0.012345 degrees, and at 0, at the
// tolerances 1e-6 and 1e-9: two islands whose tool paths touch (1 apart,
// tool radius 0.5), side by side and one above the other, an L with an
// island, and a comb. The rows are kept (no fall-back to separate rest
// cuts, so few plunges), and a raster of the tool's discs, computed here,
// covers all the material the tool can reach without touching a wall. (Rays from an island's top
// grazed the island itself where a nearly level side leaves a corner arc
// and were dropped; the island was left without a cell boundary and the
// whole pass failed, or its rows missed material. A face of no area
// between the touching islands, or between a ray and a boundary it runs
// along, failed the pass too.)
TEST(Geometry, ZigzagRowsAtASmallAngleRoundTouchingIslands) {
  const double small = 0.012345 * kPi / 180;
  const Contour l_shape{{0, 0, 0}, {40, 0, 0}, {40, 15, 0}, {15, 15, 0}, {15, 40, 0}, {0, 40, 0}};
  // Four teeth 5 wide and 20 long, 10 apart, on a bar 10 high.
  const Contour comb{{0, 0, 0},   {50, 0, 0},  {50, 30, 0}, {45, 30, 0}, {45, 10, 0}, {35, 10, 0},
                     {35, 30, 0}, {30, 30, 0}, {30, 10, 0}, {20, 10, 0}, {20, 30, 0}, {15, 30, 0},
                     {15, 10, 0}, {5, 10, 0},  {5, 30, 0},  {0, 30, 0}};
  struct Row {
    const char* name;
    Region region;
    double tool, step, angle;
  };
  const Row rows[] = {
      {"islands side by side", {Square(0, 0, 30), {Square(5, 10, 9, false), Square(15, 10, 9, false)}}, 0.5, 0.4, small},
      {"islands one above the other", {Square(0, 0, 30), {Square(10, 5, 9, false), Square(10, 15, 9, false)}}, 0.5, 0.4, 0},
      {"islands one above the other, turned", {Square(0, 0, 30), {Square(10, 5, 9, false), Square(10, 15, 9, false)}}, 0.5, 0.4, small},
      {"L with an island", {l_shape, {Square(4, 4, 5, false)}}, 1, 0.8, small},
      {"comb", {comb, {}}, 1, 0.8, small},
      {"comb across", {comb, {}}, 1, 0.8, kPi / 2 + small},
  };
  for (const Row& row : rows) {
    for (const double tolerance : {1e-6, 1e-9}) {
      SCOPED_TRACE(testing::Message() << row.name << " at " << tolerance);
      ASSERT_EQ(CheckRegion(row.region), GeometryStatus::kOk);
      const PocketResult p = PocketRegion(row.region, {PocketStyle::kZigzag, row.tool, row.step, row.angle},
                                          {tolerance});
      ASSERT_EQ(p.status, GeometryStatus::kOk);
      EXPECT_FALSE(p.fell_back);
      EXPECT_LE(CountMoves(p, PocketMoveKind::kPlunge), 8);
      const double h = 0.1;
      const test::Coverage c = test::CheckCoverage(row.region, test::ToolPositions(p.moves, h), row.tool, h);
      EXPECT_GT(c.reachable, 0);
      EXPECT_EQ(c.uncut, 0) << c.first_uncut.x << ", " << c.first_uncut.y;
      EXPECT_LT(c.worst_gouge, 1e-3);
    }
  }
}

// Zigzag rows in round pockets (a circle, a slot, a rounded rectangle) at
// 0, 45 and 90 degrees, with metric and inch tools: the rows stay one
// linked pass, the chosen style is kept, and a raster of the tool's discs
// covers what the tool reaches without touching the walls. (A row just
// inside the top or bottom of a round wall meets the wall's chords so
// flatly that it crossed one farther than 2e-3 from its end, though it
// never left the wall by more than the chords' sagitta; the guard took
// that for a crossing and dropped the rows for separate rest cuts in most
// round pockets.)
TEST(Geometry, ZigzagRowsInRoundPocketsStayOneLinkedPass) {
  const double q = std::tan(kPi / 8);  // a quarter arc's bulge
  const Contour rounded{{5, 0, 0}, {45, 0, q}, {50, 5, 0}, {50, 15, q}, {45, 20, 0}, {5, 20, q}, {0, 15, 0}, {0, 5, q}};
  const Contour slot{{7.5, 0, 0}, {32.5, 0, 1}, {32.5, 15, 0}, {7.5, 15, 1}};
  struct Row {
    const char* name;
    Contour outline;
  };
  const Row rows[] = {{"circle", Circle(5)}, {"slot", slot}, {"rounded rectangle", rounded}};
  for (const Row& row : rows)
    for (const double tool : {1.5, 3.175 / 2})
      for (const double angle : {0.0, kPi / 4, kPi / 2}) {
        SCOPED_TRACE(testing::Message() << row.name << " tool " << tool << " angle " << angle);
        const Region region{row.outline, {}};
        const PocketResult p = PocketRegion(region, {PocketStyle::kZigzag, tool, 1.2 * tool, angle}, {1e-6});
        ASSERT_EQ(p.status, GeometryStatus::kOk);
        EXPECT_FALSE(p.fell_back);
        EXPECT_LE(CountMoves(p, PocketMoveKind::kPlunge), 3);
        const double h = 0.1;
        const test::Coverage c = test::CheckCoverage(region, test::ToolPositions(p.moves, h), tool, h);
        EXPECT_GT(c.reachable, 0);
        EXPECT_EQ(c.uncut, 0) << c.first_uncut.x << ", " << c.first_uncut.y;
        EXPECT_LT(c.worst_gouge, 1e-3);
      }
}

// Star outlines with arcs bulging out of every other side, where a side
// meets the next arc at a nearly straight corner: the tool-centre region's
// line and arc run there so nearly together that a crossing was taken
// where they came up to 6e-5 apart, and the region was chained across that
// gap without closing it. The rows' cells could not be walked round such a
// loop (no rows at all), or a cut began off the region; either way separate
// rest cuts, each with its own plunge, cleared the pocket. Now the rows are
// used, cover what the tool reaches and keep off the walls (a raster check
// computed here).
TEST(Geometry, ZigzagRowsOfStarsWithNearlyTangentArcsAreUsed) {
  struct Row {
    Contour outline;
    double tool, step;
    std::vector<Contour> islands = {};
    double angle = 0;
  };
  const Row rows[] = {
      {{{21.945044621521586, 0, 0.35387903148746458},
        {16.674587020422432, 20.909270770515054, 0},
        {-5.7510416510568518, 25.196959809796191, 0.34855372389747824},
        {-18.161057448886066, 8.7459043180889395, 0},
        {-21.553685348664871, -10.379707805680699, 0.37567088611085697},
        {-7.5795800762285088, -33.208310101660487, 0},
        {18.789033203097688, -23.56070241971214, 0.29954152989029109}},
       3.3259830305716633, 4.1642687537500302},
      {{{33.065523875434124, 0, 0.25443689249601115},
        {16.236497939521048, 20.359924438701604, 0},
        {-7.4949297976769973, 32.837432998699789, 0.43939550847269193},
        {-28.705239264423238, 13.82371465654353, 0},
        {-18.999170762281295, -9.1495184175047566, 0.16231314987849563},
        {-6.5119633951628524, -28.530775797916426, 0},
        {19.527927935755393, -24.487247108172788, 0.36227904181749826}},
       3.3408347343709446, 3.1151175972105629},
      {{{23.25932854336115, 0, 0.16004635143885601},
        {16.508560881440779, 13.852327346884628, 0},
        {5.2222305457586549, 29.616741152013315, 0.2326631177181564},
        {-13.678908162801237, 23.6925639300404, 0},
        {-27.703172395920717, 10.08313014686026, 0.29495430339265105},
        {-23.811871464532071, -8.6668124352624343, 0},
        {-17.169651870221095, -29.7387093874929, 0.3910752073130197},
        {3.9701815455807483, -22.516018420033888, 0},
        {24.340228002473303, -20.423876339646267, 0.26574652872143711}},
       1.1579856830428492, 1.283721964647762},
      {{{24.347136222458246, 0, 0.26081264423534994},
        {22.351994945534379, 16.239674913691598, 0},
        {7.0624812697443344, 21.736082335500715, 0.36815635772554878},
        {-6.6780055181624425, 20.552787644414053, 0},
        {-25.369275511514711, 18.431857563800399, 0.16384746657532651},
        {-27.257739684131437, 3.3381103656163351e-15, 0},
        {-23.358786135800191, -16.971151530240839, 0.2165441405324133},
        {-6.333593655959727, -19.492796926104869, 0},
        {9.4529527954758592, -29.093197196330859, 0.35813716170846099},
        {16.54110348269754, -12.017815140317357, 0}},
       1.5144591715634128, 1.3881268398281548},
      // With a round island, the rows at 21.4 degrees.
      {{{34.907672901845608, 0, 0.396126204755744},
        {24.764769161682526, 15.915350748795042, 0},
        {9.05916236375589, 19.836798573157019, 0.44227159906176372},
        {-3.115446588909077, 21.668406978163201, 0},
        {-19.894952245500285, 22.959998839373672, 0.31814128530363234},
        {-22.363304670837959, 6.5664587210103447, 0},
        {-30.349364582012328, -8.9113774851241487, 0.18799524413169985},
        {-20.938445364070624, -24.16425409445668, 0},
        {-3.7422657803770476, -26.028030215102426, 0.1690799338598136},
        {9.6356974978836725, -21.099234421729175, 0},
        {27.040193660079343, -17.377677280407497, 0.29086089191108899}},
       1.1658789052982461, 1.5245004065224586,
       {{{-9.2867591620357963, 1.0320503110460901, 1}, {-1.0765475097169066, 1.0320503110460901, 1}}},
       0.3740388883005597},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(testing::Message() << "star " << i);
    const Region region{rows[i].outline, rows[i].islands};
    ASSERT_EQ(CheckRegion(region), GeometryStatus::kOk);
    const PocketResult p =
        PocketRegion(region, {PocketStyle::kZigzag, rows[i].tool, rows[i].step, rows[i].angle}, {1e-6});
    ASSERT_EQ(p.status, GeometryStatus::kOk);
    EXPECT_FALSE(p.fell_back);
    EXPECT_LE(CountMoves(p, PocketMoveKind::kPlunge), rows[i].islands.empty() ? 3 : 8);
    const double h = 0.1;
    const test::Coverage c = test::CheckCoverage(region, test::ToolPositions(p.moves, h), rows[i].tool, h);
    EXPECT_GT(c.reachable, 0);
    EXPECT_EQ(c.uncut, 0) << c.first_uncut.x << ", " << c.first_uncut.y;
    EXPECT_LT(c.worst_gouge, 1e-3);
  }
}

}  // namespace
}  // namespace kernel
