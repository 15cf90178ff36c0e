// The drawing's XML form of dimensions, leaders, splines, multilines and
// table entities: corpus drawings read, saved, read back and saved again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/model/ci_block_records.h"
#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_dimensions.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_leaders.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_multilines.h"
#include "cadlib/model/ci_splines.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {
namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

/// Every entity of the drawing's blocks of that class, in walk order.
template <class T>
std::vector<T*> All(TciDXFConverter& c) {
  std::vector<T*> out;
  std::vector<TciDXFEntity*> stack{c.Blocks()};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
    if (dynamic_cast<TciCADMLine*>(e)) continue;  // its vertices
    for (int i = e->GetCount(); i-- > 0;)
      if (e->GetEntity(i)) stack.push_back(e->GetEntity(i));
  }
  return out;
}

void ExpectPoint(const TFPoint& a, const TFPoint& b, const std::string& what) {
  EXPECT_EQ(a.X, b.X) << what;
  EXPECT_EQ(a.Y, b.Y) << what;
  EXPECT_EQ(a.Z, b.Z) << what;
}

/// A node with its attributes and children as one text.
std::string Flat(TciNodeSample* n) {
  std::string s = "<" + n->GetName();
  for (int i = 0; i < n->GetAttributeNodesCount(); ++i)
    s += " " + n->GetAttribNode(i)->GetName() + "=" + n->GetAttribNode(i)->GetValueAsStr();
  s += ">" + n->GetValueAsStr();
  for (int i = 0; i < n->GetChildNodeCount(); ++i)
    if (n->GetChildNode(i)->GetNodeType() == ntElement) s += Flat(n->GetChildNode(i));
  return s + "</>";
}

/// The nodes of the kinds this file is about, by handle, as texts.
std::map<std::string, std::string> KindNodes(const std::string& xml) {
  static const std::set<std::string> kinds = {"cstDimension", "cstSpline", "cstHelix", "cstLeader",
                                              "cstMLine",     "cstMLineStyle", "cstAcadTable", "cstDimensionStyle"};
  std::map<std::string, std::string> out;
  TciParser p;
  EXPECT_TRUE(p.LoadFromString(xml));
  std::vector<TciNodeSample*> stack;
  for (int i = 0; i < p.Root()->Count(); ++i) stack.push_back(p.Root()->GetNode(i));
  while (!stack.empty()) {
    TciNodeSample* n = stack.back();
    stack.pop_back();
    if (kinds.count(n->GetName())) {
      TciNodeSample* h = n->GetAttributeByName("Handle");
      out[n->GetName() + (h ? h->GetValueAsStr() : std::to_string(out.size()))] = Flat(n);
    }
    for (int i = 0; i < n->GetChildNodeCount(); ++i) stack.push_back(n->GetChildNode(i));
  }
  return out;
}

/// The entities of the block that XML reading makes again.
int ReadBackCount(const TciDXFEntity* block) {
  int n = 0;
  for (int i = 0; i < block->GetCount(); ++i)
    n += block->GetEntity(i) && GetClassByXMLName(block->GetEntity(i)->GetNodeName()) != nullptr;
  return n;
}

struct TRoundTrip {
  TciDXFConverter read, back;
  std::string first, second;
  TciNode report;
};

/// DXF -> model -> XML -> model -> XML; the second text equals the first.
void RoundTrip(const fs::path& file, TRoundTrip& t) {
  LoadDXF(t.read, ReadAll(file));
  t.first = t.read.SaveToXML();
  ASSERT_TRUE(t.back.LoadFromXML(t.first, &t.report)) << file;
  t.second = t.back.SaveToXML();
  // Every dimension, dimension style, leader, spline, multiline and table
  // comes back as it was written.
  const auto before = KindNodes(t.first), after = KindNodes(t.second);
  EXPECT_EQ(after.size(), before.size()) << file;
  for (const auto& [key, text] : before) {
    auto it = after.find(key);
    ASSERT_NE(it, after.end()) << file << " " << key;
    EXPECT_EQ(it->second, text) << file << " " << key;
  }
}

TEST(DimensionXml, CorpusDrawingsGiveTheSameTextAgain) {
  // Drawings with dimensions, leaders, splines, multilines and tables.
  int files = 0;
  for (const char* name : {"example_2000.dxf", "example_r14.dxf", "example_2018.dxf", "2000/TS1.dxf",
                           "r2.6/dim.dxf", "2013/gh109_1.dxf", "2000/Leader.dxf", "2007/Leader.dxf"}) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    TRoundTrip t;
    RoundTrip(file, t);
    TciDXFConverter third;
    ASSERT_TRUE(third.LoadFromXML(t.second, nullptr)) << name;
    EXPECT_EQ(third.SaveToXML(), t.second) << name;
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no DXF samples";
}

