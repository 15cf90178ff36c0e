// Texts showing their fields: the code of a text field with the cached
// values of its children, found through the text's extension dictionary.
#include "cadlib/model/ci_text_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_fields.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

TEST(TextFields, CodeShowsTheCachedValuesOfTheChildrenItNames) {
  struct Case {
    const char* code;
    const char* shown;  // null: the text keeps its own
  };
  const Case cases[] = {
      {"%<\\_FldIdx 0>%", "42"},
      {"Sheet %<\\_FldIdx 0>% of %<\\_FldIdx 1>%", "Sheet 42 of 7"},
      {"{\\L%<\\_FldIdx 1>%}\\P%<\\_FldIdx 0>%", "{\\L7}\\P42"},
      {"%<\\_FldIdx 2>%", nullptr},        // a child that holds no value
      {"%<\\_FldIdx 3>%", nullptr},        // no child of that number
      {"%<\\_FldIdx 0 plain", nullptr},    // never closed
      {"\\AcVar Date", nullptr},           // names no child
  };
  TciDXFField top, a, b, none;
  a.CachedValue.AddString(301, "42", 1000);
  b.CachedValue.AddInt(90, 7, 1071);
  b.CachedValue.AddString(301, "7", 1000);
  top.Children = {&a, &b, &none};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    top.FieldCode = c.code;
    std::string text = "own";
    EXPECT_EQ(FieldCodeText(top, text), c.shown != nullptr);
    EXPECT_EQ(text, c.shown ? c.shown : "own");
  }
}

// A DXF text of (code, value) groups.
using citest::GroupsDxf;

TEST(TextFields, TextsOfADrawingShowTheFieldsOfTheirExtensionDictionaries) {
  using G = std::vector<std::pair<int, std::string>>;
  auto mtext = [](const char* handle, const char* xdict, const char* text) {
    G g{{0, "MTEXT"}, {5, handle}};
    if (*xdict) g.insert(g.end(), {{102, "{ACAD_XDICTIONARY"}, {360, xdict}, {102, "}"}});
    g.insert(g.end(), {{8, "0"}, {100, "AcDbMText"}, {10, "0"}, {20, "0"}, {40, "2.5"}, {1, text}});
    return g;
  };
  G groups{{0, "SECTION"}, {2, "ENTITIES"}};
  // A field code written into the contents without a field object is
  // not evaluated: it stays as written.
  for (const G& g : {mtext("20", "21", "old"), mtext("40", "", "alone"), mtext("50", "51", "no field"),
                     mtext("45", "", "Saved %<\\AcVar SaveDate \\f \"M/d/yyyy\">%"),
                     G{{0, "TEXT"}, {5, "60"}, {102, "{ACAD_XDICTIONARY"}, {360, "61"}, {102, "}"}, {8, "0"},
                       {10, "0"}, {20, "0"}, {40, "1"}, {1, "----"}}})
    groups.insert(groups.end(), g.begin(), g.end());
  const G objects{
      {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
      {0, "DICTIONARY"}, {5, "C"}, {100, "AcDbDictionary"},
      // The MTEXT's extension dictionary, its fields, the "TEXT" field.
      {0, "DICTIONARY"}, {5, "21"}, {330, "20"}, {100, "AcDbDictionary"}, {3, "ACAD_FIELD"}, {360, "22"},
      {0, "DICTIONARY"}, {5, "22"}, {330, "21"}, {100, "AcDbDictionary"}, {3, "TEXT"}, {360, "23"},
      {0, "FIELD"}, {5, "23"}, {330, "22"}, {100, "AcDbField"}, {1, "_text"}, {2, "Page %<\\_FldIdx 0>%"},
      {90, "1"}, {360, "24"},
      {0, "FIELD"}, {5, "24"}, {330, "23"}, {100, "AcDbField"}, {1, "AcSm"}, {2, "\\AcSm Sheet.Number"},
      {7, "ACFD_FIELD_VALUE"}, {301, "12"},
      // An extension dictionary without fields.
      {0, "DICTIONARY"}, {5, "51"}, {330, "50"}, {100, "AcDbDictionary"}, {3, "ACAD_MTEXT_RT"}, {360, "52"},
      // The TEXT's field has no children: it keeps its own text.
      {0, "DICTIONARY"}, {5, "61"}, {330, "60"}, {100, "AcDbDictionary"}, {3, "ACAD_FIELD"}, {360, "62"},
      {0, "DICTIONARY"}, {5, "62"}, {330, "61"}, {100, "AcDbDictionary"}, {3, "TEXT"}, {360, "63"},
      {0, "FIELD"}, {5, "63"}, {330, "62"}, {100, "AcDbField"}, {1, "_text"}, {2, "%<\\_FldIdx 0>%"},
      {0, "ENDSEC"}, {0, "EOF"}};
  groups.insert(groups.end(), objects.begin(), objects.end());
  TciDXFConverter conv;
  LoadDXF(conv, GroupsDxf(groups));
  std::map<uint64_t, std::pair<std::string, uint64_t>> shown;  // handle -> text, field
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount(); ++i) {
    if (auto* m = dynamic_cast<TciDXFMText*>(model->GetEntity(i))) shown[m->GetHandle()] = {m->Text, m->FieldHandle};
    if (auto* t = dynamic_cast<TciDXFText*>(model->GetEntity(i))) shown[t->GetHandle()] = {t->Text, t->FieldHandle};
  }
  EXPECT_EQ(shown[0x20], (std::pair<std::string, uint64_t>{"Page 12", 0x23}));
  EXPECT_EQ(shown[0x40], (std::pair<std::string, uint64_t>{"alone", 0}));
  EXPECT_EQ(shown[0x50], (std::pair<std::string, uint64_t>{"no field", 0}));
  EXPECT_EQ(shown[0x45], (std::pair<std::string, uint64_t>{"Saved %<\\AcVar SaveDate \\f \"M/d/yyyy\">%", 0}));
  EXPECT_EQ(shown[0x60], (std::pair<std::string, uint64_t>{"----", 0x63}));
}

