// Angle and arc-length dimensions on the display list.
#include "render/dim_expansion_angle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/geometry.h"
#include "render/element_expansions.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

// Body: T, C, start and end angle, r1, r2; then heads, hides and slanted at byte 64.
tgDrawBase Angle(double tx, double ty, double r1, double r2, int hide1 = 0, int hide2 = 0) {
  return Record(EK_DIM_ANGLE, {tx, ty, 0, 0, 0, kHalfPi, r1, r2}, 64,
                               {6, 6, hide1, hide2, 0});
}

const double kDiag = 10 * std::cos(kPi / 4);

using AngleDimTest = ExpansionTest;

TEST_F(AngleDimTest, WorkedExampleGivesTheListedEntries) {
  ExpandAngleDim(window, Angle(kDiag, kDiag, 5, 5), "90d", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "X 5.7276,9.1217 -0.7854 3.2 90d", "L 6,0 12,0", "L 0,6 0,12",
                           "A 0,0 10 0 1.5708", "T11 10,0 10.5,2.5 9.5,2.5",
                           "T11 0,10 2.5,10.5 2.5,9.5"}));
}

TEST_F(AngleDimTest, TextOutsideAddsExtensionArcsAndTurnsTheHeadsIn) {
  // Text at 120 degrees, nearer the end: the start side reaches back by the
  // extension length (atan 5/10), the end side runs past the text by half
  // its width (5 bytes: H = 2c = 3.2, atan 3.2/10).
  ExpandAngleDim(window, Angle(10 * std::cos(2 * kPi / 3), 10 * std::sin(2 * kPi / 3), 5, 5),
                 "12345", "", "");
  EXPECT_EQ(EntriesOf("A"), (std::vector<std::string>{"A 0,0 10 0 1.5708", "A 0,0 10 -0.4636 0",
                                                      "A 0,0 10 1.5708 2.4041"}));
  EXPECT_EQ(EntriesOf("T11"), (std::vector<std::string>{"T11 10,0 10.5,-2.5 9.5,-2.5",
                                                        "T11 -2.5,10.5 -2.5,9.5 0,10"}));
  // Centred on the text point with W = 5 * 0.8, half a millimetre outside the arc.
  EXPECT_EQ(EntriesOf("X"), (std::vector<std::string>{"X -8.7141,7.0933 0.5236 3.2 12345"}));
}

TEST_F(AngleDimTest, TextOnTheStartRadiusCountsAsOutsideAndReadsUpward) {
  ExpandAngleDim(window, Angle(10, 0, 5, 5), "90d", "", "");
  EXPECT_EQ(EntriesOf("A").size(), 3u);
  EXPECT_EQ(EntriesOf("X"), (std::vector<std::string>{"X 9.5,-2.4 1.5708 3.2 90d"}));
}

TEST_F(AngleDimTest, ExtensionLines) {
  // Within 0.2 of the arc: left out; beyond the arc: from a gap inside the
  // feature back to the overshoot inside the arc; hidden: left out.
  ExpandAngleDim(window, Angle(kDiag, kDiag, 9.9, 15), "90d", "", "");
  EXPECT_EQ(EntriesOf("L"), (std::vector<std::string>{"L 0,14 0,8"}));
  ExpandAngleDim(window, Angle(kDiag, kDiag, 5, 5, 1, 0), "90d", "", "");
  EXPECT_EQ(EntriesOf("L"), (std::vector<std::string>{"L 0,6 0,12"}));
}

TEST_F(AngleDimTest, DeviationsStartAtTheTextsNearEnd) {
  ExpandAngleDim(window, Angle(kDiag, kDiag, 5, 5), "90d", "-1", "+1");
  // Origin T + W dir(3pi/4), then 0.5 + 3c along -pi/4 and the text shift across.
  const std::vector<std::string> x = EntriesOf("X");
  ASSERT_EQ(x.size(), 3u);
  EXPECT_EQ(x[1], "X 9.4752,5.374 -0.7854 2.1312 -1");
  EXPECT_EQ(x[2], "X 10.9822,6.881 -0.7854 2.1312 +1");
}

TEST_F(AngleDimTest, TextAtTheCentreMovesOutAlongTheBisector) {
  ExpandAngleDim(window, Angle(0, 0, 5, 5), "90d", "", "");
  EXPECT_EQ(EntriesOf("A"), (std::vector<std::string>{"A 0,0 0.1 0 1.5708"}));
}

TEST_F(AngleDimTest, ArcLineStrokeAndTriangleHeads) {
  ClearDrawBuf(window);
  expansion::AddArcDimensionLine(window, {0, 0}, 0, kHalfPi, {kDiag, kDiag}, 1.6, 10, 13);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A 0,0 10 0 1.5708",
                                                 "L 10.8839,-0.8839 9.1161,0.8839",
                                                 "T11 0,11.25 0,8.75 1.25,10"}));
}

}  // namespace
}  // namespace qz::testing
