#include "cadlib/model/ci_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_table_generator.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;

TEST(Fields, CodeBuiltFromItsParts) {
  struct Case {
    const char* id;
    const char* expr;
    bool formatFlag;
    const char* format;
    const char* code;
  };
  const Case cases[] = {
      {"AcVar", "Date", false, "", "\\AcVar Date"},
      {"AcExpr", "1+2", false, "", "\\AcExpr (1+2)"},
      {"AcVar", "Date", true, "%tc1", "\\AcVar Date \\f \"%tc1\""},
      {"Version", "x", false, "", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TciDXFField f;
    f.EvaluatorId = c.id;
    f.Expression = c.expr;
    f.FormatFlag = c.formatFlag;
    f.Format = c.format;
    f.GenerateFieldCode();
    EXPECT_EQ(f.FieldCode, c.code);
  }
}

TEST(Fields, LoadingMakesThePartsAgreeWithTheCode) {
  struct Case {
    const char* id;
    const char* code;
    const char* format;
    const char* wantCode;
    const char* wantExpr;
    bool wantFlag;
  };
  const Case cases[] = {
      // No code: it is built from the parts (the expression Date).
      {"AcVar", "", "", "\\AcVar Date", "Date", false},
      {"AcExpr", "\\AcExpr (2*3)", "", "\\AcExpr (2*3)", "2*3", false},
      {"AcVar", "\\AcVar Date \\f", "", "\\AcVar Date \\f", "Date", true},
      {"AcSm", "\\AcSm Sheet.Number \\f \"%tc1\"", "%tc1", "\\AcSm Sheet.Number \\f \"%tc1\"", "Sheet.Number", true},
      // "\f" inside the code is no format flag.
      {"AcVar", "\\AcVar a\\fb", "", "\\AcVar a\\fb", "a\\fb", false},
      // Without an evaluator id the whole code, blanks trimmed, is the
      // expression; an id met after leading blanks still cuts right after it.
      {"", "  Sheet (1)", "", "  Sheet (1)", "Sheet (1)", false},
      {"AcVar", "  \\AcVar  Date", "", "  \\AcVar  Date", "Date", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TciDXFConverter conv;
    TciDXFField f;
    f.EvaluatorId = c.id;
    f.FieldCode = c.code;
    f.Format = c.format;
    if (!*c.code) f.Expression = "Date";
    f.Loaded(&conv);
    EXPECT_EQ(f.FieldCode, c.wantCode);
    EXPECT_EQ(f.Expression, c.wantExpr);
    EXPECT_EQ(f.FormatFlag, c.wantFlag);
  }
}

TEST(Fields, RemovedFieldLeavesTheChildrenOfTheOthersAndCopiesAreDeep) {
  TciDXFFieldList list;
  auto* a = new TciDXFField;
  auto* b = new TciDXFField;
  auto* c = new TciDXFField;
  a->SetName("FIELD");
  b->SetName("FIELD");
  c->SetName("FIELD");
  for (TciDXFField* f : {a, b, c}) ASSERT_TRUE(list.AddEntity(f) >= 0);  // one name, many fields
  a->Children = {b, c};
  c->Children = {b};
  b->CachedValue.AddString(301, "v", 1000);
  TciDXFField copy;
  copy.AssignEntity(*a);
  ASSERT_EQ(copy.Children.size(), 2u);
  EXPECT_NE(copy.Children[0], b);
  EXPECT_EQ(copy.Children[0]->CachedValue.GetDataString(0), "v");
  // The copied children join the list of the copied field.
  EXPECT_EQ(list.GetCount(), 6);
  EXPECT_EQ(copy.Children[1]->GetOwner(), &list);
  TciDXFEntity* gone = list.DeleteEntity(1);
  ASSERT_EQ(gone, b);
  EXPECT_EQ(a->Children, std::vector<TciDXFField*>{c});
  EXPECT_TRUE(c->Children.empty());
  delete gone;
}

using citest::Dxf;

struct Item {
  int code;
  std::string text;
  int group;
};

std::vector<Item> Items(const TciCADExtendedData& d) {
  std::vector<Item> out;
  for (int i = 0; i < d.GetDataCount(); ++i) {
    std::string t;
    switch (d.GetGroupCode(i)) {
      case 1000: t = d.GetDataString(i); break;
      case 1071: t = std::to_string(d.GetDataInt(i)); break;
      case 1040: t = std::to_string(d.GetDataDouble(i)); break;
      case 1005: t = std::to_string(d.GetDataInt64(i)); break;
      case 1004: {
        const uint8_t* cell = d.GetDataBinary(i);
        static const char* hex = "0123456789ABCDEF";
        for (int k = 0; cell && k < cell[0]; ++k) t += {hex[cell[k + 1] >> 4], hex[cell[k + 1] & 15]};
        break;
      }
      default: t = "?";
    }
    out.push_back({d.GetDataCode(i), t, d.GetGroupCode(i)});
  }
  return out;
}

bool operator==(const Item& a, const Item& b) { return a.code == b.code && a.text == b.text && a.group == b.group; }
void PrintTo(const Item& i, std::ostream* os) { *os << "(" << i.code << ", " << i.text << ", " << i.group << ")"; }

// The fields of a drawing read from the given objects.
std::vector<TciDXFField*> ReadFields(TciDXFConverter& conv, const std::vector<std::pair<int, std::string>>& groups) {
  LoadDXF(conv, Dxf(groups));
  std::vector<TciDXFField*> out;
  TciDXFFieldList* list = FindFieldList(&conv);
  for (int i = 0; list && i < list->GetCount(); ++i)
    if (auto* f = dynamic_cast<TciDXFField*>(list->GetEntity(i))) out.push_back(f);
  return out;
}

TEST(DxfFields, ValueDataAndDataSetByGroup) {
  TciDXFConverter conv;
  auto fields = ReadFields(
      conv, {{0, "FIELD"}, {5, "20"}, {330, "9"}, {100, "AcDbField"}, {1, "E"}, {2, " C "}, {7, "K"}, {90, "2"},
             {91, "5"}, {0, "FIELD"}, {5, "21"}, {100, "AcDbField"}, {93, "1"}, {6, "K"}, {90, "4"}, {140, "2.5"},
             {330, "3A"}, {331, "44"}, {331, "45"}});
  ASSERT_EQ(fields.size(), 2u);
  const TciDXFField& a = *fields[0];
  EXPECT_EQ(a.EvaluatorId, "E");
  EXPECT_EQ(a.FieldCode, "C");
  EXPECT_EQ(Items(a.CachedValue), (std::vector<Item>{{7, "K", 1000}, {90, "2", 1071}, {91, "5", 1071}}));
  EXPECT_TRUE(Items(a.FieldData).empty());
  EXPECT_EQ(a.GetName(), "FIELD");
  const TciDXFField& b = *fields[1];
  EXPECT_EQ(Items(b.FieldData), (std::vector<Item>{{6, "K", 1000}, {90, "4", 1071}, {140, std::to_string(2.5), 1040},
                                                   {330, std::to_string(0x3A), 1005}}));
  EXPECT_EQ(b.ObjectIds, (std::vector<int64_t>{0x44, 0x45}));
}

TEST(DxfFields, ACodeLongerThanAGroupGoesOnInGroupThree) {
  // 250 characters in group 2 (the last a blank), the rest in group 3;
  // the format stays group 4's.
  const std::string head = "Sheet " + std::string(243, 'a') + " ", tail = "%<\\_FldIdx 0>%";
  ASSERT_EQ(head.size(), 250u);
  TciDXFConverter conv;
  auto fields = ReadFields(conv, {{0, "FIELD"}, {5, "20"}, {100, "AcDbField"}, {1, "_text"}, {2, head},
                                  {3, tail}, {90, "0"}, {97, "0"}, {4, "%tc1"}});
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0]->FieldCode, head + tail);
  EXPECT_EQ(fields[0]->Format, "%tc1");
}

