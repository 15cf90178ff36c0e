#include "cadlib/model/ci_table_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cadlib/base/ci_test_support.h"
#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/model/ci_texts.h"

namespace cadlib {
namespace {

// A table of two columns (widths 4 and 6) and two rows (heights 1 and 2)
// in model space.
struct TTable {
  TciDXFConverter conv;
  TciDXFAcadTable* t = new TciDXFAcadTable;
  TTable(int cols = 2, int rows = 2) {
    t->SetConverter(&conv);
    t->SetNumCols(cols);
    t->SetNumRows(rows);
    for (int c = 0; c < cols; ++c) t->SetColWidth(c, c == 0 ? 4 : 6);
    for (int r = 0; r < rows; ++r) t->SetRowHeight(r, r == 0 ? 1 : 2);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) t->GetCell(c, r);
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(t);
  }
  std::vector<TciDXFLine*> Lines(bool level) {
    std::vector<TciDXFLine*> out;
    TciDXFBlock* b = t->GetBlock();
    for (int i = 0; b && i < b->GetCount(); ++i)
      if (auto* l = dynamic_cast<TciDXFLine*>(b->GetEntity(i)); l && l->ClassType() == TciDXFLine::StaticClass())
        if ((std::fabs(l->Point.Y - l->Point1.Y) < 1e-12) == level) out.push_back(l);
    return out;
  }
};

// A cell asked for outside the grid is the nearest cell of the grid, so
// a reader that writes past the last column or row changes the last cell.
TEST(TableEntities, CellsAskedForOutsideTheGridAreTheNearestCell) {
  TTable tb(3, 3);
  tb.t->GetCell(2, 0)->Text = "top right";
  tb.t->GetCell(0, 2)->Text = "bottom left";
  EXPECT_EQ(tb.t->GetCell(5, 0)->Text, "top right");
  EXPECT_EQ(tb.t->GetCell(-1, 9)->Text, "bottom left");
  EXPECT_EQ(tb.t->GetCell(5, 0), tb.t->GetCell(2, 0));
  EXPECT_EQ(tb.t->CellCount(), 9);  // no cell made outside
  EXPECT_EQ(tb.t->FindCell(5, 0), nullptr);
  TciDXFAcadTable empty;
  empty.SetNumCols(2);
  EXPECT_EQ(empty.GetCell(0, 0), nullptr);  // no rows
  EXPECT_EQ(empty.CellCount(), 0);
}

// Rows past the heights a file gives are as high as the last one; a
// table that gives no widths has columns of ten default row heights (the
// drawing's text size and 0.12), so its block is no grid of lines on top
// of each other.
TEST(TableEntities, SizesPastThoseGivenAndTheBlockTheyMake) {
  const char* text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$TEXTSIZE\n40\n0.38\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nACAD_TABLE\n8\n0\n10\n0\n20\n0\n30\n0\n100\nAcDbTable\n"
      "91\n3\n92\n2\n141\n1.5\n171\n1\n171\n1\n0\nENDSEC\n0\nEOF\n";
  TciDXFConverter conv;
  LoadDXF(conv, text);
  TciDXFAcadTable* t = nullptr;
  TciDXFBlock* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount() && !t; ++i) t = dynamic_cast<TciDXFAcadTable*>(model->GetEntity(i));
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->GetRowHeight(0), 1.5);
  EXPECT_DOUBLE_EQ(t->GetRowHeight(2), 1.5);
  EXPECT_EQ(t->GetRowHeight(-1), 0);
  EXPECT_DOUBLE_EQ(t->GetColWidth(1), 5);
  ASSERT_NE(t->GetBlock(), nullptr);
  double left = 1e9, right = -1e9, top = -1e9, bottom = 1e9;
  for (int i = 0; i < t->GetBlock()->GetCount(); ++i)
    if (auto* l = dynamic_cast<TciDXFLine*>(t->GetBlock()->GetEntity(i)))
      for (const TFPoint& p : {l->Point, l->Point1}) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::max(top, p.Y);
        bottom = std::min(bottom, p.Y);
      }
  EXPECT_DOUBLE_EQ(left, 0);
  EXPECT_DOUBLE_EQ(right, 10);
  EXPECT_DOUBLE_EQ(top, 0);
  EXPECT_DOUBLE_EQ(bottom, -4.5);

  // Without a drawing: the library's text size 0.18; a height stored past
  // the end leaves the rows between as they were.
  TciDXFAcadTable bare;
  bare.SetNumRows(4);
  bare.SetNumCols(1);
  EXPECT_NEAR(bare.GetRowHeight(3), 0.30, 1e-12);
  EXPECT_NEAR(bare.GetColWidth(0), 3.0, 1e-12);
  bare.SetRowHeight(2, 7);
  EXPECT_NEAR(bare.GetRowHeight(0), 0.30, 1e-12);
  EXPECT_NEAR(bare.GetRowHeight(1), 0.30, 1e-12);
  EXPECT_EQ(bare.GetRowHeight(3), 7);
}

