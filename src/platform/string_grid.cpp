#include "platform/string_grid.h"

#include <algorithm>

#include "platform/keys.h"
#include "platform/std_controls.h"

namespace platform {

namespace {
const std::string kEmpty;
}

StringGrid::StringGrid(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  Resize();
}

StringGrid::~StringGrid() {
  // The editor is owned (and destroyed) with the grid's other components;
  // nothing it does while it goes may reach the grid.
  if (editor_) editor_->OnChange = nullptr;
}

void StringGrid::Resize() {
  cells_.resize(static_cast<std::size_t>(row_count_));
  for (auto& r : cells_) r.resize(static_cast<std::size_t>(col_count_));
  col_widths_.resize(static_cast<std::size_t>(col_count_), default_col_width_);
  row_heights_.resize(static_cast<std::size_t>(row_count_), default_row_height_);
  row_ = std::clamp(row_, std::min(fixed_rows_, row_count_ - 1), std::max(0, row_count_ - 1));
  col_ = std::clamp(col_, std::min(fixed_cols_, col_count_ - 1), std::max(0, col_count_ - 1));
  top_row_ = std::clamp(top_row_, fixed_rows_, std::max(fixed_rows_, row_count_ - 1));
}

void StringGrid::SetColCount(int n) {
  n = std::max(1, n);
  if (n == col_count_) return;
  HideEditor();
  col_count_ = n;
  fixed_cols_ = std::min(fixed_cols_, n - 1);
  Resize();
  SyncPeer();
}

void StringGrid::SetRowCount(int n) {
  n = std::max(1, n);
  if (n == row_count_) return;
  HideEditor();
  row_count_ = n;
  fixed_rows_ = std::min(fixed_rows_, n - 1);
  Resize();
  SyncPeer();
}

void StringGrid::SetFixedCols(int n) {
  n = std::clamp(n, 0, col_count_ - 1);
  if (n == fixed_cols_) return;
  fixed_cols_ = n;
  Resize();
  SyncPeer();
}

void StringGrid::SetFixedRows(int n) {
  n = std::clamp(n, 0, row_count_ - 1);
  if (n == fixed_rows_) return;
  fixed_rows_ = n;
  top_row_ = n;
  Resize();
  SyncPeer();
}

void StringGrid::SetOptions(unsigned o) {
  if (o == options_) return;
  options_ = o;
  if (!(o & goEditing) || (o & goRowSelect)) HideEditor();
  SyncPeer();
}

const std::string& StringGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return kEmpty;
  return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void StringGrid::SetCells(int col, int row, const std::string& text) {
  if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return;
  auto& c = cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
  if (c == text) return;
  c = text;
  SyncPeer();
}

std::string StringGrid::CellDisplayText(const std::string& text, int* image_index) {
  if (image_index) *image_index = -1;
  static const std::string kOpen = "<IMG src=\"idx:";
  if (text.compare(0, kOpen.size(), kOpen) != 0) return text;
  std::size_t p = kOpen.size();
  int n = 0;
  bool digits = false;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
    n = n * 10 + (text[p] - '0');
    if (n > 1000000) return text;
    ++p;
    digits = true;
  }
  if (!digits || text.compare(p, 2, "\">") != 0) return text;
  if (image_index) *image_index = n;
  return text.substr(p + 2);
}

void StringGrid::SetGridImages(ImageList* images) {
  images_ = images;
  SyncPeer();
}

bool StringGrid::SelectCell(int col, int row) {
  if (col < fixed_cols_ || row < fixed_rows_ || col >= col_count_ || row >= row_count_) return false;
  if (col == col_ && row == row_) return true;
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, col, row, can);
  if (!can) return false;
  HideEditor();
  col_ = col;
  row_ = row;
  SyncPeer();
  return true;
}

void StringGrid::SetDefaultColWidth(int w) {
  if (w <= 0) return;
  default_col_width_ = w;
  std::fill(col_widths_.begin(), col_widths_.end(), w);
  SyncPeer();
}

