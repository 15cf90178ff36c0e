#include "cadlib/dwg/ci_dwg_r12.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/model/ci_polylines.h"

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

}  // namespace
}  // namespace cadlib
