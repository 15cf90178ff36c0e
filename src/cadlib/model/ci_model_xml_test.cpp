// The drawing's XML form: the layouts' coordinate systems, the current
// properties sample, the order of the sections; loading a drawing again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/model/ci_block_records.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_entity_samples.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {
namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

std::string Groups(std::initializer_list<std::pair<int, const char*>> groups) {
  std::string s;
  for (const auto& [code, value] : groups) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

/// The start tag of the first node of that class and name.
std::string StartTag(const std::string& xml, const std::string& node, const std::string& name) {
  std::smatch m;
  const std::regex tag("<" + node + " Name=\"" + name + "\"[^>]*>");
  return std::regex_search(xml, m, tag) ? m.str() : std::string();
}

/// Names of the direct children of the OBJECTS section, in the text's order.
std::vector<std::string> ObjectsOrder(const std::string& xml) {
  TciParser p;
  EXPECT_TRUE(p.LoadFromString(xml));
  std::vector<std::string> names;
  std::vector<TciNodeSample*> stack;
  for (int i = 0; i < p.Root()->Count(); ++i) stack.push_back(p.Root()->GetNode(i));
  while (!stack.empty()) {
    TciNodeSample* n = stack.back();
    stack.pop_back();
    TciNodeSample* na = n->GetAttributeByName("Name");
    if (na && na->GetValueAsStr() == "OBJECTS") {
      TciNodeSample* subs = n->GetChildByName("SubEntities");
      for (int i = 0; subs && i < subs->GetChildNodeCount(); ++i) {
        TciNodeSample* c = subs->GetChildNode(i);
        TciNodeSample* cn = c->GetAttributeByName("Name");
        names.push_back(c->GetName() + ":" + (cn ? cn->GetValueAsStr() : std::string()));
      }
      return names;
    }
    for (int i = 0; i < n->GetChildNodeCount(); ++i) stack.push_back(n->GetChildNode(i));
  }
  return names;
}

void ExpectPointEq(const TFPoint& a, const TFPoint& b, const std::string& what) {
  EXPECT_DOUBLE_EQ(a.X, b.X) << what;
  EXPECT_DOUBLE_EQ(a.Y, b.Y) << what;
  EXPECT_DOUBLE_EQ(a.Z, b.Z) << what;
}

// ---------------------------------------------------------------------------
// The layout's user coordinate system.

TEST(LayoutXml, CoordinateSystemIsWrittenWhenNotZeroAndReadBack) {
  TciDXFConverter c;
  TciDXFLayout* model = c.GetLayout(0);
  TciDXFLayout* sheet = c.GetLayout(1);
  model->UCSOrigin = {0, 0, 1e-10};  // zero within 1e-9: not written
  model->UCSXDir = {1, 0, 0};
  sheet->UCSOrigin = {12.5, -0.1, 1e-3};
  sheet->UCSXDir = {0, 1, 0};
  sheet->UCSYDir = {-0.6, 0, 0.8};
  const std::string xml = c.SaveToXML();
  const std::string modelTag = StartTag(xml, "cstLayout", "Model");
  ASSERT_FALSE(modelTag.empty()) << xml;
  EXPECT_EQ(modelTag.find("UCSOrigin"), std::string::npos) << modelTag;
  EXPECT_NE(modelTag.find("UCSXDir=\"1,0,0\""), std::string::npos) << modelTag;
  EXPECT_EQ(modelTag.find("UCSYDir"), std::string::npos) << modelTag;

  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(xml, &report));
  EXPECT_EQ(report.GetChildNodeCount(), 0);
  ASSERT_EQ(back.LayoutsCount(), 2);
  ExpectPointEq(back.GetLayout(0)->UCSOrigin, {0, 0, 0}, "model origin");
  ExpectPointEq(back.GetLayout(0)->UCSXDir, {1, 0, 0}, "model X");
  ExpectPointEq(back.GetLayout(1)->UCSOrigin, sheet->UCSOrigin, "sheet origin");
  ExpectPointEq(back.GetLayout(1)->UCSXDir, sheet->UCSXDir, "sheet X");
  ExpectPointEq(back.GetLayout(1)->UCSYDir, sheet->UCSYDir, "sheet Y");

  // In help mode every vector is written, zero ones too, and the space
  // block as an empty reference.
  TciNode root;
  TciNode* help = back.GetLayout(0)->ToXML(&root, xmCallHelp);
  for (const char* a : {"UCSOrigin", "UCSXDir", "UCSYDir"}) EXPECT_TRUE(help->HasAttribute(a)) << a;
  ASSERT_TRUE(help->HasAttribute("PaperSpaceBlock"));
  EXPECT_EQ(help->GetAttributeByName("PaperSpaceBlock")->GetValueAsStr(), "");

  // A vector that is no point stops the layout's reading.
  TciDXFLayout bad;
  TciParser p;
  ASSERT_TRUE(p.LoadFromString("<cstLayout Name=\"L\" UCSXDir=\"1,x,0\"/>"));
  EXPECT_EQ(bad.FromXML(dynamic_cast<TciNode*>(p.Root()->GetNode(0)), nullptr), 1);
}

