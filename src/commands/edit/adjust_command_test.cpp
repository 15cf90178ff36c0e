#include "commands/edit/adjust_command.h"

#include <cmath>
#include <functional>

#include "commands/edit/trim_test_fixture.h"

namespace qz::testing {
namespace {

constexpr int kAdjust = 6000;
constexpr int kMultiAdjust = 6010;

// The window shows x from -112 to 112 and y from -84 to 84.
class AdjustTest : public TrimTest {
 public:
  using TrimTest::Click;
  using TrimTest::Number;
  using TrimTest::Pick;

 protected:
  void SetUp() override {
    TrimTest::SetUp();
    AdjustIncrement() = 0.0;
  }
};

// The line (0, 0)-(60, 0), picked at (pickX, 0), adjusted to what the row gives.
struct LineCase {
  const char* name;
  double pickX;
  std::function<void(AdjustTest&)> reference;
  double x1, x2;        // the line afterwards on y = 0; NAN: refused
  const char* message;  // the error shown, or ""
};

class AdjustLineCases : public AdjustTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(AdjustLineCases, MovesTheNearerEnd) {
  const LineCase& c = GetParam();
  const int line = Line(0, 0, 60, 0);
  Start(kAdjust);
  EXPECT_EQ(Prompt(), "調整要素を選択して下さい");
  Pick(line, c.pickX, 0);
  EXPECT_EQ(Prompt(), "調整基準要素を選択するか増分値を入力して下さい");
  c.reference(*this);
  if (std::isnan(c.x1)) {
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_NEAR(el(line).Line.X1, 0, 1e-9);
    EXPECT_NEAR(el(line).Line.X2, 60, 1e-9);
    EXPECT_TRUE(UndoOps().empty());
    EXPECT_EQ(Prompt(), "調整基準要素を選択するか増分値を入力して下さい");
    return;
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_NEAR(el(line).Line.X1, c.x1, 1e-9);
  EXPECT_NEAR(el(line).Line.X2, c.x2, 1e-9);
  EXPECT_NEAR(el(line).Line.Y1, 0, 1e-9);
  EXPECT_NEAR(el(line).Line.Y2, 0, 1e-9);
  EXPECT_EQ(UndoOps(), std::vector<int>{UO_CHANGED});
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Prompt(), "調整要素を選択して下さい");
}

void PickLine(AdjustTest& t, double x1, double y1, double x2, double y2, double px, double py) {
  const int r = t.Line(x1, y1, x2, y2);
  t.Pick(r, px, py);
}

const LineCase kLineCases[] = {
    {"ReferenceLineMovesTheEnd", 50, [](AdjustTest& t) { PickLine(t, 80, -20, 80, 20, 80, 5); },
     0, 80, ""},
    {"ReferenceLineMovesTheStart", 10, [](AdjustTest& t) { PickLine(t, 80, -20, 80, 20, 80, 5); },
     80, 60, ""},
    {"PointElementGivesTheFoot", 50,
     [](AdjustTest& t) { t.Pick(t.doc().AddPoint(1, 70, 30, 1), 70, 30); }, 0, 70, ""},
    {"FreePointGivesTheFoot", 10, [](AdjustTest& t) { t.Click(-10, 5); }, -10, 60, ""},
    {"CircleCrossingNearerTheReferencePick", 50,
     [](AdjustTest& t) { t.Pick(t.Circle(70, 0, 5), 66, 0); }, 0, 65, ""},
    {"IncrementLengthens", 50, [](AdjustTest& t) { t.Number(10); }, 0, 70, ""},
    {"IncrementAtTheStart", 10, [](AdjustTest& t) { t.Number(10); }, -10, 60, ""},
    {"LargerNegativeIncrementFlipsPastTheStart", 50, [](AdjustTest& t) { t.Number(-80); }, 0, -20,
     ""},
    {"MinusTheLengthIsRefused", 50, [](AdjustTest& t) { t.Number(-60); }, NAN, 0,
     "調整不可能です。"},
    {"ParallelLineIsRefused", 50, [](AdjustTest& t) { PickLine(t, 0, 10, 60, 10, 30, 10); }, NAN,
     0, "この直線とは平行です。"},
    {"CircleApartIsRefused", 50, [](AdjustTest& t) { t.Pick(t.Circle(30, 40, 5), 30, 35); }, NAN,
     0, "調整不可能です。"},
};

INSTANTIATE_TEST_SUITE_P(Adjust, AdjustLineCases, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdjustTest, AdjustmentThatChangesNothingRecordsNothing) {
  const int line = Line(0, 0, 60, 0);
  const int ref = Line(60, -20, 60, 20);
  Start(kAdjust);
  Pick(line, 50, 0);
  Pick(ref, 60, 5);
  EXPECT_NEAR(el(line).Line.X2, 60, 1e-9);
  EXPECT_TRUE(UndoOps().empty());
  EXPECT_EQ(Prompt(), "調整要素を選択して下さい");
}

TEST_F(AdjustTest, LineLeavingTheWindowMovesItsOutsideEnd) {
  // The start lies nearer to the pick, but of the visible piece (0 to 112)
  // the pick is next to the end.
  const int line = Line(0, 0, 1000, 0);
  Start(kAdjust);
  Pick(line, 100, 0);
  Number(10);
  EXPECT_NEAR(el(line).Line.X1, 0, 1e-9);
  EXPECT_NEAR(el(line).Line.X2, 1010, 1e-9);
}

TEST_F(AdjustTest, TypedIncrementIsKeptAndZeroOnlyBeeps) {
  const int line = Line(0, 0, 60, 0);
  Start(kAdjust);
  Pick(line, 50, 0);
  Number(0);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "調整基準要素を選択するか増分値を入力して下さい");
  EXPECT_TRUE(UndoOps().empty());
  Click(70, 3);
  EXPECT_NEAR(el(line).Line.X2, 70, 1e-9);
  Pick(line, 60, 0);
  EXPECT_EQ(doc().SkipElement, line);  // the reference pick passes it over
  EXPECT_EQ(MainForm->RepeatOn, 1);
  Number(5);
  EXPECT_EQ(doc().SkipElement, -1);
  EXPECT_EQ(AdjustIncrement(), 5);
  EXPECT_NEAR(el(line).Line.X2, 75, 1e-9);
}

// A circle of radius 20 at the origin adjusted to the line x = 10; the
// reference picked at (10, 20) chooses the crossing at 60 degrees.
struct CircleCase {
  const char* name;
  double pickY;
  double startDeg, endDeg;
};

class AdjustCircleCases : public AdjustTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(AdjustCircleCases, BecomesArc) {
  const CircleCase& c = GetParam();
  const int circle = Circle(0, 0, 20);
  const int ref = Line(10, -30, 10, 30);
  Start(kAdjust);
  Pick(circle, 20, c.pickY);
  Pick(ref, 10, 20);
  EXPECT_EQ(el(circle).Kind, EK_ARC);
  EXPECT_NEAR(Deg(el(circle).Arc.StartAngle), c.startDeg, 1e-5);
  EXPECT_NEAR(Deg(el(circle).Arc.EndAngle), c.endDeg, 1e-5);
}

const CircleCase kCircleCases[] = {
    {"PickedAboveMovesTheStart", 5, 60, 360},
    {"PickedBelowMovesTheEnd", -5, 0, 60},
};

INSTANTIATE_TEST_SUITE_P(Adjust, AdjustCircleCases, ::testing::ValuesIn(kCircleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The arc of radius 20 from 0 to 90 (or 180) degrees, picked near its end.
struct ArcCase {
  const char* name;
  double endDeg;
  double increment;
  double newEndDeg;     // NAN: refused
  const char* message;
};

class AdjustArcCases : public AdjustTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(AdjustArcCases, ByIncrement) {
  const ArcCase& c = GetParam();
  const int arc = Arc(0, 0, 20, 0, c.endDeg);
  const double a = DegToRad(c.endDeg - 5);
  Start(kAdjust);
  Pick(arc, 20 * std::cos(a), 20 * std::sin(a));
  Number(c.increment);
  if (std::isnan(c.newEndDeg)) {
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_NEAR(Deg(el(arc).Arc.EndAngle), c.endDeg, 1e-9);
    EXPECT_EQ(Prompt(), "調整基準要素を選択するか増分値を入力して下さい");
    return;
  }
  EXPECT_NEAR(Deg(el(arc).Arc.StartAngle), 0, 1e-9);
  EXPECT_NEAR(Deg(el(arc).Arc.EndAngle), c.newEndDeg, 1e-9);
}

const ArcCase kArcCases[] = {
    {"HalfTurnAccepted", 90, 180, 270, ""},
    {"BeyondHalfTurnRefused", 90, 180.5, NAN, "調整角度は最大180°までです。"},
    {"NegativeShortens", 90, -20, 70, ""},
    {"FullTurnRefused", 180, 180, NAN, "調整不可能です。"},
    {"EmptyRefused", 90, -90, NAN, "調整不可能です。"},
};

INSTANTIATE_TEST_SUITE_P(Adjust, AdjustArcCases, ::testing::ValuesIn(kArcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdjustTest, MultiAdjustKeepsItsReference) {
  const int ref = Line(50, -30, 50, 30);
  const int a = Line(0, 0, 40, 0);
  const int b = Line(0, 10, 40, 10);
  const int c = Line(0, 20, 40, 20);
  Start(kMultiAdjust);
  EXPECT_EQ(Prompt(), "連続調整基準要素を選択して下さい");
  Click(50, 0);
  EXPECT_EQ(Beeps(), 1);
  Pick(ref, 50, 0);
  EXPECT_EQ(Prompt(), "調整要素を選択して下さい");
  for (int i : {a, b, c}) Pick(i, 35, el(i).Line.Y1);
  for (int i : {a, b, c}) {
    EXPECT_NEAR(el(i).Line.X1, 0, 1e-9);
    EXPECT_NEAR(el(i).Line.X2, 50, 1e-9);
  }
  EXPECT_EQ(Undos(), 3);
  EXPECT_EQ(Prompt(), "調整要素を選択して下さい");
}

}  // namespace
}  // namespace qz::testing