TEST(TableBlocks, EqualBordersRunTheWholeTableAndMergedCellsBreakTheirLine) {
  {
    TTable tb;
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    EXPECT_TRUE(IsTableBlockInternal(tb.t));
    auto level = tb.Lines(true), upright = tb.Lines(false);
    ASSERT_EQ(level.size(), 3u);
    ASSERT_EQ(upright.size(), 3u);
    const double ys[] = {0, -1, -3}, xs[] = {0, 4, 10};
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(level[std::size_t(i)]->Point.Y, ys[i]);
      EXPECT_DOUBLE_EQ(std::fabs(level[std::size_t(i)]->Point1.X - level[std::size_t(i)]->Point.X), 10);
      EXPECT_DOUBLE_EQ(upright[std::size_t(i)]->Point.X, xs[i]);
      EXPECT_DOUBLE_EQ(std::fabs(upright[std::size_t(i)]->Point1.Y - upright[std::size_t(i)]->Point.Y), 3);
    }
  }
  {
    // The first row's two cells merged: the inner upright line keeps only
    // its part beside the second row; the line under the first row stays.
    TTable tb;
    tb.t->GetCell(0, 0)->MergedWidth = 2;
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    int inner = 0;
    for (TciDXFLine* l : tb.Lines(false))
      if (std::fabs(l->Point.X - 4) < 1e-12) {
        ++inner;
        EXPECT_DOUBLE_EQ(std::max(l->Point.Y, l->Point1.Y), -1);
        EXPECT_DOUBLE_EQ(std::min(l->Point.Y, l->Point1.Y), -3);
      }
    EXPECT_EQ(inner, 1);
    int under = 0;
    for (TciDXFLine* l : tb.Lines(true)) under += std::fabs(l->Point.Y + 1) < 1e-12;
    EXPECT_EQ(under, 1);
  }
}

TEST(TableBlocks, BorderVisibilityAndColours) {
  {
    // An invisible top under a visible bottom still gives a visible line.
    TTable tb(1, 2);
    tb.t->GetCell(0, 1)->Borders[5].Visible = false;
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    for (TciDXFLine* l : tb.Lines(true)) EXPECT_NE(l->GetLayer() ? l->GetLayer()->GetName() : "", "DEFPOINTS");
  }
  {
    // All invisible: the grid lines on DEFPOINTS in colour 8.
    TTable tb;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c)
        for (auto& b : tb.t->GetCell(c, r)->Borders) b.Visible = false;
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    auto all = tb.Lines(true);
    for (TciDXFLine* l : tb.Lines(false)) all.push_back(l);
    ASSERT_EQ(all.size(), 6u);
    for (TciDXFLine* l : all) {
      ASSERT_NE(l->GetLayer(), nullptr);
      EXPECT_EQ(l->GetLayer()->GetName(), "DEFPOINTS");
      EXPECT_EQ(l->GetColorCAD().Color, 8u);
    }
  }
  {
    // Three neighbouring tops of three colours: three lines.
    TTable tb(3, 1);
    for (int c = 0; c < 3; ++c) tb.t->GetCell(c, 0)->Borders[5].Color = MakeColorCAD(acIndexColor, uint32_t(c + 1));
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    int top = 0;
    for (TciDXFLine* l : tb.Lines(true)) top += std::fabs(l->Point.Y) < 1e-12;
    EXPECT_EQ(top, 3);
  }
}

