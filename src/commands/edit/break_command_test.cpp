#include "commands/edit/break_command.h"

#include <cmath>
#include <functional>

#include "commands/edit/trim_test_fixture.h"

namespace qz::testing {
namespace {

constexpr int kBreak = 6020;

// The line (0, 0)-(100, 0), element 0, broken by the reference a row gives.
struct BreakLineCase {
  const char* name;
  std::function<void(TrimTest&)> reference;  // gives the step-2 event
  double at;                                 // the break point on y = 0; NAN: refused
  const char* message;                       // the error shown, or ""
};

class BreakLineCases : public TrimTest, public ::testing::WithParamInterface<BreakLineCase> {
 public:
  using TrimTest::Click;
  using TrimTest::Pick;
};

TEST_P(BreakLineCases, SplitsOrRefuses) {
  const BreakLineCase& c = GetParam();
  const int line = Line(0, 0, 100, 0, 3, 2, 2);
  Start(kBreak);
  EXPECT_EQ(Prompt(), "切断する要素を選択して下さい");
  Pick(line, 10, 0);
  EXPECT_EQ(Prompt(), "切断基準要素を選択して下さい");
  const int before = Count();
  c.reference(*this);
  if (std::isnan(c.at)) {
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_NEAR(el(line).Line.X2, 100, 1e-9);
    EXPECT_TRUE(UndoOps().empty());
    EXPECT_EQ(Prompt(), "切断基準要素を選択して下さい");
    return;
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_NEAR(el(line).Line.X1, 0, 1e-9);
  EXPECT_NEAR(el(line).Line.X2, c.at, 1e-9);
  // The added part is the last element, after any reference the row made.
  ASSERT_GT(Count(), before);
  const tgDrawBase& added = el(Count() - 1);
  EXPECT_EQ(added.Kind, EK_LINE);
  EXPECT_NEAR(added.Line.X1, c.at, 1e-9);
  EXPECT_NEAR(added.Line.X2, 100, 1e-9);
  EXPECT_EQ(added.Color, 3);
  EXPECT_EQ(added.LineType, 2);
  EXPECT_EQ(added.Width, 2);
  EXPECT_EQ(UndoOps(), (std::vector<int>{UO_CHANGED, UO_ADDED}));
  EXPECT_EQ(Undos(), 2);
  EXPECT_EQ(Prompt(), "切断する要素を選択して下さい");
}

const BreakLineCase kBreakLineCases[] = {
    {"ReferenceLine",
     [](TrimTest& t) {
       const int r = t.Line(40, -10, 40, 10);
       static_cast<BreakLineCases&>(t).Pick(r, 40, 5);
     },
     40, ""},
    {"PointElementGivesTheFoot",
     [](TrimTest& t) {
       const int p = t.doc().AddPoint(1, 30, 20, 1);
       static_cast<BreakLineCases&>(t).Pick(p, 31, 21);
     },
     30, ""},
    {"FreePointGivesTheFoot", [](TrimTest& t) { static_cast<BreakLineCases&>(t).Click(70, -5); },
     70, ""},
    {"CircleNearerCrossing",
     [](TrimTest& t) {
       const int c = t.Circle(50, 0, 10);
       static_cast<BreakLineCases&>(t).Pick(c, 58, 5);
     },
     60, ""},
    {"PointBeyondTheEndIsRefused",
     [](TrimTest& t) { static_cast<BreakLineCases&>(t).Click(130, 5); }, NAN, "切断不可能です。"},
    {"PointAtTheEndIsRefused",
     [](TrimTest& t) { static_cast<BreakLineCases&>(t).Click(100.00001, 5); }, NAN,
     "切断不可能です。"},
    {"ParallelLineIsRefused",
     [](TrimTest& t) {
       const int r = t.Line(0, 10, 100, 10);
       static_cast<BreakLineCases&>(t).Pick(r, 50, 10);
     },
     NAN, "この直線とは平行です。"},
};

INSTANTIATE_TEST_SUITE_P(Break, BreakLineCases, ::testing::ValuesIn(kBreakLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrimTest, BreakingCircleGivesTwoArcsAndUndoesInTwoSteps) {
  const int circle = Circle(0, 0, 10, 5);
  Start(kBreak);
  Pick(circle, 10, 0);
  Click(0, 20);
  EXPECT_EQ(el(circle).Kind, EK_ARC);
  EXPECT_NEAR(Deg(el(circle).Arc.StartAngle), 0, 1e-9);
  EXPECT_NEAR(Deg(el(circle).Arc.EndAngle), 90, 1e-9);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(el(1).Kind, EK_ARC);
  EXPECT_EQ(el(1).Color, 5);
  EXPECT_NEAR(Deg(el(1).Arc.StartAngle), 90, 1e-9);
  EXPECT_NEAR(Deg(el(1).Arc.EndAngle), 360, 1e-9);
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(1));
  EXPECT_EQ(el(circle).Kind, EK_ARC);
  doc().UndoStep();
  EXPECT_EQ(el(circle).Kind, EK_CIRCLE);
}

TEST_F(TrimTest, BreakingArcBelowZeroKeepsItsRange) {
  const int arc = Arc(0, 0, 10, -60, 60);
  Start(kBreak);
  Pick(arc, 10, 0);
  Click(10, -5);  // about -26.57 degrees
  const double cut = -Deg(std::atan2(5.0, 10.0));
  EXPECT_NEAR(Deg(el(arc).Arc.StartAngle), -60, 1e-9);
  EXPECT_NEAR(Deg(el(arc).Arc.EndAngle), cut, 1e-9);
  ASSERT_EQ(Count(), 2);
  EXPECT_NEAR(Deg(el(1).Arc.StartAngle), cut, 1e-9);
  EXPECT_NEAR(Deg(el(1).Arc.EndAngle), 60, 1e-9);
}

TEST_F(TrimTest, BreakingArcNextToItsEndIsRefused) {
  const int arc = Arc(0, 0, 10, 0, 90);
  Start(kBreak);
  Pick(arc, 7, 7);
  const double a = DegToRad(90 - 0.0001);
  Click(10 * std::cos(a), 10 * std::sin(a));
  EXPECT_EQ(Messages(), std::vector<std::string>{"切断不可能です。"});
  EXPECT_NEAR(Deg(el(arc).Arc.EndAngle), 90, 1e-9);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Prompt(), "切断基準要素を選択して下さい");
}

}  // namespace
}  // namespace qz::testing