// The groups of every object of a DXF file, by handle, with its kind.
struct ScannedObject {
  std::string Kind;
  std::vector<std::pair<int, std::string>> Groups;
  std::string First(int code) const {
    for (const auto& [c, v] : Groups)
      if (c == code) return v;
    return std::string();
  }
  // The handle after a dictionary entry's name.
  std::string Entry(const std::string& name) const {
    for (std::size_t i = 0; i + 1 < Groups.size(); ++i)
      if (Groups[i].first == 3 && Groups[i].second == name) return Groups[i + 1].second;
    return std::string();
  }
};

std::map<std::string, ScannedObject> ScanObjects(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::map<std::string, ScannedObject> out;
  std::string code, value;
  ScannedObject cur;
  auto flush = [&] {
    const std::string h = cur.First(5);
    if (!h.empty()) out[h] = cur;
  };
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::stoi(code);
    if (c == 0) {
      flush();
      cur = {value, {}};
    } else {
      cur.Groups.emplace_back(c, value);
    }
  }
  flush();
  return out;
}

TEST(TextFields, AttributeDefinitionsOfTheSampleDrawingFindTheirFields) {
  // 2000/TS1.dxf: attribute definitions whose extension dictionaries lead
  // to a text field and its child's cached value; followed here through
  // the file's own groups.
  const std::string file = (std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2000" / "TS1.dxf").string();
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared test data missing: " << file;
  const auto objects = ScanObjects(file);
  std::map<uint64_t, std::pair<uint64_t, std::string>> expected;  // attdef -> field, shown
  for (const auto& [h, o] : objects) {
    if (o.Kind != "ATTDEF") continue;
    const std::string xdict = o.First(360);
    if (xdict.empty() || !objects.count(xdict)) continue;
    const std::string fields = objects.at(xdict).Entry("ACAD_FIELD");
    const std::string field = fields.empty() ? "" : objects.at(fields).Entry("TEXT");
    ASSERT_TRUE(objects.count(field));
    const ScannedObject& f = objects.at(field);
    ASSERT_EQ(f.First(2), "%<\\_FldIdx 0>%");
    const std::string child = f.First(360);
    ASSERT_TRUE(objects.count(child));
    expected[std::stoull(h, nullptr, 16)] = {std::stoull(field, nullptr, 16), objects.at(child).First(301)};
  }
  ASSERT_EQ(expected.size(), 2u);
  std::ifstream in(file, std::ios::binary);
  TciDXFConverter conv;
  LoadDXF(conv, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  std::map<uint64_t, std::pair<uint64_t, std::string>> found;
  std::vector<TciDXFEntity*> stack{conv.Blocks()};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (auto* a = dynamic_cast<TciDXFAttdef*>(e); a && a->GetEntType() == ekAttdef && a->ExtDictHandle != 0)
      found[a->GetHandle()] = {a->FieldHandle, a->Text};
    for (int i = 0; i < e->GetCount(); ++i) stack.push_back(e->GetEntity(i));
  }
  EXPECT_EQ(found, expected);
}

// ---------------------------------------------------------------------------
// Through XML: the fields and the texts' links to them.

/// Attribute definitions (not attributes) with a field, by handle: the
/// field's handle and the text shown.
std::map<uint64_t, std::pair<uint64_t, std::string>> AttdefFields(TciDXFConverter& conv) {
  std::map<uint64_t, std::pair<uint64_t, std::string>> out;
  std::vector<TciDXFEntity*> stack{conv.Blocks()};
  while (!stack.empty()) {
    TciDXFEntity* e = stack.back();
    stack.pop_back();
    if (auto* a = dynamic_cast<TciDXFAttdef*>(e); a && a->GetEntType() == ekAttdef && a->FieldHandle != 0)
      out[a->GetHandle()] = {a->FieldHandle, a->Text};
    for (int i = 0; i < e->GetCount(); ++i) stack.push_back(e->GetEntity(i));
  }
  return out;
}

TEST(TextFields, TextsKeepTheirFieldsThroughXml) {
  const std::filesystem::path file = std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2000" / "TS1.dxf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no DXF samples";
  std::ifstream in(file, std::ios::binary);
  TciDXFConverter read;
  LoadDXF(read, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  const auto before = AttdefFields(read);
  ASSERT_EQ(before.size(), 2u);
  const std::string xml = read.SaveToXML();
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(xml, &report));
  std::function<bool(TciNodeSample*)> fieldReported = [&](TciNodeSample* n) {
    for (int i = 0; i < n->GetAttributeNodesCount(); ++i)
      if (n->GetAttribNode(i)->GetValueAsStr().find("Field") != std::string::npos) return true;
    for (int i = 0; i < n->GetChildNodeCount(); ++i)
      if (fieldReported(n->GetChildNode(i))) return true;
    return false;
  };
  EXPECT_FALSE(fieldReported(&report)) << SaveNodeToXMLString(&report);
  EXPECT_EQ(AttdefFields(back), before);
  const TciDXFFieldList* a = FindFieldList(&read);
  const TciDXFFieldList* b = FindFieldList(&back);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetCount(), a->GetCount());
  for (int i = 0; i < a->GetCount(); ++i) {
    const auto* f = static_cast<const TciDXFField*>(a->GetEntity(i));
    const TciDXFField* g = b->FindField(f->GetHandle());
    ASSERT_NE(g, nullptr) << f->GetHandle();
    EXPECT_EQ(g->FieldCode, f->FieldCode);
    EXPECT_EQ(g->EvaluatorId, f->EvaluatorId);
    EXPECT_EQ(g->Expression, f->Expression);
    EXPECT_EQ(g->ObjectIds, f->ObjectIds);
    ASSERT_EQ(g->Children.size(), f->Children.size());
    for (std::size_t k = 0; k < f->Children.size(); ++k) EXPECT_EQ(g->Children[k]->GetHandle(), f->Children[k]->GetHandle());
    ASSERT_EQ(g->CachedValue.GetDataCount(), f->CachedValue.GetDataCount());
    for (int k = 0; k < f->CachedValue.GetDataCount(); ++k) {
      EXPECT_EQ(g->CachedValue.GetDataCode(k), f->CachedValue.GetDataCode(k));
      EXPECT_EQ(g->CachedValue.GetDataType(k), f->CachedValue.GetDataType(k));
    }
  }
  // The texts show what their fields give, read again.
  for (const auto& [handle, link] : before) {
    std::string shown = "?";
    ASSERT_TRUE(FieldCodeText(*b->FindField(link.first), shown)) << handle;
    EXPECT_EQ(shown, link.second) << handle;
  }
  // The field list is written again as it was (the rest of the drawing
  // holds kinds without an XML form).
  auto fieldList = [](const std::string& text) {
    const std::size_t from = text.find("<cstFieldList"), to = text.find("</cstFieldList>");
    return from == std::string::npos || to == std::string::npos ? std::string() : text.substr(from, to - from);
  };
  EXPECT_FALSE(fieldList(xml).empty());
  EXPECT_EQ(fieldList(back.SaveToXML()), fieldList(xml));
}

