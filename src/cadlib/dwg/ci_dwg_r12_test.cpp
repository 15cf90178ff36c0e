#include "cadlib/dwg/ci_dwg_r12.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {
namespace {

// A small old-format drawing made by hand: a layer table and an entity
// section; every value little-endian.
class TOldDwg {
 public:
  std::string data;
  explicit TOldDwg(const char* id) : data(0x600, '\0') { std::memcpy(data.data(), id, 6); }
  void Put16(std::size_t at, int v) {
    data[at] = char(v & 0xFF);
    data[at + 1] = char((v >> 8) & 0xFF);
  }
  void Put32(std::size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) data[at + std::size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
  }
  static std::string U16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
  static std::string D(double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
  }
  // An entity record: type, flags, length, layer, option bits, then `body`.
  static std::string Record(int type, int flags, int layer, int opt, const std::string& body) {
    std::string r{char(type), char(flags)};
    r += U16(int(4 + 4 + body.size()));
    r += U16(layer) + U16(opt) + body;
    return r;
  }
  // Layers at 0x100 (item size 64 so that the 32-byte margin leaves them
  // all), entities at 0x200.
  void Finish(const std::vector<std::string>& layers, const std::string& entities, int nameLen) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const std::size_t at = 0x100 + i * 64;
      data[at] = 0;
      std::memcpy(data.data() + at + 1, layers[i].data(), layers[i].size());
      Put16(at + 1 + std::size_t(nameLen), 3);  // colour
      Put16(at + 3 + std::size_t(nameLen), 0);  // line type
    }
    Put16(0x36, 64);
    Put16(0x38, int(layers.size()));
    Put32(0x3C, 0x100);
    std::memcpy(data.data() + 0x200, entities.data(), entities.size());
    Put32(0x14, 0x200);
    Put32(0x18, int32_t(0x200 + entities.size()));
  }
};

std::map<std::string, int> Kinds(TciDXFConverter& c) {
  std::map<std::string, int> m;
  TciDXFEntity* model = c.Blocks()->FindEntByName("*MODEL_SPACE");
  for (int i = 0; model && i < model->GetCount(); ++i) m[model->GetEntity(i)->EntName()]++;
  return m;
}

TEST(DwgOldRecords, NamesIndexesErasedAndEmptyRecords) {
  struct Case {
    const char* id;
    int nameLen;
  } cases[] = {{"AC1009", 34}, {"AC1006", 32}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    TOldDwg f(k.id);
    const std::string line3d = TOldDwg::D(1) + TOldDwg::D(2) + TOldDwg::D(0) + TOldDwg::D(4) + TOldDwg::D(6) + TOldDwg::D(0);
    std::string e;
    e += TOldDwg::Record(1, 0, 1, 0, line3d);            // a line on layer 1
    e += TOldDwg::Record(1 | 0x80, 0, 1, 0, line3d);     // an erased one
    e += std::string{char(6), 0, 0, 0, 0, 0, 0, 0};      // length 0: eight bytes
    e += TOldDwg::Record(19, 0, 0, 1, std::string(1, char(1)));  // closed polyline
    e += TOldDwg::Record(20, 0, 0, 0, TOldDwg::D(0) + TOldDwg::D(0));
    e += TOldDwg::Record(20, 0, 0, 0, TOldDwg::D(5) + TOldDwg::D(0));
    e += TOldDwg::Record(20, 0, 0, 0, TOldDwg::D(5) + TOldDwg::D(5));
    e += TOldDwg::Record(17, 0, 0, 0, "");
    f.Finish({"0", "WALLS"}, e, k.nameLen);
    TciDXFConverter c;
    LoadDWG(c, f.data);
    const auto kinds = Kinds(c);
    EXPECT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds.count("LINE") + kinds.count("POLYLINE"), 2u) << kinds.begin()->first;
    TciDXFEntity* model = c.Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_EQ(model->GetCount(), 2);
    TciDXFEntity* line = model->GetEntity(0);
    ASSERT_NE(line->GetLayer(), nullptr);
    EXPECT_EQ(line->GetLayer()->GetName(), "WALLS");
    // The colour stands behind the name field of the release's width.
    EXPECT_EQ(line->GetLayer()->GetColorCAD().Color, MakeColorCAD(acIndexColor, 3).Color);
    const TFRect box = line->GetBox();
    EXPECT_EQ(box.Left, 1);
    EXPECT_EQ(box.Top, 6);
    auto* poly = dynamic_cast<TciDXFPolyline*>(model->GetEntity(1));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetCount(), 3);
    EXPECT_TRUE(poly->GetClosed());
  }
}

