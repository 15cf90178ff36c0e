#include "cadlib/fonts/ci_shx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "platform/binary_stream.h"
#include "cadlib/fonts/ci_shx_test_support.h"
#include "shx_sources.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

const fs::path kShxData = fs::path(QZ_SHARED_TESTDATA) / "shx";


/// Writes a shapes-1.1 font of the given shapes (with a descriptor of
/// above 10, below 2) and loads it again.
std::unique_ptr<TciSHXFont> MakeFont(const fs::path& dir, const std::map<int, std::vector<uint8_t>>& shapes,
                                     bool descriptor = true) {
  TciSHXFont writer("");
  if (descriptor) writer.AddNewShapeBytes(0, "test", Bytes({10, 2, 0, 0}));
  for (const auto& [code, bytes] : shapes) writer.AddNewShapeBytes(uint16_t(code), "", bytes);
  const std::string file = (dir / "font.shx").string();
  EXPECT_TRUE(writer.SaveAs(file));
  auto font = std::make_unique<TciSHXFont>(file);
  EXPECT_TRUE(font->Load());
  return font;
}

struct P {
  double x, y, bulge;
  int pen;
};

std::vector<P> Points(const TList& list) {
  std::vector<P> out;
  for (int i = 0; i < list.Count(); ++i) {
    const auto* p = static_cast<const TciSHXPoint*>(list.Get(i));
    out.push_back({p->X, p->Y, p->Bulge, p->Pen});
  }
  return out;
}


#define SKIP_WITHOUT_TESTDATA()                                                          \
  if (!fs::exists(kShxData)) GTEST_SKIP() << "outside SHX samples missing: " << kShxData

// Every sample font loads as the kind its header names, and every shape of
// it runs through the interpreter in both orientations without a fault.
TEST(CiShxFiles, EverySampleLoadsAndEveryShapeRuns) {
  SKIP_WITHOUT_TESTDATA();
  int fonts = 0, shapes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kShxData)) {
    std::string ext = entry.path().extension().string();
    for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".shx") continue;
    const std::string folder = entry.path().parent_path().filename().string();
    SCOPED_TRACE(entry.path().string());
    TciSHXFont font(entry.path().string());
    ASSERT_TRUE(font.Load());
    if (folder == "not-shx-content") {
      EXPECT_FALSE(font.GetLoaded());
      EXPECT_EQ(font.FindSymbol('A'), -1);
      continue;
    }
    const TciSHXKinds expected = folder == "bigfont" ? tkBigSHX
                                 : folder == "unifont" ? tkUnicodeSHX
                                 : folder.rfind("shapes", 0) == 0 ? tkNormSHX
                                 : entry.path().filename() == "ltypeshp.shx" ? tkNormSHX
                                                                               : tkUnicodeSHX;
    ASSERT_EQ(font.GetKind(), expected);
    ASSERT_GT(font.GetNumChars(), 0);
    ++fonts;
    for (int i = 0; i < font.GetShapes()->Count(); ++i) {
      if (font.Record(i)->Code == 0) continue;
      for (bool vertical : {false, true}) {
        TList list;
        double x = 0, y = 0, scale = 1;
        // A failing subshape is a clean false; nothing may crash or hang.
        if (font.ExtSubSymb(i, x, y, scale, font.GetExtWidth(), font.GetExtHeight(), vertical, false, &list)) {
          ASSERT_GE(list.Count(), 1);
          EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
        }
        FreePoints(list);
      }
      ++shapes;
    }
  }
  EXPECT_GE(fonts, 40);
  EXPECT_GT(shapes, 50000);
}