TEST(TableBlocks, CellTextsFillsAndBlocksFromFiles) {
  TTable tb;
  tb.t->HorzCellMargin = 0.5;
  tb.t->VertCellMargin = 0.25;
  TciAcadTableCell* k = tb.t->GetCell(1, 1);
  k->Text = "X";
  k->TextHeight = 0.5;
  k->Alignment = 5;
  k->BkColorOn = true;
  k->FillColor = MakeColorCAD(acIndexColor, 3);
  TciDXFBlock* b = GenerateTableBlock(tb.t, &tb.conv);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetName().rfind("*TciTbl", 0), 0u);
  TciDXFMText* text = nullptr;
  TciDXFSolid* fill = nullptr;
  for (int i = 0; i < b->GetCount(); ++i) {
    if (auto* m = dynamic_cast<TciDXFMText*>(b->GetEntity(i))) text = m;
    if (auto* s = dynamic_cast<TciDXFSolid*>(b->GetEntity(i))) fill = s;
  }
  // Middle centre of the cell (4..10, -1..-3) less the margins.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Attach, 5);
  EXPECT_DOUBLE_EQ(text->Point.X, 7);
  EXPECT_DOUBLE_EQ(text->Point.Y, -2);
  EXPECT_DOUBLE_EQ(text->Width, 5);
  ASSERT_NE(fill, nullptr);
  EXPECT_DOUBLE_EQ(fill->Point.X, 4);
  EXPECT_DOUBLE_EQ(fill->Point.Y, -1);
  EXPECT_DOUBLE_EQ(fill->Point3.X, 10);
  EXPECT_DOUBLE_EQ(fill->Point3.Y, -3);
  // Made again, the block is emptied first.
  const int count = b->GetCount();
  EXPECT_EQ(GenerateTableBlock(tb.t, &tb.conv), b);
  EXPECT_EQ(b->GetCount(), count);
  // A block of the file is kept; a grid of absurd counts is not drawn.
  TTable fromFile;
  TciDXFBlock* stored = fromFile.conv.AddBlock("*T1");
  ASSERT_TRUE(fromFile.t->SetBlock(stored));
  EXPECT_EQ(GenerateTableBlock(fromFile.t, &fromFile.conv), nullptr);
  EXPECT_EQ(stored->GetCount(), 0);
  TTable huge(1, 1);
  huge.t->SetNumRows(1 << 20);
  huge.t->SetNumCols(1 << 20);
  EXPECT_EQ(GenerateTableBlock(huge.t, &huge.conv), nullptr);
  // Neither is a grid without rows or columns, or with negative counts.
  for (const auto& [cols, rows] : {std::pair{3, 0}, std::pair{0, 3}, std::pair{-5, -5}}) {
    TTable empty(1, 1);
    empty.t->SetNumCols(cols);
    empty.t->SetNumRows(rows);
    EXPECT_EQ(GenerateTableBlock(empty.t, &empty.conv), nullptr) << cols << " x " << rows;
  }
}

// A word wider than its cell (4 wide less margins of 0.5: 3 for the
// text) is cut into lines that stay inside the cell.
TEST(TableBlocks, AWordWiderThanItsCellIsCutInsideIt) {
  TTable tb;
  tb.t->HorzCellMargin = 0.5;
  tb.t->VertCellMargin = 0.1;
  tb.t->SetRowHeight(1, 4);
  TciAcadTableCell* k = tb.t->GetCell(0, 1);
  k->Text = "abcdefghijklmnop";
  k->TextHeight = 0.5;
  k->Alignment = 1;
  TciDXFBlock* b = GenerateTableBlock(tb.t, &tb.conv);
  ASSERT_NE(b, nullptr);
  TciDXFMText* text = nullptr;
  for (int i = 0; i < b->GetCount(); ++i)
    if (auto* m = dynamic_cast<TciDXFMText*>(b->GetEntity(i))) text = m;
  ASSERT_NE(text, nullptr);
  TciMTextFormat base;
  base.Height = 0.5;
  // Each character as wide as the height.
  text->Layout(base, [](const TciMTextFormat&, const std::string& s) {
    return TciRunMetrics{double(s.size()), 1, 0};
  });
  EXPECT_GE(text->GetLayout().LineCount, 3);
  const TFRect box = text->GetBox();
  EXPECT_GE(box.Left, 0.5 - 1e-9);
  EXPECT_LE(box.Right, 3.5 + 1e-9);
}

// A table style whose title, header and data cells differ: the cells that
// give nothing of their own take the style of their row.
struct TStyledTable : TTable {
  TciDXFAcadTableStyle* style = new TciDXFAcadTableStyle;
  TStyledTable() : TTable(2, 3) {
    auto* styles = new TciDXFDictionary;
    styles->SetName("TABLESTYLES");
    conv.Objects()->AddEntity(styles);
    style->SetHandle(0x87);
    styles->AddEntity(style);
    t->TableStyleHandle = 0x87;
    style->HorzCellMargin = 0.5;
    style->VertCellMargin = 0.25;
    for (int type : {cttData, cttTitle, cttHeader}) {
      TciAcadTableCellStyle& c = style->GetCellStyle(type);
      c.TextHeight = type == cttTitle ? 0.5 : type == cttHeader ? 0.3 : 0.2;
      c.CellAlignment = type == cttData ? 2 : 5;
      c.TextColor = MakeColorCAD(acIndexColor, uint32_t(type + 1));
    }
    for (int r = 0; r < 3; ++r) t->GetCell(0, r)->Text = "r" + std::to_string(r);
  }
  std::map<std::string, TciDXFMText*> Texts() {
    std::map<std::string, TciDXFMText*> out;
    for (int i = 0; i < t->GetBlock()->GetCount(); ++i)
      if (auto* m = dynamic_cast<TciDXFMText*>(t->GetBlock()->GetEntity(i))) out[m->Text] = m;
    return out;
  }
};

