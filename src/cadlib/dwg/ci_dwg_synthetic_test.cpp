// DWG objects that the sample files do not hold, in small R2000 files (some
// R14 ones, and one 2004 file) made here bit by bit: the reader's decoding of
// each object kind checked on the values written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/acis/ci_acis.h"
#include "cadlib/model/ci_book_colors.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_inserts.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_multilines.h"
#include "cadlib/model/ci_images.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/model/ci_viewports.h"

namespace cadlib {
namespace {

using dwgtest::TBitWriter;

// Modular chars: seven bits a byte, the last byte's bit 6 the sign.
std::string MC(uint64_t v, bool isSigned) {
  std::string s;
  do {
    s += char(v & 0x7F);
    v >>= 7;
  } while (v);
  if (isSigned && (s.back() & 0x40)) s += char(0);
  for (std::size_t i = 0; i + 1 < s.size(); ++i) s[i] = char(s[i] | 0x80);
  return s;
}

// An object as the object data stores it: its size, its bytes and the CRC
// of both (spoilt when `badCrc`).
std::string FramedObject(const std::string& bytes, bool badCrc = false) {
  std::string object{char(bytes.size() & 0xFF), char(bytes.size() >> 8)};
  object += bytes;
  const uint16_t crc = uint16_t(CRC8(object.data(), 0xC0C1, object.size()) ^ (badCrc ? 0x5A : 0));
  return object + char(crc & 0xFF) + char(crc >> 8);
}

// A signed modular char of a difference that may be negative.
std::string SignedMC(int64_t v) {
  std::string s = MC(uint64_t(v < 0 ? -v : v), true);
  if (v < 0) s.back() = char(s.back() | 0x40);
  return s;
}

// The handle map: (handle, offset) pairs in rising handle order, `perPage`
// pairs a page (each page counts from handle 0 and offset 0 again) with its
// CRC (high byte first, over the size bytes and the pairs), then the
// closing page of size 2.
std::string HandleMap(const std::vector<std::pair<uint64_t, std::size_t>>& entries, std::size_t perPage) {
  std::string out;
  for (std::size_t first = 0; first < entries.size(); first += perPage) {
    std::string map;
    uint64_t lastHandle = 0;
    int64_t lastOffset = 0;
    for (std::size_t i = first; i < entries.size() && i < first + perPage; ++i) {
      map += MC(entries[i].first - lastHandle, false);
      map += SignedMC(int64_t(entries[i].second) - lastOffset);
      lastHandle = entries[i].first;
      lastOffset = int64_t(entries[i].second);
    }
    const std::size_t pageSize = map.size() + 2;
    const std::string page = std::string{char(pageSize >> 8), char(pageSize & 0xFF)} + map;
    const uint16_t crc = CRC8(page.data(), 0xC0C1, page.size());
    out += page + std::string{char(crc >> 8), char(crc & 0xFF)};
  }
  return out + std::string{0, 2};
}

// The handle map's one page: object i has handle 0x20 + i and lies at
// offsets[i] of the object data.
std::string HandleMapPage(const std::vector<std::size_t>& offsets) {
  std::vector<std::pair<uint64_t, std::size_t>> entries;
  for (std::size_t i = 0; i < offsets.size(); ++i) entries.emplace_back(0x20 + i, offsets[i]);
  return HandleMap(entries, entries.size() + 1);
}

// Where the objects of a synthetic file go: their handles (0x20 on when
// empty), the order they are stored in (as given when empty) and the
// pairs per map page.
struct TMapLayout {
  std::vector<uint64_t> handles;
  std::vector<std::size_t> storeOrder;
  std::size_t perPage = 1000;
};

struct SynthObject {
  int type;
  std::function<void(TBitWriter&)> data;  // behind the common entity data
  bool badCrc = false;                     // the CRC written does not match
  std::function<void(TBitWriter&)> handles = nullptr;  // behind the layer's
  uint64_t owner = 0;  // a plain object (no entity data) of this owner
  std::string eed = {};  // extended data of the application 0x20: the items
  uint64_t xdict = 0;    // the extension dictionary
  int mode = 2;          // an entity's mode: 2 model space, 3 none given
};

// Items of extended data as the file holds them.
struct TEed {
  std::string bytes;
  TEed& Text(const std::string& s) {
    bytes += char(0), bytes += char(s.size()), bytes += std::string{30, 0};  // code page
    bytes += s;
    return *this;
  }
  TEed& Brace(bool open) {
    bytes += char(2), bytes += char(open ? 0 : 1);
    return *this;
  }
  TEed& Int(int v) {
    bytes += char(70), bytes += char(v & 0xFF), bytes += char((v >> 8) & 0xFF);
    return *this;
  }
  TEed& Long(uint32_t v) {
    bytes += char(71);
    for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i));
    return *this;
  }
  TEed& Real(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    bytes += char(40);
    for (int i = 0; i < 8; ++i) bytes += char(v >> (8 * i));
    return *this;
  }
  TEed& Point(double x, double y, double z) {
    bytes += char(10);
    for (double d : {x, y, z}) {
      uint64_t v;
      std::memcpy(&v, &d, 8);
      for (int i = 0; i < 8; ++i) bytes += char(v >> (8 * i));
    }
    return *this;
  }
  // A layer reference (1003): its handle, the most significant byte first.
  TEed& Layer(uint64_t h) {
    bytes += char(3);
    for (int i = 7; i >= 0; --i) bytes += char((h >> (8 * i)) & 0xFF);
    return *this;
  }
};

// A file of the release given (R14 or R2000) with the classes ("MPOLYGON"
// as class 500, "HATCH" 501, "ACAD_TABLE" 502, "DBCOLOR" 503,
// "SPATIAL_FILTER" 504, "IMAGEDEF" 505, "OLE2FRAME" 506,
// "ACIDBLOCKREFERENCE" 507), an object map and the entities (handles 0x20
// on), each on layer handle 0x10; with the header variables' section when
// `header` holds one.
std::string DwgFile(const std::vector<SynthObject>& objects, const std::string& version = "AC1015",
                    const TMapLayout& layout = {}, const std::string& header = {}) {
  const bool r14 = version == "AC1014";
  const char records = header.empty() ? 2 : 3;
  std::string file = version + std::string(0x13 - 6, '\0');
  file += char(30), file += char(0);      // code page
  file += std::string{records, 0, 0, 0};  // the locator records
  const std::size_t recordsAt = file.size();
  file += std::string(std::size_t(records) * 9 + 2, '\0');
  auto putRecord = [&](int i, int number, std::size_t at, std::size_t size) {
    std::string& f = file;
    const std::size_t r = recordsAt + std::size_t(i) * 9;
    f[r] = char(number);
    for (int k = 0; k < 4; ++k) f[r + 1 + std::size_t(k)] = char((at >> (8 * k)) & 0xFF);
    for (int k = 0; k < 4; ++k) f[r + 5 + std::size_t(k)] = char((size >> (8 * k)) & 0xFF);
  };
  // Classes.
  static const uint8_t kSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                        0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
  TBitWriter c;
  c.BS(500), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbMPolygon"), c.TV("MPOLYGON"), c.B(false), c.BS(0x1F2);
  c.BS(501), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbHatch"), c.TV("HATCH"), c.B(false), c.BS(0x1F2);
  c.BS(502), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbTable"), c.TV("ACAD_TABLE"), c.B(false), c.BS(0x1F2);
  c.BS(503), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbColor"), c.TV("DBCOLOR"), c.B(false), c.BS(0x1F3);
  c.BS(504), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbSpatialFilter"), c.TV("SPATIAL_FILTER"), c.B(false),
      c.BS(0x1F3);
  c.BS(505), c.BS(0), c.TV("ISM"), c.TV("AcDbRasterImageDef"), c.TV("IMAGEDEF"), c.B(false), c.BS(0x1F3);
  c.BS(506), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbOle2Frame"), c.TV("OLE2FRAME"), c.B(false), c.BS(0x1F2);
  c.BS(507), c.BS(0), c.TV("AcIdViewObj"), c.TV("AcIdBlockReference"), c.TV("ACIDBLOCKREFERENCE"), c.B(false),
      c.BS(0x1F2);
  const std::string classData = c.Bytes();
  std::string classes(reinterpret_cast<const char*>(kSentinel), 16);
  for (int k = 0; k < 4; ++k) classes += char((classData.size() >> (8 * k)) & 0xFF);
  classes += classData + std::string(4, '\0');
  putRecord(0, 1, file.size(), classes.size());
  file += classes;
  // The objects, then the map.
  auto handleOf = [&](std::size_t i) { return layout.handles.empty() ? 0x20 + i : layout.handles[i]; };
  std::vector<std::size_t> order = layout.storeOrder;
  if (order.empty())
    for (std::size_t i = 0; i < objects.size(); ++i) order.push_back(i);
  std::vector<std::pair<uint64_t, std::size_t>> entries;
  for (std::size_t i : order) {
    auto body = [&](uint32_t handleStart) {
      TBitWriter w;
      w.BS(objects[i].type);
      if (!r14) w.RL(handleStart);
      w.H(0, handleOf(i));
      if (const std::string& eed = objects[i].eed; !eed.empty()) {
        w.BS(int(eed.size())), w.H(5, 0x20);
        for (char ch : eed) w.RC(uint8_t(ch));
      }
      w.BS(0);
      if (objects[i].owner) {
        if (r14) w.RL(handleStart);
        w.BL(0);  // no reactors
      } else if (r14) {
        w.B(false), w.RL(handleStart), w.BB(2), w.BL(0), w.B(true), w.B(true), w.BS(256), w.BD(1), w.BS(0);
      } else {
        w.B(false), w.BB(objects[i].mode), w.BL(0), w.B(true), w.BS(256), w.BD(1), w.BB(0), w.BB(0), w.BS(0),
            w.RC(29);
      }
      objects[i].data(w);
      return w;
    };
    const uint32_t dataBits = uint32_t(body(0).bits.size());
    TBitWriter w = body(dataBits);
    if (objects[i].owner) w.H(4, objects[i].owner);
    w.H(3, objects[i].xdict);            // extension dictionary
    if (!objects[i].owner) w.H(5, 0x10);  // layer
    if (objects[i].handles) objects[i].handles(w);
    const std::string bytes = w.Bytes();
    entries.emplace_back(handleOf(i), file.size());
    file += FramedObject(bytes, objects[i].badCrc);
  }
  std::sort(entries.begin(), entries.end());
  const std::string page = HandleMap(entries, layout.perPage);
  putRecord(1, 2, file.size(), page.size());
  file += page;
  if (!header.empty()) {
    putRecord(2, 0, file.size(), header.size());
    file += header;
    // Three records: the header's CRC turned by 0xA598.
    const std::size_t end = recordsAt + 3 * 9;
    const uint16_t crc = uint16_t(CRC8(file.data(), 0, end) ^ 0xA598);
    file[end] = char(crc & 0xFF), file[end + 1] = char(crc >> 8);
  }
  return file;
}