TEST(DimensionXml, DimensionsComeBackFieldByField) {
  int compared = 0;
  for (const char* name : {"example_2000.dxf", "2000/TS1.dxf", "r2.6/dim.dxf", "example_r14.dxf"}) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    TRoundTrip t;
    RoundTrip(file, t);
    const auto a = All<TciDXFDimension>(t.read), b = All<TciDXFDimension>(t.back);
    ASSERT_EQ(a.size(), b.size()) << name;
    ASSERT_FALSE(a.empty()) << name;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string what = std::string(name) + " dimension " + std::to_string(i);
      const TciDXFDimension &x = *a[i], &y = *b[i];
      EXPECT_EQ(y.GetHandle(), x.GetHandle()) << what;
      EXPECT_EQ(y.GetFlags(), x.GetFlags()) << what;
      ExpectPoint(y.DefPoint, x.DefPoint, what + " 10");
      ExpectPoint(y.TextPoint, x.TextPoint, what + " 11");
      ExpectPoint(y.DefPoint3, x.DefPoint3, what + " 13");
      ExpectPoint(y.DefPoint4, x.DefPoint4, what + " 14");
      ExpectPoint(y.DefPoint5, x.DefPoint5, what + " 15");
      ExpectPoint(y.DefPoint6, x.DefPoint6, what + " 16");
      ExpectPoint(y.Point, x.Point, what + " point");
      ExpectPoint(y.GetExtrusion(), x.GetExtrusion(), what + " extrusion");
      EXPECT_EQ(y.Measurement, x.Measurement) << what;
      EXPECT_EQ(y.Text, x.Text) << what;
      EXPECT_EQ(y.TextRotation, x.TextRotation) << what;
      EXPECT_EQ(y.RotationAngle, x.RotationAngle) << what;
      EXPECT_EQ(y.DimStyleName, x.DimStyleName) << what;
      // Overrides: the same variables overridden, the same codes without
      // a variable kept.
      auto overridden = [](TciDXFDimension* d) {
        return d->GetProperties() ? d->GetProperties()->GetPropertiesInit() : 0u;
      };
      EXPECT_EQ(overridden(b[i]), overridden(a[i])) << what;
      EXPECT_EQ(y.UnnamedDStyle, x.UnnamedDStyle) << what;
      ASSERT_EQ(y.GetBlock() != nullptr, x.GetBlock() != nullptr) << what;
      if (x.GetBlock()) {
        EXPECT_EQ(y.GetBlock()->GetName(), x.GetBlock()->GetName()) << what;
        EXPECT_EQ(ReadBackCount(y.GetBlock()), ReadBackCount(x.GetBlock())) << what;
        EXPECT_GT(ReadBackCount(x.GetBlock()), 0) << what;
      }
      std::unique_ptr<TciDXFDimensionProperties> sx(DimensionActualStyle(a[i], &t.read));
      std::unique_ptr<TciDXFDimensionProperties> sy(DimensionActualStyle(b[i], &t.back));
      EXPECT_EQ(sy->GetASZ(), sx->GetASZ()) << what;
      EXPECT_EQ(sy->GetGAP(), sx->GetGAP()) << what;
      EXPECT_EQ(sy->GetTAD(), sx->GetTAD()) << what;
      EXPECT_EQ(sy->GetDEC(), sx->GetDEC()) << what;
      EXPECT_EQ(sy->GetDIMBLKT(), sx->GetDIMBLKT()) << what;
      EXPECT_EQ(sy->GetScale(), sx->GetScale()) << what;
      EXPECT_EQ(sy->GetTXT(), sx->GetTXT()) << what;
      EXPECT_EQ(sy->GetLWD(), sx->GetLWD()) << what;
      EXPECT_EQ(sy->GetCLRT().Color, sx->GetCLRT().Color) << what;
      EXPECT_EQ(sy->GetCLRD().Color, sx->GetCLRD().Color) << what;
      const TciDXFBlock *ax = sx->GetDIMBLK1(), *ay = sy->GetDIMBLK1();
      ASSERT_EQ(ay != nullptr, ax != nullptr) << what;
      if (ax) {
        EXPECT_EQ(ay->GetName(), ax->GetName()) << what;
      }
      const TciDXFStyle *tx = sx->GetTXSTY(), *ty = sy->GetTXSTY();
      ASSERT_EQ(ty != nullptr, tx != nullptr) << what;
      if (tx) {
        EXPECT_EQ(ty->GetName(), tx->GetName()) << what;
      }
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no DXF samples";
}

