// The JWW reader and its conversion into the panel: made-up files for the
// header versions and the object stream's rules, damaged files, and the
// outside sample drawings of ../shared/testdata/jww.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/jww_reader.h"
#include "platform/text_cp932.h"
#include "support/test_numbers.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using qz::testing::kPi;

/// Little-endian writer for made-up JWW files.
struct Bytes {
  std::string s;
  Bytes& U8(unsigned v) { s += static_cast<char>(v); return *this; }
  Bytes& U16(unsigned v) { U8(v & 0xFF); return U8((v >> 8) & 0xFF); }
  Bytes& U32(std::uint32_t v) { U16(v & 0xFFFF); return U16(v >> 16); }
  Bytes& F64(double d) {
    char b[8];
    std::memcpy(b, &d, 8);
    s.append(b, 8);
    return *this;
  }
  Bytes& Zero(std::size_t n) { s.append(n, '\0'); return *this; }
  Bytes& Str(const std::string& t) {
    if (t.size() < 255) U8(static_cast<unsigned>(t.size()));
    else U8(255).U16(static_cast<unsigned>(t.size()));
    s += t;
    return *this;
  }
};

/// A header of `version` with zero fields and empty strings.
Bytes Header(std::uint32_t v) {
  Bytes b;
  b.s = "JwwData.";
  b.U32(v).Str("memo").Zero(8 + 148 * 16 + 4 * 21 + 8 * 3 + 8 + 8 * 5);
  for (int i = 0; i < 256 + 16; ++i) b.Str("");
  b.Zero(28);
  if (v >= 300) b.Zero(16);
  b.Zero(4 + 48 + 4 * (v < 300 ? 24 : 28));
  if (v >= 300) b.Zero(28 * 4 + 24 + 4 + 24 + 4);
  b.Zero(80 + 8 + 80 + 160 + 128 + 100 + 64 + 44 + 20 + 72 + 8);
  if (v >= 420) {
    b.Zero(8 * 257);
    for (int i = 0; i < 257; ++i) b.Str("").Zero(16);
    b.Zero(16 * 33);
    for (int i = 0; i < 33; ++i) b.Str("").Zero(84);
  }
  b.Zero(280 + 24 + 8 + 16 + 4 + 48);
  return b;
}

struct Attr {
  unsigned lineType = 1, colour = 1, layer = 0, group = 0;
};

void AttrBytes(Bytes& b, std::uint32_t v, const Attr& a) {
  b.U32(0).U8(a.lineType).U16(a.colour);
  if (v >= 351) b.U16(1);
  b.U16(a.layer).U16(a.group).U16(0);
}

/// An object stream writer that numbers classes as the archive does.
struct Stream {
  std::uint32_t v;
  Bytes& b;
  std::map<std::string, unsigned> index;
  unsigned next = 1;
  void Tag(const std::string& cls) {
    auto it = index.find(cls);
    if (it == index.end()) {
      b.U16(0xFFFF).U16(v).U16(static_cast<unsigned>(cls.size()));
      b.s += cls;
      index[cls] = next++;
    } else {
      b.U16(0x8000 | it->second);
    }
    ++next;
  }
  void Line(double x1, double y1, double x2, double y2, Attr a = {}) {
    Tag("CDataSen");
    AttrBytes(b, v, a);
    b.F64(x1).F64(y1).F64(x2).F64(y2);
  }
  void Arc(double cx, double cy, double r, double s, double d, double axis, double flat,
           unsigned full, Attr a = {}) {
    Tag("CDataEnko");
    AttrBytes(b, v, a);
    b.F64(cx).F64(cy).F64(r).F64(s).F64(d).F64(axis).F64(flat).U32(full);
  }
  void Point(double x, double y, Attr a = {}) {
    Tag("CDataTen");
    AttrBytes(b, v, a);
    b.F64(x).F64(y).U32(0);
    if (a.lineType == 100) b.U32(7).F64(1).F64(2);
  }
  void Text(double x, double y, double size, double angleDeg, const std::string& t, Attr a = {}) {
    Tag("CDataMoji");
    AttrBytes(b, v, a);
    b.F64(x).F64(y).F64(x + 10).F64(y).U32(0).F64(size).F64(size).F64(0).F64(angleDeg);
    b.Str("font").Str(t);
  }
  void Solid(Attr a) {
    Tag("CDataSolid");
    AttrBytes(b, v, a);
    for (int i = 0; i < 8; ++i) b.F64(i);
    if (a.colour == 10) b.U32(0x123456);
  }
  void List(unsigned members) {
    Tag("CDataList");
    AttrBytes(b, v, {});
    b.U32(1).U32(0).U32(0).Str("blk").U16(members);
  }
};

