#include "cadlib/model/ci_acad_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "cadlib/model/ci_table_generator.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/model/ci_texts.h"
#include "cadlib/xml/ci_xml.h"

namespace cadlib {
namespace {

// A grid of `cols` x `rows` cells whose texts name where they were made
// ("r,c"), columns 1, 2, 3 ... wide and rows 1, 2, 3 ... high.
struct TGrid {
  TciDXFConverter conv;
  TciDXFAcadTable* t = new TciDXFAcadTable;
  TGrid(int cols, int rows) {
    t->SetConverter(&conv);
    t->SetNumCols(cols);
    t->SetNumRows(rows);
    for (int c = 0; c < cols; ++c) t->SetColWidth(c, c + 1);
    for (int r = 0; r < rows; ++r) t->SetRowHeight(r, r + 1);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) t->GetCell(c, r)->Text = std::to_string(r) + "," + std::to_string(c);
    conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(t);
  }
  // The texts row by row ("." for a cell not made), rows joined by "|".
  std::string Texts() const {
    std::string s;
    for (int r = 0; r < t->GetNumRows(); ++r) {
      if (r) s += "|";
      for (int c = 0; c < t->GetNumCols(); ++c) {
        const TciAcadTableCell* k = t->FindCell(c, r);
        s += (c ? " " : "") + (k ? k->Text : std::string("."));
      }
    }
    return s;
  }
  std::vector<double> Sizes(bool rows) const {
    std::vector<double> out;
    for (int i = 0; i < (rows ? t->GetNumRows() : t->GetNumCols()); ++i)
      out.push_back(rows ? t->GetRowHeight(i) : t->GetColWidth(i));
    return out;
  }
};

// The drawing saved as XML and read into `back`: its first table of paper
// space, or null.
TciDXFAcadTable* ThroughXml(TciDXFConverter& from, TciDXFConverter& back) {
  TciNode report;
  if (!back.LoadFromXML(from.SaveToXML(), &report)) return nullptr;
  TciDXFEntity* paper = back.GetLayout(0)->GetPaperSpaceBlock();
  for (int i = 0; paper && i < paper->GetCount(); ++i)
    if (auto* t = dynamic_cast<TciDXFAcadTable*>(paper->GetEntity(i))) return t;
  return nullptr;
}

using TEdit = std::function<bool(TciDXFAcadTable&)>;

// Rows and columns put in or taken out move the cells after them with
// their contents and sizes; indexes outside the grid change nothing.
TEST(TableEditing, InsertingAndDeletingRowsAndColumns) {
  struct Case {
    const char* name;
    TEdit edit;
    bool done;
    const char* texts;
    std::vector<double> heights, widths;
  };
  const std::string whole = "0,0 0,1 0,2|1,0 1,1 1,2|2,0 2,1 2,2";
  const Case cases[] = {
      {"row inside", [](TciDXFAcadTable& t) { return t.InsertRow(1); }, true,
       "0,0 0,1 0,2|. . .|1,0 1,1 1,2|2,0 2,1 2,2", {1, 2, 2, 3}, {1, 2, 3}},
      {"row at the end", [](TciDXFAcadTable& t) { return t.AddRow() == 3; }, true,
       "0,0 0,1 0,2|1,0 1,1 1,2|2,0 2,1 2,2|. . .", {1, 2, 3, 3}, {1, 2, 3}},
      {"row before the first", [](TciDXFAcadTable& t) { return t.InsertRow(-1); }, false, whole.c_str(), {1, 2, 3},
       {1, 2, 3}},
      {"row past the end", [](TciDXFAcadTable& t) { return t.InsertRow(4); }, false, whole.c_str(), {1, 2, 3},
       {1, 2, 3}},
      {"column first", [](TciDXFAcadTable& t) { return t.InsertCol(0); }, true,
       ". 0,0 0,1 0,2|. 1,0 1,1 1,2|. 2,0 2,1 2,2", {1, 2, 3}, {1, 1, 2, 3}},
      {"delete the last row", [](TciDXFAcadTable& t) { return t.DeleteRow(2); }, true, "0,0 0,1 0,2|1,0 1,1 1,2",
       {1, 2}, {1, 2, 3}},
      {"delete the first row", [](TciDXFAcadTable& t) { return t.DeleteRow(0); }, true, "1,0 1,1 1,2|2,0 2,1 2,2",
       {2, 3}, {1, 2, 3}},
      {"delete a row past the end", [](TciDXFAcadTable& t) { return t.DeleteRow(3); }, false, whole.c_str(),
       {1, 2, 3}, {1, 2, 3}},
      {"delete a negative column", [](TciDXFAcadTable& t) { return t.DeleteCol(-1); }, false, whole.c_str(),
       {1, 2, 3}, {1, 2, 3}},
      {"delete the middle column", [](TciDXFAcadTable& t) { return t.DeleteCol(1); }, true,
       "0,0 0,2|1,0 1,2|2,0 2,2", {1, 2, 3}, {1, 3}},
      {"delete rows cut at the grid", [](TciDXFAcadTable& t) { return t.DeleteRows(1, 9); }, true, "0,0 0,1 0,2",
       {1}, {1, 2, 3}},
      {"delete rows given backwards", [](TciDXFAcadTable& t) { return t.DeleteRows(2, 1); }, false, whole.c_str(),
       {1, 2, 3}, {1, 2, 3}},
      {"resize", [](TciDXFAcadTable& t) { return t.Resize(4, 2), true; }, true, "0,0 0,1 0,2 .|1,0 1,1 1,2 .",
       {1, 2}, {1, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGrid g(3, 3);
    EXPECT_EQ(c.edit(*g.t), c.done);
    EXPECT_EQ(g.Texts(), c.texts);
    EXPECT_EQ(g.Sizes(true), c.heights);
    EXPECT_EQ(g.Sizes(false), c.widths);
  }
}

// A size list shorter than the grid: rows past it answer the last size
// given, before and after rows are taken out.
// Cells are visited row by row, the walk stops at the first false, and a
// walk without a procedure or over an empty grid calls nothing.
TEST(TableEditing, EnumeratingCellsRowByRowStopsAtTheFirstRefusal) {
  TGrid g(3, 2);
  std::string seen;
  auto collect = [&](int col, int row) {
    seen += (seen.empty() ? "" : " ") + g.t->FindCell(col, row)->Text;
    return true;
  };
  EXPECT_TRUE(g.t->EnumCells(collect));
  EXPECT_EQ(seen, "0,0 0,1 0,2 1,0 1,1 1,2");

  seen.clear();
  EXPECT_TRUE(TciDXFAcadTable::EnumRange(TciCellRange{1, 0, 2, 1}, collect));
  EXPECT_EQ(seen, "0,1 0,2 1,1 1,2");

  int calls = 0;
  EXPECT_FALSE(g.t->EnumCells([&](int col, int row) { ++calls; return !(col == 1 && row == 0); }));
  EXPECT_EQ(calls, 2);

  EXPECT_TRUE(TciDXFAcadTable::EnumRange(TciCellRange{0, 0, 2, 1}, nullptr));
  TciDXFAcadTable empty;
  calls = 0;
  EXPECT_TRUE(empty.EnumCells([&](int, int) { ++calls; return false; }));
  EXPECT_EQ(calls, 0);
}

TEST(TableEditing, RowsPastTheSizesGivenKeepTheirSize) {
  TGrid g(1, 5);
  g.t->SetNumRows(0);
  g.t->SetNumRows(5);  // the heights of rows cut off went with them
  EXPECT_EQ(g.Sizes(true), std::vector<double>(5, g.t->DefaultRowHeight()));
  TGrid k(1, 3);
  k.t->SetNumRows(5);  // rows 3 and 4 answer 3
  ASSERT_TRUE(k.t->DeleteRows(1, 2));
  EXPECT_EQ(k.Sizes(true), (std::vector<double>{1, 3, 3}));
  ASSERT_TRUE(k.t->DeleteRows(0, 2));
  EXPECT_EQ(k.t->GetNumRows(), 0);
  EXPECT_EQ(k.t->GetCell(0, 0), nullptr);  // no row left: no cell, no crash
  EXPECT_FALSE(k.t->DeleteRow(0));
  EXPECT_EQ(k.t->AddRow(), 0);
  EXPECT_EQ(k.t->GetCell(0, 0)->Text, "");
}

// A merged range from (1, 1) over two rows and two columns of a 4 x 4
// grid, its text in its base cell, under edits of the grid.
TEST(TableEditing, MergedRangesFollowTheRowsAndColumnsTheyCover) {
  struct Case {
    const char* name;
    std::vector<TEdit> edits;
    std::vector<TciCellRange> ranges;  // what is left merged
    int baseCol, baseRow;              // where the range's text is
  };
  auto row = [](int at, bool insert) -> TEdit {
    return [=](TciDXFAcadTable& t) { return insert ? t.InsertRow(at) : t.DeleteRow(at); };
  };
  auto col = [](int at, bool insert) -> TEdit {
    return [=](TciDXFAcadTable& t) { return insert ? t.InsertCol(at) : t.DeleteCol(at); };
  };
  const Case cases[] = {
      {"insert inside", {row(2, true)}, {{1, 1, 2, 3}}, 1, 1},
      {"insert at the base row", {row(1, true)}, {{1, 2, 2, 3}}, 1, 2},
      {"insert after", {row(3, true)}, {{1, 1, 2, 2}}, 1, 1},
      {"insert a column inside", {col(2, true)}, {{1, 1, 3, 2}}, 1, 1},
      {"insert a column before", {col(0, true)}, {{2, 1, 3, 2}}, 2, 1},
      {"delete the base row", {row(1, false)}, {{1, 1, 2, 1}}, 1, 1},
      {"delete the base column", {col(1, false)}, {{1, 1, 1, 2}}, 1, 1},
      {"delete the last row of the range", {row(2, false)}, {{1, 1, 2, 1}}, 1, 1},
      {"delete a row before", {row(0, false)}, {{1, 0, 2, 1}}, 1, 0},
      {"delete down to one cell", {row(2, false), col(1, false)}, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGrid g(4, 4);
    ASSERT_TRUE(g.t->MergeCells(1, 1, 1, 1));
    g.t->GetCell(1, 1)->Text = "M";
    for (const TEdit& e : c.edits) ASSERT_TRUE(e(*g.t));
    const std::vector<TciCellRange> got = g.t->MergedRanges();
    ASSERT_EQ(got.size(), c.ranges.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Left, c.ranges[i].Left);
      EXPECT_EQ(got[i].Top, c.ranges[i].Top);
      EXPECT_EQ(got[i].Right, c.ranges[i].Right);
      EXPECT_EQ(got[i].Bottom, c.ranges[i].Bottom);
    }
    const TciAcadTableCell* base = g.t->FindCell(c.baseCol, c.baseRow);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->Text, "M");
    EXPECT_EQ(base->MergedValue, 0);
    // Every cell of the grid answers the base of its range.
    for (int r = 0; r < g.t->GetNumRows(); ++r)
      for (int k = 0; k < g.t->GetNumCols(); ++k) {
        const bool inside = !got.empty() && k >= got[0].Left && k <= got[0].Right && r >= got[0].Top &&
                            r <= got[0].Bottom;
        EXPECT_EQ(g.t->GetBaseCell(k, r) == base, inside || (k == c.baseCol && r == c.baseRow)) << k << "," << r;
        if (const TciAcadTableCell* m = g.t->FindCell(k, r); m && m != base) {
          EXPECT_EQ(m->MergedValue, inside ? 1 : 0);
        }
      }
    EXPECT_EQ(base->MergedWidth, got.empty() ? 1 : got[0].Right - got[0].Left + 1);
    EXPECT_EQ(base->MergedHeight, got.empty() ? 1 : got[0].Bottom - got[0].Top + 1);
  }
}

// Merging (0, 0) with one more row and column: each cell's distances to
// the range's right and bottom edges; splitting makes them plain again.
TEST(TableEditing, MergeGivesOffsetsToTheRangesFarEdgesAndSplitUndoesIt) {
  TGrid g(3, 3);
  ASSERT_TRUE(g.t->MergeCells(0, 0, 1, 1));
  struct Case {
    int col, row, colOffset, rowOffset, mergedValue;
  };
  const Case cases[] = {{0, 0, 1, 1, 0}, {1, 0, 0, 1, 1}, {0, 1, 1, 0, 1}, {1, 1, 0, 0, 1}, {2, 2, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    int co = -1, ro = -1;
    ASSERT_TRUE(g.t->GetCellOffsets(c.col, c.row, co, ro));
    EXPECT_EQ(co, c.colOffset);
    EXPECT_EQ(ro, c.rowOffset);
    EXPECT_EQ(g.t->GetCell(c.col, c.row)->MergedValue, c.mergedValue);
  }
  EXPECT_EQ(g.t->GetCell(0, 0)->MergedWidth, 2);
  EXPECT_EQ(g.t->GetCell(0, 0)->MergedHeight, 2);
  // A range that overlaps an older one replaces it.
  ASSERT_TRUE(g.t->MergeCells(1, 1, 5, 5));  // cut at the grid's edge
  ASSERT_EQ(g.t->MergedRanges().size(), 1u);
  EXPECT_EQ(g.t->MergedRanges()[0].Right, 2);
  EXPECT_EQ(g.t->GetCell(0, 0)->MergedWidth, 1);
  EXPECT_EQ(g.t->GetBaseCell(2, 2), g.t->GetCell(1, 1));
  // Outside the grid nothing is merged or split.
  EXPECT_FALSE(g.t->MergeCells(3, 0, 0, 0));
  EXPECT_FALSE(g.t->MergeCells(0, -1, 1, 1));
  EXPECT_FALSE(g.t->SplitCells(7, 7));
  EXPECT_FALSE(g.t->SplitCells(0, 0));  // in no range
  ASSERT_TRUE(g.t->SplitCells(2, 1));   // any cell of the range
  EXPECT_TRUE(g.t->MergedRanges().empty());
  EXPECT_EQ(g.Texts(), "0,0 0,1 0,2|1,0 1,1 1,2|2,0 2,1 2,2");  // contents stay
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g.t->GetBaseCell(c, r), g.t->GetCell(c, r));
}

// The block drawn after a column is put inside a merged range spans the
// grown range.
TEST(TableEditing, TheBlockDrawnAfterAnEditCoversTheGrownRange) {
  TGrid g(2, 2);
  ASSERT_TRUE(g.t->MergeCells(0, 0, 0, 1));
  g.t->GetCell(0, 0)->Text = "M";
  ASSERT_TRUE(g.t->InsertCol(1));  // columns 1, 2, 2 wide
  ASSERT_NE(GenerateTableBlock(g.t, &g.conv), nullptr);
  int found = 0;
  for (int i = 0; i < g.t->GetBlock()->GetCount(); ++i)
    if (auto* m = dynamic_cast<TciDXFMText*>(g.t->GetBlock()->GetEntity(i)); m && m->Text == "M") {
      ++found;
      EXPECT_NEAR(m->Width, 5.0 - 2 * g.t->HorzCellMargin, 1e-9);
    }
  EXPECT_EQ(found, 1);
}

// An edited table saved as XML comes back with its grid, merged range and
// the kind each cell was made as.
TEST(TableEditing, AnEditedTableComesBackFromXml) {
  TGrid g(3, 3);
  ASSERT_TRUE(g.t->MergeCells(1, 1, 1, 1));
  ASSERT_TRUE(g.t->InsertRow(0));  // the title cells now stand in row 1
  ASSERT_TRUE(g.t->DeleteCol(0));
  TciDXFConverter back;
  TciDXFAcadTable* t = ThroughXml(g.conv, back);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetNumRows(), 4);
  ASSERT_EQ(t->GetNumCols(), 2);
  TGrid copy(0, 0);
  copy.t->Resize(2, 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c)
      if (const TciAcadTableCell* k = t->FindCell(c, r)) {
        copy.t->GetCell(c, r)->Text = k->Text;
        EXPECT_EQ(k->CellType, g.t->FindCell(c, r)->CellType) << c << "," << r;
      }
  EXPECT_EQ(copy.Texts(), g.Texts());
  EXPECT_EQ(g.t->GetCellType(0, 1), cttTitle);
  EXPECT_EQ(t->GetCellType(0, 1), cttTitle);
  ASSERT_EQ(t->MergedRanges().size(), 1u);
  EXPECT_EQ(t->MergedRanges()[0].Left, 0);
  EXPECT_EQ(t->MergedRanges()[0].Top, 2);
  EXPECT_EQ(t->MergedRanges()[0].Right, 1);
  EXPECT_EQ(t->MergedRanges()[0].Bottom, 3);
}

// A 2 x 3 grid in a table style: data rows give text height 0.2,
// alignment 2, text colour 1 and an inside level border of colour 5.
struct TStyled : TGrid {
  TciDXFAcadTableStyle* style = new TciDXFAcadTableStyle;
  explicit TStyled(bool styled) : TGrid(2, 3) {
    auto* styles = new TciDXFDictionary;
    styles->SetName("TABLESTYLES");
    conv.Objects()->AddEntity(styles);
    style->SetHandle(0x87);
    styles->AddEntity(style);
    if (styled) t->TableStyleHandle = 0x87;
    TciAcadTableCellStyle& d = style->GetCellStyle(cttData);
    d.TextHeight = 0.2;
    d.CellAlignment = 2;
    d.TextColor = MakeColorCAD(acIndexColor, 1);
    d.Borders[1].Color = MakeColorCAD(acIndexColor, 5);
    d.DataType = 512;  // general
    d.UnitType = 1;    // distance
  }
};

// The kind of a cell: made by its row; with a table style the row it is
// in now decides, whatever the cell was made as.
TEST(TableCells, KindsByRowAndByStyle) {
  TStyled plain(false), styled(true);
  EXPECT_EQ(plain.t->GetCell(5, 0), plain.t->GetCell(1, 0));
  EXPECT_EQ(plain.t->GetCell(5, 0)->CellType, cttTitle);
  for (TStyled* g : {&plain, &styled}) {
    EXPECT_EQ(g->t->GetCellType(0, 0), cttTitle);
    EXPECT_EQ(g->t->GetCellType(0, 1), cttHeader);
    EXPECT_EQ(g->t->GetCellType(0, 2), cttData);
    EXPECT_EQ(g->t->GetCellType(9, 9), cttData);  // limited to the grid
    ASSERT_TRUE(g->t->InsertRow(0));               // the title moves to row 1
  }
  EXPECT_EQ(plain.t->GetCellType(0, 1), cttTitle);
  EXPECT_EQ(styled.t->GetCellType(0, 1), cttHeader);
  styled.t->GetCell(0, 1)->CellType = cttData;
  EXPECT_EQ(styled.t->GetCellType(0, 1), cttHeader);
}

// Setters mark a value as the cell's own unless the table style gives the
// cell the same there; without a style every value set is the cell's.
TEST(TableCells, SettersMarkOnlyWhatDiffersFromTheStyle) {
  struct Case {
    const char* name;
    std::function<void(TciDXFAcadTable&)> set;
    uint8_t propInit;  // PropInit bits expected, with and without a style
    uint8_t propInitPlain;
    int own, ownPlain;  // OwnValues bits expected
    int flags;          // Flags with the style
  };
  const int topColour = CellBorderBit(0, 5), topWeight = CellBorderBit(1, 5);
  const Case cases[] = {
      {"alignment as the style", [](TciDXFAcadTable& t) { t.SetCellAlignment(0, 2, 2); }, 0, cpAlignment, 0, 0, 0},
      {"alignment of its own", [](TciDXFAcadTable& t) { t.SetCellAlignment(0, 2, 9); }, cpAlignment, cpAlignment, 0,
       0, 0},
      {"text colour as the style",
       [](TciDXFAcadTable& t) { t.SetCellTextColor(0, 2, MakeColorCAD(acIndexColor, 1)); }, 0, cpTextColor, 0, 0, 0},
      {"fill colour 7: background off",
       [](TciDXFAcadTable& t) { t.SetCellFillColor(0, 2, MakeColorCAD(acIndexColor, 7)); }, 0, cpFillColor, 0, 0,
       0},
      {"fill colour 3: background on",
       [](TciDXFAcadTable& t) { t.SetCellFillColor(0, 2, MakeColorCAD(acIndexColor, 3)); },
       cpFillColor | cpBkColorOn, cpFillColor | cpBkColorOn, 0, 0, 0},
      {"text height as the style", [](TciDXFAcadTable& t) { t.SetCellTextHeight(0, 2, 0.2); }, 0, 0, 0, 0x20, 0},
      {"text height of its own", [](TciDXFAcadTable& t) { t.SetCellTextHeight(0, 2, 0.4); }, 0, 0, 0x20, 0x20, 0},
      {"top border colour as the style's inside border",
       [](TciDXFAcadTable& t) { t.SetCellBorderColor(0, 2, 5, MakeColorCAD(acIndexColor, 5)); }, 0, 0, 0,
       topColour, 0},
      {"top border colour set back to the style's",
       [](TciDXFAcadTable& t) {
         t.SetCellBorderColor(0, 2, 5, MakeColorCAD(acIndexColor, 3));
         t.SetCellBorderColor(0, 2, 5, MakeColorCAD(acIndexColor, 5));
       },
       0, 0, 0, topColour, 0},
      {"top border colour as the style, its weight not",
       [](TciDXFAcadTable& t) {
         t.SetCellBorderLineWeight(0, 2, 5, 0.5);
         t.SetCellBorderColor(0, 2, 5, MakeColorCAD(acIndexColor, 5));
       },
       0, 0, topWeight, topColour | topWeight, 1},
      {"bottom border hidden", [](TciDXFAcadTable& t) { t.SetCellBorderVisible(0, 2, 2, false); }, 0, 0,
       CellBorderBit(2, 2), CellBorderBit(2, 2), 4},
      {"data type as the style", [](TciDXFAcadTable& t) { t.SetCellDataType(0, 2, 512); }, 0, cpDataType, 0, 0,
       0},
      {"data type of its own", [](TciDXFAcadTable& t) { t.SetCellDataType(0, 2, 2); }, cpDataType, cpDataType, 0, 0,
       0},
      {"unit type as the style", [](TciDXFAcadTable& t) { t.SetCellUnitType(0, 2, 1); }, 0, cpUnitType, 0, 0, 0},
      {"unit type of its own", [](TciDXFAcadTable& t) { t.SetCellUnitType(0, 2, 2); }, cpUnitType, cpUnitType, 0, 0,
       0},
      {"borders 0 and 3 and past 5 carry no marks",
       [](TciDXFAcadTable& t) {
         t.SetCellBorderVisible(0, 2, 0, false);
         t.SetCellBorderColor(0, 2, 3, MakeColorCAD(acIndexColor, 2));
         t.SetCellBorderColor(0, 2, 6, MakeColorCAD(acIndexColor, 2));
         t.SetCellBorderColor(0, 2, -1, MakeColorCAD(acIndexColor, 2));
       },
       0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool styled : {true, false}) {
      SCOPED_TRACE(styled ? "styled" : "plain");
      TStyled g(styled);
      c.set(*g.t);
      const TciAcadTableCell* k = g.t->FindCell(0, 2);
      ASSERT_NE(k, nullptr);
      EXPECT_EQ(int(k->PropInit), int(styled ? c.propInit : c.propInitPlain));
      EXPECT_EQ(k->OwnValues, styled ? c.own : c.ownPlain);
      if (styled) {
        EXPECT_EQ(k->Flags, c.flags);
      }
    }
  }
  // The values are stored whether marked or not.
  TStyled g(true);
  g.t->SetCellFillColor(1, 2, MakeColorCAD(acIndexColor, 7));
  EXPECT_FALSE(g.t->GetCell(1, 2)->BkColorOn);
  g.t->SetCellFillColor(1, 2, MakeColorCAD(acIndexColor, 1));
  EXPECT_TRUE(g.t->GetCell(1, 2)->BkColorOn);
  EXPECT_EQ(g.t->GetCell(1, 2)->FillColor.Color, 1u);
  g.t->SetCellBorderVisible(0, 0, 0, false);
  EXPECT_FALSE(g.t->GetCell(0, 0)->Borders[0].Visible);
  TciDXFAcadTable empty;  // no grid: nothing to set, no crash
  empty.SetCellTextHeight(0, 0, 1);
  empty.SetCellBorderColor(0, 0, 5, MakeColorCAD(acIndexColor, 1));
  EXPECT_EQ(empty.CellCount(), 0);
}

// A cell answers the data and unit type it gives itself, else the one the
// style gives its row; without a style what it holds. Both travel through
// XML.
TEST(TableCells, DataAndUnitTypesOfTheCellElseOfItsStyle) {
  TStyled styled(true), plain(false);
  for (TStyled* g : {&styled, &plain}) {
    g->t->SetCellDataType(1, 2, 4);  // text
    g->t->SetCellUnitType(1, 2, 2);  // angle
  }
  EXPECT_EQ(styled.t->GetCellDataType(0, 2), 512);
  EXPECT_EQ(styled.t->GetCellUnitType(0, 2), 1);
  EXPECT_EQ(styled.t->GetCellDataType(0, 0), 0);  // the title style gives none
  EXPECT_EQ(styled.t->GetCellDataType(1, 2), 4);
  EXPECT_EQ(styled.t->GetCellUnitType(9, 9), 2);  // limited to the grid
  EXPECT_EQ(plain.t->GetCellDataType(0, 2), 0);
  EXPECT_EQ(plain.t->GetCellDataType(1, 2), 4);
  TciDXFAcadTable empty;
  EXPECT_EQ(empty.GetCellDataType(0, 0), 0);

  TciDXFConverter back;
  TciDXFAcadTable* t = ThroughXml(styled.conv, back);
  ASSERT_NE(t, nullptr);
  const TciAcadTableCell* k = t->FindCell(1, 2);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->DataType, 4);
  EXPECT_EQ(k->UnitType, 2);
  EXPECT_EQ(k->PropInit & (cpDataType | cpUnitType), cpDataType | cpUnitType);
  EXPECT_EQ(t->GetCellDataType(0, 2), 512);  // the style came back too
}

