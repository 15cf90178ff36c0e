#include "cadlib/fonts/ci_shx_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include <unistd.h>

#include "platform/binary_stream.h"
#include "platform/code_page.h"
#include "platform/paths.h"
#include "cadlib/fonts/ci_shx_test_support.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

const fs::path kShippedFonts = fs::path(QZ_SOURCE_DIR) / "data/Fonts";


/// A text font (above 10, below 2) or, without descriptor, a shape file.
void WriteFont(const fs::path& file, const std::map<int, std::vector<uint8_t>>& shapes, bool descriptor = true,
               int above = 10) {
  TciSHXFont w("");
  if (descriptor) w.AddNewShapeBytes(0, "t", Bytes({above, 2, 0, 0}));
  for (const auto& [code, bytes] : shapes) w.AddNewShapeBytes(uint16_t(code), "S" + std::to_string(code), bytes);
  ASSERT_TRUE(w.SaveAs(file.string()));
}

/// A big font with one escape range (0x81-0x9F), above 20; an extended one
/// has height 15 and width 14 instead.
void WriteBigFont(const fs::path& file, const std::map<int, std::vector<uint8_t>>& shapes, bool extended = false) {
  std::string out = std::string("AutoCAD-86 bigfont 1.0\r\n\x1a", 25);
  auto w16 = [&](uint32_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
  };
  std::vector<std::pair<int, std::vector<uint8_t>>> recs{
      {0, extended ? Bytes({'b', 0, 15, 0, 0, 14, 0}) : Bytes({'b', 0, 20, 4, 0, 0})}};
  for (const auto& [code, bytes] : shapes) {
    auto d = Bytes({0});
    d.insert(d.end(), bytes.begin(), bytes.end());
    recs.push_back({code, d});
  }
  w16(8);
  w16(uint32_t(recs.size()));
  w16(1);
  w16(0x81);
  w16(0x9F);
  uint32_t offset = uint32_t(out.size() + 8 * recs.size());
  for (const auto& [code, d] : recs) {
    w16(uint32_t(code));
    w16(uint32_t(d.size()));
    w16(offset & 0xFFFF);
    w16(offset >> 16);
    offset += uint32_t(d.size());
  }
  for (const auto& r : recs) out.append(r.second.begin(), r.second.end());
  ASSERT_TRUE(platform::SaveFileBytes(file.string(), out));
}


TEST(CiShxFontList, SearchPathSubstitutionAndMissingFonts) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "fonts");
  WriteFont(dir / "fonts/romans.shx", {{'A', Bytes({0x14, 0})}});
  WriteFont(dir / "fonts/txt.shx", {{'A', Bytes({0x24, 0})}});
  WriteFont(dir / "fonts/simplex.shx", {{'?', Bytes({0x34, 0})}});
  const std::string fonts = (dir / "fonts").string();
  const std::string folder = SHXUpperCase(fonts) + "\\";

  TciSHXFontList list(fonts + ";;" + (dir / "missing").string() + ";", "simplex.shx");
  ASSERT_EQ(list.GetSearchPath().Count(), 1);
  EXPECT_EQ(list.GetSearchPath().Get(0), folder);
  EXPECT_EQ(list.GetDefaultFontPath(), folder + "SIMPLEX.SHX");

  TciTextStyle* romans = list.AddStyle("Standard", "romans", "", false, false, false, 0, 1);
  EXPECT_EQ(romans->Name, "STANDARD");
  EXPECT_EQ(romans->FontPath, folder + "ROMANS.SHX");
  EXPECT_EQ(romans->BigFontIndex, -1);
  EXPECT_TRUE(romans->BigFontPath.empty());
  // The same file through another style and through a folder that does not exist.
  TciTextStyle* again = list.AddStyle("Other", (dir / "nowhere" / "ROMANS.SHX").string(), "", false, false, false, 0, 1);
  EXPECT_EQ(again->FontPath, romans->FontPath);
  EXPECT_EQ(again->FontIndex, romans->FontIndex);

  // Missing fonts fall back to the default font; only .SHX names are recorded, once.
  TciTextStyle* gothic = list.AddStyle("G1", "gothic", "", false, false, false, 0, 1);
  list.AddStyle("G2", "GOTHIC.shx", "", false, false, false, 0, 1);
  TciTextStyle* ttf = list.AddStyle("G3", "gothic.ttf", "", false, false, false, 0, 1);
  EXPECT_EQ(gothic->FontPath, list.GetDefaultFontPath());
  EXPECT_EQ(ttf->FontPath, list.GetDefaultFontPath());
  ASSERT_EQ(list.GetMissedFonts().Count(), 1);
  EXPECT_EQ(list.GetMissedFonts().Get(0), "GOTHIC.SHX");

  // A substitution line replaces the name before the search.
  TciStringList subst;
  subst.Add("ROMANS.SHX=TXT.SHX");
  list.SetSubstFonts(subst);
  TciTextStyle* sub = list.AddStyle("Sub", "romans", "", false, false, false, 0, 1);
  EXPECT_EQ(sub->FontPath, folder + "TXT.SHX");
  EXPECT_NE(sub->FontIndex, romans->FontIndex);
}

