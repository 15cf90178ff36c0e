#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "cadlib/base/ci_boxes.h"
#include "cadlib/base/ci_mv_font.h"
#include "cadlib/fonts/ci_shell_api.h"
#include "cadlib/fonts/ci_shx_paths.h"
#include "cadlib/fonts/ci_shx_test_support.h"
#include "cadlib/fonts/ci_ttf.h"
#include "cadlib/fonts/ci_ttf_table.h"
#include "cadlib/base/ci_vector.h"
#include "platform/binary_stream.h"
#include "platform/code_page.h"
#include "platform/font_map.h"
#include "platform/glyph_outline.h"
#include "platform/recording_canvas.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

// Fonts scripts/install-deps installs.
const char* const kDejaVu = "DejaVu Sans";
const char* const kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kIpaGothic = "IPAGothic";
const char* const kFreeSerifFile = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

#define REQUIRE_FONT(file) \
  if (!fs::exists(file)) GTEST_SKIP() << "font missing (scripts/install-deps installs it): " << (file)

std::string Cp932(std::u16string_view u) {
  std::string out;
  platform::Utf16ToCodePage(u, 932, out, false);
  return out;
}

class MapRegistry : public IciRegistry {
 public:
  std::map<std::string, std::string> values;  // value name -> value under Shell Folders
  bool GetKeyNames(TciRegistryRoot, const std::string&, TciRegistryAccess, std::vector<std::string>&) const override {
    return false;
  }
  bool ReadString(TciRegistryRoot root, const std::string& key, const std::string& name, TciRegistryAccess,
                  std::string& value) const override {
    if (root != rrCurrentUser || key != "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
      return false;
    auto it = values.find(name);
    if (it == values.end()) return false;
    value = it->second;
    return true;
  }
};

TEST(CiShellApi, SpecialFolders) {
  EXPECT_STREQ(SpecialFolderValueName(20), "Fonts");
  EXPECT_STREQ(SpecialFolderValueName(4), "PrintHood");
  EXPECT_STREQ(SpecialFolderValueName(27), "PrintHood");
  EXPECT_STREQ(SpecialFolderValueName(99), "Desktop");
  std::string path;
  if (fs::exists("/usr/share/fonts")) {
    ASSERT_TRUE(GetSpecialFolderPath(20, path));
    EXPECT_TRUE(path.back() == '/' || path.back() == '\\');
    EXPECT_TRUE(DirectoryExists(path));
  }
  // Folders the platform has no counterpart for come from the registry,
  // with a separator added; a number outside the table is not looked up.
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  MapRegistry reg;
  reg.values["Programs"] = dir.string();
  reg.values["Desktop"] = dir.string();
  EXPECT_FALSE(GetSpecialFolderPath(2, path));
  EXPECT_TRUE(path.empty());
  ASSERT_TRUE(GetSpecialFolderPath(2, path, &reg));
  EXPECT_EQ(path, dir.string() + "\\");
  EXPECT_FALSE(GetSpecialFolderPath(99, path, &reg));
  EXPECT_FALSE(GetSpecialFolderPath(33, path, &reg));
}

TEST(CiMvFont, StylesAndExtendedValues) {
  TmvExtFont f;
  f.SetStyle(mvBit(fmUpward));
  f.SetStyle(mvBit(fmUpward) | mvBit(fmDownward));  // the new one wins
  EXPECT_EQ(f.GetStyle(), mvBit(fmDownward));
  TmvExtFont g;
  g.SetStyle(mvBit(fmUpward) | mvBit(fmDownward) | mvBit(fmBold));  // both new: both dropped
  EXPECT_EQ(g.GetStyle(), mvBit(fmBold));

  f.SetName("Arial");
  EXPECT_EQ(f.GetName(), "Arial");
  EXPECT_EQ(f.StoredName().size(), 31u);
  f.SetEscapement(4500);
  EXPECT_EQ(f.GetEscapement(), 900);
  EXPECT_EQ(f.GetOrient(), 900);  // followed the escapement
  EXPECT_FALSE(f.IsOrientStored());
  f.SetOrient(100);
  f.SetEscapement(-4500);
  EXPECT_EQ(f.GetEscapement(), -900);
  EXPECT_EQ(f.GetOrient(), 100);  // set apart: stays
  EXPECT_TRUE(f.IsOrientStored());
  f.SetWeight(600);
  f.SetWidth(12);
  TciLogFont lf;
  f.SetStyle(mvBit(fmItalic) | mvBit(fmCondensed) | mvBit(fmUnderline));
  f.Height = -20;
  f.GetLogFont(lf);
  EXPECT_EQ(lf.Escapement, 2700);
  EXPECT_EQ(lf.Orientation, 100);
  EXPECT_EQ(lf.Weight, 600);
  EXPECT_EQ(lf.Width, 12);  // the stored width; condensed is not asked
  EXPECT_EQ(lf.Italic, 1);
  EXPECT_EQ(lf.Underline, 1);
  EXPECT_EQ(lf.StrikeOut, 0);
  EXPECT_EQ(lf.Height, -20);
  EXPECT_EQ(lf.FaceName, "Arial");

  // A new name keeps 22 characters and clears the four values.
  f.SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(f.GetName(), "ABCDEFGHIJKLMNOPQRSTUV");
  EXPECT_EQ(f.GetWidth(), 0);
  EXPECT_EQ(f.GetWeight(), 0);
  EXPECT_EQ(f.GetEscapement(), 0);
  EXPECT_EQ(f.GetOrient(), 0);
  f.SetName("");
  EXPECT_EQ(f.GetName(), "ABCDEFGHIJKLMNOPQRSTUV");

  TmvFont plain;
  plain.SetName("x");
  plain.SetStyle(mvBit(fmBold) | mvBit(fmUpward));
  plain.Pitch = TFontPitch::fpFixed;
  plain.GetLogFont(lf);
  EXPECT_EQ(lf.Weight, 700);
  EXPECT_EQ(lf.Escapement, 900);
  EXPECT_EQ(lf.Orientation, 900);
  EXPECT_EQ(lf.PitchAndFamily, 1);
  EXPECT_EQ(IntegerToFontStyles(255), 127);
}

TEST(CiMvFont, SmallHelpers) {
  struct { uint32_t n, p; } pow2[] = {{0, 1}, {1, 1}, {5, 8}, {65536, 65536}, {65537, 131072}};
  for (const auto& c : pow2) EXPECT_EQ(RoundToPowerOf2(c.n), c.p) << c.n;
  TRect r{10, 20, 0, 5};
  NormRect(r);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Right, 10);
  EXPECT_EQ(r.Top, 5);
  EXPECT_EQ(r.Bottom, 20);
  ExpandRect(r, {-3, 40});
  EXPECT_EQ(r.Left, -3);
  EXPECT_EQ(r.Bottom, 40);
  struct { int sw, sh, w, h, ew, eh; bool ok; } sizes[] = {
      {200, 50, 0, 100, 400, 100, true}, {200, 50, 100, 0, 100, 25, true},
      {200, 50, 0, 0, 200, 50, true},    {200, 50, 7, 9, 7, 9, true},
      {0, 50, 7, 9, 0, 0, false},
  };
  for (const auto& c : sizes) {
    int w = c.w, h = c.h;
    EXPECT_EQ(PictureTargetSize(c.sw, c.sh, w, h), c.ok);
    EXPECT_EQ(w, c.ew);
    EXPECT_EQ(h, c.eh);
  }
}