/// The drawing saved to XML and read back into `back` (linked, nothing
/// reported): its one dimension, null when there is not exactly one.
TciDXFDimension* ReadBackTheDimension(TciDXFConverter& c, TciDXFConverter& back) {
  TciNode report;
  EXPECT_TRUE(back.LoadFromXML(c.SaveToXML(), &report));
  EXPECT_EQ(report.GetChildNodeCount(), 0);
  back.LinkDataBase();
  const auto dims = All<TciDXFDimension>(back);
  EXPECT_EQ(dims.size(), 1u);
  return dims.size() == 1 ? dims[0] : nullptr;
}

TEST(DimensionXml, OverridesTravelUnderTheVariablesNames) {
  // DSTYLE overrides of a hand-made dimension: the overridden variables as
  // attributes of "Properties" (colours as colours, a true colour kept,
  // weights in mm, arrow blocks by name), the codes without a variable as
  // code=value pairs.
  TciDXFConverter c;
  TciDXFBlock* arrow = c.BlockByName("_DOT") ? c.BlockByName("_DOT") : c.AddBlock("_DOT");
  ASSERT_NE(arrow, nullptr);
  c.SetHandle(arrow->GetBlockRecord());
  auto* d = new TciDXFDimension;
  d->SetConverter(&c);
  d->DefPoint = {1, 2, 0};
  d->DefPoint3 = {0, 0, 0};
  d->DefPoint4 = {10, 0, 0};
  d->ApplyDStyle({{41, 2.5}, {288, 1}, {178, 1}, {371, 35}, {279, 2}, {342, double(arrow->GetBlockRecord()->GetHandle())}});
  const TciColorCAD orange = MakeColorCAD(acRGBColor, 0xFF8000);
  d->SetDIMCLRD(orange);
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(d);
  c.Loads(d);
  TciNode root;
  TciNode* node = d->ToXML(&root, 0);
  TciNodeSample* props = node->GetChildByName("Properties");
  ASSERT_NE(props, nullptr);
  auto attr = [&](const char* n) {
    TciNodeSample* a = props->GetAttributeByName(n);
    return a ? a->GetValueAsStr() : std::string("<none>");
  };
  EXPECT_EQ(attr("DimAsz"), "2.5");
  EXPECT_EQ(attr("DimClrT"), "1");
  EXPECT_DOUBLE_EQ(std::stod(attr("DimLwD")), 0.35);
  EXPECT_EQ(attr("DimBlk"), "_DOT");
  EXPECT_EQ(attr("DStyle"), "288=1; 279=2");
  EXPECT_EQ(attr("DimGap"), "<none>");  // the style's, not overridden
  EXPECT_EQ(node->GetAttributeByName("ArrowSize")->GetValueAsStr(), "2.5");
  EXPECT_EQ(node->GetAttributeByName("ArrowType")->GetValueAsStr(), "3");

  TciDXFConverter back;
  TciDXFDimension* y = ReadBackTheDimension(c, back);
  ASSERT_NE(y, nullptr);
  ExpectPoint(y->DefPoint4, {10, 0, 0}, "14");
  EXPECT_EQ(y->UnnamedDStyle, (std::vector<std::pair<int, double>>{{288, 1}, {279, 2}}));
  EXPECT_DOUBLE_EQ(y->GetArrowSize(), 2.5);
  EXPECT_DOUBLE_EQ(y->GetDIMLWD(), 0.35);
  EXPECT_EQ(y->GetDIMCLRT().Color, 1u);
  EXPECT_EQ(y->GetDIMCLRD().Active, acRGBColor);
  EXPECT_EQ(y->GetDIMCLRD().Color, orange.Color);
  ASSERT_NE(y->GetDIMBLK(), nullptr);
  EXPECT_EQ(y->GetDIMBLK()->GetName(), "_DOT");
  EXPECT_EQ(y->GetProperties()->GetPropertiesInit(), d->GetProperties()->GetPropertiesInit());
}

// Overrides made by the dimension's setters are written and read back
// like those of a file.
TEST(DimensionXml, OverridesOfTheSettersTravelToo) {
  TciDXFConverter c;
  auto* d = new TciDXFDimension;
  d->SetConverter(&c);
  d->DefPoint = {10, 5, 0};
  d->DefPoint4 = {10, 0, 0};
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(d);
  d->SetArrowSize(2.5);
  d->SetDimArrowType1(6);
  d->SetTextAlign(2);
  c.Loads(d);
  TciNode root;
  TciNode* node = d->ToXML(&root, 0);
  TciNodeSample* props = node->GetChildByName("Properties");
  ASSERT_NE(props, nullptr);
  TciNodeSample* asz = props->GetAttributeByName("DimAsz");
  ASSERT_NE(asz, nullptr);
  EXPECT_EQ(asz->GetValueAsStr(), "2.5");
  TciNodeSample* blk1 = props->GetAttributeByName("DimBlk1");
  ASSERT_NE(blk1, nullptr);
  EXPECT_EQ(blk1->GetValueAsStr(), "_OPEN");

  TciDXFConverter back;
  TciDXFDimension* y = ReadBackTheDimension(c, back);
  ASSERT_NE(y, nullptr);
  EXPECT_DOUBLE_EQ(y->GetArrowSize(), 2.5);
  EXPECT_TRUE(y->GetDIMSAH());
  EXPECT_EQ(y->GetDimArrowType1(), 6);
  EXPECT_EQ(y->GetDimArrowType2(), 0);
  EXPECT_EQ(y->GetTextAlign(), 2);
}

