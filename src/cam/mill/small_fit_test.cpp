// Holes and pockets only just wider than the tool (a D10 in a Ø10.001
// hole, an inch tool of 3.175 in a 3.176 hole), exactly as wide, and a
// micrometre narrower: the pocket commands mill the first two and refuse
// the last. Each program is read back by the tests' own G-code reader and
// the tool's edge measured against the drawn wall: it cuts no deeper than
// the program's last digit beyond the wall, and it reaches the wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cam/mill/nc_backplot_test_support.h"
#include "cam/mill/pocket_family_test_support.h"

namespace qz {
namespace {

using namespace pocket_family;
using testing_support::Backplot;
using testing_support::PlotMove;

// The cutter-centre points of every move at the cutting depth, 0.0001 apart.
std::vector<std::pair<double, double>> CentresAtDepth(const Backplot& plot, double depth) {
  std::vector<std::pair<double, double>> pts;
  for (const PlotMove& m : plot.Moves) {
    if (m.Z1 > depth + 1e-9 && m.Z2 > depth + 1e-9) continue;
    for (const auto& p : Backplot::Sample(m, 1e-4)) pts.push_back(p);
  }
  return pts;
}

// A wall as the check measures it: the distance of a point inside to it,
// and points on it the tool of the case can touch.
struct Wall {
  bool circle;
  double cx, cy, size;  // centre; the radius, or half the side of a square
  double Distance(double x, double y) const {
    if (circle) return size - std::hypot(x - cx, y - cy);
    return std::min(size - std::fabs(x - cx), size - std::fabs(y - cy));
  }
  std::vector<std::pair<double, double>> Touched() const {
    std::vector<std::pair<double, double>> p;
    for (int k = 0; k < 8; ++k) {
      if (!circle && k % 2) continue;  // a square's corners are out of a round tool's reach
      p.push_back({cx + size * std::cos(k * kPi / 4), cy + size * std::sin(k * kPi / 4)});
    }
    return p;
  }
  CheckLoop Loop() const {
    return circle ? Circle(cx, cy, size) : Rect(cx - size, cy - size, cx + size, cy + size);
  }
};

struct Row {
  const char* name;
  Wall wall;
  double diameter;
  int digits;
  bool fits;
  // The tool-centre region no wider than the last digit: the tool comes
  // down at the centre and moves nowhere at the depth.
  bool plungeAlone = false;
};

class SmallFit : public ::testing::Test {
 protected:
  void SetUp() override {
    MillPostImage() = MakeDefaultMillPost();
    CamJob().Stages.clear();
  }
  void TearDown() override {
    MillPostImage() = post_;
    MillCam() = cam_;
    CamJob() = job_;
  }
  TMDIChild window_;

 private:
  MillPost post_ = MillPostImage();
  MillCamState cam_ = MillCam();
  CamJobState job_ = CamJob();
};

TEST_F(SmallFit, AHoleJustWiderThanTheToolIsMilledToItsWallAndANarrowerOneRefused) {
  const double c = 20, d = 10;
  const Row rows[] = {
      {"D10 in Ø10.001", {true, c, d, 5.0005}, 10, 3, true, true},
      {"D10 in Ø10.002", {true, c, d, 5.001}, 10, 3, true},
      {"D10 in Ø10.01", {true, c, d, 5.005}, 10, 3, true},
      {"D10 in Ø10.001, four digits", {true, c, d, 5.0005}, 10, 4, true},
      {"inch tool 3.175 in Ø3.176", {true, c, d, 1.588}, 3.175, 3, true, true},
      {"D10 in Ø10, exactly", {true, c, d, 5}, 10, 3, true, true},
      {"D10 in Ø10, exactly, four digits", {true, c, d, 5}, 10, 4, true, true},
      {"D10 in a square 10.001 wide", {false, c, d, 5.0005}, 10, 3, true, true},
      {"D10 in a square 10.01 wide", {false, c, d, 5.005}, 10, 3, true},
      // The tool does not fit: refused.
      {"D10 in Ø9.998", {true, c, d, 4.999}, 10, 3, false},
      {"D10 in a square 9.998 wide", {false, c, d, 4.999}, 10, 3, false},
  };
  // The start point at the hole's centre, and off it.
  const std::pair<double, double> starts[] = {{c, d}, {c + 0.3, d - 0.2}};
  for (const Row& row : rows)
    for (const auto& [sx, sy] : starts)
    for (bool cp : {true, false}) {
      SCOPED_TRACE(std::string(row.name) + (cp ? ", contour-parallel" : ", zigzag") + (sx == c ? ", from the centre" : ", from beside it"));
      MillPostImage().SetU8(3053, static_cast<std::uint8_t>(row.digits));
      CamJob().Format = MillPostImage().Format();
      const double lastDigit = row.digits == 4 ? 0.0001 : 0.001;
      bool made = false;
      const std::vector<std::string> program =
          Mill({{row.name, row.wall.Loop(), {}}, row.diameter, 0.6, cp, true, sx, sy}, &made);
      ASSERT_EQ(made, row.fits);
      if (!made) continue;
      Backplot plot;
      plot.Run(program);
      // The reader's arc rules are those of three digits.
      for (const std::string& e : plot.Errors)
        if (row.digits == 3 || e.find("arc") == std::string::npos) ADD_FAILURE() << e;
      const auto centres = CentresAtDepth(plot, -3);
      ASSERT_FALSE(centres.empty());
      if (row.plungeAlone) {
        for (const auto& [x, y] : centres)
          ASSERT_LE(std::hypot(x - c, y - d), 0.0005 + 1e-9) << "the tool moves at the depth to " << x << ", " << y;
      }
      const double r = row.diameter / 2;
      // No gouge: the tool's edge stays inside the wall within the last digit.
      double deepest = -1e9;
      for (const auto& [x, y] : centres) deepest = std::max(deepest, r - row.wall.Distance(x, y));
      EXPECT_LE(deepest, lastDigit) << "the tool cuts " << deepest << " beyond the wall";
      // The wall reached: every point of it the tool can touch is within
      // 0.001 of the tool's edge (an arc of a smaller radius is written as
      // its chord whatever the digits, as a control turns it round a point).
      for (const auto& [wx, wy] : row.wall.Touched()) {
        double gap = 1e9;
        for (const auto& [x, y] : centres) gap = std::min(gap, std::hypot(wx - x, wy - y) - r);
        EXPECT_LE(gap, std::max(lastDigit, 0.001)) << "the wall at " << wx << ", " << wy << " is left " << gap << " away";
      }
    }
}

}  // namespace
}  // namespace qz
