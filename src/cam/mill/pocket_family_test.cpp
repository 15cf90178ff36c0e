// Pockets of a generated family of walls and islands, every tool size and
// step, contour-parallel and zigzag, checked by the residual-material check
// on the NC lines: nothing a tool of the radius can reach is left standing,
// nothing outside the wall or inside an island is cut.
// The family itself is in pocket_family_test_support.h; `mill_bench
// --family` runs it whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cam/mill/pocket_family_test_support.h"

namespace qz {
namespace {

using namespace pocket_family;

class PocketFamily : public ::testing::Test {
 protected:
  void SetUp() override {
    MillPostImage() = MakeDefaultMillPost();
    CamJob().Stages.clear();
    CamJob().Format = MillPostImage().Format();
  }
  void TearDown() override {
    MillPostImage() = post_;
    MillCam() = cam_;
    CamJob() = job_;
  }
  // Whether the generator gave a path.
  bool Check(const Case& c) {
    SCOPED_TRACE(Name(c));
    bool made = false;
    const std::vector<std::string> program = Mill(c, &made);
    const ResidualReport r = CheckCase(c, program);
    EXPECT_TRUE(r.errors.empty()) << testing_support::DescribeResidual(r);
    if (!made) {
      // Refused: only when the tool fits nowhere.
      EXPECT_LT(r.reachable_area, 0.05);
      return false;
    }
    EXPECT_LE(r.largest_patch, 0.05) << testing_support::DescribeResidual(r);
    EXPECT_LE(r.gouge, 0.01) << testing_support::DescribeResidual(r);
    EXPECT_EQ(r.short_links, 0) << testing_support::DescribeResidual(r);
    EXPECT_GT(r.cutting_moves, 0);
    return true;
  }
  TMDIChild window_;