// "ArrowType" and "ArrowSize" outside "Properties": a kind or size other
// than the style's becomes an override (the kind's block is the drawing's
// own, read after the dimension, when it has one; else one made with the
// built-in arrow); with a "Properties" child they are only checked, the
// child giving the overrides; kinds outside -1..20 are ignored.
TEST(DimensionXml, ArrowKindAndSizeAttributesCount) {
  const struct {
    const char *type, *size;
    bool child;
    int kind;
    double readSize;
    const char* block;  // of DIMBLK, "" for none
    int entities;       // of that block
  } cases[] = {
      {"3", "0.18", false, 3, 0.18, "_DOT", 1},
      {"6", "2.5", false, 6, 2.5, "_OPEN", 3},
      {"21", "0.18", false, 0, 0.18, "", 0},
      {"-1", "0.18", false, 0, 0.18, "", 0},
      {"3", "2.5", true, 0, 0.18, "", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.type) + " " + k.size + (k.child ? " with Properties" : ""));
    // A drawing whose own "_DOT" block (one line) follows the model space.
    TciDXFConverter src;
    TciDXFBlock* dot = src.AddBlock("_DOT");
    ASSERT_NE(dot, nullptr);
    auto* line = new TciDXFLine;
    line->Point1 = {1, 0, 0};
    dot->AddEntity(line);
    auto* d = new TciDXFDimension;
    d->SetConverter(&src);
    src.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(d);
    if (k.child) d->SetTextOffset(0.5);
    std::string text = src.SaveToXML();
    // The dimension's two attributes take the case's values.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"ArrowType", k.type},
                                      std::pair<std::string, std::string>{"ArrowSize", k.size}}) {
      const std::size_t at = text.find(name + "=\"");
      ASSERT_NE(at, std::string::npos) << name;
      const std::size_t from = at + name.size() + 2;
      text.replace(from, text.find('"', from) - from, value);
    }
    TciDXFConverter c;
    TciNode report;
    ASSERT_TRUE(c.LoadFromXML(text, &report));
    EXPECT_EQ(report.GetChildNodeCount(), 0);
    c.LinkDataBase();
    const auto dims = All<TciDXFDimension>(c);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0]->GetDIMBLKT(), k.kind);
    EXPECT_DOUBLE_EQ(dims[0]->GetArrowSize(), k.readSize);
    if (*k.block) {
      ASSERT_NE(dims[0]->GetDIMBLK(), nullptr);
      EXPECT_EQ(dims[0]->GetDIMBLK()->GetName(), k.block);
      EXPECT_EQ(dims[0]->GetDIMBLK()->GetCount(), k.entities);
    }
    int dots = 0;
    for (int i = 0; i < c.Blocks()->GetCount(); ++i) dots += c.Blocks()->GetEntity(i)->GetName() == "_DOT";
    EXPECT_EQ(dots, 1);
  }
}

