// Single-line texts laid out as multi-line texts: under- and overline
// switches in a plain text.
#include "cadlib/ci_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cadlib/ci_styles.h"

namespace cadlib {
namespace {

TEST(TextAsMText, UnderAndOverlineSwitchesMakeAMultiLineText) {
  struct Case {
    const char* text;
    const char* contents;  // null: stays a plain text
  };
  const Case cases[] = {
      {"plain", nullptr},
      {"100%", nullptr},
      {"%%d and %%p", nullptr},
      {"%%uAB%%u CD", "\\LAB\\l CD"},
      {"x %%Uy", "x \\Ly"},
      {"%%u1%%U2%%u3", "\\L1\\l2\\L3"},
      {"%%oTop%%O %%uUnder", "\\OTop\\o \\LUnder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TciDXFText t;
    t.Text = c.text;
    t.Height = 2.5;
    EXPECT_EQ(TciDXFText::NeedsMText(t.Text), c.contents != nullptr);
    const auto m = t.ToMText(t.Text);
    if (!c.contents) {
      EXPECT_EQ(m, nullptr);
      continue;
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Text, c.contents);
    EXPECT_EQ(m->Attach, 10);
    EXPECT_DOUBLE_EQ(m->Height, 2.5);
  }
}

TEST(TextAsMText, PlacementAndLooksCarryOver) {
  // A style no table owns: its last holder (the text) frees it.
  auto* style = new TciDXFStyle;
  style->SetName("NARROW");
  style->WidthFactor = 0.8;
  TciDXFText t;
  t.SetStyle(style);
  t.Text = "%%uX";
  t.Point = {1, 2, 0};
  t.Rotation = 30;
  t.Generation = 6;  // backward and upside down: half a turn
  t.XScale = 0.5;
  t.Oblique = 15;
  t.SetColorCAD(MakeColorCAD(acIndexColor, 3));
  auto m = t.ToMText(t.Text);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->StyleName, "NARROW");
  EXPECT_DOUBLE_EQ(m->Rotation, 210);
  EXPECT_EQ(m->Text, "\\W0.5;\\Q15;\\LX");
  EXPECT_EQ(m->GetColorCAD().Color, 3u);
  EXPECT_DOUBLE_EQ(m->Point.X, 1);
  EXPECT_DOUBLE_EQ(m->Point.Y, 2);
  // The style's own width factor needs no code.
  t.XScale = 0.8;
  t.Oblique = 0;
  EXPECT_EQ(t.ToMText(t.Text)->Text, "\\LX");
  // In a plane of its own the point is carried into world coordinates.
  t.SetExtrusion({0, 0, -1});
  EXPECT_DOUBLE_EQ(t.ToMText(t.Text)->Point.X, -1);
  t.SetStyle(nullptr);
}

TEST(TextAsMText, AttachmentTenPutsThePointHalfAHeightBelowTheMiddle) {
  // One line, measured without fonts: a third of the height below the
  // base line, so the block is 4/3 high and its middle 2/3 below its top;
  // the point lies half a height lower, and the base line 1/6 above it.
  TciDXFText t;
  t.Text = "%%uAB%%u";
  t.Height = 3;
  t.Measure(TciMTextFormat{}, EstimateRunMetrics);
  ASSERT_TRUE(t.IsMeasured());
  auto m = t.ToMText(t.Text);
  TciMTextFormat base;
  base.Height = 3;
  m->Layout(base, EstimateRunMetrics);
  ASSERT_EQ(m->GetLayout().Runs.size(), 1u);
  const TciMTextPlacedRun& r = m->GetLayout().Runs[0];
  EXPECT_EQ(r.Text, "AB");
  EXPECT_NEAR(r.Y, 3.0 / 6, 1e-9);
  EXPECT_NEAR(r.X, 0, 1e-9);
  EXPECT_TRUE(r.Format.Style & mvBit(fmUnderline));
  // The text's box is the multi-line text's.
  const TFRect box = t.GetBox(), inner = m->GetBox();
  EXPECT_DOUBLE_EQ(box.Bottom, inner.Bottom);
  EXPECT_DOUBLE_EQ(box.Top, inner.Top);
  EXPECT_NEAR(box.Bottom, 0.5 - 1, 1e-9);
}

}  // namespace
}  // namespace cadlib
