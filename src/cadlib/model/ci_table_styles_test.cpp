#include "cadlib/model/ci_table_styles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

using citest::Dxf;

TEST(DxfTableStyles, ThreeCellStylesInOrderAndGroupsBeforeTheFirst) {
  TciDXFConverter conv;
  LoadDXF(conv, Dxf({{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {3, "ACAD_TABLESTYLE"}, {350, "86"},
                     {0, "DICTIONARY"}, {5, "86"}, {330, "C"}, {3, "Plain"}, {350, "87"},
                     {0, "TABLESTYLE"}, {5, "87"}, {330, "86"}, {100, "AcDbTableStyle"}, {3, " About "},
                     {70, "1"}, {71, "0"}, {40, "0.5"}, {41, "0.25"}, {280, "1"}, {281, "0"},
                     // before the first 7: the data cell style; the first 7
                     // then moves on to the title
                     {140, "0.3"}, {7, "Data"}, {140, "0.4"}, {170, "5"}, {62, "3"}, {63, "4"}, {283, "1"},
                     {274, "50"}, {285, "0"}, {66, "2"}, {7, "Head"}, {140, "0.6"}, {7, "Extra"}, {140, "9"}}));
  TciDXFAcadTableStyle* s = FindTableStyle(&conv, 0x87);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetName(), "Plain");
  EXPECT_EQ(s->Description, " About ");
  EXPECT_EQ(s->FlowDirection, 1);
  EXPECT_DOUBLE_EQ(s->HorzCellMargin, 0.5);
  EXPECT_DOUBLE_EQ(s->VertCellMargin, 0.25);
  EXPECT_TRUE(s->TitleSuppressed);
  EXPECT_FALSE(s->HeaderSuppressed);
  const TciAcadTableCellStyle& data = s->GetCellStyle(cttData);
  const TciAcadTableCellStyle& title = s->GetCellStyle(cttTitle);
  const TciAcadTableCellStyle& header = s->GetCellStyle(cttHeader);
  EXPECT_DOUBLE_EQ(data.TextHeight, 0.3);
  EXPECT_DOUBLE_EQ(title.TextHeight, 0.4);
  EXPECT_DOUBLE_EQ(header.TextHeight, 0.6);  // a fourth 7 and what follows change nothing
  ASSERT_TRUE(title.TextStyle && header.TextStyle && data.TextStyle);
  EXPECT_EQ(title.TextStyle->GetName(), "DATA");
  EXPECT_EQ(header.TextStyle->GetName(), "HEAD");
  EXPECT_EQ(data.TextStyle->GetName(), "STANDARD");  // given on loading
  EXPECT_EQ(title.CellAlignment, 5);
  EXPECT_EQ(title.TextColor.Color, 3u);
  EXPECT_EQ(title.FillColor.Color, 4u);
  EXPECT_TRUE(title.BkColorOn);
  EXPECT_DOUBLE_EQ(title.Borders[0].LineWeight, 0.5);
  EXPECT_FALSE(title.Borders[1].Visible);
  EXPECT_EQ(title.Borders[2].Color.Color, 2u);
  EXPECT_FALSE(data.BkColorOn);
}

TEST(DxfTableStyles, SampleDrawingStyleOfItsTable) {
  // 2000/TS1.dxf: the table (342 = 87) uses "Standard": margins 0.06,
  // data and header height 0.18, title 0.25 centred (170 = 5).
  const std::filesystem::path file = std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2000" / "TS1.dxf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared test data missing: " << file;
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in);
  TciDXFConverter conv;
  LoadDXF(conv, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  TciDXFAcadTableStyle* s = FindTableStyle(&conv, 0x87);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetName(), "Standard");
  EXPECT_DOUBLE_EQ(s->HorzCellMargin, 0.06);
  EXPECT_DOUBLE_EQ(s->GetCellStyle(cttData).TextHeight, 0.18);
  EXPECT_DOUBLE_EQ(s->GetCellStyle(cttTitle).TextHeight, 0.25);
  EXPECT_EQ(s->GetCellStyle(cttTitle).CellAlignment, 5);
  EXPECT_DOUBLE_EQ(s->GetCellStyle(cttHeader).TextHeight, 0.18);
  EXPECT_EQ(s->GetCellStyle(cttData).Borders[0].LineWeight, -2);
}