TEST(TextFields, EveryKindOfFieldRecordComesBackFromXml) {
  TciDXFConverter c;
  auto* list = new TciDXFFieldList;
  c.SetHandle(list);
  c.Objects()->AddEntity(list);
  auto* child = new TciDXFField;
  child->FieldCode = "\\AcVar Date \\f \"%tc1\"";
  child->EvaluatorId = "AcVar";
  child->Format = "%tc1";
  child->ObjectIds = {0x2A, 0x1F};
  const uint8_t bytes[] = {0x00, 0x7F, 0xAB, 0xFF};
  child->CachedValue.AddString(301, "a <b> & \"c\"", 1000);
  child->CachedValue.AddInt(90, -7, 1071);
  child->CachedValue.AddDouble(140, 2.5, 1040);
  child->CachedValue.AddInt64(330, int64_t(0x1234), 1005);
  child->CachedValue.AddBinary(310, sizeof bytes, bytes, 1004);
  child->FieldData.AddInt16(70, -3, 1070);
  child->FieldData.AddByte(280, 200, 1070);
  child->FieldData.AddSingle(141, 0.5f, 1040);
  child->FieldData.AddPoint(10, {1, 2, 3}, 1010);
  child->FieldData.AddPoint2D(11, {4, 5}, 1010);
  child->FieldData.AddString(6, "", 1000);
  auto* top = new TciDXFField;
  top->FieldCode = "%<\\_FldIdx 0>%";
  for (TciDXFField* f : {child, top}) {
    f->SetName("FIELD");
    c.SetHandle(f);
    list->AddEntity(f);
  }
  top->Children = {child};
  auto* t = new TciDXFMText;
  t->Text = "shown";
  t->FieldHandle = top->GetHandle();
  c.SetHandle(t);
  c.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(t);
  for (TciDXFEntity* e : {static_cast<TciDXFEntity*>(child), static_cast<TciDXFEntity*>(top), static_cast<TciDXFEntity*>(t)})
    c.Loads(e);

  const std::string xml = c.SaveToXML();
  TciDXFConverter back;
  TciNode report;
  ASSERT_TRUE(back.LoadFromXML(xml, &report));
  EXPECT_EQ(report.GetChildNodeCount(), 0) << SaveNodeToXMLString(&report);
  TciDXFBlock* model = back.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  EXPECT_EQ(static_cast<TciDXFMText*>(model->GetEntity(0))->FieldHandle, top->GetHandle());
  const TciDXFFieldList* l = FindFieldList(&back);
  ASSERT_NE(l, nullptr);
  const TciDXFField* g = l->FindField(top->GetHandle());
  const TciDXFField* k = l->FindField(child->GetHandle());
  ASSERT_NE(g, nullptr);
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(g->Children.size(), 1u);
  EXPECT_EQ(g->Children[0], k);
  std::string shown;
  ASSERT_TRUE(FieldCodeText(*g, shown));
  EXPECT_EQ(shown, "a <b> & \"c\"");
  EXPECT_EQ(k->FieldCode, child->FieldCode);
  EXPECT_EQ(k->EvaluatorId, "AcVar");
  EXPECT_EQ(k->Format, "%tc1");
  EXPECT_TRUE(k->FormatFlag);
  EXPECT_EQ(k->ObjectIds, child->ObjectIds);
  for (const auto& [x, y] : {std::pair{&child->CachedValue, &k->CachedValue}, std::pair{&child->FieldData, &k->FieldData}}) {
    ASSERT_EQ(y->GetDataCount(), x->GetDataCount());
    for (int i = 0; i < x->GetDataCount(); ++i) {
      const TciExtData a = x->GetData(i), b = y->GetData(i);
      EXPECT_EQ(b.DataType, a.DataType) << i;
      EXPECT_EQ(b.DataCode, a.DataCode) << i;
      EXPECT_EQ(b.GroupCode, a.GroupCode) << i;
      EXPECT_EQ(b.Cell, a.Cell) << i;
    }
  }
  EXPECT_EQ(back.SaveToXML(), xml);
}