TEST(TableBlocks, CellsTakeTheStyleOfTheirRowWhereTheyGiveNothing) {
  struct Case {
    const char* text;
    double height;
    int attach;
    uint32_t colour;
  };
  {
    TStyledTable tb;
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    auto texts = tb.Texts();
    // Row 0 title, row 1 header, the rest data; the style's margins.
    const Case cases[] = {{"r0", 0.5, 5, 2}, {"r1", 0.3, 5, 3}, {"r2", 0.2, 2, 1}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      ASSERT_TRUE(texts.count(c.text));
      const TciDXFMText* m = texts[c.text];
      EXPECT_DOUBLE_EQ(m->Height, c.height);
      EXPECT_EQ(m->Attach, c.attach);
      EXPECT_EQ(m->GetColorCAD().Color, c.colour);
      EXPECT_DOUBLE_EQ(m->Width, 4 - 2 * 0.5);
    }
    EXPECT_DOUBLE_EQ(texts["r2"]->Point.Y, -1 - 2 - 0.25);  // top of row 2 less the margin
  }
  {
    // What a cell and the table give themselves stays theirs.
    TStyledTable tb;
    TciAcadTableCell* k = tb.t->GetCell(0, 2);
    k->Text = "own";
    k->TextHeight = 0.7;
    k->OwnValues |= 0x20;
    k->Alignment = 9;
    k->PropInit |= cpAlignment;
    tb.t->HorzCellMargin = 0.1;
    tb.t->OwnMargins = 1;
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    const TciDXFMText* m = tb.Texts()["own"];
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->Height, 0.7);
    EXPECT_EQ(m->Attach, 9);
    EXPECT_EQ(m->GetColorCAD().Color, 1u);  // the data style's colour
    EXPECT_DOUBLE_EQ(m->Width, 4 - 2 * 0.1);
    EXPECT_DOUBLE_EQ(m->Point.Y, -5 + 0.25);  // bottom of the table less the style's margin
  }
  {
    // The style's outline borders on the table's edges, its inside ones
    // between the cells; a border a cell gives itself wins.
    TStyledTable tb;
    for (int type : {cttData, cttTitle, cttHeader}) {
      auto& b = tb.style->GetCellStyle(type).Borders;
      for (int i = 0; i < 6; ++i) b[std::size_t(i)].Color = MakeColorCAD(acIndexColor, uint32_t(10 + i));
    }
    TciAcadTableCell* k = tb.t->GetCell(1, 2);
    k->Borders[1].Color = MakeColorCAD(acIndexColor, 99);
    k->OwnValues |= CellBorderBit(0, 1);
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    std::map<std::pair<double, double>, uint32_t> level, upright;  // (line, from) -> colour
    for (TciDXFLine* l : tb.Lines(true)) level[{l->Point.Y, std::min(l->Point.X, l->Point1.X)}] = l->GetColorCAD().Color;
    for (TciDXFLine* l : tb.Lines(false))
      upright[{l->Point.X, std::max(l->Point.Y, l->Point1.Y)}] = l->GetColorCAD().Color;
    EXPECT_EQ(level[std::pair(0.0, 0.0)], 10u);   // top
    EXPECT_EQ(level[std::pair(-1.0, 0.0)], 11u);  // inside
    EXPECT_EQ(level[std::pair(-5.0, 0.0)], 12u);  // bottom
    EXPECT_EQ(upright[std::pair(0.0, 0.0)], 13u);   // left
    EXPECT_EQ(upright[std::pair(4.0, 0.0)], 14u);   // inside
    EXPECT_EQ(upright[std::pair(10.0, 0.0)], 15u);  // right, down to the last row
    EXPECT_EQ(upright[std::pair(10.0, -3.0)], 99u);
  }
}

