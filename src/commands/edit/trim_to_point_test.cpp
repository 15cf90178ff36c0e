#include "commands/edit/trim_to_point.h"

#include <cmath>

#include "commands/edit/trim_test_fixture.h"

namespace qz::testing {
namespace {

struct LineToPointCase {
  const char* name;
  tgDPoint x, pick;
  double x1, x2;  // the line's ends afterwards, on y = 0
  bool stored;
};

class LineToPoint : public TrimTest, public ::testing::WithParamInterface<LineToPointCase> {};

// The line runs from (0, 0) to (100, 0).
TEST_P(LineToPoint, CutsOrExtends) {
  const LineToPointCase& c = GetParam();
  const int i = Line(0, 0, 100, 0);
  redraws.clear();
  EXPECT_EQ(TrimLineToPoint(doc(), el(i), c.x, c.pick, i), c.stored);
  EXPECT_NEAR(el(i).Line.X1, c.x1, 1e-9);
  EXPECT_NEAR(el(i).Line.X2, c.x2, 1e-9);
  EXPECT_EQ(RedrawsOf(i), c.stored ? (std::vector<int>{17, 1}) : std::vector<int>{});
  EXPECT_TRUE(UndoOps().empty());
}

const LineToPointCase kLineToPointCases[] = {
    {"InsideKeepsPickedStartSide", {30, 0}, {10, 5}, 0, 30, true},
    {"InsideKeepsPickedEndSide", {30, 0}, {60, 5}, 30, 100, true},
    {"BeyondEndExtendsEnd", {130, 0}, {10, 0}, 0, 130, true},
    {"BeforeStartExtendsStart", {-20, 0}, {90, 0}, -20, 100, true},
    {"EmptyResultChangesNothing", {0.00001, 0}, {-1, 5}, 0, 100, false},
};

INSTANTIATE_TEST_SUITE_P(Trim, LineToPoint, ::testing::ValuesIn(kLineToPointCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArcToPointCase {
  const char* name;
  double xDeg;             // direction of the point
  double refDeg, pickDeg;  // directions of the extension and split references
  double startDeg, endDeg;
};

class ArcToPoint : public TrimTest, public ::testing::WithParamInterface<ArcToPointCase> {};

tgDPoint OnCircle(double deg) {
  const double a = DegToRad(deg);
  return {10 * std::cos(a), 10 * std::sin(a)};
}

// The arc: centre (0, 0), radius 10, from 0 to 90 degrees.
TEST_P(ArcToPoint, CutsOrExtends) {
  const ArcToPointCase& c = GetParam();
  const int i = Arc(0, 0, 10, 0, 90);
  TrimArcToPoint(doc(), el(i), OnCircle(c.xDeg), OnCircle(c.refDeg), OnCircle(c.pickDeg), i);
  EXPECT_EQ(el(i).Kind, EK_ARC);
  EXPECT_NEAR(Deg(el(i).Arc.StartAngle), c.startDeg, 1e-6);
  EXPECT_NEAR(Deg(el(i).Arc.EndAngle), c.endDeg, 1e-6);
}

const ArcToPointCase kArcToPointCases[] = {
    {"InsideKeepsPickedStartSide", 30, 0, 10, 0, 30},
    {"InsideKeepsPickedEndSide", 30, 0, 80, 30, 90},
    {"BeyondEndExtendsEnd", 120, 100, 0, 0, 120},
    {"BeforeStartExtendsStartBelowZero", 330, -10, 0, -30, 90},
};

INSTANTIATE_TEST_SUITE_P(Trim, ArcToPoint, ::testing::ValuesIn(kArcToPointCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrimTest, CircleToPointBecomesArc) {
  const int i = Circle(0, 0, 10);
  TrimArcToPoint(doc(), el(i), OnCircle(180), OnCircle(90), OnCircle(90), i);
  EXPECT_EQ(el(i).Kind, EK_ARC);
  EXPECT_NEAR(Deg(el(i).Arc.StartAngle), 0, 1e-6);
  EXPECT_NEAR(Deg(el(i).Arc.EndAngle), 180, 1e-6);
}

}  // namespace
}  // namespace qz::testing
