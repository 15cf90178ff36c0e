// TrueType text to strokes: the flattening of outline pieces on outlines
// made here, and whole texts in DejaVu Sans (installed by
// scripts/install-deps): pitch, factors, blanks and missing characters.
#include "files/cadpanel/panel_text_strokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "files/cadpanel/cad_panel.h"
#include "platform/font_map.h"
#include "platform/glyph_outline.h"

namespace qz {
namespace {

using platform::OutlinePieceKind;

platform::GlyphOutline Square(bool closed) {
  platform::GlyphOutline g;
  g.found = true;
  platform::OutlineContour c;
  c.start = {0, 0};
  c.pieces.push_back({OutlinePieceKind::Line, {}, {}, {10, 0}});
  c.pieces.push_back({OutlinePieceKind::Line, {}, {}, {10, 0}});  // repeats its start: no stroke
  c.pieces.push_back({OutlinePieceKind::Line, {}, {}, {10, 10}});
  c.pieces.push_back({OutlinePieceKind::Line, {}, {}, {0, 10}});
  if (closed) c.pieces.push_back({OutlinePieceKind::Line, {}, {}, {0, 0}});
  g.contours.push_back(c);
  return g;
}

TEST(TextToStrokes, ContoursCloseOnceAndEqualPointsGiveNoStroke) {
  for (bool closed : {true, false}) {
    const TStrokeCollection s = OutlineToStrokes(Square(closed), 5);
    ASSERT_EQ(s.Count(), 4) << closed;
    EXPECT_EQ(s.Items[3].X1, 0);
    EXPECT_EQ(s.Items[3].Y1, 10);
    EXPECT_EQ(s.Items[3].X2, 0);
    EXPECT_EQ(s.Items[3].Y2, 0);
    const TStrokeRect r = s.BoundingRect();
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Right, 10);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Bottom, 10);
  }
  const TStrokeRect none = TStrokeCollection{}.BoundingRect();
  EXPECT_EQ(none.Left + none.Right + none.Top + none.Bottom, 0);
}

TEST(TextToStrokes, CurvePiecesBecomePrecisionChordsRoundedTiesToEven) {
  platform::GlyphOutline g;
  g.found = true;
  platform::OutlineContour c;
  c.start = {0, 0};
  c.pieces.push_back({OutlinePieceKind::Quadratic, {50, 100}, {}, {100, 0}});
  c.pieces.push_back({OutlinePieceKind::Cubic, {60, -40}, {40, -40}, {0, 0}});
  g.contours.push_back(c);
  for (int precision : {1, 5, 10}) {
    const TStrokeCollection s = OutlineToStrokes(g, precision);
    EXPECT_EQ(s.Count(), 2 * precision) << precision;
    EXPECT_EQ(s.Items[static_cast<std::size_t>(precision - 1)].X2, 100) << "the piece ends at its end point";
  }
  // Precision 4: B(0.25) = (25, 37.5) -> (25, 38); B(0.5) = (50, 50).
  const TStrokeCollection s = OutlineToStrokes(g, 4);
  EXPECT_EQ(s.Items[0].X2, 25);
  EXPECT_EQ(s.Items[0].Y2, 38);
  EXPECT_EQ(s.Items[1].Y2, 50);
  // Ties go to the even integer: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
  platform::GlyphOutline ties;
  ties.contours.push_back({{0.5, 1.5}, {{OutlinePieceKind::Line, {}, {}, {2.5, -0.5}}}});
  const TStrokeCollection t = OutlineToStrokes(ties, 5);
  ASSERT_GE(t.Count(), 1);
  EXPECT_EQ(t.Items[0].X1, 0);
  EXPECT_EQ(t.Items[0].Y1, 2);
  EXPECT_EQ(t.Items[0].X2, 2);
  EXPECT_EQ(t.Items[0].Y2, 0);
}

TEST(TextToStrokes, SettersIgnoreValuesOutsideTheirRanges) {
  TPanelTrueType tt;
  EXPECT_EQ(tt.Precision(), 5);
  EXPECT_EQ(tt.TTInterval(), 120);
  tt.SetPrecision(1);
  tt.SetPrecision(11);
  EXPECT_EQ(tt.Precision(), 1);
  tt.SetTTInterval(49);
  tt.SetTTXfac(151);
  tt.SetTTYfac(50);
  EXPECT_EQ(tt.TTInterval(), 120);
  EXPECT_EQ(tt.TTXfac(), 100);
  EXPECT_EQ(tt.TTYfac(), 50);
}

