// Texts, attribute definitions and attributes, shapes, multi-line texts and
// tolerances through the drawing's XML form: corpus drawings saved, read
// back and saved again, the read-back entities field by field, hand-made
// drawings for values the corpus lacks, and malformed values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_model.h"
#include "cadlib/model/ci_properties.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {
namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

bool IsTextKind(const std::string& name) {
  for (const char* k : {"cstText", "cstAttdef", "cstAttrib", "cstShape", "cstMText", "cstTolerance"})
    if (name == k) return true;
  return false;
}

/// Every text-kind node as its name and attributes, in the order of the
/// text; nodes under a kind that XML reading does not make yet (proxies,
/// for one) are passed over, as reading passes them over.
std::vector<std::string> TextTags(const std::string& xml) {
  TciParser p;
  EXPECT_TRUE(p.LoadFromString(xml));
  std::vector<std::string> out;
  std::vector<TciNodeSample*> stack;
  for (int i = p.Root()->Count() - 1; i >= 0; --i) stack.push_back(p.Root()->GetNode(i));
  while (!stack.empty()) {
    TciNodeSample* n = stack.back();
    stack.pop_back();
    const std::string name = n->GetName();
    if (name.rfind("cst", 0) == 0 && name != "cstConverter" && !GetClassByXMLName(name)) continue;
    if (IsTextKind(name)) {
      std::string tag = name;
      for (int i = 0; i < n->GetAttributeNodesCount(); ++i)
        tag += " " + n->GetAttribNode(i)->GetName() + "=" + n->GetAttribNode(i)->GetValueAsStr();
      out.push_back(tag);
    }
    for (int i = n->GetChildNodeCount() - 1; i >= 0; --i) stack.push_back(n->GetChildNode(i));
  }
  return out;
}

/// Texts and multi-line texts of every block (attributes under their
/// inserts), depth first in the model's order.
std::vector<TciDXFEntity*> TextEntities(TciDXFConverter& c) {
  std::vector<TciDXFEntity*> out;
  std::vector<TciDXFEntity*> stack{c.Blocks()};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (!GetClassByXMLName(e->GetNodeName())) continue;  // not read from XML yet
    if (dynamic_cast<TciDXFText*>(e) || dynamic_cast<TciDXFMText*>(e)) out.push_back(e);
    for (int i = e->GetCount() - 1; i >= 0; --i)
      if (e->GetEntity(i)) stack.push_back(e->GetEntity(i));
  }
  return out;
}

/// True when the report holds, at any depth, a node of that name with
/// an attribute whose value starts with `value`.
bool Reported(TciNodeSample* n, const std::string& node, const std::string& attribute, const std::string& value) {
  if (!n) return false;
  if (n->GetName() == node)
    if (TciNodeSample* a = n->GetAttributeByName(attribute); a && a->GetValueAsStr().rfind(value, 0) == 0)
      return true;
  for (int i = 0; i < n->GetChildNodeCount(); ++i)
    if (Reported(n->GetChildNode(i), node, attribute, value)) return true;
  return false;
}

void ExpectPoint(const TFPoint& a, const TFPoint& b, const std::string& what) {
  EXPECT_DOUBLE_EQ(a.X, b.X) << what;
  EXPECT_DOUBLE_EQ(a.Y, b.Y) << what;
  EXPECT_DOUBLE_EQ(a.Z, b.Z) << what;
}

std::string LayerName(const TciDXFEntity* e) {
  auto* o = dynamic_cast<const TciDXFObjectEntity*>(e);
  return o && o->GetLayer() ? o->GetLayer()->GetName() : std::string();
}