// The cells a table does not hold (a grid given by its counts only) take
// the style of their place as held ones do, and a large grid of them is
// drawn line for line: a file of two rows and 262,144 columns and nothing
// else once took seconds and the memory of half a million styled cells.
TEST(TableBlocks, CellsTheTableDoesNotHoldAreStyledByTheirPlace) {
  {
    TStyledTable tb;
    for (int type : {cttData, cttTitle, cttHeader}) {
      auto& b = tb.style->GetCellStyle(type).Borders;
      for (int i = 0; i < 6; ++i) b[std::size_t(i)].Color = MakeColorCAD(acIndexColor, uint32_t(10 + i));
    }
    tb.t->SetNumCols(4);  // columns 2 and 3 (6 wide, as the last given) hold no cell
    ASSERT_EQ(tb.t->FindCell(3, 2), nullptr);
    ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
    std::map<std::pair<double, double>, std::pair<double, uint32_t>> level;  // (y, from) -> (to, colour)
    std::map<double, uint32_t> upright;                                       // x -> colour
    for (TciDXFLine* l : tb.Lines(true))
      level[{l->Point.Y, std::min(l->Point.X, l->Point1.X)}] = {std::max(l->Point.X, l->Point1.X), l->GetColorCAD().Color};
    for (TciDXFLine* l : tb.Lines(false)) {
      EXPECT_FALSE(upright.count(l->Point.X)) << "one line a column edge: " << l->Point.X;
      upright[l->Point.X] = l->GetColorCAD().Color;
    }
    using Run = std::pair<double, uint32_t>;
    EXPECT_EQ(level.size(), 4u);
    EXPECT_EQ(level[std::pair(0.0, 0.0)], Run(22, 10));   // top, held and empty cells alike
    EXPECT_EQ(level[std::pair(-1.0, 0.0)], Run(22, 11));  // inside
    EXPECT_EQ(level[std::pair(-3.0, 0.0)], Run(22, 11));
    EXPECT_EQ(level[std::pair(-5.0, 0.0)], Run(22, 12));  // bottom
    EXPECT_EQ(upright, (std::map<double, uint32_t>{{0, 13}, {4, 14}, {10, 14}, {16, 14}, {22, 15}}));
  }
  {
    TciDXFConverter conv;
    LoadDXF(conv, "0\nSECTION\n2\nENTITIES\n0\nACAD_TABLE\n10\n0\n20\n0\n100\nAcDbTable\n91\n2\n92\n262144\n"
                  "141\n0.5\n142\n1\n0\nENDSEC\n0\nEOF\n");
    auto* t = dynamic_cast<TciDXFAcadTable*>(conv.GetLayout(0)->GetPaperSpaceBlock()->GetEntity(0));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetNumCols(), 262144);
    ASSERT_EQ(t->CellCount(), 0);
    TciDXFBlock* b = t->GetBlock();
    ASSERT_TRUE(b);
    int level = 0, upright = 0;
    double right = 0;
    for (int i = 0; i < b->GetCount(); ++i) {
      auto* l = dynamic_cast<TciDXFLine*>(b->GetEntity(i));
      ASSERT_TRUE(l) << i;
      if (l->Point.Y == l->Point1.Y) {
        ++level;
      } else {
        ++upright;
        right = std::max(right, l->Point.X);
      }
    }
    EXPECT_EQ(level, 3);  // the top, between the rows, the bottom: each one run
    EXPECT_EQ(upright, 262145);
    EXPECT_EQ(right, 262144);
  }
}

// The groups of one entity of a DXF file, in order.
using TGroups = std::vector<std::pair<int, std::string>>;

std::vector<TGroups> ScanEntities(const std::string& file, const std::string& kind) {
  std::ifstream in(file, std::ios::binary);
  std::vector<TGroups> out;
  std::string code, value;
  bool inside = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::stoi(code);
    if (c == 0) {
      inside = value == kind;
      if (inside) out.emplace_back();
      continue;
    }
    if (inside) out.back().emplace_back(c, value);
  }
  return out;
}

std::string Group(const TGroups& g, int code) {
  for (const auto& [c, v] : g)
    if (c == code) return v;
  return std::string();
}

// Reads a DXF file into `conv`: its first table of model space, or null.
TciDXFAcadTable* LoadFirstTable(TciDXFConverter& conv, const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  LoadDXF(conv, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  TciDXFEntity* model = conv.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; model && i < model->GetCount(); ++i)
    if (auto* t = dynamic_cast<TciDXFAcadTable*>(model->GetEntity(i))) return t;
  return nullptr;
}

TEST(TableBlocks, SampleTableRegeneratedInItsStyleMatchesTheStoredBlock) {
  // 2000/TS1.dxf: the table's cells give no heights or alignments of their
  // own; its stored block ("*T8") shows them in the style "Standard". The
  // table made again without that block puts its texts where the stored
  // block has them.
  const std::string file = (std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "2000" / "TS1.dxf").string();
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "shared test data missing: " << file;
  std::map<std::string, TGroups> stored;  // by text: the MTEXTs owned by the table's block record (237)
  for (const TGroups& g : ScanEntities(file, "MTEXT"))
    if (Group(g, 330) == "237") stored[Group(g, 1)] = g;
  ASSERT_EQ(stored.size(), 2u);
  TciDXFConverter conv;
  TciDXFAcadTable* t = LoadFirstTable(conv, file);
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->SetBlock(nullptr));
  ASSERT_NE(GenerateTableBlock(t, &conv), nullptr);
  std::map<std::string, TciDXFMText*> made;
  for (int i = 0; i < t->GetBlock()->GetCount(); ++i)
    if (auto* m = dynamic_cast<TciDXFMText*>(t->GetBlock()->GetEntity(i))) made[m->Text] = m;
  ASSERT_EQ(made.size(), stored.size());
  for (const auto& [text, g] : stored) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(made.count(text));
    const TciDXFMText* m = made[text];
    EXPECT_NEAR(m->Point.X, std::stod(Group(g, 10)), 1e-9);
    EXPECT_NEAR(m->Point.Y, std::stod(Group(g, 20)), 1e-9);
    EXPECT_NEAR(m->Height, std::stod(Group(g, 40)), 1e-9);
    EXPECT_NEAR(m->Width, std::stod(Group(g, 41)), 1e-9);
    EXPECT_EQ(m->Attach, std::stoi(Group(g, 71)));
  }
}

