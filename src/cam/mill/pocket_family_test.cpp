// Pockets of a generated family of walls and islands, every tool size and
// step, contour-parallel and zigzag, checked by the residual-material check
// on the NC lines: nothing a tool of the radius can reach is left standing,
// nothing outside the wall or inside an island is cut.
// The family itself is in pocket_family_test_support.h; `mill_bench
// --family` runs it whole.
#include <gtest/gtest.h>

#include <cmath>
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
    const std::vector<std::string> program = Mill(window_, c, &made);
    const ResidualReport r = CheckCase(c, program);
    EXPECT_TRUE(r.errors.empty()) << testing_support::DescribeResidual(r);
    if (!made) {
      // Refused: only when the tool fits nowhere.
      EXPECT_LT(r.reachable_area, 0.05);
      return false;
    }
    EXPECT_LE(r.largest_patch, 0.05) << testing_support::DescribeResidual(r);
    EXPECT_LE(r.gouge, 0.01) << testing_support::DescribeResidual(r);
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

}  // namespace
}  // namespace qz