/// Every field the model keeps of a text kind (not the measured boxes).
void ExpectSameText(TciDXFEntity* a, TciDXFEntity* b, const std::string& where) {
  ASSERT_EQ(a->ClassType(), b->ClassType()) << where;
  const std::string w = where + " " + a->ClassName() + " " + std::to_string(a->GetHandle());
  EXPECT_EQ(a->GetHandle(), b->GetHandle()) << w;
  EXPECT_EQ(a->GetFlags(), b->GetFlags()) << w;
  EXPECT_EQ(LayerName(a), LayerName(b)) << w;
  EXPECT_DOUBLE_EQ(a->GetLineWeight(), b->GetLineWeight()) << w;
  EXPECT_EQ(a->GetColorCAD().Active, b->GetColorCAD().Active) << w;
  EXPECT_EQ(a->GetColorCAD().Color, b->GetColorCAD().Color) << w;
  if (auto* t = dynamic_cast<TciDXFText*>(a)) {
    auto* u = static_cast<TciDXFText*>(b);
    ExpectPoint(t->Point, u->Point, w + " Point");
    EXPECT_EQ(t->HasPoint1(), u->HasPoint1()) << w;
    if (t->HasPoint1()) ExpectPoint(t->Point1, u->Point1, w + " Point1");
    EXPECT_DOUBLE_EQ(t->Height, u->Height) << w;
    EXPECT_DOUBLE_EQ(t->Rotation, u->Rotation) << w;
    EXPECT_DOUBLE_EQ(t->XScale, u->XScale) << w;
    EXPECT_DOUBLE_EQ(t->Oblique, u->Oblique) << w;
    EXPECT_EQ(t->HAlign, u->HAlign) << w;
    EXPECT_EQ(t->VAlign, u->VAlign) << w;
    EXPECT_EQ(t->Generation, u->Generation) << w;
    EXPECT_EQ(t->Text, u->Text) << w;
    ExpectPoint(t->GetExtrusion(), u->GetExtrusion(), w + " extrusion");
    ASSERT_EQ(t->GetStyle() != nullptr, u->GetStyle() != nullptr) << w;
    if (t->GetStyle()) {
      EXPECT_EQ(t->GetStyle()->GetName(), u->GetStyle()->GetName()) << w;
    }
  }
  if (auto* t = dynamic_cast<TciDXFAttdef*>(a)) {
    EXPECT_EQ(t->Tag, static_cast<TciDXFAttdef*>(b)->Tag) << w;
    EXPECT_EQ(t->Prompt, static_cast<TciDXFAttdef*>(b)->Prompt) << w;
  }
  if (auto* t = dynamic_cast<TciDXFShape*>(a)) {
    EXPECT_EQ(t->ShapeName, static_cast<TciDXFShape*>(b)->ShapeName) << w;
    EXPECT_EQ(t->ShapeNumber, static_cast<TciDXFShape*>(b)->ShapeNumber) << w;
  }
  if (auto* m = dynamic_cast<TciDXFMText*>(a)) {
    auto* n = static_cast<TciDXFMText*>(b);
    ExpectPoint(m->Point, n->Point, w + " Point");
    ExpectPoint(m->Direction, n->Direction, w + " Direction");
    ExpectPoint(m->GetExtrusion(), n->GetExtrusion(), w + " extrusion");
    EXPECT_DOUBLE_EQ(m->Height, n->Height) << w;
    EXPECT_DOUBLE_EQ(m->Width, n->Width) << w;
    EXPECT_DOUBLE_EQ(m->Rotation, n->Rotation) << w;
    EXPECT_DOUBLE_EQ(m->LineSpacing, n->LineSpacing) << w;
    EXPECT_EQ(m->Attach, n->Attach) << w;
    EXPECT_EQ(m->Text, n->Text) << w;
    EXPECT_EQ(m->StyleName, n->StyleName) << w;
  }
  if (auto* t = dynamic_cast<TciDXFTolerance*>(a)) {
    auto* u = static_cast<TciDXFTolerance*>(b);
    ASSERT_EQ(t->GetDimStyle() != nullptr, u->GetDimStyle() != nullptr) << w;
    if (t->GetDimStyle()) {
      EXPECT_EQ(t->GetDimStyle()->GetName(), u->GetDimStyle()->GetName()) << w;
    }
    EXPECT_EQ(t->GetDimlineColor().Active, u->GetDimlineColor().Active) << w;
    EXPECT_EQ(t->GetDimlineColor().Color, u->GetDimlineColor().Color) << w;
    EXPECT_EQ(t->HasDimScaleOverall(), u->HasDimScaleOverall()) << w;
    EXPECT_FLOAT_EQ(t->GetDimScaleOverall(), u->GetDimScaleOverall()) << w;
    EXPECT_EQ(t->HasGap(), u->HasGap()) << w;
    EXPECT_DOUBLE_EQ(t->GetGap(), u->GetGap()) << w;
    EXPECT_DOUBLE_EQ(t->LayoutHeight(), u->LayoutHeight()) << w;
  }
}

void ExpectSameTexts(TciDXFConverter& a, TciDXFConverter& b, const std::string& where) {
  const std::vector<TciDXFEntity*> ta = TextEntities(a), tb = TextEntities(b);
  ASSERT_EQ(ta.size(), tb.size()) << where;
  for (std::size_t i = 0; i < ta.size(); ++i) ExpectSameText(ta[i], tb[i], where);
}

// ---------------------------------------------------------------------------
// Corpus drawings.