std::string Load(TCADPanel& p, const std::string& bytes) {
  std::string err;
  p.LoadJwwBytes(bytes, err);
  return err;
}

TEST(JwwReader, HeaderOfEveryVersionIsReadPastToTheStream) {
  // Widths come with 351, items 14/17 with 300, pens and line types with 420.
  for (std::uint32_t v : {230u, 300u, 350u, 351u, 420u, 500u, 600u, 700u}) {
    Bytes b = Header(v);
    b.U16(1);
    Stream s{v, b, {}, 1};
    s.Line(1, 2, 30, 40);
    b.U16(0);
    TCADPanel p;
    EXPECT_EQ(Load(p, b.s), "") << v;
    double x1, y1, x2, y2;
    ASSERT_TRUE(p.GetLine(0, x1, y1, x2, y2)) << v;
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(y2, 40);
    JWWHead h;
    EXPECT_TRUE(ReadJwwHeaderBytes(b.s, h));
    EXPECT_EQ(h.Memo, "memo");
  }
  for (std::uint32_t v : {231u, 299u, 100u}) {
    Bytes b = Header(v);
    b.U16(1);
    Stream s{v, b, {}, 1};
    s.Line(1, 2, 30, 40);
    TCADPanel p;
    EXPECT_EQ(Load(p, b.s), "") << v;  // refused quietly
    EXPECT_EQ(p.GetEntityCount(), 0) << v;
  }
  TCADPanel p;
  EXPECT_EQ(Load(p, "JwwDatX" + Header(600).s.substr(7)), "");
  EXPECT_EQ(p.GetEntityCount(), 0);
}