TEST(LayoutXml, CorpusLayoutsKeepTheirCoordinateSystemsThroughXml) {
  // DXF -> model -> XML -> model: every layout comes back with the
  // coordinate system its file gave.
  int compared = 0, notZero = 0;
  for (const char* name : {"example_2000.dxf", "example_2018.dxf", "example_r14.dxf", "example_2010.dxf"}) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    TciDXFConverter read;
    LoadDXF(read, ReadAll(file));
    TciDXFConverter back;
    ASSERT_TRUE(back.LoadFromXML(read.SaveToXML(), nullptr)) << name;
    ASSERT_EQ(back.LayoutsCount(), read.LayoutsCount()) << name;
    for (int i = 0; i < read.LayoutsCount(); ++i) {
      const TciDXFLayout* a = read.GetLayout(i);
      const TciDXFLayout* b = back.GetLayout(i);
      const std::string what = std::string(name) + " " + a->GetName();
      EXPECT_EQ(b->GetName(), a->GetName()) << what;
      ExpectPointEq(b->UCSOrigin, a->UCSOrigin, what + " origin");
      ExpectPointEq(b->UCSXDir, a->UCSXDir, what + " X");
      ExpectPointEq(b->UCSYDir, a->UCSYDir, what + " Y");
      notZero += a->UCSXDir.X != 0 || a->UCSXDir.Y != 0 || a->UCSXDir.Z != 0;
      ++compared;
    }
  }
  if (compared == 0) GTEST_SKIP() << "no DXF samples";
  EXPECT_GT(notZero, 0);
}

// ---------------------------------------------------------------------------
// An entity's layer travels by handle (layer "0" too: an entity without a
// layer writes none); a handle naming no layer is reported.

// Whether a node below holds the attribute with the value.
bool Reports(TciNode* n, const char* name, const char* value) {
  if (n->HasAttribute(name) && n->GetAttributeByName(name)->GetValueAsStr() == value) return true;
  for (int i = 0; i < n->GetChildNodeCount(); ++i)
    if (auto* c = dynamic_cast<TciNode*>(n->GetChildNode(i)); c && Reports(c, name, value)) return true;
  return false;
}