void ExpectSameStyle(const TciDXFAcadTableStyle& a, const TciDXFAcadTableStyle& b) {
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.Description, b.Description);
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(a.FlowDirection, b.FlowDirection);
  EXPECT_EQ(a.HorzCellMargin, b.HorzCellMargin);
  EXPECT_EQ(a.VertCellMargin, b.VertCellMargin);
  EXPECT_EQ(a.TitleSuppressed, b.TitleSuppressed);
  EXPECT_EQ(a.HeaderSuppressed, b.HeaderSuppressed);
  for (int t = cttData; t <= cttHeader; ++t) {
    SCOPED_TRACE(t);
    const TciAcadTableCellStyle &x = a.GetCellStyle(t), &y = b.GetCellStyle(t);
    ASSERT_TRUE(x.TextStyle && y.TextStyle);
    EXPECT_EQ(x.TextStyle->GetName(), y.TextStyle->GetName());
    EXPECT_EQ(x.TextHeight, y.TextHeight);
    EXPECT_EQ(x.CellAlignment, y.CellAlignment);
    EXPECT_EQ(x.TextColor.Active, y.TextColor.Active);
    EXPECT_EQ(x.TextColor.Color, y.TextColor.Color);
    EXPECT_EQ(x.FillColor.Active, y.FillColor.Active);
    EXPECT_EQ(x.FillColor.Color, y.FillColor.Color);
    EXPECT_EQ(x.BkColorOn, y.BkColorOn);
    EXPECT_EQ(x.DataType, y.DataType);
    EXPECT_EQ(x.UnitType, y.UnitType);
    for (std::size_t k = 0; k < x.Borders.size(); ++k) {
      EXPECT_EQ(x.Borders[k].Color.Color, y.Borders[k].Color.Color) << k;
      EXPECT_EQ(x.Borders[k].LineWeight, y.Borders[k].LineWeight) << k;
      EXPECT_EQ(x.Borders[k].Visible, y.Borders[k].Visible) << k;
    }
  }
}