// The definitions decoded from iso3098.shx are the bytes of its source.
TEST(CiShxFiles, Iso3098MatchesItsSource) {
  SKIP_WITHOUT_TESTDATA();
  std::string text;
  ASSERT_TRUE(platform::LoadFileBytes((kShxData / "ezdxf-strokefonts/iso3098.shp").string(), text));
  shxmake::ShpSource src;
  std::string error;
  ASSERT_TRUE(shxmake::ParseShp(text, src, &error)) << error;
  ASSERT_EQ(src.kind, shxmake::ShpSource::kUnifont);

  TciSHXFont font((kShxData / "ezdxf-strokefonts/iso3098.shx").string());
  ASSERT_TRUE(font.Load());
  ASSERT_EQ(font.GetKind(), tkUnicodeSHX);
  ASSERT_EQ(int(font.GetNumChars()), int(src.shapes.size()));
  const auto& d = src.shapes.front().bytes;  // above, below, modes, encoding, type, 0
  EXPECT_EQ(font.GetAbove(), d[0]);
  EXPECT_EQ(font.GetBelow(), d[1]);
  EXPECT_EQ(font.GetModes(), d[2]);
  EXPECT_EQ(font.GetUnifontEncoding(), d[3]);
  EXPECT_EQ(font.GetUnifontType(), d[4]);
  for (std::size_t k = 1; k < src.shapes.size(); ++k) {
    const auto& s = src.shapes[k];
    const int i = font.FindSymbol(s.code);
    ASSERT_GE(i, 0) << s.code;
    EXPECT_EQ(font.ShapeBytes(i), s.bytes) << "shape " << s.code;
    // The compiled file keeps no shape names ("noname" in the source).
    EXPECT_EQ(font.Record(i)->DefBytes, font.Record(i)->Name.size() + 1 + s.bytes.size());
  }
}

TEST(CiShxFiles, NormalFontsIndexAndDescriptor) {
  SKIP_WITHOUT_TESTDATA();
  // A text font: descriptor read, definitions not read before first use.
  TciSHXFont txt((kShxData / "shxparser-corpus/shapes-1.1/TXT9.SHX").string());
  ASSERT_TRUE(txt.Load());
  EXPECT_FALSE(txt.GetIsShapeFile());
  EXPECT_GT(txt.GetAbove(), 0);
  const int a = txt.FindSymbol('A');
  ASSERT_GE(a, 0);
  EXPECT_EQ(txt.Record(a)->Code, 'A');
  EXPECT_FALSE(txt.Record(a)->Loaded);
  // Codes above 255 are loaded but never found by code.
  bool above255 = false;
  for (int i = 0; i < txt.GetShapes()->Count(); ++i) above255 |= txt.Record(i)->Code > 255;
  EXPECT_TRUE(above255);
  EXPECT_EQ(txt.FindSymbol(258), -1);

  // A shape file: no shape 0, names read up front (upper-cased).
  TciSHXFont shapes((kShxData / "ezdxf-strokefonts/ltypeshp.shx").string());
  ASSERT_TRUE(shapes.Load());
  EXPECT_TRUE(shapes.GetIsShapeFile());
  EXPECT_TRUE(IsShapeSHX((kShxData / "ezdxf-strokefonts/ltypeshp.shx").string()));
  EXPECT_FALSE(IsShapeSHX((kShxData / "shxparser-corpus/shapes-1.1/TXT9.SHX").string()));
  uint16_t code = 0;
  std::string name = shapes.Record(1)->Name;
  ASSERT_FALSE(name.empty());
  std::string lower = name;
  for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_TRUE(shapes.FindShape(code, lower));
  EXPECT_EQ(code, shapes.Record(1)->Code);
  std::string found;
  ASSERT_TRUE(shapes.FindShape(code, found));
  EXPECT_EQ(found, name);
  std::string none = "NO SUCH SHAPE";
  EXPECT_FALSE(shapes.FindShape(code, none));
}