TEST(ObjectEntityXml, LayerTravelsByHandle) {
  TciDXFConverter c;
  TciDXFLayer* walls = c.LayerByName("WALLS");
  TciDXFLayer* zero = c.LayerByName("0");
  ASSERT_NE(walls->GetHandle(), 0u);
  TciNode root;
  TciDXFLine line;
  line.SetConverter(&c);
  line.SetLayer(walls);
  TciNode* node = line.ToXML(&root, 0);
  ASSERT_TRUE(node->HasAttribute("Layer"));
  char handle[24];
  std::snprintf(handle, sizeof handle, "$%llX", static_cast<unsigned long long>(walls->GetHandle()));
  EXPECT_EQ(node->GetAttributeByName("Layer")->GetValueAsStr(), handle);
  line.SetLayer(zero);
  TciNode* onZero = line.ToXML(&root, 0);
  ASSERT_TRUE(onZero->HasAttribute("Layer"));
  std::snprintf(handle, sizeof handle, "$%llX", static_cast<unsigned long long>(zero->GetHandle()));
  EXPECT_EQ(onZero->GetAttributeByName("Layer")->GetValueAsStr(), handle);
  std::snprintf(handle, sizeof handle, "$%llX", static_cast<unsigned long long>(walls->GetHandle()));
  TciDXFLine bare;
  EXPECT_FALSE(bare.ToXML(&root, 0)->HasAttribute("Layer"));
  TciNode* help = line.ToXML(&root, xmCallHelp);
  ASSERT_TRUE(help->HasAttribute("Layer"));
  EXPECT_EQ(help->GetAttributeByName("Layer")->GetValueAsStr(), "");

  struct Case {
    const char* layer;  // nullptr: no attribute
    const char* want;   // the layer read back (nil: what loading gives)
    bool reported;
  } cases[] = {{handle, "WALLS", false}, {nullptr, nullptr, false}, {"WALLS", "WALLS", false}, {"$FFFFF", nullptr, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.layer ? k.layer : "(none)");
    TciNode src;
    src.SetFullName("Line");
    if (k.layer) src.AddAttribNV("Layer", k.layer);
    TciDXFLine back;
    back.SetConverter(&c);
    TciNode report;
    EXPECT_EQ(back.FromXML(&src, &report), 0);
    if (k.want) {
      EXPECT_EQ(back.GetLayer() ? back.GetLayer()->GetName() : std::string(), k.want);
    }
    EXPECT_EQ(Reports(&report, "Layer", "value error"), k.reported);
  }
}

// ---------------------------------------------------------------------------
// The current-properties sample.

TEST(EntitySampleXml, CurrentPropertiesTravelAsAttributes) {
  TciDXFConverter c;
  TciDXFLayer* walls = c.LayerByName("WALLS");
  c.LayerByName("0");
  TciDXFEntitySample s;
  s.SetConverter(&c);
  TciNode root;
  // The defaults write nothing of their own.
  TciNode* plain = s.ToXML(&root, 0);
  for (const char* a : {"Layer", "LineTypeScale", "LineWeight", "Handle", "Flags"})
    EXPECT_FALSE(plain->HasAttribute(a)) << a;

  s.SetLayer(walls);
  s.SetLineTypeScale(2.5);
  s.SetLineWeight(0.35);
  TciNode* node = s.ToXML(&root, 0);
  ASSERT_TRUE(node->HasAttribute("Layer"));
  char handle[24];
  std::snprintf(handle, sizeof handle, "$%llX", static_cast<unsigned long long>(walls->GetHandle()));
  EXPECT_EQ(node->GetAttributeByName("Layer")->GetValueAsStr(), handle);
  EXPECT_EQ(node->GetAttributeByName("LineTypeScale")->GetValueAsStr(), "2.5");
  EXPECT_DOUBLE_EQ(std::stod(node->GetAttributeByName("LineWeight")->GetValueAsStr()), 0.35);

  // In help mode the layer is an empty reference and the scale is written.
  TciDXFEntitySample bare;
  TciNode* help = bare.ToXML(&root, xmCallHelp);
  ASSERT_TRUE(help->HasAttribute("Layer"));
  EXPECT_EQ(help->GetAttributeByName("Layer")->GetValueAsStr(), "");
  EXPECT_TRUE(help->HasAttribute("LineTypeScale"));

  // Another drawing with the same layers takes them over.
  TciDXFConverter other;
  ASSERT_TRUE(other.LoadFromXML(c.SaveToXML(), nullptr));
  TciDXFEntitySample t;
  t.SetConverter(&other);
  TciNode report;
  EXPECT_EQ(t.FromXML(node, &report), 0);
  EXPECT_EQ(report.GetChildNodeCount(), 0);
  EXPECT_EQ(other.HeadVars.CLayer, "WALLS");
  EXPECT_DOUBLE_EQ(other.HeadVars.CELTScale, 2.5);
  EXPECT_DOUBLE_EQ(other.HeadVars.CELWeight, 0.35);
}