TEST(JwwReader, ObjectStreamRules) {
  const std::uint32_t v = 600;
  Bytes b = Header(v);
  b.U16(6);                            // the objects outside block definitions
  Stream s{v, b, {}, 1};
  s.Line(0, 0, 1, 0);                  // class 1, object 2
  s.Arc(0, 0, 5, 0, 1, 0, 1, 0);       // class 3, object 4
  s.Point(3, 4, {100, 1, 0, 0});       // point of line type 100 carries three more values
  s.Solid({1, 10, 0, 0});              // colour 10 carries a 32-bit colour
  b.U16(3);                            // a small count: passed over
  s.List(3);                           // the next three objects belong to the block
  s.Line(0, 0, 2, 0);
  s.Point(1, 1);
  s.Arc(0, 0, 1, 0, 1, 0, 1, 1);
  s.Line(0, 0, 3, 0);                  // top level again
  s.List(0);                           // claims nothing
  s.Line(0, 0, 4, 0);
  b.U16(0);
  JwwDrawing d;
  ReadJwwEntitiesBytes(b.s, d);
  ASSERT_EQ(d.Lines.size(), 3u);
  EXPECT_EQ(d.Lines[1].X2, 3);
  EXPECT_EQ(d.Lines[2].X2, 4);
  ASSERT_EQ(d.Arcs.size(), 1u);
  EXPECT_EQ(d.Arcs[0].Radius, 5);
  ASSERT_EQ(d.Points.size(), 1u);
  EXPECT_EQ(d.Points[0].Code, 7u);
  EXPECT_EQ(d.Points[0].Scale, 2);
  ASSERT_EQ(d.Solids.size(), 1u);
  EXPECT_EQ(d.Solids[0].Colour, 0x123456u);
  ASSERT_EQ(d.BlockList.Lists.size(), 2u);
  ASSERT_EQ(d.BlockList.Members.size(), 3u);
  EXPECT_EQ(d.BlockList.Members[0].Class, TJWWBlockList::kLine);
  EXPECT_EQ(d.BlockList.Members[1].Class, TJWWBlockList::kPoint);
  EXPECT_EQ(d.BlockList.Members[2].Class, TJWWBlockList::kArc);
  EXPECT_EQ(d.BlockList.Lines[0].X2, 2);

  // Index 3 means the arc only by the counting rule: a reference to index 2
  // (an object, not a class) has no class and no fields.
  Bytes c = Header(v);
  c.U16(2);
  Stream t{v, c, {}, 1};
  t.Line(0, 0, 1, 0);
  t.Arc(0, 0, 5, 0, 1, 0, 1, 0);
  c.U16(0x8002);
  c.U16(0x8003);  // the arc class again
  AttrBytes(c, v, {});
  for (int i = 0; i < 7; ++i) c.F64(i == 2 ? 9 : 0);
  c.U32(1);
  JwwDrawing e;
  ReadJwwEntitiesBytes(c.s, e);
  ASSERT_EQ(e.Arcs.size(), 2u);
  EXPECT_EQ(e.Arcs[1].Radius, 9);

  // A string of length byte 255 and a 16-bit length of 300.
  Bytes l = Header(v);
  l.U16(1);
  Stream u{v, l, {}, 1};
  u.Text(0, 0, 3, 0, std::string(300, 'a'));
  JwwDrawing f;
  ReadJwwEntitiesBytes(l.s, f);  // runs to the end of the file without a 0 tag
  ASSERT_EQ(f.Texts.size(), 1u);
  EXPECT_EQ(f.Texts[0].Text, std::string(300, 'a'));
}

TEST(JwwReader, ConversionIntoThePanel) {
  const std::uint32_t v = 700;
  Bytes b = Header(v);
  b.U16(10);
  Stream s{v, b, {}, 1};
  s.Line(0, 0, 10, 0, {3, 3, 15, 0});
  s.Line(0, 0, 0, 10, {9, 2, 15, 2});   // colour 2 maps to 0; layer group plays no part
  s.Line(0, 0, 0, 0.00001, {1, 1, 4, 0});  // refused by the panel: no layer "4"
  s.Arc(1, 2, 10, 0, 1, 0.3, 0.5, 0, {5, 4, 3, 0});    // ellipse
  s.Arc(0, 0, 10, 1, -0.5, 0.2, 1.0, 0, {7, 8, 6, 0});  // arc 0.7 .. 1.2
  s.Arc(0, 0, 3, 1, 1, 0, 1.0, 1, {1, 1, 6, 0});        // full circle whatever the angles
  s.Point(5, 6, {100, 7, 8, 0});
  s.Text(1, 1, 2.5, 90, "\x82\xa0" "abc", {1, 5, 9, 0});
  s.Text(2, 2, 3.5, 0, "x", {1, 6, 9, 1});
  s.Solid({1, 10, 0, 0});  // read, not added
  b.U16(0);
  TCADPanel p;
  ASSERT_EQ(Load(p, b.s), "");
  ASSERT_EQ(p.GetEntityCount(), 8);
  const std::vector<std::string> layers{"15", "3", "6", "8", "9"};
  EXPECT_EQ(p.GetLayerList(), layers);
  PanelEntityAttr a;
  ASSERT_TRUE(p.GetEntityAttr(0, a));
  EXPECT_EQ(a.LineType, 1);
  EXPECT_EQ(a.Color, 2);
  ASSERT_TRUE(p.GetEntityAttr(1, a));
  EXPECT_EQ(a.LineType, 2);
  EXPECT_EQ(a.Color, 0);
  EXPECT_EQ(a.Layer, "15");
  double cx, cy, rot, ra, rb, st, en, r;
  ASSERT_TRUE(p.GetEllipse(2, cx, cy, rot, ra, rb, st, en));
  EXPECT_EQ(ra, 10);
  EXPECT_EQ(rb, 5);
  EXPECT_EQ(rot, 0.3);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(en, 1);
  ASSERT_TRUE(p.GetEntityAttr(2, a));
  EXPECT_EQ(a.LineType, 3);
  EXPECT_EQ(a.Color, 5);
  ASSERT_TRUE(p.GetArc(3, cx, cy, r, st, en));
  EXPECT_NEAR(st, 0.7, 1e-12);
  EXPECT_NEAR(en, 1.2, 1e-12);
  ASSERT_TRUE(p.GetEntityAttr(3, a));
  EXPECT_EQ(a.LineType, 4);
  EXPECT_EQ(a.Color, 11);
  ASSERT_TRUE(p.GetCircle(4, cx, cy, r));
  EXPECT_EQ(r, 3);
  double x, y;
  ASSERT_TRUE(p.GetPoint(5, x, y));
  EXPECT_EQ(x, 5);
  ASSERT_TRUE(p.GetEntityAttr(5, a));
  EXPECT_EQ(a.Color, 12);
  double ang, h;
  std::string text;
  ASSERT_TRUE(p.GetText(6, x, y, ang, h, text));
  EXPECT_NEAR(ang, kPi / 2, 1e-15);
  EXPECT_EQ(h, 2.5);
  EXPECT_EQ(text, "\x82\xa0" "abc");
  ASSERT_TRUE(p.GetEntityAttr(6, a));
  EXPECT_EQ(a.Color, 4);
}