TEST(DimensionXml, MalformedValuesAreReportedNotFatal) {
  // Each text is a drawing with one bad value: the entity is not read
  // (answer 1 stops it), the rest of the drawing loads, nothing crashes.
  struct Case {
    const char* entity;
  };
  const Case cases[] = {
      {R"(<cstDimension DefPoint="1,x,0"/>)"},
      {R"(<cstDimension><Properties DimAsz="big"/></cstDimension>)"},
      {R"(<cstDimension><Properties DStyle="288"/></cstDimension>)"},
      {R"(<cstDimension><Properties DStyle="288=1; 0=2"/></cstDimension>)"},
      {R"(<cstDimension><Properties DimAsz="2" DStyle="41; x"/></cstDimension>)"},
      {R"(<cstDimension><Properties DimClrD="RGB(1,2"/></cstDimension>)"},
      {R"(<cstDimension ActualMeasurement="1e999"/>)"},
      {R"(<cstSpline><ControlPoints><Point NodeValue="1,2,0"/><Point NodeValue="1,q,0"/></ControlPoints></cstSpline>)"},
      {R"(<cstSpline><KnotsPoints><Weight NodeValue="1"/></KnotsPoints></cstSpline>)"},
      {R"(<cstMLine><Vertexes><Vertex Point="0,0,0"><Params NodeValue="1, x"/></Vertex></Vertexes></cstMLine>)"},
      {R"(<cstMLine><Vertexes><Point/></Vertexes></cstMLine>)"},
      {R"(<cstMLine><Vertexes><Vertex Miter="q"/></Vertexes></cstMLine>)"},
      {R"(<cstMLine MLineFlags="99999999999"/>)"},
      {R"(<cstAcadTable RowCount="2" ColumnCount="2"><Cell Row="2" Col="0"/></cstAcadTable>)"},
      {R"(<cstAcadTable RowCount="-1"/>)"},
      {R"(<cstAcadTable RowCount="1" ColumnCount="1"><Cell Row="0" Col="0"/><Cell Row="0" Col="0"/></cstAcadTable>)"},
      {R"(<cstAcadTable RowCount="1" ColumnCount="1"><Cell Row="0" Col="0" Height="h"/></cstAcadTable>)"},
      {R"(<cstAcadTable RowHeights="1, , 2"/>)"},
      {R"(<cstHelix Turns="many"/>)"},
  };
  for (const Case& k : cases) {
    const std::string text = std::string("<Drawing><cstLine Point=\"0,0,0\" Point1=\"1,1,0\"/>") + k.entity +
                             "</Drawing>";
    TciDXFConverter c;
    TciNode report;
    ASSERT_TRUE(c.LoadFromXML(text, &report)) << k.entity;
    c.LinkDataBase();
    c.LoadDataBase();
    TciDXFBlock* model = c.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 1) << k.entity;  // the line, not the bad entity
    EXPECT_FALSE(c.SaveToXML().empty());
  }
  // Unknown names inside "Properties" are reported and skipped.
  TciDXFConverter c;
  TciNode report;
  ASSERT_TRUE(c.LoadFromXML("<Drawing><cstDimension><Properties Nonsense=\"1\" DimGap=\"0.5\"/></cstDimension></Drawing>",
                            &report));
  const auto dims = All<TciDXFDimension>(c);
  ASSERT_EQ(dims.size(), 1u);
  ASSERT_NE(dims[0]->GetProperties(), nullptr);
  EXPECT_EQ(dims[0]->GetProperties()->GetPropertiesInit(), 1u << vnDIMGAP);
  EXPECT_DOUBLE_EQ(dims[0]->GetTextOffset(), 0.5);
  std::string reported;
  std::function<void(TciNodeSample*)> walk = [&](TciNodeSample* n) {
    if (n->GetName() == "Unsupported") reported += n->GetAttributeByName("Attribute") ? "A" : "C";
    for (int i = 0; i < n->GetChildNodeCount(); ++i) walk(n->GetChildNode(i));
  };
  walk(&report);
  EXPECT_EQ(reported, "A");
  // The older form's bare codes (marks of order) in "DStyle" are passed
  // over.
  TciDXFConverter older;
  TciNode none;
  ASSERT_TRUE(older.LoadFromXML(
      "<Drawing><cstDimension><Properties DimGap=\"0.5\" DStyle=\"288=1; 147\"/></cstDimension></Drawing>", &none));
  EXPECT_EQ(none.GetChildNodeCount(), 0);
  const auto read = All<TciDXFDimension>(older);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->UnnamedDStyle, (std::vector<std::pair<int, double>>{{288, 1}}));
  EXPECT_DOUBLE_EQ(read[0]->GetTextOffset(), 0.5);
}

TEST(SplineXml, ListsComeBackFieldByField) {
  int compared = 0;
  for (const char* name : {"example_2000.dxf", "2000/TS1.dxf", "2000/Leader.dxf"}) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    TRoundTrip t;
    RoundTrip(file, t);
    const auto a = All<TciDXFSpline>(t.read), b = All<TciDXFSpline>(t.back);
    ASSERT_EQ(a.size(), b.size()) << name;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string what = std::string(name) + " " + a[i]->ClassName() + " " + std::to_string(i);
      ASSERT_EQ(b[i]->ClassType(), a[i]->ClassType()) << what;
      EXPECT_EQ(b[i]->Degree, a[i]->Degree) << what;
      EXPECT_EQ(b[i]->Knots, a[i]->Knots) << what;
      EXPECT_EQ(b[i]->Weights, a[i]->Weights) << what;
      ASSERT_EQ(b[i]->Controls.size(), a[i]->Controls.size()) << what;
      for (std::size_t k = 0; k < a[i]->Controls.size(); ++k) ExpectPoint(b[i]->Controls[k], a[i]->Controls[k], what);
      ASSERT_EQ(b[i]->Fit.size(), a[i]->Fit.size()) << what;
      for (std::size_t k = 0; k < a[i]->Fit.size(); ++k) ExpectPoint(b[i]->Fit[k], a[i]->Fit[k], what);
      // The outline follows from the lists.
      ASSERT_EQ(b[i]->PolyPoints.size(), a[i]->PolyPoints.size()) << what;
      if (!a[i]->Controls.empty()) {
        EXPECT_GT(a[i]->PolyPoints.size(), 1u) << what;
      }
      if (auto* la = dynamic_cast<TciDXFLeader*>(a[i])) {
        auto* lb = dynamic_cast<TciDXFLeader*>(b[i]);
        EXPECT_EQ(lb->GetArrowSize(), la->GetArrowSize()) << what;
        EXPECT_EQ(lb->GetArrowScale(), la->GetArrowScale()) << what;
        EXPECT_EQ(lb->GetDimArrowType(), la->GetDimArrowType()) << what;
        EXPECT_EQ(lb->GetActualDimStyle()->GetPropertiesInit(), la->GetActualDimStyle()->GetPropertiesInit())
            << what;
        EXPECT_EQ(lb->Arrowhead, la->Arrowhead) << what;
        EXPECT_EQ(lb->SplinePath, la->SplinePath) << what;
      }
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no DXF samples";
}

