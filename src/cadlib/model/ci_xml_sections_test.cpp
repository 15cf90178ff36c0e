#include "cadlib/model/ci_xml_sections.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cadlib/model/ci_entity_samples.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

std::vector<std::string> AttributeNames(TciNode* node) {
  std::vector<std::string> out;
  for (int i = 0; i < node->GetAttributeNodesCount(); ++i) out.push_back(node->GetAttribNode(i)->GetName());
  return out;
}

std::string Attr(TciNode* node, const std::string& name) {
  TciNodeSample* a = node->GetAttributeByName(name);
  return a ? modeltext::AttrText(a) : "<none>";
}

TEST(HeaderSection, WithoutConverterWritesOnlyInHelpMode) {
  TciDXFSectionHeader header(nullptr);
  TciNode plain;
  header.ToXMLNode(&plain, 0);
  EXPECT_EQ(plain.GetAttributeNodesCount(), 0);
  EXPECT_EQ(plain.GetChildNodeCount(), 0);

  TciNode help;
  header.ToXMLNode(&help, xmCallHelp);
  const std::vector<std::string> names = AttributeNames(&help);
  // Name, version, code page, eight current settings, 27 dimension
  // variables and 15 more variables, in this order.
  ASSERT_EQ(names.size(), 53u);
  EXPECT_EQ(names[0], "Name");
  EXPECT_EQ(names[1], "ACADVer");
  EXPECT_EQ(names[3], "TextStyle");
  EXPECT_EQ(names[10], "DIMTXSTY");
  EXPECT_EQ(names[11], "DimAlt");
  EXPECT_EQ(names[37], "DimTxt");
  EXPECT_EQ(names[38], "EXTMIN");
  EXPECT_EQ(names[52], "AttributeMode");
  EXPECT_EQ(Attr(&help, "Name"), "HEADER");
  EXPECT_EQ(Attr(&help, "CLayer"), "0");
  EXPECT_DOUBLE_EQ(std::stod(Attr(&help, "TextSize")), 0.18);
  EXPECT_EQ(Attr(&help, "CEColor"), "256");
}

TEST(HeaderSection, TheDrawingsHeaderSurvivesTheXmlRoundTrip) {
  TciDXFConverter conv;
  TciHeadVarStruct& h = conv.HeadVars;
  h.CLayer = "WALLS";
  h.CEColor = MakeColorCAD(acRGBColor, 0x102030);
  h.CELTScale = 2.5;
  h.DimProps.Asz = 3.25;
  h.DimProps.Tih = false;
  h.DimProps.ClrT = MakeColorCAD(acIndexColor, 3);
  h.ExtMax = {10, 20, 0};
  h.UCSXDir = {0, 1, 0};
  h.Measurement = 1;
  h.AttMode = attEnable;
  h.TileMode = 0;
  h.Version = acR2000;
  const std::string xml = conv.SaveToXML();
  EXPECT_NE(xml.find("CLayer=\"WALLS\""), std::string::npos);

  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(xml, &report));
  const TciHeadVarStruct& b = back.HeadVars;
  EXPECT_EQ(b.CLayer, "WALLS");
  EXPECT_EQ(b.CEColor.Active, acRGBColor);
  EXPECT_EQ(b.CEColor.Color, 0x102030u);
  EXPECT_DOUBLE_EQ(b.CELTScale, 2.5);
  EXPECT_DOUBLE_EQ(b.DimProps.Asz, 3.25);
  EXPECT_FALSE(b.DimProps.Tih);
  EXPECT_EQ(b.DimProps.ClrT.Color, 3u);
  EXPECT_DOUBLE_EQ(b.ExtMax.Y, 20);
  EXPECT_DOUBLE_EQ(b.UCSXDir.Y, 1);
  EXPECT_EQ(b.Measurement, 1);
  EXPECT_EQ(b.AttMode, attEnable);
  EXPECT_EQ(b.TileMode, 0);
  // The version and the code page are written, not read back.
  EXPECT_EQ(b.Version, cnstDefHeadVarStruct().Version);
  EXPECT_EQ(report.GetChildNodeCount(), 0);
  // The header is no section of the drawing's tree.
  EXPECT_EQ(back.FindEntByName("HEADER"), nullptr);
  EXPECT_EQ(back.GetCount(), conv.GetCount());
}