TEST(CiTtfTable, NamesStylesAndTypes) {
  struct { const char* in; const char* out; } names[] = {
      {"Arial Bold Italic", "Arial"},
      {"Arial Italic", "Arial"},
      {"Courier New  (TrueType)", "Courier New"},
      {"Odd  (Bold remark)", "Odd"},
      {"Plain", "Plain"},
  };
  for (const auto& c : names) EXPECT_EQ(GetFontNameWithoutStyle(c.in), c.out) << c.in;
  EXPECT_EQ(GetFontStyleByFontName("Arial Bold Italic"), mvBit(fmBold) | mvBit(fmItalic));
  EXPECT_EQ(GetFontStyleByFontName("Arial"), 0);
  EXPECT_EQ(GetFontIdByNameAndStyle("Arial", 3), "Arial3");
  struct { const char* file; TciFontType type; } exts[] = {
      {"a.ttf", ftTTF}, {"B.TTC", ftTTC}, {"c.fon", ftFON}, {"d.Shx", ftSHX}, {"e", ftUndefined}, {"f.otf", ftUndefined},
  };
  for (const auto& c : exts) EXPECT_EQ(GetFontTypeByFileNameExt(c.file), c.type) << c.file;
  uint8_t buf[5] = {1, 2, 3, 4, 5};
  SwapBufferOfBytes(buf, 5);
  EXPECT_EQ((std::vector<uint8_t>(buf, buf + 5)), (std::vector<uint8_t>{2, 1, 4, 3, 5}));
  TmvExtFont font;
  font.SetName("Face");
  EXPECT_EQ(GetNameOfFont(font), "Face");
}

