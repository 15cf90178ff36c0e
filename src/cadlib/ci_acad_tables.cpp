#include "cadlib/ci_acad_tables.h"

#include <algorithm>

namespace cadlib {

namespace {
const TClassInfo kAcadTable{"TciDXFAcadTable", TciDXFInsert::StaticClass()};
}  // namespace

TClass TciDXFAcadTable::StaticClass() { return &kAcadTable; }

int CellBorderBit(int property, int border) {
  int edge = -1;
  switch (border) {
    case 5: edge = 0; break;
    case 1: edge = 1; break;
    case 2: edge = 2; break;
    case 4: edge = 3; break;
    default: break;
  }
  return edge < 0 || property < 0 || property > 2 ? 0 : 0x40 << (4 * property + edge);
}

double TciDXFAcadTable::GetRowHeight(int row) const {
  return row >= 0 && std::size_t(row) < rowHeights_.size() ? rowHeights_[std::size_t(row)] : 0;
}

double TciDXFAcadTable::GetColWidth(int col) const {
  return col >= 0 && std::size_t(col) < colWidths_.size() ? colWidths_[std::size_t(col)] : 0;
}

void TciDXFAcadTable::SetRowHeight(int row, double h) {
  if (row < 0 || row >= rows_) return;
  if (rowHeights_.size() <= std::size_t(row)) rowHeights_.resize(std::size_t(row) + 1, 0.0);
  rowHeights_[std::size_t(row)] = h;
}

void TciDXFAcadTable::SetColWidth(int col, double w) {
  if (col < 0 || col >= cols_) return;
  if (colWidths_.size() <= std::size_t(col)) colWidths_.resize(std::size_t(col) + 1, 0.0);
  colWidths_[std::size_t(col)] = w;
}

TciAcadTableCell* TciDXFAcadTable::GetCell(int col, int row) {
  if (rows_ <= 0 || cols_ <= 0) return nullptr;
  col = std::clamp(col, 0, cols_ - 1);
  row = std::clamp(row, 0, rows_ - 1);
  return &cells_[{row, col}];
}

const TciAcadTableCell* TciDXFAcadTable::FindCell(int col, int row) const {
  auto it = cells_.find({row, col});
  return it == cells_.end() ? nullptr : &it->second;
}

}  // namespace cadlib