TEST(SplineXml, HelixKeepsItsValues) {
  TciDXFConverter c;
  auto* h = new TciCADHelix;
  h->SetConverter(&c);
  h->Point = {1, 1, 0};
  h->Start = {3, 1, 0};
  h->Radius = 2;
  h->Turns = 1.5;
  h->TurnHeight = 0.25;
  h->Clockwise = true;
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(h);
  c.Loads(h);
  ASSERT_EQ(h->Fit.size(), 25u);  // 16 per turn
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(c.SaveToXML(), nullptr));
  back.LinkDataBase();
  back.LoadDataBase();
  const auto b = All<TciCADHelix>(back);
  ASSERT_EQ(b.size(), 1u);
  ExpectPoint(b[0]->Start, h->Start, "start");
  EXPECT_EQ(b[0]->Radius, 2);
  EXPECT_EQ(b[0]->Turns, 1.5);
  EXPECT_EQ(b[0]->TurnHeight, 0.25);
  EXPECT_TRUE(b[0]->Clockwise);
  ASSERT_EQ(b[0]->Fit.size(), h->Fit.size());
  ExpectPoint(b[0]->Fit.back(), h->Fit.back(), "last fit point");
}

TEST(MultilineXml, PathAndStyleComeBack) {
  int compared = 0;
  for (const char* name : {"example_2000.dxf", "2000/TS1.dxf"}) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    TRoundTrip t;
    RoundTrip(file, t);
    t.back.LinkDataBase();
    t.back.LoadDataBase();
    const auto a = All<TciCADMLine>(t.read), b = All<TciCADMLine>(t.back);
    ASSERT_EQ(a.size(), b.size()) << name;
    ASSERT_FALSE(a.empty()) << name;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string what = std::string(name) + " mline " + std::to_string(i);
      const TciCADMLine &x = *a[i], &y = *b[i];
      ASSERT_NE(y.GetStyle(), nullptr) << what;
      EXPECT_EQ(y.GetStyle()->GetName(), x.GetStyle()->GetName()) << what;
      EXPECT_EQ(y.GetStyle()->GetCount(), x.GetStyle()->GetCount()) << what;
      EXPECT_TRUE(y.GetStyle()->FillColor.Active == x.GetStyle()->FillColor.Active &&
                  y.GetStyle()->FillColor.Color == x.GetStyle()->FillColor.Color)
          << what;
      EXPECT_EQ(y.GetMLineFlags(), x.GetMLineFlags()) << what;
      EXPECT_EQ(y.Justify, x.Justify) << what;
      EXPECT_EQ(y.ScaleFactor, x.ScaleFactor) << what;
      ExpectPoint(y.StartPoint, x.StartPoint, what);
      ASSERT_EQ(y.GetCount(), x.GetCount()) << what;
      ASSERT_GT(x.GetCount(), 1) << what;
      for (int v = 0; v < x.GetCount(); ++v) {
        const TciMVertex &p = *x.GetItem(v), &q = *y.GetItem(v);
        ExpectPoint(q.Point, p.Point, what);
        ExpectPoint(q.Direction, p.Direction, what);
        ExpectPoint(q.Miter, p.Miter, what);
        ASSERT_EQ(q.GetParamsCount(), p.GetParamsCount()) << what;
        for (int k = 0; k < p.GetParamsCount(); ++k) {
          ASSERT_EQ(q.GetPCount(k), p.GetPCount(k)) << what;
          for (int j = 0; j < p.GetPCount(k); ++j) EXPECT_EQ(q.GetParam(k, j), p.GetParam(k, j)) << what;
        }
      }
      // The block is built again from the path: the same pieces.
      ASSERT_EQ(y.OwnBlock()->GetCount(), x.OwnBlock()->GetCount()) << what;
      EXPECT_GT(y.OwnBlock()->GetCount(), 0) << what;
      EXPECT_EQ(y.GetBlock(), y.OwnBlock()) << what;
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no DXF samples";
}