void StringGrid::SetDefaultRowHeight(int h) {
  if (h <= 0) return;
  default_row_height_ = h;
  std::fill(row_heights_.begin(), row_heights_.end(), h);
  SyncPeer();
}

int StringGrid::ColWidths(int col) const {
  return col >= 0 && col < col_count_ ? col_widths_[static_cast<std::size_t>(col)] : 0;
}

void StringGrid::SetColWidths(int col, int w) {
  if (col < 0 || col >= col_count_ || w < 0) return;
  col_widths_[static_cast<std::size_t>(col)] = w;
  SyncPeer();
}

int StringGrid::RowHeights(int row) const {
  return row >= 0 && row < row_count_ ? row_heights_[static_cast<std::size_t>(row)] : 0;
}

void StringGrid::SetRowHeights(int row, int h) {
  if (row < 0 || row >= row_count_ || h < 0) return;
  row_heights_[static_cast<std::size_t>(row)] = h;
  SyncPeer();
}

void StringGrid::SetTopRow(int r) {
  r = std::clamp(r, fixed_rows_, std::max(fixed_rows_, row_count_ - 1));
  if (r == top_row_) return;
  top_row_ = r;
  PlaceEditor();
  SyncPeer();
}

TRect StringGrid::CellRect(int col, int row) const {
  if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return {};
  if (row >= fixed_rows_ && row < top_row_) return {};
  int x = 0;
  for (int c = 0; c < col; ++c) x += col_widths_[static_cast<std::size_t>(c)];
  int y = 0;
  for (int r = 0; r < fixed_rows_ && r < row; ++r) y += row_heights_[static_cast<std::size_t>(r)];
  if (row >= fixed_rows_)
    for (int r = top_row_; r < row; ++r) y += row_heights_[static_cast<std::size_t>(r)];
  return {x, y, x + col_widths_[static_cast<std::size_t>(col)], y + row_heights_[static_cast<std::size_t>(row)]};
}

void StringGrid::MouseToCell(int x, int y, int& col, int& row) const {
  col = row = -1;
  if (x < 0 || y < 0) return;
  int acc = 0;
  for (int c = 0; c < col_count_; ++c) {
    acc += col_widths_[static_cast<std::size_t>(c)];
    if (x < acc) {
      col = c;
      break;
    }
  }
  acc = 0;
  for (int r = 0; r < row_count_; ++r) {
    if (r >= fixed_rows_ && r < top_row_) continue;
    acc += row_heights_[static_cast<std::size_t>(r)];
    if (y < acc) {
      row = r;
      break;
    }
  }
  if (col < 0 || row < 0) col = row = -1;
}