// A table style's text styles reach the cells that give none of their
// own, so that they keep them where the style is not found.
TEST(TableCells, TheStylesTextStylesPassToCellsWithoutTheirOwn) {
  TStyled g(false);
  g.style->SetCellTextStyle(cttData, g.conv.StyleByName("NOTES"));
  g.style->SetCellTextStyle(cttTitle, g.conv.StyleByName("TITLES"));
  g.t->SetCellTextStyle(1, 2, "MINE");
  g.t->SetStyle(g.style);
  EXPECT_EQ(g.t->TableStyleHandle, 0x87u);
  EXPECT_EQ(g.t->GetCell(0, 0)->TextStyle, "TITLES");
  EXPECT_EQ(g.t->GetCell(0, 2)->TextStyle, "NOTES");
  EXPECT_EQ(g.t->GetCell(0, 1)->TextStyle, "");  // the header style has none
  EXPECT_EQ(g.t->GetCell(1, 2)->TextStyle, "MINE");
  EXPECT_EQ(g.t->GetCell(0, 2)->PropInit & cpTextStyle, 0);  // still the style's
  // The style decides while it is found; the cells keep its text style
  // without it.
  g.style->SetCellTextStyle(cttData, g.conv.StyleByName("OTHER"));
  EXPECT_EQ(g.t->GetCellTextStyle(0, 2), "OTHER");
  EXPECT_EQ(g.t->GetCellTextStyle(1, 2), "MINE");
  g.t->SetStyle(nullptr);
  EXPECT_EQ(g.t->TableStyleHandle, 0u);
  EXPECT_EQ(g.t->GetCellTextStyle(0, 2), "NOTES");
  // Loading passes them down as well.
  g.t->TableStyleHandle = 0x87;
  g.conv.Loads(g.t);
  EXPECT_EQ(g.t->GetCell(0, 2)->TextStyle, "OTHER");
}