TEST(TextFields, FieldsOfTheXmlSeedLinkOnlyToOtherFields) {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/fuzz/seeds/model_xml_fuzz/fields.xml", std::ios::binary);
  ASSERT_TRUE(in.good());
  TciDXFConverter c;
  TciNode report;
  ASSERT_TRUE(c.LoadFromXML(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), &report));
  EXPECT_EQ(report.GetChildNodeCount(), 0) << SaveNodeToXMLString(&report);
  const TciDXFFieldList* l = FindFieldList(&c);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->GetCount(), 2);
  const TciDXFField* top = l->FindField(7);
  ASSERT_NE(top, nullptr);
  // "$7" is the field itself and "$99" no field: only "$6" is a child.
  ASSERT_EQ(top->Children.size(), 1u);
  EXPECT_EQ(top->Children[0], l->FindField(6));
  std::string shown;
  ASSERT_TRUE(FieldCodeText(*top, shown));
  EXPECT_EQ(shown, "a <b> & \"c\"");
  TciDXFBlock* model = c.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 2);
  EXPECT_EQ(static_cast<TciDXFMText*>(model->GetEntity(0))->FieldHandle, 7u);
  EXPECT_EQ(static_cast<TciDXFText*>(model->GetEntity(1))->FieldHandle, 6u);
}

