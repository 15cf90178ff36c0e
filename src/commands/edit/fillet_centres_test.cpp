#include "commands/edit/fillet_centres.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/geometry.h"

namespace qz::testing {
namespace {

constexpr double kCentreTol = 1e-6;

TEST(TangentCentres, LineLineInTheirSideOrder) {
  // Signed distances (left positive) from the first and the second line.
  const double expected[4][2] = {{-2, -2}, {2, 2}, {-2, 2}, {2, -2}};
  TangentCentreList list;
  TangentCentresLineLine(-10, 0, 10, 0, 1, -10, 3, 10, 2, list);
  ASSERT_EQ(list.count, 4);
  for (int i = 0; i < 4; ++i) {
    const TangentCentre& c = list.items[static_cast<std::size_t>(i)];
    EXPECT_NEAR(SignedLineDistance(-10, 0, 10, 0, c.x, c.y), expected[i][0], kCentreTol) << i;
    EXPECT_NEAR(SignedLineDistance(1, -10, 3, 10, c.x, c.y), expected[i][1], kCentreTol) << i;
  }
  TangentCentreList parallel;
  TangentCentresLineLine(0, 0, 10, 0, 0, 5, 10, 5, 2, parallel);
  EXPECT_EQ(parallel.count, 0);
}

struct LineCircleCase {
  const char* name;
  double cx, cy, R, r;
  int count;
};

// Line y = 0 from left to right: every centre lies r from the line and r + R
// or |r - R| from the circle's centre.
TEST(TangentCentres, LineCircleTouchBoth) {
  const std::vector<LineCircleCase> cases = {
      {"circle crossing the line", 0, 3, 5, 2, 6},
      {"circle apart from the line", 0, 10, 5, 3, 2},
      // Only one centre would touch, and that single position is not offered.
      {"one touching position", 0, 4, 2, 1, 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TangentCentreList list;
    TangentCentresLineCircle(-10, 0, 10, 0, tc.cx, tc.cy, tc.R, tc.r, list);
    ASSERT_EQ(list.count, tc.count);
    for (int i = 0; i < list.count; ++i) {
      const TangentCentre& c = list.items[static_cast<std::size_t>(i)];
      EXPECT_NEAR(std::fabs(c.y), tc.r, kCentreTol) << i;
      const double d = PointDistance(c.x, c.y, tc.cx, tc.cy);
      EXPECT_TRUE(std::fabs(d - (tc.r + tc.R)) < kCentreTol || std::fabs(d - std::fabs(tc.r - tc.R)) < kCentreTol)
          << i << " at distance " << d;
    }
  }
}

struct CircleCircleCase {
  const char* name;
  double cx2, R2, r;
  int count;
};

// The first circle (0, 0, 5); every centre lies r + R or |r - R| from both.
TEST(TangentCentres, CircleCircleTouchBoth) {
  const std::vector<CircleCircleCase> cases = {
      {"crossing circles", 6, 5, 1, 8},
      {"circles apart, radius bridging the gap", 14, 5, 3, 2},
      {"concentric circles", 0, 8, 1, 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    TangentCentreList list;
    TangentCentresCircleCircle(0, 0, 5, tc.cx2, 0, tc.R2, tc.r, list);
    ASSERT_EQ(list.count, tc.count);
    for (int i = 0; i < list.count; ++i) {
      const TangentCentre& c = list.items[static_cast<std::size_t>(i)];
      for (const auto& [ox, rr] : {std::pair{0.0, 5.0}, std::pair{tc.cx2, tc.R2}}) {
        const double d = PointDistance(c.x, c.y, ox, 0);
        EXPECT_TRUE(std::fabs(d - (tc.r + rr)) < kCentreTol || std::fabs(d - std::fabs(tc.r - rr)) < kCentreTol)
            << i << " at distance " << d << " from " << ox;
      }
    }
  }
}

}  // namespace
}  // namespace qz::testing
