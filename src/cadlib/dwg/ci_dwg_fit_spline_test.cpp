#include "cadlib/dwg/ci_dwg_fit_spline.h"

#include <gtest/gtest.h>

namespace cadlib {
namespace {

// The spline of 2000/TS1: its DWG keeps the five fit points only, its DXF
// twin (written by the drawing's own program) also the knots and control
// points below.
TEST(DwgFitSpline, FitPointsGiveTheControlPointsOfTheDxfForm) {
  const std::vector<TFPoint> fit = {{25.62621049725817, 12.37189999821604, 0},
                                    {25.62621049725817, 15.76702556299918, 0},
                                    {28.75808309486052, 13.34446201823445, 0},
                                    {29.62509858381896, 16.52739227801822, 0},
                                    {31.65932345994084, 14.49316740189634, 0}};
  const double wantKnots[] = {0, 0, 0, 0, 3.395125564783143, 7.354600289545956, 10.65350327337877,
                              13.53033168210706, 13.53033168210706, 13.53033168210706, 13.53033168210706};
  const TFPoint wantControl[] = {{25.62621049725817, 12.37189999821604, 0}, {25.34885040204111, 14.12682716616591, 0},
                                 {24.74802648620394, 17.92839138264598, 0}, {29.5336468321851, 10.72643392370707, 0},
                                 {29.05477696649714, 18.25518476135446, 0}, {30.83162019051585, 15.68870531066294, 0},
                                 {31.65932345994084, 14.49316740189634, 0}};
  std::vector<double> knots;
  std::vector<TFPoint> control;
  ASSERT_TRUE(FitPointsToControlPoints(fit, knots, control));
  ASSERT_EQ(knots.size(), std::size(wantKnots));
  for (std::size_t i = 0; i < knots.size(); ++i) EXPECT_NEAR(knots[i], wantKnots[i], 1e-13) << i;
  ASSERT_EQ(control.size(), std::size(wantControl));
  for (std::size_t i = 0; i < control.size(); ++i) {
    EXPECT_NEAR(control[i].X, wantControl[i].X, 1e-12) << i;
    EXPECT_NEAR(control[i].Y, wantControl[i].Y, 1e-12) << i;
  }
}

TEST(DwgFitSpline, TwoPointsAndBadInput) {
  // Two fit points: a straight line with its inner control points at the
  // thirds.
  std::vector<double> knots;
  std::vector<TFPoint> control;
  ASSERT_TRUE(FitPointsToControlPoints({{0, 0, 0}, {3, 6, 9}}, knots, control));
  ASSERT_EQ(control.size(), 4u);
  EXPECT_NEAR(control[1].X, 1, 1e-12);
  EXPECT_NEAR(control[1].Y, 2, 1e-12);
  EXPECT_NEAR(control[2].Z, 6, 1e-12);
  // One point, or two that coincide, give no parameters.
  EXPECT_FALSE(FitPointsToControlPoints({{1, 1, 0}}, knots, control));
  EXPECT_FALSE(FitPointsToControlPoints({{1, 1, 0}, {2, 2, 0}, {2, 2, 0}}, knots, control));
  EXPECT_FALSE(FitPointsToControlPoints({{0, 0, 0}, {1e308, 1e308, 0}, {-1e308, 0, 0}}, knots, control));
}

}  // namespace
}  // namespace cadlib