// A cell set from another takes its values, not its kind; the cell may be
// the one it replaces, and places outside the grid are limited to it.
TEST(TableCells, SetCellCopiesTheValuesOfAnotherCell) {
  TGrid g(3, 3);
  TciAcadTableCell* from = g.t->GetCell(2, 2);
  from->Text = "copied";
  from->AttdefValue = "tag";
  from->MergedWidth = 2;
  from->PropInit = cpAlignment;
  from->Alignment = 7;
  from->Borders[5].Visible = false;
  g.t->SetCell(0, 0, *from);
  const TciAcadTableCell* k = g.t->FindCell(0, 0);
  EXPECT_EQ(k->Text, "copied");
  EXPECT_EQ(k->AttdefValue, "tag");
  EXPECT_EQ(k->MergedWidth, 2);
  EXPECT_EQ(k->Alignment, 7);
  EXPECT_FALSE(k->Borders[5].Visible);
  EXPECT_EQ(k->CellType, cttTitle);  // the kind of its place
  ASSERT_FALSE(g.t->MergedRanges().empty());
  EXPECT_EQ(g.t->MergedRanges()[0].Right, 1);  // (0, 0) now spans two columns
  g.t->SetCell(0, 0, *g.t->GetCell(0, 0));  // itself
  EXPECT_EQ(g.t->FindCell(0, 0)->Text, "copied");
  g.t->SetCell(7, -3, *from);  // (2, 0)
  EXPECT_EQ(g.t->FindCell(2, 0)->Text, "copied");
  EXPECT_EQ(g.t->CellCount(), 9);
  TciDXFAcadTable empty;
  empty.SetCell(0, 0, *from);
  EXPECT_EQ(empty.CellCount(), 0);
}