// One cell's text made on its own is the text the samples' stored table
// blocks hold for that cell: place, height, width and attachment.
TEST(TableBlocks, OneCellsTextMatchesTheSamplesStoredBlocks) {
  const char* kFiles[] = {"2000/TS1.dxf", "2018/TS1.dxf", "example_2000.dxf", "example_2007.dxf"};
  int compared = 0;
  for (const char* name : kFiles) {
    const std::string file = (std::filesystem::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / name).string();
    if (!std::filesystem::exists(file)) continue;
    SCOPED_TRACE(name);
    TciDXFConverter conv;
    TciDXFAcadTable* t = LoadFirstTable(conv, file);
    ASSERT_TRUE(t);
    std::map<std::string, TGroups> stored;  // the MTEXTs of the table's block record, by text
    for (const TGroups& g : ScanEntities(file, "MTEXT"))
      if (std::stoull(Group(g, 330), nullptr, 16) == t->BlockRecordHandle) stored[Group(g, 1)] = g;
    ASSERT_FALSE(stored.empty());
    std::map<std::string, std::unique_ptr<TciDXFMText>> made;
    for (int r = 0; r < t->GetNumRows(); ++r)
      for (int c = 0; c < t->GetNumCols(); ++c) {
        std::unique_ptr<TciDXFMText> m(t->GenerateMText(&conv, c, r));
        ASSERT_TRUE(m);
        if (!m->Text.empty()) made[m->Text] = std::move(m);
      }
    ASSERT_EQ(made.size(), stored.size());
    for (const auto& [text, g] : stored) {
      SCOPED_TRACE(text);
      ASSERT_TRUE(made.count(text));
      const TciDXFMText& m = *made[text];
      EXPECT_NEAR(m.Point.X, std::stod(Group(g, 10)), 1e-9);
      EXPECT_NEAR(m.Point.Y, std::stod(Group(g, 20)), 1e-9);
      EXPECT_NEAR(m.Height, std::stod(Group(g, 40)), 1e-9);
      EXPECT_NEAR(m.Width, std::stod(Group(g, 41)), 1e-9);
      EXPECT_EQ(m.Attach, std::stoi(Group(g, 71)));
    }
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no DXF samples with table blocks";
}

// One cell's text is the one the generated block shows for it, a member of
// a merged range giving its range's; indexes outside the grid, huge grids
// and missing drawings neither crash nor hang.
TEST(TableBlocks, OneCellsTextIsTheOneTheBlockShows) {
  TStyledTable tb;
  tb.t->GetCell(1, 0)->Text = "member";
  ASSERT_TRUE(tb.t->MergeCells(0, 0, 0, 1));
  tb.t->GetCell(1, 2)->Text = "own";
  tb.t->SetCellTextHeight(1, 2, 0.9);
  tb.t->SetCellAlignment(1, 2, 9);
  ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
  auto block = tb.Texts();
  struct Case {
    int col, row;
    const char* text;
  };
  const Case cases[] = {{0, 0, "r0"}, {1, 0, "r0"}, {0, 2, "r2"}, {1, 2, "own"}, {9, -4, "r0"}, {-1, 99, "r2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.col << "," << c.row);
    std::unique_ptr<TciDXFMText> m(tb.t->GenerateMText(&tb.conv, c.col, c.row));
    ASSERT_TRUE(m);
    ASSERT_TRUE(block.count(c.text));
    const TciDXFMText& b = *block[c.text];
    EXPECT_EQ(m->Text, b.Text);
    EXPECT_NEAR(m->Point.X, b.Point.X, 1e-12);
    EXPECT_NEAR(m->Point.Y, b.Point.Y, 1e-12);
    EXPECT_EQ(m->Height, b.Height);
    EXPECT_EQ(m->Width, b.Width);
    EXPECT_EQ(m->Attach, b.Attach);
    EXPECT_EQ(m->GetColorCAD().Color, b.GetColorCAD().Color);
    EXPECT_EQ(m->GetOwner(), nullptr);  // put nowhere
  }
  // A cell without a text still gets one, empty, in its box.
  std::unique_ptr<TciDXFMText> blank(tb.t->GenerateMText(&tb.conv, 1, 1));
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->Text, "");
  EXPECT_DOUBLE_EQ(blank->Width, 6 - 2 * 0.5);
  EXPECT_EQ(tb.t->GenerateMText(nullptr, 0, 0), nullptr);
  TciDXFAcadTable empty;
  EXPECT_EQ(empty.GenerateMText(&tb.conv, 0, 0), nullptr);
  // The last cell of a grid of 2^31 - 1 columns and rows: its box is
  // summed from the sizes given, not column by column.
  TTable huge(2, 2);
  huge.t->SetNumCols(INT_MAX);
  huge.t->SetNumRows(INT_MAX);
  std::unique_ptr<TciDXFMText> far(huge.t->GenerateMText(&huge.conv, INT_MAX, INT_MAX));
  ASSERT_TRUE(far);
  EXPECT_DOUBLE_EQ(far->Width, 6 - 2 * huge.t->HorzCellMargin);
  EXPECT_NEAR(far->Point.X, 4 + 6.0 * (INT_MAX - 2) + huge.t->HorzCellMargin, 1e-3);  // columns 0 .. 2^31 - 3 before it
}

// Made with ezdxf, then two ACAD_TABLE entities put into its ENTITIES:
// A at (100, 50) with angle 90 and direction (0, 1), drawn by its block
// *T1 (lines (0,0)-(10,0) and (0,0)-(0,-4)); B at (200, 100) with angle
// 45 and direction 30 degrees, 2 x 2 cells of 10 x 4 and no block.
// Reported from ezdxf's reading: A's box as ezdxf draws it (its block
// moved to its insertion point), B's insertion point and direction.
constexpr const char* kTurnedTablesScript = R"PY(
import sys, io, ezdxf
doc = ezdxf.new('R2000')
msp = doc.modelspace()
blk = doc.blocks.new_anonymous_block('T')
blk.add_line((0, 0), (10, 0))
blk.add_line((0, 0), (0, -4))
owner = msp.block_record_handle
brec = blk.block_record_handle
def table(handle, block, insert, angle, direction, cols, rows):
    g = [(0, 'ACAD_TABLE'), (5, handle), (330, owner), (100, 'AcDbEntity'), (8, '0'),
         (100, 'AcDbBlockReference')]
    if block: g.append((2, block))
    g += [(10, insert[0]), (20, insert[1]), (30, 0.0), (50, angle), (100, 'AcDbTable'), (280, 0)]
    if block: g.append((343, brec))
    g += [(11, direction[0]), (21, direction[1]), (31, 0.0), (90, 22), (91, len(rows)), (92, len(cols)),
          (93, 0), (94, 0), (95, 0), (96, 0)]
    g += [(141, h) for h in rows] + [(142, w) for w in cols] + [(171, 1)] * (len(rows) * len(cols))
    return ''.join('%d\n%s\n' % (c, repr(v) if isinstance(v, float) else v) for c, v in g)
stream = io.StringIO()
doc.write(stream)
text = stream.getvalue()
d30 = (3 ** 0.5 / 2, 0.5)
extra = table('FFF0', blk.name, (100.0, 50.0), 90.0, (0.0, 1.0), [10.0], [4.0]) + \
        table('FFF1', None, (200.0, 100.0), 45.0, d30, [10.0, 10.0], [4.0, 4.0])
at = text.index('0\nENDSEC\n', text.index('2\nENTITIES\n'))
open(sys.argv[1], 'w').write(text[:at] + extra + text[at:])
back = ezdxf.readfile(sys.argv[1])
a, b = back.modelspace().query('ACAD_TABLE')
from ezdxf import bbox
box = bbox.extents(list(a.__virtual_entities__()))
bt = b.xtags.get_subclass('AcDbTable')
bb = b.xtags.get_subclass('AcDbBlockReference')
n = [box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y] + list(bb.get_first_value(10))[:2] + list(bt.get_first_value(11))[:2]
open(sys.argv[2], 'w').write(' '.join(repr(float(v)) for v in n))
)PY";

