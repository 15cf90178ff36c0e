// The stroke font: glyph indices, the glyph format on a tiny table made
// here, the line and arc layouts, and the built-in table made from KST32B
// (its characters inside the cell, and the generator giving the same bytes
// every time it runs).
#include "commands/tools/stroke_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "files/cadpanel/cad_panel.h"
#include "platform/binary_stream.h"
#include "platform/text_cp932.h"
#include "stroke_font_make.h"

namespace qz {
namespace {

// A table with one glyph, "Ａ" (0x8260): move to (5, 17), stroke to (43, 94)
// and (81, 17), move to (18, 43), stroke to (68, 43).
struct TinyFont {
  std::vector<std::uint32_t> offsets = std::vector<std::uint32_t>(kStrokeFontIndexCount, 0);
  std::vector<std::uint8_t> glyphs = {0x80, 0xC0, 5, 17 | 0x80, 43, 94, 81, 17, 18, 43 | 0x80, 68 | 0x80, 43};
  StrokeFontTable table;
  TinyFont() {
    offsets[static_cast<std::size_t>(StrokeGlyphIndex(0x8260))] = 2;
    table = {offsets.data(), glyphs.data(), glyphs.size()};
  }
};

struct Line {
  double x1, y1, x2, y2;
};
std::vector<Line> Lines(const TCADPanel& p) {
  std::vector<Line> out;
  for (int i = 0; i < p.GetEntityCount(); ++i) {
    Line l{};
    EXPECT_TRUE(p.GetLine(i, l.x1, l.y1, l.x2, l.y2));
    out.push_back(l);
  }
  return out;
}

TEST(StrokeFont, GlyphIndexArithmetic) {
  EXPECT_EQ(StrokeGlyphIndex(0x8140), 1);
  EXPECT_EQ(StrokeGlyphIndex(0xEA9E), 10591);
  EXPECT_EQ(StrokeGlyphIndex(0x9FFC), 0x9FFC - 0x813F);
  EXPECT_EQ(StrokeGlyphIndex(0xE040), 0xA040 - 0x813F) << "codes above 0xA000 are lowered by 0x4000";
  EXPECT_EQ(StrokeGlyphIndex(0xA000), 0xA000 - 0x813F);
  for (int c : {0x8140, 0x889E, 0x889F, 0x9872, 0x989F, 0x9FFC, 0xE040, 0xEA9E, 0x8180})
    EXPECT_TRUE(StrokeCodeDrawable(c)) << std::hex << c;
  for (int c : {0x813F, 0x817F, 0x81FD, 0x9873, 0x989E, 0xA040, 0xEA9F, 0xF040, 0x41})
    EXPECT_FALSE(StrokeCodeDrawable(c)) << std::hex << c;
}

TEST(StrokeFont, GlyphPointsReadTheLastAndMoveBits) {
  TinyFont f;
  const std::vector<StrokePoint> a = StrokeGlyphPoints(f.table, StrokeGlyphIndex(0x8260));
  ASSERT_EQ(a.size(), 5u);
  const StrokePoint want[] = {{5, 17, true}, {43, 94, false}, {81, 17, false}, {18, 43, true}, {68, 43, false}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(a[i].X, want[i].X);
    EXPECT_EQ(a[i].Y, want[i].Y);
    EXPECT_EQ(a[i].Move, want[i].Move);
  }
  const std::vector<StrokePoint> none = StrokeGlyphPoints(f.table, StrokeGlyphIndex(0x8261));
  ASSERT_EQ(none.size(), 1u) << "an index without a glyph points at the empty glyph";
  EXPECT_TRUE(none[0].Move);
  EXPECT_TRUE(StrokeGlyphPoints(f.table, 10592).empty());
  EXPECT_TRUE(StrokeGlyphPoints(f.table, -1).empty());
}

TEST(StrokeFont, LineLayoutPutsEachCellOnePitchOnAndDrawsHalfWidthLettersFullWidth) {
  TinyFont f;
  TCADPanel p;
  // "A" is drawn with the glyph of "Ａ"; the second "A" starts at (3.2, 0).
  LayoutStrokeTextOnLine(p, f.table, "AA", {3.2, 3.2, 0}, 0, 3.2);
  const std::vector<Line> l = Lines(p);
  ASSERT_EQ(l.size(), 6u);
  EXPECT_NEAR(l[0].x1, 0.05 * 3.2, 1e-12);
  EXPECT_NEAR(l[0].y1, 0.17 * 3.2, 1e-12);
  EXPECT_NEAR(l[0].x2, 0.43 * 3.2, 1e-12);
  EXPECT_NEAR(l[0].y2, 0.94 * 3.2, 1e-12);
  EXPECT_NEAR(l[3].x1, 3.2 + 0.05 * 3.2, 1e-12);
  EXPECT_NEAR(l[3].y1, 0.17 * 3.2, 1e-12);
  EXPECT_NEAR(l[5].x2, 3.2 + 0.68 * 3.2, 1e-12);

  // Along 90 degrees the text climbs; a cell of 10 x 20.
  TCADPanel up;
  LayoutStrokeTextOnLine(up, f.table, "\x82\x60", {10, 20, 0}, 90, 5);
  const std::vector<Line> u = Lines(up);
  ASSERT_EQ(u.size(), 3u);
  EXPECT_NEAR(u[0].x1, -0.17 * 20, 1e-12);
  EXPECT_NEAR(u[0].y1, 0.05 * 10, 1e-12);
}

TEST(StrokeFont, SlantIsItsAbsoluteValueAtMostTenDegrees) {
  TinyFont f;
  for (double slant : {-20.0, 10.0, 45.0}) {
    TCADPanel p;
    LayoutStrokeTextOnLine(p, f.table, "A", {100, 100, slant}, 0, 100);
    const std::vector<Line> l = Lines(p);
    ASSERT_FALSE(l.empty());
    EXPECT_NEAR(l[0].x2, 43 + 94 * std::tan(10 * std::numbers::pi / 180), 1e-9) << slant;
  }
}

TEST(StrokeFont, CodesOutsideTheDrawableRangesKeepTheirCellEmpty) {
  TinyFont f;
  TCADPanel p;
  LayoutStrokeTextOnLine(p, f.table, "\xF0\x40" "A", {3.2, 3.2, 0}, 0, 3.2);
  const std::vector<Line> l = Lines(p);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_NEAR(l[0].x1, 3.2 + 0.05 * 3.2, 1e-12) << "the user-defined code took one pitch";
  TCADPanel dangling;
  LayoutStrokeTextOnLine(dangling, f.table, "\x82", {3.2, 3.2, 0}, 0, 3.2);
  EXPECT_EQ(dangling.GetEntityCount(), 0) << "a lead byte at the end ends the text";
}

TEST(StrokeFont, ArcLayoutPutsTheEndCharactersAtTheEndsOfTheArc) {
  TinyFont f;
  TCADPanel one;
  EXPECT_FALSE(LayoutStrokeTextOnArc(one, f.table, "A", {10, 10, 0}, 32, 0, 180, false));
  EXPECT_EQ(one.GetEntityCount(), 0);
  // The first stroke of each "A" starts 0.05 w along and 0.17 h up from its origin.
  auto origins = [&](bool inner) {
    TCADPanel p;
    EXPECT_TRUE(LayoutStrokeTextOnArc(p, f.table, "AA", {10, 10, 0}, 32, 0, 180, inner));
    const std::vector<Line> l = Lines(p);
    EXPECT_EQ(l.size(), 6u);
    return std::pair{l[0], l[3]};
  };
  const auto [out1, out2] = origins(false);
  // Outward: the first at 180 degrees, top away from the centre (phi = 90).
  EXPECT_NEAR(out1.x1, -32 - 1.7, 1e-9);
  EXPECT_NEAR(out1.y1, 0.5, 1e-9);
  EXPECT_NEAR(out2.x1, 32 + 1.7, 1e-9);
  EXPECT_NEAR(out2.y1, -0.5, 1e-9);
  const auto [in1, in2] = origins(true);
  // Inward: the first at 0 degrees, top to the centre (phi = 90).
  EXPECT_NEAR(in1.x1, 32 - 1.7, 1e-9);
  EXPECT_NEAR(in1.y1, 0.5, 1e-9);
  EXPECT_NEAR(in2.x1, -32 + 1.7, 1e-9);
  EXPECT_NEAR(in2.y1, -0.5, 1e-9);
}

TEST(StrokeFont, BuiltInFontHasEveryCharacterOfAJapaneseTextInsideItsCell) {
  const StrokeFontTable& font = BuiltInStrokeFont();
  ASSERT_GT(font.GlyphBytes, 2u);
  EXPECT_EQ(font.Glyphs[0], 0x80);
  EXPECT_EQ(font.Glyphs[1], 0xC0);
  const std::string text = platform::Jp("ＡＢＣ　あいう　漢字　図面");
  const std::vector<int> codes = StrokeTextCodes(text);
  ASSERT_EQ(codes.size(), 13u);
  for (int code : codes) {
    const std::vector<StrokePoint> pts = StrokeGlyphPoints(font, StrokeGlyphIndex(code));
    ASSERT_FALSE(pts.empty()) << std::hex << code;
    if (code == 0x8140) {
      EXPECT_EQ(pts.size(), 1u) << "the ideographic space draws nothing";
      continue;
    }
    int strokes = 0;
    for (const StrokePoint& p : pts) {
      EXPECT_LE(p.X, 100) << std::hex << code;
      EXPECT_LE(p.Y, 100) << std::hex << code;
      strokes += p.Move ? 0 : 1;
    }
    EXPECT_GE(strokes, 2) << std::hex << code;
    EXPECT_TRUE(pts[0].Move) << "a glyph starts with a move";
  }
  // Every glyph of the table ends inside the stream and inside the cell.
  for (int i = 0; i < kStrokeFontIndexCount; ++i)
    for (const StrokePoint& p : StrokeGlyphPoints(font, i)) ASSERT_TRUE(p.X <= 100 && p.Y <= 100) << i;
}

TEST(StrokeFont, GeneratorGivesTheCommittedTableEveryTime) {
  const std::string shx = QZ_SHARED_TESTDATA "/shx/ezdxf-strokefonts/kst32b.shx";
  if (!std::filesystem::exists(shx)) GTEST_SKIP() << shx << " is missing";
  strokefont::StrokeFontTable a, b;
  std::string error;
  ASSERT_TRUE(strokefont::MakeStrokeFont(shx, a, &error)) << error;
  ASSERT_TRUE(strokefont::MakeStrokeFont(shx, b, &error)) << error;
  const std::string first = strokefont::StrokeFontSource(a);
  EXPECT_EQ(first, strokefont::StrokeFontSource(b));
  std::string committed;
  ASSERT_TRUE(platform::LoadFileBytes(QZ_SOURCE_DIR "/data/StrokeFont/stroke_font_data.cpp", committed));
  EXPECT_TRUE(first == committed) << "data/StrokeFont/stroke_font_data.cpp differs from what the generator makes";
  // And the program's table is that one.
  ASSERT_EQ(a.glyphs.size(), BuiltInStrokeFont().GlyphBytes);
  for (int i = 0; i < kStrokeFontIndexCount; ++i) ASSERT_EQ(a.offsets[i], BuiltInStrokeFont().Offsets[i]);
  EXPECT_GT(a.filled, 6000);
  EXPECT_FALSE(strokefont::MakeStrokeFont(QZ_SOURCE_DIR "/README.md", a, &error));
}

}  // namespace
}  // namespace qz