TEST(CiShxFiles, BigFontRangesSlotsAndPairs) {
  SKIP_WITHOUT_TESTDATA();
  // Empty index slots are dropped: fewer records than the header's count.
  TciSHXFont big((kShxData / "shxparser-corpus/bigfont/chineset.shx").string());
  ASSERT_TRUE(big.Load());
  std::ifstream raw(kShxData / "shxparser-corpus/bigfont/chineset.shx", std::ios::binary);
  raw.seekg(27);
  const int headerCount = raw.get() | (raw.get() << 8);
  EXPECT_LT(big.GetNumChars(), headerCount);
  for (int i = 1; i < big.GetShapes()->Count(); ++i) {
    EXPECT_NE(big.Record(i)->Code, 0);
    EXPECT_LE(big.Record(i - 1)->Code, big.Record(i)->Code);
  }
  EXPECT_EQ(big.GetRangeCount(), 1);
  EXPECT_TRUE(big.BigFontInRange(0x80));
  EXPECT_TRUE(big.BigFontInRange(0xFF));
  EXPECT_FALSE(big.BigFontInRange(0x41));

  // An unsorted index is searched after sorting.
  TciSHXFont arab((kShxData / "shxparser-corpus/bigfont/Y-ARAB1A.SHX").string());
  ASSERT_TRUE(arab.Load());
  const uint16_t some = arab.Record(arab.GetShapes()->Count() / 2)->Code;
  EXPECT_EQ(arab.Record(arab.FindSymbol(some))->Code, some);
  EXPECT_TRUE(arab.HasPairSymbolWord(some));
  EXPECT_TRUE(arab.BigFontWordInRange(some));
  EXPECT_FALSE(arab.HasPairSymbol(0x41, uint8_t(some & 0xFF)));

  // Shift-JIS: U+4E9C (亜, 0x889F) is a pair of extfont.
  TciSHXFont ext((kShxData / "shxparser-corpus/bigfont/extfont.shx").string());
  ASSERT_TRUE(ext.Load());
  EXPECT_EQ(ext.GetRangeCount(), 3);
  EXPECT_TRUE(ext.HasPairSymbol(0x88, 0x9F));
  EXPECT_FALSE(ext.HasPairSymbol(0xA0, 0x9F));  // lead byte outside the ranges
  // Its descriptor is name length + 6 bytes: an extended big font.
  EXPECT_TRUE(ext.GetExtended());
  EXPECT_EQ(ext.GetExtHeight(), 15);
  EXPECT_EQ(ext.GetExtWidth(), 14);
  EXPECT_EQ(ext.GetAbove(), 0);
  EXPECT_EQ(ext.GetBelow(), 0);
  TList list;
  double x = 0, y = 0, scale = 1;
  ASSERT_TRUE(ext.ProcessSymb(0x889F, x, y, scale, false, false, &list));
  int drawn = 0;
  for (int i = 0; i < list.Count(); ++i) drawn += static_cast<TciSHXPoint*>(list.Get(i))->Pen;
  EXPECT_GT(drawn, 5);
  FreePoints(list);
}

// Files that are not fonts, or are cut short, fail cleanly: Load is false
// (or the header is simply not recognised) and nothing can be looked up.
TEST(CiShxFiles, MalformedFilesFailCleanly) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  // A small valid text font to cut and damage.
  auto good = MakeFont(dir, {{'A', Bytes({0x14, 0x10, 0})}, {'B', Bytes({0x24, 0})}});
  std::string bytes;
  ASSERT_TRUE(platform::LoadFileBytes((dir / "font.shx").string(), bytes));
  auto with = [&](std::size_t at, std::initializer_list<int> patch) {
    std::string s = bytes;
    for (int b : patch) s[at++] = char(b);
    return s;
  };
  const std::string bigHead = std::string("AutoCAD-86 bigfont 1.0\r\n\x1a", 25);
  const std::string uniHead = std::string("AutoCAD-86 unifont 1.0\r\n\x1a", 25);
  struct Case {
    const char* what;
    std::string content;
    bool loads;  // Load's answer: true only for an unrecognised header
  } cases[] = {
      {"empty file", "", true},
      {"no signature", "%!PS-AdobeFont-1.0", true},
      {"header only", bytes.substr(0, 24), false},
      {"index cut short", bytes.substr(0, 34), false},
      {"definition cut short", bytes.substr(0, bytes.size() - 6), false},
      {"shape count too large", with(28, {0xFF, 0x7F}), false},
      {"big font index beyond the file", bigHead + std::string("\x08\x00\x01\x00\x00\x00\x00\x00\x10\x00\xff\xff\xff\x0f", 14), false},
      {"big font without index", bigHead + std::string("\x08\x00\x05\x00\xff\xff", 6), false},
      {"unifont definition beyond the file", uniHead + std::string("\x02\x00\x00\x00\x06\x00x\x00\x0a\x02\x00\x00\x41\x00\xff\x00", 16), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / (std::string(c.what) + ".shx");
    ASSERT_TRUE(platform::SaveFileBytes(file.string(), c.content));
    TciSHXFont font(file.string());
    EXPECT_EQ(font.Load(), c.loads);
    EXPECT_FALSE(font.GetLoaded());
    EXPECT_EQ(font.FindSymbol('A'), -1);
    TList list;
    double x = 0, y = 0, s = 1;
    EXPECT_FALSE(font.ProcessSymb('A', x, y, s, false, false, &list));
    EXPECT_EQ(list.Count(), 0);
  }
}