TEST(DxfFields, BinaryValueInOneOrMoreChunks) {
  for (const auto& chunks : {std::vector<std::string>{"DEADBEEF"}, std::vector<std::string>{"DEAD", "BEEF"}}) {
    SCOPED_TRACE(chunks.size());
    std::vector<std::pair<int, std::string>> g{{0, "FIELD"}, {5, "20"}, {100, "AcDbField"}, {7, "V"}, {92, "4"}};
    for (const auto& c : chunks) g.emplace_back(310, c);
    TciDXFConverter conv;
    auto fields = ReadFields(conv, g);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(Items(fields[0]->CachedValue), (std::vector<Item>{{7, "V", 1000}, {310, "DEADBEEF", 1004}}));
  }
  // A value that never reaches its announced size is dropped.
  TciDXFConverter conv;
  auto fields = ReadFields(conv, {{0, "FIELD"}, {5, "20"}, {100, "AcDbField"}, {7, "V"}, {92, "8"}, {310, "DEAD"}});
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(Items(fields[0]->CachedValue), (std::vector<Item>{{7, "V", 1000}}));
}

TEST(DxfFields, FieldListTakesItsFieldsAndChildrenAreLinked) {
  TciDXFConverter conv;
  LoadDXF(conv, Dxf({{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {3, "ACAD_FIELDLIST"}, {350, "150"},
                     {0, "FIELDLIST"}, {5, "150"}, {330, "C"}, {100, "AcDbIdSet"}, {90, "2"}, {330, "A1"},
                     {330, "A2"}, {330, "A9"}, {100, "AcDbFieldList"},
                     {0, "FIELD"}, {5, "A1"}, {330, "C"}, {100, "AcDbField"}, {1, "_text"}, {2, "%<\\_FldIdx 0>%"},
                     {90, "1"}, {360, "A2"},
                     {0, "FIELD"}, {5, "A2"}, {330, "A1"}, {100, "AcDbField"}, {1, "AcVar"}, {2, "\\AcVar Date"},
                     {7, "ACFD_FIELD_VALUE"}, {90, "0"}, {301, "today"},
                     {0, "FIELD"}, {5, "A3"}, {100, "AcDbField"}, {1, "AcVar"}, {2, "\\AcVar Author"}}));
  TciDXFFieldList* list = FindFieldList(&conv);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetName(), "FIELDLIST");
  // The listed fields in list order, then the one the list left out; the
  // entry without a field goes.
  std::vector<uint64_t> handles;
  for (int i = 0; i < list->GetCount(); ++i) {
    handles.push_back(list->GetEntity(i)->GetHandle());
    EXPECT_EQ(list->GetEntity(i)->GetName(), "FIELD");
    EXPECT_EQ(list->GetEntity(i)->GetOwner(), list);
  }
  EXPECT_EQ(handles, (std::vector<uint64_t>{0xA1, 0xA2, 0xA3}));
  TciDXFField* top = list->FindField(0xA1);
  ASSERT_TRUE(top);
  ASSERT_EQ(top->Children.size(), 1u);
  EXPECT_EQ(top->Children[0], list->FindField(0xA2));
  EXPECT_EQ(list->FindField(0xA2)->Expression, "Date");
  std::string text;
  EXPECT_TRUE(FieldDisplayText(*top, text));
  EXPECT_EQ(text, "today");
  EXPECT_FALSE(FieldDisplayText(*list->FindField(0xA3), text));
}