// A file read into the model: the entities of its model space.
struct TLoaded {
  TciDXFConverter conv;
  std::vector<TciDXFEntity*> ents;
  explicit TLoaded(const std::string& file) {
    LoadDWG(conv, file);
    TciDXFEntity* model = conv.Blocks()->FindEntByName("*MODEL_SPACE");
    for (int i = 0; model && i < model->GetCount(); ++i) ents.push_back(model->GetEntity(i));
  }
};

// A path of three vertices, closed and without bulges; `closedFirst`: the
// MPolygon order of the two flags.
void Path(TBitWriter& w, bool closedFirst) {
  if (closedFirst) w.B(true), w.B(false);
  else w.B(false), w.B(true);
  w.BL(3);
  w.P2RD(0, 0);
  w.P2RD(10, 0);
  w.P2RD(10, 10);
}

// A solid hatch of one such polyline path, no boundary objects, no seeds.
void SolidHatch(TBitWriter& w) {
  w.BD(0), w.P3BD(0, 0, 1), w.TV("SOLID"), w.B(true), w.B(false);
  w.BL(1);
  w.BL(2);  // a polyline path
  Path(w, false);
  w.BL(0);           // boundary objects
  w.BS(0), w.BS(1);  // style, pattern type
  w.BL(0);           // seed points
}

// MPolygons read their paths closed flag first (a hatch has the bulge flag
// first), a BS of style, then the pattern when not solid, the fill colour
// and the offset; a solid one stays an MPolygon.
TEST(DwgSynthetic, MPolygonsPathsFillAndOffset) {
  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid);
    const std::string file = DwgFile({{500, [&](TBitWriter& w) {
                                           w.BL(1);  // version
                                           w.BD(2.5), w.P3BD(0, 0, 1), w.TV(solid ? "SOLID" : "ANSI31");
                                           w.B(solid);
                                           w.BL(1);
                                           Path(w, true);
                                           w.BS(0);  // style
                                           if (!solid) {
                                             w.BD(0), w.BD(2), w.B(false), w.BS(1);
                                             w.BD(0.7853981633974483), w.BD(0), w.BD(0), w.BD(-0.125), w.BD(0.125), w.BS(0);
                                           }
                                           w.BS(3);  // fill colour
                                           w.P2RD(4, 5);
                                           w.BL(0);  // seed points
                                         }}});
    const TLoaded loaded(file);
    const auto& ents = loaded.ents;
    ASSERT_EQ(ents.size(), 1u);
    auto* m = dynamic_cast<TciCADMPolygon*>(ents[0]);
    ASSERT_NE(m, nullptr) << ents[0]->EntName();
    EXPECT_EQ(m->GetSolidFill(), solid);
    EXPECT_EQ(m->FillColor.Color, MakeColorCAD(acIndexColor, 3).Color);
    EXPECT_EQ(m->Offset.X, 4);
    EXPECT_EQ(m->Offset.Y, 5);
    ASSERT_EQ(m->GetBoundaryDataCount(), 1);
    ASSERT_EQ(m->GetBoundaryData(0)->GetCount(), 1);
    auto* p = dynamic_cast<Tci2DPolyline*>(m->GetBoundaryData(0)->GetItem(0));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetVertexesCount(), 3);
    EXPECT_EQ(p->GetVertex(2).X, 10);
    EXPECT_EQ(p->GetVertex(2).Y, 10);
    EXPECT_FALSE(p->GetHasBulge());
    EXPECT_EQ(m->PatternData.Patterns.size(), solid ? 0u : 1u);
    if (!solid) {
      EXPECT_NEAR(m->PatternData.Patterns[0].LineAngle, 45, 1e-12);
    }
  }
}

// A hatch keeps the bulge flag of a polyline path before its closed flag.
// A region's ACIS blocks become its text, a tab a space and '^' the DXF
// form "^ "; the binary form of the data is not carried.
TEST(DwgSynthetic, HatchPolylinePathsAndAcisBlocks) {
  auto acis = [](bool blockForm) {
    return [blockForm](TBitWriter& w) {
      w.BB(blockForm ? 1 : 0);
      w.BS(1);
      if (blockForm) {
        w.BL(5);
        for (char ch : std::string("abc^d")) w.RC(ch);
        w.BL(2);
        w.RC('\t'), w.RC('e');
        w.BL(0);
      } else {
        for (char ch : std::string("End-of-ACIS-data")) w.RC(ch);
      }
    };
  };
  const std::string file = DwgFile({{501, &SolidHatch},
                                      {37, acis(true)},
                                      {38, acis(false)}});
  const TLoaded loaded(file);
  const auto& ents = loaded.ents;
  ASSERT_EQ(ents.size(), 3u);
  auto* poly = dynamic_cast<TciCADCurvePolygon*>(ents[0]);
  ASSERT_NE(poly, nullptr) << ents[0]->EntName();
  ASSERT_EQ(poly->GetBoundaryDataCount(), 1);
  auto* path = dynamic_cast<Tci2DPolyline*>(poly->GetBoundaryData(0)->GetItem(0));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->GetVertexesCount(), 3);
  EXPECT_FALSE(path->GetHasBulge());
  // The ACIS data reaches the ACIS entities as the DXF form carries it.
  auto* region = dynamic_cast<TciDXFRegion*>(ents[1]);
  ASSERT_NE(region, nullptr) << ents[1]->EntName();
  EXPECT_EQ(region->ProprietaryData, std::vector<std::string>{"abc^ d e"});
  auto* solid = dynamic_cast<TciDXF3dSolid*>(ents[2]);
  ASSERT_NE(solid, nullptr) << ents[2]->EntName();
  EXPECT_TRUE(solid->ProprietaryData.empty());
}

// A hatch of an R14 file (a class of its own there) is an entity like
// any other: its size in bits follows its graphics, not its extended data.
// Read as an object, the whole drawing was refused ("Entity handle =").
TEST(DwgSynthetic, HatchesOfR14FilesAreEntities) {
  for (const char* version : {"AC1014", "AC1015"}) {
    SCOPED_TRACE(version);
    const SynthObject line{19, [](TBitWriter& w) { w.P3BD(0, 0, 0), w.P3BD(5, 5, 0), w.BD(0), w.P3BD(0, 0, 1); }};
    const SynthObject hatch{501, &SolidHatch};
    TciCADdwgImage image;
    // Written as AC1014 the line keeps the R13/R14 form; the 2000 line has
    // the same fields.
    ASSERT_NO_THROW(image.LoadFromStream(DwgFile({line, hatch, line}, version)));
    TciDXFEntity* model = image.Converter()->Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_NE(model, nullptr);
    std::vector<std::string> kinds;
    for (int i = 0; i < model->GetCount(); ++i) {
      TciDXFEntity* e = model->GetEntity(i);
      kinds.push_back(dynamic_cast<TciDXFLine*>(e) ? "line" : dynamic_cast<TciCADCurvePolygon*>(e) ? "hatch" : "other");
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"line", "hatch", "line"}));
  }
}

// A hatch whose path announces ten million edges, or more paths than its
// data could hold, fails the drawing with the reader's message for the
// entity, at once and without making room for what it announces; a
// hatch of the same kind with its edges there reads.
TEST(DwgSynthetic, HatchCountsBeyondTheirDataFailTheDrawingCleanly) {
  struct TCase {
    const char* what;
    int32_t paths, edges;
  } cases[] = {{"ten million edges", 1, 10000000}, {"a million paths", 1000000, 3},
               {"negative edges", 1, -4}, {"three edges", 1, 3}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = DwgFile({{501, [&](TBitWriter& w) {
                                         w.BD(0), w.P3BD(0, 0, 1), w.TV("SOLID"), w.B(true), w.B(false);
                                         w.BL(c.paths);
                                         w.BL(1);  // an edge path
                                         w.BL(c.edges);
                                         const double pts[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
                                         for (int k = 0; k < 3; ++k)
                                           w.RC(1), w.P2RD(pts[k][0], pts[k][1]), w.P2RD(pts[k + 1][0], pts[k + 1][1]);
                                         w.BL(0);           // boundary objects
                                         w.BS(0), w.BS(1);  // style, pattern type
                                         w.BL(0);           // seed points
                                       }}});
    TciDXFConverter conv;
    if (c.edges == 3 && c.paths == 1) {
      LoadDWG(conv, file);
      TciDXFEntity* model = conv.Blocks()->FindEntByName("*MODEL_SPACE");
      ASSERT_NE(model, nullptr);
      ASSERT_EQ(model->GetCount(), 1);
      auto* poly = dynamic_cast<TciCADCurvePolygon*>(model->GetEntity(0));
      ASSERT_NE(poly, nullptr);
      ASSERT_EQ(poly->GetBoundaryDataCount(), 1);
      EXPECT_EQ(poly->GetBoundaryData(0)->GetCount(), 3);
      continue;
    }
    try {
      LoadDWG(conv, file);
      ADD_FAILURE() << "read";
    } catch (const EdwgError& e) {
      EXPECT_STREQ(e.what(), "EdwgError: Entity handle = $20.");
    }
  }
}

// A hatch's spline edge comes as one: degree, flags, knots, control
// points with their weights; the pattern's strokes stay inside the arch
// the rational quadratic (weights 1, 1, 1) draws, y = 2x(1 - x/10).
TEST(DwgSynthetic, HatchSplineEdgesKeepTheirData) {
  const std::string file = DwgFile({{501, [](TBitWriter& w) {
                                       w.BD(0), w.P3BD(0, 0, 1), w.TV("LEVEL"), w.B(false), w.B(false);
                                       w.BL(1);
                                       w.BL(1);  // edges
                                       w.BL(2);
                                       w.RC(4), w.BL(2), w.B(true), w.B(false), w.BL(6), w.BL(3);
                                       for (double k : {0, 0, 0, 1, 1, 1}) w.BD(k);
                                       w.P2RD(0, 0), w.BD(1), w.P2RD(5, 10), w.BD(1), w.P2RD(10, 0), w.BD(1);
                                       w.RC(1), w.P2RD(10, 0), w.P2RD(0, 0);
                                       w.BL(0);           // boundary objects
                                       w.BS(0), w.BS(1);  // style, pattern type
                                       w.BD(0), w.BD(1), w.B(false), w.BS(1);
                                       w.BD(0), w.BD(0), w.BD(0), w.BD(0), w.BD(1), w.BS(0);
                                       w.BL(0);  // seed points
                                     }}});
  const TLoaded loaded(file);
  ASSERT_EQ(loaded.ents.size(), 1u);
  auto* h = dynamic_cast<TciCADHatch*>(loaded.ents[0]);
  ASSERT_NE(h, nullptr) << loaded.ents[0]->EntName();
  ASSERT_EQ(h->GetBoundaryDataCount(), 1);
  ASSERT_EQ(h->GetBoundaryData(0)->GetCount(), 2);
  auto* s = dynamic_cast<Tci2DSpline*>(h->GetBoundaryData(0)->GetItem(0));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetDegree(), 2);
  EXPECT_TRUE(s->GetRational());
  EXPECT_FALSE(s->GetPeriodic());
  EXPECT_EQ(s->Knots(), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  ASSERT_EQ(s->GetControlsCount(), 3);
  EXPECT_EQ(s->GetControl(1).Y, 10);
  EXPECT_EQ(s->Weights(), std::vector<double>(3, 1.0));
  const std::vector<TFPoint>& strokes = h->Strokes();
  ASSERT_GE(strokes.size(), 8u);
  for (const TFPoint& p : strokes) {
    EXPECT_GE(p.X, -1e-6);
    EXPECT_LE(p.X, 10 + 1e-6);
    EXPECT_NEAR(p.Y, 2 * p.X * (1 - p.X / 10), 0.15) << p.X;
  }
}

// An object whose CRC does not match is read all the same, and the drawing
// says the file was damaged.
TEST(DwgSynthetic, ObjectsFailingTheirCrcAreReadAndTheDrawingSaysSo) {
  auto line = [](TBitWriter& w) {
    w.B(true);                  // Z is zero
    w.RD(1), w.BB(3), w.RD(5);  // X: 1, then 5 in full
    w.RD(2), w.BB(3), w.RD(6);  // Y: 2, then 6 in full
    w.B(true);                  // no thickness
    w.B(true);                  // extrusion 0,0,1
  };
  struct Case {
    std::vector<bool> bad;
    std::string comment;
  } cases[] = {{{false, false}, ""},
               {{true, false}, "DWG FILE DAMAGED: 1 OBJECT FAILS ITS CRC"},
               {{true, true}, "DWG FILE DAMAGED: 2 OBJECTS FAIL THEIR CRC"}};
  for (const Case& c : cases) {
    const std::string file = DwgFile({{19, line, c.bad[0]}, {19, line, c.bad[1]}});
    TciCADdwgImage image;
    image.LoadFromStream(file);
    EXPECT_EQ(image.Comment, c.comment);
    TciDXFEntity* model = image.Converter()->Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetCount(), 2);
    const TFRect box = model->GetEntity(1)->GetBox();
    EXPECT_EQ(box.Left, 1);
    EXPECT_EQ(box.Top, 6);
  }
}