// A file that fails to read is marked missing; it stays missing (even once
// repaired) until the caches are refreshed.
TEST(CiShxFiles, ExistenceCachesHoldUntilRefreshed) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  const std::string file = (dir / "later.shx").string();
  TciSHXFont font(file);
  EXPECT_FALSE(font.Load());
  EXPECT_FALSE(CachedFileExists(file));
  auto made = MakeFont(dir, {{'A', Bytes({0x14, 0})}});
  fs::copy_file(dir / "font.shx", file);
  EXPECT_FALSE(font.Load());  // still the cached answer
  EXPECT_TRUE(CachedDirectoryExists(dir.string()));
  RefreshHashLists();
  EXPECT_TRUE(font.Load());
  EXPECT_GE(font.FindSymbol('A'), 0);
}

// Glyphs are read from the font's file as they are first drawn, at the place
// the file was found; a file renamed since (here only its case, which the
// program's lookup ignores) is looked up again.
TEST(CiShxFiles, GlyphsReadAfterTheFileWasRenamed) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  auto font = MakeFont(dir, {{'A', Bytes({0x24, 0})}, {'B', Bytes({0x14, 0x20, 0})}});
  TList list;
  double ax = 0, ay = 0;
  ASSERT_TRUE(font->GetSymbol('A', 0, 0, false, false, false, false, &list, ax, ay));
  EXPECT_DOUBLE_EQ(ay, 2);  // two up
  FreePoints(list);
  fs::rename(dir / "font.shx", dir / "FONT.SHX");
  ASSERT_TRUE(font->GetSymbol('B', 0, 0, false, false, false, false, &list, ax, ay));
  EXPECT_DOUBLE_EQ(ax, 2);  // one up, two right
  EXPECT_DOUBLE_EQ(ay, 1);
  FreePoints(list);
}

// SaveAs then Load gives the same codes, lengths and definitions, for a
// sample font and for a made one.
TEST(CiShxFiles, SaveAsRoundTrip) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  std::vector<fs::path> sources;
  if (fs::exists(kShxData)) sources.push_back(kShxData / "shxparser-corpus/shapes-1.0/ROMNSIMP.SHX");
  auto made = MakeFont(dir, {{'A', Bytes({1, 0x14, 2, 0x20, 0})}, {300, Bytes({0x12, 0})}});
  sources.push_back(dir / "font.shx");
  for (const auto& src : sources) {
    SCOPED_TRACE(src.string());
    TciSHXFont a(src.string());
    ASSERT_TRUE(a.Load());
    const std::string out = (dir / "copy.shx").string();
    ASSERT_TRUE(a.SaveAs(out));
    RefreshHashLists();
    TciSHXFont b(out);
    ASSERT_TRUE(b.Load());
    ASSERT_EQ(a.GetNumChars(), b.GetNumChars());
    EXPECT_EQ(a.GetAbove(), b.GetAbove());
    EXPECT_EQ(a.GetBelow(), b.GetBelow());
    for (int i = 0; i < a.GetShapes()->Count(); ++i) {
      EXPECT_EQ(a.Record(i)->Code, b.Record(i)->Code);
      EXPECT_EQ(a.Record(i)->DefBytes, b.Record(i)->DefBytes);
      EXPECT_EQ(a.ShapeBytes(i), b.ShapeBytes(i));
    }
  }
}

