#include "commands/edit/corner_command.h"

#include <cmath>

#include "commands/edit/trim_test_fixture.h"

namespace qz::testing {
namespace {

constexpr int kCorner = 6030;

void ExpectLine(const tgDrawBase& e, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(e.Line.X1, x1, 1e-9);
  EXPECT_NEAR(e.Line.Y1, y1, 1e-9);
  EXPECT_NEAR(e.Line.X2, x2, 1e-9);
  EXPECT_NEAR(e.Line.Y2, y2, 1e-9);
}

TEST_F(TrimTest, CornerOfCrossingLinesKeepsThePickedSides) {
  const int a = Line(0, 0, 100, 0);
  const int b = Line(50, -50, 50, 50);
  Start(kCorner);
  EXPECT_EQ(Prompt(), "調整要素１を選択して下さい");
  Pick(a, 20, 0);
  EXPECT_EQ(Prompt(), "調整要素２を選択して下さい");
  Pick(b, 50, 30);
  ExpectLine(el(a), 0, 0, 50, 0);
  ExpectLine(el(b), 50, 0, 50, 50);
  EXPECT_EQ(UndoOps(), (std::vector<int>{UO_BATCH_CHANGED, UO_BATCH_CHANGED}));
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(Prompt(), "調整要素１を選択して下さい");
  doc().UndoStep();
  ExpectLine(el(a), 0, 0, 100, 0);
  ExpectLine(el(b), 50, -50, 50, 50);
}

TEST_F(TrimTest, CornerOfLinesApartExtendsTheNearerEnds) {
  const int a = Line(0, 0, 40, 0);
  const int b = Line(50, 10, 50, 60);
  Start(kCorner);
  Pick(a, 10, 0);
  Pick(b, 50, 40);
  ExpectLine(el(a), 0, 0, 50, 0);
  ExpectLine(el(b), 50, 0, 50, 60);
}

TEST_F(TrimTest, CornerOfLineAndCircleUsesTheCrossingNearerTheFirstPick) {
  const int line = Line(-20, 0, 5, 0);
  const int circle = Circle(0, 0, 10);
  Start(kCorner);
  Pick(line, -15, 0);
  Pick(circle, 0, 10);
  ExpectLine(el(line), -20, 0, -10, 0);
  EXPECT_EQ(el(circle).Kind, EK_ARC);
  EXPECT_NEAR(el(circle).Arc.StartAngle, 0, 1e-9);
  EXPECT_NEAR(el(circle).Arc.EndAngle, kPi, 1e-9);
}

TEST_F(TrimTest, CornerThatChangesNothingRecordsNothing) {
  const int a = Line(0, 0, 50, 0);
  const int b = Line(50, 0, 50, 50);
  Start(kCorner);
  Pick(a, 10, 0);
  Pick(b, 50, 40);
  ExpectLine(el(a), 0, 0, 50, 0);
  ExpectLine(el(b), 50, 0, 50, 50);
  EXPECT_TRUE(UndoOps().empty());
  EXPECT_EQ(Undos(), 0);
}

TEST_F(TrimTest, AdjustBreakAndCornerTakeOnlyALineCircleOrArcFirst) {
  const int text = Text(10, 10);
  const int line = Line(0, 0, 100, 0);
  for (int command : {6000, 6020, kCorner}) {  // adjust, break, corner
    SCOPED_TRACE(command);
    Start(command);
    const std::string first = Prompt();
    const int beeps = Beeps();
    Pick(text, 10, 10);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_EQ(Prompt(), first) << "asks again for the first element";
    Pick(line, 50, 0);
    EXPECT_EQ(Beeps(), beeps + 1);
    EXPECT_NE(Prompt(), first) << "goes on to the second element";
  }
  EXPECT_TRUE(UndoOps().empty());
}

TEST_F(TrimTest, CornerWithoutIntersectionSaysSoAndStartsOver) {
  const int a = Line(0, 0, 100, 0);
  const int b = Line(0, 10, 100, 10);
  Start(kCorner);
  Click(5, 5);
  EXPECT_EQ(Beeps(), 1);
  Pick(a, 10, 0);
  Pick(b, 10, 10);
  EXPECT_EQ(Messages(), std::vector<std::string>{"交点が存在しません。"});
  EXPECT_TRUE(UndoOps().empty());
  ExpectLine(el(a), 0, 0, 100, 0);
  EXPECT_EQ(Prompt(), "調整要素１を選択して下さい");
}

}  // namespace
}  // namespace qz::testing