// A table's cells come with it; a table whose cell data is cut short is
// still read, shown through its block, and the drawing loads.
TEST(DwgSynthetic, TablesWithCellsAndTablesWhoseCellsDoNotRead) {
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    const std::string file = DwgFile({{502,
                                         [&](TBitWriter& w) {
                                           w.P3BD(5, 6, 0);
                                           w.BB(3);  // no scale
                                           w.BD(0), w.P3BD(0, 0, 1), w.B(false);
                                           w.BS(22), w.P3BD(1, 0, 0);
                                           w.BL(1), w.BL(whole ? 1 : 1000);  // columns, rows
                                           w.BD(8), w.BD(2);
                                           w.BS(1), w.RC(0), w.B(false), w.B(false), w.BL(1), w.BL(1), w.BD(0);
                                           w.TV("Parts");
                                           w.B(false);
                                           w.B(false), w.B(false), w.B(false), w.B(false);
                                         },
                                         false, [](TBitWriter& w) { w.H(5, 0), w.H(5, 0x30), w.H(5, 0); }}});
    const TLoaded loaded(file);
    ASSERT_EQ(loaded.ents.size(), 1u);
    auto* t = dynamic_cast<TciDXFAcadTable*>(loaded.ents[0]);
    ASSERT_NE(t, nullptr) << loaded.ents[0]->EntName();
    EXPECT_EQ(t->Point.X, 5);
    EXPECT_EQ(t->Point.Y, 6);
    if (!whole) {
      EXPECT_EQ(t->GetNumRows(), 0);
      EXPECT_EQ(t->CellCount(), 0);
      continue;
    }
    ASSERT_EQ(t->GetNumRows(), 1);
    ASSERT_EQ(t->GetNumCols(), 1);
    EXPECT_EQ(t->TableStyleHandle, 0x30u);
    EXPECT_EQ(t->GetColWidth(0), 8);
    ASSERT_NE(t->FindCell(0, 0), nullptr);
    EXPECT_EQ(t->FindCell(0, 0)->Text, "Parts");
    // Without a block of its own it gets a generated one.
    ASSERT_NE(t->GetBlock(), nullptr);
    EXPECT_GT(t->GetBlock()->GetCount(), 0);
  }
}

// ---- a 2004 file: the paged container ----

// The checksum of 2004 pages: two running sums modulo 0xFFF1.
uint32_t PageSum(uint32_t seed, const std::string& data) {
  uint32_t sum1 = seed & 0xFFFF, sum2 = seed >> 16;
  for (std::size_t at = 0; at < data.size(); at += 0x15B0) {
    for (std::size_t i = at; i < std::min(data.size(), at + 0x15B0); ++i) {
      sum1 += uint8_t(data[i]);
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  return (sum2 << 16) | sum1;
}

std::string Le32s(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
  return s;
}
std::string Le64s(uint64_t v) { return Le32s(uint32_t(v)) + Le32s(uint32_t(v >> 32)); }

// The compressed form of 2004 system pages, as one run of literals.
std::string Literals(std::string data) {
  if (data.size() < 4) data.resize(4, '\0');  // the reader stops at the page's size
  const std::size_t n = data.size();
  if (n <= 18) return char(n - 3) + data;
  std::string head(1, '\0');
  std::size_t rest = n - 18;
  for (; rest > 255; rest -= 255) head += '\0';
  return head + char(rest) + data;
}

// A system page: its header (type, sizes, compression 2, checksum) and
// the data.
std::string SystemPage(uint32_t type, const std::string& data) {
  const std::string packed = Literals(data);
  std::string head = Le32s(type) + Le32s(uint32_t(data.size())) + Le32s(uint32_t(packed.size())) + Le32s(2) + Le32s(0);
  const uint32_t sum = PageSum(PageSum(0, head), packed);
  return head.substr(0, 16) + Le32s(sum) + packed;
}

// A data page at `address` of one section, stored uncompressed.
std::string DataPage(uint64_t address, uint32_t section, const std::string& data) {
  const uint32_t dataSum = PageSum(0, data);
  uint32_t ph[8] = {0x4163043Bu, section, uint32_t(data.size()), uint32_t(data.size()), 0, 0, 0, dataSum};
  std::string plain;
  for (uint32_t w : ph) plain += Le32s(w);
  ph[6] = PageSum(dataSum, plain);
  std::string page;
  for (uint32_t w : ph) page += Le32s(w ^ 0x4164536Bu ^ uint32_t(address));
  return page + data;
}

// A 2004 file ("AC1018") of the classes "DBCOLOR" (500), "HATCH" (501) and
// "MPOLYGON" (502), the objects
// (handles 0x20 on, written as in the older files) and their map.
std::string R2004File(const std::vector<SynthObject>& objects, const std::string& version = "AC1018",
                      const std::vector<std::pair<std::string, std::string>>& more = {}) {
  TBitWriter c;
  c.BS(502), c.RC(0), c.RC(0), c.B(false);
  c.BS(500), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbColor"), c.TV("DBCOLOR"), c.B(false), c.BS(0x1F3);
  for (int i = 0; i < 5; ++i) c.BL(0);
  c.BS(501), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbHatch"), c.TV("HATCH"), c.B(false), c.BS(0x1F2);
  for (int i = 0; i < 5; ++i) c.BL(0);
  c.BS(502), c.BS(0), c.TV("ObjectDBX Classes"), c.TV("AcDbMPolygon"), c.TV("MPOLYGON"), c.B(false), c.BS(0x1F2);
  for (int i = 0; i < 5; ++i) c.BL(0);
  const std::string classData = c.Bytes();
  static const char kSentinel[17] = "\x8D\xA1\xC4\xB8\xC4\xA9\xF8\xC5\xC0\xDC\xF4\x5F\xE7\xCF\xB6\x8A";
  const std::string classes = std::string(kSentinel, 16) + Le32s(uint32_t(classData.size())) + classData + std::string(2, '\0');
  // The objects, as in the older files; their offsets count from the
  // section's start.
  std::string objs = Le32s(0x0DCA);
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    auto body = [&](uint32_t handleStart) {
      TBitWriter w;
      w.BS(objects[i].type), w.RL(handleStart), w.H(0, 0x20 + i), w.BS(0);
      if (objects[i].owner) w.BL(0), w.B(false);  // no reactors, an extension dictionary
      else w.B(false), w.BB(2), w.BL(0), w.B(false);
      objects[i].data(w);
      return w;
    };
    const uint32_t dataBits = uint32_t(body(0).bits.size());
    TBitWriter w = body(dataBits);
    if (objects[i].owner) w.H(4, objects[i].owner);
    w.H(3, 0);  // extension dictionary
    if (objects[i].handles) objects[i].handles(w);
    const std::string bytes = w.Bytes();
    offsets.push_back(objs.size());
    objs += FramedObject(bytes);
  }
  const std::string handles = HandleMapPage(offsets);

  // Pages 1 to n hold the sections, n + 1 the section map, n + 2 the page map.
  std::vector<std::pair<std::string, const std::string*>> sections = {
      {"AcDb:Classes", &classes}, {"AcDb:Handles", &handles}, {"AcDb:AcDbObjects", &objs}};
  for (const auto& [name, data] : more) sections.emplace_back(name, &data);
  std::string body;
  std::string sectionMap = Le32s(uint32_t(sections.size())) + std::string(16, '\0');
  std::vector<uint32_t> sizes;
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const std::string& data = *sections[k].second;
    body += DataPage(0x100 + body.size(), uint32_t(k + 1), data);
    sizes.push_back(uint32_t(32 + data.size()));
    std::string name = sections[k].first;
    name.resize(64, '\0');
    sectionMap += Le64s(data.size()) + Le32s(1) + Le32s(0x7400) + Le32s(0) + Le32s(1) + Le32s(uint32_t(k + 1)) +
                  Le32s(0) + name;
    sectionMap += Le32s(uint32_t(k + 1)) + Le32s(uint32_t(data.size())) + Le64s(0);
  }
  const std::string sectionPage = SystemPage(0x4163003B, sectionMap);
  sizes.push_back(uint32_t(sectionPage.size()));
  body += sectionPage;
  const uint64_t pageMapAt = 0x100 + body.size();
  std::string pageMap;
  for (std::size_t k = 0; k < sizes.size(); ++k) pageMap += Le32s(uint32_t(k + 1)) + Le32s(sizes[k]);
  pageMap += Le32s(uint32_t(sizes.size() + 1)) + Le32s(0);  // its own entry (the last: its size is not used)
  body += SystemPage(0x41630E3B, pageMap);

  std::string head(0x6C, '\0');
  head.replace(0, 11, "AcFssFcAJMB");
  head.replace(0x54, 8, Le64s(pageMapAt - 0x100));
  head.replace(0x5C, 4, Le32s(uint32_t(sections.size() + 1)));  // the section map's page
  head.replace(0x68, 4, Le32s(CRC32(head.data(), 0, head.size())));
  std::string file = version + std::string(0x80 - 6, '\0');
  file[19] = char(30);
  uint32_t r = 1;
  for (int i = 0; i < 0x6C; ++i) {
    r = r * 214013u + 2531011u;
    file += char(uint8_t(head[std::size_t(i)]) ^ uint8_t(r >> 16));
  }
  file.resize(0x100, '\0');
  return file + body;
}