// The interpreter on small definitions, with the points it must produce.
TEST(CiShxInterpreter, CommandTable) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  const double s2 = std::sqrt(0.5);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool vertical;
    std::vector<P> points;  // after the start point (0, 0, 0, 0)
    double endX, endY;
  } cases[] = {
      {"vector east", Bytes({0x10, 0}), false, {{1, 0, 0, 1}}, 1, 0},
      {"vector north-east", Bytes({0x12, 0}), false, {{1, 1, 0, 1}}, 1, 1},
      {"vector lengths and directions", Bytes({0x24, 0x3A, 0}), false, {{0, 2, 0, 1}, {-3, -1, 0, 1}}, -3, -1},
      {"pen up and down", Bytes({2, 0x10, 1, 0x14, 0}), false, {{1, 0, 0, 0}, {1, 1, 0, 1}}, 1, 1},
      {"full circle counter-clockwise", Bytes({10, 1, 0x00, 0}), false, {{-2, 0, -1, 1}, {0, 0, -1, 1}}, 0, 0},
      {"quarter arc clockwise", Bytes({10, 2, 0x82 | 0x20, 0}), false,  // from octant 2, two octants clockwise
       {{2, -2, -std::tan(2 * M_PI / 16), 1}}, 2, -2},
      {"fractional arc ends on an octant", Bytes({11, 0, 0, 0, 1, 0x01, 0}), false,
       {{s2 - 1, s2, std::tan(M_PI / 16), 1}}, s2 - 1, s2},
      {"displacements and their end", Bytes({9, 1, 2, 0xFF, 0xFF, 0, 0, 0x10, 0}), false,
       {{1, 2, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}, 1, 1},
      {"bulge arcs", Bytes({13, 2, 0, 127, 0xFE, 0, 0xC1, 0, 0, 0}), false,
       {{2, 0, 1, 1}, {0, 0, -63.0 / 127, 1}}, 0, 0},
      {"skipped displacement in horizontal text", Bytes({14, 8, 2, 14, 0x10, 0}), false, {{1, 0, 0, 1}}, 1, 0},
      {"the same in vertical text", Bytes({14, 8, 2, 14, 0x10, 0}), true, {{2, 14, 0, 1}, {3, 14, 0, 1}}, 3, 14},
      {"skipped bulge list", Bytes({14, 13, 3, 3, 20, 0, 0, 0}), false, {}, 0, 0},
      {"scale down, by zero and up", Bytes({3, 2, 3, 0, 0x14, 4, 4, 0x10, 0}), false, {{0, 0.5, 0, 1}, {2, 0.5, 0, 1}}, 2, 0.5},
      {"push and pop", Bytes({5, 0x14, 6, 0x10, 0}), false, {{0, 1, 0, 1}, {0, 0, 0, 0}, {1, 0, 0, 1}}, 1, 0},
      {"pop on an empty stack", Bytes({6, 0x10, 0}), false, {{1, 0, 0, 1}}, 1, 0},
      {"fifth push is ignored", Bytes({5, 5, 5, 5, 0x10, 5, 6, 6, 6, 6, 6, 0}), false,
       {{1, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0, 0},
      {"operands cut by the end", Bytes({0x10, 8, 1}), false, {{1, 0, 0, 1}}, 1, 0},
  };
  std::map<int, std::vector<uint8_t>> shapes;
  for (std::size_t i = 0; i < std::size(cases); ++i) shapes[int(33 + i)] = cases[i].bytes;
  auto font = MakeFont(dir, shapes);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    TList list;
    double x = 0, y = 0, scale = 1;
    ASSERT_TRUE(font->ProcessSymb(uint16_t(33 + i), x, y, scale, c.vertical, false, &list));
    auto pts = Points(list);
    FreePoints(list);
    ASSERT_EQ(pts.size(), c.points.size() + 1);
    EXPECT_EQ(pts[0].pen, 0);
    for (std::size_t k = 0; k < c.points.size(); ++k) {
      EXPECT_NEAR(pts[k + 1].x, c.points[k].x, 1e-9) << k;
      EXPECT_NEAR(pts[k + 1].y, c.points[k].y, 1e-9) << k;
      EXPECT_NEAR(pts[k + 1].bulge, c.points[k].bulge, 1e-9) << k;
      EXPECT_EQ(pts[k + 1].pen, c.points[k].pen) << k;
    }
    EXPECT_NEAR(x, c.endX, 1e-9);
    EXPECT_NEAR(y, c.endY, 1e-9);
  }
}

TEST(CiShxInterpreter, CacheExtentsScaleAndSubshapes) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  auto font = MakeFont(dir, {
                                {'A', Bytes({0x24, 2, 0x40, 0})},         // (0,0)-(0,2), advance (4,2)
                                {'B', Bytes({2, 0x40, 0})},               // nothing drawn
                                {'C', Bytes({7, 'A', 0x10, 0})},          // A, then one unit east
                                {'D', Bytes({7, 'D', 0})},                // refers to itself
                                {'E', Bytes({7, 'Z', 0})},                // refers to a missing shape
                                {'F', Bytes({4, 3, 0})},                  // scales what follows it by 3
                                {'G', Bytes({10, 1, 0x10 | 4, 0})},       // half circle from octant 1
                            });
  TList list;
  double x = 10, y = 20, scale = 2;
  ASSERT_TRUE(font->ProcessSymb('A', x, y, scale, false, false, &list));
  auto pts = Points(list);
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_DOUBLE_EQ(pts[1].y, 24);  // scaled copy at the offset
  EXPECT_DOUBLE_EQ(x, 18);
  EXPECT_DOUBLE_EQ(y, 24);
  const TciSHXRecord* a = font->Record(font->FindSymbol('A'));
  EXPECT_EQ(a->MinX, 0);
  EXPECT_EQ(a->MaxX, 0);
  EXPECT_EQ(a->MinY, 0);
  EXPECT_EQ(a->MaxY, 2);
  EXPECT_TRUE(a->Lines != nullptr);
  EXPECT_TRUE(a->VertLines == nullptr);
  FreePoints(list);

  x = y = 0;
  scale = 1;
  ASSERT_TRUE(font->ProcessSymb('B', x, y, scale, false, false, &list));
  const TciSHXRecord* b = font->Record(font->FindSymbol('B'));
  EXPECT_EQ(b->MinX, 0);
  EXPECT_EQ(b->MaxX, 0);
  EXPECT_EQ(b->MinY, 0);
  EXPECT_EQ(b->MaxY, 0);
  FreePoints(list);

  x = y = 0;
  ASSERT_TRUE(font->ProcessSymb('C', x, y, scale, false, false, &list));
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 2);
  EXPECT_EQ(list.Count(), 5);  // C's start, A's three points, the east vector
  FreePoints(list);

  for (uint16_t code : {uint16_t('D'), uint16_t('E')}) {
    x = y = 0;
    EXPECT_FALSE(font->ProcessSymb(code, x, y, scale, false, false, &list));
    EXPECT_EQ(x, 0);
    FreePoints(list);
  }

  x = y = 0;
  scale = 1;
  ASSERT_TRUE(font->ProcessSymb('F', x, y, scale, false, false, &list));
  EXPECT_DOUBLE_EQ(scale, 3);
  FreePoints(list);

  // Arc extents follow the arc, not only its end points: a half circle of
  // radius 1 from octant 1 (45 degrees) through 90 degrees to 225 degrees.
  x = y = 0;
  scale = 1;
  ASSERT_TRUE(font->ProcessSymb('G', x, y, scale, false, false, &list));
  const TciSHXRecord* g = font->Record(font->FindSymbol('G'));
  const double cx = -std::sqrt(0.5), cy = -std::sqrt(0.5);
  EXPECT_NEAR(g->MaxY, cy + 1, 0.02);
  EXPECT_NEAR(g->MinX, cx - 1, 0.02);
  FreePoints(list);
}

