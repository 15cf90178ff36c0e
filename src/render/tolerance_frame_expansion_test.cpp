// Geometric tolerance frames and datum boxes on the display list. With the
// default character size and scale 1 the unit U is one millimetre.
#include <gtest/gtest.h>

#include "render/element_expansions.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

// Body as stored: tip B, bend C, anchor A, then type, head and slanted at byte 48.
tgDrawBase Frame(double ax, double bx, double cx, int type) {
  return Record(EK_GEOM_TOLERANCE, {bx, -10, cx, 0, ax, 0}, 48, {type, 0, 0});
}

using ToleranceFrameTest = ExpansionTest;

TEST_F(ToleranceFrameTest, FrameWithoutCommaHoldsTheSymbolAndOneText) {
  ExpandGeomTolerance(window, Frame(0, -10, -10, 0), "0.01", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "L -10,0 -10,-10", "L -10,0 0,0", "L 0,-2.5 0,2.5", "L 5,-2.5 5,2.5",
                           "L 0,2.5 13,2.5", "L 0,-2.5 13,-2.5", "L 13,-2.5 13,2.5",
                           "X 5.8,-1.6 0 3.2 0.01", "L 0.9,0 4.1,0"}));
}

TEST_F(ToleranceFrameTest, CommasMakeCellsWhoseLastDividerClosesTheFrame) {
  ExpandGeomTolerance(window, Frame(0, -10, -10, 6), "0.01,A", "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "L -10,0 -10,-10", "L -10,0 0,0", "L 0,-2.5 0,2.5", "L 5,-2.5 5,2.5",
                           "X 5.8,-1.6 0 3.2 0.01", "L 13,-2.5 13,2.5", "X 13.8,-1.6 0 3.2 A",
                           "L 16.2,-2.5 16.2,2.5", "L 0,2.5 16.2,2.5", "L 0,-2.5 16.2,-2.5",
                           "L 1,-1.5 2.1,1.5", "L 2.9,-1.5 4,1.5"}));
}

TEST_F(ToleranceFrameTest, AnchorLeftOfTheBendEndsTheFrameAtTheAnchor) {
  ExpandGeomTolerance(window, Frame(0, 10, 10, 15), "0.01,A", "", "");
  const std::vector<std::string> lines = EntriesOf("L");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[2], "L -16.2,-2.5 -16.2,2.5");
  EXPECT_EQ(lines[5], "L 0,-2.5 0,2.5");
  // Type 15 has no symbol: the list ends with the frame's bottom.
  EXPECT_EQ(Entries().back(), "L -16.2,-2.5 0,-2.5");
}

TEST_F(ToleranceFrameTest, DatumBoxAttachesToTheFacingSideAndCentresOneOrTwoLetters) {
  struct Case {
    double cx, cy;
    const char* text;
    std::string leader, letters;
  };
  const Case cases[] = {
      // Above and to the right: the left/right tests come first.
      {10, 10, "AB", "L 10,10 2.5,0", "X -1.6,-1.6 0 3.2 AB"},
      {-10, 1, "A", "L -10,1 -2.5,0", "X -0.8,-1.6 0 3.2 A"},
      {1, 10, "ABC", "L 1,10 0,2.5", "X -1.6,-1.6 0 3.2 AB"},
      {1, -10, "A", "L 1,-10 0,-2.5", "X -0.8,-1.6 0 3.2 A"},
  };
  for (const Case& c : cases) {
    const tgDrawBase e = Record(EK_GEOM_TOLERANCE, {c.cx, c.cy + 5, c.cx, c.cy, 0, 0}, 48, {14, 0, 0});
    ExpandGeomTolerance(window, e, c.text, "", "");
    const std::vector<std::string> all = Entries();
    ASSERT_EQ(all.size(), 7u) << c.text;
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.begin() + 5),
              (std::vector<std::string>{"L -2.5,-2.5 2.5,-2.5", "L -2.5,-2.5 -2.5,2.5",
                                        "L -2.5,2.5 2.5,2.5", "L 2.5,2.5 2.5,-2.5"}));
    EXPECT_EQ(all[5], c.leader);
    EXPECT_EQ(all[6], c.letters);
  }
}

TEST_F(ToleranceFrameTest, DatumBoxWithTheBendInsideHasNoFirstSegment) {
  ExpandGeomTolerance(window, Record(EK_GEOM_TOLERANCE, {1, 5, 1, 1, 0, 0}, 48, {14, 0, 0}), "A",
                      "", "");
  EXPECT_EQ(Entries().size(), 6u);
}

TEST_F(ToleranceFrameTest, SymbolsScaleWithTheUnit) {
  // Dimension scale 2: U = 2 mm. Circularity is one circle of radius 1.5 U
  // in the middle of the first cell.
  window.Pages[0].DimScale = 2;
  ExpandGeomTolerance(window, Frame(0, -10, -10, 2), "0.01", "", "");
  EXPECT_EQ(Entries().back(), "C 5,0 3");
  EXPECT_EQ(EntriesOf("X"), (std::vector<std::string>{"X 11.6,-3.2 0 3.2 0.01"}));
}

}  // namespace
}  // namespace qz::testing