TEST(TextsXml, CorpusTextsComeBackAsTheyWereWritten) {
  // Every text kind the corpus holds: texts with alignments, attribute
  // definitions and inserts' attributes, shapes, multi-line texts and
  // tolerances. (The rest of a drawing may hold kinds without an XML form
  // yet, and the version is not read back: the texts' nodes are compared.)
  const char* const cases[] = {
      "example_r12.dxf", "example_2000.dxf", "example_2018.dxf", "2000/entities-2d.dxf", "r2.6/entities.dxf",
      "2010/Leader.dxf", "2010/gh209_1.dxf", "2013/gh109_1.dxf", "2018/TS1.dxf", "r2.6/dim.dxf",
      "sample_2000.dxf", "2007/Text.dxf",
  };
  int files = 0;
  for (const char* name : cases) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    ++files;
    TciDXFConverter read;
    LoadDXF(read, ReadAll(file));
    const std::string first = read.SaveToXML();
    const std::vector<std::string> tags = TextTags(first);
    EXPECT_FALSE(tags.empty()) << name;
    TciDXFConverter back;
    TciNode report;
    ASSERT_TRUE(back.LoadFromXML(first, &report)) << name;
    const std::string second = back.SaveToXML();
    EXPECT_EQ(TextTags(second), tags) << name;
    ExpectSameTexts(read, back, name);
    TciDXFConverter again;
    ASSERT_TRUE(again.LoadFromXML(second, nullptr)) << name;
    const std::string third = again.SaveToXML();
    EXPECT_EQ(TextTags(third), tags) << name;
    EXPECT_EQ(third, second) << name;
  }
  if (files == 0) GTEST_SKIP() << "no DXF samples";
}

TEST(TextsXml, CorpusKindsAreAllRead) {
  // Each kind is made again from its node: none is reported unsupported.
  const fs::path file = CorpusDir() / "example_2000.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "no DXF samples";
  TciDXFConverter read;
  LoadDXF(read, ReadAll(file));
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(read.SaveToXML(), &report));
  for (const char* kind : {"cstText", "cstAttdef", "cstAttrib", "cstMText", "cstTolerance"})
    EXPECT_FALSE(Reported(&report, "Unsupported", "Child", kind)) << kind;
  int tolerances = 0, attribs = 0;
  for (TciDXFEntity* e : TextEntities(back)) {
    tolerances += dynamic_cast<TciDXFTolerance*>(e) != nullptr;
    attribs += dynamic_cast<TciDXFInsert*>(e->GetOwner()) != nullptr;
  }
  EXPECT_EQ(tolerances, 1);
  EXPECT_EQ(attribs, 2);
}

// ---------------------------------------------------------------------------
// Hand-made drawings: the values the corpus does not hold.

