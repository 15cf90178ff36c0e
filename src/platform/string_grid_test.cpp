#include "platform/string_grid.h"

#include <gtest/gtest.h>

#include "platform/form.h"
#include "platform/keys.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"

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

TEST_F(StringGridTest, ArrowKeysMoveTheCurrentCellWithinTheGrid) {
  grid->SelectCell(1, 1);
  grid->KeyDown(VK_DOWN, 0);
  grid->KeyDown(VK_RIGHT, 0);
  grid->KeyDown(VK_RIGHT, 0);  // already in the last column
  EXPECT_EQ(grid->Col(), 2);
  EXPECT_EQ(grid->Row(), 2);
}

class StringGridEditTest : public StringGridTest {
 protected:
  StringGridEditTest() {
    grid->SetFixedCols(1);
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCells(1, 1, "Layer1");
    grid->SelectCell(1, 1);
    grid->OnSetEditText = [this](Component*, int col, int row, const std::string& value) {
      log += "set c" + std::to_string(col) + "r" + std::to_string(row) + "=" + value + " ";
    };
  }
  std::string log;
};

TEST_F(StringGridEditTest, F2EditsTheCellAndEveryChangeReachesItAndOnSetEditText) {
  grid->OnGetEditText = [](Component*, int, int, std::string& value) { value += "*"; };
  EXPECT_EQ(grid->KeyDown(VK_F2, 0), 0);
  ASSERT_TRUE(grid->EditorMode());
  Edit* ed = grid->InplaceEditor();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->Text(), "Layer1*");
  EXPECT_TRUE(ed->Visible());
  TRect cell = grid->CellRect(1, 1);
  EXPECT_EQ(ed->Left(), cell.Left);
  EXPECT_EQ(ed->Top(), cell.Top);
  EXPECT_EQ(log, "");  // opening changes nothing
  ed->SetSelStart(7);
  ed->KeyPress('\b');
  ed->KeyPress('\b');
  ed->Type("2");
  EXPECT_EQ(grid->Cells(1, 1), "Layer2");
  EXPECT_EQ(log, "set c1r1=Layer1 set c1r1=Layer set c1r1=Layer2 ");
  EXPECT_EQ(ed->KeyDown(VK_RETURN, 0), 0);  // Enter closes the editor, not a dialog button
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_FALSE(ed->Visible());
  EXPECT_EQ(grid->Cells(1, 1), "Layer2");
}

TEST_F(StringGridEditTest, TypingReplacesTheTextAndEscPutsTheOldTextBack) {
  grid->KeyPress('Q');
  ASSERT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), "Q");
  // A double-byte character typed as the editor opens arrives whole.
  grid->CancelEditor();
  grid->KeyPress(Jp("層")[0]);
  grid->KeyPress(Jp("層")[1]);
  EXPECT_EQ(grid->Cells(1, 1), Jp("層"));
  grid->InplaceEditor()->KeyDown(VK_ESCAPE, 0);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), "Layer1");
  EXPECT_EQ(log, "set c1r1=Q set c1r1=Layer1 set c1r1=" + Jp("層") + " set c1r1=Layer1 ");
}

TEST_F(StringGridEditTest, MovingToAnotherCellKeepsTheTextAndClosesTheEditor) {
  grid->KeyDown(VK_RETURN, 0);
  grid->InplaceEditor()->Type("x");
  grid->InplaceEditor()->KeyDown(VK_DOWN, 0);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Cells(1, 1), "x");
  grid->ClickCell(2, 3);
  EXPECT_FALSE(grid->EditorMode());
}

TEST_F(StringGridEditTest, NoEditorWithoutTheOptionOrWithRowSelect) {
  struct Case {
    const char* name;
    unsigned options;
  } cases[] = {
      {"editing off", goFixedVertLine},
      {"whole-row selection", goEditing | goRowSelect},
  };
  for (const Case& c : cases) {
    grid->SetOptions(goEditing);
    ASSERT_TRUE(grid->ShowEditor());
    grid->SetOptions(c.options);  // closes an open editor
    EXPECT_FALSE(grid->EditorMode()) << c.name;
    EXPECT_FALSE(grid->ShowEditor()) << c.name;
    grid->KeyPress('z');
    EXPECT_FALSE(grid->EditorMode()) << c.name;
  }
  EXPECT_EQ(grid->Cells(1, 1), "Layer1");
  EXPECT_EQ(log, "");
}

}  // namespace
}  // namespace platform