TEST(EntitySampleXml, LayerByNameOrHandle) {
  struct Case {
    const char* layer;
    bool withDrawing;
    const char* current;  // $CLAYER after reading
    bool reported;        // not taken: reported as unsupported
  };
  const Case cases[] = {
      {"GHOST", true, "GHOST", false},  // a missing layer named is made
      {"$7FFF", true, "0", false},      // a handle no layer has: the current one stays
      {"GHOST", false, "0", true},      // nothing without a drawing
  };
  for (const Case& k : cases) {
    TciDXFConverter c;
    c.LayerByName("0");
    TciDXFEntitySample s;
    if (k.withDrawing) s.SetConverter(&c);
    TciParser p;
    ASSERT_TRUE(p.LoadFromString(std::string("<cstEntitySample Layer=\"") + k.layer + "\"/>"));
    TciNode report;
    s.FromXML(dynamic_cast<TciNode*>(p.Root()->GetNode(0)), &report);
    EXPECT_EQ(c.HeadVars.CLayer, k.current) << k.layer;
    EXPECT_NE(c.Table("LAYER", false)->FindEntByName(k.current), nullptr) << k.layer;
    EXPECT_EQ(c.Table("LAYER", false)->GetCount(), std::string(k.current) == "GHOST" ? 2 : 1) << k.layer;
    EXPECT_EQ(report.GetChildNodeCount() > 0, k.reported) << k.layer;
  }
}

// ---------------------------------------------------------------------------
// Loading again.

const std::string kFirst =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n30\n8\nA\n10\n0\n11\n1\n0\nCIRCLE\n8\nA\n10\n0\n40\n1\n"
    "0\nLINE\n5\n900\n10\n2\n11\n3\n0\nENDSEC\n0\nEOF\n";
const std::string kSecond =
    "0\nSECTION\n2\nENTITIES\n0\nARC\n10\n0\n40\n1\n50\n0\n51\n90\n0\nLINE\n5\n31\n8\nB\n10\n4\n11\n5\n"
    "0\nCIRCLE\n5\n2F\n10\n1\n40\n2\n0\nENDSEC\n0\nEOF\n";

/// Every handle of the drawing by the walk of its tree, with the class.
std::vector<std::string> HandleDump(TciDXFConverter& c) {
  std::vector<std::string> out;
  std::vector<TciDXFEntity*> stack{&c};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    out.push_back(std::string(e->ClassName()) + " " + e->GetName() + " " + std::to_string(e->GetHandle()));
    for (int i = e->GetCount() - 1; i >= 0; --i)
      if (e->GetEntity(i)) stack.push_back(e->GetEntity(i));
  }
  return out;
}

TEST(GeneratedHandles, ASecondLoadIsNumberedAsInANewDrawing) {
  for (bool waiting : {true, false}) {
    TciDXFConverter reused(waiting);
    LoadDXF(reused, kFirst);
    const uint64_t firstSeed = reused.HandleSeed();
    EXPECT_GE(firstSeed, 0x900u);
    LoadDXF(reused, kSecond);
    TciDXFConverter fresh(waiting);
    LoadDXF(fresh, kSecond);
    // The first drawing is gone, and the second has the handles it has in
    // a drawing of its own; the counter started again.
    EXPECT_EQ(HandleDump(reused), HandleDump(fresh)) << waiting;
    EXPECT_EQ(reused.HandleSeed(), fresh.HandleSeed()) << waiting;
    EXPECT_LT(reused.HandleSeed(), firstSeed) << waiting;
    EXPECT_FALSE(reused.Map().HasGeneratedList());
    TciDXFBlock* model = reused.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 3);
    EXPECT_EQ(model->GetEntity(1)->GetHandle(), 0x31u);
    EXPECT_EQ(model->GetEntity(2)->GetHandle(), 0x2Fu);
    EXPECT_EQ(reused.Table("LAYER", false)->FindEntByName("A"), nullptr);
    std::vector<std::string> report;
    EXPECT_EQ(reused.CheckEqualHandles(&report), 0) << (report.empty() ? "" : report.front());
    if (waiting) {
      // The arc that came without a handle waited for the file's: it is
      // numbered after the last one the file gave.
      EXPECT_GT(model->GetEntity(0)->GetHandle(), 0x31u);
    }
  }
}

