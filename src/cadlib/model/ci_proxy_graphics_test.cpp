#include "cadlib/model/ci_proxy_graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_hatches.h"
#include "cadlib/model/ci_polylines.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {
namespace {

using citest::kPi;

// A graphics stream made record by record.
class Stream {
 public:
  Stream& Int(int32_t v) {
    for (int i = 0; i < 4; ++i) cur_ += char((uint32_t(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  Stream& Short(int v) {
    cur_ += char(v & 0xFF);
    cur_ += char((v >> 8) & 0xFF);
    return *this;
  }
  Stream& Real(double d) {
    char b[8];
    std::memcpy(b, &d, 8);
    cur_.append(b, 8);
    return *this;
  }
  Stream& Pt(double x, double y, double z = 0) { return Real(x).Real(y).Real(z); }
  Stream& Raw(const std::string& s) {
    cur_ += s;
    return *this;
  }
  // Ends the record begun with `Begin`.
  Stream& Begin(int type) {
    type_ = type;
    cur_.clear();
    return *this;
  }
  Stream& End() {
    Stream h;
    h.Int(int32_t(cur_.size() + 8)).Int(type_);
    records_.push_back(h.cur_ + cur_);
    cur_.clear();
    return *this;
  }
  std::string Data() const {
    std::string body;
    for (const std::string& r : records_) body += r;
    Stream h;
    h.Int(int32_t(body.size() + 8)).Int(int32_t(records_.size()));
    return h.cur_ + body;
  }

 private:
  std::string cur_;
  int type_ = 0;
  std::vector<std::string> records_;
};

struct Decoded {
  std::vector<TciDXFEntity*> entities;
  std::vector<TciProxyAttributes> attributes;
  bool whole = true;
  explicit Decoded(const std::string& data) {
    TProxyMemoryReader r(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    try {
      ReadProxyData(entities, attributes, nullptr, r);
    } catch (const EProxyDataError&) {
      whole = false;
    }
  }
  ~Decoded() {
    for (TciDXFEntity* e : entities) delete e;
  }
  template <class T>
  T* At(std::size_t i) const {
    return i < entities.size() ? dynamic_cast<T*>(entities[i]) : nullptr;
  }
};

TEST(ProxyGraphics, AttributesInForceGoWithEachEntity) {
  EXPECT_TRUE(Decoded(Stream().Data()).entities.empty());
  Stream s;
  s.Begin(16).Int(3).End();
  s.Begin(6).Int(2).Pt(0, 0).Pt(1, 0).End();
  s.Begin(14).Int(1).End();
  s.Begin(6).Int(3).Pt(0, 0).Pt(1, 0).Pt(1, 1).End();
  Decoded d(s.Data());
  ASSERT_TRUE(d.whole);
  ASSERT_EQ(d.entities.size(), 2u);
  ASSERT_NE(d.At<TciDXFLine>(0), nullptr);
  EXPECT_EQ(d.attributes[0].Layer, 3);
  EXPECT_EQ(d.attributes[0].Color, -1);
  auto* p = d.At<TciDXFPolyline>(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetCount(), 3);
  EXPECT_FALSE(p->GetClosed());
  EXPECT_EQ(d.attributes[1].Layer, 3);
  EXPECT_EQ(d.attributes[1].Color, 1);
}

TEST(ProxyGraphics, LineTypeIndexesAndTheFillSwitch) {
  const struct {
    int32_t stored, kept;
  } ltypes[] = {{32767, -1}, {32766, -2}, {5, 5}};
  for (const auto& c : ltypes) {
    Stream s;
    s.Begin(18).Int(c.stored).End();
    s.Begin(6).Int(2).Pt(0, 0).Pt(1, 0).End();
    Decoded d(s.Data());
    ASSERT_EQ(d.attributes.size(), 1u);
    EXPECT_EQ(d.attributes[0].LineType, c.kept) << c.stored;
  }
  for (int fill : {1, 0}) {
    Stream s;
    s.Begin(20).Int(fill).End();
    s.Begin(7).Int(4).Pt(0, 0).Pt(2, 0).Pt(2, 2).Pt(0, 2).End();
    Decoded d(s.Data());
    ASSERT_EQ(d.entities.size(), 1u);
    if (fill) {
      auto* area = d.At<TciCADPolyPolygon>(0);
      ASSERT_NE(area, nullptr);
      ASSERT_EQ(area->PolygonCount(), 1);
      EXPECT_EQ(area->Polygon(0)->Count(), 4);
    } else {
      auto* p = d.At<TciDXFPolyline>(0);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p->GetClosed());
      EXPECT_EQ(p->GetCount(), 4);
    }
  }
}

TEST(ProxyGraphics, PushedTransformsMovePointsUntilPopped) {
  Stream s;
  s.Begin(29);
  const double m[4][4] = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  for (const auto& row : m)
    for (double v : row) s.Real(v);
  s.End();
  s.Begin(6).Int(3).Pt(1, 1).Pt(2, 1).Pt(2, 2).End();
  s.Begin(31).End();
  s.Begin(6).Int(3).Pt(1, 1).Pt(2, 1).Pt(2, 2).End();
  s.Begin(31).End();  // nothing left to pop
  Decoded d(s.Data());
  ASSERT_TRUE(d.whole);
  ASSERT_EQ(d.entities.size(), 2u);
  const TFPoint a = d.At<TciDXFPolyline>(0)->GetVertex(0)->Point;
  const TFPoint b = d.At<TciDXFPolyline>(1)->GetVertex(0)->Point;
  EXPECT_DOUBLE_EQ(a.X, 11);
  EXPECT_DOUBLE_EQ(a.Y, 1);
  EXPECT_DOUBLE_EQ(b.X, 1);
  EXPECT_DOUBLE_EQ(b.Y, 1);
}

TEST(ProxyGraphics, CirclesArcsAndShells) {
  Stream s;
  s.Begin(2).Pt(5, 5).Real(2).Pt(0, 0, 1).End();
  s.Begin(4).Pt(0, 0).Real(1).Pt(0, 0, 1).Pt(1, 0).Real(3.14159265358979323846 / 2).Int(0).End();
  s.Begin(3).Pt(0, 0).Pt(1, 1).Pt(2, 0).End();  // a circle through three points
  s.Begin(5).Pt(0, 0).Pt(1, 0).Pt(2, 0).Int(0).End();  // collinear: dropped
  s.Begin(9).Int(4).Pt(0, 0).Pt(1, 0).Pt(1, 1).Pt(0, 1).Int(4).Int(3).Int(0).Int(1).Int(2).End();
  Decoded d(s.Data());
  ASSERT_TRUE(d.whole);
  ASSERT_EQ(d.entities.size(), 4u);
  auto* circle = d.At<TciDXFPolyline>(0);
  ASSERT_NE(circle, nullptr);
  const int parts = GetNumberOfCircleParts();
  ASSERT_EQ(circle->GetCount(), parts + 1);
  for (int k = 0; k < circle->GetCount(); k += 7) {
    const TFPoint p = circle->GetVertex(k)->Point;
    EXPECT_NEAR(std::hypot(p.X - 5, p.Y - 5), 2, 1e-9);
  }
  auto* arc = d.At<TciDXFPolyline>(1);
  ASSERT_NE(arc, nullptr);
  const TFPoint end = arc->GetVertex(arc->GetCount() - 1)->Point;
  EXPECT_NEAR(end.X, 0, 1e-9);
  EXPECT_NEAR(end.Y, 1, 1e-9);
  ASSERT_NE(d.At<TciDXFPolyline>(2), nullptr);
  auto* shell = d.At<TciDXFPolyline>(3);
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->GetFlags() & plPolyFaceMesh);
  ASSERT_EQ(shell->GetCount(), 5);
  const TciDXFVertex* face = shell->GetVertex(4);
  EXPECT_EQ(face->GetFlags(), 128);
  EXPECT_EQ(face->GetPolyFaceIndex(1), 1);
  EXPECT_EQ(face->GetPolyFaceIndex(2), 2);
  EXPECT_EQ(face->GetPolyFaceIndex(3), 3);
}

TEST(ProxyGraphics, RecordsReadToTheirEndLeaveTheNextRecordInStep) {
  // Kinds without a decoder, and kinds read only in part, are stepped over
  // by their size: the line after each still starts where it should.
  struct Case {
    const char* what;
    int kind;
    std::string body;
  };
  const std::string odd("\x01\x02\x03\x04\x05\x06\x07", 7);
  const Case cases[] = {
      {"a kind without a decoder", 99, odd},
      {"an empty record of such a kind", 12, ""},
      {"a shell with bytes behind its faces",
       9, Stream().Begin(9).Int(3).Pt(0, 0).Pt(1, 0).Pt(0, 1).Int(4).Int(3).Int(0).Int(1).Int(2).End().Data().substr(16) +
              odd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stream s;
    s.Begin(6).Int(2).Pt(0, 0).Pt(1, 0).End();
    s.Begin(c.kind).Raw(c.body).End();
    s.Begin(6).Int(2).Pt(7, 8).Pt(9, 10).End();
    Decoded d(s.Data());
    ASSERT_TRUE(d.whole);
    ASSERT_GE(d.entities.size(), 2u);
    auto* last = d.At<TciDXFLine>(d.entities.size() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Point.X, 7);
    EXPECT_EQ(last->Point.Y, 8);
    EXPECT_EQ(last->Point1.X, 9);
    EXPECT_EQ(last->Point1.Y, 10);
  }
}

TEST(ProxyGraphics, TextsOfBothCharacterForms) {
  auto wide = [](Stream& s, std::initializer_list<int> units) {
    for (int u : units) s.Short(u);
  };
  Stream s;
  // Unicode text: place, normal, direction, height, width, oblique, text.
  s.Begin(36).Pt(1, 2).Pt(0, 0, 1).Pt(0, 1).Real(2.5).Real(1).Real(0);
  wide(s, {0x41, 0x65E5, 0x99C5, 0});
  s.End();
  // 8-bit texts: 3 characters and their 0 fill four bytes; 4 characters
  // take three alignment bytes.
  for (const std::string t : {"abc", "abcd"}) {
    s.Begin(11).Pt(0, 0).Pt(0, 0, 1).Pt(1, 0).Raw(t).Raw(std::string(1, '\0'));
    if (t.size() == 4) s.Raw(std::string(3, '\x7F'));
    s.Int(-1).Int(0).Real(1).Real(1).Real(0).Pt(1, 0).Int(0).Raw("txt.shx").Raw(std::string(1, '\0'));
    s.End();
  }
  Decoded d(s.Data());
  ASSERT_TRUE(d.whole);
  ASSERT_EQ(d.entities.size(), 3u);
  auto* u = d.At<TciDXFText>(0);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->Text, "A\\U+65E5\\U+99C5");
  EXPECT_DOUBLE_EQ(u->Height, 2.5);
  EXPECT_DOUBLE_EQ(u->Rotation, 90);
  EXPECT_DOUBLE_EQ(u->Point.Y, 2);
  EXPECT_EQ(d.At<TciDXFText>(1)->Text, "abc");
  EXPECT_EQ(d.At<TciDXFText>(2)->Text, "abcd");
  EXPECT_EQ(d.attributes[2].FontName, "txt.shx");
}

TEST(ProxyGraphics, TextObliqueAnglesFoldAsTextsFoldThem) {
  // Radians in the stream; a quarter or three quarters of a turn is no
  // shear (not one without end), -30 degrees is 150, and the angle is
  // kept in single precision.
  struct Case {
    double radians, kept;
  } cases[] = {{kPi / 2, 0}, {3 * kPi / 2, 0}, {-kPi / 6, 150}, {0.3, double(float(0.3 * 180 / kPi))}};
  for (const Case& c : cases) {
    Stream s;
    s.Begin(36).Pt(0, 0).Pt(0, 0, 1).Pt(1, 0).Real(1).Real(1).Real(c.radians).Short(0x41).Short(0).End();
    Decoded d(s.Data());
    auto* t = d.At<TciDXFText>(0);
    ASSERT_NE(t, nullptr) << c.radians;
    EXPECT_DOUBLE_EQ(t->Oblique, c.kept) << c.radians;
  }
}

TEST(ProxyGraphics, DamagedStreamsEndWithoutReadingPastTheData) {
  Stream s;
  s.Begin(6).Int(2).Pt(0, 0).Pt(1, 0).End();
  s.Begin(6).Int(3).Pt(0, 0).Pt(1, 0).Pt(1, 1).End();
  const std::string data = s.Data();
  // Cut inside the second record: the first entity stays.
  Decoded cut(data.substr(0, data.size() - 10));
  EXPECT_FALSE(cut.whole);
  EXPECT_EQ(cut.entities.size(), 1u);
  // A record size below its own head, huge counts and a short stream.
  std::string bad = data;
  bad[8] = 2;  // the first record's size
  EXPECT_FALSE(Decoded(bad).whole);
  Stream huge;
  huge.Begin(6).Int(0x7FFFFFFF).Pt(0, 0).End();
  huge.Begin(9).Int(0x7FFFFFF0).End();
  EXPECT_FALSE(Decoded(huge.Data()).whole);
  EXPECT_FALSE(Decoded(std::string("\x01\x02", 2)).whole);
  EXPECT_FALSE(Decoded(std::string("\0\0\0\0\xFF\xFF\xFF\x7F", 8)).whole);
}

TEST(ProxyGraphics, RecordsGiveLayerLineTypeAndColour) {
  TciDXFConverter conv;
  conv.LayerByName("0");
  TciDXFLayer* wall = conv.LayerByName("WALL");
  TciDXFTable* lt = conv.Table("LTYPE", true);
  for (const char* n : {"BYBLOCK", "BYLAYER", "CONTINUOUS"}) {
    auto* t = new TciDXFLineType;
    t->SetName(n);
    lt->AddEntity(t);
  }
  TciDXFProxy proxy;
  proxy.SetLayer(wall);
  proxy.SetColorCAD(MakeColorCAD(acIndexColor, 5));
  std::vector<TciDXFEntity*> entities{new TciDXFLine, new TciDXFLine};
  std::vector<TciProxyAttributes> records(2);
  records[1].Layer = 0;
  records[1].LineType = 0;
  records[1].Color = 3;
  AddProxyEntities(&proxy, &conv, entities, records);
  ASSERT_EQ(proxy.GetCount(), 2);
  TciDXFEntity* a = proxy.GetEntity(0);
  TciDXFEntity* b = proxy.GetEntity(1);
  EXPECT_EQ(a->GetLayer(), wall);
  EXPECT_EQ(a->GetLineType()->GetName(), "BYLAYER");
  EXPECT_EQ(a->GetColorCAD().Color, 5u);
  EXPECT_EQ(b->GetLayer()->GetName(), "0");
  EXPECT_EQ(b->GetLineType()->GetName(), "CONTINUOUS");
  EXPECT_EQ(b->GetColorCAD().Color, 3u);
  EXPECT_EQ(a->GetOwner(), &proxy);
}

// An invisible proxy hands its visibility to its graphics: nothing of it
// is drawn, and its box stays empty. The walk's closing step runs for the
// proxy also when one of its graphics raises.
TEST(ProxyGraphics, AnInvisibleProxysGraphicsAreInvisibleAndTheWalkClosesIt) {
  for (const bool visible : {true, false}) {
    SCOPED_TRACE(visible);
    TciDXFConverter conv;
    TciDXFProxy proxy;
    proxy.SetLayer(conv.LayerByName("0"));
    proxy.SetVisibility(visible);
    auto* line = new TciDXFLine;
    line->Point1 = {10, 10, 0};
    std::vector<TciDXFEntity*> entities{line};
    std::vector<TciProxyAttributes> records(1);
    AddProxyEntities(&proxy, &conv, entities, records);
    ASSERT_EQ(proxy.GetCount(), 1);
    EXPECT_EQ(proxy.GetEntity(0)->GetVisibility(), visible);
    proxy.Loaded(&conv);
    EXPECT_EQ(proxy.GetBox().Right >= proxy.GetBox().Left, visible);
  }
  TciDXFConverter conv;
  TciDXFProxy proxy;
  std::vector<TciDXFEntity*> entities{new TciDXFLine, new TciDXFLine};
  std::vector<TciProxyAttributes> records(2);
  AddProxyEntities(&proxy, &conv, entities, records);
  int finished = 0;
  const TciCADEntityProc raise = [&](TciDXFEntity* e) -> int {
    if (e == proxy.GetEntity(0)) throw std::runtime_error("stop");
    return 0;
  };
  const TciCADEntityProc finish = [&](TciDXFEntity* e) -> int {
    finished += e == &proxy;
    return 0;
  };
  EXPECT_THROW(proxy.Invoke(&conv, raise, finish), std::runtime_error);
  EXPECT_EQ(finished, 1);
}

// A text of the graphics takes the style that uses its font; a font no
// style uses gets a style of its own (one for all its texts), named after
// the font's file and kept out of the drawing's STYLE table; without a
// font the text keeps what it had.
TEST(ProxyGraphics, TextsTakeTheirFontThroughAStyle) {
  TciDXFConverter conv;
  TciDXFTable* styles = conv.Table("STYLE", true);
  ASSERT_NE(styles, nullptr);
  auto* romans = new TciDXFStyle;
  romans->SetName("ROM");
  romans->SetPrimaryFont("romans.shx");
  styles->AddEntity(romans);
  auto* simplexName = new TciDXFStyle;  // named as the font, another font
  simplexName->SetName("SIMPLEX");
  simplexName->SetPrimaryFont("txt.shx");
  styles->AddEntity(simplexName);
  TciDXFProxy proxy;
  std::vector<TciDXFEntity*> entities{new TciDXFText, new TciDXFText, new TciDXFText, new TciDXFText};
  std::vector<TciProxyAttributes> records(4);
  records[0].FontName = "romans.shx";
  records[1].FontName = "simplex.shx";
  records[2].FontName = "simplex.shx";
  const int before = styles->GetCount();
  AddProxyEntities(&proxy, &conv, entities, records);
  ASSERT_EQ(proxy.GetCount(), 4);
  auto style = [&](int i) { return static_cast<TciDXFText*>(proxy.GetEntity(i))->GetStyle(); };
  EXPECT_EQ(style(0), romans);
  ASSERT_NE(style(1), nullptr);
  EXPECT_NE(style(1), simplexName);
  EXPECT_EQ(style(1)->GetPrimaryFont(), "simplex.shx");
  EXPECT_EQ(style(1)->GetName(), "SIMPLEX");
  EXPECT_EQ(style(2), style(1));
  EXPECT_EQ(style(3), nullptr);
  EXPECT_EQ(styles->GetCount(), before);
  EXPECT_EQ(styles->FindEntByName("SIMPLEX"), simplexName);
}

// A DXF proxy entity through the reader: its graphics become its children,
// which the walk of the layout reaches.
TEST(ProxyGraphics, DxfProxyEntitiesShowTheirGraphics) {
  Stream s;
  s.Begin(6).Int(2).Pt(0, 0).Pt(4, 3).End();
  const std::string data = s.Data();
  std::string hex;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : data) (hex += kHex[c >> 4]) += kHex[c & 15];
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nACAD_PROXY_ENTITY\n5\n2A\n8\n0\n90\n498\n92\n" +
                          std::to_string(data.size()) + "\n310\n" + hex.substr(0, 40) + "\n310\n" + hex.substr(40) +
                          "\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, dxf);
  TciDXFProxy* proxy = nullptr;
  TciDXFSection* blocks = conv.Blocks();
  for (int b = 0; b < blocks->GetCount() && !proxy; ++b)
    for (int i = 0; i < blocks->GetEntity(b)->GetCount() && !proxy; ++i)
      proxy = dynamic_cast<TciDXFProxy*>(blocks->GetEntity(b)->GetEntity(i));
  ASSERT_NE(proxy, nullptr);
  ASSERT_EQ(proxy->GetCount(), 1);
  auto* line = dynamic_cast<TciDXFLine*>(proxy->GetEntity(0));
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->Point1.X, 4);
  const TFRect box = proxy->GetBox();
  EXPECT_DOUBLE_EQ(box.Right, 4);
  EXPECT_DOUBLE_EQ(box.Top, 3);
  int lines = 0;
  proxy->Invoke(&conv, [&](TciDXFEntity* e) { return lines += dynamic_cast<TciDXFLine*>(e) ? 1 : 0, 0; }, nullptr);
  EXPECT_EQ(lines, 1);
}

// A proxy without graphics stays in the drawing, empty, with its own
// layer and colour; one whose graphics stop short keeps what they gave.
TEST(ProxyGraphics, DxfProxiesWithoutOrWithCutGraphics) {
  Stream s;
  s.Begin(6).Int(2).Pt(0, 0).Pt(4, 3).End();
  s.Begin(6).Int(2).Pt(1, 1).Pt(5, 5).End();
  std::string data = s.Data();
  std::string hex;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : data.substr(0, data.size() - 20)) (hex += kHex[c >> 4]) += kHex[c & 15];
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n"
                          "0\nACAD_PROXY_ENTITY\n5\n2A\n8\nWALL\n62\n3\n90\n498\n"
                          "0\nACAD_PROXY_ENTITY\n5\n2B\n8\n0\n90\n498\n92\n" +
                          std::to_string(data.size()) + "\n310\n" + hex + "\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, dxf);
  std::map<uint64_t, TciDXFProxy*> proxies;
  TciDXFSection* blocks = conv.Blocks();
  for (int b = 0; b < blocks->GetCount(); ++b)
    for (int i = 0; i < blocks->GetEntity(b)->GetCount(); ++i)
      if (auto* p = dynamic_cast<TciDXFProxy*>(blocks->GetEntity(b)->GetEntity(i))) proxies[p->GetHandle()] = p;
  ASSERT_EQ(proxies.size(), 2u);
  const TciDXFProxy* bare = proxies[0x2A];
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetCount(), 0);
  EXPECT_EQ(bare->GetLayer()->GetName(), "WALL");
  EXPECT_EQ(bare->GetColorCAD().Color, 3u);
  const TciDXFProxy* cut = proxies[0x2B];
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->GetCount(), 1);  // the first line whole, the second cut off
  EXPECT_DOUBLE_EQ(dynamic_cast<const TciDXFLine*>(cut->GetEntity(0))->Point1.X, 4);
}

