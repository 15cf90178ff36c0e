#include "cadlib/ci_acad_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cadlib/ci_table_generator.h"
#include "cadlib/ci_table_styles.h"
#include "cadlib/ci_texts.h"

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

}  // namespace
}  // namespace cadlib