TEST(HeaderSection, UnknownAndBadAttributes) {
  // (attribute, value, answer): known ones 0, bad values 1, others -1.
  const struct {
    const char* name;
    const char* value;
    int answer;
  } cases[] = {
      {"ACADVer", "AC1015", 0}, {"CodePage", "ANSI_1252", 0}, {"PDMODE", "35", 0},
      {"PDMODE", "x", 1},       {"AttributeMode", "7", 1},    {"Measurement", "300", 1},
      {"DimDec", "3", 0},       {"Layer", "0", 0},            {"Bulge", "1", -1},
  };
  TciDXFConverter conv;
  auto* header = conv.XMLHeaderSection();
  for (const auto& c : cases) {
    TciNode node;
    TciNodeSample* a = node.AddAttribNV(c.name, c.value);
    TciXMLType type;
    type.Id = GetXMLId(c.name);
    ASSERT_NE(type.Id, xmlUndefined) << c.name;
    EXPECT_EQ(header->FromXMLNode(type, a, false, nullptr), c.answer) << c.name << "=" << c.value;
  }
  EXPECT_EQ(conv.HeadVars.PointDisplayMode, 35);
  EXPECT_EQ(conv.HeadVars.DimProps.Dec, 3);
  EXPECT_EQ(conv.HeadVars.AttMode, attNormal);
  TciDXFSectionHeader loose(nullptr);
  TciNode node;
  TciXMLType type;
  type.Id = GetXMLId("PDMODE");
  EXPECT_EQ(loose.FromXMLNode(type, node.AddAttribNV("PDMODE", "3"), false, nullptr), -1);
}

TEST(EntitiesSection, WritesAndReadsTheModelSpace) {
  TciDXFConverter conv;
  auto* line = new TciDXFLine;
  line->Point1 = {5, 6, 0};
  conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(line);
  conv.SetHandle(line);

  TciNode root;
  conv.XMLEntitiesSection()->ToXML(&root, xmAddSubEntities);
  ASSERT_EQ(root.GetChildNodeCount(), 1);
  auto* section = dynamic_cast<TciNode*>(root.GetChildNode(0));
  EXPECT_EQ(Attr(section, "Name"), "ENTITIES");
  ASSERT_EQ(section->GetChildNodeCount(), 1);
  EXPECT_EQ(Attr(dynamic_cast<TciNode*>(section->GetChildNode(0)), "Name"), "*MODEL_SPACE");

  TciDXFConverter other;
  ASSERT_EQ(other.XMLEntitiesSection()->FromXML(section, nullptr), 0);
  TciDXFBlock* model = other.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  auto* read = dynamic_cast<TciDXFLine*>(model->GetEntity(0));
  ASSERT_TRUE(read);
  EXPECT_DOUBLE_EQ(read->Point1.Y, 6);

  // A node of two children, or no drawing: nothing is read.
  section->AddChildNV("Extra", "");
  EXPECT_EQ(other.XMLEntitiesSection()->FromXML(section, nullptr), 1);
  TciDXFSectionEntities loose(nullptr);
  EXPECT_EQ(loose.FromXML(section, nullptr), 1);
  EXPECT_EQ(model->GetCount(), 1);
}

TEST(EntitiesSection, TheDrawingWritesItOnlyWhenAsked) {
  TciDXFConverter conv;
  TciNode plain, with;
  conv.ToXML(&plain, xmAddSubEntities);
  conv.ToXML(&with, xmAddSubEntities | xmAddSectionEntities);
  auto names = [](TciNode* n) {
    auto* sub = dynamic_cast<TciNode*>(dynamic_cast<TciNode*>(n->GetChildNode(0))->GetChildByName("SubEntities"));
    std::vector<std::string> out;
    for (int i = 0; sub && i < sub->GetChildNodeCount(); ++i)
      out.push_back(Attr(dynamic_cast<TciNode*>(sub->GetChildNode(i)), "Name"));
    return out;
  };
  EXPECT_EQ(names(&plain), (std::vector<std::string>{"HEADER", "TABLES", "OBJECTS", "BLOCKS"}));
  EXPECT_EQ(names(&with), (std::vector<std::string>{"HEADER", "TABLES", "OBJECTS", "BLOCKS", "ENTITIES"}));
}