TEST(GeneratedHandles, CorpusFilesReadInARowAreNumberedAsEachAlone) {
  // One drawing reads the samples one after the other; each ends as it
  // does in a drawing of its own, without a handle given twice.
  for (bool waiting : {true, false}) {
    TciDXFConverter reused(waiting);
    int files = 0;
    for (const char* name : {"example_2000.dxf", "example_r12.dxf", "example_2018.dxf", "example_r14.dxf",
                             "example_2000.dxfb", "example_2007.dxf"}) {
      const fs::path file = CorpusDir() / name;
      if (!fs::exists(file)) continue;
      const std::string data = ReadAll(file);
      LoadDXF(reused, data);
      TciDXFConverter fresh(waiting);
      LoadDXF(fresh, data);
      EXPECT_EQ(HandleDump(reused), HandleDump(fresh)) << waiting << " " << name;
      EXPECT_EQ(reused.HandleSeed(), fresh.HandleSeed()) << waiting << " " << name;
      // No handle is given twice (a dictionary entry carries the handle
      // of the object it names: entries are left out).
      std::set<uint64_t> seen;
      std::vector<TciDXFEntity*> stack{&reused};
      while (!stack.empty()) {
        TciDXFEntity* e = stack.back();
        stack.pop_back();
        if (e->GetHandle() != 0 && std::string(e->ClassName()) != "TciDXFDictionaryItem") {
          EXPECT_TRUE(seen.insert(e->GetHandle()).second)
              << waiting << " " << name << " " << e->ClassName() << " " << e->GetName();
        }
        for (int i = 0; i < e->GetCount(); ++i)
          if (e->GetEntity(i)) stack.push_back(e->GetEntity(i));
      }
      ++files;
    }
    if (files == 0) GTEST_SKIP() << "no DXF samples";
  }
}

TEST(GeneratedHandles, LoadingAgainGivesEveryHandleBackAndWaitsAnew) {
  // A drawing made with a waiting list, filled by hand and loaded again
  // without being emptied: its entities give their handles back, wait,
  // and are numbered after the handles of the new load.
  TciDXFConverter c(true);
  LoadDXF(c, kFirst);
  TciDXFBlock* model = c.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 3);
  TciDXFEntity* kept = model->GetEntity(0);
  ASSERT_EQ(kept->GetHandle(), 0x30u);
  c.SetLoading(true);
  EXPECT_TRUE(c.Map().HasGeneratedList());
  EXPECT_EQ(kept->GetHandle(), 0u);
  EXPECT_EQ(c.HandleSeed(), 0u);
  c.Loads(kept);
  EXPECT_EQ(kept->GetHandle(), 0u);  // waits
  auto* line = new TciDXFLine;
  line->SetHandle(0x40);
  model->AddEntity(line);
  c.Loads(line);
  c.SetLoading(false);
  EXPECT_FALSE(c.Map().HasGeneratedList());
  EXPECT_EQ(line->GetHandle(), 0x40u);
  EXPECT_GT(kept->GetHandle(), 0x40u);
  EXPECT_EQ(c.FindObjByHandle(kept->GetHandle()), kept);
}

// ---------------------------------------------------------------------------
// The order of the sections.

