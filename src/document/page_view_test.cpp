#include "document/page_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qz {
namespace {

TEST(PixelTrunc, TruncatesTowardZeroAndHoldsFarValuesInRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    int out;
  } cases[] = {{2.7, 2},         {-2.7, -2},        {0.0, 0},
               {1e9, 1000000000}, {1e12, 1000000000}, {-1e12, -1000000000},
               {inf, 1000000000}, {-inf, -1000000000}, {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(Trunc(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qz