 private:
  MillPost post_ = MillPostImage();
  MillCamState cam_ = MillCam();
  CamJobState job_ = CamJob();
};

TEST_F(PocketFamily, NoReachableMaterialIsLeftAndNothingOutsideIsCut) {
  for (const Case& c : Family(11, 3)) Check(c);
}

// The shapes the fault was seen on: a rounded rectangle without an island
// (a fin on the centre line) and with islands (ribs where the island's
// ring joins the wall's), D4, D6 and D10 at 0.6 D.
TEST_F(PocketFamily, TheRoundedRectangleLeavesNoFinAndNoRibBesideItsIslands) {
  for (double d : {4.0, 6.0, 10.0})
    for (const auto& islands : IslandSets(d / 2))
      for (bool cp : {true, false}) Check({{"rounded rectangle", RoundedRect(0, 0, 90, 56, 12), islands}, d, 0.6, cp});
}

// A ring that starts where the ring before it bent round an island's
// clearance: the point one step-over beside its start lies within the
// island, and entering the ring from there cut into it.
TEST_F(PocketFamily, ARingStartBesideAnIslandIsNotEnteredThroughTheIsland) {
  CheckLoop wall;
  for (int i = 0; i < 60; ++i) {
    const double a = 2 * kPi * i / 60, r = 100 + 3 * std::sin(7 * a);
    wall.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  std::vector<CheckLoop> islands;
  for (int i : {-1, 0, 1}) islands.push_back(Circle(55 * std::cos(2 * kPi * i / 10), 55 * std::sin(2 * kPi * i / 10), 8));
  Case c{{"wavy wall, ten islands", wall, islands}, 10, 0.6, true, true, 0, 0};
  Check(c);
}

// A ring of a surveyed site plan (SXF, circles of radius 60 and 45 about a
// point in survey coordinates, some 1.3e8 mm from the origin): the pocket
// was refused there, though the same ring near the origin was milled.
TEST_F(PocketFamily, ARingInSurveyCoordinatesIsMilledAsNearTheOrigin) {
  const double cx = 49221467, cy = 132834389;
  for (bool cp : {true, false}) {
    Case c{{"ring in survey coordinates", Circle(cx, cy, 60), {Circle(cx, cy, 45)}}, 7.5, 0.6, cp, true,
           cx + 52.5, cy};
    Check(c);
  }
}

// A circle drawn as lines of 0.01 mm (as a DXF exporter writes a circle):
// the pocket was refused ("輪郭の精度が低すぎます。") while the contour,
// Z-level and wire passes held on it. Radius 5 (3,142 lines, within the
// contour search's limit), tools from small to just fitting.
TEST_F(PocketFamily, ACircleOfHundredthMillimetreLinesIsPocketed) {
  const double r = 5;
  const int n = static_cast<int>(std::lround(2 * kPi * r / 0.01));
  CheckLoop wall;
  for (int i = 0; i < n; ++i) wall.push_back({10 + r * std::cos(2 * kPi * i / n), 10 + r * std::sin(2 * kPi * i / n), 0});
  for (double d : {2.0, 6.0, 9.5})
    for (bool cp : {true, false}) {
      Case c{{"circle of 0.01 mm lines", wall, {}}, d, 0.6, cp, true, 10, 10};
      EXPECT_TRUE(Check(c));
    }
}

// A tool exactly as wide as a gap reaches into it along the one line of
// the gap's middle, and the pocket cuts there as a tool a micrometre
// narrower does: the last of a comb's four slots (6 wide with a D6), a
// keyhole's neck (10 wide from a head R15, D10), a neck 6 wide turned 37°
// (D6) and a slot 6 wide (D6), contour-parallel and zigzag at every step.
TEST_F(PocketFamily, AToolExactlyAsWideAsAGapCutsTheGap) {
  CheckLoop comb = Poly({{0, 0}, {56, 0}, {56, 20}});
  for (double x : {46.0, 32.0, 18.0, 4.0})
    for (const testing_support::CheckVertex& v : Poly({{x + 6, 20}, {x + 6, 30}, {x, 30}, {x, 20}})) comb.push_back(v);
  comb.push_back({0, 20, 0});
  const double hx = std::sqrt(15.0 * 15 - 25), sweep = 2 * kPi - 2 * std::asin(5.0 / 15);
  const CheckLoop keyhole = {{40, 5, 0}, {hx, 5, std::tan(sweep / 4)}, {hx, -5, 0}, {40, -5, 0}};
  CheckLoop turned = Poly({{0, 0}, {40, 0}, {40, 17}, {60, 17}, {60, 0}, {100, 0}, {100, 40}, {60, 40}, {60, 23},
                           {40, 23}, {40, 40}, {0, 40}});
  const double c = std::cos(37 * kPi / 180), sn = std::sin(37 * kPi / 180);
  for (testing_support::CheckVertex& v : turned) v = {v.x * c - v.y * sn, v.x * sn + v.y * c, 0};
  struct Row {
    const char* name;
    CheckLoop wall;
    double d, sx, sy;
  } rows[] = {{"comb", comb, 6, 11, 11},
              {"keyhole", keyhole, 10, 0, 0},
              {"neck turned 37 degrees", turned, 6, 15 * c - 15 * sn, 15 * sn + 15 * c},
              {"slot", Rect(0, 0, 30, 6), 6, 15, 3}};
  for (const Row& row : rows)
    for (double step : {0.3, 0.6, 0.95})
      for (bool cp : {true, false}) EXPECT_TRUE(Check({{row.name, row.wall, {}}, row.d, step, cp, true, row.sx, row.sy}));
}

// Zigzag rows run level, and the tool stays down between rows less than a
// radius apart (the family check counts every lift over less than the
// radius): the rectangle with three islands, D10.
TEST_F(PocketFamily, ZigzagRowsAreLevel) {
  for (double step : {0.3, 0.6, 0.95}) {
    const Case c{{"rectangle", Rect(0, 0, 90, 56), IslandSets(5)[2]}, 10, step, false};
    SCOPED_TRACE(Name(c));
    bool made = false;
    const std::vector<std::string> program = Mill(c, &made);
    ASSERT_TRUE(made);
    EXPECT_TRUE(Check(c));
    // Every straight cut longer than two diameters keeps its Y.
    double x = 0, y = 0;
    int g = 0, rows = 0;
    for (const std::string& line : program) {
      double nx = x, ny = y;
      for (std::size_t k = 0; k < line.size(); ++k) {
        const char w = line[k];
        if (w != 'G' && w != 'X' && w != 'Y') continue;
        const double v = std::atof(line.c_str() + k + 1);
        if (w == 'G' && v <= 3) g = static_cast<int>(v);
        if (w == 'X') nx = v;
        if (w == 'Y') ny = v;
      }
      if (g == 1 && std::fabs(nx - x) > 20) {
        ++rows;
        EXPECT_EQ(ny, y) << line;
      }
      x = nx, y = ny;
    }
    EXPECT_GT(rows, 3);
  }
}

}  // namespace
}  // namespace qz