// A copy of a table holds what its XML form holds; a block generated for
// the source stays the source's, a block of the file is shared.
TEST(TableCells, AssignEntityCopiesTheWholeTable) {
  TStyled g(true);
  ASSERT_TRUE(g.t->MergeCells(0, 1, 1, 1));
  ASSERT_TRUE(g.t->InsertRow(0));  // cells whose kind is not their row's
  g.t->SetCellTextColor(1, 3, MakeColorCAD(acIndexColor, 6));
  g.t->SetCellDataType(0, 3, 2);
  g.t->HorzCellMargin = 0.3;
  g.t->OwnMargins = 1;
  g.t->TitleSuppressed = true;
  g.t->Point = {5, 6, 0};
  g.t->SetAngle(30);
  ASSERT_NE(GenerateTableBlock(g.t, &g.conv), nullptr);
  auto xml = [](TciDXFAcadTable& t) {
    TciNode root;
    std::string out;
    t.ToXML(&root, 0)->SaveToStream(out);
    return std::regex_replace(out, std::regex(" Handle=\"[^\"]*\""), "");
  };
  auto* copy = new TciDXFAcadTable;
  copy->SetConverter(&g.conv);
  g.conv.GetLayout(0)->GetPaperSpaceBlock()->AddEntity(copy);
  copy->Resize(9, 9);
  copy->GetCell(8, 8)->Text = "gone";
  copy->AssignEntity(*g.t);
  EXPECT_EQ(copy->GetBlock(), nullptr);
  copy->SetBlock(g.t->GetBlock());
  EXPECT_EQ(xml(*copy), xml(*g.t));
  EXPECT_EQ(copy->GetCellType(0, 1), g.t->GetCellType(0, 1));
  EXPECT_EQ(copy->GetCellDataType(0, 3), 2);

  g.t->AssignEntity(*g.t);  // itself: nothing changes
  EXPECT_EQ(xml(*copy), xml(*g.t));

  TciDXFBlock* stored = g.conv.AddBlock("*T1");
  TciDXFAcadTable fromFile;
  ASSERT_TRUE(fromFile.SetBlock(stored));
  copy->AssignEntity(fromFile);
  EXPECT_EQ(copy->GetBlock(), stored);
  EXPECT_EQ(copy->GetNumRows(), 0);
  EXPECT_EQ(copy->CellCount(), 0);
}

}  // namespace
}  // namespace cadlib