TEST(CiShxFontList, ShapeStylesAndFindShape) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  WriteFont(dir / "shapes.shx", {{2, Bytes({0x14, 0})}, {7, Bytes({0x10, 0})}}, false);
  TciSHXFontList list(dir.string(), "simplex.shx");
  list.AddStyle("", "shapes.shx", "", false, false, false, 0, 1);
  list.AddStyle("", "shapes.shx", "", false, false, false, 0, 1);  // listed once
  ASSERT_EQ(list.GetShapeFonts().Count(), 1);
  uint16_t code = 7;
  std::string name, fontName = "unchanged";
  ASSERT_TRUE(FindShape(&list, code, name, fontName));
  EXPECT_EQ(name, "S7");
  EXPECT_EQ(fontName, SHXUpperCase(dir.string()) + "\\SHAPES.SHX");
  name = "s2";
  ASSERT_TRUE(FindShape(&list, code, name, fontName));
  EXPECT_EQ(code, 2);
  code = 99;
  name.clear();
  fontName = "unchanged";
  EXPECT_FALSE(FindShape(&list, code, name, fontName));
  EXPECT_EQ(fontName, "unchanged");
}

// The shipped fonts answer for the names drawings use.
TEST(CiShxFontList, BuiltInSubstitutionsReachTheShippedFonts) {
  TciSHXFontList list(kShippedFonts.string(), "simplex.shx");
  ASSERT_FALSE(list.GetDefaultFontPath().empty()) << "data/Fonts/simplex.shx is missing";
  struct Case {
    const char* font;
    const char* big;
    const char* file;
    const char* bigFile;
  } cases[] = {
      {"Geniso.shx", "", "SIMPLEX.SHX", ""},
      {"Gost", "", "SIMPLEX.SHX", ""},
      {"gdt", "", "CIGDT.SHX", ""},
      {"txt", "extfont2.shx", "SIMPLEX.SHX", "CIBIGFONT.SHX"},
      {"ciShapes.shx", "", "CISHAPES.SHX", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    TciTextStyle* s = list.AddStyle(c.font, c.font, c.big, false, false, false, 0, 1);
    EXPECT_EQ(platform::ExtractFileName(s->FontPath), c.file);
    EXPECT_EQ(platform::ExtractFileName(s->BigFontPath), c.bigFile);
    TciSHXFont* font = list.GetFonts().Font(s->FontIndex);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->GetLoaded());
  }
  // The line-type shape file holds shapes 2-13 and the gdt font its symbols.
  TciTextStyle* shapes = list.AddStyle("", "ciShapes.shx", "", false, false, false, 0, 1);
  TciSHXFont* ci = list.GetFonts().Font(shapes->FontIndex);
  EXPECT_TRUE(ci->GetIsShapeFile());
  for (uint16_t code = 2; code <= 13; ++code) {
    TList pts;
    double x = 0, y = 0, sc = 1;
    EXPECT_TRUE(ci->ProcessSymb(code, x, y, sc, false, false, &pts)) << code;
    EXPECT_GT(pts.Count(), 2) << code;
    FreePoints(pts);
  }
  ASSERT_EQ(list.GetMissedFonts().Count(), 1);
  EXPECT_EQ(list.GetMissedFonts().Get(0), "TXT.SHX");
}

class ShxTextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path();
    // 'A': ink x 0..3, advance 4;  'B': ink x 0..6 (past its advance 5);
    // ' ': advance 3;  '?': ink 0..2 at y 0..4, advance 3;  'g': ink down to -2;
    // 'V': vertical advance -10.
    WriteFont(dir_ / "main.shx", {{'A', Bytes({0x34, 0x3E, 2, 0x10, 0})},
                                  {'B', Bytes({0x60, 2, 0x18, 0})},
                                  {' ', Bytes({2, 0x30, 0})},
                                  {'?', Bytes({0x24, 0x24, 0x2C, 0x2C, 2, 0x30, 0})},
                                  {'g', Bytes({0x2C, 0x24, 2, 0x20, 0})},
                                  {'V', Bytes({0x14, 2, 0xBC, 0})}});
    WriteBigFont(dir_ / "big.shx", {{0x8140, Bytes({0x80, 2, 0x50, 0})}});  // ink 0..8, advance 13
    list_ = std::make_unique<TciSHXFontList>(dir_.string(), "main.shx");
    style_ = list_->AddStyle("S", "main", "", false, false, false, 0, 1);
    bigStyle_ = list_->AddStyle("J", "main", "big", false, false, false, 0, 1);
    vertStyle_ = list_->AddStyle("V", "main", "", true, false, false, 0, 1);
  }
  TciFontParams Measure(TciTextStyle* style, const std::string& text, int bits = 0) {
    TciFontParams p;
    EXPECT_TRUE(GetSHXTextBoxFromStyle(list_.get(), style, text, u"", 0, 0, bits, p));
    return p;
  }
  qz::testing::ScratchFolder scratch_{"shx"};
  fs::path dir_;
  std::unique_ptr<TciSHXFontList> list_;
  TciTextStyle* style_ = nullptr;
  TciTextStyle* bigStyle_ = nullptr;
  TciTextStyle* vertStyle_ = nullptr;
};

TEST_F(ShxTextLayout, HorizontalMeasures) {
  // Two characters: advances add up; the width reaches the second one's ink.
  TciFontParams p = Measure(style_, "AB");
  EXPECT_DOUBLE_EQ(p.Advance, 4 + 6);  // B's ink (6) is wider than its advance (5)
  EXPECT_DOUBLE_EQ(p.Width, 4 + 6);
  EXPECT_DOUBLE_EQ(p.Right, 10);
  EXPECT_DOUBLE_EQ(p.Above, 10);
  EXPECT_DOUBLE_EQ(p.Below, 2);
  EXPECT_DOUBLE_EQ(p.Top, 3);
  EXPECT_DOUBLE_EQ(p.Bottom, 0);
  EXPECT_DOUBLE_EQ(p.Height, 3);

  p = Measure(style_, "BA");
  EXPECT_DOUBLE_EQ(p.Advance, 6 + 4);
  EXPECT_DOUBLE_EQ(p.Width, 6 + 3);  // A's ink ends at 3

  // Spaces at both ends count with their advance; Left is 0.
  p = Measure(style_, " A ");
  EXPECT_DOUBLE_EQ(p.Left, 0);
  EXPECT_DOUBLE_EQ(p.Width, 3 + 4 + 3);

  // A character the font lacks is measured as "?".
  p = Measure(style_, "Z");
  EXPECT_DOUBLE_EQ(p.Advance, 3);
  EXPECT_DOUBLE_EQ(p.Top, 4);

  // Underline and overline widen the box even without descenders.
  p = Measure(style_, "A", kSHXUnderlineBit | kSHXOverlineBit);
  EXPECT_DOUBLE_EQ(p.Bottom, -2);
  EXPECT_DOUBLE_EQ(p.Top, 12);
  p = Measure(style_, "g", kSHXUnderlineBit);
  EXPECT_DOUBLE_EQ(p.Bottom, -2);

  // The wide text is used only when the byte text is empty.
  TciFontParams w;
  ASSERT_TRUE(GetSHXTextBoxFromStyle(list_.get(), style_, "", u"AB", 0, 0, 0, w));
  EXPECT_DOUBLE_EQ(w.Advance, 10);
  ASSERT_TRUE(GetSHXTextBoxFromStyle(list_.get(), style_, "A", u"AB", 0, 0, 0, w));
  EXPECT_DOUBLE_EQ(w.Advance, 4);

  // An empty text measures all zeros.
  p = Measure(style_, "");
  EXPECT_EQ(p.Above, 0);
  EXPECT_EQ(p.Width, 0);
  EXPECT_EQ(p.Height, 0);
}

TEST_F(ShxTextLayout, VerticalMeasures) {
  TciFontParams p = Measure(vertStyle_, "VVV");
  EXPECT_DOUBLE_EQ(p.Height, 30);
  EXPECT_DOUBLE_EQ(p.Bottom, -30);
  EXPECT_DOUBLE_EQ(p.Advance, 0);
}