TEST(TextFields, MalformedFieldValuesLeaveTheFieldOut) {
  const char* const bad[] = {
      R"(<cstField Handle="$20" FormatFlag="yes"/>)",
      R"(<cstField Handle="$20" ChildFields="$21; 22"/>)",
      R"(<cstField Handle="$20"><CachedValue><Item Code="301" Type="99" Value="x"/></CachedValue></cstField>)",
      R"(<cstField Handle="$20"><CachedValue><Item Code="310" Type="10" Value="ABC"/></CachedValue></cstField>)",
      R"(<cstField Handle="$20"><CachedValue><Item Code="90" Type="3" Value="1.5"/></CachedValue></cstField>)",
      R"(<cstField Handle="$20"><FieldData><Item Type="7" Value="x"/></FieldData></cstField>)",
  };
  for (const char* field : bad) {
    const std::string text = std::string("<cadlib><cstConverter><SubEntities><cstSectionObjects Name=\"OBJECTS\"><SubEntities>"
                                         "<cstFieldList Name=\"FIELDLIST\" Handle=\"$10\"><SubEntities>") + field +
                             "<cstField Handle=\"$30\" FieldCode=\"ok\"/></SubEntities></cstFieldList>"
                             "</SubEntities></cstSectionObjects></SubEntities></cstConverter></cadlib>";
    TciDXFConverter c;
    ASSERT_TRUE(c.LoadFromXML(text, nullptr)) << field;
    const TciDXFFieldList* l = FindFieldList(&c);
    ASSERT_NE(l, nullptr) << field;
    EXPECT_EQ(l->FindField(0x20), nullptr) << field;
    ASSERT_NE(l->FindField(0x30), nullptr) << field;
  }
  // A text whose field handle is no handle is left out as well.
  TciDXFConverter c;
  ASSERT_TRUE(c.LoadFromXML(R"(<Drawing><cstText Text="a" FieldHandle="12"/><cstText Text="b" FieldHandle="$12"/></Drawing>)", nullptr));
  TciDXFBlock* model = c.GetLayout(0)->GetPaperSpaceBlock();
  ASSERT_EQ(model->GetCount(), 1);
  EXPECT_EQ(static_cast<TciDXFText*>(model->GetEntity(0))->FieldHandle, 0x12u);
}

}  // namespace
}  // namespace cadlib