// Subshapes called many times over, level upon level, would multiply into
// billions of points: such a shape fails at once.
TEST(CiShxInterpreter, SubshapeFanOutIsBounded) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  std::vector<uint8_t> calls, inner;
  for (int i = 0; i < 400; ++i) {
    calls.push_back(7);
    calls.push_back('C');
    inner.push_back(7);
    inner.push_back('D');
  }
  calls.push_back(0);
  inner.push_back(0);
  auto font = MakeFont(dir, {{'B', calls}, {'C', inner}, {'D', Bytes({0x10, 0x14, 0x18, 0x1C, 0})}});
  TList list;
  double x = 0, y = 0, scale = 1;
  EXPECT_TRUE(font->ProcessSymb('C', x, y, scale, false, false, &list));  // 400 x 5 points
  EXPECT_EQ(list.Count(), 1 + 400 * 5);
  FreePoints(list);
  x = y = 0;
  EXPECT_FALSE(font->ProcessSymb('B', x, y, scale, false, false, &list));
  EXPECT_EQ(list.Count(), 0);
}

TEST(CiShxInterpreter, UnderlineOverlineAndScaledSymbols) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  auto font = MakeFont(dir, {{'A', Bytes({0x24, 2, 0xC0, 0x2C, 0})}});  // advance 12, above 10
  TList list;
  double ax = 0, ay = 0;
  ASSERT_TRUE(font->GetSymbol('A', 1, 1, false, false, true, true, &list, ax, ay));
  EXPECT_DOUBLE_EQ(ax, 13);
  auto pts = Points(list);
  FreePoints(list);
  ASSERT_GE(pts.size(), 4u);
  const std::size_t n = pts.size();
  // underline at -0.2 above, overline at 1.2 above, shifted by 0.15 width
  EXPECT_DOUBLE_EQ(pts[n - 4].x, 1 - 0.15 * 12);
  EXPECT_DOUBLE_EQ(pts[n - 4].y, 1 - 2);
  EXPECT_EQ(pts[n - 4].pen, 0);
  EXPECT_DOUBLE_EQ(pts[n - 3].x, 13 - 0.15 * 12);
  EXPECT_EQ(pts[n - 3].pen, 1);
  EXPECT_DOUBLE_EQ(pts[n - 2].y, 1 + 12);

  ASSERT_TRUE(font->GetScaledSymbol('A', 5, 0, 0.5, false, false, false, false, &list, ax, ay));
  EXPECT_DOUBLE_EQ(ax, 5 + 0.5 * 12);
  pts = Points(list);
  FreePoints(list);
  EXPECT_DOUBLE_EQ(pts[1].y, 1);  // (0, 2) at half size
  EXPECT_FALSE(font->GetSymbol('Q', 0, 0, false, false, false, false, &list, ax, ay));
  EXPECT_EQ(list.Count(), 0);
}