TEST(TextsXml, HandMadeValuesComeBack) {
  TciDXFConverter c;
  TciDXFBlock* space = c.GetLayout(0)->GetPaperSpaceBlock();
  TciDXFStyle* narrow = c.StyleByName("NARROW");
  TciDXFDimensionStyle* dims = c.DimensionStyleByName("FRAMES");
  dims->SetTXT(2.5);
  dims->SetScale(2);

  auto* t = new TciDXFText;  // fitted, middle, backward and upside down, tilted plane
  t->Point = {1, 2, 3};
  t->Point1 = {11, 2, 3};
  t->Height = 2.5;
  t->Rotation = 30;
  t->XScale = 0.8;
  t->Oblique = 15;
  t->HAlign = 5;
  t->VAlign = 2;
  t->Generation = 6;
  t->Text = "Fit \\U+00B0 %%d \"quoted\" <&>";
  t->SetExtrusion({0, 0, -1});
  t->SetStyle(narrow);
  space->AddEntity(t);

  auto* d = new TciDXFAttdef;  // a definition with a prompt, invisible
  d->Point = {0, 5, 0};
  d->Height = 1;
  d->Tag = "PART_NO";
  d->Prompt = "Part number?";
  d->Text = "P-001";
  d->SetFlags(1);
  space->AddEntity(d);

  auto* s = new TciDXFShape;
  s->Point = {4, 4, 0};
  s->Height = 3;
  s->ShapeName = "BOX";
  s->ShapeNumber = 132;
  space->AddEntity(s);

  auto* m = new TciDXFMText;  // bottom right, own direction, spacing, width
  m->Point = {7, 8, 0};
  m->Height = 1.5;
  m->Width = 40;
  m->Attach = 9;
  m->Direction = {0.6, 0.8, 0};
  m->Rotation = 12;
  m->LineSpacing = 1.75;
  m->Text = "{\\fArial|b1;Bold}\\Pnext";
  m->StyleName = "NARROW";
  m->SetExtrusion({0, 1, 0});
  space->AddEntity(m);

  auto* g = new TciDXFTolerance;  // height from its style, own gap and colour
  g->Point = {20, 0, 0};
  g->Direction = {0, 1, 0};
  g->Text = "{\\Fgdt;j}%%v0.1%%vA";
  g->SetDimStyle(dims);
  g->SetGap(0.4);
  g->SetDimlineColor(MakeColorCAD(acIndexColor, 3));
  space->AddEntity(g);

  auto* h = new TciDXFTolerance;  // its own height and overall scale
  h->Point = {30, 0, 0};
  h->Height = 1.2;
  h->SetDimScaleOverall(3);
  h->SetDimStyle(dims);
  h->Text = "%%v0.2";
  space->AddEntity(h);

  for (TciDXFEntity* e : {static_cast<TciDXFEntity*>(t), static_cast<TciDXFEntity*>(d),
                          static_cast<TciDXFEntity*>(s), static_cast<TciDXFEntity*>(m),
                          static_cast<TciDXFEntity*>(g), static_cast<TciDXFEntity*>(h)})
    c.Loads(e);
  ASSERT_DOUBLE_EQ(g->Height, 2.5);  // from the dimension style
  ASSERT_DOUBLE_EQ(g->LayoutHeight(), 5);  // times the style's DIMSCALE

  const std::string first = c.SaveToXML();
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(first, &report));
  EXPECT_EQ(report.GetChildNodeCount(), 0);
  ExpectSameTexts(c, back, "hand-made");
  EXPECT_EQ(back.SaveToXML(), first);
  // The form itself: the definition's text travels as its value only.
  EXPECT_EQ(TextTags(first).size(), 6u);
  for (const std::string& tag : TextTags(first))
    if (tag.rfind("cstAttdef ", 0) == 0) {
      EXPECT_EQ(tag.find(" Text="), std::string::npos) << tag;
      EXPECT_NE(tag.find(" Tag=PART_NO Value=P-001 Description=Part number?"), std::string::npos) << tag;
    }
}

TEST(TextsXml, InsertKeepsItsAttributes) {
  TciDXFConverter c;
  TciDXFBlock* block = c.AddBlock("TITLE");
  auto* def = new TciDXFAttdef;
  def->Tag = "NAME";
  def->Text = "?";
  block->AddEntity(def);
  auto* ins = new TciDXFInsert;
  ins->SetBlock(block);
  ins->Point = {5, 5, 0};
  for (const char* v : {"first", "second"}) {
    auto* a = new TciDXFAttrib;
    a->Tag = "NAME";
    a->Text = v;
    a->Point = {5, 5, 0};
    ins->AddEntity(a);
  }
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(ins);
  c.Loads(ins);
  for (int i = 0; i < ins->GetCount(); ++i) c.Loads(ins->GetEntity(i));
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(c.SaveToXML(), nullptr));
  TciDXFInsert* read = nullptr;
  TciDXFBlock* model = back.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount() && !read; ++i) read = dynamic_cast<TciDXFInsert*>(model->GetEntity(i));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->GetCount(), 2);
  EXPECT_EQ(static_cast<TciDXFAttrib*>(read->GetEntity(0))->Text, "first");
  EXPECT_EQ(static_cast<TciDXFAttrib*>(read->GetEntity(1))->Text, "second");
  ExpectSameTexts(c, back, "insert");
}

TEST(TextsXml, LineBreaksAndEscapesInContentsComeBackExactly) {
  // The writer ends every line of the document in CR LF: breaks inside a
  // value must not turn into that, and a written reference stays text.
  // A reference typed into a text is text too, whichever it is.
  const char* const contents[] = {"a\nb",   "a\r\nb\rc", "&#10; is no break", "&amp;#13;", "tab\there",
                                  "&lt;",    "&amp;",    "&#13;",             "<>&\"'",    "&amp;lt;&gt;"};
  for (const char* value : contents) {
    TciDXFConverter c;
    auto* m = new TciDXFMText;
    m->Text = value;
    auto* t = new TciDXFText;
    t->Text = value;
    c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(m);
    c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(t);
    TciDXFConverter back;
    ASSERT_TRUE(back.LoadFromXML(c.SaveToXML(), nullptr)) << value;
    TciDXFBlock* model = back.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 2) << value;
    EXPECT_EQ(static_cast<TciDXFMText*>(model->GetEntity(0))->Text, value);
    EXPECT_EQ(static_cast<TciDXFText*>(model->GetEntity(1))->Text, value);
  }
}