// A TrueType file with one naming table of the given records (platform,
// encoding, language, name id, text).
std::string MakeTtf(const std::vector<std::tuple<int, int, int, int, std::string>>& records) {
  std::string s;
  auto be16 = [&](uint32_t v) {
    s += char(v >> 8);
    s += char(v & 0xFF);
  };
  auto be32 = [&](uint32_t v) {
    be16(v >> 16);
    be16(v & 0xFFFF);
  };
  be32(0x00010000);
  be16(1);
  be16(16), be16(0), be16(0);
  s += "name";
  be32(0);
  be32(28);  // the naming table follows the one table record
  be32(0);
  be16(0);
  be16(uint32_t(records.size()));
  be16(uint32_t(6 + 12 * records.size()));
  std::string strings;
  for (const auto& [platformId, enc, lang, id, text] : records) {
    be16(uint32_t(platformId)), be16(uint32_t(enc)), be16(uint32_t(lang)), be16(uint32_t(id));
    be16(uint32_t(text.size())), be16(uint32_t(strings.size()));
    strings += text;
  }
  return s + strings;
}

std::string Utf16Be(std::u16string_view u) {
  std::string s;
  for (char16_t c : u) {
    s += char(c >> 8);
    s += char(c & 0xFF);
  }
  return s;
}

TEST(CiTtfTable, NamingTableFullName) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  struct Case {
    const char* what;
    std::string content;
    std::string name;
  } cases[] = {
      {"US English over Japanese", MakeTtf({{3, 1, 1041, 4, Utf16Be(u"ＭＳ ゴシック")}, {3, 1, 1033, 4, Utf16Be(u"MS Gothic")}}), "MS Gothic"},
      {"first full name kept", MakeTtf({{3, 1, 1041, 4, Utf16Be(u"ＭＳ ゴシック")}, {3, 1, 1041, 1, Utf16Be(u"family")}}), Cp932(u"ＭＳ ゴシック")},
      {"single-byte record", MakeTtf({{1, 0, 0, 4, "Mac Name"}}), "Mac Name"},
      {"unknown encoding", MakeTtf({{3, 10, 1033, 4, Utf16Be(u"x")}}), ""},
      {"no full name", MakeTtf({{3, 1, 1033, 1, Utf16Be(u"family")}}), ""},
      {"not TrueType", "OTTO and some more bytes", ""},
      {"cut short", MakeTtf({{3, 1, 1033, 4, Utf16Be(u"Long name")}}).substr(0, 40), ""},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / (std::string(c.what) + ".ttf");
    ASSERT_TRUE(platform::SaveFileBytes(file.string(), c.content));
    EXPECT_EQ(ReadTTFFullName(file.string()), c.name) << c.what;
  }
  REQUIRE_FONT(kDejaVuFile);
  EXPECT_EQ(ReadTTFFullName(kDejaVuFile), "DejaVu Sans");
}

TEST(CiTtfTable, InstalledFontTable) {
  // Windows font files of the faces the font map stands in for.
  EXPECT_EQ(GetFontNameByFileName("Arial.ttf"), "Arial");
  EXPECT_EQ(GetFontNameByFileName("ARIALBD.TTF"), "Arial Bold");
  EXPECT_EQ(GetFontNameByFileName("msgothic.ttc"), Cp932(u"ＭＳ ゴシック"));
  EXPECT_EQ(GetFileNameByFontName("arial"), "arial.ttf");
  EXPECT_EQ(GetFontTypeByFontName("Arial"), ftTTF);
  EXPECT_FALSE(IsNotTTFFont("Arial"));
  EXPECT_TRUE(IsNotTTFFont("No Such Face Anywhere"));
  EXPECT_EQ(GetFontNameByFileName("nosuch.ttf"), "");
  EXPECT_EQ(IsSystemNotRasterFontEx("No Such Face Anywhere"), -1);
  EXPECT_EQ(GetFontTypeEx("No Such Face Anywhere"), ftBit(ftUndefined));
  REQUIRE_FONT(kDejaVuFile);
  EXPECT_EQ(GetFileNameByFontName(kDejaVu), "DejaVuSans.ttf");
  EXPECT_EQ(GetFontNameByFileName("dejavusans.ttf"), kDejaVu);
  EXPECT_EQ(IsSystemNotRasterFontEx(kDejaVu), 1);
  EXPECT_TRUE(IsSystemNotRasterFont("DejaVu Sans Bold"));
  TciStringList gdi;
  FindGDIFonts(gdi, true);
  int dejavu = -1;
  for (int i = 0; i < gdi.Count(); ++i)
    if (gdi.Get(i) == kDejaVu) dejavu = i;
  ASSERT_GE(dejavu, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(gdi.Object(dejavu)) >> 24, 4u);
  EXPECT_TRUE(SymbolExistFontName(kDejaVu, 'A'));
  EXPECT_FALSE(SymbolExistFontName(kDejaVu, 0x4E00));
}

