// Texts showing their fields: the code of a text field with the cached
// values of its children, found through the text's extension dictionary.
#include "cadlib/ci_text_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/ci_dxf_reader.h"
#include "cadlib/ci_fields.h"
#include "cadlib/ci_texts.h"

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
std::string Dxf(const std::vector<std::pair<int, std::string>>& groups) {
  std::string out;
  for (const auto& [c, v] : groups) out += std::to_string(c) + "\n" + v + "\n";
  return out;
}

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
  LoadDXF(conv, Dxf(groups));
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
struct TObject {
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

std::map<std::string, TObject> ScanObjects(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::map<std::string, TObject> out;
  std::string code, value;
  TObject cur;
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
  const auto objects = ScanObjects(file);
  std::map<uint64_t, std::pair<uint64_t, std::string>> expected;  // attdef -> field, shown
  for (const auto& [h, o] : objects) {
    if (o.Kind != "ATTDEF") continue;
    const std::string xdict = o.First(360);
    if (xdict.empty() || !objects.count(xdict)) continue;
    const std::string fields = objects.at(xdict).Entry("ACAD_FIELD");
    const std::string field = fields.empty() ? "" : objects.at(fields).Entry("TEXT");
    ASSERT_TRUE(objects.count(field));
    const TObject& f = objects.at(field);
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

}  // namespace
}  // namespace cadlib
