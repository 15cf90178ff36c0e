// Roughness and finish marks on the display list, standing on the line
// (0,0)-(10,0) with the apex at (5,0). U is one millimetre.
#include <gtest/gtest.h>

#include "render/element_expansions.h"
#include "render/expansion_test_support.h"

namespace qz::testing {
namespace {

// Body: A, B, C, a factor, then the type at byte 56.
tgDrawBase Mark(int kind, double ay, int type) {
  return Record(kind, {5, ay, 0, 0, 10, 0, 1.0}, 56, {type});
}

struct MarkCase {
  const char* name;
  int kind;
  double pickedY;
  int type;
  std::vector<std::string> entries;
};

class SurfaceMarkTest : public ExpansionTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(SurfaceMarkTest, Entries) {
  const MarkCase& c = GetParam();
  const tgDrawBase e = Mark(c.kind, c.pickedY, c.type);
  if (c.kind == EK_ROUGHNESS_MARK)
    ExpandRoughnessMark(window, e, "", "", "");
  else
    ExpandFinishMark(window, e, "", "", "");
  EXPECT_EQ(Entries(), c.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurfaceMarkTest,
    ::testing::Values(
        // Picked above: a triangle 3.2 high pointing down onto the line.
        MarkCase{"one_triangle_above", EK_ROUGHNESS_MARK, 5, 1,
                 {"L 5,0 3.2,3.2", "L 3.2,3.2 6.8,3.2", "L 6.8,3.2 5,0"}},
        // Picked on the line: it stands on the left of (0,0)->(10,0).
        MarkCase{"picked_on_the_line", EK_ROUGHNESS_MARK, 0, 1,
                 {"L 5,0 3.2,3.2", "L 3.2,3.2 6.8,3.2", "L 6.8,3.2 5,0"}},
        MarkCase{"one_triangle_below", EK_ROUGHNESS_MARK, -5, 1,
                 {"L 5,0 6.8,-3.2", "L 6.8,-3.2 3.2,-3.2", "L 3.2,-3.2 5,0"}},
        MarkCase{"two_triangles", EK_ROUGHNESS_MARK, 5, 2,
                 {"L 1.4,3.2 3.2,0", "L 3.2,0 5,3.2", "L 5,3.2 6.8,0", "L 6.8,0 8.6,3.2",
                  "L 8.6,3.2 1.4,3.2"}},
        MarkCase{"wave", EK_ROUGHNESS_MARK, 5, 0,
                 {"A 3.49,0.53 1.6 0.3398 3.4814", "A 6.51,1.6 1.6 3.4814 6.623"}},
        MarkCase{"no_such_grade", EK_ROUGHNESS_MARK, 5, 5, {}},
        MarkCase{"finish_no_removal", EK_FINISH_MARK, 5, 0,
                 {"L 5,0 3.15,3.2", "L 5,0 8.7,6.4", "C 5,2.4 1.2"}},
        MarkCase{"finish_any", EK_FINISH_MARK, 5, 1, {"L 5,0 3.15,3.2", "L 5,0 8.7,6.4"}},
        // Texts all empty: the symbol without a bar.
        MarkCase{"finish_detailed_bare", EK_FINISH_MARK, 5, 2,
                 {"L 6.85,3.2 3.15,3.2", "L 3.15,3.2 5,0", "L 5,0 8.7,6.4"}},
        MarkCase{"no_such_variant", EK_FINISH_MARK, 5, 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

using FinishMarkTest = ExpansionTest;

TEST_F(FinishMarkTest, DetailedMarkWritesItsTextsAlongTheLineAndABarPastTheLonger) {
  for (int type : {2, 3}) {
    ExpandFinishMark(window, Mark(EK_FINISH_MARK, 5, type), "Ra6.3", "AB", "CDE");
    EXPECT_EQ(Entries(), (std::vector<std::string>{
                             "L 6.85,3.2 3.15,3.2", "L 3.15,3.2 5,0", "L 5,0 8.7,6.4",
                             "X 0.05,3.5 0 2.5 Ra6.3", "X 9.2,6.9 0 2.5 CDE",
                             "X 9.2,3.5 0 2.5 AB", "L 8.7,6.4 12.95,6.4"}))
        << "type " << type;
  }
}

TEST_F(FinishMarkTest, OnlyTheLeftTextGivesNoBar) {
  ExpandFinishMark(window, Mark(EK_FINISH_MARK, 5, 2), "Ra6.3", "", "");
  EXPECT_EQ(Entries().back(), "X 0.05,3.5 0 2.5 Ra6.3");
}

TEST_F(FinishMarkTest, LineOfNoLengthStandsOnItsPointFacingThePick) {
  ExpandRoughnessMark(window, Record(EK_ROUGHNESS_MARK, {5, 5, 5, 0, 5, 0, 1.0}, 56, {1}), "",
                      "", "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"L 5,0 3.2,3.2", "L 3.2,3.2 6.8,3.2",
                                                 "L 6.8,3.2 5,0"}));
}

}  // namespace
}  // namespace qz::testing