// Polylines encoded as shape bytes decode to the same points within half a
// quantisation step, however long the polyline; a largest step of 254 is
// first scaled up by 127.
TEST(CiShxWriter, ConvertPolyToShapeRoundTrip) {
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  struct Case {
    const char* what;
    std::vector<P> points;
  };
  std::vector<P> walk{{0, 0, 0, 0}};
  for (int i = 1; i <= 600; ++i) walk.push_back({i * 0.37, std::sin(i * 0.1) * 3.3, 0, i % 50 ? 1 : 0});
  std::vector<Case> cases = {
      {"largest step 254", {{0, 0, 0, 0}, {254, 0, 0, 1}, {254, 100, 0, 1}, {3, 99, 0, 0}}},
      {"small steps", {{0, 0, 0, 0}, {0.5, 0.25, 0, 1}, {1, 0, 0, 1}}},
      {"arcs", {{0, 0, 0, 0}, {10, 0, 1, 1}, {0, 0, -0.5, 1}}},
      {"long polyline", walk},
      {"huge", {{0, 0, 0, 0}, {1e6, -2e5, 0, 1}}},
  };
  std::map<int, std::vector<uint8_t>> shapes;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    TList pts;
    for (const P& p : cases[i].points) SHXAddPoint(&pts, p.x, p.y, p.bulge, uint8_t(p.pen));
    std::vector<uint8_t> bytes;
    const int n = TciSHXFont::ConvertPolyToShape(bytes, &pts);
    FreePoints(pts);
    EXPECT_EQ(n, int(bytes.size()));
    EXPECT_EQ(bytes.back(), 0);
    if (i == 0) { EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2)), Bytes({4, 127})); }
    shapes[int(33 + i)] = bytes;
  }
  auto font = MakeFont(dir, shapes);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    double m = 0;
    const auto& in = cases[i].points;
    for (std::size_t k = 1; k < in.size(); ++k)
      m = std::max({m, std::fabs(in[k].x - in[k - 1].x), std::fabs(in[k].y - in[k - 1].y)});
    const double tolerance = (m / 126 + 0.01) * 0.51;  // half a quantum
    TList list;
    double x = 0, y = 0, scale = 1;
    ASSERT_TRUE(font->ProcessSymb(uint16_t(33 + i), x, y, scale, false, false, &list));
    auto out = Points(list);
    FreePoints(list);
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t k = 1; k < in.size(); ++k) {
      EXPECT_NEAR(out[k].x, in[k].x, tolerance) << k;
      EXPECT_NEAR(out[k].y, in[k].y, tolerance) << k;
      EXPECT_EQ(out[k].pen, in[k].pen) << k;
      EXPECT_NEAR(out[k].bulge, in[k].bulge, 0.5 / 127) << k;
    }
  }
}

