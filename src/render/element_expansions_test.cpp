// The element-level entry: a stored dimension expands with its own strings,
// and picking, which measures against the expansion, finds it.
#include "render/element_expansions.h"

#include <gtest/gtest.h>

#include "commands/command_protocol.h"
#include "commands/picking.h"
#include "document/geometry.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

class ElementExpansionTest : public ExpansionTest {
 protected:
  // The worked example of the linear dimension, stored and drawn.
  int AddExampleDimension() {
    DimGeometry g;
    const double v[] = {8, 10, 0, 0, 20, 0, kHalfPi};
    std::copy(std::begin(v), std::end(v), g.Values);
    g.Flags[1] = g.Flags[2] = 6;
    return window.AddLinearDim(0, 1, g, "20", "", "", 1);
  }
};

TEST_F(ElementExpansionTest, StoredDimensionExpandsWithItsOwnStrings) {
  const int index = AddExampleDimension();
  ASSERT_GE(index, 0);
  ClearDrawBuf(window);
  ASSERT_TRUE(ExpandElement(window, window.Elements[static_cast<std::size_t>(index)]));
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "L 0,1 0,12", "L 20,1 20,12", "L 0,10 20,10",
                           "T11 0,10 2.5,10.5 2.5,9.5", "T11 17.5,10.5 17.5,9.5 20,10",
                           "X 8,10.5 0 3.2 20"}));
  tgDrawBase text{};
  text.Kind = EK_TEXT;
  EXPECT_FALSE(ExpandElement(window, text));
}

TEST_F(ElementExpansionTest, PickingFindsADimensionByItsLinesAndHeads) {
  const int index = AddExampleDimension();
  ASSERT_GE(index, 0);
  EXPECT_NE(window.Elements[static_cast<std::size_t>(index)].Shown, 0);  // drawn and visible
  window.PickMask = PM_DIMENSION;
  window.InputFlags = 0;
  // On the dimension line, on an extension line, and nowhere near it.
  EXPECT_EQ(CollectPickCandidates(window, 14, 10.2, 1.0), 1);
  EXPECT_EQ(window.PickCandidates[0], index);
  EXPECT_NEAR(window.PickDistances[0], 0.2, 1e-9);
  EXPECT_EQ(CollectPickCandidates(window, 20.3, 5, 1.0), 1);
  EXPECT_EQ(CollectPickCandidates(window, 10, 40, 1.0), 0);
}

}  // namespace
}  // namespace qz::testing