TEST(ModelXml, SavingWhatWasReadGivesTheSameText) {
  // A drawing read from a file keeps its root dictionary first in OBJECTS;
  // read from XML, the containers a new drawing makes come first. Read
  // back, the text's own order wins.
  const std::string file =
      Groups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "20"}, {8, "0"}, {10, "0"}, {20, "0"},
              {11, "1"}, {21, "1"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}, {0, "DICTIONARY"},
              {5, "C"}, {330, "0"}, {100, "AcDbDictionary"}, {0, "ENDSEC"}, {0, "EOF"}});
  TciDXFConverter read;
  LoadDXF(read, file);
  const std::string first = read.SaveToXML();
  const std::vector<std::string> order = ObjectsOrder(first);
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order.front(), "cstDictionary:DICTIONARY");
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(first, nullptr));
  EXPECT_EQ(ObjectsOrder(back.SaveToXML()), order);
  EXPECT_EQ(back.SaveToXML(), first);
  TciDXFConverter again;
  ASSERT_TRUE(again.LoadFromXML(back.SaveToXML(), nullptr));
  EXPECT_EQ(again.SaveToXML(), first);
}

TEST(ModelXml, CorpusObjectsKeepTheirOrderThroughXml) {
  int files = 0;
  for (const char* name : {"example_2000.dxf", "example_2018.dxf", "example_r14.dxf"}) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    TciDXFConverter read;
    LoadDXF(read, ReadAll(file));
    const std::string first = read.SaveToXML();
    TciDXFConverter back;
    ASSERT_TRUE(back.LoadFromXML(first, nullptr)) << name;
    const std::string second = back.SaveToXML();
    // Objects whose kind has no XML form yet do not come back; the others
    // keep their places.
    std::vector<std::string> kept;
    const std::vector<std::string> now = ObjectsOrder(second);
    for (const std::string& o : ObjectsOrder(first))
      if (std::find(now.begin(), now.end(), o) != now.end()) kept.push_back(o);
    EXPECT_EQ(now, kept) << name;
    EXPECT_GE(kept.size(), 4u) << name;
    TciDXFConverter third;
    ASSERT_TRUE(third.LoadFromXML(second, nullptr)) << name;
    EXPECT_EQ(third.SaveToXML(), second) << name;
    // The blocks' records come back with the handles the file gave them.
    for (int i = 0; i < read.Blocks()->GetCount(); ++i) {
      auto* b = dynamic_cast<TciDXFBlock*>(read.Blocks()->GetEntity(i));
      if (!b) continue;
      TciDXFBlock* again = third.BlockByName(b->GetName());
      ASSERT_NE(again, nullptr) << name << " " << b->GetName();
      EXPECT_NE(b->GetBlockRecord()->GetHandle(), 0u) << name << " " << b->GetName();
      EXPECT_EQ(again->GetBlockRecord()->GetHandle(), b->GetBlockRecord()->GetHandle()) << name << " " << b->GetName();
    }
    ++files;
  }
  if (files == 0) GTEST_SKIP() << "no DXF samples";
}

// The model's class registry: every class an XML text may name is made
// again by its node name, whichever kinds a drawing happens to use.

// The node name of a class: "cst" and the class name without its prefix
// ("TciDXF", "TciCAD", "Tci"; "Tci2D" becomes "h").
std::string RegistryNodeName(const std::string& cls) {
  if (cls.rfind("TciDXF", 0) == 0 || cls.rfind("TciCAD", 0) == 0) return "cst" + cls.substr(6);
  if (cls.rfind("Tci2D", 0) == 0) return "csth" + cls.substr(5);
  return "cst" + cls.substr(3);
}