TEST(JwwReader, MappingTables) {
  const std::map<int, int> lt{{0, 0}, {1, 0}, {2, 2}, {9, 2}, {3, 1}, {4, 1}, {5, 3},
                              {6, 3}, {7, 4}, {8, 4}, {10, 0}, {100, 0}};
  for (auto [in, out] : lt) EXPECT_EQ(MapJwwLineType(in), out) << in;
  const std::map<int, int> col{{0, 0}, {1, 7}, {2, 0}, {3, 2}, {4, 5}, {5, 4},
                               {6, 3}, {7, 12}, {8, 11}, {9, 0}, {10, 0}};
  for (auto [in, out] : col) EXPECT_EQ(MapJwwColour(in), out) << in;
}

TEST(JwwReader, DamagedFilesGiveAnErrorAndAddNothing) {
  const std::string cut = platform::Jp("ファイルが途中で終わっているため読み込めませんでした。");
  const std::string damaged = platform::Jp("ファイルが壊れているため読み込めませんでした。");
  const std::uint32_t v = 600;
  Bytes b = Header(v);
  b.U16(3);
  Stream s{v, b, {}, 1};
  s.Line(0, 0, 10, 0);
  s.Text(1, 1, 2.5, 0, "abc");
  s.Arc(0, 0, 10, 0, 1, 0, 1, 0);
  {
    TCADPanel whole;
    EXPECT_EQ(Load(whole, b.s), "");  // the three objects, without an end tag
    EXPECT_EQ(whole.GetEntityCount(), 3);
  }
  // Cut at every length from the version on, between two objects too:
  // fewer objects than the count, or a read past the end, is a cut, and
  // nothing is converted.
  for (std::size_t n = 8; n < b.s.size(); ++n) {
    TCADPanel p;
    EXPECT_EQ(Load(p, b.s.substr(0, n)), cut) << n;
    EXPECT_EQ(p.GetEntityCount(), 0) << n;
  }
  // An end tag before the count is reached: the reading fell out of step
  // (a changed byte), and the file is damaged; with the count reached it
  // ends the stream as written.
  {
    TCADPanel p;
    Bytes e = Header(v);
    e.U16(3);
    Stream u{v, e, {}, 1};
    u.Line(0, 0, 10, 0);
    e.U16(0);
    EXPECT_EQ(Load(p, e.s), damaged);
    EXPECT_EQ(p.GetEntityCount(), 0);
    TCADPanel q;
    Bytes f = Header(v);
    f.U16(1);
    Stream w{v, f, {}, 1};
    w.Line(0, 0, 10, 0);
    f.U16(0);
    EXPECT_EQ(Load(q, f.s), "");
    EXPECT_EQ(q.GetEntityCount(), 1);
  }
  // A block definition whose members the file does not hold.
  {
    Bytes m = Header(v);
    m.U16(1);
    Stream u{v, m, {}, 1};
    u.Line(0, 0, 10, 0);
    m.U16(1);
    u.List(3);
    u.Line(0, 0, 1, 0);
    TCADPanel p;
    EXPECT_EQ(Load(p, m.s), cut);
  }
  // More objects of one class than the count at the start of the stream.
  Bytes c = Header(v);
  c.U16(1);
  Stream t{v, c, {}, 1};
  t.Line(0, 0, 1, 0);
  t.Line(0, 0, 2, 0);
  TCADPanel p;
  EXPECT_EQ(Load(p, c.s), damaged);
  EXPECT_EQ(p.GetEntityCount(), 0);
  // A tag that names an object or a class the stream has not yet given:
  // the reading is out of step, though the count it read may be 0.
  for (const std::uint16_t tag : {std::uint16_t{0x0008}, std::uint16_t{0x8005}}) {
    Bytes o = Header(v);
    o.U16(0);
    o.U16(tag);
    o.U16(0);
    TCADPanel q;
    EXPECT_EQ(Load(q, o.s), damaged) << tag;
  }
  // A string length beyond the file.
  Bytes d = Header(v);
  d.U16(1);
  Stream u{v, d, {}, 1};
  u.Text(0, 0, 1, 0, "abc");
  d.s[d.s.size() - 4] = static_cast<char>(0xFF);  // length byte of the text
  EXPECT_NE(Load(p, d.s + "\xff\xff\xff\xff\x7f"), "");
}