TEST(DwgOldRecords, DamagedHeadersAndCutFilesFailOrLoadCleanly) {
  TOldDwg f("AC1009");
  // Sections and a table that lie beyond the file.
  f.Put32(0x14, 0x500);
  f.Put32(0x18, 0x7FFFFFF0);
  f.Put16(0x36, 64);
  f.Put16(0x38, 30000);
  f.Put32(0x3C, 0x100);
  TciDXFConverter c;
  EXPECT_THROW(LoadDWG(c, f.data), EdwgError);
  TciDXFConverter d;
  EXPECT_THROW(LoadDWG(d, f.data.substr(0, 40)), EdwgError);
}

// The 8-byte value of an extended-data item, least significant byte first.
std::string OldItem64(int type, uint64_t v) {
  std::string s(1, char(type));
  for (int i = 0; i < 8; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}

// A paper-space viewport record: its extended data, and `handle` bytes of
// its own (a count and the bytes, the most significant first) when given.
std::string OldViewport(const std::string& eed, const std::string& handle) {
  std::string body(1, char(2 | 4));  // extra flags: extended data, paper space
  body += TOldDwg::U16(int(eed.size())) + eed;
  body += handle;
  body += TOldDwg::U16(1);  // the layout
  body += TOldDwg::D(5) + TOldDwg::D(5) + TOldDwg::D(0) + TOldDwg::D(10) + TOldDwg::D(8);
  body += TOldDwg::U16(1);  // status
  return TOldDwg::Record(24, 0x40 | (handle.empty() ? 0 : 0x20), 0, 0, body);
}

std::vector<TciDXFEntity*> PaperEntities(TciDXFConverter& c) {
  std::vector<TciDXFEntity*> out;
  TciDXFEntity* paper = c.Blocks()->FindEntByName("*PAPER_SPACE");
  for (int i = 0; paper && i < paper->GetCount(); ++i) out.push_back(paper->GetEntity(i));
  return out;
}

// A viewport's extended data names the layers frozen in it (items of type
// 3) and the viewport's handle (type 5); a handle of its own record stands
// above the latter. Other records keep the handle their record gives.
TEST(DwgOldRecords, ViewportsTakeTheirFrozenLayersAndHandlesRecordsTheirHandles) {
  TOldDwg f("AC1009");
  std::string e;
  e += OldViewport(OldItem64(3, 0x21) + OldItem64(3, 0x2A) + OldItem64(5, 0x150), "");
  e += OldViewport(OldItem64(5, 0x151), std::string{2, 0x01, 0x77});
  // A line with the handle 0x1A2B3C.
  std::string line{3, 0x1A, 0x2B, 0x3C};
  line += TOldDwg::D(0) + TOldDwg::D(0) + TOldDwg::D(0) + TOldDwg::D(1) + TOldDwg::D(1) + TOldDwg::D(0);
  e += TOldDwg::Record(1, 0x20, 0, 0, line);
  f.Finish({"0"}, e, 34);
  TciDXFConverter c;
  LoadDWG(c, f.data);
  std::vector<TciDXFViewport*> vps;
  for (TciDXFEntity* x : PaperEntities(c))
    if (auto* v = dynamic_cast<TciDXFViewport*>(x)) vps.push_back(v);
  ASSERT_EQ(vps.size(), 2u);
  EXPECT_EQ(vps[0]->FrozenLayers, (std::vector<uint64_t>{0x21, 0x2A}));
  EXPECT_EQ(vps[0]->GetHandle(), 0x150u);
  EXPECT_TRUE(vps[1]->FrozenLayers.empty());
  EXPECT_EQ(vps[1]->GetHandle(), 0x177u);
  TciDXFEntity* model = c.Blocks()->FindEntByName("*MODEL_SPACE");
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->GetCount(), 1);
  EXPECT_EQ(model->GetEntity(0)->GetHandle(), 0x1A2B3Cu);
}