// The data-storage section is kept from 2013 files only, under its exact
// name; 2010 files and other names leave it out.
TEST(DwgSynthetic, TheDataStorageSectionIsKeptFrom2013FilesOnly) {
  const std::string store = "segments of the data store";
  struct Case {
    const char* version;
    const char* name;
    std::string want;
  } cases[] = {{"AC1027", "AcDb:AcDsPrototype_1b", store},
               {"AC1024", "AcDb:AcDsPrototype_1b", ""},
               {"AC1027", "AcDb:AcDsPrototype_1c", ""},
               {"AC1018", "AcDb:AcDsPrototype_1b", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.name);
    EXPECT_EQ(DwgDataStorageSection(R2004File({}, c.version, {{c.name, store}})), c.want);
  }
}

// From 2004 an entity refers to its colour-book colour by handle (colour
// word bit 0x4000, the handle before the layer's): read through the
// reader's entity path, the entity takes the colour's true colour and
// name, whatever true colour it carries itself.
TEST(DwgSynthetic, EntitiesOf2004TakeTheirColourBookColour) {
  struct TCase {
    int word;
    int64_t rgb;       // the true colour behind the word (0xC2 and RRGGBB), -1 for none
    bool book;         // the colour-book colour's handle follows
    TciColorCAD want;  // what the model's point has
  };
  TciColorCAD pantone = MakeColorCAD(acRGBColor, 0x3020F0);  // RRGGBB F02030, red in the low byte
  pantone.AlbumString = "PANTONE$PANTONE 123 C";
  const TCase cases[] = {
      {0xC000 | 7, 0xC2000001, true, pantone},
      {0x8000 | 3, 0xC2405060, false, MakeColorCAD(acRGBColor, 0x605040)},
      {5, -1, false, MakeColorCAD(acIndexColor, 5)},
  };
  std::vector<SynthObject> objects;
  // 0x20: the colour-book colour: a full colour record with both names.
  objects.push_back({500,
                     [](TBitWriter& w) {
                       w.BS(0), w.BL(int32_t(0xC2F02030u)), w.RC(3), w.TV("PANTONE 123 C"), w.TV("PANTONE");
                     },
                     false, nullptr, 0x30});
  for (const TCase& c : cases) {
    objects.push_back({27,
                       [c](TBitWriter& w) {
                         w.BS(c.word);
                         if (c.rgb >= 0) w.BL(int32_t(uint32_t(c.rgb)));
                         w.BD(1), w.BB(0), w.BB(0), w.BS(0), w.RC(29);  // line type, plot style by layer
                         w.BD(3), w.BD(4), w.BD(0), w.B(true), w.B(true), w.BD(0);  // the point
                       },
                       false,
                       [c](TBitWriter& w) {
                         if (c.book) w.H(5, 0x20);
                         w.H(5, 0x10);  // layer
                       },
                       0});
  }
  TLoaded l(R2004File(objects));
  ASSERT_EQ(l.ents.size(), std::size(cases));
  for (std::size_t i = 0; i < l.ents.size(); ++i) {
    SCOPED_TRACE(cases[i].word);
    const TciColorCAD got = l.ents[i]->GetColorCAD();
    EXPECT_EQ(l.ents[i]->GetHandle(), 0x21 + i);
    EXPECT_EQ(got.Active, cases[i].want.Active);
    EXPECT_EQ(got.Color, cases[i].want.Color);
    EXPECT_EQ(got.AlbumString, cases[i].want.AlbumString);
  }
  // The colour itself is an object of the drawing.
  TciDXFPenTableItem* book = BookColorByName(&l.conv, "pantone$pantone 123 c");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetHandle(), 0x20u);
  EXPECT_EQ(book->GetColorCAD().Color, pantone.Color);
}

// Colours of 2004 hatches and MPolygons, each a full colour record (index,
// value with its kind byte, flags and names): a gradient's index colour is
// its palette colour, not its index read as RGB; a colour of a colour book
// carries two names that are passed over, and the drawing reads; an
// MPolygon's true fill colour is kept.
TEST(DwgSynthetic, GradientAndFillColoursOf2004ByTheirKind) {
  auto common = [](TBitWriter& w) { w.BS(256), w.BD(1), w.BB(0), w.BB(0), w.BS(0), w.RC(29); };
  auto layer = [](TBitWriter& w) { w.H(5, 0x10); };
  auto path = [](TBitWriter& w, bool mpolygon) {
    if (mpolygon) w.B(true), w.B(false);  // closed, no bulges
    else w.B(false), w.B(true);           // no bulges, closed
    w.BL(3);
    w.P2RD(0, 0), w.P2RD(10, 0), w.P2RD(10, 10);
  };
  std::vector<SynthObject> objects;
  objects.push_back({501, [&](TBitWriter& w) {
                       common(w);
                       w.BL(1), w.BL(0), w.BD(0), w.BD(0), w.BL(0), w.BD(0);  // a gradient
                       w.BL(3);
                       w.BD(0), w.BS(0), w.BL(int32_t(0xC3000005u)), w.RC(0);  // index 5
                       w.BD(1), w.BS(0), w.BL(int32_t(0xC2F02030u)), w.RC(3);  // a colour book's colour
                       w.TV("PANTONE 123 C"), w.TV("PANTONE");
                       w.BD(1), w.BS(0), w.BL(int32_t(0xC2102030u)), w.RC(0);  // a third, dropped
                       w.TV("LINEAR");
                       w.BD(0), w.P3BD(0, 0, 1), w.TV("SOLID"), w.B(true), w.B(false);
                       w.BL(1), w.BL(2);
                       path(w, false);
                       w.BL(0);           // boundary objects
                       w.BS(0), w.BS(1);  // style, pattern type
                       w.BL(0);           // seed points
                     },
                     false, layer});
  objects.push_back({502, [&](TBitWriter& w) {
                       common(w);
                       w.BL(1);  // version
                       w.BL(0), w.BL(0), w.BD(0), w.BD(0), w.BL(0), w.BD(0), w.BL(0), w.TV("");  // no gradient
                       w.BD(0), w.P3BD(0, 0, 1), w.TV("SOLID"), w.B(true);
                       w.BL(1);
                       path(w, true);
                       w.BS(0);                                           // style
                       w.BS(0), w.BL(int32_t(0xC2405060u)), w.RC(0);  // fill: a true colour
                       w.P2RD(4, 5);
                       w.BL(0);  // seed points
                     },
                     false, layer});
  TLoaded l(R2004File(objects));
  ASSERT_EQ(l.ents.size(), 2u);
  auto* g = dynamic_cast<TciCADGradientPolygon*>(l.ents[0]);
  ASSERT_NE(g, nullptr) << l.ents[0]->EntName();
  // ACI 5 is blue (0,0,255): 0xFF0000 as 0x00BBGGRR.
  EXPECT_EQ(g->GetGradientColorCAD(0).Active, acRGBColor);
  EXPECT_EQ(g->GetGradientColorCAD(0).Color, 0xFF0000u);
  EXPECT_EQ(g->GetGradientColorCAD(1).Color, MakeColorCAD(acRGBColor, 0x3020F0).Color);
  EXPECT_EQ(g->GetGradientName(), "LINEAR");
  auto* m = dynamic_cast<TciCADMPolygon*>(l.ents[1]);
  ASSERT_NE(m, nullptr) << l.ents[1]->EntName();
  EXPECT_EQ(m->FillColor.Active, acRGBColor);
  EXPECT_EQ(m->FillColor.Color, MakeColorCAD(acRGBColor, 0x605040).Color);
  EXPECT_EQ(m->Offset.X, 4);
  ASSERT_EQ(m->GetBoundaryDataCount(), 1);
}

// A 2004 multiline style's fill and element colours, full colour records:
// true colours stay true colours, an index colour its index.
TEST(DwgSynthetic, MultilineStylesOf2004KeepTheirTrueColours) {
  std::vector<SynthObject> objects;
  objects.push_back({73,
                     [](TBitWriter& w) {
                       w.TV("Double"), w.TV(""), w.BS(1);
                       w.BS(0), w.BL(int32_t(0xC2112233u)), w.RC(0);  // fill
                       w.BD(1.5707963267948966), w.BD(1.5707963267948966);
                       w.RC(2);
                       w.BD(0.5), w.BS(0), w.BL(int32_t(0xC2FF0000u)), w.RC(0), w.BS(int16_t(32767));
                       w.BD(-0.5), w.BS(0), w.BL(int32_t(0xC3000005u)), w.RC(0), w.BS(int16_t(32767));
                     },
                     false, nullptr, 0x30});
  TLoaded l(R2004File(objects));
  ASSERT_NE(l.conv.GetSection(csMLineStyles), nullptr);
  auto* st = dynamic_cast<TciMLineStyle*>(l.conv.GetSection(csMLineStyles)->FindEntByName("Double"));
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->FillColor.Active, acRGBColor);
  EXPECT_EQ(st->FillColor.Color, 0x332211u);  // as 0x00BBGGRR
  ASSERT_EQ(st->GetCount(), 2);
  EXPECT_EQ(st->GetEntry(0)->GetColorCAD().Active, acRGBColor);
  EXPECT_EQ(st->GetEntry(0)->GetColorCAD().Color, 0x0000FFu);
  EXPECT_EQ(st->GetEntry(1)->GetColorCAD().Active, acIndexColor);
  EXPECT_EQ(st->GetEntry(1)->GetColorCAD().Color, 5u);
}