class DejaVuText : public ::testing::Test {
 protected:
  void SetUp() override {
    if (platform::ResolveFontName("DejaVu Sans").family != "DejaVu Sans")
      GTEST_SKIP() << "DejaVu Sans (fonts-dejavu-core, scripts/install-deps) is not installed";
    tt.TTFont.Name = "DejaVu Sans";
    font = platform::OutlineFont::OpenByName("DejaVu Sans");
    ASSERT_TRUE(font);
  }
  int StrokesOf(char32_t c) { return GlyphToStrokes(*font, c, tt.Precision())->Count(); }
  double WidthOf(char32_t c) {
    const TStrokeRect r = GlyphToStrokes(*font, c, tt.Precision())->BoundingRect();
    return (r.Right - r.Left) / 10.0;
  }
  TPanelTrueType tt;
  std::unique_ptr<platform::OutlineFont> font;
};

TEST_F(DejaVuText, NextCharacterStartsOneOutlineWidthOnAndFactorsScale) {
  tt.SetTTInterval(100);
  TCADPanel p;
  EXPECT_EQ(TextToStrokes(p, tt, u"HH"), 2);
  const int n = StrokesOf(U'H');
  ASSERT_EQ(p.GetEntityCount(), 2 * n);
  for (int i = 0; i < n; ++i) {
    double a[4], b[4];
    p.GetLine(i, a[0], a[1], a[2], a[3]);
    p.GetLine(i + n, b[0], b[1], b[2], b[3]);
    EXPECT_NEAR(b[0] - a[0], WidthOf(U'H'), 1e-9);
    EXPECT_DOUBLE_EQ(b[1], a[1]);
  }
  // TTYfac 50 halves every y and leaves x as it was.
  TPanelTrueType half = tt;
  half.SetTTYfac(50);
  TCADPanel q;
  TextToStrokes(q, half, u"H");
  for (int i = 0; i < n; ++i) {
    double a[4], b[4];
    p.GetLine(i, a[0], a[1], a[2], a[3]);
    q.GetLine(i, b[0], b[1], b[2], b[3]);
    EXPECT_DOUBLE_EQ(b[0], a[0]);
    EXPECT_DOUBLE_EQ(b[1], a[1] / 2);
  }
}

TEST_F(DejaVuText, BlanksAdvanceByTheirAdvanceWidthAndAMissingCharacterEndsTheText) {
  TCADPanel p;
  // A text that starts with a blank and has one in the middle converts whole.
  EXPECT_EQ(TextToStrokes(p, tt, u" AB CD"), 6);
  EXPECT_EQ(p.GetEntityCount(), StrokesOf(U'A') + StrokesOf(U'B') + StrokesOf(U'C') + StrokesOf(U'D'));
  const double space = 1.2 * std::nearbyint(font->Outline(U' ', kGlyphEm).advance) / 10.0;
  auto firstX = [&](char32_t c) { return GlyphToStrokes(*font, c, 5)->Items[0].X1 / 10.0; };
  double x0, y0, x1, y1;
  p.GetLine(0, x0, y0, x1, y1);
  EXPECT_NEAR(x0, space + firstX(U'A'), 1e-9) << "the A starts after the blank";
  p.GetLine(StrokesOf(U'A') + StrokesOf(U'B'), x0, y0, x1, y1);
  EXPECT_NEAR(x0, 2 * space + 1.2 * (WidthOf(U'A') + WidthOf(U'B')) + firstX(U'C'), 1e-9);

  // DejaVu Sans has no kanji: the text ends before it, what came first stays.
  TCADPanel q;
  EXPECT_EQ(TextToStrokes(q, tt, u"A\u6F22B"), 1);
  EXPECT_EQ(q.GetEntityCount(), StrokesOf(U'A'));
  TCADPanel none;
  EXPECT_EQ(TextToStrokes(none, tt, u"\u6F22"), 0);
  EXPECT_EQ(none.GetEntityCount(), 0);
}

}  // namespace
}  // namespace qz