// An external reference's block record (flag 4) gives the referenced
// drawing's path behind its base point (option bit 2); other blocks, a
// path starting with "*" and option bits 4 without 2 give none.
TEST(DwgOldRecords, ExternalReferenceBlocksKeepTheirPath) {
  struct TCase {
    const char* what;
    int flags, opt;
    std::string text;
    std::string want;
  } cases[] = {{"a reference", 4, 2, "PARTS\\BOLT.DWG", "PARTS\\BOLT.DWG"},
               {"a plain block", 0, 2, "PARTS\\BOLT.DWG", ""},
               {"a reference's starred text", 4, 2, "*X", ""},
               {"bits 4 without 2", 4, 4, "PARTS\\BOLT.DWG", ""}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    TOldDwg f("AC1009");
    f.data.resize(0x800, '\0');
    // The block table at 0x500 (one record of 64 bytes), the block section
    // at 0x600: BLOCK with its base point and the text, then ENDBLK.
    f.data[0x500] = char(k.flags);
    std::memcpy(f.data.data() + 0x501, "BOLT", 4);
    f.Put32(0x501 + 34, 0);
    f.Put16(0x2C, 64);
    f.Put16(0x2E, 1);
    f.Put32(0x32, 0x500);
    std::string body = TOldDwg::D(1) + TOldDwg::D(2) + TOldDwg::U16(int(k.text.size())) + k.text;
    std::string section = TOldDwg::Record(12, 0, 0, k.opt, body) + TOldDwg::Record(13, 0, 0, 0, "");
    std::memcpy(f.data.data() + 0x600, section.data(), section.size());
    f.Put32(0x1C, 0x600);
    f.Put32(0x24, int32_t(0x600 + section.size() + 32));
    f.Finish({"0"}, "", 34);
    TciDXFConverter c;
    LoadDWG(c, f.data);
    auto* block = dynamic_cast<TciDXFBlock*>(c.Blocks()->FindEntByName("BOLT"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetXrefPath(), k.want);
    EXPECT_EQ(block->BasePoint.X, 1);
  }
}

// A dimension's extrusion stands behind its text and the points its
// option bits announce (24 bytes for each of bits 3-6, 8 for each of bits
// 7-11 and 13; bit 12 announces nothing).
TEST(DwgOldRecords, DimensionsFindTheirExtrusionBehindTheAnnouncedPoints) {
  struct TCase {
    const char* what;
    int opt;
    std::size_t skipped;
  } cases[] = {{"bits 3 and 7", 0x4 | 0x8 | 0x80 | 0x4000, 32},
               {"bits 4-6, 8-11 and 13", 0x4 | 0x70 | 0xF00 | 0x2000 | 0x4000, 3 * 24 + 5 * 8},
               {"bit 12 alone", 0x4 | 0x1000 | 0x4000, 0}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.what);
    TOldDwg f("AC1009");
    std::string body = TOldDwg::U16(7) + std::string(40, '\0');  // no such block
    body += TOldDwg::U16(2) + "12";
    for (std::size_t i = 0; i < k.skipped; i += 8) body += TOldDwg::D(99);
    body += TOldDwg::D(0) + TOldDwg::D(0) + TOldDwg::D(-1);
    f.Finish({"0"}, TOldDwg::Record(23, 0, 0, k.opt, body), 34);
    TciDXFConverter c;
    LoadDWG(c, f.data);
    TciDXFEntity* model = c.Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetCount(), 1);
    auto* dim = dynamic_cast<TciDXFDimension*>(model->GetEntity(0));
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->GetExtrusion().Z, -1);
    EXPECT_EQ(dim->GetExtrusion().X, 0);
  }
}

// The vertices of 3D polylines (flag 64) and of polyface meshes (flag 128)
// have no width, whatever their record holds; a plain vertex keeps its.
TEST(DwgOldRecords, OnlyPlainVerticesKeepTheirWidths) {
  struct TCase {
    int flags;
    double want;
  } cases[] = {{0, 2}, {64, 0}, {128, 0}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.flags);
    TOldDwg f("AC1009");
    const std::string xy = TOldDwg::D(1) + TOldDwg::D(1);
    std::string vertex = xy + TOldDwg::D(2) + TOldDwg::D(3) + std::string(1, char(k.flags));
    if (k.flags == 128) vertex += TOldDwg::U16(1) + TOldDwg::U16(2) + TOldDwg::U16(3);
    std::string e = TOldDwg::Record(19, 0, 0, 0, "");
    e += TOldDwg::Record(20, 0, 0, 1 | 2 | 8, vertex);
    e += TOldDwg::Record(17, 0, 0, 0, "");
    f.Finish({"0"}, e, 34);
    TciDXFConverter c;
    LoadDWG(c, f.data);
    TciDXFEntity* model = c.Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetCount(), 1);
    auto* poly = dynamic_cast<TciDXFPolyline*>(model->GetEntity(0));
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->GetCount(), 1);
    auto* v = dynamic_cast<TciDXFVertex*>(poly->GetEntity(0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetStartWidth(), k.want);
    EXPECT_EQ(v->GetEndWidth(), k.want == 0 ? 0 : 3);
  }
}