TEST(DxfFields, FieldsOfTheSampleDrawing) {
  // 2000/TS1.dxf: two attribute fields ("%<\_FldIdx 0>%"), each with one
  // sheet-number child whose cached value is "####".
  const fs::path file = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2000" / "TS1.dxf";
  if (!fs::exists(file)) GTEST_SKIP() << "shared test data missing: " << file;
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in);
  TciDXFConverter conv;
  LoadDXF(conv, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  TciDXFFieldList* list = FindFieldList(&conv);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetCount(), 4);
  for (uint64_t h : {0x15Eu, 0x14Eu}) {
    SCOPED_TRACE(h);
    TciDXFField* f = list->FindField(h);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->EvaluatorId, "_text");
    ASSERT_EQ(f->Children.size(), 1u);
    EXPECT_EQ(f->Children[0]->GetHandle(), h + 1);
    const TciDXFField& child = *f->Children[0];
    EXPECT_EQ(child.EvaluatorId, "AcSm");
    EXPECT_EQ(child.Format, "%tc1");
    EXPECT_TRUE(child.FormatFlag);
    EXPECT_EQ(child.Expression, "Sheet.Number");
    std::string text;
    EXPECT_TRUE(FieldDisplayText(*f, text));
    EXPECT_EQ(text, "####");
    EXPECT_EQ(Items(child.FieldData).front(), (Item{6, "SheetSetCompName", 1000}));
  }
}

TEST(TableFields, CellShowsTheCachedValueOfItsFieldsChild) {
  struct Case {
    const char* what;
    const char* code;
    const char* shown;  // null: no text
  };
  const Case cases[] = {
      {"child 0", "%<\\_FldIdx 0>%", "42"},
      {"no child of that number: the cell's own text", "%<\\_FldIdx 7>%", "own"},
      {"no _FldIdx: no text", "\\AcVar Date", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TciDXFConverter conv;
    auto* list = new TciDXFFieldList;
    conv.Objects()->AddEntity(list);
    auto* top = new TciDXFField;
    auto* child = new TciDXFField;
    top->SetHandle(0x70);
    top->FieldCode = c.code;
    child->SetHandle(0x71);
    child->CachedValue.AddString(301, "42", 1000);
    list->AddEntity(top);
    list->AddEntity(child);
    top->Children = {child};
    auto* t = new TciDXFAcadTable;
    t->SetConverter(&conv);
    t->SetNumCols(1);
    t->SetNumRows(1);
    t->SetColWidth(0, 4);
    t->SetRowHeight(0, 1);
    t->GetCell(0, 0)->Text = "own";
    t->GetCell(0, 0)->FieldHandle = 0x70;
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(t);
    TciDXFBlock* b = GenerateTableBlock(t, &conv);
    ASSERT_TRUE(b);
    std::vector<std::string> texts;
    for (int i = 0; i < b->GetCount(); ++i)
      if (auto* m = dynamic_cast<TciDXFMText*>(b->GetEntity(i))) texts.push_back(m->Text);
    EXPECT_EQ(texts, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace cadlib
