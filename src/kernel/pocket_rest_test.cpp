#include "kernel/pocket_rest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kernel {
namespace {

Region Square(double half) {
  return {{{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}}, {}};
}

// A 22 mm square of tool centres, rings 6 apart for a tool reaching 4: the
// rings at 0 and 6 leave the middle 2 x 2 (deeper than 6 + 4 = 10 from the
// boundary) and there is no ring at 12 to reach it; one ring at depth 9,
// a 4 x 4 square, does. Rings no farther apart than the reach need none.
TEST(PocketRest, TheMiddleBeyondTheLastRingsReachGetsARingBetween) {
  std::vector<Contour> rings;
  ASSERT_TRUE(RestRings({Square(11)}, 6, 4, &rings, {}));
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_NEAR(std::fabs(ContourArea(rings[0])), 16, 1e-6);
  ASSERT_TRUE(RestRings({Square(11)}, 4, 4, &rings, {}));
  EXPECT_TRUE(rings.empty());
  // A 20 mm square: the ring at 6 (an 8 x 8 square) reaches its middle.
  ASSERT_TRUE(RestRings({Square(10)}, 6, 4, &rings, {}));
  EXPECT_TRUE(rings.empty());
}

// A 40 mm square of tool centres round an 8 mm square island, rings 5
// apart for a tool reaching 3. At the corners the depth between the wall
// and the island grows to 9.4 (the wall's corner against the island's), so
// the ring at 5 leaves points deeper than 8 that no ring at 10 reaches:
// the ring at 7.5 (its outer loop a 25 mm square, and the loop round the
// island) is cut between.
TEST(PocketRest, WhereAnIslandsRingsJoinTheWallsTheStripBetweenGetsARing) {
  Region r = Square(20);
  r.islands.push_back({{-4, -4, 0}, {-4, 4, 0}, {4, 4, 0}, {4, -4, 0}});
  std::vector<Contour> rings;
  ASSERT_TRUE(RestRings({r}, 5, 3, &rings, {}));
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_NEAR(std::fabs(ContourArea(rings[0])), 25 * 25, 1e-6);
  EXPECT_GT(std::fabs(ContourArea(rings[1])), 19 * 19);
  // Rings 3 apart reach it all.
  ASSERT_TRUE(RestRings({r}, 3, 3, &rings, {}));
  EXPECT_TRUE(rings.empty());
}

TEST(PocketRest, ARingIsEnteredWhereTheToolStandsOrAfterAJump) {
  std::vector<PocketMove> moves;
  const Contour ring{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  AppendRingMoves(ring, &moves);
  ASSERT_EQ(moves.size(), 3u);  // rapid, plunge, cut
  EXPECT_EQ(moves[0].kind, PocketMoveKind::kRapid);
  EXPECT_EQ(moves[1].kind, PocketMoveKind::kPlunge);
  ASSERT_EQ(moves[2].path.size(), 4u);
  EXPECT_EQ(moves[2].path.back().x, 0);
  // The tool now stands at the ring's start: a ring starting there follows
  // without a jump; one elsewhere gets retract, rapid and plunge.
  AppendRingMoves(ring, &moves);
  EXPECT_EQ(moves.size(), 4u);
  AppendRingMoves({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}}, &moves);
  ASSERT_EQ(moves.size(), 8u);
  EXPECT_EQ(moves[4].kind, PocketMoveKind::kRetract);
  EXPECT_EQ(moves[5].kind, PocketMoveKind::kRapid);
  EXPECT_EQ(moves[5].x1, 5);
}

// A quarter arc 8 wide bulging up, its middle at y = top.
Contour QuarterArcUpTo(double top) {
  const double b = std::tan(3.141592653589793 / 8), y = top - 4 * b;
  return {{-4, y, -b}, {4, y, 0}};
}

// A straight cut ending at distance `to` from the centre of a circle of
// radius 10, on the ray halfway between two chord vertices of the guard's
// walls, meeting the circle at `degrees` to its tangent.
Contour RowTo(double to, double degrees) {
  const double pi = 3.141592653589793;
  const int m = static_cast<int>(std::ceil(pi / (2 * std::acos(1 - 1e-4 / 10))));
  const double phi = pi * (m / 8 + 0.5) / m, a = degrees * pi / 180;
  const double ex = to * std::cos(phi), ey = to * std::sin(phi);
  const double dx = -std::sin(phi) * std::cos(a) - std::cos(phi) * std::sin(a);
  const double dy = std::cos(phi) * std::cos(a) - std::sin(phi) * std::sin(a);
  return {{ex + 5 * dx, ey + 5 * dy, 0}, {ex, ey, 0}};
}

// The last guard of a path: a cut, straight or arc, or a plunge that leaves
// the tool-centre regions makes the path unusable; a feed link that leaves
// them becomes a jump; pieces along a boundary, arcs on a round boundary
// included, stay.
TEST(PocketRest, APathThatLeavesTheCentreRegionsIsRefusedArcsAndPlungesIncluded) {
  const Region square = Square(10);
  const Region round{{{10, 0, 1}, {-10, 0, 1}}, {}};
  auto cut = [](Contour path) {
    PocketMove m;
    m.kind = PocketMoveKind::kCut;
    m.path = std::move(path);
    return m;
  };
  auto plunge = [](double x, double y) {
    PocketMove m;
    m.kind = PocketMoveKind::kPlunge;
    m.x0 = x, m.y0 = y, m.has_from = true;
    return m;
  };
  struct Row {
    const char* name;
    Region region;
    std::vector<PocketMove> moves;
    bool usable;
  };
  const std::vector<Row> rows = {
      // Left of its way (+x) the arc bulges to y = 8 + 4: past the wall.
      {"arc bulging out", square, {plunge(-8, 8), cut({{-8, 8, -0.5}, {8, 8, 0}})}, false},
      {"arc bulging in", square, {plunge(-8, 8), cut({{-8, 8, 0.5}, {8, 8, 0}})}, true},
      // Quarter arcs with both ends inside whose middles come to 0.05 from
      // the wall, or 0.05 past it.
      {"arc near the wall", square, {cut(QuarterArcUpTo(9.95))}, true},
      {"arc just past the wall", square, {cut(QuarterArcUpTo(10.05))}, false},
      {"straight cut out", square, {cut({{0, 0, 0}, {0, 12, 0}})}, false},
      {"plunge outside", square, {plunge(11, 0)}, false},
      {"plunge on the wall", square, {plunge(10, 0)}, true},
      {"plunge beside an island", {Square(10).outer, {{{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}}}}, {plunge(0, 1)}, false},
      {"ring along a round wall", round, {plunge(10, 0), cut({{10, 0, 1}, {-10, 0, 1}, {10, 0, 0}})}, true},
      {"arc past a round wall", round, {plunge(9, 0), cut({{9, 0, 1}, {0, 9, 0}})}, false},
      // A row ending on the round wall, met at 20 degrees, halfway between
      // two vertices of the chords the check makes of the wall (a sagitta
      // of 1e-4): it is not cut off, nor is one that goes on 0.01 past.
      {"row ending on a round wall", round, {cut(RowTo(10, 20))}, true},
      {"row ending past a round wall", round, {cut(RowTo(10.01, 20))}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<PocketMove> moves = row.moves;
    EXPECT_EQ(KeepPathInside({row.region}, &moves), row.usable);
  }
}

}  // namespace
}  // namespace kernel
