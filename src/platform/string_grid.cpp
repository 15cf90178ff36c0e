#include "platform/string_grid.h"

#include <algorithm>

namespace platform {

namespace {
const std::string kEmpty;
}

StringGrid::StringGrid(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  Resize();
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
  col_count_ = n;
  fixed_cols_ = std::min(fixed_cols_, n - 1);
  Resize();
  SyncPeer();
}

void StringGrid::SetRowCount(int n) {
  n = std::max(1, n);
  if (n == row_count_) return;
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

}  // namespace platform
