// Coordinate, baseline and running dimensions on the display list.
#include <gtest/gtest.h>

#include "render/element_expansions.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

// Coordinate: T, P, then head and slanted at byte 32. Baseline and running:
// T, P1, P2, then slanted at byte 48.
tgDrawBase Ordinate(double tx, double ty, double px, double py) {
  return Record(EK_DIM_COORDINATE, {tx, ty, px, py}, 32, {0, 0});
}
tgDrawBase Baseline(int kind, double tx, double ty, double x1, double y1, double x2, double y2) {
  return Record(kind, {tx, ty, x1, y1, x2, y2}, 48, {0});
}

using OrdinateDimTest = ExpansionTest;

TEST_F(OrdinateDimTest, PointBelowTheTextLandsRightAndStacksXOverY) {
  ExpandOrdinateDim(window, Ordinate(10, 10, 10, 0), "", "Y10", "X100.5");
  // The landing is as long as the lower line only.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 10,10 10,0", "L 10,10 14.8,10",
                                                 "X 10,13.7 0 3.2 X100.5", "X 10,10.5 0 3.2 Y10"}));
}

TEST_F(OrdinateDimTest, PointRightOfTheTextLandsLeft) {
  ExpandOrdinateDim(window, Ordinate(10, 10, 20, 0), "", "Y10", "X20");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 10,10 20,0", "L 10,10 5.2,10",
                                                 "X 5.2,13.7 0 3.2 X20", "X 5.2,10.5 0 3.2 Y10"}));
}

struct PointDimCase {
  const char* name;
  tgDrawBase record;
  std::string lower, upper;
  std::vector<std::string> entries;
};

class PointDimTest : public ExpansionTest, public ::testing::WithParamInterface<PointDimCase> {};

TEST_P(PointDimTest, Entries) {
  const PointDimCase& c = GetParam();
  if (c.record.Kind == EK_DIM_BASELINE)
    ExpandBaselineDim(window, c.record, "20", c.lower, c.upper);
  else
    ExpandRunningDim(window, c.record, "20", c.lower, c.upper);
  EXPECT_EQ(Entries(), c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointDimTest,
    ::testing::Values(
        PointDimCase{"baseline_upward",
                     Baseline(EK_DIM_BASELINE, 5, 25, 0, 0, 0, 20), "", "",
                     {"L 0,1 0,20", "L 0,20 5,25", "L 5,25 5,28.2", "X 4.5,25 1.5708 3.2 20"}},
        // Along a downward extension the text is turned: it reads upward and ends at T.
        PointDimCase{"baseline_downward_turned",
                     Baseline(EK_DIM_BASELINE, 0, -5, 0, 20, 0, 0), "", "",
                     {"L 0,19 0,0", "L 0,0 0,-5", "L 0,-5 0,-8.2", "X -0.5,-8.2 1.5708 3.2 20"}},
        PointDimCase{"baseline_no_jog_near_the_bend",
                     Baseline(EK_DIM_BASELINE, 0, 20.05, 0, 0, 0, 20), "", "",
                     {"L 0,1 0,20", "L 0,20.05 0,23.25", "X -0.5,20.05 1.5708 3.2 20"}},
        // The worked example: centred on the line, starting 0.8 beyond T.
        PointDimCase{"running_worked_example",
                     Baseline(EK_DIM_RUNNING, 0, 25, 0, 0, 0, 20), "", "",
                     {"L 0,1 0,20", "L 0,20 0,25", "X 1.6,25.8 1.5708 3.2 20"}},
        // The lower deviation shares the main baseline, the upper sits on it.
        PointDimCase{"running_deviations",
                     Baseline(EK_DIM_RUNNING, 0, 25, 0, 0, 0, 20), "-1", "+1",
                     {"L 0,1 0,20", "L 0,20 0,25", "X 1.6,25.8 1.5708 3.2 20",
                      "X 1.6,29.5 1.5708 2.1312 -1", "X -0.5312,29.5 1.5708 2.1312 +1"}},
        // Turned: the text ends a quarter height before T (W = 3.2), no landing.
        PointDimCase{"running_turned",
                     Baseline(EK_DIM_RUNNING, 0, -5, 0, 20, 0, 0), "", "",
                     {"L 0,19 0,0", "L 0,0 0,-5", "X 1.6,-9 1.5708 3.2 20"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qz::testing