TEST(CiTtfTable, AFileNamedBeforeTheTableIsFilledGetsTheTablesAnswerAlone) {
  // A fresh table answers a file's face without filling itself (no font
  // file but the asked one opened), with what the filled table answers:
  // every installed file, the Windows files of mapped faces, unknown names.
  TciTableFonts full;
  full.AddFonts();
  std::vector<std::string> files = full.Files();
  for (const char* f : {"Arial.ttf", "ARIALBD.TTF", "msgothic.ttc", "nosuch.ttf", "", "x"}) files.push_back(f);
  TciTableFonts lazy;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    EXPECT_EQ(lazy.GetFontName(f), full.GetFontName(f));
  }
  EXPECT_EQ(lazy.Count(), 0);
  // Filled later, it answers the same.
  EXPECT_FALSE(lazy.GetFileName("Arial").empty());
  EXPECT_GT(lazy.Count(), 0);
  EXPECT_EQ(lazy.GetFontName("Arial.ttf"), "Arial");
}

bool Closed(const TciGlyphContour& c) {
  return c.size() >= 2 && c.front().X == c.back().X && c.front().Y == c.back().Y;
}

TEST(CiTtf, GlyphDecomposition) {
  // Pieces as the platform gives them: an open contour is closed by a copy
  // of its first point; a quadratic is flattened into 2 x quality segments.
  platform::OutlineContour open;
  open.start = {0, 0};
  open.pieces.push_back({platform::OutlinePieceKind::Line, {}, {}, {10, 0}});
  open.pieces.push_back({platform::OutlinePieceKind::Quadratic, {10, 10}, {}, {0, 10}});
  platform::OutlineContour closed;
  closed.start = {20, 0};
  closed.pieces.push_back({platform::OutlinePieceKind::Line, {}, {}, {30, 0}});
  closed.pieces.push_back({platform::OutlinePieceKind::Cubic, {30, 10}, {20, 10}, {20, 0}});
  TciGlyph g;
  g.Decompose({open, closed});
  ASSERT_EQ(g.Contours.size(), 2u);
  const int segs = 2 * GetQualityApproximation();
  EXPECT_EQ(int(g.Contours[0].size()), 2 + segs + 1);
  EXPECT_TRUE(Closed(g.Contours[0]));
  EXPECT_EQ(int(g.Contours[1].size()), 2 + segs);  // already closed: no copy
  EXPECT_TRUE(Closed(g.Contours[1]));
  // Midpoint of the quadratic (0.25 s + 0.5 c + 0.25 e).
  const auto mid = g.Contours[0][2 + segs / 2 - 1];
  EXPECT_FLOAT_EQ(mid.X, 7.5f);
  EXPECT_FLOAT_EQ(mid.Y, 7.5f);
  g.CalcBox();
  EXPECT_FLOAT_EQ(g.Left, 0);
  EXPECT_FLOAT_EQ(g.Right, 30);
  EXPECT_FLOAT_EQ(g.Bottom, 0);
  EXPECT_NEAR(g.Top, 10, 0.01);
}

// A native quadratic record of three points is two curves: the first
// with the first point as control ending halfway to the second, the second
// with the second point as control ending at the third.
TEST(CiTtf, QuadraticRecordWithImpliedPoints) {
  TciGlyph g;
  g.MoveTo({0, 0});
  g.AddDecomposeQSplineInList({{0, 10}, {10, 10}, {10, 0}});
  g.AddDecomposeLineInList({{5, -5}});
  g.Decompose({});  // closes the contour
  ASSERT_EQ(g.Contours.size(), 1u);
  const auto& c = g.Contours[0];
  const std::size_t segs = std::size_t(2 * GetQualityApproximation());
  ASSERT_EQ(c.size(), 1 + 2 * segs + 1 + 1);
  EXPECT_FLOAT_EQ(c[segs].X, 5);  // end of the first curve: midpoint of (0,10) and (10,10)
  EXPECT_FLOAT_EQ(c[segs].Y, 10);
  // Halfway along the first curve: 0.25 (0,0) + 0.5 (0,10) + 0.25 (5,10).
  EXPECT_FLOAT_EQ(c[segs / 2].X, 1.25f);
  EXPECT_FLOAT_EQ(c[segs / 2].Y, 7.5f);
  EXPECT_FLOAT_EQ(c[2 * segs].X, 10);
  EXPECT_FLOAT_EQ(c[2 * segs].Y, 0);
  EXPECT_TRUE(Closed(c));
}