// ---- the outside sample drawings

std::string FileBytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// UTF-16LE of a UTF-8 text of the basic plane.
std::string Utf16(const std::string& u) {
  std::string out;
  for (std::size_t i = 0; i < u.size();) {
    const auto c = static_cast<unsigned char>(u[i]);
    unsigned cp = c;
    int n = 0;
    if (c >= 0xE0) cp = c & 0x0F, n = 2;
    else if (c >= 0xC0) cp = c & 0x1F, n = 1;
    for (int k = 1; k <= n && i + k < u.size(); ++k) cp = (cp << 6) | (u[i + k] & 0x3F);
    i += n + 1;
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out;
}

/// Class names per file from the folder README's tables ("Classes" column).
std::map<std::string, std::set<std::string>> ReadmeClasses(const fs::path& readme) {
  std::map<std::string, std::set<std::string>> m;
  std::ifstream in(readme);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '|')) cells.push_back(cell);
    const auto a = cells[1].find('`'), e = cells[1].find('`', a + 1);
    std::string name = cells[1].substr(a + 1, e - a - 1);
    for (const auto& c : cells) {
      if (c.find("Sen") == std::string::npos) continue;
      std::stringstream cs(c);
      std::string word;
      std::set<std::string> classes;
      while (cs >> word) {
        word.erase(std::remove(word.begin(), word.end(), '*'), word.end());
        classes.insert(word);
      }
      m[name] = classes;
    }
  }
  return m;
}