// The font generator's Hershey conversion: the shipped simplex.shx reloads
// through the reader, and its strokes are the Hershey coordinates.
TEST(CiShxFonts, ShippedSimplexMatchesHershey) {
  const std::string jhf = "/usr/share/hershey-fonts/rowmans.jhf";
  std::string text;
  if (!platform::LoadFileBytes(jhf, text))
    GTEST_SKIP() << "hershey-fonts-data is not installed (" << jhf << "): the shipped simplex.shx is not checked";
  std::vector<shxmake::HersheyGlyph> glyphs;
  ASSERT_TRUE(shxmake::ReadHershey(text, glyphs, nullptr));
  ASSERT_EQ(glyphs.size(), 96u);  // 32-126 and a small circle, the degree sign (127)
  const std::string shipped = std::string(QZ_SOURCE_DIR) + "/data/Fonts/simplex.shx";
  TciSHXFont font(shipped);
  ASSERT_TRUE(font.Load());
  ASSERT_EQ(font.GetKind(), tkNormSHX);
  EXPECT_EQ(font.GetAbove(), shxmake::kHersheyAbove);
  EXPECT_EQ(font.GetBelow(), shxmake::kHersheyBelow);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const auto& g = glyphs[i];
    SCOPED_TRACE("character " + std::to_string(32 + i));
    TList* pts = shxmake::ShapePoints(font, uint16_t(32 + i));
    ASSERT_TRUE(pts);
    auto got = Points(*pts);
    SHXFreePoly(pts);
    // Expected: the start, each stroke's points (a move, then drawn), the advance.
    std::vector<P> want{{0, 0, 0, 0}};
    for (const auto& stroke : g.strokes)
      for (std::size_t k = 0; k < stroke.size(); ++k)
        want.push_back({shxmake::HersheyX(g, stroke[k].first), shxmake::HersheyY(stroke[k].second), 0, k ? 1 : 0});
    want.push_back({double(g.right - g.left), 0, 0, 0});
    // the interpreter's start point, the points, then the end position
    ASSERT_EQ(got.size(), want.size() + 1);
    // Integer coordinates come back exactly.
    for (std::size_t k = 1; k < want.size(); ++k) {
      EXPECT_NEAR(got[k].x, want[k].x, 1e-9) << k;
      EXPECT_NEAR(got[k].y, want[k].y, 1e-9) << k;
      EXPECT_EQ(got[k].pen, want[k].pen) << k;
    }
  }
  // Regenerated from the package, the font is byte for byte the shipped one.
  const qz::testing::ScratchFolder scratch("shx");
  const fs::path dir = scratch.path();
  TciSHXFont again("");
  shxmake::HersheyToFont(glyphs, "simplex", again);
  ASSERT_TRUE(again.SaveAs((dir / "simplex.shx").string()));
  std::string a, b;
  ASSERT_TRUE(platform::LoadFileBytes((dir / "simplex.shx").string(), a));
  ASSERT_TRUE(platform::LoadFileBytes(shipped, b));
  EXPECT_TRUE(a == b) << "data/Fonts/simplex.shx differs from the generator's output; run tools/make-fonts";
}

}  // namespace
}  // namespace cadlib

#undef SKIP_WITHOUT_TESTDATA