TEST(MultilineXml, StyleFillColourTravels) {
  TciDXFConverter c;
  auto* style = new TciMLineStyle;
  style->SetName("FILLED");
  style->SetFill(true);
  style->FillColor = MakeColorCAD(acIndexColor, 3);
  style->NewEntry(0.5, MakeColorCAD(acIndexColor, 1), nullptr);
  TciNode root;
  TciNode* node = style->ToXML(&root, xmAddSubEntities);
  ASSERT_TRUE(node->HasAttribute("FillColor"));
  EXPECT_EQ(node->GetAttributeByName("FillColor")->GetValueAsStr(), "3");
  TciMLineStyle back;
  EXPECT_EQ(back.FromXML(node, nullptr), 0);
  EXPECT_EQ(back.FillColor.Color, 3u);
  EXPECT_TRUE(back.GetFill());
  delete style;
}

TEST(TableXml, CellsComeBackFieldByField) {
  int compared = 0;
  for (const char* name : {"example_2000.dxf", "2000/TS1.dxf", "example_2018.dxf"}) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    TRoundTrip t;
    RoundTrip(file, t);
    const auto a = All<TciDXFAcadTable>(t.read), b = All<TciDXFAcadTable>(t.back);
    ASSERT_EQ(a.size(), b.size()) << name;
    ASSERT_FALSE(a.empty()) << name;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string what = std::string(name) + " table " + std::to_string(i);
      const TciDXFAcadTable &x = *a[i], &y = *b[i];
      ASSERT_EQ(y.GetNumRows(), x.GetNumRows()) << what;
      ASSERT_EQ(y.GetNumCols(), x.GetNumCols()) << what;
      EXPECT_EQ(y.CellCount(), x.CellCount()) << what;
      EXPECT_GT(x.CellCount(), 0) << what;
      for (int r = 0; r < x.GetNumRows(); ++r) EXPECT_EQ(y.GetRowHeight(r), x.GetRowHeight(r)) << what;
      for (int k = 0; k < x.GetNumCols(); ++k) EXPECT_EQ(y.GetColWidth(k), x.GetColWidth(k)) << what;
      EXPECT_EQ(y.TableFlags, x.TableFlags) << what;
      EXPECT_EQ(y.OverrideFlags, x.OverrideFlags) << what;
      ExpectPoint(y.Direction, x.Direction, what);
      EXPECT_EQ(y.HorzCellMargin, x.HorzCellMargin) << what;
      EXPECT_EQ(y.VertCellMargin, x.VertCellMargin) << what;
      EXPECT_EQ(y.OwnMargins, x.OwnMargins) << what;
      EXPECT_EQ(y.FlowDirection, x.FlowDirection) << what;
      EXPECT_EQ(y.TableStyleHandle, x.TableStyleHandle) << what;
      EXPECT_EQ(y.BlockRecordHandle, x.BlockRecordHandle) << what;
      ASSERT_EQ(y.GetBlock() != nullptr, x.GetBlock() != nullptr) << what;
      if (x.GetBlock()) {
        EXPECT_EQ(y.GetBlock()->GetName(), x.GetBlock()->GetName()) << what;
      }
      int texts = 0;
      for (int r = 0; r < x.GetNumRows(); ++r)
        for (int k = 0; k < x.GetNumCols(); ++k) {
          const TciAcadTableCell* p = x.FindCell(k, r);
          const TciAcadTableCell* q = y.FindCell(k, r);
          ASSERT_EQ(q != nullptr, p != nullptr) << what;
          if (!p) continue;
          const std::string at = what + " cell " + std::to_string(r) + "," + std::to_string(k);
          EXPECT_EQ(q->Text, p->Text) << at;
          texts += !p->Text.empty();
          EXPECT_EQ(q->TextStyle, p->TextStyle) << at;
          EXPECT_EQ(q->TextHeight, p->TextHeight) << at;
          EXPECT_EQ(q->Alignment, p->Alignment) << at;
          EXPECT_EQ(q->TextColor.Color, p->TextColor.Color) << at;
          EXPECT_EQ(q->FillColor.Color, p->FillColor.Color) << at;
          EXPECT_EQ(q->BkColorOn, p->BkColorOn) << at;
          EXPECT_EQ(q->IsText, p->IsText) << at;
          EXPECT_EQ(q->Flags, p->Flags) << at;
          EXPECT_EQ(q->MergedValue, p->MergedValue) << at;
          EXPECT_EQ(q->MergedWidth, p->MergedWidth) << at;
          EXPECT_EQ(q->MergedHeight, p->MergedHeight) << at;
          EXPECT_EQ(q->OverrideFlag, p->OverrideFlag) << at;
          EXPECT_EQ(q->BlockRecordHandle, p->BlockRecordHandle) << at;
          EXPECT_EQ(q->PropInit, p->PropInit) << at;
          EXPECT_EQ(q->OwnValues, p->OwnValues) << at;
          for (std::size_t e = 0; e < p->Borders.size(); ++e) {
            EXPECT_EQ(q->Borders[e].Color.Color, p->Borders[e].Color.Color) << at;
            EXPECT_EQ(q->Borders[e].LineWeight, p->Borders[e].LineWeight) << at;
            EXPECT_EQ(q->Borders[e].Visible, p->Borders[e].Visible) << at;
          }
        }
      EXPECT_GT(texts, 0) << what;
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no DXF samples";
}