void StringGrid::ClickCell(int col, int row, ShiftState shift) {
  if (!Enabled() || col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return;
  TRect r = CellRect(col, row);
  int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
  MouseDown(MouseButton::mbLeft, shift | ssLeft, x, y);
  SelectCell(std::max(col, fixed_cols_), row);
  if (OnClickCell) OnClickCell(this, row, col);
  Click();
  MouseUp(MouseButton::mbLeft, shift, x, y);
}

void StringGrid::DblClickCell(int col, int row) {
  if (!Enabled() || col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return;
  if (OnDblClickCell) OnDblClickCell(this, row, col);
  DblClick();
}

// ---------------------------------------------------------------- editing

std::string StringGrid::GetEditText(int col, int row) {
  std::string value = Cells(col, row);
  if (OnGetEditText) OnGetEditText(this, col, row, value);
  return value;
}

void StringGrid::SetEditText(int col, int row, const std::string& value) {
  SetCells(col, row, value);
  if (OnSetEditText) OnSetEditText(this, col, row, value);
}

void StringGrid::SetEditorMode(bool v) {
  if (v) ShowEditor();
  else HideEditor();
}

bool StringGrid::ShowEditor() {
  if (editing_) return true;
  if (!(options_ & goEditing) || (options_ & goRowSelect) || !Enabled() || col_ < fixed_cols_ || row_ < fixed_rows_ || col_ >= col_count_ ||
      row_ >= row_count_)
    return false;
  if (!editor_) {
    editor_ = new Edit(this);
    editor_->SetName("InplaceEditor");
    editor_->SetVisible(false);
    editor_->SetParent(this);
    editor_->OnChange = [this](Component*) {
      if (editing_) SetEditText(edit_col_, edit_row_, editor_->Text());
    };
    editor_->OnKeyDown = [this](Component*, std::uint16_t& key, ShiftState shift) { EditorKeyDown(key, shift); };
  }
  edit_col_ = col_;
  edit_row_ = row_;
  edit_original_ = Cells(col_, row_);
  const std::string text = GetEditText(col_, row_);
  editor_->SetText(text);  // editing_ is still off: opening changes no cell
  editing_ = true;
  editor_->SelectAll();
  PlaceEditor();
  editor_->Show();
  if (Focused()) editor_->SetFocus();
  SyncPeer();
  return true;
}

void StringGrid::HideEditor() {
  if (!editing_) return;
  editing_ = false;
  const bool had_focus = editor_->Focused();
  editor_->Hide();
  if (had_focus) SetFocus();
  SyncPeer();
}

void StringGrid::CancelEditor() {
  if (!editing_) return;
  if (Cells(edit_col_, edit_row_) != edit_original_) SetEditText(edit_col_, edit_row_, edit_original_);
  HideEditor();
}

void StringGrid::PlaceEditor() {
  if (!editing_ || !editor_) return;
  TRect r = CellRect(edit_col_, edit_row_);
  editor_->SetBounds(r.Left, r.Top, std::max(0, r.Width() - 1), std::max(0, r.Height() - 1));
}

void StringGrid::EditorKeyDown(std::uint16_t& key, ShiftState shift) {
  if (shift & (ssCtrl | ssAlt)) return;
  switch (key) {
    case VK_RETURN:
      HideEditor();
      key = 0;
      break;
    case VK_ESCAPE:
      CancelEditor();
      key = 0;
      break;
    case VK_UP:
    case VK_DOWN:
    case VK_TAB:
      // Leave the editor and move, as the grid does.
      HideEditor();
      DoKeyDown(key, shift);
      break;
    default:
      break;
  }
}

void StringGrid::DoKeyDown(std::uint16_t& key, ShiftState shift) {
  if (shift & (ssCtrl | ssAlt)) return;
  switch (key) {
    case VK_UP: SelectCell(col_, row_ - 1); key = 0; break;
    case VK_DOWN: SelectCell(col_, row_ + 1); key = 0; break;
    case VK_LEFT: SelectCell(col_ - 1, row_); key = 0; break;
    case VK_RIGHT: SelectCell(col_ + 1, row_); key = 0; break;
    case VK_TAB:
      if (!(options_ & goEditing)) break;  // the form moves the focus
      SelectCell((shift & ssShift) ? col_ - 1 : col_ + 1, row_);
      key = 0;
      break;
    case VK_F2:
    case VK_RETURN:
      if (options_ & goEditing) {
        if (ShowEditor()) key = 0;
      }
      break;
    default:
      break;
  }
}

void StringGrid::DoKeyPress(char& key) {
  if (!editing_) {
    if (!(options_ & goEditing)) return;
    if (static_cast<unsigned char>(key) < 0x20 && key != '\b') return;
    // The typed character replaces the cell's text (the editor opens with
    // all of it selected).
    if (!ShowEditor()) return;
  }
  // Keys that reach the grid while its editor is open (the trail byte of a
  // double-byte character typed as the editor opened) are the editor's.
  editor_->DoKeyPress(key);
  key = 0;
}

}  // namespace platform