// The binary ACIS data of a 3D solid as the DWG reader hands it on: the
// runs of groups 310 of each 3DSOLID, joined.
std::vector<std::string> HandedSab(const std::string& dxb) {
  TciDXFConverter conv;
  dxf::TdxfBinReader r(&conv, 2);
  r.SetData(dxb.data() + 22, dxb.data() + dxb.size());
  std::vector<std::string> out;
  bool solid = false;
  while (!r.AtEnd()) {
    r.ReadGroup();
    if (r.Code() == 0) {
      solid = r.GetString() == "3DSOLID";
      if (solid) out.emplace_back();
    } else if (solid && r.Code() == 310) {
      const std::string& hex = r.GetString();
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.back() += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
  }
  return out;
}

// Binary ACIS data (the chunk form) is read 1024 bytes at a time up to its
// end mark and cut right before it, also when the mark lies across two
// chunks or is the plain text one; without a mark the reading stops at the
// object's end and keeps what it read. The block form (text) is not
// disturbed by a '^' or a tab.
TEST(DwgSynthetic, SolidsKeepTheirAcisDataUpToTheEndMark) {
  const std::string mark("End\x0E\x02of\x0E\x04" "ACIS\x0D\x04" "data", 19);
  auto data = [](std::size_t n) {
    std::string d = "ACIS BinaryFile";
    for (std::size_t i = d.size(); i < n; ++i) d += char('a' + i % 26);
    return d;
  };
  struct Case {
    const char* what;
    std::string payload, tail;
  } cases[] = {
      {"mark across the first two chunks", data(1024 - 7), mark + "after the mark"},
      {"mark in the first chunk", data(300), mark + std::string(900, 'x')},
      {"text mark in the third chunk", data(2100), "End-of-ACIS-data" + std::string(10, 'y')},
      {"no mark", data(1500), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.payload + c.tail;
    const std::string file = DwgFile({{38, [&](TBitWriter& w) {
                                         w.BB(0);  // the chunk form
                                         w.BS(1);  // version
                                         for (char ch : bytes) w.RC(uint8_t(ch));
                                       }}});
    const auto sab = HandedSab(DwgToBinaryDxf(file));
    ASSERT_EQ(sab.size(), 1u);
    EXPECT_EQ(sab[0], c.payload);
  }
  // Text blocks: a tab becomes a blank, '^' is followed by one.
  const std::string file = DwgFile({{38, [](TBitWriter& w) {
                                       w.BB(1);  // the block form
                                       w.BS(1);
                                       w.BL(5);
                                       for (char ch : std::string("ab\t^d")) w.RC(uint8_t(ch));
                                       w.BL(0);
                                     }}});
  const TLoaded loaded(file);
  ASSERT_EQ(loaded.ents.size(), 1u);
  auto* solid = dynamic_cast<TciDXF3dSolid*>(loaded.ents[0]);
  ASSERT_NE(solid, nullptr);
  ASSERT_EQ(solid->ProprietaryData.size(), 1u);
  EXPECT_EQ(solid->ProprietaryData[0], "ab ^ d");
}

// Colour-book colours (class DBCOLOR): before 2004 the colour is an index;
// they stay among the drawing's objects.
TEST(DwgSynthetic, ColourBookColoursAreObjectsOfTheDrawing) {
  const std::string file = DwgFile({{503, [](TBitWriter& w) { w.BS(42); }, false, nullptr, 0x30},
                                      {503, [](TBitWriter& w) { w.BS(3); }, false, nullptr, 0x30}});
  TLoaded l(file);
  std::vector<TciDXFEntity*> colors;
  for (int i = 0; i < l.conv.Objects()->GetCount(); ++i)
    if (IsBookColor(l.conv.Objects()->GetEntity(i))) colors.push_back(l.conv.Objects()->GetEntity(i));
  ASSERT_EQ(colors.size(), 2u);
  EXPECT_EQ(colors[0]->GetHandle(), 0x20u);
  EXPECT_EQ(colors[0]->GetColorCAD().Active, acIndexColor);
  EXPECT_EQ(colors[0]->GetColorCAD().Color, 42u);
  EXPECT_EQ(colors[1]->GetHandle(), 0x21u);
  EXPECT_EQ(colors[1]->GetColorCAD().Color, 3u);
}

// Tolerances take the DSTYLE overrides of their "ACAD" data up to its
// closing brace, not the items after it; R13 and R14 keep a text height in
// the record too, which outranks the overrides' one.
TEST(DwgSynthetic, TolerancesTakeTheirOverridesAndTheirOwnHeight) {
  const TEed eed = TEed()
                       .Text("DSTYLE")
                       .Brace(true)
                       .Int(176).Int(3)
                       .Int(40).Real(2.0)
                       .Int(140).Real(0.25)
                       .Brace(false)
                       .Int(147).Real(0.5)
                       .Int(176).Int(1)
                       .Int(140).Real(9.0);
  struct TCase {
    const char* version;
    double ownHeight;  // R14: the record's
    double height;
  };
  const TCase kCases[] = {{"AC1015", 0, 0.25}, {"AC1014", 0.7, 0.7}, {"AC1014", 0, 0.25}};
  for (const TCase& c : kCases) {
    SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.ownHeight));
    const bool r14 = std::string(c.version) == "AC1014";
    const SynthObject appId{67, [](TBitWriter& w) { w.TV("ACAD"), w.B(false), w.BS(0), w.B(false); }, false,
                        [](TBitWriter& w) { w.H(5, 0); }, 0x30};
    SynthObject tolerance{46,
                      [&](TBitWriter& w) {
                        if (r14) w.BS(0), w.BD(c.ownHeight), w.BD(0.3);
                        w.P3BD(4, 5, 0), w.P3BD(1, 0, 0), w.P3BD(0, 0, 1);
                        w.TV("%%v0.1%%vA");
                      },
                      false, [](TBitWriter& w) { w.H(5, 0); }};
    tolerance.eed = eed.bytes;
    const TLoaded loaded(DwgFile({appId, tolerance}, c.version));
    ASSERT_EQ(loaded.ents.size(), 1u);
    auto* t = dynamic_cast<TciDXFTolerance*>(loaded.ents[0]);
    ASSERT_NE(t, nullptr) << loaded.ents[0]->EntName();
    EXPECT_EQ(t->Point.X, 4);
    EXPECT_EQ(t->Text, "%%v0.1%%vA");
    EXPECT_EQ(t->GetDimlineColor().Active, acIndexColor);
    EXPECT_EQ(t->GetDimlineColor().Color, 3u);
    EXPECT_FLOAT_EQ(t->GetDimScaleOverall(), 2.0f);
    EXPECT_DOUBLE_EQ(t->Height, c.height);
    EXPECT_FALSE(t->HasGap());  // 147 lies after the brace
  }
}

// A dimension's block is placed as an insert: at the clones' insertion
// point, with the scale and turn the record gives (DXF keeps neither);
// the usual scale and no turn are handed on as such.
TEST(DwgSynthetic, ADimensionKeepsItsBlocksScaleAndTurn) {
  struct TCase {
    double sx, sy, sz, turn;  // turn in radians
  };
  const TCase kCases[] = {{2, 3, 1, 0.5235987755982988}, {1, 1, 1, 0}};
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.sx);
    // An angular one: no block is made for it.
    const SynthObject dim{24,
                          [&c](TBitWriter& w) {
                            w.P3BD(0, 0, 1), w.P2RD(50, 20), w.BD(0);  // extrusion, text middle, elevation
                            w.RC(1), w.TV("");                          // flags, text
                            w.BD(0), w.BD(0);                           // text turn, horizontal direction
                            w.P3BD(c.sx, c.sy, c.sz), w.BD(c.turn);     // the block's scale and turn
                            w.BS(5), w.BS(1), w.BD(1), w.BD(100);       // attachment, spacing, measurement
                            w.P2RD(5, 7);                               // clones' insertion point
                            w.P2RD(30, 30), w.P3BD(0, 0, 0), w.P3BD(100, 0, 0);  // points 16, 13, 14
                            w.P3BD(0, 10, 0), w.P3BD(100, 20, 0);                // points 15, 10
                          },
                          false, [](TBitWriter& w) { w.H(5, 0), w.H(5, 0); }};
    const TLoaded loaded(DwgFile({dim}));
    ASSERT_EQ(loaded.ents.size(), 1u);
    auto* d = dynamic_cast<TciDXFDimension*>(loaded.ents[0]);
    ASSERT_NE(d, nullptr) << loaded.ents[0]->EntName();
    EXPECT_DOUBLE_EQ(d->Scale.X, c.sx);
    EXPECT_DOUBLE_EQ(d->Scale.Y, c.sy);
    EXPECT_DOUBLE_EQ(d->Scale.Z, c.sz);
    EXPECT_NEAR(d->Angle, c.turn * 180 / 3.14159265358979323846, 1e-9);
    EXPECT_DOUBLE_EQ(d->Point.X, 5);
    EXPECT_DOUBLE_EQ(d->Point.Y, 7);
    EXPECT_DOUBLE_EQ(d->DefPoint4.X, 100);
    EXPECT_EQ(d->DimType(), 2);
  }
}