TEST_F(ShxTextLayout, BigFontPairsAndScaling) {
  // 0x81 0x40 is a pair; 0x81 0x41 has its lead byte in range but no shape:
  // two main-font characters ("?" for 0x81, "A").
  TList pts;
  TciFontParams p;
  ASSERT_TRUE(GetSHXTextFromStyle(list_.get(), bigStyle_, "\x81\x40" "A", u"", 0, 0, 0, &pts, 0, p));
  EXPECT_DOUBLE_EQ(p.Above, 20);  // the big font's
  EXPECT_DOUBLE_EQ(p.Below, 4);
  // 13 for the pair, then "A" scaled by 20 / 10.
  EXPECT_DOUBLE_EQ(p.Right, 13 + 2 * 4);
  EXPECT_DOUBLE_EQ(p.Top, 20);
  EXPECT_DOUBLE_EQ(p.Bottom, -4);
  FreePoints(pts);

  TciFontParams m = Measure(bigStyle_, "\x81\x40" "A");
  EXPECT_DOUBLE_EQ(m.Advance, 13 + 8);
  EXPECT_DOUBLE_EQ(m.Top, 6);  // A's ink height 3, doubled

  ASSERT_TRUE(GetSHXTextFromStyle(list_.get(), bigStyle_, "\x81\x41", u"", 0, 0, 0, &pts, 0, p));
  EXPECT_DOUBLE_EQ(p.Above, 10);  // no pair: the main font's measures
  EXPECT_DOUBLE_EQ(p.Right, 3 + 4);
  FreePoints(pts);

  // UTF-16 units that name a pair of the big font use it.
  m = TciFontParams{};
  ASSERT_TRUE(GetSHXTextBoxFromStyle(list_.get(), bigStyle_, "", u"\x8140", 0, 0, 0, m));
  EXPECT_DOUBLE_EQ(m.Advance, 13);
}

TEST_F(ShxTextLayout, DrawingByStyleNameAndFontName) {
  TList pts;
  TciFontParams p;
  ASSERT_TRUE(GetSHXText(list_.get(), "s", "AB", u"", 0, &pts, kSHXUnderlineBit, p));
  // A's four points, B's three, then one underline pair each.
  EXPECT_EQ(pts.Count(), 4 + 2 + 3 + 2);
  EXPECT_DOUBLE_EQ(p.Right, 9);
  EXPECT_DOUBLE_EQ(p.Left, 0);
  EXPECT_DOUBLE_EQ(p.Bottom, -2);
  EXPECT_DOUBLE_EQ(p.Top, 10);
  FreePoints(pts);

  ASSERT_TRUE(DrawSHXText(list_.get(), "main", "A", u"", 0, false, false, &pts, 0, p));
  EXPECT_EQ(pts.Count(), 4);
  FreePoints(pts);
  TciFontParams box;
  ASSERT_TRUE(DrawSHXTextBox(list_.get(), "main.shx", "AA", u"", 0, false, 0, box));
  EXPECT_DOUBLE_EQ(box.Width, 4 + 3);

  // An unknown style: no points, the record untouched.
  TciFontParams untouched;
  untouched.Above = 77;
  EXPECT_FALSE(GetSHXText(list_.get(), "nope", "A", u"", 0, &pts, 0, untouched));
  EXPECT_FALSE(GetSHXTextBox(list_.get(), "nope", "A", u"", 0, 0, 0, untouched));
  EXPECT_EQ(untouched.Above, 77);
  EXPECT_EQ(pts.Count(), 0);
}

// Extended big fonts place a subshape at an origin (7, 0, code, x, y,
// width, height); a shape fanning out over many such calls fails.
TEST(CiShxText, ExtendedBigFontSubshapes) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  std::vector<uint8_t> fan, inner;
  for (int i = 0; i < 8000; ++i) {
    for (int b : {7, 0, 0x81, 0x43, 0, 0, 10, 10}) fan.push_back(uint8_t(b));
    for (int b : {7, 0, 0x81, 0x40, 0, 0, 10, 10}) inner.push_back(uint8_t(b));
  }
  fan.push_back(0);
  inner.push_back(0);
  WriteBigFont(dir / "ext.shx", {{0x8140, Bytes({0x10, 0})},
                                 {0x8141, Bytes({7, 0, 0x81, 0x40, 2, 3, 10, 10, 0x10, 0})},
                                 {0x8142, fan},
                                 {0x8143, inner}},
               true);
  TciSHXFont font((dir / "ext.shx").string());
  ASSERT_TRUE(font.Load());
  ASSERT_TRUE(font.GetExtended());
  EXPECT_EQ(font.GetExtHeight(), 15);
  EXPECT_EQ(font.GetExtWidth(), 14);
  TList list;
  double x = 0, y = 0, scale = 1;
  ASSERT_TRUE(font.ProcessSymb(0x8141, x, y, scale, false, false, &list));
  EXPECT_DOUBLE_EQ(x, 4);  // placed at (2, 3), one east there, one east after
  EXPECT_DOUBLE_EQ(y, 3);
  FreePoints(list);
  x = y = 0;
  EXPECT_FALSE(font.ProcessSymb(0x8142, x, y, scale, false, false, &list));
  EXPECT_EQ(list.Count(), 0);
}

