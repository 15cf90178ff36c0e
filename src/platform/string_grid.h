#pragma once
// String grid: Cells by (column, row), fixed rows and columns, row select,
// column widths, MouseToCell, cell images written as a leading
// `<IMG src="idx:N">` in the cell text (drawn from Images), and row drags
// through BeginDrag / OnDragDrop. With goEditing a cell is edited in place
// by an Edit placed over it (InplaceEditor).
#include <string>
#include <vector>

#include "platform/control.h"

namespace platform {

class ImageList;
class Edit;

enum : unsigned {
  goFixedVertLine = 1, goFixedHorzLine = 2, goVertLine = 4, goHorzLine = 8, goRangeSelect = 16,
  goRowSelect = 32, goEditing = 64, goColSizing = 128, goRowMoving = 256, goThumbTracking = 512,
};

class StringGrid : public Control {
 public:
  explicit StringGrid(Component* owner);
  ~StringGrid() override;
  const char* ClassName() const override { return "TStringGrid"; }

  int ColCount() const { return col_count_; }
  int RowCount() const { return row_count_; }
  /// Growing keeps the cells; shrinking drops the cut-off ones.
  void SetColCount(int n);
  void SetRowCount(int n);
  int FixedCols() const { return fixed_cols_; }
  int FixedRows() const { return fixed_rows_; }
  void SetFixedCols(int n);
  void SetFixedRows(int n);
  unsigned Options() const { return options_; }
  void SetOptions(unsigned o);

  /// The text of a cell; "" outside the grid.
  const std::string& Cells(int col, int row) const;
  /// Sets a cell; ignored outside the grid.
  void SetCells(int col, int row, const std::string& text);
  /// Cell text without a leading image tag, and the tag's image index (-1).
  static std::string CellDisplayText(const std::string& text, int* image_index);
  ImageList* GridImages() const { return images_; }
  void SetGridImages(ImageList* images);

  int Col() const { return col_; }
  int Row() const { return row_; }
  /// Selects a cell (OnSelectCell may refuse); returns whether it moved.
  bool SelectCell(int col, int row);
  void SetRow(int r) { SelectCell(col_, r); }
  void SetCol(int c) { SelectCell(c, row_); }

  int DefaultColWidth() const { return default_col_width_; }
  int DefaultRowHeight() const { return default_row_height_; }
  void SetDefaultColWidth(int w);
  void SetDefaultRowHeight(int h);
  int ColWidths(int col) const;
  void SetColWidths(int col, int w);
  int RowHeights(int row) const;
  void SetRowHeights(int row, int h);
  int TopRow() const { return top_row_; }
  void SetTopRow(int r);

  /// The cell at client point (x, y); col and row are -1 outside the cells.
  void MouseToCell(int x, int y, int& col, int& row) const;
  /// Client bounds of a cell (scrolled by TopRow).
  TRect CellRect(int col, int row) const;

  /// A click on a cell as the user makes it at that cell: OnMouseDown with
  /// the cell's centre, selection of non-fixed cells, OnClickCell, OnClick,
  /// OnMouseUp.
  void ClickCell(int col, int row, ShiftState shift = 0);
  void DblClickCell(int col, int row);

  // --- in-place editing (goEditing) -----------------------------------------
  // F2 or Enter opens the editor on the current cell, a typed character opens
  // it with that character as the new text. While it is open every change of
  // its text goes into the cell (OnSetEditText follows); Enter closes it,
  // Esc closes it and puts back the text the cell had, Up, Down or another
  // cell closes it keeping the text. Fixed cells are never edited.

  /// Whether the in-place editor is open.
  bool EditorMode() const { return editing_; }
  /// Opens (ShowEditor) or closes keeping the text (HideEditor).
  void SetEditorMode(bool v);
  /// Opens the editor on (Col, Row) with the cell's text as
  /// OnGetEditText gives it; false when goEditing is off, the grid is
  /// disabled or the cell is fixed.
  bool ShowEditor();
  /// Closes the editor; the cell keeps what was typed.
  void HideEditor();
  /// Closes the editor and puts back the text the cell had when it opened.
  void CancelEditor();
  /// The in-place editor (an Edit on the grid, over the cell while open),
  /// made on first use; null before.
  Edit* InplaceEditor() const { return editor_; }
  /// The cell text as the editor shows it: Cells, then OnGetEditText.
  std::string GetEditText(int col, int row);
  /// Stores an edited text into the cell, then OnSetEditText.
  void SetEditText(int col, int row, const std::string& value);

  std::function<void(Component* Sender, int ACol, int ARow, bool& CanSelect)> OnSelectCell;
  /// Asked for the text the editor opens with (Value holds the cell's text).
  std::function<void(Component* Sender, int ACol, int ARow, std::string& Value)> OnGetEditText;
  /// Told of each change the editor made to a cell (already stored).
  std::function<void(Component* Sender, int ACol, int ARow, const std::string& Value)> OnSetEditText;
  /// Row first, as the grid pack has it.
  std::function<void(Component* Sender, int ARow, int ACol)> OnClickCell;
  std::function<void(Component* Sender, int ARow, int ACol)> OnDblClickCell;

 protected:
  /// Arrows move the current cell; F2, Enter, Esc and typing drive the editor.
  void DoKeyDown(std::uint16_t& key, ShiftState shift) override;
  void DoKeyPress(char& key) override;

 private:
  void Resize();
  void PlaceEditor();
  void EditorKeyDown(std::uint16_t& key, ShiftState shift);
  int col_count_ = 5, row_count_ = 5, fixed_cols_ = 1, fixed_rows_ = 1;
  unsigned options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
  ImageList* images_ = nullptr;
  int col_ = 1, row_ = 1;
  int default_col_width_ = 64, default_row_height_ = 24;
  std::vector<int> col_widths_, row_heights_;
  int top_row_ = 1;
  Edit* editor_ = nullptr;
  bool editing_ = false;
  int edit_col_ = -1, edit_row_ = -1;
  std::string edit_original_;
};

}  // namespace platform