// A drawing of AutoCAD's release 12: its records carry handles, the
// viewport's 0x15E and the first two attribute definitions' 0xC21 and
// 0xC22 (read from the file's bytes), and no two records share one.
TEST(DwgOldRecords, TheRecordsOfARelease12DrawingKeepTheirHandles) {
  const std::filesystem::path p(std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "r11" / "ACEB10.dwg");
  if (!std::filesystem::exists(p)) GTEST_SKIP() << "no " << p;
  std::ifstream in(p, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TciDXFConverter c;
  LoadDWG(c, data);
  std::map<uint64_t, std::string> kinds;
  for (TciDXFEntity* x : PaperEntities(c)) {
    EXPECT_TRUE(kinds.emplace(x->GetHandle(), x->EntName()).second) << std::hex << x->GetHandle();
  }
  EXPECT_EQ(kinds[0x15E], "VIEWPORT");
  EXPECT_EQ(kinds[0xC21], "ATTDEF");
  EXPECT_EQ(kinds[0xC22], "ATTDEF");
}

// ezdxf's tag reader reads the lines of a DXF twin (argv[3]), its LINE
// and 3DLINE entities (the oldest files' 3D lines, which ezdxf keeps
// without a class of their own): six numbers a line, its start and end.
const char kTwinLinesScript[] = R"(
import sys, ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader, tag_compiler
out, report, twin = sys.argv[1], sys.argv[2], sys.argv[3]
ezdxf.new('R12').saveas(out)
numbers, section, line = [], None, None
def point(v):
    return list(v) + [0.0] * (3 - len(v))
with open(twin, encoding='latin1') as f:
    for t in tag_compiler(ascii_tags_loader(f)):
        if t.code == 0:
            if line is not None:
                numbers += line.get(10, [0.0] * 3) + line.get(11, [0.0] * 3)
            line = {} if section == 'ENTITIES' and t.value in ('LINE', '3DLINE') else None
            if t.value == 'ENDSEC':
                section = None
        elif t.code == 2 and section is None and line is None:
            section = t.value
        elif line is not None and t.code in (10, 11):
            line[t.code] = point(t.value)
open(report, 'w').write(' '.join(repr(v) for v in numbers))
)";

// The lines of the old-format drawings are their DXF twins' lines, with
// the Z of both ends: the 3D lines of the oldest files keep the Z their
// option bits announce.
TEST(DwgOldRecords, LinesAreTheirTwinsLinesWithTheirZ) {
  for (const char* name : {"r9/entities", "r10/entities", "r11/entities-2d", "r11/entities-3d"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path base = std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / name;
    const std::filesystem::path dwg = base.string() + ".dwg", twin = base.string() + ".dxf";
    if (!std::filesystem::exists(dwg) || !std::filesystem::exists(twin)) GTEST_SKIP() << "no " << base;
    const citest::EzdxfMade made = citest::MakeWithEzdxf(kTwinLinesScript, {twin.string()});
    EZDXF_MADE_OR_SKIP(made);
    ASSERT_EQ(made.numbers.size() % 6, 0u);
    std::multiset<std::vector<double>> want, got;
    auto round = [](double v) { return std::round(v * 1e6) / 1e6; };
    for (std::size_t i = 0; i < made.numbers.size(); i += 6) {
      std::vector<double> l;
      for (std::size_t k = 0; k < 6; ++k) l.push_back(round(made.numbers[i + k]));
      want.insert(l);
    }
    std::ifstream in(dwg, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TciDXFConverter c;
    LoadDWG(c, data);
    TciDXFEntity* model = c.Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_NE(model, nullptr);
    for (int i = 0; i < model->GetCount(); ++i)
      if (auto* l = dynamic_cast<TciDXFLine*>(model->GetEntity(i)); l && l->GetEntType() == ekLine)
        got.insert({round(l->Point.X), round(l->Point.Y), round(l->Point.Z), round(l->Point1.X),
                    round(l->Point1.Y), round(l->Point1.Z)});
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace cadlib
