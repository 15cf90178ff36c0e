#include "platform/string_grid.h"

#include <gtest/gtest.h>

#include "platform/form.h"

namespace platform {
namespace {

class StringGridTest : public ::testing::Test {
 protected:
  StringGridTest() : grid(new StringGrid(&form)) {
    grid->SetParent(&form);
    grid->SetColCount(3);
    grid->SetRowCount(4);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->SetColWidths(0, 30);
    grid->SetColWidths(1, 100);
    grid->SetDefaultRowHeight(20);
  }
  Form form;
  StringGrid* grid;
};

TEST_F(StringGridTest, MouseToCellFollowsColumnWidthsAndRowHeights) {
  struct Case {
    int x, y, col, row;
  } cases[] = {{0, 0, 0, 0}, {29, 19, 0, 0}, {30, 20, 1, 1}, {129, 79, 1, 3}, {130, 5, 2, 0},
               {500, 5, -1, -1}, {5, 80, -1, -1}, {-1, 5, -1, -1}};
  for (const Case& c : cases) {
    int col = 9, row = 9;
    grid->MouseToCell(c.x, c.y, col, row);
    EXPECT_EQ(col, c.col) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
}

TEST_F(StringGridTest, CellsSurviveGrowingAndOutsideCellsAreIgnored) {
  grid->SetCells(2, 3, "Layer3");
  grid->SetCells(5, 5, "nowhere");
  EXPECT_EQ(grid->Cells(5, 5), "");
  grid->SetRowCount(10);
  EXPECT_EQ(grid->Cells(2, 3), "Layer3");
  grid->SetRowCount(3);
  grid->SetRowCount(4);
  EXPECT_EQ(grid->Cells(2, 3), "");
}

TEST(StringGridImageTag, LeadingImageTagGivesIndexAndText) {
  struct Case {
    const char* text;
    int index;
    const char* shown;
  } cases[] = {
      {"<IMG src=\"idx:1\">  3", 1, "  3"},
      {"<IMG src=\"idx:12\">", 12, ""},
      {"Page0", -1, "Page0"},
      {"<IMG src=\"idx:\">x", -1, "<IMG src=\"idx:\">x"},
      {"<IMG src=\"idx:2\"", -1, "<IMG src=\"idx:2\""},
  };
  for (const Case& c : cases) {
    int index = 7;
    EXPECT_EQ(StringGrid::CellDisplayText(c.text, &index), c.shown) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

TEST_F(StringGridTest, ClickCellSelectsThenReportsRowFirstWithTheShiftState) {
  std::string log;
  grid->OnMouseDown = [&](Component*, MouseButton, ShiftState s, int, int) {
    log += (s & ssShift) ? "down+shift " : "down ";
  };
  grid->OnClickCell = [&](Component*, int row, int col) {
    log += "cell r" + std::to_string(row) + "c" + std::to_string(col) + " sel" + std::to_string(grid->Row()) + " ";
  };
  grid->OnClick = [&](Component*) { log += "click"; };
  grid->ClickCell(1, 2, ssShift);
  EXPECT_EQ(log, "down+shift cell r2c1 sel2 click");
}

TEST_F(StringGridTest, RowDragIsDroppedOnTheRowUnderThePoint) {
  int from = -1, to = -1;
  grid->OnDragOver = [](Component*, Component*, int, int, DragState, bool&) {};
  grid->OnDragDrop = [&](Component* sender, Component* source, int x, int y) {
    ASSERT_EQ(sender, source);
    int col;
    grid->MouseToCell(x, y, col, to);
  };
  grid->OnClickCell = [&](Component*, int row, int) {
    from = row;
    grid->BeginDrag(false, 1);
  };
  grid->ClickCell(0, 2, ssShift);
  EXPECT_TRUE(grid->Dragging());
  TRect target = grid->CellRect(1, 0);
  EXPECT_TRUE(grid->DragDropHere(target.Left + 2, target.Top + 2));
  EXPECT_EQ(from, 2);
  EXPECT_EQ(to, 0);
  EXPECT_FALSE(grid->Dragging());
  // Without a drag in progress nothing is dropped.
  EXPECT_FALSE(grid->DragDropHere(1, 1));
}

TEST_F(StringGridTest, DropWithoutADragOverHandlerIsRefused) {
  bool dropped = false;
  grid->OnDragDrop = [&](Component*, Component*, int, int) { dropped = true; };
  grid->BeginDrag(true);
  EXPECT_FALSE(grid->DragDropHere(1, 1));
  EXPECT_FALSE(dropped);
}

TEST_F(StringGridTest, SelectCellRespectsFixedCellsAndOnSelectCell) {
  grid->SetFixedRows(1);
  grid->SetFixedCols(1);
  EXPECT_FALSE(grid->SelectCell(0, 2));
  grid->OnSelectCell = [](Component*, int, int row, bool& can) { can = row != 3; };
  EXPECT_TRUE(grid->SelectCell(2, 2));
  EXPECT_FALSE(grid->SelectCell(2, 3));
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Col(), 2);
}

}  // namespace
}  // namespace platform
