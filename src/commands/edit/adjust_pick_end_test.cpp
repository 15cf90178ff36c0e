#include "commands/edit/adjust_pick_end.h"

#include <cmath>

#include "commands/edit/trim_test_fixture.h"

namespace qz::testing {
namespace {

// The window shows x from -112 to 112 and y from -84 to 84.
struct LineEndCase {
  const char* name;
  tgDPoint s, e, p;
  bool endMoves;
};

class LineEnd : public TrimTest, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(LineEnd, ChoosesByTheVisiblePiece) {
  const LineEndCase& c = GetParam();
  EXPECT_EQ(LineEndNearerPick(doc(), c.s, c.e, c.p), c.endMoves);
  // The same line the other way round gives the other end, except when
  // nothing of it is visible.
  if (c.name != std::string("WhollyOutsideGivesTheStart")) {
    EXPECT_EQ(LineEndNearerPick(doc(), c.e, c.s, c.p), !c.endMoves);
  }
}

const LineEndCase kLineEndCases[] = {
    {"VisibleNearerEnd", {0, 0}, {60, 0}, {50, 0}, true},
    {"VisibleNearerStart", {0, 0}, {60, 0}, {10, 0}, false},
    // The end lies far right; the pick next to the right border is nearer
    // to the clipped end than to the start.
    {"OutsideEndClipped", {0, 0}, {1000, 0}, {100, 0}, true},
    {"OutsideEndClippedAtTheTop", {0, 0}, {0, 1000}, {0, 80}, true},
    {"BothEndsOutsideAcrossTheWindow", {-500, 10}, {500, 10}, {-100, 10}, false},
    {"WhollyOutsideGivesTheStart", {200, 0}, {300, 0}, {299, 0}, false},
};

INSTANTIATE_TEST_SUITE_P(Pick, LineEnd, ::testing::ValuesIn(kLineEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArcEndCase {
  const char* name;
  double r, startDeg, endDeg, pickDeg;
  bool endMoves;
};

class ArcEnd : public TrimTest, public ::testing::WithParamInterface<ArcEndCase> {};

TEST_P(ArcEnd, ChoosesByTheVisiblePiece) {
  const ArcEndCase& c = GetParam();
  const double a = DegToRad(c.pickDeg);
  const tgDPoint p{c.r * std::cos(a), c.r * std::sin(a)};
  EXPECT_EQ(ArcEndNearerPick(doc(), {0, 0}, c.r, DegToRad(c.startDeg), DegToRad(c.endDeg), p),
            c.endMoves);
}

const ArcEndCase kArcEndCases[] = {
    {"VisibleNearerEnd", 20, 0, 90, 80, true},
    {"VisibleNearerStart", 20, 0, 90, 10, false},
    // Radius 100: the top edge of the window crosses the arc from 0 to 120
    // degrees at about 57 degrees, making the pieces 0-57 and 57-120. The
    // ends of the piece nearest the pick decide; the ends of the whole arc
    // would give the other answer in both rows.
    {"PieceAtTheTop", 100, 0, 120, 60, false},
    {"PieceAtTheRight", 100, 0, 120, 30, true},
};

INSTANTIATE_TEST_SUITE_P(Pick, ArcEnd, ::testing::ValuesIn(kArcEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qz::testing