TEST(ClassRegistry, EveryClassOfTheXMLFormIsMadeByItsNodeName) {
  TciDXFConverter conv;  // a converter registers the model's kinds
  const char* const kClasses[] = {
      "Tci2DCurve", "Tci2DLine", "Tci2DArc", "Tci2DPoints", "Tci2DPolyline", "Tci2DBoundaryList",
      "TciCADHatch", "TciCADPolyPolygon", "TciCADGradientPolygon", "TciCADHelix", "TciCADMPolygon",
      "TciCADFill", "TciCADWipeout",
      "TciDXFAcadTable", "TciDXFAcadTableStyle", "TciDXFArc", "TciDXFAttdef", "TciDXFAttrib",
      "TciDXFBlock", "TciDXFDimensionStyle", "TciDXFConverter", "TciDXFCircle", "TciDXFDictionary",
      "TciDXFDimension", "TciDXFEntity", "TciDXFEllipse", "TciDXFField", "TciDXFFieldList",
      "TciDXFGroup", "TciDXFInsert", "TciDXFImageDef", "TciDXFImageEnt", "TciDXFLayer",
      "TciDXFLayout", "TciDXFLeader", "TciDXFLine", "TciDXFLineType", "TciDXFLWPolyline",
      "TciDXFMText", "TciDXFObjectEntity", "TciDXFOle2Frame", "TciDXFOwneredItem", "TciDXFPoint",
      "TciDXFPolyline", "TciDXFProxy", "TciDXFSection", "TciDXFSolid", "TciDXFSortEntsTable",
      "TciDXFSpline", "TciDXFTable", "TciDXFText", "TciDXFStyle", "TciDXFVertex", "TciDXFViewport",
      "TciDXFVport", "TciDXFXref", "TciDXFInsertXRef",
      "TciDXFSectionHeader", "TciDXFSectionTables", "TciDXFBlockRecords", "TciDXFSectionBlocks",
      "TciDXFSectionObjects", "TciDXFSectionEntities", "TciDXFPenTableItem"};
  for (const char* name : kClasses) {
    SCOPED_TRACE(name);
    TClass cls = GetClassByXMLName(RegistryNodeName(name));
    EXPECT_NE(cls, nullptr);
    if (!cls) continue;
    EXPECT_STREQ(cls->Name, name);
    TciObjectFactory make = GetClassFactory(cls);
    ASSERT_TRUE(make);
    std::unique_ptr<TciObject> made(make());
    // The two bases of the boundary edges make nothing.
    const bool base = std::string(name) == "Tci2DCurve" || std::string(name) == "Tci2DPoints";
    if (base) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassType(), cls);
  }
}

// The containers may stand straight under the converter's node, each
// node of its class found by name; a node naming no container of the
// drawing refuses the whole text, and a converter node holding nothing is
// no drawing either.
TEST(ModelXml, ContainersStraightUnderTheConverterNode) {
  TciDXFConverter source;
  auto* line = new TciDXFLine;
  line->SetConverter(&source);
  line->Point1 = {7, 3, 0};
  source.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(line);
  std::string text = source.SaveToXML();
  // Take the converter's own "SubEntities" wrapper away.
  const std::size_t conv = text.find("<cstConverter");
  ASSERT_NE(conv, std::string::npos);
  const std::size_t open = text.find("<SubEntities>", conv);
  const std::size_t close = text.rfind("</SubEntities>", text.find("</cstConverter>"));
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos && open < close);
  text.erase(close, std::string("</SubEntities>").size());
  text.erase(open, std::string("<SubEntities>").size());

  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(text, nullptr));
  TciDXFBlock* model = back.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  auto* read = dynamic_cast<TciDXFLine*>(model->GetEntity(0));
  ASSERT_NE(read, nullptr);
  EXPECT_DOUBLE_EQ(read->Point1.X, 7);
  EXPECT_DOUBLE_EQ(read->Point1.Y, 3);

  struct Case {
    const char* name;
    const char* text;
  };
  const Case refused[] = {
      {"a section the drawing has not", "<cadlib><cstConverter><cstSectionTables Name=\"NOPE\"/></cstConverter></cadlib>"},
      {"a container by a handle it has not", "<cadlib><cstConverter><cstSection Handle=\"$7777\"/></cstConverter></cadlib>"},
      {"a converter node that holds nothing", "<cadlib><cstConverter Handle=\"$20\"/></cadlib>"},
  };
  for (const Case& c : refused) {
    TciDXFConverter drawing;
    EXPECT_FALSE(drawing.LoadFromXML(c.text, nullptr)) << c.name;
    EXPECT_EQ(drawing.GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 0) << c.name;
  }
}

}  // namespace
}  // namespace cadlib