TEST(CiTtf, TextGlyphCacheMeasuresAndOutlines) {
  REQUIRE_FONT(kDejaVuFile);
  TciTextGlyph tg;
  ASSERT_TRUE(tg.LoadedW("AB", u"", kDejaVu, 0, 1));
  EXPECT_NEAR(tg.Ascent + tg.Descent, kGlyphHeight, 1);
  ASSERT_TRUE(tg.GetGlyph('A') && tg.GetGlyph('B') && tg.GetGlyph('Q') && tg.GetGlyph('y'));
  EXPECT_EQ(tg.ExtraCount(), 0);
  // The reference character comes out at the text height.
  ASSERT_GT(tg.Koef, 0);
  bool reference = false;
  for (uint32_t c : {'Q', 'W'})
    if (TciGlyph* g = tg.AddGlyph(c)) reference |= std::fabs((g->Top - g->Bottom) * tg.Koef - kGlyphHeight) < 1e-3;
  EXPECT_TRUE(reference);

  const TciGlyph* a = tg.GetGlyph('A');
  EXPECT_GT(a->Right, 0);
  EXPECT_EQ(a->Left, 0);
  EXPECT_LT(a->InkLeft, a->InkRight);
  for (const auto& c : a->Contours) EXPECT_TRUE(Closed(c));
  ASSERT_TRUE(tg.LoadedW(" ", u""));
  const TciGlyph* space = tg.GetGlyph(' ');
  EXPECT_TRUE(space->Contours.empty());
  EXPECT_GT(space->Right, 0);
  EXPECT_EQ(space->Top, 0);

  // The wide text wins over the byte text.
  TciFontParams p;
  TFRect box = tg.GetBoxW("AAAA", u"A", cnstIdentityMat, &p);
  EXPECT_NEAR(box.Right - box.Left, a->Right, 1e-3);
  EXPECT_NEAR(p.Above, tg.Ascent, 1e-9);
  EXPECT_NEAR(p.Below, tg.Descent, 1e-9);
  box = tg.GetBoxW("AB", u"", FMatByScale(0.5), nullptr);
  EXPECT_NEAR(box.Right - box.Left, 0.5 * (a->Right + tg.GetGlyph('B')->Right), 1e-3);

  // Polylines: one per contour, moved by the matrix; the underline at the
  // bottom of "y"; one boundary rectangle per glyph.
  TList polys, bounds;
  const std::size_t contours = a->Contours.size() + tg.GetGlyph('B')->Contours.size();
  const int n = tg.GetPolyPolylineW("AB", u"", 1 << fmUnderline, FMatByTranslate(10, 20, 0), &polys, &bounds, nullptr);
  EXPECT_EQ(n, int(contours) + 1);
  auto* first = static_cast<TList*>(polys.Get(0));
  EXPECT_NEAR(static_cast<TFPoint*>(first->Get(0))->X, 10 + a->Contours[0][0].X, 1e-3);
  EXPECT_NEAR(static_cast<TFPoint*>(first->Get(0))->Y, 20 + a->Contours[0][0].Y, 1e-3);
  auto* under = static_cast<TList*>(polys.Last());
  ASSERT_EQ(under->Count(), 2);
  EXPECT_NEAR(static_cast<TFPoint*>(under->Get(0))->Y, 20 + tg.GetGlyph('y')->Bottom, 1e-3);
  EXPECT_NEAR(static_cast<TFPoint*>(under->Get(1))->X, 10 + a->Right + tg.GetGlyph('B')->Right, 1e-3);
  ASSERT_EQ(bounds.Count(), 2);
  EXPECT_EQ(static_cast<TList*>(bounds.Get(0))->Count(), 5);
  // A coarse tolerance drops points.
  TList coarse;
  const TFPoint tol{500, 500, 1};  // strictly within on every axis
  tg.GetPolyPolylineW("B", u"", 0, cnstIdentityMat, &coarse, nullptr, &tol);
  int kept = 0;
  for (int i = 0; i < coarse.Count(); ++i) kept += static_cast<TList*>(coarse.Get(i))->Count();
  int all = 0;
  for (const auto& c : tg.GetGlyph('B')->Contours) all += int(c.size());
  EXPECT_LT(kept, all);
  for (TList* l : {&polys, &bounds, &coarse}) {
    for (int i = 0; i < l->Count(); ++i) {
      TList* inner = static_cast<TList*>(l->Get(i));
      FreePoints(*inner);
      delete inner;
    }
  }

  // Drawing: winding fill, one polygon set per glyph with an outline, the
  // strike-out stroke last.
  platform::RecordingCanvas canvas;
  tg.DrawTextExtW(canvas, 1 << fmStrikeOut, "A B", u"", FMatByScale(0.01));
  int polygons = 0, polylines = 0;
  bool winding = false;
  for (const auto& line : canvas.Calls()) {
    polygons += line.rfind("PolyPolygon", 0) == 0;
    polylines += line.rfind("Polyline", 0) == 0;
    winding |= line == "fill winding";
  }
  EXPECT_EQ(polygons, 2);
  EXPECT_EQ(polylines, 1);
  EXPECT_TRUE(winding);

  TList glyphContours;
  TFRect r;
  EXPECT_TRUE(tg.GetGlyphParams('A', 0, cnstIdentityMat, &glyphContours, &r));
  EXPECT_EQ(glyphContours.Count(), int(a->Contours.size()));
  EXPECT_NEAR(r.Right, a->Right, 1e-3);
  for (int i = 0; i < glyphContours.Count(); ++i) {
    TList* inner = static_cast<TList*>(glyphContours.Get(i));
    FreePoints(*inner);
    delete inner;
  }
  EXPECT_FALSE(tg.GetGlyphParams('Z', 0, cnstIdentityMat, nullptr, nullptr));
}

