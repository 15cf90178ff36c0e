// The residual-material check on programs written by hand: it must see a
// missing ring, a gouge and an arc written either way, and pass a program
// that clears the pocket.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cam/mill/nc_backplot_test_support.h"
#include "cam/mill/nc_feed_check_test_support.h"
#include "support/residual_check.h"

namespace qz::testing_support {
namespace {

// A square ring of tool centres inset `d` into the 0..20 square, at Z -3.
std::vector<std::string> SquareRing(double d) {
  const std::string a = std::to_string(d), b = std::to_string(20 - d);
  return {"G00X" + a + "Y" + a, "G01Z-3.F100", "X" + b, "Y" + b, "X" + a, "Y" + a, "G00Z5."};
}

std::vector<std::string> Program(const std::vector<double>& insets) {
  std::vector<std::string> p = {"%", "O0001", "G90G17G54", "G00Z5."};
  for (double d : insets)
    for (const std::string& l : SquareRing(d)) p.push_back(l);
  p.push_back("M30");
  return p;
}

const CheckRegion kSquare{{{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}}, {}};

ResidualOptions Tool(double radius) {
  ResidualOptions o;
  o.tool_radius = radius;
  o.cut_z = -3;
  return o;
}

TEST(ResidualCheck, RingsThatClearTheSquarePassAndAMissingRingLeavesABand) {
  // D4: rings at 2, 5 and 8 reach every point of the square the tool can.
  const ResidualReport full = CheckResidual(Program({2, 5, 8}), kSquare, Tool(2));
  EXPECT_TRUE(full.errors.empty());
  EXPECT_EQ(full.cutting_moves, 12);
  EXPECT_TRUE(full.patches.empty()) << DescribeResidual(full);
  EXPECT_LT(full.gouge, 1e-6);
  // The corners the tool cannot reach are not counted: the reachable area
  // is the square less four corners of (1 - pi / 4) R squared.
  EXPECT_NEAR(full.reachable_area, 400 - 4 * (4 - 3.14159265 * 4 / 4) - 4 * 0.05 * 20, 4 * 0.05 * 20 + 1);

  // Without the ring at 5 a band at 4..6 stays, 8 mm by 2 mm on each side
  // at least.
  const ResidualReport missing = CheckResidual(Program({2, 8}), kSquare, Tool(2));
  ASSERT_FALSE(missing.patches.empty());
  EXPECT_GT(missing.residual_area, 4 * 8 * 1.5) << DescribeResidual(missing);
  EXPECT_LT(missing.gouge, 1e-6);

  // The rings above the cutting depth remove nothing.
  ResidualOptions deeper = Tool(2);
  deeper.cut_z = -4;
  EXPECT_GT(CheckResidual(Program({2, 5, 8}), kSquare, deeper).residual_area, 300);
}

TEST(ResidualCheck, ACentreNearerTheWallThanTheRadiusIsAGougeOfTheDifference) {
  const ResidualReport r = CheckResidual(Program({1.5, 5, 8}), kSquare, Tool(2));
  EXPECT_NEAR(r.gouge, 0.5, 0.003);
  // Into an island: a 4 mm square island in the middle, the ring at 8 runs
  // 0 mm from it.
  CheckRegion withIsland = kSquare;
  withIsland.islands.push_back({{8, 8, 0}, {8, 12, 0}, {12, 12, 0}, {12, 8, 0}});
  EXPECT_NEAR(CheckResidual(Program({2, 5, 8}), withIsland, Tool(2)).gouge, 2, 0.003);
  // With an allowance of 0.5 the ring at 2 leaves the wall's 0.5 uncut, and
  // that is no residue.
  ResidualOptions allowance = Tool(2);
  allowance.allowance = 0.5;
  const ResidualReport left = CheckResidual(Program({2.5, 5.5, 8}), kSquare, allowance);
  EXPECT_TRUE(left.patches.empty()) << DescribeResidual(left);
  EXPECT_LT(left.gouge, 1e-6);
}

// A round pocket of radius 10 cleared by circles of centre radius 8, 5 and
// 2 with a D4: the circles written with I/J, with R (two halves each, one
// as the longer arc with a negative R) and clockwise; the same check.
TEST(ResidualCheck, ArcsWrittenWithIJOrRSweepTheSameMaterial) {
  const CheckRegion round{{{-10, 0, 1}, {10, 0, 1}}, {}};
  auto circles = [](int style) {
    std::vector<std::string> p = {"G90G00Z5."};
    for (double r : {8.0, 5.0, 2.0}) {
      const std::string s = std::to_string(r), m = std::to_string(-r);
      p.push_back("G00X" + s + "Y0");
      p.push_back("G01Z-3.");
      if (style == 0) p.push_back("G03I" + m + "J0");  // a whole circle, as the writers give it
      if (style == 1) {
        p.push_back("G03X0Y" + s + "R" + s);
        p.push_back("X" + s + "Y0R" + m);  // three quarters: the longer arc
      }
      if (style == 2) {
        p.push_back("G02X" + m + "Y0I" + m + "J0");
        p.push_back("X" + s + "Y0I" + s + "J0");
      }
      p.push_back("G00Z5.");
    }
    return p;
  };
  for (int style = 0; style < 3; ++style) {
    SCOPED_TRACE(style);
    const ResidualReport r = CheckResidual(circles(style), round, Tool(2));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(r.patches.empty()) << DescribeResidual(r);
    EXPECT_LT(r.gouge, 0.003);
  }
  // The R arc taken the short way round leaves the quarter it skips.
  std::vector<std::string> shortWay = circles(1);
  for (std::string& l : shortWay)
    if (l.rfind("X8.000000Y0R", 0) == 0) l = "X8.000000Y0R8.000000";
  const ResidualReport r = CheckResidual(shortWay, round, Tool(2));
  EXPECT_GT(r.residual_area, 5) << DescribeResidual(r);
}

// An arc a control cuts as a whole circle of its radius (its end within
// 0.001 of its start, or at the start's angle about its centre) or round
// a point (a radius below 0.001) is a fault to every NC reader of the
// tests: the residual check, the backplot and the feed check. Arcs that
// move, and a whole circle written with I and J alone, are none.
TEST(ResidualCheck, EveryReaderTellsAnArcAControlCutsAsAWholeCircleOrRoundAPoint) {
  const CheckRegion plate{{{-20, -20, 0}, {40, -20, 0}, {40, 40, 0}, {-20, 40, 0}}, {}};
  const struct {
    const char* arc;
    bool fault;
  } cases[] = {{"G03X5.587Y9.917I-1.588J0.0", true},   // 0.001 short: the same angle, a whole circle
               {"G03X5.588Y9.918I-1.588J0.0", true},   // 0.001 beside it
               {"G02X5.589Y9.916I-1.588J0.0", true},
               {"G03X5.588Y9.917I-1.588J0.0", true},   // the very start again
               {"G03X5.588Y9.917I0.0J0.0", true},      // a radius of nothing
               {"G03X5.589Y9.917I0.0005J0.0", true},   // a radius below the last digit
               {"G02X5.589Y9.917R0.0", true},
               {"G03X5.586Y9.917I-1.588J0.0", true},   // 0.002 apart, yet at the start's angle
               {"G03X5.587Y9.919I-1.588J0.0", false},  // 0.002 along the circle
               {"G03X2.412Y9.917I-1.588J0.0", false},  // half round
               {"G03I-1.588J0.0", false},              // a whole circle as the writers give it
               {"G02X5.588Y9.919R5.0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arc);
    const std::vector<std::string> program = {"G90G00X5.588Y9.917Z5.", "G01Z-3.F50", std::string(c.arc) + "F100",
                                              "G00Z5."};
    ResidualOptions o = Tool(1);
    o.cell = 0.25;
    const ResidualReport r = CheckResidual(program, plate, o);
    const bool residualSays = std::any_of(r.errors.begin(), r.errors.end(), [](const std::string& e) {
      return e.find("whole circle") != std::string::npos || e.find("radius below") != std::string::npos;
    });
    EXPECT_EQ(residualSays, c.fault) << (r.errors.empty() ? "" : r.errors.front());
    Backplot plot;
    plot.Run(program);
    EXPECT_EQ(!plot.Errors.empty(), c.fault) << (plot.Errors.empty() ? "" : plot.Errors.front());
    const FeedReport feeds = CheckFeeds(program, 100, 50);
    EXPECT_EQ(!feeds.Faults.empty(), c.fault) << feeds.Describe();
  }
}

TEST(ResidualCheck, IncrementalMovesAndUnreadableWords) {
  std::vector<std::string> p = {"G90G00X2.Y2.Z5.", "G01Z-3.", "G91X16.", "Y16.", "X-16.", "Y-16.", "G90G00Z5."};
  const ResidualReport r = CheckResidual(p, kSquare, Tool(2));
  EXPECT_EQ(r.cutting_moves, 4);
  // The ring at 2 alone leaves the middle.
  EXPECT_GT(r.residual_area, 100);
  EXPECT_LT(r.gouge, 1e-6);
  p.push_back("X#1");
  EXPECT_FALSE(CheckResidual(p, kSquare, Tool(2)).errors.empty());
}

// Rapids and plunges are checked too: a G00 across the square below the top
// runs through material, a plunge beside the wall cuts into it, and a ramp
// that comes down outside the square is a gouge however well the rings at
// depth stay inside.
TEST(ResidualCheck, RapidsBelowTheTopAndPlungesOutsideTheRegionAreSeen) {
  ResidualOptions o = Tool(2);
  o.surface_z = 0;
  const ResidualReport good = CheckResidual(Program({2, 5, 8}), kSquare, o);
  EXPECT_EQ(good.low_rapids, 0);
  EXPECT_EQ(good.plunges, 3);
  EXPECT_EQ(good.plunge_gouge, 0);
  EXPECT_LT(good.gouge, 1e-6);

  // A rapid between the rings without lifting the tool.
  std::vector<std::string> low = Program({2, 8});
  const auto second = std::find(low.begin() + 5, low.end(), "G00X8.000000Y8.000000");
  ASSERT_NE(second, low.end());
  low.erase(second - 1);  // the G00Z5. before it
  const ResidualReport rapid = CheckResidual(low, kSquare, o);
  EXPECT_EQ(rapid.low_rapids, 1);
  EXPECT_EQ(rapid.low_rapid_line, 11);
  EXPECT_LT(rapid.gouge, 1e-6);  // inside the square: no gouge, yet through material

  // Coming down at rapid into the material counts as well.
  const ResidualReport rapidDown =
      CheckResidual({"G90G00X5.Y5.Z5.", "Z-3.", "G01X15.", "G00Z5."}, kSquare, o);
  EXPECT_EQ(rapidDown.low_rapids, 1);

  // A plunge 1 mm from the wall with a D4, then a ramp from outside.
  const ResidualReport plunge =
      CheckResidual({"G90G00X1.Y10.Z5.", "G01Z-3.", "X10.", "G00Z5."}, kSquare, o);
  EXPECT_EQ(plunge.plunges, 1);
  EXPECT_NEAR(plunge.plunge_gouge, 1, 0.003);
  const ResidualReport ramp =
      CheckResidual({"G90G00X-3.Y10.Z5.", "G01Z0.", "X5.Z-3.", "X10.", "G00Z5."}, kSquare, o);
  EXPECT_GT(ramp.plunge_gouge, 2) << DescribeResidual(ramp);
  // Moves that stay above the surface are neither.
  const ResidualReport above = CheckResidual({"G90G00X-3.Y10.Z5.", "G00X30.Y30.Z1."}, kSquare, o);
  EXPECT_EQ(above.low_rapids, 0);
  EXPECT_EQ(above.plunges, 0);
}

// A comb: a body 0..56 x 0..20 and four slots 10 deep on top, the last one
// `last` wide (the others 6). A D6 cleans the body with rows and each
// slot with one stroke up its middle, all but the last.
CheckRegion Comb(double last) {
  CheckLoop wall = {{0, 0, 0}, {56, 0, 0}, {56, 20, 0}};
  for (double x : {46.0, 32.0, 18.0, 4.0}) {
    const double w = x == 46 ? last : 6;
    const double x0 = x + (6 - w) / 2;
    wall.push_back({x0 + w, 20, 0});
    wall.push_back({x0 + w, 30, 0});
    wall.push_back({x0, 30, 0});
    wall.push_back({x0, 20, 0});
  }
  wall.push_back({0, 20, 0});
  return {wall, {}};
}

std::vector<std::string> CombProgram() {
  std::vector<std::string> p = {"G90G00X3.Y3.Z5.", "G01Z-3.", "Y17.", "X53.", "Y3.", "X3.",
                                 "Y8.",  "X53.", "Y13.", "X3.", "Y17."};
  for (const char* x : {"7.", "21.", "35."}) {
    p.push_back(std::string("X") + x);
    p.push_back("Y27.");
    p.push_back("Y17.");
  }
  p.push_back("G00Z5.");
  return p;
}

// A slot exactly as wide as the tool is reached along the one line of its
// middle; left uncut it is residue. A slot a micrometre narrower takes no
// tool centre, and only its mouth is reachable (some 13 mm² of it).
TEST(ResidualCheck, ASlotExactlyAsWideAsTheToolIsReachable) {
  struct Row {
    double width;
    bool residue;  // the uncut last slot is seen
  } rows[] = {{6.0, true}, {6.001, true}, {5.999, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    const ResidualReport r = CheckResidual(CombProgram(), Comb(row.width), Tool(3));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_LT(r.gouge, 1e-6);
    if (row.residue) {
      ASSERT_FALSE(r.patches.empty());
      EXPECT_GT(r.largest_patch, 40) << DescribeResidual(r);
      EXPECT_NEAR(r.patches.front().x, 49, 3);
      EXPECT_GT(r.patches.front().y, 20);
    } else {
      EXPECT_LT(r.largest_patch, 20) << DescribeResidual(r);
    }
  }
  // The same program with the last slot's stroke as well leaves nothing.
  std::vector<std::string> all = CombProgram();
  all.insert(all.end() - 1, {"X49.", "Y27.", "Y17."});
  const ResidualReport r = CheckResidual(all, Comb(6.0), Tool(3));
  EXPECT_TRUE(r.patches.empty()) << DescribeResidual(r);
  EXPECT_LT(r.gouge, 1e-6);
}

// Lifting the tool, moving a hundredth and plunging again to the same
// depth is a link the tool could have made at depth; a move farther than
// the radius, or down to the next level, is not.
TEST(ResidualCheck, ALiftOverLessThanTheRadiusBackToTheSameDepthIsAShortLink) {
  ResidualOptions o = Tool(2);
  o.surface_z = 0;
  struct Row {
    std::vector<std::string> program;
    int links, line;
  } rows[] = {
      {{"G90G00X5.Y5.Z5.", "G01Z-3.", "X15.", "G00Z3.", "X15.Y5.01", "G01Z-3.", "X5.", "G00Z5."}, 1, 6},
      {{"G90G00X5.Y5.Z5.", "G01Z-3.", "X15.", "G00Z3.", "X15.Y5.01", "Z-1.", "G01Z-3.", "X5.", "G00Z5."}, 1, 6},
      {{"G90G00X5.Y5.Z5.", "G01Z-3.", "X15.", "G00Z3.", "X15.Y10.", "G01Z-3.", "X5.", "G00Z5."}, 0, 0},
      {{"G90G00X5.Y5.Z5.", "G01Z-3.", "X15.", "G00Z3.", "X15.Y5.01", "G01Z-4.", "X5.", "G00Z5."}, 0, 0},
      {{"G90G00X5.Y5.Z5.", "G01Z-3.", "X15.", "Y5.01", "X5.", "G00Z5."}, 0, 0},
  };
  for (const Row& row : rows) {
    const ResidualReport r = CheckResidual(row.program, kSquare, o);
    EXPECT_EQ(r.short_links, row.links) << row.program[4];
    EXPECT_EQ(r.short_link_line, row.line) << row.program[4];
  }
}

}  // namespace
}  // namespace qz::testing_support