TciDXFAcadTable* TableByHandle(TciDXFConverter* conv, uint64_t handle) {
  TciDXFBlock* model = conv->GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; i < model->GetCount(); ++i)
    if (auto* t = dynamic_cast<TciDXFAcadTable*>(model->GetEntity(i)); t && t->GetHandle() == handle) return t;
  return nullptr;
}

// A table's block holds the table as it lies: the table is placed by its
// insertion point alone, whatever angle or scale its file gives, as ezdxf
// draws it; a block generated for it lies along its direction.
TEST(TableBlocks, TablesLieAlongTheirDirectionWhateverTheAngleGiven) {
  const citest::EzdxfMade made = citest::MakeWithEzdxf(kTurnedTablesScript);
  EZDXF_MADE_OR_SKIP(made);
  ASSERT_EQ(made.numbers.size(), 8u);
  const std::vector<double>& n = made.numbers;
  TciCADdxfImage image;
  image.LoadFromStream(made.dxf);
  TciDXFConverter* conv = image.Converter();
  TciDXFAcadTable* a = TableByHandle(conv, 0xFFF0);
  TciDXFAcadTable* b = TableByHandle(conv, 0xFFF1);
  ASSERT_TRUE(a && b);
  constexpr double kTol = 125 * 1e-9;  // of the drawing's size
  for (TciDXFAcadTable* t : {a, b}) {
    EXPECT_EQ(t->Angle, 0);
    EXPECT_EQ(t->Scale.X, 1);
    EXPECT_EQ(t->Scale.Y, 1);
  }
  // A: its own block, moved to its place.
  ASSERT_NE(a->GetBlock(), nullptr);
  EXPECT_EQ(a->GetBlock()->GetName(), "*T1");
  const TFRect ra = a->GetBox();
  EXPECT_NEAR(ra.Left, n[0], kTol);
  EXPECT_NEAR(ra.Bottom, n[1], kTol);
  EXPECT_NEAR(ra.Right, n[2], kTol);
  EXPECT_NEAR(ra.Top, n[3], kTol);
  // B: a block generated along the direction from the insertion point.
  ASSERT_NE(b->GetBlock(), nullptr);
  EXPECT_TRUE(b->BlockGenerated);
  const double len = std::hypot(n[6], n[7]), c = n[6] / len, s = n[7] / len;
  auto at = [&](double x, double y) { return TFPoint{n[4] + x * c - y * s, n[5] + x * s + y * c, 0}; };
  const TFPoint corners[] = {at(0, 0), at(20, 0), at(0, -8), at(20, -8)};
  double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
  for (const TFPoint& p : corners) {
    left = std::min(left, p.X);
    right = std::max(right, p.X);
    bottom = std::min(bottom, p.Y);
    top = std::max(top, p.Y);
  }
  const TFRect rb = b->GetBox();
  EXPECT_NEAR(rb.Left, left, kTol);
  EXPECT_NEAR(rb.Right, right, kTol);
  EXPECT_NEAR(rb.Bottom, bottom, kTol);
  EXPECT_NEAR(rb.Top, top, kTol);

  // The ink of the picture: on the middle of each table's top border, and
  // none where B's top border would lie at its file's 45 degrees.
  TciCADPicture picture(image);
  TciRasterDevice device(800, 400);
  picture.DrawFitted(device);
  auto ink = [&](const TFPoint& p) {
    const TciDevPoint d = picture.View.ToDevice(p);
    int k = 0;
    for (int y = d.Y - 2; y <= d.Y + 2; ++y)
      for (int x = d.X - 2; x <= d.X + 2; ++x)
        k += x >= 0 && y >= 0 && x < device.Width() && y < device.Height() && device.GetPixel(x, y) != citest::kWhite;
    return k;
  };
  EXPECT_GT(ink({(n[0] + n[2]) / 2, n[3], 0}), 0) << "A's top border";
  EXPECT_GT(ink(at(10, 0)), 0) << "B's top border along its direction";
  const double h = std::sqrt(0.5);
  EXPECT_EQ(ink({n[4] + 10 * h, n[5] + 10 * h, 0}), 0) << "nothing at the angle the file gave";
}