TEST(CiTtf, ExtraCodesAndCubicOutlines) {
  REQUIRE_FONT("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
  TciTextGlyph jp;
  ASSERT_TRUE(jp.LoadedW("", u"\x4E00\x4E8C", kIpaGothic, 0, 128));
  EXPECT_EQ(jp.ExtraCount(), 2);
  ASSERT_TRUE(jp.GetGlyph(0x4E8C));
  EXPECT_EQ(jp.GetGlyph(0x4E8C), jp.GetGlyphUni(0x4E8C));
  EXPECT_EQ(jp.GetGlyph(0x4E8C)->Contours.size(), 2u);  // 二: two strokes
  EXPECT_EQ(jp.GetGlyph(0x4E09), nullptr);
  REQUIRE_FONT(kFreeSerifFile);
  TciTextGlyph serif;
  ASSERT_TRUE(serif.LoadedW("O", u"", "FreeSerif", 0, 1));
  const TciGlyph* o = serif.GetGlyph('O');
  ASSERT_EQ(o->Contours.size(), 2u);  // CFF curves flattened, not dropped
  for (const auto& c : o->Contours) {
    EXPECT_GT(c.size(), 8u);
    EXPECT_TRUE(Closed(c));
  }
}

TEST(CiTtf, ContainerReferencesAndLookups) {
  REQUIRE_FONT(kDejaVuFile);
  TciContainerOfTextGlyphs c;
  c.Reference();
  EXPECT_EQ(c.IndexOf(kDejaVu, 0), -1);
  TciTextGlyph* a = c.AddTextGlyphsByFont(kDejaVu, 0, 1);
  TmvExtFont bold;
  bold.SetName(kDejaVu);
  bold.SetStyle(mvBit(fmBold));
  TciTextGlyph* b = c.AddTextGlyphsByFont(bold);
  EXPECT_EQ(c.GetCount(), 2);
  EXPECT_EQ(c.GetTextGlyph(c.IndexOf(kDejaVu, 0)), a);
  EXPECT_EQ(c.GetTextGlyph(c.IndexOf(kDejaVu, mvBit(fmBold))), b);
  EXPECT_EQ(c.GetTextGlyph(5), nullptr);
  EXPECT_GT(a->Koef, 0);
  EXPECT_TRUE(a->GetGlyph('Q'));
  c.Release();
  EXPECT_EQ(c.GetCount(), 0);
  c.Release();  // below zero: stays 0, still cleared
  EXPECT_EQ(c.RefCount(), 0);
  EXPECT_EQ(c.GetCount(), 0);
}

}  // namespace
}  // namespace cadlib

#undef REQUIRE_FONT
