// Table cells and fields of DWG files: the samples' tables and fields
// against those of their DXF twins, and small objects made bit by bit for
// what the samples do not hold (overrides, block cells, damaged counts).
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/dwg/ci_dwg_reader.h"
#include "cadlib/dwg/ci_dwg_table_cells.h"
#include "cadlib/dwg/ci_dwg_test_support.h"
#include "cadlib/model/ci_fields.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/base/ci_test_support.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {
namespace {

namespace fs = std::filesystem;
using dwgtest::CorpusDir;
using dwgtest::ReadAll;

std::vector<TciDXFAcadTable*> Tables(TciDXFConverter& conv) {
  std::vector<TciDXFAcadTable*> out;
  TciDXFSection* blocks = conv.Blocks();
  for (int b = 0; b < blocks->GetCount(); ++b) {
    TciDXFEntity* block = blocks->GetEntity(b);
    for (int i = 0; i < block->GetCount(); ++i)
      if (auto* t = dynamic_cast<TciDXFAcadTable*>(block->GetEntity(i))) out.push_back(t);
  }
  return out;
}

using citest::Upper;

void ExpectSameCell(const TciAcadTableCell& a, const TciAcadTableCell& b) {
  EXPECT_EQ(a.Text, b.Text);
  EXPECT_EQ(a.IsText, b.IsText);
  EXPECT_EQ(a.MergedValue, b.MergedValue);
  EXPECT_EQ(a.MergedWidth, b.MergedWidth);
  EXPECT_EQ(a.MergedHeight, b.MergedHeight);
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(a.AutoFit, b.AutoFit);
  EXPECT_EQ(a.OverrideFlag, b.OverrideFlag);
  EXPECT_EQ(a.VirtualEdge, b.VirtualEdge);
  EXPECT_EQ(a.Alignment, b.Alignment);
  EXPECT_EQ(Upper(a.TextStyle), Upper(b.TextStyle));  // (R13 files keep names in capitals)
  EXPECT_NEAR(a.TextHeight, b.TextHeight, 1e-12);
  EXPECT_EQ(a.TextColor.Color, b.TextColor.Color);
  EXPECT_EQ(a.FillColor.Color, b.FillColor.Color);
  EXPECT_EQ(a.BkColorOn, b.BkColorOn);
  EXPECT_EQ(a.Rotation, b.Rotation);
  EXPECT_EQ(a.FieldHandle, b.FieldHandle);
  EXPECT_EQ(a.BlockRecordHandle, b.BlockRecordHandle);
  for (std::size_t s = 0; s < a.Borders.size(); ++s) {
    EXPECT_EQ(a.Borders[s].Color.Color, b.Borders[s].Color.Color) << s;
    EXPECT_EQ(a.Borders[s].LineWeight, b.Borders[s].LineWeight) << s;
    EXPECT_EQ(a.Borders[s].Visible, b.Borders[s].Visible) << s;
  }
}

// Every cell of `x` against the same cell of `y` (the tables have the same
// rows and columns); counts the cells of `x` holding a text and the merged
// ones.
void ExpectSameCells(const TciDXFAcadTable& x, const TciDXFAcadTable& y, int& texts, int& merged) {
  ASSERT_EQ(x.GetNumRows(), y.GetNumRows());
  ASSERT_EQ(x.GetNumCols(), y.GetNumCols());
  for (int r = 0; r < x.GetNumRows(); ++r)
    for (int c = 0; c < x.GetNumCols(); ++c) {
      SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
      const TciAcadTableCell* p = x.FindCell(c, r);
      const TciAcadTableCell* q = y.FindCell(c, r);
      ASSERT_NE(p, nullptr);
      ASSERT_NE(q, nullptr);
      ExpectSameCell(*p, *q);
      texts += !p->Text.empty();
      merged += p->MergedWidth > 1 || p->MergedHeight > 1;
    }
}

// The samples with tables: a 2000 drawing beside its twin, and the R13
// example beside the 2000 DXF of the same drawing (its own DXF twin's
// writer turned the table into an insert).
TEST(DwgTables, CellsEqualThoseOfTheDxfTwin) {
  const std::pair<const char*, const char*> kPairs[] = {{"2000/TS1.dwg", "2000/TS1.dxf"},
                                                        {"example_r13.dwg", "example_2000.dxf"}};
  int compared = 0;
  for (const auto& [dwgName, dxfName] : kPairs) {
    const fs::path dwg = CorpusDir() / dwgName, dxf = CorpusDir() / dxfName;
    if (!fs::exists(dwg) || !fs::exists(dxf)) continue;
    SCOPED_TRACE(dwgName);
    TciDXFConverter a, b;
    LoadDWG(a, ReadAll(dwg));
    LoadDXF(b, ReadAll(dxf));
    const auto got = Tables(a), want = Tables(b);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(want.size(), 1u);
    const TciDXFAcadTable& x = *got[0];
    const TciDXFAcadTable& y = *want[0];
    EXPECT_EQ(x.GetHandle(), y.GetHandle());
    ASSERT_EQ(x.GetNumRows(), y.GetNumRows());
    ASSERT_EQ(x.GetNumCols(), y.GetNumCols());
    EXPECT_GT(x.GetNumRows() * x.GetNumCols(), 1);
    EXPECT_EQ(x.TableFlags, y.TableFlags);
    EXPECT_EQ(x.OverrideFlags, y.OverrideFlags);
    EXPECT_EQ(x.TableStyleHandle, y.TableStyleHandle);
    EXPECT_EQ(x.BlockRecordHandle, y.BlockRecordHandle);
    EXPECT_EQ(x.Direction.X, y.Direction.X);
    EXPECT_EQ(x.Direction.Y, y.Direction.Y);
    ASSERT_NE(x.GetBlock(), nullptr);
    // The file's own block (anonymous: its number differs between
    // releases).
    EXPECT_EQ(x.GetBlock()->GetName().substr(0, 2), "*T");
    EXPECT_EQ(y.GetBlock()->GetName().substr(0, 2), "*T");
    EXPECT_EQ(x.GetBlock()->GetCount(), y.GetBlock()->GetCount());
    // (The twins print sizes to 16 digits.)
    for (int r = 0; r < x.GetNumRows(); ++r) EXPECT_NEAR(x.GetRowHeight(r), y.GetRowHeight(r), 1e-12) << r;
    for (int c = 0; c < x.GetNumCols(); ++c) EXPECT_NEAR(x.GetColWidth(c), y.GetColWidth(c), 1e-12) << c;
    int texts = 0, merged = 0;
    ExpectSameCells(x, y, texts, merged);
    // Both samples hold texts and a title merged over the whole width.
    EXPECT_GT(texts, 0);
    EXPECT_EQ(merged, 1);
    EXPECT_EQ(x.FindCell(0, 0)->MergedWidth, x.GetNumCols());
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no DWG samples with tables";
}

// The same table written by later releases: their cells hold a value
// block of their own (whose groups must not reach the table or the cell).
TEST(DxfTables, CellsOfLaterReleasesEqualThoseOf2000) {
  const std::pair<const char*, const char*> kPairs[] = {
      {"example_2007.dxf", "example_2000.dxf"}, {"example_2010.dxf", "example_2000.dxf"},
      {"example_2013.dxf", "example_2000.dxf"}, {"example_2018.dxf", "example_2000.dxf"},
      {"2018/TS1.dxf", "2000/TS1.dxf"}};
  int compared = 0;
  for (const auto& [laterName, firstName] : kPairs) {
    const fs::path later = CorpusDir() / laterName, first = CorpusDir() / firstName;
    if (!fs::exists(later) || !fs::exists(first)) continue;
    SCOPED_TRACE(laterName);
    TciDXFConverter a, b;
    LoadDXF(a, ReadAll(later));
    LoadDXF(b, ReadAll(first));
    const auto got = Tables(a), want = Tables(b);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(want.size(), 1u);
    const TciDXFAcadTable& x = *got[0];
    const TciDXFAcadTable& y = *want[0];
    EXPECT_EQ(x.TableFlags, y.TableFlags);
    EXPECT_EQ(x.OverrideFlags, y.OverrideFlags);
    ASSERT_EQ(x.GetNumRows(), y.GetNumRows());
    ASSERT_EQ(x.GetNumCols(), y.GetNumCols());
    int texts = 0, merged = 0;
    ExpectSameCells(x, y, texts, merged);
    EXPECT_GT(texts, 0);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no DXF samples with tables";
}

std::vector<TciDXFAcadTableStyle*> TableStyles(TciDXFConverter& conv) {
  std::vector<TciDXFAcadTableStyle*> out;
  TciDXFEntity* styles = conv.Objects() ? conv.Objects()->FindEntByName("TABLESTYLES") : nullptr;
  for (int i = 0; styles && i < styles->GetCount(); ++i)
    if (auto* s = dynamic_cast<TciDXFAcadTableStyle*>(styles->GetEntity(i))) out.push_back(s);
  return out;
}

// The table styles of the samples against their twins': every value, the
// cell styles' text styles by name; the table finds its style by handle.
TEST(DwgTableStyles, StylesEqualThoseOfTheDxfTwin) {
  const std::pair<const char*, const char*> kPairs[] = {{"2000/TS1.dwg", "2000/TS1.dxf"},
                                                        {"example_r13.dwg", "example_2000.dxf"}};
  int compared = 0;
  for (const auto& [dwgName, dxfName] : kPairs) {
    const fs::path dwg = CorpusDir() / dwgName, dxf = CorpusDir() / dxfName;
    if (!fs::exists(dwg) || !fs::exists(dxf)) continue;
    SCOPED_TRACE(dwgName);
    TciDXFConverter a, b;
    LoadDWG(a, ReadAll(dwg));
    LoadDXF(b, ReadAll(dxf));
    const auto got = TableStyles(a), want = TableStyles(b);
    ASSERT_EQ(got.size(), want.size());
    ASSERT_FALSE(want.empty());
    for (std::size_t k = 0; k < got.size(); ++k) {
      const TciDXFAcadTableStyle& x = *got[k];
      const TciDXFAcadTableStyle& y = *want[k];
      EXPECT_EQ(x.GetHandle(), y.GetHandle());
      // (R13 files keep names in capitals.)
      EXPECT_EQ(Upper(x.GetName()), Upper(y.GetName()));
      EXPECT_EQ(x.Description, y.Description);
      EXPECT_EQ(x.Flags, y.Flags);
      EXPECT_EQ(x.FlowDirection, y.FlowDirection);
      EXPECT_NEAR(x.HorzCellMargin, y.HorzCellMargin, 1e-12);
      EXPECT_NEAR(x.VertCellMargin, y.VertCellMargin, 1e-12);
      EXPECT_EQ(x.TitleSuppressed, y.TitleSuppressed);
      EXPECT_EQ(x.HeaderSuppressed, y.HeaderSuppressed);
      for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const TciAcadTableCellStyle& p = x.GetCellStyle(t);
        const TciAcadTableCellStyle& q = y.GetCellStyle(t);
        ASSERT_NE(p.TextStyle.Get(), nullptr);
        ASSERT_NE(q.TextStyle.Get(), nullptr);
        EXPECT_EQ(Upper(p.TextStyle->GetName()), Upper(q.TextStyle->GetName()));
        EXPECT_NEAR(p.TextHeight, q.TextHeight, 1e-12);
        EXPECT_EQ(p.CellAlignment, q.CellAlignment);
        EXPECT_EQ(p.TextColor.Color, q.TextColor.Color);
        EXPECT_EQ(p.FillColor.Color, q.FillColor.Color);
        EXPECT_EQ(p.BkColorOn, q.BkColorOn);
        for (std::size_t e = 0; e < p.Borders.size(); ++e) {
          EXPECT_EQ(p.Borders[e].Color.Color, q.Borders[e].Color.Color) << e;
          EXPECT_EQ(p.Borders[e].LineWeight, q.Borders[e].LineWeight) << e;
          EXPECT_EQ(p.Borders[e].Visible, q.Borders[e].Visible) << e;
        }
      }
    }
    // The table's look comes from a style found in both drawings.
    for (TciDXFAcadTable* t : Tables(a)) {
      TciDXFAcadTableStyle* s = FindTableStyle(&a, t->TableStyleHandle);
      ASSERT_NE(s, nullptr);
      ASSERT_NE(FindTableStyle(&b, t->TableStyleHandle), nullptr);
      EXPECT_EQ(Upper(s->GetName()), Upper(FindTableStyle(&b, t->TableStyleHandle)->GetName()));
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no DWG samples with table styles";
}

void ExpectSameData(const TciCADExtendedData& a, const TciCADExtendedData& b) {
  ASSERT_EQ(a.GetDataCount(), b.GetDataCount());
  for (int i = 0; i < a.GetDataCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(a.GetDataCode(i), b.GetDataCode(i));
    EXPECT_EQ(a.GetGroupCode(i), b.GetGroupCode(i));
    ASSERT_EQ(a.GetDataType(i), b.GetDataType(i));
    switch (a.GetDataType(i)) {
      case edtString: EXPECT_EQ(a.GetDataString(i), b.GetDataString(i)); break;
      case edtInt: EXPECT_EQ(a.GetDataInt(i), b.GetDataInt(i)); break;
      case edtDouble: EXPECT_EQ(a.GetDataDouble(i), b.GetDataDouble(i)); break;
      case edtInt64: EXPECT_EQ(a.GetDataInt64(i), b.GetDataInt64(i)); break;
      default: break;
    }
  }
}

TEST(DwgFields, FieldsEqualThoseOfTheDxfTwin) {
  const fs::path dwg = CorpusDir() / "2000" / "TS1.dwg", dxf = CorpusDir() / "2000" / "TS1.dxf";
  if (!fs::exists(dwg) || !fs::exists(dxf)) GTEST_SKIP() << "no DWG sample with fields";
  TciDXFConverter a, b;
  LoadDWG(a, ReadAll(dwg));
  LoadDXF(b, ReadAll(dxf));
  TciDXFFieldList* x = FindFieldList(&a);
  TciDXFFieldList* y = FindFieldList(&b);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  ASSERT_EQ(x->GetCount(), y->GetCount());
  ASSERT_EQ(x->GetCount(), 4);
  int withChildren = 0;
  for (int i = 0; i < x->GetCount(); ++i) {
    auto* f = dynamic_cast<TciDXFField*>(x->GetEntity(i));
    auto* g = dynamic_cast<TciDXFField*>(y->GetEntity(i));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(g, nullptr);
    SCOPED_TRACE(g->FieldCode);
    EXPECT_EQ(f->GetHandle(), g->GetHandle());
    EXPECT_EQ(f->EvaluatorId, g->EvaluatorId);
    EXPECT_EQ(f->FieldCode, g->FieldCode);
    EXPECT_EQ(f->Format, g->Format);
    EXPECT_EQ(f->Expression, g->Expression);
    EXPECT_EQ(f->FormatFlag, g->FormatFlag);
    EXPECT_EQ(f->ObjectIds, g->ObjectIds);
    EXPECT_EQ(f->ChildHandles, g->ChildHandles);
    ASSERT_EQ(f->Children.size(), g->Children.size());
    for (std::size_t k = 0; k < f->Children.size(); ++k)
      EXPECT_EQ(f->Children[k]->GetHandle(), g->Children[k]->GetHandle());
    withChildren += !f->Children.empty();
    ExpectSameData(f->CachedValue, g->CachedValue);
    ExpectSameData(f->FieldData, g->FieldData);
    // The text a cell with this field would show.
    std::string p, q;
    EXPECT_EQ(FieldDisplayText(*f, p), FieldDisplayText(*g, q));
    EXPECT_EQ(p, q);
  }
  EXPECT_EQ(withChildren, 2);
}

// A binary DXF file whose ENTITIES section holds the table handed on as
// an ACAD_TABLE (handle 100); the caller adds what follows the section.
TDxfGroups TableFile(const TDwgTable& t, const std::function<std::string(uint64_t)>& styleName) {
  TDxfGroups g;
  g.buf.assign("AutoCAD Binary DXF\r\n\x1A\0", 22);
  g.Str(0, "SECTION");
  g.Str(2, "ENTITIES");
  g.Str(0, "ACAD_TABLE");
  g.Handle(5, 0x100);
  g.Str(8, "0");
  g.Point(10, {0, 0, 0});
  EmitDwgTable(g, t, styleName);
  g.Str(0, "ENDSEC");
  return g;
}

struct TReader {
  std::string bytes;
  TdwgBits b;
  explicit TReader(const dwgtest::TBitWriter& w) : bytes(w.Bytes()) {
    b = TdwgBits(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  TDwgText Text() {
    return [this] { return b.TV(); };
  }
};

// The head of a table of two columns (3.5 and 4.5 wide) and one row
// (1.25 high), its direction along X.
void TableHead(dwgtest::TBitWriter& w) {
  w.BS(22);
  w.P3BD(1, 0, 0);
  w.BL(2);  // columns
  w.BL(1);  // rows
  w.BD(3.5);
  w.BD(4.5);
  w.BD(1.25);
}

void CellHead(dwgtest::TBitWriter& w, int type, int mergedWidth) {
  w.BS(type);
  w.RC(0);      // edge flags
  w.B(false);   // merged
  w.B(false);   // autofit
  w.BL(mergedWidth);
  w.BL(1);
  w.BD(0);      // rotation
}

// A 2004 table of one row: a text cell with overrides of alignment,
// colours, height, text style and its top and left borders, and a block
// cell with one attribute definition; then margins of the table's own.
TEST(DwgTables, CellOverridesAndBlockCellsAreRead) {
  dwgtest::TBitWriter w;
  TableHead(w);
  CellHead(w, 1, 2);
  w.TV("Title");
  w.B(true);
  const int32_t flags = 0x01 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x400 | 0x4000 | 0x200 | 0x20000;
  w.BL(flags);
  w.RC(0);
  w.BS(5);  // middle centre
  auto cmc = [&w](int index) {
    w.BS(0);
    w.BL(int32_t(0xC3000000u | uint32_t(index)));
    w.RC(0);
  };
  cmc(3);    // fill
  cmc(1);    // text
  w.BD(0.7);
  cmc(4);    // top colour
  w.BS(50);  // top weight
  w.BS(0);   // top hidden
  cmc(6);    // left colour
  w.BS(1);   // left visible
  CellHead(w, 2, 1);
  w.BD(2.0);
  w.B(true);
  w.BS(1);
  w.BS(0);
  w.TV("tag value");
  w.B(false);
  w.B(true);
  w.BL(0x08 | 0x10);
  w.BD(0.06);
  w.BD(0.09);
  w.B(false);
  w.B(false);
  w.B(false);
  TReader r(w);
  TDwgTable t;
  ReadDwgTableData(r.b, r.Text(), acR2004, t);
  dwgtest::TBitWriter hw;
  hw.H(5, 0x87);  // style
  hw.H(5, 0x70);  // the text cell's field
  hw.H(5, 0x44);  // its text style
  hw.H(5, 0x60);  // the block cell's block
  hw.H(5, 0x61);  // its attribute definition
  TReader hr(hw);
  ReadDwgTableHandles(hr.b, 0x100, acR2004, t);

  ASSERT_EQ(t.Rows, 1);
  ASSERT_EQ(t.Cols, 2);
  ASSERT_EQ(t.Cells.size(), 2u);
  EXPECT_EQ(t.ColWidths, (std::vector<double>{3.5, 4.5}));
  EXPECT_EQ(t.Style, 0x87u);
  const TDwgTableCell& a = t.Cells[0];
  EXPECT_EQ(a.Text, "Title");
  EXPECT_EQ(a.MergedWidth, 2);
  EXPECT_EQ(a.Alignment, 5);
  EXPECT_EQ(a.FillColor, 3);
  EXPECT_EQ(a.TextColor, 1);
  EXPECT_EQ(a.TextHeight, 0.7);
  EXPECT_EQ(a.TextStyle, 0x44u);
  EXPECT_EQ(a.Field, 0x70u);
  EXPECT_EQ(a.BorderColor[5], 4);
  EXPECT_EQ(a.BorderWeight[5], 50);
  EXPECT_EQ(a.BorderVisible[5], 0);
  EXPECT_EQ(a.BorderColor[4], 6);
  EXPECT_EQ(a.BorderVisible[4], 1);
  const TDwgTableCell& k = t.Cells[1];
  EXPECT_EQ(k.Type, 2);
  EXPECT_EQ(k.BlockScale, 2.0);
  EXPECT_EQ(k.Block, 0x60u);
  ASSERT_EQ(k.Attdefs.size(), 1u);
  EXPECT_EQ(k.Attdefs[0], 0x61u);
  EXPECT_EQ(k.AttdefTexts[0], "tag value");
  EXPECT_EQ(t.HorzMargin, 0.06);
  EXPECT_EQ(t.VertMargin, 0.09);

  // Handed on as DXF groups, the model gets what a DXF table gives.
  TDxfGroups g = TableFile(t, [](uint64_t h) { return h == 0x44 ? std::string("NOTES") : std::string(); });
  g.Str(0, "EOF");
  TciDXFConverter conv;
  LoadDXF(conv, g.buf);
  const auto tables = Tables(conv);
  ASSERT_EQ(tables.size(), 1u);
  TciDXFAcadTable& m = *tables[0];
  EXPECT_EQ(m.GetNumCols(), 2);
  EXPECT_EQ(m.HorzCellMargin, 0.06);
  const TciAcadTableCell* x = m.FindCell(0, 0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->Text, "Title");
  EXPECT_EQ(x->MergedWidth, 2);
  EXPECT_EQ(x->Alignment, 5);
  EXPECT_EQ(x->TextStyle, "NOTES");
  EXPECT_EQ(x->FieldHandle, 0x70u);
  EXPECT_EQ(x->TextColor.Color, 1u);
  EXPECT_EQ(x->FillColor.Color, 3u);
  EXPECT_EQ(x->Borders[5].LineWeight, 0.5);
  EXPECT_FALSE(x->Borders[5].Visible);
  EXPECT_EQ(x->Borders[4].Color.Color, 6u);
  const TciAcadTableCell* y = m.FindCell(1, 0);
  ASSERT_NE(y, nullptr);
  EXPECT_FALSE(y->IsText);
  EXPECT_EQ(y->BlockRecordHandle, 0x60u);
  EXPECT_EQ(y->AttdefValue, "tag value");
  // Without a block of its own, the table gets a generated one.
  ASSERT_NE(m.GetBlock(), nullptr);
  EXPECT_GT(m.GetBlock()->GetCount(), 0);
}

// Before 2004 a cell's colour is a number as a table style's is: 0 is
// followed by the full record, a number past 4095 is a flags word followed
// by what it announces. Read as a plain number, the rest of the cell and
// the cells after it would come out of step.
TEST(DwgTables, CellColoursOfEarlierReleasesTakeTheirRecords) {
  dwgtest::TBitWriter w;
  TableHead(w);
  CellHead(w, 1, 1);
  w.TV("A");
  w.B(true);
  w.BL(0x04 | 0x08 | 0x20 | 0x40 | 0x200);  // fill, text, height, top and left colour
  w.RC(0);
  w.BS(0), w.BL(int32_t(0xC1000000u)), w.RC(0);                 // fill: by block
  w.BS(0), w.BL(int32_t(0xC2FF0000u)), w.RC(0);                 // text: a true red
  w.BD(0.7);
  w.BS(0x8000 | 5), w.BL(int32_t(0x00FF0000u));                 // top: flags, a true blue, index 5
  w.BS(0x2000 | 3), w.BL(0x7F);                                 // left: flags, a transparency, index 3
  CellHead(w, 1, 1);
  w.TV("B");
  w.B(true);
  w.BL(0x08);
  w.RC(0);
  w.BS(6);  // text: a plain index
  for (int i = 0; i < 4; ++i) w.B(false);
  TReader r(w);
  TDwgTable t;
  ReadDwgTableData(r.b, r.Text(), acR2000, t);
  ASSERT_EQ(t.Cells.size(), 2u);
  const TDwgTableCell& a = t.Cells[0];
  EXPECT_EQ(a.FillColor, 0);
  EXPECT_EQ(a.TextColor, 1);
  EXPECT_EQ(a.TextHeight, 0.7);
  EXPECT_EQ(a.BorderColor[5], 5);
  EXPECT_EQ(a.BorderColor[4], 3);
  EXPECT_EQ(t.Cells[1].Text, "B");
  EXPECT_EQ(t.Cells[1].TextColor, 6);
}

// A cell whose field's child holds a cached value shows that value in the
// generated block.
TEST(DwgFields, ACellWithAFieldShowsTheCachedValue) {
  TDwgTable t;
  t.Rows = t.Cols = 1;
  t.RowHeights = {1};
  t.ColWidths = {4};
  t.Cells.resize(1);
  t.Cells[0].Text = "stale";
  t.Cells[0].Field = 0x50;
  TDwgField outer, inner;
  outer.Evaluator = "_text";
  outer.Code = "%<\\_FldIdx 0>%";
  outer.Children = {0x51};
  inner.Owner = 0x50;
  inner.Evaluator = "AcVar";
  inner.Code = "\\AcVar Filename";
  inner.Value.Type = 4;
  inner.Value.Text = "plan.dwg";
  inner.ValueText = "plan.dwg";
  TDxfGroups g = TableFile(t, [](uint64_t) { return std::string(); });
  g.Str(0, "SECTION");
  g.Str(2, "OBJECTS");
  EmitDwgField(g, 0x50, outer);
  EmitDwgField(g, 0x51, inner);
  g.Str(0, "ENDSEC");
  g.Str(0, "EOF");
  TciDXFConverter conv;
  LoadDXF(conv, g.buf);
  TciDXFFieldList* list = FindFieldList(&conv);
  ASSERT_NE(list, nullptr);
  TciDXFField* f = list->FindField(0x50);
  ASSERT_NE(f, nullptr);
  std::string shown;
  ASSERT_TRUE(FieldDisplayText(*f, shown));
  EXPECT_EQ(shown, "plan.dwg");
  const auto tables = Tables(conv);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_NE(tables[0]->GetBlock(), nullptr);
  bool found = false;
  for (int i = 0; i < tables[0]->GetBlock()->GetCount(); ++i)
    if (auto* m = dynamic_cast<TciDXFMText*>(tables[0]->GetBlock()->GetEntity(i))) found |= m->Text == "plan.dwg";
  EXPECT_TRUE(found);
}

// A style made bit by bit in the 2000 and the 2007 layouts, handed on and
// read back into the drawing: the colour forms (index, full record, none,
// a flags word with a true colour), signed and plain border weights, the
// text styles by handle. A 2010 style keeps the defaults.
TEST(DwgTableStyles, StyleMadeBitByBitReachesTheDrawing) {
  const int kDataTypes[3] = {512, 4, 2};  // general, text, real
  for (TciDWGVersion v : {acR2000, acR2007, acR2010}) {
    SCOPED_TRACE(int(v));
    dwgtest::TBitWriter w;
    auto color = [&w, v](int index, uint32_t record) {
      if (v >= acR2004) {
        w.BS(index);
        w.BL(int32_t(record));
        w.RC(0);
      } else if (index == 0) {
        w.BS(0);
        w.BL(int32_t(record));
        w.RC(0);
      } else {
        w.BS(index);
        if (index & 0x8000) w.BL(0x102030);  // the true colour of a flags word
      }
    };
    TDwgTableStyle s;
    if (v < acR2010) {
      w.TV("Mine");
      w.BS(1);     // flow upward
      w.BS(0);     // flags
      w.BD(0.25);  // margins
      w.BD(0.5);
      w.B(true);   // title suppressed
      w.B(false);
      for (int cell = 0; cell < 3; ++cell) {
        w.BD(1.0 + cell);
        w.BS(4 + cell);
        color(3, 0xC3000003u);                                    // text colour
        if (v < acR2004) color(0, 0xC8000000u);                  // fill: none
        else color(5, 0xC3000005u);
        w.B(cell == 1);
        for (int e = 0; e < 6; ++e) {
          w.BS(e == 0 ? 0x8001 : 25);
          w.B(e != 2);
          if (v < acR2004 && e == 1) color(0x8000 | 6, 0);       // flags word, true colour
          else if (v < acR2004 && e == 3) color(0, 0xC1000000u); // by block
          else color(e + 1, 0xC3000000u | uint32_t(e + 1));
        }
        if (v == acR2007) w.BS(kDataTypes[cell]), w.BS(cell);
      }
      w.BS(0x1234);  // what follows is not read
      TReader r(w);
      ReadDwgTableStyle(r.b, r.Text(), v, s);
      EXPECT_EQ(r.b.BS(), 0x1234);
      dwgtest::TBitWriter hw;
      for (int cell = 0; cell < 3; ++cell) hw.H(5, cell == 2 ? 0x45 : 0x44);
      TReader hr(hw);
      ReadDwgTableStyleHandles(hr.b, 0x30, s);
    }
    s.Owner = 0x20;
    TDxfGroups g;
    g.buf.assign("AutoCAD Binary DXF\r\n\x1A\0", 22);
    g.Str(0, "SECTION");
    g.Str(2, "TABLES");
    g.Str(0, "TABLE");
    g.Str(2, "STYLE");
    for (const auto& [h, name] : {std::pair<uint64_t, const char*>{0x44, "Narrow"}, {0x45, "Wide"}}) {
      g.Str(0, "STYLE");
      g.Handle(5, h);
      g.Str(2, name);
      g.I16(70, 0);
      g.Real(40, 0);
      g.Real(41, 1);
      g.Str(3, "txt");
    }
    g.Str(0, "ENDTAB");
    g.Str(0, "ENDSEC");
    g.Str(0, "SECTION");
    g.Str(2, "OBJECTS");
    g.Str(0, "DICTIONARY");
    g.Handle(5, 0xC);
    g.Str(3, "ACAD_TABLESTYLE");
    g.Handle(350, 0x20);
    g.Str(0, "DICTIONARY");
    g.Handle(5, 0x20);
    g.Handle(330, 0xC);
    g.Str(3, "Mine");
    g.Handle(350, 0x30);
    EmitDwgTableStyle(g, 0x30, s, [](uint64_t h) { return std::string(h == 0x44 ? "Narrow" : "Wide"); });
    g.Str(0, "ENDSEC");
    g.Str(0, "EOF");
    TciDXFConverter conv;
    LoadDXF(conv, g.buf);
    TciDXFAcadTableStyle* st = FindTableStyle(&conv, 0x30);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->GetName(), "Mine");
    if (v >= acR2010) {
      const TciDXFAcadTableStyle defaults;
      EXPECT_EQ(st->HorzCellMargin, defaults.HorzCellMargin);
      EXPECT_EQ(st->TitleSuppressed, defaults.TitleSuppressed);
      EXPECT_EQ(st->GetCellStyle(cttTitle).TextHeight, defaults.GetCellStyle(cttTitle).TextHeight);
      EXPECT_EQ(st->GetCellStyle(cttTitle).Borders[0].LineWeight, -2);
      continue;
    }
    EXPECT_EQ(st->Description, "Mine");
    EXPECT_EQ(st->FlowDirection, 1);
    EXPECT_EQ(st->HorzCellMargin, 0.25);
    EXPECT_EQ(st->VertCellMargin, 0.5);
    EXPECT_TRUE(st->TitleSuppressed);
    EXPECT_FALSE(st->HeaderSuppressed);
    for (int cell = 0; cell < 3; ++cell) {
      SCOPED_TRACE(cell);
      const TciAcadTableCellStyle& c = st->GetCellStyle(cell);
      ASSERT_NE(c.TextStyle.Get(), nullptr);
      EXPECT_EQ(c.TextStyle->GetName(), cell == 2 ? "Wide" : "Narrow");
      EXPECT_EQ(c.TextHeight, 1.0 + cell);
      EXPECT_EQ(c.CellAlignment, 4 + cell);
      EXPECT_EQ(c.TextColor.Color, 3u);
      EXPECT_EQ(c.FillColor.Color, v < acR2004 ? 7u : 5u);
      EXPECT_EQ(c.BkColorOn, cell == 1);
      EXPECT_EQ(c.Borders[0].LineWeight, -32767);
      for (int e = 1; e < 6; ++e) EXPECT_EQ(c.Borders[std::size_t(e)].LineWeight, 0.25) << e;
      for (int e = 0; e < 6; ++e) EXPECT_EQ(c.Borders[std::size_t(e)].Visible, e != 2) << e;
      EXPECT_EQ(c.Borders[0].Color.Color, 1u);
      EXPECT_EQ(c.Borders[1].Color.Color, v < acR2004 ? 6u : 2u);
      EXPECT_EQ(c.Borders[3].Color.Color, v < acR2004 ? 0u : 4u);
      EXPECT_EQ(c.DataType, v == acR2007 ? kDataTypes[cell] : 0);
      EXPECT_EQ(c.UnitType, v == acR2007 ? cell : 0);
    }
  }
}

// Counts the data cannot hold fail before anything is allocated.
TEST(DwgTables, CountsBeyondTheDataFail) {
  struct TCase {
    const char* what;
    int32_t cols, rows;
  };
  const TCase kCases[] = {{"huge grid", 0x40000000, 0x40000000}, {"negative rows", 2, -1}, {"more cells than bits", 100, 100}};
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.what);
    dwgtest::TBitWriter w;
    w.BS(0);
    w.P3BD(1, 0, 0);
    w.BL(c.cols);
    w.BL(c.rows);
    for (int i = 0; i < 40; ++i) w.BD(1);
    TReader r(w);
    TDwgTable t;
    EXPECT_THROW(ReadDwgTableData(r.b, r.Text(), acR2000, t), EdwgError);
    EXPECT_TRUE(t.Cells.empty());
  }
  // A block cell announcing more attribute definitions than bits.
  dwgtest::TBitWriter w;
  w.BS(0);
  w.P3BD(1, 0, 0);
  w.BL(1);
  w.BL(1);
  w.BD(1);
  w.BD(1);
  CellHead(w, 2, 1);
  w.BD(1);
  w.B(true);
  w.BS(30000);
  TReader r(w);
  TDwgTable t;
  EXPECT_THROW(ReadDwgTableData(r.b, r.Text(), acR2000, t), EdwgError);
  // A field whose children the handle stream cannot hold.
  dwgtest::TBitWriter f;
  f.TV("_text");
  f.TV("%<\\_FldIdx 0>%");
  f.BL(1000000);
  f.BL(0);
  TReader fr(f);
  TDwgField field;
  EXPECT_THROW(ReadDwgField(fr.b, fr.Text(), acR2000, 64, field), EdwgError);
  EXPECT_TRUE(field.Children.empty());
}

// The kind (90) and unit (94) of each cell value of the first ACAD_TABLE
// of a DXF file, in the file's order (row by row).
std::vector<std::pair<int, int>> CellValueKinds(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::pair<int, int>> out;
  std::string code, value;
  int inTable = 0;  // 0 before, 1 in, 2 after
  bool inValue = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::stoi(code);
    if (c == 0) inTable = inTable == 0 && value == "ACAD_TABLE" ? 1 : inTable == 1 ? 2 : inTable;
    if (inTable != 1) continue;
    if (c == 301 && value == "CELL_VALUE") inValue = true, out.emplace_back(0, 0);
    else if (inValue && c == 90) out.back().first = std::stoi(value);
    else if (inValue && c == 94) out.back().second = std::stoi(value);
    else if (c == 304) inValue = false;
  }
  return out;
}

// Cells of 2007 and later hold a value whose kind and unit become the
// cell's; an empty value (kind 0) leaves them to the table style, whose
// cell styles give "general" (512) in these samples. 2000 files give
// neither.
TEST(DxfTables, CellValuesGiveTheirDataType) {
  int compared = 0;
  for (const char* name : {"example_2007.dxf", "example_2018.dxf", "2018/TS1.dxf", "example_2000.dxf"}) {
    const fs::path file = CorpusDir() / name;
    if (!fs::exists(file)) continue;
    SCOPED_TRACE(name);
    const auto kinds = CellValueKinds(file);
    TciDXFConverter conv;
    LoadDXF(conv, ReadAll(file));
    const auto tables = Tables(conv);
    ASSERT_EQ(tables.size(), 1u);
    const TciDXFAcadTable& t = *tables[0];
    ASSERT_NE(t.GetStyle(), nullptr);
    const bool values = !kinds.empty();
    if (values) {
      ASSERT_EQ(kinds.size(), std::size_t(t.GetNumRows() * t.GetNumCols()));
    }
    int own = 0;
    for (int r = 0; r < t.GetNumRows(); ++r)
      for (int c = 0; c < t.GetNumCols(); ++c) {
        SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
        const auto [kind, unit] = values ? kinds[std::size_t(r * t.GetNumCols() + c)] : std::pair{0, 0};
        own += kind != 0;
        EXPECT_EQ(t.GetCellDataType(c, r), kind != 0 ? kind : values ? 512 : 0);
        EXPECT_EQ(t.GetCellUnitType(c, r), unit);
        EXPECT_EQ((t.FindCell(c, r)->PropInit & cpDataType) != 0, kind != 0);
      }
    EXPECT_EQ(own > 0, values);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no DXF samples with tables";
}

// A 2007 cell's value: its kind and unit reach the cell through the DXF
// groups the table is handed on as.
TEST(DwgTables, CellValuesOf2007GiveTheirDataType) {
  dwgtest::TBitWriter w;
  TableHead(w);
  auto value = [&w](int type, const char* shown) {
    w.B(false);   // no overrides
    w.BL(0);      // the cell's value flags
    w.BL(0);      // the value's flags
    w.BL(type);
    if (type == 2) w.BD(1.5);
    else w.TV(shown);
    w.BL(type == 2 ? 1 : 0);  // unit: distance, none
    w.TV("");                 // format
    w.TV(shown);
  };
  CellHead(w, 1, 1);
  value(2, "1.50");
  CellHead(w, 1, 1);
  value(4, "word");
  for (int i = 0; i < 4; ++i) w.B(false);
  TReader r(w);
  TDwgTable t;
  ReadDwgTableData(r.b, r.Text(), acR2007, t);
  ASSERT_EQ(t.Cells.size(), 2u);
  EXPECT_EQ(t.Cells[0].DataType, 2);
  EXPECT_EQ(t.Cells[0].UnitType, 1);
  TDxfGroups g = TableFile(t, [](uint64_t) { return std::string(); });
  g.Str(0, "EOF");
  TciDXFConverter conv;
  LoadDXF(conv, g.buf);
  const auto tables = Tables(conv);
  ASSERT_EQ(tables.size(), 1u);
  const TciAcadTableCell* a = tables[0]->FindCell(0, 0);
  const TciAcadTableCell* b = tables[0]->FindCell(1, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Text, "1.50");
  EXPECT_EQ(a->DataType, 2);
  EXPECT_EQ(a->UnitType, 1);
  EXPECT_EQ(b->Text, "word");
  EXPECT_EQ(b->DataType, 4);
  EXPECT_EQ(b->UnitType, 0);
  EXPECT_EQ(tables[0]->TableFlags, 22);  // the value's groups stay in the value
}

}  // namespace
}  // namespace cadlib