TEST(EntitiesSection, FuzzSeedWithBothSectionsReads) {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/fuzz/seeds/model_xml_fuzz/header_and_entities.xml");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TciDXFConverter conv;
  TciNode report;
  ASSERT_TRUE(conv.LoadFromXML(text, &report));
  EXPECT_EQ(conv.HeadVars.CLayer, "WALLS");
  EXPECT_EQ(conv.HeadVars.PointDisplayMode, 35);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  EXPECT_EQ(model->GetEntity(0)->GetHandle(), 0x20u);
  EXPECT_EQ(model->GetEntity(0)->GetLayer(), conv.LayerByName("WALLS"));
}

TEST(ConverterXml, ABareListOfItemsReadsIntoTheModelSpace) {
  // Items without a converter node: those naming a container of the
  // drawing go there, all others into the model space, in their order.
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/fuzz/seeds/model_xml_fuzz/bare_list.xml");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TciDXFConverter conv;
  TciNode report;
  ASSERT_TRUE(conv.LoadFromXML(text, &report));
  TciDXFLayer* walls = dynamic_cast<TciDXFLayer*>(conv.Table("LAYER", false)->FindEntByName("WALLS"));
  ASSERT_NE(walls, nullptr);
  EXPECT_EQ(walls->GetColorCAD().Color, 5u);
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 3);
  auto* first = dynamic_cast<TciDXFLine*>(model->GetEntity(0));
  ASSERT_NE(first, nullptr);
  EXPECT_DOUBLE_EQ(first->Point1.Y, 6);
  EXPECT_EQ(first->GetLayer(), walls);
  ASSERT_NE(dynamic_cast<TciDXFCircle*>(model->GetEntity(1)), nullptr);
  auto* last = dynamic_cast<TciDXFLine*>(model->GetEntity(2));
  ASSERT_NE(last, nullptr);
  EXPECT_DOUBLE_EQ(last->Point.X, 7);
  // A drawing node itself still reads as before: written and read back.
  TciDXFConverter again;
  ASSERT_TRUE(again.LoadFromXML(conv.SaveToXML(), nullptr));
  EXPECT_EQ(again.GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 3);
}

TEST(EvacuationDefault, DefaultsAndTheScaleThatIsIgnored) {
  TciEvacuationDefault d;
  EXPECT_EQ(d.GetPathEvacColor().Color, 116u);
  EXPECT_DOUBLE_EQ(d.GetPathEvacWidth(), 0.25);
  d.SetPathEvacLineTypeScale(3);
  d.SetPathEvacLineTypeScale(0);
  EXPECT_DOUBLE_EQ(d.GetPathEvacLineTypeScale(), 3);
  d.SetPathEvacWidth(0.5);
  d.SetPathEvacColor(MakeColorCAD(acIndexColor, 1));

  TciDXFConverter conv;
  d.SetConverter(&conv);
  TciEvacuationDefault copy;
  copy.AssignEntity(d);
  EXPECT_EQ(copy.GetConverter(), &conv);
  EXPECT_DOUBLE_EQ(copy.GetPathEvacLineTypeScale(), 3);
  EXPECT_DOUBLE_EQ(copy.GetPathEvacWidth(), 0.5);
  EXPECT_EQ(copy.GetPathEvacColor().Color, 1u);
}

TEST(EntitySample, HeaderOfItsDrawingAndChangeEvents) {
  TciDXFEntitySampleCustom s;
  EXPECT_DOUBLE_EQ(s.GetActiveHeadVar().TextSize, 2.5);  // the metric defaults
  TciDXFConverter conv;
  conv.HeadVars.TextSize = 7;
  s.SetConverter(&conv);
  EXPECT_DOUBLE_EQ(s.GetActiveHeadVar().TextSize, 7);
  std::vector<int> calls;
  s.BeforeChange(1);  // no handler: nothing
  s.OnBeforeChange = [&calls, &s](TciDXFEntitySampleCustom* sender, int p) {
    EXPECT_EQ(sender, &s);
    calls.push_back(-p);
  };
  s.OnAfterChange = [&calls](TciDXFEntitySampleCustom*, int p) { calls.push_back(p); };
  s.BeforeChange(4);
  s.AfterChange(4);
  EXPECT_EQ(calls, (std::vector<int>{-4, 4}));
}

}  // namespace
}  // namespace cadlib
