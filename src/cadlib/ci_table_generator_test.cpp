#include "cadlib/ci_table_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cadlib/ci_texts.h"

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

}  // namespace
}  // namespace cadlib
