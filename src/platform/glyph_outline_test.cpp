#include "platform/glyph_outline.h"

#include <gtest/gtest.h>

#include "platform/font_map.h"
#include "platform/text_cp932.h"

namespace platform {
namespace {

int CountPieces(const GlyphOutline& g, OutlinePieceKind kind) {
  int n = 0;
  for (const auto& c : g.contours)
    for (const auto& p : c.pieces) n += p.kind == kind;
  return n;
}

void ExpectClosed(const GlyphOutline& g) {
  ASSERT_TRUE(g.found);
  ASSERT_FALSE(g.contours.empty());
  for (size_t i = 0; i < g.contours.size(); ++i) EXPECT_TRUE(g.contours[i].Closed()) << "contour " << i;
}

TEST(GlyphOutline, TrueTypeGlyphsAreClosedQuadraticContours) {
  std::string error;
  auto font = OutlineFont::OpenByName("Times New Roman", &error);
  ASSERT_TRUE(font) << error;
  EXPECT_FALSE(font->IsCff());
  const GlyphOutline a = font->Outline(U'A');
  ExpectClosed(a);
  EXPECT_EQ(CountPieces(a, OutlinePieceKind::Cubic), 0);
  EXPECT_GT(a.advance, 0);
  EXPECT_GT(a.y_max, a.y_min);
  const GlyphOutline o = font->Outline(U'O');
  ExpectClosed(o);
  EXPECT_EQ(o.contours.size(), 2u);  // outer and inner ring
  EXPECT_GT(CountPieces(o, OutlinePieceKind::Quadratic), 4);
}

TEST(GlyphOutline, CffGlyphsAreClosedCubicContours) {
  const ResolvedFont r = ResolveFontName("FreeSerif");
  if (!r.found || r.family != "FreeSerif") GTEST_SKIP() << "FreeSerif (fonts-freefont-otf) is not installed";
  std::string error;
  auto font = OutlineFont::Open(r.file, r.face_index, &error);
  ASSERT_TRUE(font) << error;
  EXPECT_TRUE(font->IsCff());
  for (char32_t code : {U'A', U'O', U'g'}) {
    const GlyphOutline g = font->Outline(code);
    ExpectClosed(g);
    EXPECT_EQ(CountPieces(g, OutlinePieceKind::Quadratic), 0);
  }
  EXPECT_GT(CountPieces(font->Outline(U'O'), OutlinePieceKind::Cubic), 3);
}

TEST(GlyphOutline, JapaneseGlyphAndScaling) {
  std::string error;
  auto font = OutlineFont::OpenByName(Jp("ＭＳ 明朝"), &error);
  ASSERT_TRUE(font) << error;
  const GlyphOutline units = font->Outline(U'漢');
  ExpectClosed(units);
  const double em = 1024;
  const GlyphOutline scaled = font->Outline(U'漢', em);
  const double k = em / font->UnitsPerEm();
  ASSERT_EQ(scaled.contours.size(), units.contours.size());
  EXPECT_DOUBLE_EQ(scaled.contours[0].start.x, units.contours[0].start.x * k);
  EXPECT_DOUBLE_EQ(scaled.contours[0].pieces.back().to.y, units.contours[0].pieces.back().to.y * k);
  EXPECT_DOUBLE_EQ(scaled.advance, units.advance * k);
  EXPECT_DOUBLE_EQ(scaled.y_max, units.y_max * k);
  EXPECT_GT(font->CellAscent(), 0);
  EXPECT_GT(font->CellDescent(), 0);
}

TEST(GlyphOutline, BlankAndMissingCharacters) {
  auto font = OutlineFont::OpenByName("Arial");
  ASSERT_TRUE(font);
  const GlyphOutline space = font->Outline(U' ');
  EXPECT_TRUE(space.found);
  EXPECT_TRUE(space.contours.empty());
  EXPECT_GT(space.advance, 0);
  const GlyphOutline missing = font->Outline(U'\U0010FFFD');
  EXPECT_FALSE(missing.found);
  EXPECT_TRUE(missing.contours.empty());
  EXPECT_EQ(font->Panose()[0], 2) << "a text face (PANOSE family kind 2)";
}

TEST(GlyphOutline, UnreadableFontFileIsRefused) {
  std::string error;
  EXPECT_EQ(OutlineFont::Open("/nonexistent/font.ttf", 0, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(OutlineFont::Open(QZ_SOURCE_DIR "/CMakeLists.txt", 0, &error), nullptr);
}

}  // namespace
}  // namespace platform
