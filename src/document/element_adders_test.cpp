#include <gtest/gtest.h>

#include <cmath>

#include "document/document_test_fixture.h"
#include "document/geometry.h"
#include "platform/text_cp932.h"

namespace qz {
namespace {

using ElementAdders = DocumentTest;

TEST_F(ElementAdders, LinesShorterThanAThousandthAreRefused) {
  EXPECT_EQ(doc().AddLine(1, 0, 1, 0, 0, 0.0009, 0, 1), -1);
  EXPECT_EQ(doc().ElementCount, 0);
  EXPECT_TRUE(drawn.empty());
  const int i = doc().AddLine(1, 2, 3, 0, 0, 0.0011, 0, 1);
  ASSERT_EQ(i, 0);
  EXPECT_EQ(el(i).Kind, EK_LINE);
  EXPECT_EQ(el(i).Color, 1);
  EXPECT_EQ(el(i).LineType, 2);
  EXPECT_EQ(el(i).Width, 3);
  EXPECT_EQ(el(i).Line.X2, 0.0011);
  EXPECT_EQ(el(i).Str1, -1);
  EXPECT_EQ(el(i).Shown, 1);
  EXPECT_EQ(drawn, std::vector<int>{0});
}

TEST_F(ElementAdders, HeaderNamesTheCurrentPageAndLayer) {
  doc().AddPage("");
  doc().CurrentPage = 1;
  doc().AddLayer("");
  doc().CurrentLayer = 1;
  const int i = doc().AddCircle(4, 1, 2, 1, 2, 3, 0);
  EXPECT_EQ(el(i).Page, 1);
  EXPECT_EQ(el(i).Layer, 1);
  EXPECT_EQ(el(i).Group, 0);
  EXPECT_EQ(el(i).Arc.StartAngle, 0.0);
  EXPECT_EQ(el(i).Arc.EndAngle, kTwoPi);
}

TEST_F(ElementAdders, WithoutTheDrawFlagNothingIsDrawnAndShownIsNotWritten) {
  draw_result = true;
  const int i = doc().AddPoint(0, 1, 2, 0);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(el(i).Shown, 0);
  draw_result = false;
  const int j = doc().AddPoint(0, 1, 2, 1);
  EXPECT_EQ(el(j).Shown, 0);
  EXPECT_EQ(el(j).LineType, 0);
  EXPECT_EQ(el(j).Width, 1);
}

TEST_F(ElementAdders, ArcAnglesAreNormalised) {
  const int i = doc().AddArc(0, 0, 1, 0, 0, 5, DegToRad(350), DegToRad(10), 0);
  EXPECT_LT(el(i).Arc.StartAngle, el(i).Arc.EndAngle);
  EXPECT_NEAR(el(i).Arc.StartAngle, DegToRad(-10), 1e-12);
}

TEST_F(ElementAdders, TextBlankRules) {
  const std::string full = "\x81\x40";
  struct Case {
    const char* name;
    std::string text;
    bool added;
  } cases[] = {
      {"empty", "", false},
      {"one_blank", " ", false},
      {"three_blanks", "   ", false},
      {"five_blanks", "     ", false},
      {"six_blanks", "      ", true},
      {"one_full_width_blank", full, false},
      {"five_full_width_blanks", full + full + full + full + full, false},
      {"six_full_width_blanks", full + full + full + full + full + full, true},
      {"mixed_blanks", " " + full, true},
      {"text", "A", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(doc().AddText(12, 0, 0, 0, 3.5, c.text, "", 0, 0) >= 0, c.added) << c.name;
    EXPECT_EQ(doc().AddMultiText(12, 0, 0, 0, 3.5, c.text, "", 0, 0, 0) >= 0, c.added) << c.name;
  }
}

TEST_F(ElementAdders, TextKeepsTheFontOnlyWhenAnotherThanTheStandardIsChosen) {
  config_->FontCombo = "MS Gothic";
  main_->FontComboBoxValue = "MS Gothic";
  int i = doc().AddText(12, 1, 2, 0.5, 3.5, "abc", "Other", 1, 0);
  EXPECT_EQ(el(i).Str2, -1);
  EXPECT_EQ(doc().ElementString(el(i).Str1), "abc");
  EXPECT_EQ(el(i).Width, 0);
  EXPECT_EQ(el(i).Text.Slant, 1);
  main_->FontComboBoxValue = "MS Mincho";
  i = doc().AddText(12, 1, 2, 0.5, 3.5, "abc", "MS Mincho", 0, 0);
  EXPECT_EQ(doc().ElementString(el(i).Str2), "MS Mincho");
  EXPECT_EQ(el(i).Str3, -1);
}

TEST_F(ElementAdders, MultiTextCountsLinesAndTheLongestLine) {
  int i = doc().AddMultiText(12, 0, 0, 0, 2.5, "ab\r\ncde", "", 1, 1, 0);
  EXPECT_EQ(el(i).MultiText.LineCount, 2);
  EXPECT_EQ(el(i).MultiText.LongestLine, 3);
  EXPECT_EQ(el(i).MultiText.Size, 2.5);
  EXPECT_EQ(el(i).MultiText.SizeAtCreation, 2.5);
  EXPECT_EQ(el(i).MultiText.Align, 1);
  i = doc().AddMultiText(12, 0, 0, 0, 2.5, "abcd\rx\ny", "", 0, 0, 0);
  EXPECT_EQ(el(i).MultiText.LineCount, 3);
  EXPECT_EQ(el(i).MultiText.LongestLine, 4);
}

TEST_F(ElementAdders, LinearDimensionFlagBytes) {
  DimGeometry g;
  for (int k = 0; k < 7; ++k) g.Values[k] = k + 0.5;
  const std::uint8_t flags[8] = {0, 9, 9, 1, 0, 1, 0x55, 0x55};
  std::copy(flags, flags + 8, g.Flags);
  const int i = doc().AddLinearDim(3, 2, g, "10", "", "+0.1", 0);
  const auto image = ElementImage(el(i));
  EXPECT_EQ(image[91], 1);
  EXPECT_EQ(image[92], 0);
  EXPECT_EQ(image[93], 1);
  EXPECT_EQ(image[94], 0) << "flags the kind does not use are not copied";
  EXPECT_EQ(el(i).LinearDim.Direction, 6.5);
  EXPECT_EQ(el(i).LineType, 0);
  EXPECT_EQ(doc().ElementString(el(i).Str1), "10");
  EXPECT_EQ(el(i).Str2, -1);
  EXPECT_EQ(doc().ElementString(el(i).Str3), "+0.1");
}

TEST_F(ElementAdders, DimensionKindsPlaceDoublesAndFlagsByKind) {
  struct Case {
    const char* name;
    int kind;
    int doubles;
    int flags;
    int (TMDIChild::*add)(int, int, const DimGeometry&, std::string_view, std::string_view,
                          std::string_view, std::uint8_t);
  } cases[] = {
      {"diameter", EK_DIM_DIAMETER, 5, 3, &TMDIChild::AddDiameterDim},
      {"leader", EK_DIM_LEADER, 5, 3, &TMDIChild::AddLeaderDim},
      {"radius", EK_DIM_RADIUS, 6, 3, &TMDIChild::AddRadiusDim},
      {"chamfer", EK_DIM_CHAMFER, 6, 2, &TMDIChild::AddChamferDim},
      {"angle", EK_DIM_ANGLE, 8, 5, &TMDIChild::AddAngleDim},
      {"baseline", EK_DIM_BASELINE, 6, 1, &TMDIChild::AddBaselineDim},
      {"running", EK_DIM_RUNNING, 6, 1, &TMDIChild::AddRunningDim},
  };
  DimGeometry g;
  for (int k = 0; k < 8; ++k) {
    g.Values[k] = 100 + k;
    g.Flags[k] = static_cast<std::uint8_t>(1 + k);
  }
  for (const auto& c : cases) {
    const int i = (doc().*c.add)(3, 1, g, "t", "", "", 0);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(el(i).Kind, c.kind) << c.name;
    const auto image = ElementImage(el(i));
    EXPECT_EQ(el(i).D[c.doubles - 1], 100 + c.doubles - 1) << c.name;
    for (int k = 0; k < c.flags; ++k) EXPECT_EQ(image[32 + 8 * c.doubles + k], 1 + k) << c.name;
    const int past = 32 + 8 * c.doubles + c.flags;
    if (past < 104) {
      EXPECT_EQ(image[past], 0) << c.name;
    }
  }
}

TEST_F(ElementAdders, CoordinateDimensionKeepsItsLabelsInStrings2And3) {
  DimGeometry g;
  g.Flags[0] = 4;
  g.Flags[1] = 1;
  const int i = doc().AddCoordinateDim(3, 1, g, "Y10", "X20", 0);
  EXPECT_EQ(el(i).Str1, -1);
  EXPECT_EQ(doc().ElementString(el(i).Str2), "Y10");
  EXPECT_EQ(doc().ElementString(el(i).Str3), "X20");
  EXPECT_EQ(el(i).CoordinateDim.Arrow, 4);
  EXPECT_EQ(el(i).CoordinateDim.Slant, 1);
}

TEST_F(ElementAdders, SymbolWithAnEmptyNameIsStillAdded) {
  const int i = doc().AddSymbol(1, 2, 0.5, 2, "", 0);
  ASSERT_GE(i, 0);
  EXPECT_EQ(el(i).Str1, -1);
  EXPECT_EQ(el(i).Color, 0);
  EXPECT_EQ(el(i).Width, 0);
  EXPECT_EQ(el(i).Symbol.Scale, 2);
}

TEST_F(ElementAdders, CurveCountsOutsideTheBlockAreRefused) {
  tgDPoint points[101];
  for (int k = 0; k < 101; ++k) points[k] = {double(k), double(-k)};
  EXPECT_EQ(doc().AddCurve(0, 0, 1, points, 0, 0, 0), -1);
  EXPECT_EQ(doc().AddCurve(0, 0, 1, points, 101, 0, 0), -1);
  EXPECT_EQ(doc().AddCurve(0, 0, 1, points, -5, 0, 0), -1);
  EXPECT_EQ(doc().AddCurve(0, 0, 1, nullptr, 3, 0, 0), -1);
  EXPECT_TRUE(doc().CurveBlocks.empty());
  EXPECT_EQ(doc().ElementCount, 0);
  const int i = doc().AddCurve(0, 0, 1, points, 100, 1, 0);
  ASSERT_GE(i, 0);
  EXPECT_EQ(el(i).Curve.Block, 0);
  EXPECT_EQ(el(i).Curve.Count, 100);
  EXPECT_EQ(el(i).Curve.Closed, 1);
  EXPECT_EQ(doc().CurveBlocks[0].p[99].y, -99.0);
}

TEST_F(ElementAdders, HatchKeepsItsSegmentsInANewList) {
  const tgP2Array segments = {{0, 0, 1, 1}, {2, 2, 3, 3}};
  doc().AddHatch(0, 0, 1, segments, 0);
  const int i = doc().AddHatch(0, 0, 1, segments, 0);
  EXPECT_EQ(el(i).Hatch.Block, 1);
  EXPECT_EQ(el(i).Hatch.Count, 2);
  EXPECT_EQ(doc().HatchBlocks[1][1].x2, 3.0);
}

TEST_F(ElementAdders, AnnotationsMarksAndImages) {
  int i = doc().AddLeaderText(12, 1, {1, 2, 3, 4}, "note", 5, 1, 0);
  EXPECT_EQ(el(i).LeaderText.V[3], 4);
  EXPECT_EQ(el(i).LeaderText.Arrow, 5);
  EXPECT_EQ(doc().ElementString(el(i).Str1), "note");

  i = doc().AddArrow2(12, 1, {1, 2, 3, 4, 5, 6}, 7, 0);
  EXPECT_EQ(el(i).Arrow.V[5], 6);
  EXPECT_EQ(el(i).Arrow.Arrow, 7);

  i = doc().AddBalloon(12, 1, {1, 2, 3, 4, 5}, "1", 2, 1, 0);
  EXPECT_EQ(el(i).Balloon.V[4], 5);
  EXPECT_EQ(el(i).Balloon.Arrow, 2);

  doc().Hooks.ToleranceButtonImageIndex = [] { return 23; };
  i = doc().AddGeometricTolerance(12, 1, {1, 2, 3, 4, 5, 6}, "0.1", 2, 0, 0);
  EXPECT_EQ(el(i).GeomTolerance.Symbol, 3);

  i = doc().AddRoughnessMark(9, 1, 4, {1, 2, 3, 4, 5, 6}, 0);
  EXPECT_EQ(el(i).Mark.Factor, 1.0);
  EXPECT_EQ(el(i).Mark.MarkType, 4);
  EXPECT_EQ(el(i).Str1, -1);

  doc().Hooks.FinishMarkTexts = [] { return std::vector<std::string>{"main", "", "hi"}; };
  i = doc().AddFinishMark(9, 1, 2, {1, 2, 3, 4, 5, 6}, 0);
  EXPECT_EQ(doc().ElementString(el(i).Str1), "main");
  EXPECT_EQ(el(i).Str2, -1);
  EXPECT_EQ(doc().ElementString(el(i).Str3), "hi");

  i = doc().AddImage(0, 0, 10, 5, 300, 640, 480, "pic.jpg", 0);
  EXPECT_EQ(el(i).Color, 26);
  EXPECT_EQ(el(i).Width, 1);
  EXPECT_EQ(el(i).Image.HeightPx, 480);
  EXPECT_EQ(doc().ElementString(el(i).Str1), "pic.jpg");

  i = doc().AddEllipse(1, 0, 1, 1, 2, 0.3, 10, 4, 0, kTwoPi, 0);
  EXPECT_EQ(el(i).Ellipse.LengthX, 10);
  EXPECT_EQ(el(i).Ellipse.EndParam, kTwoPi);
}

}  // namespace
}  // namespace qz
