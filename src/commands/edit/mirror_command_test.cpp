#include "commands/edit/mirror_command.h"

#include <gtest/gtest.h>

#include <cmath>

#include "commands/edit/transform_test_fixture.h"
#include "document/geometry.h"

namespace qz::testing {
namespace {

class MirrorTest : public TransformTest {
 protected:
  /// Runs mirror in the line element `line`.
  void MirrorIn(int line) {
    Start(7130);
    Pick(line, el(line).Line.X1, el(line).Line.Y1);
  }
};

TEST_F(MirrorTest, ReflectionArithmetic) {
  double x = 0, y = 0;
  ReflectPointOverLine(doc(), 3, 7, 1, 0, x, y);  // y = x swaps the coordinates
  EXPECT_NEAR(x, 7, 1e-12);
  EXPECT_NEAR(y, 3, 1e-12);
  ReflectPointOverLine(doc(), 3, 7, 0, 2, x, y);  // y = 2
  EXPECT_NEAR(x, 3, 1e-12);
  EXPECT_NEAR(y, -3, 1e-12);
  EXPECT_EQ(ReflectValue(doc(), 3, 5), 7);
}

TEST_F(MirrorTest, NearlyVerticalLineIsTakenAsVertical) {
  const int point = child_->AddPoint(0, 10, 3, 1);
  const int line = AddLine(0, -50, 0.00004, 50);
  Trap(point);
  MirrorIn(line);
  EXPECT_NEAR(el(point).Point.X, -10, 1e-12);
  EXPECT_EQ(el(point).Point.Y, 3);
  EXPECT_EQ(LastRedrawColour(point), 20);
  EXPECT_EQ(UndoEntries(), 1);
}

TEST_F(MirrorTest, ArcSymbolAndEllipseAngles) {
  const int arc = child_->AddArc(0, 0, 1, 0, 0, 5, 0, kHalfPi, 1);
  const int symbol = child_->AddSymbol(10, 0, 0, 1, "S", 1);
  const int ellipse = child_->AddEllipse(0, 0, 1, 10, 0, 0, 8, 4, 0, kHalfPi, 1);
  const int yAxis = AddLine(0, -100, 0, 100);
  for (int i : {arc, symbol, ellipse}) Trap(i);
  MirrorIn(yAxis);
  EXPECT_NEAR(el(arc).Arc.StartAngle, kHalfPi, 1e-9);
  EXPECT_NEAR(el(arc).Arc.EndAngle, kPi, 1e-9);
  EXPECT_NEAR(el(arc).Arc.R, 5, 1e-12);
  EXPECT_NEAR(el(symbol).Symbol.X, -10, 1e-12);
  EXPECT_NEAR(el(symbol).Symbol.Angle, 0, 1e-9);  // vertical line keeps angle 0
  EXPECT_NEAR(el(ellipse).Ellipse.Cx, -10, 1e-12);
  EXPECT_NEAR(el(ellipse).Ellipse.EndParam - el(ellipse).Ellipse.StartParam, kHalfPi, 1e-9);

  const int xAxis = AddLine(-100, 0, 100, 0);
  el(arc).Trapped = 0;
  el(ellipse).Trapped = 0;
  el(symbol).Symbol.Angle = 0;
  MirrorIn(xAxis);
  EXPECT_NEAR(el(symbol).Symbol.Angle, kPi, 1e-9);  // horizontal line gives half a turn
}

TEST_F(MirrorTest, DimensionDirectionsAndAngleSpans) {
  // Linear dimension with vertical extension lines, mirrored in the x axis.
  const int linear = child_->AddLinearDim(0, 1, DimGeometry{{5, 20, 0, 5, 10, 5, kHalfPi}}, "", "",
                                          "", 1);
  // Angle dimension from 0 to 90 degrees about the origin, mirrored in the y axis below.
  const int angle = child_->AddAngleDim(0, 1, DimGeometry{{5, 5, 0, 0, 0, kHalfPi, 0, 0}}, "", "",
                                        "", 1);
  const int xAxis = AddLine(-100, 0, 100, 0);
  const int yAxis = AddLine(0, -100, 0, 100);
  Trap(linear);
  MirrorIn(xAxis);
  EXPECT_NEAR(el(linear).LinearDim.Y, -20, 1e-12);
  EXPECT_NEAR(el(linear).LinearDim.Y1, -5, 1e-12);
  EXPECT_NEAR(el(linear).LinearDim.Direction, kThreeHalfPi, 1e-9);

  el(linear).Trapped = 0;
  Trap(angle);
  MirrorIn(yAxis);
  // The image of the old end becomes the new start; the span is kept.
  EXPECT_NEAR(el(angle).AngleDim.V[0], -5, 1e-12);
  EXPECT_NEAR(el(angle).AngleDim.V[4], kHalfPi, 1e-9);
  EXPECT_NEAR(el(angle).AngleDim.V[5], kPi, 1e-9);
}

TEST_F(MirrorTest, TextsAreLeftTrappedAndUncopied) {
  const int line = AddLine(1, 1, 5, 2);
  const int text = AddText(2, 2, 0, "T");
  const int baseline = child_->AddBaselineDim(0, 1, DimGeometry{{1, 2, 3, 4, 5, 6}}, "", "", "",
                                              1);
  const int mirrorLine = AddLine(0, 0, 10, 10);
  for (int i : {line, text, baseline}) Trap(i);
  const tgDrawBase baselineBefore = el(baseline);

  MirrorIn(mirrorLine);  // in place
  EXPECT_NEAR(el(line).Line.X1, 1, 1e-12);
  EXPECT_NEAR(el(line).Line.X2, 2, 1e-12);
  EXPECT_NEAR(el(line).Line.Y2, 5, 1e-12);
  EXPECT_EQ(el(text).Text.X, 2);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(el(baseline).D[k], baselineBefore.D[k]);
  EXPECT_EQ(UndoEntries(), 1);  // only the line changed

  SetCopySwitch(true);
  MirrorIn(mirrorLine);
  ASSERT_EQ(Count(), 5);
  EXPECT_EQ(el(4).Kind, EK_LINE);
  EXPECT_NEAR(el(4).Line.X2, 5, 1e-12);  // reflected back
  EXPECT_EQ(el(4).Trapped, 1);
  EXPECT_EQ(el(line).Trapped, 0);
  EXPECT_EQ(el(text).Trapped, 1);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(el(baseline).D[k], baselineBefore.D[k]);
}

TEST_F(MirrorTest, TrappedMirrorLineMapsOntoItself) {
  const int line = AddLine(0, 1, 10, 6);
  Trap(line);
  SetCopySwitch(true);
  MirrorIn(line);
  ASSERT_EQ(Count(), 2);
  EXPECT_NEAR(el(1).Line.X1, 0, 1e-9);
  EXPECT_NEAR(el(1).Line.Y1, 1, 1e-9);
  EXPECT_NEAR(el(1).Line.X2, 10, 1e-9);
  EXPECT_NEAR(el(1).Line.Y2, 6, 1e-9);
}

TEST_F(MirrorTest, OnlyPicksAreTakenAndEmptySetRestarts) {
  const int line = AddLine(0, 0, 10, 0);
  Start(7130);
  EXPECT_EQ(Prompt(), "トラップ要素がありません。先に要素をトラップして下さい");
  Trap(line);
  Start(7130);
  el(line).Trapped = 0;  // gone before the commit
  EXPECT_EQ(Prompt(), "反転基準直線を選択して下さい");
  const int beeps = Beeps();
  Click(3, 3);
  EXPECT_EQ(Beeps(), beeps + 1);
  EXPECT_EQ(Prompt(), "反転基準直線を選択して下さい");
  Pick(line, 1, 0);
  EXPECT_EQ(LastMessage(), "トラップ要素がありません。");
  EXPECT_EQ(UndoEntries(), 0);
}

}  // namespace
}  // namespace qz::testing