TEST(JwwReader, EveryOutsideSampleOpensWithItsClasses) {
  const fs::path root = fs::path(QZ_SHARED_TESTDATA) / "jww";
  if (!fs::exists(root / "README.md")) GTEST_SKIP() << "outside test files missing: " << root;
  const auto classes = ReadmeClasses(root / "README.md");
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string ext = e.path().extension().string();
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".jww" && ext != ".jws") continue;
    ++files;
    const std::string rel = fs::relative(e.path(), root).string();
    // Table names are relative to their section's folder.
    std::string key = rel.substr(rel.find('/') + 1);
    if (!classes.count(key)) key = rel;
    ASSERT_TRUE(classes.count(key)) << rel << " is not in the README";
    const std::set<std::string>& want = classes.at(key);
    const std::string bytes = FileBytes(e.path());
    JwwDrawing d;
    ASSERT_NO_THROW(ReadJwwEntitiesBytes(bytes, d)) << rel;
    ASSERT_GE(d.Head.Version, 600u) << rel;
    std::map<std::string, std::size_t> n;
    n["Sen"] = d.Lines.size() + d.BlockList.Lines.size();
    n["Enko"] = d.Arcs.size() + d.BlockList.Arcs.size();
    n["Ten"] = d.Points.size() + d.BlockList.Points.size();
    n["Moji"] = d.Texts.size() + d.BlockList.Texts.size();
    n["Solid"] = d.Solids.size() + d.BlockList.Solids.size();
    n["Block"] = d.Blocks.size() + d.BlockList.Blocks.size();
    n["List"] = d.BlockList.Lists.size();
    for (const auto& [cls, count] : n)
      EXPECT_EQ(count > 0, want.count(cls) > 0) << rel << ": " << cls << " " << count;
    // Texts are the file's CP932 bytes as stored.
    // Texts are the file's CP932 bytes as stored (a text the file holds in
    // UTF-16 comes out as its CP932 form).
    for (const JwwText& t : d.Texts)
      EXPECT_TRUE(bytes.find(t.Text) != std::string::npos ||
                  bytes.find(Utf16(platform::Cp932ToUtf8(t.Text))) != std::string::npos)
          << rel;

    // Through the panel: the top-level lines, arcs, points and texts, less
    // what the panel refuses as degenerate; a drawing with block references
    // gets their blocks' members besides.
    TCADPanel p;
    std::string err;
    p.LoadJww(platform::Utf8ToCp932(e.path().string()), err);  // names are CP932
    EXPECT_EQ(err, "") << rel;
    std::map<int, std::size_t> kinds;
    for (int i = 0; i < p.GetEntityCount(); ++i) ++kinds[p.Entity(i).Kind];
    std::size_t lines = 0;
    for (const JwwLine& l : d.Lines) lines += std::hypot(l.X2 - l.X1, l.Y2 - l.Y1) >= 0.00005;
    if (d.Blocks.empty()) {
      EXPECT_EQ(kinds[PK_LINE], lines) << rel;
      EXPECT_EQ(kinds[PK_ARC] + kinds[PK_CIRCLE] + kinds[PK_ELLIPSE], d.Arcs.size()) << rel;
      EXPECT_EQ(kinds[PK_POINT], d.Points.size()) << rel;
      EXPECT_LE(kinds[PK_TEXT], d.Texts.size()) << rel;
    } else {
      EXPECT_GE(kinds[PK_LINE], lines) << rel;
      EXPECT_GE(kinds[PK_ARC] + kinds[PK_CIRCLE] + kinds[PK_ELLIPSE], d.Arcs.size()) << rel;
      EXPECT_GE(kinds[PK_POINT], d.Points.size()) << rel;
      EXPECT_GT(p.GetEntityCount(), static_cast<int>(lines + d.Arcs.size() + d.Points.size())) << rel;
    }
  }
  EXPECT_EQ(files, 35);
  // The README's own text facts.
  JwwDrawing d;
  ReadJwwEntities(platform::Utf8ToCp932((root / "jw_cad-parts/文字部品/LT 1 Info.jws").string()), d);
  bool found = false;
  std::string texts;
  for (const auto* list : {&d.Texts, &d.BlockList.Texts})
    for (const auto& t : *list) {
      texts += t.Text + "|";
      if (t.Text == platform::Jp("１階平面図　S=1:50")) found = true;
    }
  EXPECT_TRUE(found) << platform::Cp932ToUtf8(texts);
  ReadJwwEntities((root / "ezjww/Test1.jww").string(), d);
  EXPECT_EQ(d.Head.Version, 600u);
  EXPECT_EQ(d.Head.Paper, 2u);  // A2
}

}  // namespace
}  // namespace qz