TEST(CiShxText, IsUnicodeSHX) {
  const fs::path kst = fs::path(QZ_SHARED_TESTDATA) / "shx/ezdxf-strokefonts";
  if (!fs::exists(kst)) GTEST_SKIP() << "outside SHX samples missing: " << kst;
  TciSHXFontList list(kst.string() + ";" + kShippedFonts.string(), "simplex.shx");
  EXPECT_TRUE(IsUnicodeSHX(&list, nullptr, "kst32b.shx"));
  EXPECT_TRUE(IsUnicodeSHX(&list, nullptr, "KST32B.SHX"));  // now registered
  EXPECT_FALSE(IsUnicodeSHX(&list, nullptr, "ltypeshp.shx"));
  TciTextStyle* s = list.AddStyle("S", "iso3098", "", false, false, false, 0, 1);
  EXPECT_TRUE(IsUnicodeSHX(&list, s, ""));
  TciTextStyle* d = list.AddStyle("D", "simplex", "", false, false, false, 0, 1);
  EXPECT_FALSE(IsUnicodeSHX(&list, d, ""));
}

// The end points of every drawn segment, in order.
std::vector<std::pair<double, double>> DrawnSegments(const TList& list) {
  std::vector<std::pair<double, double>> out;
  for (int k = 1; k < list.Count(); ++k) {
    const auto* p1 = static_cast<const TciSHXPoint*>(list.Get(k));
    if (!p1->Pen) continue;
    const auto* p0 = static_cast<const TciSHXPoint*>(list.Get(k - 1));
    out.push_back({p0->X, p0->Y});
    out.push_back({p1->X, p1->Y});
  }
  return out;
}

// The shipped big font holds KST32B's characters under their Shift-JIS
// codes, and they draw as KST32B draws them.
TEST(CiShxText, ShippedBigFontMatchesKst32b) {
  const fs::path kst = fs::path(QZ_SHARED_TESTDATA) / "shx/ezdxf-strokefonts/kst32b.shx";
  if (!fs::exists(kst)) GTEST_SKIP() << "outside SHX samples missing: " << kst;
  TciSHXFont uni(kst.string());
  TciSHXFont big((kShippedFonts / "cibigfont.shx").string());
  ASSERT_TRUE(uni.Load());
  ASSERT_TRUE(big.Load());
  ASSERT_EQ(big.GetKind(), tkBigSHX);
  EXPECT_EQ(big.GetAbove(), uni.GetAbove());
  EXPECT_TRUE(big.HasPairSymbol(0x88, 0x9F));  // 亜
  EXPECT_TRUE(big.HasPairSymbol(0x82, 0xA0));  // ぁ
  int compared = 0;
  for (int i = 0; i < big.GetShapes()->Count(); i += 7) {
    const uint16_t sjis = big.Record(i)->Code;
    if (sjis == 0) continue;
    std::u16string u;
    ASSERT_TRUE(platform::CodePageToUtf16(std::string{char(sjis >> 8), char(sjis & 0xFF)}, 932, u, true));
    ASSERT_EQ(u.size(), 1u);
    // Where two characters share a Shift-JIS code, KST32B may hold the other one.
    if (uni.FindSymbol(uint16_t(u[0])) < 0) continue;
    TList a, b;
    double ax = 0, ay = 0, as = 1, bx = 0, by = 0, bs = 1;
    ASSERT_TRUE(uni.ProcessSymb(uint16_t(u[0]), ax, ay, as, false, false, &a));
    ASSERT_TRUE(big.ProcessSymb(sjis, bx, by, bs, false, false, &b));
    EXPECT_NEAR(ax, bx, 1e-6) << sjis;
    // Drawn runs agree point for point (moves may be merged).
    const auto pa = DrawnSegments(a), pb = DrawnSegments(b);
    ASSERT_EQ(pa.size(), pb.size()) << sjis;
    for (std::size_t k = 0; k < pa.size(); ++k) {
      EXPECT_NEAR(pa[k].first, pb[k].first, 1e-6) << sjis;
      EXPECT_NEAR(pa[k].second, pb[k].second, 1e-6) << sjis;
    }
    FreePoints(a);
    FreePoints(b);
    ++compared;
  }
  EXPECT_GT(compared, 900);
}

}  // namespace
}  // namespace cadlib