// Table styles read from DXF come back from the drawing's XML form as they
// were: a small style whose values all differ from the defaults, and the
// samples' styles.
TEST(DxfTableStyles, StylesSurviveTheXmlRoundTrip) {
  std::vector<std::string> files = {
      Dxf({{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {3, "ACAD_TABLESTYLE"}, {350, "86"},
           {0, "DICTIONARY"}, {5, "86"}, {330, "C"}, {3, "Plain"}, {350, "87"},
           {0, "TABLESTYLE"}, {5, "87"}, {330, "86"}, {100, "AcDbTableStyle"}, {3, " About "},
           {70, "1"}, {71, "6"}, {40, "0.5"}, {41, "0.25"}, {280, "1"}, {281, "1"},
           {7, "Data"}, {140, "0.3"}, {170, "2"}, {62, "3"}, {63, "4"}, {283, "1"}, {90, "4"}, {91, "2"},
           {274, "50"}, {284, "0"}, {64, "5"}, {279, "35"}, {289, "0"}, {69, "6"},
           {7, "Head"}, {140, "0.6"}, {170, "5"}, {62, "256"}, {63, "0"},
           {7, "Data"}, {140, "0.45"}, {170, "9"}, {62, "1"}, {276, "-1"}, {286, "0"}, {66, "2"}})};
  for (const char* sample : {"2000/TS1.dxf", "example_2000.dxf"}) {
    std::ifstream in(std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / sample, std::ios::binary);
    if (in) files.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  for (const std::string& file : files) {
    TciDXFConverter conv;
    LoadDXF(conv, file);
    TciDXFEntity* styles = conv.Objects()->FindEntByName("TABLESTYLES");
    ASSERT_TRUE(styles);
    ASSERT_GT(styles->GetCount(), 0);
    const std::string xml = conv.SaveToXML();
    TciDXFConverter back;
    ASSERT_TRUE(back.LoadFromXML(xml, nullptr));
    for (int i = 0; i < styles->GetCount(); ++i) {
      auto* s = dynamic_cast<TciDXFAcadTableStyle*>(styles->GetEntity(i));
      ASSERT_TRUE(s);
      SCOPED_TRACE(s->GetName());
      TciDXFAcadTableStyle* t = FindTableStyle(&back, s->GetHandle());
      ASSERT_TRUE(t) << xml;
      ExpectSameStyle(*s, *t);
    }
  }
}

// A fourth cell style or a value that does not read stops the style's
// reading (it keeps what it read before).
TEST(DxfTableStyles, XmlOfAStyleWithTooManyCellStylesIsRefused) {
  TciDXFAcadTableStyle s;
  TciNode root;
  TciNode* node = s.ToXML(&root, 0);
  ASSERT_TRUE(node);
  TciDXFAcadTableStyle ok;
  EXPECT_EQ(ok.FromXML(node, nullptr), 0);
  node->AddChildNV("CellStyle", std::string())->AddAttribNV("Height", "2");
  TciDXFAcadTableStyle more;
  EXPECT_EQ(more.FromXML(node, nullptr), 1);
  TciNode bad;
  TciNode* b = s.ToXML(&bad, 0);
  b->AddAttribNV("HorzCellMargin", "wide");
  TciDXFAcadTableStyle worse;
  EXPECT_EQ(worse.FromXML(b, nullptr), 1);
}


// A cell style holds its text style counted: the text style, its table and
// the table style may go in any order (the address checker sees a freed
// style read or one never freed).
TEST(DxfTableStyles, CellTextStylesOutliveTheirTableInAnyOrder) {
  enum Order { kStylesFirst, kTableStyleFirst, kStyleDeletedDirectly, kDrawingOnly };
  for (Order order : {kStylesFirst, kTableStyleFirst, kStyleDeletedDirectly, kDrawingOnly}) {
    SCOPED_TRACE(int(order));
    auto conv = std::make_unique<TciDXFConverter>();
    LoadDXF(*conv, Dxf({{0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {3, "ACAD_TABLESTYLE"}, {350, "86"},
                        {0, "DICTIONARY"}, {5, "86"}, {330, "C"}, {3, "Plain"}, {350, "87"},
                        {0, "TABLESTYLE"}, {5, "87"}, {330, "86"}, {100, "AcDbTableStyle"},
                        {7, "Narrow"}, {7, "Narrow"}, {7, "Wide"}}));
    TciDXFAcadTableStyle* ts = FindTableStyle(conv.get(), 0x87);
    ASSERT_TRUE(ts);
    TciDXFStyle* narrow = ts->GetCellStyle(cttData).TextStyle.Get();
    ASSERT_TRUE(narrow);
    EXPECT_EQ(ts->GetCellStyle(cttTitle).TextStyle.Get(), narrow);
    EXPECT_EQ(narrow->NamedItem()->References, 3);  // its table and two cell styles
    TciDXFGroup* styles = conv->GetSection(csStyles);
    ASSERT_TRUE(styles);
    switch (order) {
      case kStylesFirst:
        styles->Clear(true);
        // Held by the cell styles only, no longer by a table.
        EXPECT_EQ(narrow->GetOwner(), nullptr);
        EXPECT_EQ(narrow->NamedItem()->References, 2);
        EXPECT_EQ(ts->GetCellStyle(cttData).TextStyle->GetName(), "NARROW");
        break;
      case kTableStyleFirst:
        ASSERT_TRUE(ts->GetOwner());
        ASSERT_TRUE(ts->GetOwner()->RemoveEntity(ts));
        delete ts;
        EXPECT_EQ(narrow->NamedItem()->References, 1);
        EXPECT_EQ(narrow->GetName(), "NARROW");
        break;
      case kStyleDeletedDirectly:
        ASSERT_TRUE(styles->RemoveEntity(narrow));
        delete narrow;
        EXPECT_EQ(ts->GetCellStyle(cttData).TextStyle.Get(), nullptr);
        EXPECT_EQ(ts->GetCellStyle(cttTitle).TextStyle.Get(), nullptr);
        ASSERT_TRUE(ts->GetCellStyle(cttHeader).TextStyle);
        EXPECT_EQ(ts->GetCellStyle(cttHeader).TextStyle->GetName(), "WIDE");
        break;
      case kDrawingOnly: break;
    }
    conv.reset();
  }
}

}  // namespace
}  // namespace cadlib