TEST(TextsXml, AnAngleAfterADirectionDropsTheDirection) {
  struct Case {
    const char* attributes;
    TFPoint direction;
    double rotation;
  } cases[] = {
      {R"(Angle="30" Point1="0,1,0")", {0, 1, 0}, 30},  // as written: the direction stands
      {R"(Point1="0,1,0" Angle="30")", {0, 0, 0}, 30},
      {R"(Point1="0,1,0")", {0, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    TciDXFConverter x;
    ASSERT_TRUE(x.LoadFromXML(std::string("<Drawing><cstMText TextValue=\"a\" ") + c.attributes + "/></Drawing>", nullptr));
    TciDXFBlock* model = x.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 1) << c.attributes;
    auto* m = static_cast<TciDXFMText*>(model->GetEntity(0));
    ExpectPoint(m->Direction, c.direction, c.attributes);
    EXPECT_DOUBLE_EQ(m->Rotation, c.rotation) << c.attributes;
  }
}

TEST(TextsXml, ShapesWithoutHandlesAreKeptApart) {
  // Every shape answers "SHAPE" as its name; nodes without a handle are
  // matched to existing entities by name, so a shape's own name must not
  // travel as "Name".
  const std::string xml =
      "<drawing><cstShape Point=\"0,0,0\" Value=\"SHAPE\"/><cstShape Point=\"1,0,0\" Value=\"SHAPE\"/>"
      "<cstShape Point=\"2,0,0\" Value=\"BOX\" ThisID=\"7\"/></drawing>";
  TciDXFConverter c;
  ASSERT_TRUE(c.LoadFromXML(xml, nullptr));
  TciDXFBlock* model = c.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(static_cast<TciDXFShape*>(model->GetEntity(i))->Point.X, i);
  EXPECT_EQ(static_cast<TciDXFShape*>(model->GetEntity(2))->ShapeName, "BOX");
  EXPECT_EQ(static_cast<TciDXFShape*>(model->GetEntity(2))->ShapeNumber, 7);
  TciDXFConverter back;
  ASSERT_TRUE(back.LoadFromXML(c.SaveToXML(), nullptr));
  EXPECT_EQ(back.GetLayout(0)->GetPaperSpaceBlock()->GetCount(), 3);
}

// ---------------------------------------------------------------------------
// Malformed values.

TEST(TextsXml, MalformedValuesAreReportedAndTheEntityLeftOut) {
  struct Case {
    const char* node;
    const char* attribute;
  };
  const Case cases[] = {
      {"<cstText Point=\"0,0,0\" Height=\"tall\" Text=\"x\"/>", "Height"},
      {"<cstText Point=\"0,0,0\" Justify=\"300\" Text=\"x\"/>", "Justify"},
      {"<cstText Point=\"0,0,0\" TextGenFlags=\"-2\" Text=\"x\"/>", "TextGenFlags"},
      {"<cstAttdef Point=\"0,0,0\" Point1=\"1,nope\" Tag=\"T\"/>", "Point1"},
      {"<cstShape Point=\"0,0,0\" Value=\"BOX\" ThisID=\"70000\"/>", "ThisID"},
      {"<cstMText Point=\"0,0,0\" Justify=\"0\" TextValue=\"x\"/>", "Justify"},
      {"<cstMText Point=\"0,0,0\" Ratio=\"0\" TextValue=\"x\"/>", "Ratio"},
      {"<cstMText Point=\"0,0,0\" Extrusion=\"\" TextValue=\"x\"/>", "Extrusion"},
      {"<cstTolerance Point=\"0,0,0\" DimClrD=\"RGB(1,2\" TextValue=\"x\"/>", "DimClrD"},
      {"<cstTolerance Point=\"0,0,0\" DimGap=\"1e999\" TextValue=\"x\"/>", "DimGap"},
  };
  for (const Case& k : cases) {
    const std::string xml = std::string("<drawing>") + k.node + "<cstLine Point=\"0,0,0\" Point1=\"1,1,0\"/></drawing>";
    TciDXFConverter c;
    TciNode report;
    ASSERT_TRUE(c.LoadFromXML(xml, &report)) << k.node;
    EXPECT_TRUE(Reported(&report, "Error", k.attribute, "value error")) << k.node;
    TciDXFBlock* model = c.GetLayout(0)->GetPaperSpaceBlock();
    ASSERT_EQ(model->GetCount(), 1) << k.node;
    EXPECT_NE(dynamic_cast<TciDXFLine*>(model->GetEntity(0)), nullptr) << k.node;
  }
}

}  // namespace
}  // namespace cadlib