// R13 and R14 leaders keep an arrow size and a gap in their record; the
// "ACAD" data's DSTYLE overrides outrank them, and where the data gives
// none (or no data at all) the record's values stand.
TEST(DwgSynthetic, R14LeadersTakeTheArrowSizeAndGapOfTheirRecord) {
  struct TCase {
    const char* what;
    std::string eed;
    double arrowSize;
    double lastX;  // the hook's end: 10 less gap and text width when the text sits above
  };
  const TCase kCases[] = {
      {"no data", "", 0.5, 10},
      {"data without size and gap", TEed().Text("DSTYLE").Brace(true).Int(77).Int(1).Brace(false).bytes, 0.5, 7.8},
      {"data with a size", TEed().Text("DSTYLE").Brace(true).Int(77).Int(1).Int(41).Real(0.3).Brace(false).bytes, 0.3,
       7.8},
      {"data with a gap", TEed().Text("DSTYLE").Brace(true).Int(147).Real(0.4).Int(77).Int(1).Brace(false).bytes, 0.5,
       7.6},
  };
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const SynthObject appId{67, [](TBitWriter& w) { w.TV("ACAD"), w.B(false), w.BS(0), w.B(false); }, false,
                        [](TBitWriter& w) { w.H(5, 0); }, 0x30};
    SynthObject leader{45,
                   [](TBitWriter& w) {
                     w.B(false), w.BS(0), w.BS(0), w.BL(3);  // a multi-line text's leader of straight segments
                     w.P3BD(0, 0, 0), w.P3BD(5, 5, 0), w.P3BD(10, 5, 0);
                     w.P3BD(0, 0, 0);                                         // origin
                     w.P3BD(0, 0, 1), w.P3BD(1, 0, 0), w.P3BD(0, 0, 0);       // extrusion, direction, offset
                     w.P3BD(0, 0, 0);                                         // end projection
                     w.BD(0.2);                                               // gap
                     w.BD(1), w.BD(2);                                        // text height and width
                     w.B(true), w.B(true);                                    // hook on the direction, arrow
                     w.BS(0), w.BD(0.5);                                      // arrow kind and size
                     w.B(false), w.B(false), w.BS(0), w.BS(0), w.B(false), w.B(false);
                   },
                   false, [](TBitWriter& w) { w.H(5, 0), w.H(5, 0); }};
    leader.eed = c.eed;
    const TLoaded loaded(DwgFile({appId, leader}, "AC1014"));
    ASSERT_EQ(loaded.ents.size(), 1u);
    auto* l = dynamic_cast<TciDXFLeader*>(loaded.ents[0]);
    ASSERT_NE(l, nullptr) << loaded.ents[0]->EntName();
    EXPECT_DOUBLE_EQ(l->GetArrowSize(), c.arrowSize);
    ASSERT_EQ(l->Controls.size(), 3u);
    EXPECT_DOUBLE_EQ(l->Controls.back().X, c.lastX);
    EXPECT_DOUBLE_EQ(l->Controls.back().Y, 5);
  }
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// R14 object maps as other programs write them: handles with gaps (erased
// objects leave theirs unused), objects stored in another order than their
// handles (offsets that step back), and maps of several pages. Every line
// arrives, and nothing is reported.
TEST(DwgSynthetic, R14ObjectMapsWithGapsOtherOrdersAndPagesReadWhole) {
  auto line = [](double x) {
    // An R13/R14 line: both ends in full, the thickness, the extrusion.
    return SynthObject{19, [x](TBitWriter& w) {
                     w.P3BD(x, 0, 0), w.P3BD(x + 1, 1, 0);
                     w.BD(0), w.P3BD(0, 0, 1);
                   }};
  };
  struct Case {
    const char* what;
    std::size_t count;
    TMapLayout layout;
  };
  const Case kCases[] = {
      {"handles with gaps", 3, {{0x20, 0x24F, 0x1000A}, {}, 1000}},
      {"erased objects between", 4, {{0x20, 0x21, 0x23, 0x26}, {}, 1000}},
      {"stored in another order", 4, {{0x20, 0x21, 0x22, 0x24F}, {3, 1, 0, 2}, 1000}},
      {"a map of several pages", 5, {{0x20, 0x30, 0x24F, 0x250, 0x4000}, {4, 3, 2, 1, 0}, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<SynthObject> objects;
    for (std::size_t i = 0; i < c.count; ++i) objects.push_back(line(10.0 * double(i)));
    const std::string file = DwgFile(objects, "AC1014", c.layout);
    TciCADdwgImage image;
    ASSERT_NO_THROW(image.LoadFromStream(file));
    EXPECT_EQ(image.Comment, "");
    TciDXFEntity* model = image.Converter()->Blocks()->FindEntByName("*MODEL_SPACE");
    ASSERT_NE(model, nullptr);
    std::vector<double> xs;
    for (int i = 0; i < model->GetCount(); ++i)
      if (auto* l = dynamic_cast<TciDXFLine*>(model->GetEntity(i))) xs.push_back(l->Point.X);
    std::sort(xs.begin(), xs.end());
    std::vector<double> expected;
    for (std::size_t i = 0; i < c.count; ++i) expected.push_back(10.0 * double(i));
    EXPECT_EQ(xs, expected);
  }
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// The window on the paper and the model it shows: an R2000 viewport names
// the layers frozen in it and then its clip boundary among its handles; an
// R14 one keeps its view and its frozen layers in its "ACAD" data.
TEST(DwgSynthetic, ViewportsKeepTheirFrozenLayersAndTheirClipBoundary) {
  // R2000: three frozen layers, then the boundary, a line (handle 0x21).
  const SynthObject viewport{34,
                             [](TBitWriter& w) {
                               w.P3BD(150, 100, 0), w.BD(100), w.BD(50);  // centre and size on the paper
                               w.P3BD(0, 0, 0), w.P3BD(0, 0, 1);          // target, direction
                               w.BD(0), w.BD(40), w.BD(50);               // twist, height, lens
                               w.BD(0), w.BD(0), w.BD(0);                 // front, back, snap angle
                               w.P2RD(30, 20), w.P2RD(0, 0), w.P2RD(1, 1), w.P2RD(1, 1), w.BS(100);
                               w.BL(3), w.BL(0x10000), w.TV("");  // frozen layers, flags, style sheet
                               w.RC(0), w.BB(0), w.P3BD(0, 0, 0), w.P3BD(1, 0, 0), w.P3BD(0, 1, 0), w.BD(0), w.BS(0);
                             },
                             false,
                             [](TBitWriter& w) {
                               w.H(4, 0x51), w.H(4, 0x52), w.H(4, 0x53);  // frozen layers
                               w.H(5, 0x21);                              // clip boundary
                               w.H(4, 0), w.H(5, 0), w.H(5, 0);           // entity, UCS, base UCS
                             }};
  const SynthObject boundary{19, [](TBitWriter& w) {
                               w.B(true), w.RD(0), w.BB(3), w.RD(10), w.RD(0), w.BB(3), w.RD(10);
                               w.B(true), w.B(true);
                             }};
  {
    SCOPED_TRACE("R2000");
    TLoaded loaded(DwgFile({viewport, boundary}));
    ASSERT_EQ(loaded.ents.size(), 2u);
    auto* v = dynamic_cast<TciDXFViewport*>(loaded.ents[0]);
    ASSERT_NE(v, nullptr) << loaded.ents[0]->EntName();
    EXPECT_EQ(v->FrozenLayers, (std::vector<uint64_t>{0x51, 0x52, 0x53}));
    EXPECT_EQ(v->GetBoundary(&loaded.conv), loaded.ents[1]);
    EXPECT_DOUBLE_EQ(v->MSpaceHeight, 40);
  }
  {
    SCOPED_TRACE("R14");
    const SynthObject appId{67, [](TBitWriter& w) { w.TV("ACAD"), w.B(false), w.BS(0), w.B(false); }, false,
                            [](TBitWriter& w) { w.H(5, 0); }, 0x30};
    SynthObject old{34, [](TBitWriter& w) { w.P3BD(150, 100, 0), w.BD(100), w.BD(50); }, false,
                    [](TBitWriter& w) { w.H(5, 0); }};
    old.eed = TEed()
                  .Text("MVIEW")
                  .Brace(true)
                  .Int(16)
                  .Point(1, 2, 0)
                  .Point(0, 0, 1)
                  .Real(0).Real(40).Real(30).Real(20).Real(50).Real(0).Real(0)
                  .Int(0).Int(1000).Int(1).Int(3).Int(0).Int(0).Int(0).Int(0)
                  .Brace(true)
                  .Layer(0x51)
                  .Layer(0x53)
                  .Brace(false)
                  .Brace(false)
                  .bytes;
    TLoaded loaded(DwgFile({appId, old}, "AC1014"));
    ASSERT_EQ(loaded.ents.size(), 1u);
    auto* v = dynamic_cast<TciDXFViewport*>(loaded.ents[0]);
    ASSERT_NE(v, nullptr) << loaded.ents[0]->EntName();
    EXPECT_EQ(v->FrozenLayers, (std::vector<uint64_t>{0x51, 0x53}));
    EXPECT_DOUBLE_EQ(v->MSpaceHeight, 40);
    EXPECT_DOUBLE_EQ(v->MSpaceCenter.X, 30);
    EXPECT_DOUBLE_EQ(v->ViewTarget.X, 1);
    EXPECT_EQ(v->GetBoundary(&loaded.conv), nullptr);
  }
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// A block reference clipped since it was moved: its extension dictionary
// names under "ACAD_FILTER", "SPATIAL" a spatial filter whose boundary is
// a rectangle of the world as it was when the clip was made, with the
// inverse of the reference's placement then (at (0, 50), scale 2). Moved
// to (100, 50) since, the reference is read as a clipped one whose clip
// box went with it.
TEST(DwgSynthetic, ABlockReferenceKeepsTheClipOfItsSpatialFilter) {
  const auto dictionary = [](uint64_t owner, const char* entry, uint64_t target) {
    return SynthObject{42, [entry](TBitWriter& w) { w.BL(1), w.BS(0), w.RC(1), w.TV(entry); }, false,
                       [target](TBitWriter& w) { w.H(2, target); }, owner};
  };
  SynthObject insert{7, [](TBitWriter& w) {
                       w.P3BD(100, 50, 0);
                       w.BB(2), w.RD(2);  // scale 2 every way
                       w.BD(0), w.P3BD(0, 0, 1), w.B(false);
                     },
                     false, [](TBitWriter& w) { w.H(5, 0); }};
  insert.xdict = 0x21;
  const SynthObject filter{504, [](TBitWriter& w) {
                             w.BS(2), w.P2RD(4, 52), w.P2RD(10, 60);
                             w.P3BD(0, 0, 1), w.P3BD(0, 0, 0);
                             w.BS(1), w.BS(0), w.BS(0);  // shown; no front or back clip
                             for (double v : {0.5, 0.0, 0.0, 0.0, 0.0, 0.5, 0.0, -25.0, 0.0, 0.0, 0.5, 0.0}) w.BD(v);
                             for (double v : {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0}) w.BD(v);
                           },
                           false, nullptr, 0x22};
  TLoaded loaded(DwgFile({insert, dictionary(0x20, "ACAD_FILTER", 0x22), dictionary(0x21, "SPATIAL", 0x23), filter}));
  ASSERT_EQ(loaded.ents.size(), 1u);
  auto* clipped = dynamic_cast<TciCADClipInsert*>(loaded.ents[0]);
  ASSERT_NE(clipped, nullptr) << loaded.ents[0]->EntName();
  EXPECT_EQ(clipped->GetHandle(), 0x20u);
  EXPECT_DOUBLE_EQ(clipped->Point.X, 100);
  EXPECT_DOUBLE_EQ(clipped->Scale.X, 2);
  const TFRect box = clipped->GetClipBox();
  EXPECT_DOUBLE_EQ(box.Left, 104);
  EXPECT_DOUBLE_EQ(box.Bottom, 52);
  EXPECT_DOUBLE_EQ(box.Right, 110);
  EXPECT_DOUBLE_EQ(box.Top, 60);
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// A line of 2000 and later: both ends in the plane, no thickness, the
// usual extrusion.
void PlainLine(TBitWriter& w, double x) {
  w.B(true);
  w.RD(x), w.BB(3), w.RD(x + 5);
  w.RD(0), w.BB(3), w.RD(5);
  w.B(true), w.B(true);
}

// A line's "ACAD" extended data may carry its true colour under 1071 (blue,
// green, red from the lowest byte); other applications' data does not
// colour it. A line whose mode names no owner (3) lies in model space.
TEST(DwgSynthetic, LinesTakeTheirAcadTrueColourAndModeThreeIsModelSpace) {
  struct TCase {
    const char* what;
    const char* app;
    int mode;
    bool coloured;
  } cases[] = {{"ACAD data", "ACAD", 2, true},
               {"another application's data", "OTHER", 2, false},
               {"ACAD data, mode 3", "ACAD", 3, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SynthObject appId{67, [&c](TBitWriter& w) { w.TV(c.app), w.B(false), w.BS(0), w.B(false); }, false,
                            [](TBitWriter& w) { w.H(5, 0); }, 0x30};
    // The model space's block record, which mode 2 names.
    const SynthObject model{49,
                            [](TBitWriter& w) {
                              w.TV("*Model_Space"), w.B(false), w.BS(0), w.B(false);
                              w.B(false), w.B(false), w.B(false), w.B(false), w.B(false);
                              w.P3BD(0, 0, 0);
                            },
                            false, [](TBitWriter& w) { w.H(5, 0); }, 0x30};
    SynthObject line{19, [](TBitWriter& w) { PlainLine(w, 1); }};
    line.eed = TEed().Text("colour").Long(0x00332211).bytes;
    line.mode = c.mode;
    const TLoaded loaded(DwgFile({appId, model, line}));
    ASSERT_EQ(loaded.ents.size(), 1u);
    const TciColorCAD got = loaded.ents[0]->GetColorCAD();
    if (c.coloured) {
      EXPECT_EQ(got.Active, acRGBColor);
      // Red 0x11, green 0x22, blue 0x33 (the model keeps red lowest).
      EXPECT_EQ(got.Color, MakeColorCAD(acRGBColor, 0x332211).Color);
    } else {
      EXPECT_EQ(got.Active, acIndexColor);
      EXPECT_EQ(got.Color, MakeColorCAD(acIndexColor, 256).Color);
    }
  }
}

}  // namespace
}  // namespace cadlib

namespace cadlib {
namespace {

// A complex line type read from a DWG file keeps the texts and shapes of
// its dashes as the same record read from DXF does: each text taken where
// its dash says in the text area (the second text is not the first one
// again), the rotation in degrees, the style by its handle.
TEST(DwgSynthetic, ComplexLineTypesKeepTheirTextsAndShapes) {
  auto style = [](const char* name, bool shapes, const char* font) {
    return SynthObject{53,
                       [=](TBitWriter& w) {
                         w.TV(name), w.B(false), w.BS(0), w.B(false);
                         w.B(false), w.B(shapes);
                         w.BD(0), w.BD(1), w.BD(0), w.RC(0), w.BD(0.2);
                         w.TV(font), w.TV("");
                       },
                       false, [](TBitWriter& w) { w.H(5, 0); }, 0x30};
  };
  struct TDash {
    double length;
    int number;  // a shape's number, a text's place in the text area
    double x, y, scale, radians;
    int flags;
    uint64_t style;
  };
  const TDash dashes[] = {{0.5, 0, 0, 0, 1, 0, 0, 0},
                          {-0.2, 0, -0.1, -0.05, 0.1, 0, 2, 0x21},
                          {-0.2, 4, 0, 0.05, 0.1, 0.5, 3, 0x21},
                          {-0.3, 132, 0.1, 0, 0.2, 1.0, 4, 0x20}};
  const SynthObject ltype{57,
                          [&dashes](TBitWriter& w) {
                            w.TV("FENCE"), w.B(false), w.BS(0), w.B(false);
                            w.TV("Fence ----GAS----HW----"), w.BD(1.2), w.RC(65), w.RC(4);
                            for (const TDash& d : dashes)
                              w.BD(d.length), w.BS(d.number), w.RD(d.x), w.RD(d.y), w.BD(d.scale), w.BD(d.radians),
                                  w.BS(d.flags);
                            std::string area("GAS\0HW\0", 7);
                            area.resize(256, '\0');
                            for (char ch : area) w.RC(uint8_t(ch));
                          },
                          false,
                          [&dashes](TBitWriter& w) {
                            w.H(5, 0);  // no external reference
                            for (const TDash& d : dashes) w.H(5, d.style);
                          },
                          0x30};
  TLoaded dwg(DwgFile({style("LTSHAPES", true, "ltypeshp.shx"), style("STANDARD", false, "txt"), ltype}));

  // The same line type as DXF gives it.
  const std::string dxf =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n"
      "0\nSTYLE\n5\n20\n2\nLTSHAPES\n70\n1\n40\n0\n41\n1\n3\nltypeshp.shx\n"
      "0\nSTYLE\n5\n21\n2\nSTANDARD\n70\n0\n40\n0\n41\n1\n3\ntxt\n0\nENDTAB\n"
      "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n5\n22\n2\nFENCE\n70\n0\n3\nFence ----GAS----HW----\n72\n65\n73\n4\n40\n1.2\n"
      "49\n0.5\n74\n0\n"
      "49\n-0.2\n74\n2\n75\n0\n340\n21\n46\n0.1\n50\n0\n44\n-0.1\n45\n-0.05\n9\nGAS\n"
      "49\n-0.2\n74\n3\n75\n0\n340\n21\n46\n0.1\n50\n28.64788975654116\n44\n0\n45\n0.05\n9\nHW\n"
      "49\n-0.3\n74\n4\n75\n132\n340\n20\n46\n0.2\n50\n57.29577951308232\n44\n0.1\n45\n0\n"
      "0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter twin;
  LoadDXF(twin, dxf);

  TciDXFLineType* a = dwg.conv.LTypeByName("FENCE");
  TciDXFLineType* b = twin.LTypeByName("FENCE");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const TciLines &x = a->Lines(), &y = b->Lines();
  ASSERT_EQ(y.Marks.size(), 3u) << "the DXF road keeps them";
  EXPECT_EQ(x.Elements, y.Elements);
  ASSERT_EQ(x.Marks.size(), y.Marks.size());
  for (std::size_t i = 0; i < x.Marks.size(); ++i) {
    SCOPED_TRACE(i);
    const TciLines::TMark &m = x.Marks[i], &n = y.Marks[i];
    EXPECT_EQ(m.Index, n.Index);
    EXPECT_EQ(m.Flags, n.Flags);
    EXPECT_EQ(m.ShapeNumber, n.ShapeNumber);
    EXPECT_EQ(m.Text, n.Text);
    EXPECT_DOUBLE_EQ(m.Scale, n.Scale);
    EXPECT_NEAR(m.Rotation, n.Rotation, 1e-9);
    EXPECT_DOUBLE_EQ(m.XOffset, n.XOffset);
    EXPECT_DOUBLE_EQ(m.YOffset, n.YOffset);
    EXPECT_EQ(m.StyleHandle, n.StyleHandle);
  }
  EXPECT_EQ(x.Marks[1].Text, "HW");
}

// Text styles: the "ACAD" data gives the TrueType face and its bold (bit
// 25) and italic (bit 24) bits; styles of shape files, unnamed in the
// file, are named SHAPE0, SHAPE1, ... skipping names the table uses.
TEST(DwgSynthetic, TextStylesTakeTheirFaceAndShapeStylesTheirNames) {
  const SynthObject acad{67, [](TBitWriter& w) { w.TV("ACAD"), w.B(false), w.BS(0), w.B(false), w.RC(0); },
                         false, [](TBitWriter& w) { w.H(5, 0); }, 0x30};
  auto style = [](const char* name, bool shapes, const char* font, std::string eed = {}) {
    SynthObject o{53,
                  [=](TBitWriter& w) {
                    w.TV(name), w.B(false), w.BS(0), w.B(false);
                    w.B(false), w.B(shapes);
                    w.BD(0), w.BD(1), w.BD(0), w.RC(0), w.BD(0.2);
                    w.TV(font), w.TV("");
                  },
                  false, [](TBitWriter& w) { w.H(5, 0); }, 0x30};
    o.eed = std::move(eed);
    return o;
  };
  struct TCase {
    uint32_t bits;
    TmvFontStyles want;
  };
  const TCase cases[] = {{0, 0},
                         {0x2000000 | 34, mvBit(fmBold)},
                         {0x1000000, mvBit(fmItalic)},
                         {0x3000000, TmvFontStyles(mvBit(fmBold) | mvBit(fmItalic))}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.bits);
    TLoaded dwg(DwgFile({acad, style("", true, "ltypeshp.shx"), style("SHAPE0", false, "txt"),
                         style("MING", false, "", TEed().Text("SimSun").Long(c.bits).bytes),
                         style("", true, "es.shx")}));
    TciDXFTable* t = dwg.conv.Table("STYLE", false);
    ASSERT_NE(t, nullptr);
    auto* ming = dynamic_cast<TciDXFStyle*>(t->FindEntByName("MING"));
    ASSERT_NE(ming, nullptr);
    EXPECT_EQ(ming->FontName, "SimSun");
    EXPECT_EQ(int(ming->FontStyle), int(c.want));
    auto* first = dynamic_cast<TciDXFStyle*>(t->FindEntByName("SHAPE1"));
    auto* second = dynamic_cast<TciDXFStyle*>(t->FindEntByName("SHAPE2"));
    auto* named = dynamic_cast<TciDXFStyle*>(t->FindEntByName("SHAPE0"));
    ASSERT_TRUE(first && second && named);
    EXPECT_EQ(first->GetPrimaryFont(), "ltypeshp.shx");
    EXPECT_EQ(second->GetPrimaryFont(), "es.shx");
    EXPECT_EQ(named->GetPrimaryFont(), "txt");
  }
}

// The header variables of an R14 file up to the dimension colours, each
// as the release keeps it; the values not asked for are the defaults. The
// arrows by name (DIMBLK, DIMBLK1, DIMBLK2), DIMCEN and the current
// dimension style's handle are the test's.
std::string R14Header(const std::string (&arrows)[3], double dimcen, uint64_t dimstyle) {
  TBitWriter w;
  w.P3BD(0, 0, 0), w.BD(0);
  for (int i = 0; i < 4; ++i) w.TV("");
  w.BL(0), w.BL(0), w.BS(0);
  w.H(5, 0);                                // the current viewport
  for (int i = 0; i < 20; ++i) w.B(false);  // mode switches
  w.B(true);                                // TILEMODE
  for (int i = 0; i < 5; ++i) w.B(false);
  for (int i = 0; i < 8; ++i) w.BS(0);      // PROXYGRAPHICS ... OSMODE
  w.BS(1), w.BS(0), w.BS(0), w.BS(0);       // ATTMODE, COORDS, PDMODE, PICKSTYLE
  for (int i = 0; i < 16; ++i) w.BS(0);
  w.BS(4), w.BS(0), w.BS(0);                // ISOLINES, CMLJUST, TEXTQLTY
  w.BD(1), w.BD(0.2), w.BD(0), w.BD(0), w.BD(0), w.BD(0), w.BD(0), w.BD(0);
  for (int i = 0; i < 12; ++i) w.BD(0);
  w.BD(1);                                  // CELTSCALE
  w.TV("");                                 // MENUNAME
  for (int i = 0; i < 8; ++i) w.BL(0);      // dates and timers
  w.BS(256);                                // CECOLOR
  w.H(0, 0x100);                            // HANDSEED
  w.H(5, 0), w.H(5, 0), w.H(5, 0), w.H(5, dimstyle), w.H(5, 0);
  for (int space = 0; space < 2; ++space) {
    for (int i = 0; i < 3; ++i) w.P3BD(0, 0, 0);
    for (int i = 0; i < 4; ++i) w.RD(0);    // limits
    w.BD(0);                                // ELEVATION
    w.P3BD(0, 0, 0), w.P3BD(1, 0, 0), w.P3BD(0, 1, 0);
    w.H(5, 0);
  }
  w.B(false), w.B(false);                                    // DIMTOL, DIMLIM
  w.B(true), w.B(true), w.B(false), w.B(false), w.B(false);  // DIMTIH ... DIMALT
  w.B(false), w.B(false), w.B(false);                        // DIMTOFL, DIMSAH, DIMTIX
  w.B(false), w.RC(0), w.RC(0);                              // DIMSOXD, DIMALTD, DIMZIN
  w.B(false), w.B(false);                                    // DIMSD1, DIMSD2
  for (int i = 0; i < 3; ++i) w.RC(0);
  w.B(false);
  for (int i = 0; i < 3; ++i) w.RC(0);
  w.RC(0);                                                   // DIMTAD
  w.BS(0), w.BS(0), w.BS(4), w.BS(0), w.BS(0), w.BS(0);
  w.H(5, 0);                                                 // DIMTXSTY
  w.BD(1), w.BD(0.18), w.BD(0.0625), w.BD(0.38), w.BD(0.18);
  w.BD(0), w.BD(0), w.BD(0), w.BD(0);
  w.BD(0.18), w.BD(dimcen), w.BD(0), w.BD(25.4), w.BD(1), w.BD(0), w.BD(1), w.BD(0.09);
  w.TV(""), w.TV("");
  for (const std::string& a : arrows) w.TV(a);
  w.BS(0), w.BS(0), w.BS(0);  // DIMCLRD, DIMCLRE, DIMCLRT
  static const uint8_t kSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                        0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  const std::string data = w.Bytes();
  std::string out(reinterpret_cast<const char*>(kSentinel), 16);
  for (int k = 0; k < 4; ++k) out += char((data.size() >> (8 * k)) & 0xFF);
  return out + data + std::string(2, '\0');
}

// R13 and R14 name their arrows: the header's three names (DIMBLK taking
// the arrow DIMBLK1 and DIMBLK2 share when it names none) and a dimension
// style's three, linked to the blocks of those names; DIMCEN, a style's
// DIMALT and the flag closing its record are kept.
TEST(DwgSynthetic, R14DimensionArrowsByNameDimcenAndDimalt) {
  const SynthObject dot{49,
                        [](TBitWriter& w) {
                          w.TV("_DOT"), w.B(false), w.BS(0), w.B(false);
                          w.B(false), w.B(false), w.B(false), w.B(false);
                          w.P3BD(0, 0, 0);
                        },
                        false, [](TBitWriter& w) { w.H(5, 0); }, 0x30};
  auto dimstyle = [](const char* name, const char* blk1, bool alt, bool closing) {
    return SynthObject{69,
                       [=](TBitWriter& w) {
                         w.TV(name), w.B(false), w.BS(0), w.B(false);
                         for (int i = 0; i < 6; ++i) w.B(i == 2 || i == 3);
                         w.B(alt);
                         for (int i = 0; i < 4; ++i) w.B(false);
                         w.RC(0), w.RC(0);
                         w.B(false), w.B(false);
                         for (int i = 0; i < 3; ++i) w.RC(0);
                         w.B(false);
                         for (int i = 0; i < 3; ++i) w.RC(0);
                         w.RC(0);
                         for (int i = 0; i < 6; ++i) w.BS(i == 2 ? 4 : 0);
                         for (double v : {1.0, 0.18, 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0}) w.BD(v);
                         for (double v : {0.18, 0.5, 0.0, 25.4, 1.0, 0.0, 1.0, 0.09}) w.BD(v);
                         w.TV(""), w.TV("");
                         w.TV(blk1[0] ? "_DOT" : ""), w.TV(blk1), w.TV(blk1[0] ? "_DOT" : "");
                         w.BS(0), w.BS(0), w.BS(0);
                         w.B(closing);
                       },
                       false, [](TBitWriter& w) { w.H(5, 0), w.H(5, 0); }, 0x30};
  };
  const std::string arrows[3] = {"", "_OPEN", "_Open"};
  TLoaded dwg(DwgFile({dot, dimstyle("STANDARD", "", false, false), dimstyle("DOTS", "_DOT", true, true)}, "AC1014",
                      {}, R14Header(arrows, -2.5, 0x21)));
  const TciDimStyle& h = dwg.conv.HeadVars.DimProps;
  const int open = int(GetArrowTypeByName("_OPEN", 0));
  EXPECT_NE(open, 0);
  EXPECT_EQ(int(h.Blk), open) << "DIMBLK takes the arrow DIMBLK1 and DIMBLK2 share";
  EXPECT_EQ(int(h.Blk1), open);
  EXPECT_EQ(int(h.Blk2), open);
  EXPECT_DOUBLE_EQ(h.Cen, -2.5);
  TciDXFTable* t = dwg.conv.Table("DIMSTYLE", false);
  ASSERT_NE(t, nullptr);
  auto* standard = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName("STANDARD"));
  auto* dots = dynamic_cast<TciDXFDimensionStyle*>(t->FindEntByName("DOTS"));
  ASSERT_TRUE(standard && dots);
  // The current style starts from the header's values, but an arrow slot
  // its entry gives no block is the closed filled arrow.
  EXPECT_EQ(int(standard->GetDIMBLKT()), 0) << "a slot without a block is closed filled";
  EXPECT_FALSE(standard->Props.Alt);
  EXPECT_EQ(standard->GetFlags() & 1, 0);
  EXPECT_DOUBLE_EQ(standard->GetCEN(), 0.5);
  for (TciDimNameVal v : {vnDIMBLK, vnDIMBLK1, vnDIMBLK2}) {
    TciDXFBlock* b = dots->GetBlocks(v);
    ASSERT_NE(b, nullptr) << int(v);
    EXPECT_EQ(b->GetName(), "_DOT");
  }
  EXPECT_TRUE(dots->Props.Alt);
  EXPECT_EQ(dots->GetFlags() & 1, 1);
}

// An image definition whose class version is its class's number keeps its
// values as code/value pairs (behind 103 bits); one of class version 0 in
// the plain order. Both give their file name. An object of type 55, which
// the format does not have, is no image definition.
TEST(DwgSynthetic, ImageDefinitionsInBothTheirForms) {
  const SynthObject pairs{505,
                          [](TBitWriter& w) {
                            w.BL(505);
                            for (int i = 0; i < 103; ++i) w.B(i % 3 == 0);
                            w.BS(100), w.TV("AcDbRasterImageDef"), w.TV("");
                            w.BS(90), w.BL(0);
                            w.BS(1), w.TV("C:\\maps\\site.png");
                            w.BS(10), w.P3BD(640, 480, 0);
                            w.BS(11), w.P3BD(1, 1, 0);
                            w.BS(280), w.BS(1);
                            w.BS(281), w.BS(0);
                            w.BS(0);
                          },
                          false, nullptr, 0x30};
  const SynthObject plain{505,
                          [](TBitWriter& w) {
                            w.BL(0), w.P2RD(32, 16), w.TV("logo.bmp"), w.B(true), w.RC(0), w.P2RD(1, 1);
                          },
                          false, nullptr, 0x30};
  // The internal number of the class is no object type of the file.
  const SynthObject numbered{55,
                             [](TBitWriter& w) {
                               w.BL(0), w.P2RD(32, 16), w.TV("numbered.bmp"), w.B(true), w.RC(0), w.P2RD(1, 1);
                             },
                             false, nullptr, 0x30};
  TLoaded dwg(DwgFile({pairs, plain, numbered}));
  TciDXFEntity* defs = dwg.conv.GetSection(csImageDefs);
  ASSERT_NE(defs, nullptr);
  std::map<std::string, int> got;
  for (int i = 0; i < defs->GetCount(); ++i)
    if (auto* d = dynamic_cast<TciDXFImageDef*>(defs->GetEntity(i))) ++got[d->FileName];
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got.count("C:\\maps\\site.png"), 1u);
  EXPECT_EQ(got.count("logo.bmp"), 1u);
  EXPECT_EQ(got.count("numbered.bmp"), 0u);
}

// Objects of the classes OLE2FRAME and ACIDBLOCKREFERENCE are read as the
// OLE frames and block references they are, not as proxies.
TEST(DwgSynthetic, OleFramesAndBlockReferencesByTheirClassNames) {
  const SynthObject ole{506, [](TBitWriter& w) {
                          w.BS(2), w.BS(0), w.BL(128 + 4);
                          std::string head(128, '\0');
                          auto put = [&](std::size_t at, double x, double y) {
                            double v[3] = {x, y, 0};
                            std::memcpy(&head[at], v, sizeof v);
                          };
                          put(2, 1, 9), put(50, 6, 4);
                          for (char ch : head) w.RC(uint8_t(ch));
                          for (int i = 0; i < 4; ++i) w.RC(0);
                          w.RC(0);
                        }};
  const SynthObject record{49,
                           [](TBitWriter& w) {
                             w.TV("PART"), w.B(false), w.BS(0), w.B(false);
                             for (int i = 0; i < 5; ++i) w.B(false);
                             w.P3BD(0, 0, 0);
                           },
                           false, [](TBitWriter& w) { w.H(5, 0); }, 0x30};
  const SynthObject ref{507,
                        [](TBitWriter& w) {
                          w.P3BD(3, 4, 0), w.BB(3), w.BD(0), w.P3BD(0, 0, 1), w.B(false);
                        },
                        false, [](TBitWriter& w) { w.H(5, 0x20); }};
  TLoaded dwg(DwgFile({record, ole, ref}));
  ASSERT_EQ(dwg.ents.size(), 2u);
  auto* frame = dynamic_cast<TciDXFOle2Frame*>(dwg.ents[0]);
  EXPECT_NE(frame, nullptr);
  auto* insert = dynamic_cast<TciDXFInsert*>(dwg.ents[1]);
  ASSERT_NE(insert, nullptr);
  EXPECT_DOUBLE_EQ(insert->Point.X, 3);
  EXPECT_DOUBLE_EQ(insert->Point.Y, 4);
}

// An OLE frame keeps the embedded object's bytes that follow the 128-byte
// head of its data, as stored; a frame whose data is the head alone keeps
// none.
TEST(DwgSynthetic, OleFramesKeepTheEmbeddedObjectsBytes) {
  std::string object("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  for (int i = 0; object.size() < 1000; ++i) object += char(i % 251);
  for (const std::string& payload : {object, std::string()}) {
    const SynthObject ole{506, [&payload](TBitWriter& w) {
                            w.BS(2), w.BS(0), w.BL(int32_t(128 + payload.size()));
                            std::string head(128, '\0');
                            double corner[3] = {6, 4, 0};
                            std::memcpy(&head[50], corner, sizeof corner);
                            for (char ch : head) w.RC(uint8_t(ch));
                            for (char ch : payload) w.RC(uint8_t(ch));
                            w.RC(0);
                          }};
    TLoaded dwg(DwgFile({ole}));
    ASSERT_EQ(dwg.ents.size(), 1u) << payload.size();
    auto* frame = dynamic_cast<TciDXFOle2Frame*>(dwg.ents[0]);
    ASSERT_NE(frame, nullptr) << payload.size();
    EXPECT_EQ(frame->Data, payload);
    EXPECT_DOUBLE_EQ(frame->Point1.X, 6);
  }
}

}  // namespace
}  // namespace cadlib


namespace cadlib {
namespace {

// From 2004 a block record lists the entities it owns, in the block's
// order: the model space takes that order, not the handles'; an entity the
// list leaves out follows the listed ones.
TEST(DwgSynthetic, BlocksOf2004TakeTheOrderOfTheirOwnedList) {
  auto common = [](TBitWriter& w) { w.BS(256), w.BD(1), w.BB(0), w.BB(0), w.BS(0), w.RC(29); };
  auto layer = [](TBitWriter& w) { w.H(5, 0x10); };
  std::vector<SynthObject> objects;
  // 0x20: the model space's record, owning 0x23, 0x21, 0x22 in this order.
  objects.push_back({49,
                     [](TBitWriter& w) {
                       w.TV("*Model_Space"), w.B(false), w.BS(0), w.B(false);
                       w.B(false), w.B(false), w.B(false), w.B(false), w.B(false);
                       w.BL(3);
                       w.P3BD(0, 0, 0);
                     },
                     false,
                     [](TBitWriter& w) {
                       w.H(5, 0);     // the external-reference block
                       w.H(3, 0x30);  // the BLOCK entity
                       for (uint64_t h : {0x23, 0x21, 0x22}) w.H(2, h);
                     },
                     0x30});
  for (double x : {1.0, 2.0, 3.0, 4.0})
    objects.push_back({19, [&common, x](TBitWriter& w) { common(w), PlainLine(w, x); }, false, layer});
  TLoaded l(R2004File(objects));
  std::vector<double> xs;
  for (TciDXFEntity* e : l.ents)
    if (auto* line = dynamic_cast<TciDXFLine*>(e)) xs.push_back(line->Point.X);
  EXPECT_EQ(xs, (std::vector<double>{3, 1, 2, 4}));
}

}  // namespace
}  // namespace cadlib
