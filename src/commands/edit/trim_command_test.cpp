#include "commands/edit/trim_command.h"

#include <cmath>
#include <functional>

#include "commands/edit/trim_test_fixture.h"

namespace qz::testing {
namespace {

constexpr int kTrim = 6040;

struct Seg {
  double x1, y1, x2, y2;
};

// The picked line runs from (0, 0) to (100, 0) and is element 0.
struct TrimLineCase {
  const char* name;
  std::function<void(TrimTest&)> others;
  double pickX;
  std::vector<Seg> expected;  // the live lines afterwards, element 0 first
  std::vector<int> ops;       // undo operations, oldest first
};

class TrimLineCases : public TrimTest, public ::testing::WithParamInterface<TrimLineCase> {};

TEST_P(TrimLineCases, TrimsThePickedPiece) {
  const TrimLineCase& c = GetParam();
  Line(0, 0, 100, 0, 3, 2, 2);
  c.others(*this);
  const int before = Count();
  Start(kTrim);
  Pick(0, c.pickX, 1);
  std::vector<Seg> live;
  for (int i : Live())
    if (el(i).Kind == EK_LINE && el(i).Line.Y1 == el(i).Line.Y2 && el(i).Line.Y1 == 0)
      live.push_back({el(i).Line.X1, el(i).Line.Y1, el(i).Line.X2, el(i).Line.Y2});
  ASSERT_EQ(live.size(), c.expected.size());
  for (std::size_t i = 0; i < live.size(); ++i) {
    EXPECT_NEAR(live[i].x1, c.expected[i].x1, 1e-9) << i;
    EXPECT_NEAR(live[i].x2, c.expected[i].x2, 1e-9) << i;
  }
  EXPECT_EQ(UndoOps(), c.ops);
  EXPECT_EQ(Undos(), static_cast<int>(c.ops.size()));
  if (Count() > before) {
    const tgDrawBase& added = el(Count() - 1);
    EXPECT_EQ(added.Color, 3);
    EXPECT_EQ(added.LineType, 2);
    EXPECT_EQ(added.Width, 2);
  }
  EXPECT_EQ(Prompt(), "トリム対象要素を選択して下さい");
}

void Vertical(TrimTest& t, double x) { t.Line(x, -10, x, 10); }

const TrimLineCase kTrimLineCases[] = {
    {"NothingCrossesDeletesWhole", [](TrimTest&) {}, 50, {}, {UO_DELETED}},
    {"CrossingAtOwnEndCountsNot", [](TrimTest& t) { Vertical(t, 100); }, 50, {}, {UO_DELETED}},
    {"OneCrossingPickedBefore", [](TrimTest& t) { Vertical(t, 40); }, 10, {{40, 0, 100, 0}},
     {UO_CHANGED}},
    {"OneCrossingPickedAfter", [](TrimTest& t) { Vertical(t, 40); }, 70, {{0, 0, 40, 0}},
     {UO_CHANGED}},
    {"TwoCrossingsPickedBetweenSplits",
     [](TrimTest& t) {
       Vertical(t, 60);
       Vertical(t, 30);
     },
     45, {{0, 0, 30, 0}, {60, 0, 100, 0}}, {UO_CHANGED, UO_ADDED}},
    // The part beyond the second crossing is shorter than the adder takes:
    // the line stays shortened and nothing more is recorded.
    {"SplitRemainderTooShortIsNotAdded",
     [](TrimTest& t) {
       Vertical(t, 30);
       Vertical(t, 99.9995);
     },
     50, {{0, 0, 30, 0}}, {UO_CHANGED}},
    // Two elements through one point give one break point: the piece between
    // 40 and 70 goes, not a piece of no length.
    {"CoincidentCrossingsMerge",
     [](TrimTest& t) {
       Vertical(t, 40);
       t.Line(30, -10, 50, 10);
       Vertical(t, 70);
     },
     55, {{0, 0, 40, 0}, {70, 0, 100, 0}}, {UO_CHANGED, UO_ADDED}},
    {"CrossingAtLastPieceDeletesNothingLeft",
     [](TrimTest& t) { Vertical(t, 0.00001); }, 50, {}, {UO_DELETED}},
    // The other line starts 0.0003 above the picked one: within 0.00005 of
    // its own length of 9.
    {"JustBeyondOtherLineEndCounts",
     [](TrimTest& t) { t.Line(40, 0.0003, 40, 9.0003); }, 10, {{40, 0, 100, 0}},
     {UO_CHANGED}},
    {"FartherBeyondOtherLineEndCountsNot",
     [](TrimTest& t) { t.Line(40, 0.001, 40, 9.001); }, 10, {}, {UO_DELETED}},
    {"ArcEndWithinSlackCounts",
     [](TrimTest& t) { t.Arc(40, 10, 10, 270.001, 360); }, 10, {{40, 0, 100, 0}},
     {UO_CHANGED}},
    {"CircleCrossesTwice", [](TrimTest& t) { t.Circle(50, 0, 10); }, 50,
     {{0, 0, 40, 0}, {60, 0, 100, 0}}, {UO_CHANGED, UO_ADDED}},
    {"OtherLayerShownCounts", [](TrimTest& t) { t.Line(40, -10, 40, 10, 1, 0, 1, 1); },
     10, {{40, 0, 100, 0}}, {UO_CHANGED}},
    {"HiddenLayerCountsNot",
     [](TrimTest& t) {
       t.Line(40, -10, 40, 10, 1, 0, 1, 1);
       t.doc().Pages[0].Layers[1].Shown = 0;
     },
     10, {}, {UO_DELETED}},
    {"HiddenPageCountsNot",
     [](TrimTest& t) {
       const int p = t.doc().AddPage("2");
       const int i = t.Line(40, -10, 40, 10);
       t.el(i).Page = static_cast<std::int16_t>(p);
       t.doc().Pages[static_cast<std::size_t>(p)].Shown = 0;
     },
     10, {}, {UO_DELETED}},
    {"DeletedCountsNot", [](TrimTest& t) { t.doc().SetDeleted(t.Line(40, -10, 40, 10), true); },
     10, {}, {UO_DELETED}},
    {"OutsideWindowAtLastDrawCountsNot",
     [](TrimTest& t) { t.el(t.Line(40, -10, 40, 10)).Shown = 0; }, 10, {},
     {UO_DELETED}},
    {"TextAndDimensionCountNot",
     [](TrimTest& t) {
       t.Text(40, 0);
       t.LinearDim(40, -5, 40, 5);
     },
     10, {}, {UO_DELETED}},
};

INSTANTIATE_TEST_SUITE_P(Line, TrimLineCases, ::testing::ValuesIn(kTrimLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Circle of radius 10 at the origin, crossed by y = 5 at 30 and 150 degrees.
struct CircleCase {
  const char* name;
  double pickX, pickY;
  double startDeg, endDeg;
};

class TrimCircleCases : public TrimTest, public ::testing::WithParamInterface<CircleCase> {};

TEST_P(TrimCircleCases, OpensTheCircle) {
  const CircleCase& c = GetParam();
  const int circle = Circle(0, 0, 10, 4);
  Line(-20, 5, 20, 5);
  redraws.clear();
  Start(kTrim);
  Pick(circle, c.pickX, c.pickY);
  EXPECT_EQ(el(circle).Kind, EK_ARC);
  EXPECT_NEAR(Deg(el(circle).Arc.StartAngle), c.startDeg, 1e-6);
  EXPECT_NEAR(Deg(el(circle).Arc.EndAngle), c.endDeg, 1e-6);
  EXPECT_EQ(UndoOps(), std::vector<int>{UO_CHANGED});
  // Erased, then drawn in its own colour (the restart may draw it once more).
  const std::vector<int> drawn = RedrawsOf(circle);
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], 17);
  EXPECT_EQ(drawn[1], 4);
}

const CircleCase kCircleCases[] = {
    {"PieceThroughZeroPickedAtZero", 10, 0, 30, 150},
    {"PieceThroughZeroPickedBelow", 0, -10, 30, 150},
    {"PieceAwayFromZero", 0, 10, 150 - 360, 30},
};

INSTANTIATE_TEST_SUITE_P(Circle, TrimCircleCases, ::testing::ValuesIn(kCircleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrimTest, CircleTouchedOnceOrNeverIsDeleted) {
  const int touched = Circle(0, 0, 10);
  Line(-20, 10, 20, 10);  // tangent at the top
  const int alone = Circle(100, 0, 10);
  Start(kTrim);
  Pick(touched, 0, -10);
  Pick(alone, 100, -10);
  EXPECT_TRUE(doc().IsDeleted(touched));
  EXPECT_TRUE(doc().IsDeleted(alone));
  EXPECT_EQ(UndoOps(), (std::vector<int>{UO_DELETED, UO_DELETED}));
  EXPECT_EQ(Undos(), 2);
}

// Arc of radius 10 from -60 to 60 degrees, crossed by x = 8 at about +-36.87
// degrees; the crossing below 0 is brought into the arc's own range.
struct TrimArcCase {
  const char* name;
  double pickDeg;
  double startDeg, endDeg;
  double addedStartDeg, addedEndDeg;  // NAN when nothing is added
};

class TrimArcCases : public TrimTest, public ::testing::WithParamInterface<TrimArcCase> {};

TEST_P(TrimArcCases, TrimsTheArc) {
  const TrimArcCase& c = GetParam();
  const int arc = Arc(0, 0, 10, -60, 60, 6);
  Line(8, -20, 8, 20);
  const int before = Count();
  Start(kTrim);
  const double a = DegToRad(c.pickDeg);
  Pick(arc, 10 * std::cos(a), 10 * std::sin(a));
  const double cross = Deg(std::acos(0.8));
  const auto resolve = [&](double d) { return d == 1 ? cross : d == -1 ? -cross : d; };
  EXPECT_NEAR(Deg(el(arc).Arc.StartAngle), resolve(c.startDeg), 1e-6);
  EXPECT_NEAR(Deg(el(arc).Arc.EndAngle), resolve(c.endDeg), 1e-6);
  if (std::isnan(c.addedStartDeg)) {
    EXPECT_EQ(Count(), before);
    EXPECT_EQ(UndoOps(), std::vector<int>{UO_CHANGED});
  } else {
    ASSERT_EQ(Count(), before + 1);
    const tgDrawBase& added = el(before);
    EXPECT_EQ(added.Kind, EK_ARC);
    EXPECT_EQ(added.Color, 6);
    EXPECT_NEAR(Deg(added.Arc.StartAngle), resolve(c.addedStartDeg), 1e-6);
    EXPECT_NEAR(Deg(added.Arc.EndAngle), resolve(c.addedEndDeg), 1e-6);
    EXPECT_EQ(UndoOps(), (std::vector<int>{UO_CHANGED, UO_ADDED}));
    EXPECT_EQ(Undos(), 2);
  }
}

// 1 and -1 stand for the crossing angles +-36.87.
const TrimArcCase kTrimArcCases[] = {
    {"NearStart", -50, -1, 60, NAN, NAN},
    {"NearEnd", 50, -60, 1, NAN, NAN},
    {"MiddleSplits", 0, -60, -1, 1, 60},
};

INSTANTIATE_TEST_SUITE_P(Arc, TrimArcCases, ::testing::ValuesIn(kTrimArcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrimTest, ArcCrossedOnlyNextToItsEndIsDeleted) {
  const int arc = Arc(0, 0, 10, 0, 90);
  Ray(0, 0, 10, 90 - 0.001);  // 0.0000175 radian inside the end
  Start(kTrim);
  Pick(arc, 0, 10);
  EXPECT_TRUE(doc().IsDeleted(arc));
  EXPECT_EQ(UndoOps(), std::vector<int>{UO_DELETED});
}

TEST_F(TrimTest, LineStopsCollectingAtOneHundredCrossings) {
  const int line = Line(0, 0, 1000, 0);
  for (int i = 1; i <= 120; ++i) Line(5.0 * i, -10, 5.0 * i, 10);
  Start(kTrim);
  Pick(line, 800, 0);  // crossings past x = 500 were never collected
  EXPECT_NEAR(el(line).Line.X1, 0, 1e-9);
  EXPECT_NEAR(el(line).Line.X2, 500, 1e-9);
}

TEST_F(TrimTest, CircleWithOneHundredCrossingsIsRefused) {
  const int circle = Circle(0, 0, 10);
  for (int i = 0; i < 50; ++i) Line(-20, -9.8 + 0.39 * i, 20, -9.8 + 0.39 * i);
  Start(kTrim);
  Pick(circle, 10, 0);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(el(circle).Kind, EK_CIRCLE);
  EXPECT_TRUE(UndoOps().empty());
  EXPECT_EQ(Prompt(), "トリム対象要素を選択して下さい");
}

TEST_F(TrimTest, OnlyPicksAreTakenAndEachTrimAsksAgain) {
  const int a = Line(0, 0, 100, 0);
  const int b = Line(0, 10, 100, 10);
  Line(50, -20, 50, 20);
  redraws.clear();
  Start(kTrim);
  Click(10, 0);
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(Prompt(), "トリム対象要素を選択して下さい");
  EXPECT_TRUE(UndoOps().empty());
  Pick(a, 10, 0);
  Pick(b, 90, 10);
  EXPECT_NEAR(el(a).Line.X1, 50, 1e-9);
  EXPECT_NEAR(el(b).Line.X2, 50, 1e-9);
  EXPECT_EQ(Undos(), 2);
  const std::vector<int> drawn = RedrawsOf(a);
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], 17);
  EXPECT_EQ(drawn[1], 1);
  EXPECT_EQ(Prompt(), "トリム対象要素を選択して下さい");
}

TEST_F(TrimTest, SplitUndoesInTwoSteps) {
  const int line = Line(0, 0, 100, 0);
  Line(30, -10, 30, 10);
  Line(60, -10, 60, 10);
  Start(kTrim);
  Pick(line, 45, 0);
  ASSERT_EQ(Count(), 4);
  doc().UndoStep();
  EXPECT_TRUE(doc().IsDeleted(3));
  EXPECT_NEAR(el(line).Line.X2, 30, 1e-9);
  doc().UndoStep();
  EXPECT_NEAR(el(line).Line.X2, 100, 1e-9);
}

}  // namespace
}  // namespace qz::testing