TEST(DimensionXml, FuzzSeedHoldsEveryKind) {
  // The model XML fuzz target's seed of these kinds, taken through the
  // target's steps: every kind is read, loads and comes back.
  const std::string seed =
      ReadAll(fs::path(QZ_SOURCE_DIR) / "fuzz/seeds/model_xml_fuzz/dimensions_splines_mlines_tables.xml");
  ASSERT_FALSE(seed.empty());
  TciDXFConverter c;
  TciNode report;
  ASSERT_TRUE(c.LoadFromXML(seed, &report));
  std::string reported;
  std::function<void(TciNodeSample*)> walk = [&](TciNodeSample* n) {
    reported += n->GetName() + " ";
    for (int i = 0; i < n->GetAttributeNodesCount(); ++i)
      reported += n->GetAttribNode(i)->GetName() + "=" + n->GetAttribNode(i)->GetValueAsStr() + " ";
    for (int i = 0; i < n->GetChildNodeCount(); ++i) walk(n->GetChildNode(i));
  };
  walk(&report);
  EXPECT_EQ(report.GetChildNodeCount(), 0) << reported;
  c.LinkDataBase();
  c.LoadDataBase();
  c.SetLoading(false);
  for (int i = 0; i < c.LayoutsCount(); ++i) (void)c.IteratedExtents(i);
  const auto dims = All<TciDXFDimension>(c);
  ASSERT_EQ(dims.size(), 2u);
  ASSERT_NE(dims[0]->GetBlock(), nullptr);
  EXPECT_EQ(dims[0]->GetBlock()->GetName(), "*D1");
  EXPECT_EQ(dims[0]->Text, "<> mm");
  std::unique_ptr<TciDXFDimensionProperties> st(DimensionActualStyle(dims[0], &c));
  EXPECT_EQ(st->GetASZ(), 2.5);
  ASSERT_NE(st->GetDIMBLK(), nullptr);
  EXPECT_EQ(st->GetDIMBLK()->GetName(), "_DOT");
  const auto leaders = All<TciDXFLeader>(c);
  ASSERT_EQ(leaders.size(), 1u);
  // Spline path: the knots are the running lengths (0, 0, 5, 11, 11 ...).
  EXPECT_EQ(leaders[0]->Knots, (std::vector<float>{0, 0, 5, 11, 11, 11, 11}));
  EXPECT_EQ(leaders[0]->GetArrowSize(), 1);
  EXPECT_EQ(All<TciCADHelix>(c).size(), 1u);
  const auto splines = All<TciDXFSpline>(c);
  EXPECT_EQ(splines.size(), 4u);  // two splines, the helix, the leader
  const auto mlines = All<TciCADMLine>(c);
  ASSERT_EQ(mlines.size(), 1u);
  ASSERT_NE(mlines[0]->GetStyle(), nullptr);
  EXPECT_EQ(mlines[0]->GetCount(), 3);
  EXPECT_EQ(mlines[0]->OwnBlock()->GetCount(), 3);  // the fill and two closed lines
  const auto tables = All<TciDXFAcadTable>(c);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->CellCount(), 2);
  ASSERT_NE(tables[0]->FindCell(1, 1), nullptr);
  EXPECT_EQ(tables[0]->FindCell(1, 1)->Text, "x");
  TciDXFConverter again;
  ASSERT_TRUE(again.LoadFromXML(c.SaveToXML(), nullptr));
  EXPECT_EQ(All<TciDXFDimension>(again).size(), 2u);
  EXPECT_EQ(All<TciDXFSpline>(again).size(), 4u);
  EXPECT_EQ(All<TciCADMLine>(again).size(), 1u);
  EXPECT_EQ(All<TciDXFAcadTable>(again).size(), 1u);
}

}  // namespace
}  // namespace cadlib