// The proxies of a DWG and of the DXF of the same drawing decode alike.
TEST(ProxyGraphics, DwgProxiesMatchTheirDxfTwins) {
  const auto dwg = dwgtest::CorpusDir() / "2013" / "gh109_1.dwg";
  const auto dxf = dwgtest::CorpusDir() / "2013" / "gh109_1.dxf";
  if (!std::filesystem::exists(dwg) || !std::filesystem::exists(dxf)) GTEST_SKIP() << "no samples";
  TciDXFConverter a, b;
  LoadDWG(a, dwgtest::ReadAll(dwg));
  LoadDXF(b, dwgtest::ReadAll(dxf));
  auto proxies = [](TciDXFConverter& c) {
    std::map<uint64_t, TciDXFProxy*> out;
    TciDXFSection* blocks = c.Blocks();
    for (int k = 0; k < blocks->GetCount(); ++k)
      for (int i = 0; i < blocks->GetEntity(k)->GetCount(); ++i)
        if (auto* p = dynamic_cast<TciDXFProxy*>(blocks->GetEntity(k)->GetEntity(i))) out[p->GetHandle()] = p;
    return out;
  };
  const auto x = proxies(a), y = proxies(b);
  ASSERT_EQ(x.size(), 25u);
  ASSERT_EQ(x.size(), y.size());
  int children = 0;
  for (const auto& [h, p] : x) {
    ASSERT_TRUE(y.count(h)) << std::hex << h;
    const TciDXFProxy* q = y.at(h);
    ASSERT_EQ(p->GetCount(), q->GetCount()) << std::hex << h;
    for (int i = 0; i < p->GetCount(); ++i) {
      EXPECT_EQ(p->GetEntity(i)->ClassName(), q->GetEntity(i)->ClassName());
      EXPECT_EQ(p->GetEntity(i)->GetLayer() ? p->GetEntity(i)->GetLayer()->GetName() : "",
                q->GetEntity(i)->GetLayer() ? q->GetEntity(i)->GetLayer()->GetName() : "");
      EXPECT_EQ(p->GetEntity(i)->GetColorCAD().Color, q->GetEntity(i)->GetColorCAD().Color);
    }
    const TFRect r = p->GetBox(), t = q->GetBox();
    EXPECT_NEAR(r.Left, t.Left, 1e-9 * std::max(1.0, std::fabs(t.Left)));
    EXPECT_NEAR(r.Top, t.Top, 1e-9 * std::max(1.0, std::fabs(t.Top)));
    children += p->GetCount();
  }
  EXPECT_GT(children, 25);
}

}  // namespace
}  // namespace cadlib