// A table read from the model's XML text gets its block once the text is
// read: one without a block gets one, and one whose block was generated
// before is generated anew (here along the direction it has since taken).
TEST(TableBlocks, TablesReadFromXmlGetTheirBlocks) {
  for (const bool generatedBefore : {false, true}) {
    SCOPED_TRACE(generatedBefore ? "block generated before" : "no block");
    TTable tb;
    tb.t->Direction = {0, 2, 0};
    if (generatedBefore) {
      tb.t->Direction = {1, 0, 0};
      ASSERT_NE(GenerateTableBlock(tb.t, &tb.conv), nullptr);
      tb.t->Direction = {0, 2, 0};
    }
    TciDXFConverter back;
    ASSERT_TRUE(back.LoadFromXML(tb.conv.SaveToXML(), nullptr));
    TciDXFAcadTable* t = nullptr;
    TciDXFBlock* model = back.GetLayout(0)->GetPaperSpaceBlock();
    for (int i = 0; i < model->GetCount() && !t; ++i) t = dynamic_cast<TciDXFAcadTable*>(model->GetEntity(i));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->GetBlock(), nullptr);
    EXPECT_TRUE(t->BlockGenerated);
    // Two columns of 4 and 6, rows of 1 and 2, turned a quarter left:
    // x from 0 to 3 (the rows), y from 0 to 10 (the columns).
    int lines = 0;
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    for (int i = 0; i < t->GetBlock()->GetCount(); ++i)
      if (auto* l = dynamic_cast<TciDXFLine*>(t->GetBlock()->GetEntity(i))) {
        ++lines;
        for (const TFPoint& p : {l->Point, l->Point1}) {
          left = std::min(left, p.X);
          right = std::max(right, p.X);
          bottom = std::min(bottom, p.Y);
          top = std::max(top, p.Y);
        }
      }
    EXPECT_EQ(lines, 6);
    EXPECT_NEAR(left, 0, 1e-12);
    EXPECT_NEAR(right, 3, 1e-12);
    EXPECT_NEAR(bottom, 0, 1e-12);
    EXPECT_NEAR(top, 10, 1e-12);
  }
}

}  // namespace
}  // namespace cadlib
