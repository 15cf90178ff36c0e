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

}  // namespace
}  // namespace kernel
