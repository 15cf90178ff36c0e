#include "cadlib/model/ci_acad_tables.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "cadlib/base/ci_colors.h"
#include "cadlib/model/ci_model_text.h"
#include "cadlib/model/ci_styles.h"
#include "cadlib/model/ci_table_generator.h"
#include "cadlib/model/ci_table_styles.h"
#include "cadlib/xml/ci_xml.h"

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

namespace {

// The size of slot i: 0 before the first; past the sizes given, the last
// one, or the default while none is given.
double SizeAt(const std::vector<double>& sizes, int i, double fallback) {
  if (i < 0) return 0;
  if (sizes.empty()) return fallback;
  return std::size_t(i) < sizes.size() ? sizes[std::size_t(i)] : sizes.back();
}

// Stores a size; the slots between keep the size they answered before.
void StoreSize(std::vector<double>& sizes, int i, double v, double fallback) {
  if (sizes.size() <= std::size_t(i)) sizes.resize(std::size_t(i) + 1, SizeAt(sizes, int(sizes.size()), fallback));
  sizes[std::size_t(i)] = v;
}

// The sum of the sizes of slots 0..i-1, without walking the slots past the
// sizes given (a grid may have far more of them).
double SizesBefore(const std::vector<double>& sizes, int i, double fallback) {
  if (i <= 0) return 0;
  if (sizes.empty()) return fallback * i;
  const std::size_t n = std::min(std::size_t(i), sizes.size());
  double sum = 0;
  for (std::size_t k = 0; k < n; ++k) sum += sizes[k];
  return sum + double(std::size_t(i) - n) * sizes.back();
}

}  // namespace

double TciDXFAcadTable::DefaultRowHeight() const {
  const TciDXFConverter* c = GetConverter();
  return (c ? c->HeadVars.TextSize : cnstDefHeadVarStruct().TextSize) + 0.12;
}

double TciDXFAcadTable::GetRowHeight(int row) const { return SizeAt(rowHeights_, row, DefaultRowHeight()); }

double TciDXFAcadTable::GetColWidth(int col) const { return SizeAt(colWidths_, col, 10 * DefaultRowHeight()); }

void TciDXFAcadTable::SetRowHeight(int row, double h) {
  if (row >= 0 && row < rows_) StoreSize(rowHeights_, row, h, DefaultRowHeight());
}

void TciDXFAcadTable::SetColWidth(int col, double w) {
  if (col >= 0 && col < cols_) StoreSize(colWidths_, col, w, 10 * DefaultRowHeight());
}

TciAcadTableCell* TciDXFAcadTable::GetCell(int col, int row) {
  if (rows_ <= 0 || cols_ <= 0) return nullptr;
  col = std::clamp(col, 0, cols_ - 1);
  row = std::clamp(row, 0, rows_ - 1);
  auto [it, made] = cells_.try_emplace({row, col});
  if (made) it->second.CellType = row == 0 ? cttTitle : row == 1 ? cttHeader : cttData;
  return &it->second;
}

const TciAcadTableCell* TciDXFAcadTable::FindCell(int col, int row) const {
  auto it = cells_.find({row, col});
  return it == cells_.end() ? nullptr : &it->second;
}

// ---- Editing the grid ----

bool TciDXFAcadTable::EnumRange(const TciCellRange& range, const std::function<bool(int col, int row)>& proc) {
  if (!proc) return true;
  for (int row = range.Top; row <= range.Bottom; ++row)
    for (int col = range.Left; col <= range.Right; ++col)
      if (!proc(col, row)) return false;
  return true;
}

bool TciDXFAcadTable::EnumCells(const std::function<bool(int col, int row)>& proc) const {
  if (rows_ <= 0 || cols_ <= 0) return true;
  return EnumRange(TciCellRange{0, 0, cols_ - 1, rows_ - 1}, proc);
}

std::vector<TciCellRange> TciDXFAcadTable::MergedRanges() const {
  // As the block is drawn: a cell inside an earlier range is no base.
  std::vector<TciCellRange> out;
  auto inside = [&out](int r, int c) {
    for (const TciCellRange& g : out)
      if (c >= g.Left && c <= g.Right && r >= g.Top && r <= g.Bottom) return true;
    return false;
  };
  for (const auto& [at, k] : cells_) {
    const int r = at.first, c = at.second;
    if (r >= rows_ || c >= cols_) continue;
    const long long w = std::max(k.MergedWidth, 1), h = std::max(k.MergedHeight, 1);
    if ((w == 1 && h == 1) || inside(r, c)) continue;
    out.push_back({c, r, int(std::min(cols_ - 1LL, c + w - 1)), int(std::min(rows_ - 1LL, r + h - 1))});
  }
  return out;
}

bool TciDXFAcadTable::GetBaseCellRange(int col, int row, TciCellRange& range) const {
  if (rows_ <= 0 || cols_ <= 0) return false;
  col = std::clamp(col, 0, cols_ - 1);
  row = std::clamp(row, 0, rows_ - 1);
  range = {col, row, col, row};
  for (const TciCellRange& g : MergedRanges())
    if (col >= g.Left && col <= g.Right && row >= g.Top && row <= g.Bottom) {
      range = g;
      break;
    }
  return true;
}

TciAcadTableCell* TciDXFAcadTable::GetBaseCell(int col, int row) {
  TciCellRange g;
  return GetBaseCellRange(col, row, g) ? GetCell(g.Left, g.Top) : nullptr;
}

TFRect TciDXFAcadTable::GetMergedRect(int col, int row) const {
  TFRect box;
  TciCellRange g;
  if (!GetBaseCellRange(col, row, g)) return box;
  const double h = DefaultRowHeight();
  box.Left = SizesBefore(colWidths_, g.Left, 10 * h);
  box.Right = SizesBefore(colWidths_, g.Right + 1, 10 * h);
  box.Top = -SizesBefore(rowHeights_, g.Top, h);
  box.Bottom = -SizesBefore(rowHeights_, g.Bottom + 1, h);
  return box;
}

bool TciDXFAcadTable::GetCellOffsets(int col, int row, int& colOffset, int& rowOffset) const {
  TciCellRange g;
  if (!GetBaseCellRange(col, row, g)) return false;
  colOffset = g.Right - std::clamp(col, 0, cols_ - 1);
  rowOffset = g.Bottom - std::clamp(row, 0, rows_ - 1);
  return true;
}

void TciDXFAcadTable::ApplyRange(const TciCellRange& g) {
  // Member cells not made yet stay unmade: a missing cell is a plain one
  // and the base's size covers it.
  for (auto& [at, k] : cells_) {
    const int r = at.first, c = at.second;
    if (r < g.Top || r > g.Bottom || c < g.Left || c > g.Right) continue;
    k.MergedValue = r == g.Top && c == g.Left ? 0 : 1;
    k.MergedWidth = k.MergedHeight = 1;
  }
  TciAcadTableCell* base = GetCell(g.Left, g.Top);
  base->MergedValue = 0;
  base->MergedWidth = g.Right - g.Left + 1;
  base->MergedHeight = g.Bottom - g.Top + 1;
}

bool TciDXFAcadTable::MergeCells(int col, int row, int extraRows, int extraCols) {
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return false;
  const TciCellRange g{col, row, int(std::min(cols_ - 1LL, col + std::max(extraCols, 0) * 1LL)),
                       int(std::min(rows_ - 1LL, row + std::max(extraRows, 0) * 1LL))};
  for (const TciCellRange& o : MergedRanges())
    if (o.Left <= g.Right && g.Left <= o.Right && o.Top <= g.Bottom && g.Top <= o.Bottom)
      ApplyRange({o.Left, o.Top, o.Left, o.Top});
  ApplyRange(g);
  return true;
}

bool TciDXFAcadTable::SplitCells(int col, int row) {
  TciCellRange g;
  if (col < 0 || row < 0 || col >= cols_ || row >= rows_ || !GetBaseCellRange(col, row, g)) return false;
  if (g.Left == g.Right && g.Top == g.Bottom) return false;
  ApplyRange({g.Left, g.Top, g.Left, g.Top});
  return true;
}

bool TciDXFAcadTable::InsertSlot(bool isRow, int at) {
  int& count = isRow ? rows_ : cols_;
  if (at < 0 || at > count || count == INT_MAX) return false;
  std::vector<TciCellRange> ranges = MergedRanges();
  std::map<std::pair<int, int>, TciAcadTableCell> moved;
  for (auto& [key, k] : cells_) {
    std::pair<int, int> to = key;
    int& v = isRow ? to.first : to.second;
    if (v >= at) ++v;
    moved.emplace(to, std::move(k));
  }
  cells_.swap(moved);
  std::vector<double>& sizes = isRow ? rowHeights_ : colWidths_;
  if (std::size_t(at) < sizes.size()) {
    const double size = sizes[std::size_t(at)];
    sizes.insert(sizes.begin() + at, size);
  }
  ++count;
  for (TciCellRange& g : ranges) {
    int& lo = isRow ? g.Top : g.Left;
    int& hi = isRow ? g.Bottom : g.Right;
    if (lo >= at) ++lo, ++hi;
    else if (hi >= at) ++hi;
    ApplyRange(g);
  }
  return true;
}

bool TciDXFAcadTable::InsertRow(int row) { return InsertSlot(true, row); }
bool TciDXFAcadTable::InsertCol(int col) { return InsertSlot(false, col); }
int TciDXFAcadTable::AddRow() { return InsertSlot(true, rows_) ? rows_ - 1 : -1; }
int TciDXFAcadTable::AddCol() { return InsertSlot(false, cols_) ? cols_ - 1 : -1; }

bool TciDXFAcadTable::DeleteSpan(bool isRow, int first, int last) {
  int& count = isRow ? rows_ : cols_;
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  if (first > last) return false;
  const int n = last - first + 1;
  std::vector<TciCellRange> ranges = MergedRanges();
  std::vector<TciCellRange> kept;
  for (const TciCellRange& g : ranges) {
    const int lo = isRow ? g.Top : g.Left, hi = isRow ? g.Bottom : g.Right;
    if (lo >= first && hi <= last) continue;  // gone with its rows
    if (lo >= first && lo <= last) {
      // The range's first row goes: its base cell, with the range's
      // contents, takes the place of the first member that stays.
      std::pair<int, int> from{g.Top, g.Left}, to = from;
      (isRow ? to.first : to.second) = last + 1;
      auto node = cells_.extract(from);
      cells_.erase(to);
      node.key() = to;
      cells_.insert(std::move(node));
    }
    const int overlap = std::max(0, std::min(hi, last) - std::max(lo, first) + 1);
    const int newLo = lo < first ? lo : lo > last ? lo - n : first;
    TciCellRange r = g;
    (isRow ? r.Top : r.Left) = newLo;
    (isRow ? r.Bottom : r.Right) = newLo + (hi - lo + 1 - overlap) - 1;
    kept.push_back(r);
  }
  std::map<std::pair<int, int>, TciAcadTableCell> moved;
  for (auto& [key, k] : cells_) {
    std::pair<int, int> to = key;
    int& v = isRow ? to.first : to.second;
    if (v >= first && v <= last) continue;
    if (v > last) v -= n;
    moved.emplace(to, std::move(k));
  }
  cells_.swap(moved);
  std::vector<double>& sizes = isRow ? rowHeights_ : colWidths_;
  if (std::size_t(first) < sizes.size()) {
    // Rows past the sizes given answer the last one: when it goes and
    // rows stay after the ones removed, it stays the last one.
    const double lastSize = sizes.back();
    const bool tookLast = std::size_t(last) >= sizes.size() - 1;
    sizes.erase(sizes.begin() + first, sizes.begin() + std::min<std::size_t>(std::size_t(last) + 1, sizes.size()));
    if (tookLast && last < count - 1) sizes.push_back(lastSize);
  }
  count -= n;
  for (const TciCellRange& g : kept) ApplyRange(g);
  return true;
}

void TciDXFAcadTable::Resize(int cols, int rows) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  // Rows and columns added at the end have no cells yet and answer the
  // last size: only the count changes.
  if (rows < rows_) DeleteRows(rows, rows_ - 1);
  rows_ = rows;
  if (cols < cols_) DeleteCols(cols, cols_ - 1);
  cols_ = cols;
}

// ---- Cell kinds and values set against the table style ----

TciAcadTableCellType TciDXFAcadTable::GetCellType(int col, int row) const {
  if (rows_ > 0 && cols_ > 0) {
    col = std::clamp(col, 0, cols_ - 1);
    row = std::clamp(row, 0, rows_ - 1);
  }
  const TciAcadTableCell* k = FindCell(col, row);
  if (!k || GetStyle()) return row == 0 ? cttTitle : row == 1 ? cttHeader : cttData;
  return k->CellType;
}

TciAcadTableCell* TciDXFAcadTable::CellAndStyled(int& col, int& row, TciAcadTableCell& styled, bool& hasStyle) {
  TciAcadTableCell* k = GetCell(col, row);
  if (!k) return nullptr;
  col = std::clamp(col, 0, cols_ - 1);
  row = std::clamp(row, 0, rows_ - 1);
  TciCellRange g;
  GetBaseCellRange(col, row, g);
  // A blank cell as the style shows it there; without a style it keeps
  // the blank cell's values.
  const TciDXFAcadTableStyle* style = GetStyle();
  hasStyle = style != nullptr;
  styled = StyledCell(*this, TciAcadTableCell{}, col, row, g.Right, g.Bottom, style);
  return k;
}

TciAcadTableCell TciDXFAcadTable::GetStyledCell(int col, int row) const {
  TciCellRange g;
  if (!GetBaseCellRange(col, row, g)) return TciAcadTableCell{};
  col = std::clamp(col, 0, cols_ - 1);
  row = std::clamp(row, 0, rows_ - 1);
  const TciAcadTableCell* k = FindCell(col, row);
  TciAcadTableCell blank;
  blank.CellType = row == 0 ? cttTitle : row == 1 ? cttHeader : cttData;
  return StyledCell(*this, k ? *k : blank, col, row, g.Right, g.Bottom, GetStyle());
}

namespace {

// Marks a value as the cell's own, or as the style's.
template <class Bits>
void MarkOwn(Bits& bits, Bits bit, bool ownValue) {
  bits = Bits(ownValue ? bits | bit : bits & ~bit);
}

const auto kEqual = [](const auto& a, const auto& b) { return a == b; };
const auto kSameColor = [](const TciColorCAD& a, const TciColorCAD& b) { return IsColorCADEqual(a, b); };

}  // namespace

template <class V, class Same>
TciAcadTableCell* TciDXFAcadTable::SetOwnProperty(int col, int row, uint8_t bit, V TciAcadTableCell::*field,
                                                  const V& v, Same same, bool ownWithoutStyle) {
  TciAcadTableCell s;
  bool styled = false;
  TciAcadTableCell* k = CellAndStyled(col, row, s, styled);
  if (!k) return nullptr;
  k->*field = v;
  MarkOwn(k->PropInit, bit, (!styled && ownWithoutStyle) || !same(s.*field, v));
  return k;
}

void TciDXFAcadTable::SetCellAlignment(int col, int row, int alignment) {
  SetOwnProperty(col, row, cpAlignment, &TciAcadTableCell::Alignment, alignment, kEqual);
}

void TciDXFAcadTable::SetCellTextStyle(int col, int row, const std::string& style) {
  SetOwnProperty(col, row, cpTextStyle, &TciAcadTableCell::TextStyle, style,
                 [](const std::string& a, const std::string& b) { return modeltext::SameText(a, b); });
}

void TciDXFAcadTable::SetCellTextColor(int col, int row, const TciColorCAD& color) {
  SetOwnProperty(col, row, cpTextColor, &TciAcadTableCell::TextColor, color, kSameColor);
}

void TciDXFAcadTable::SetCellDataType(int col, int row, int type) {
  SetOwnProperty(col, row, cpDataType, &TciAcadTableCell::DataType, type, kEqual);
}

void TciDXFAcadTable::SetCellUnitType(int col, int row, int type) {
  SetOwnProperty(col, row, cpUnitType, &TciAcadTableCell::UnitType, type, kEqual);
}

void TciDXFAcadTable::SetCellFillColor(int col, int row, const TciColorCAD& color) {
  if (SetOwnProperty(col, row, cpFillColor, &TciAcadTableCell::FillColor, color, kSameColor))
    SetCellBkColorOn(col, row, !IsColorCADEqual(color, MakeColorCAD(acIndexColor, 7)));
}

void TciDXFAcadTable::SetCellBkColorOn(int col, int row, bool on) {
  // Without a style the background is off unless the cell turns it on.
  SetOwnProperty(col, row, cpBkColorOn, &TciAcadTableCell::BkColorOn, on, kEqual, false);
}

void TciDXFAcadTable::SetCellTextHeight(int col, int row, double height) {
  TciAcadTableCell s;
  bool styled = false;
  TciAcadTableCell* k = CellAndStyled(col, row, s, styled);
  if (!k) return;
  k->TextHeight = height;
  MarkOwn(k->OwnValues, 0x20, !styled || s.TextHeight != height);
}

void TciDXFAcadTable::SetBorderValue(int col, int row, int border, int property, const TciCellBorderParam& value) {
  TciAcadTableCell s;
  bool styled = false;
  TciAcadTableCell* k = border >= 0 && border <= 5 ? CellAndStyled(col, row, s, styled) : nullptr;
  if (!k) return;
  TciCellBorderParam& b = k->Borders[std::size_t(border)];
  const TciCellBorderParam& sb = s.Borders[std::size_t(border)];
  bool same = false;
  if (property == 0) b.Color = value.Color, same = IsColorCADEqual(sb.Color, value.Color);
  if (property == 1) b.LineWeight = value.LineWeight, same = sb.LineWeight == value.LineWeight;
  if (property == 2) b.Visible = value.Visible, same = sb.Visible == value.Visible;
  const int bit = CellBorderBit(property, border);
  if (!bit) return;  // borders 0 and 3 are no edges
  MarkOwn(k->OwnValues, bit, !styled || !same);
  const int all = CellBorderBit(0, border) | CellBorderBit(1, border) | CellBorderBit(2, border);
  const int flag = border == 5 ? 1 : border == 1 ? 2 : border == 2 ? 4 : 8;
  MarkOwn(k->Flags, flag, (k->OwnValues & all) != 0);
}

void TciDXFAcadTable::SetCellBorderColor(int col, int row, int border, const TciColorCAD& color) {
  TciCellBorderParam v;
  v.Color = color;
  SetBorderValue(col, row, border, 0, v);
}

void TciDXFAcadTable::SetCellBorderLineWeight(int col, int row, int border, double weight) {
  TciCellBorderParam v;
  v.LineWeight = weight;
  SetBorderValue(col, row, border, 1, v);
}

void TciDXFAcadTable::SetCellBorderVisible(int col, int row, int border, bool visible) {
  TciCellBorderParam v;
  v.Visible = visible;
  SetBorderValue(col, row, border, 2, v);
}

// ---- Style and copies ----

TciDXFAcadTableStyle* TciDXFAcadTable::GetStyle() const { return TableStyleOf(this, GetConverter()); }

void TciDXFAcadTable::PassDownTextStyles(const TciDXFAcadTableStyle& style) {
  for (auto& [at, k] : cells_) {
    if (k.PropInit & cpTextStyle) continue;
    const TciAcadTableCellStyle& s = style.GetCellStyle(at.first == 0 ? cttTitle : at.first == 1 ? cttHeader : cttData);
    if (s.TextStyle) k.TextStyle = s.TextStyle->GetName();
  }
}

void TciDXFAcadTable::SetStyle(TciDXFAcadTableStyle* style) {
  TableStyleHandle = style ? style->GetHandle() : 0;
  if (style) PassDownTextStyles(*style);
}

void TciDXFAcadTable::SetCell(int col, int row, const TciAcadTableCell& cell) {
  const TciAcadTableCell copy = cell;  // `cell` may be the one replaced
  TciAcadTableCell* k = GetCell(col, row);
  if (!k) return;
  const TciAcadTableCellType kind = k->CellType;
  *k = copy;
  k->CellType = kind;
}

void TciDXFAcadTable::AssignEntity(const TciDXFAcadTable& source) {
  if (&source == this) return;
  AssignCommonProperties(source);
  Point = source.Point;
  Scale = source.Scale;
  Angle = source.Angle;
  SetExtrusion(source.GetExtrusion());
  // A block read from a file draws the same cells: it is shared. A
  // generated one belongs to its table: the copy keeps a generated block of
  // its own, or none, to be generated for its cells.
  TciDXFBlock* block = IsTableBlockInternal(&source) ? nullptr : source.GetBlock();
  if (!(block && SetBlock(block)) && !IsTableBlockInternal(this)) SetBlock(nullptr);
  BlockGenerated = false;
  TableFlags = source.TableFlags;
  OverrideFlags = source.OverrideFlags;
  Direction = source.Direction;
  HorzCellMargin = source.HorzCellMargin;
  VertCellMargin = source.VertCellMargin;
  OwnMargins = source.OwnMargins;
  FlowDirection = source.FlowDirection;
  TitleSuppressed = source.TitleSuppressed;
  HeaderSuppressed = source.HeaderSuppressed;
  TableStyleHandle = source.TableStyleHandle;
  BlockRecordHandle = source.BlockRecordHandle;
  rows_ = source.rows_;
  cols_ = source.cols_;
  rowHeights_ = source.rowHeights_;
  colWidths_ = source.colWidths_;
  // The cells whole, the kind each was made as among them.
  cells_ = source.cells_;
}

TciDXFMText* TciDXFAcadTable::GenerateMText(TciDXFConverter* conv, int col, int row) {
  return GenerateCellText(this, conv, col, row);
}

void TciDXFAcadTable::LoadedInternal(TciDXFConverter* conv) {
  Scale = cnstFPointSingle;
  Angle = 0;
  if (const TciDXFAcadTableStyle* style = TableStyleOf(this, conv)) PassDownTextStyles(*style);
  if (conv && conv->Status != stLoading && !conv->ReadingXML && !BlockGenerated && IsTableBlockInternal(this))
    GenerateTableBlock(this, conv, false);
  TciDXFInsert::LoadedInternal(conv);
}

// ---- XML ----

namespace {

using namespace modeltext;

std::string BoolText(bool v) { return v ? "1" : "0"; }

bool TextBool(const std::string& s, bool& v) {
  if (s != "0" && s != "1") return false;
  v = s == "1";
  return true;
}

bool TextInt(const std::string& s, long lo, long hi, int& v) {
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || n < lo || n > hi) return false;
  v = int(n);
  return true;
}

bool TextUInt64(const std::string& s, uint64_t& v) {
  if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  v = std::strtoull(s.c_str(), nullptr, 10);
  return errno == 0;
}

std::string Sizes(const std::vector<double>& list) {
  std::string s;
  for (double v : list) s += (s.empty() ? "" : ", ") + DoubleText(v);
  return s;
}

void WriteCell(TciNode* node, int row, int col, const TciAcadTableCell& c) {
  node->AddAttribNV("Row", std::to_string(row));
  node->AddAttribNV("Col", std::to_string(col));
  node->AddAttribNV("Text", c.Text);
  node->AddAttribNV("TextStyle", c.TextStyle);
  node->AddAttribNV("Height", DoubleText(c.TextHeight));
  node->AddAttribNV("CellAlignment", std::to_string(c.Alignment));
  node->AddAttribNV("TextColor", ColorToText(c.TextColor));
  node->AddAttribNV("FillColor", ColorToText(c.FillColor));
  node->AddAttribNV("BkColorOn", BoolText(c.BkColorOn));
  node->AddAttribNV("DataType", std::to_string(c.DataType));
  node->AddAttribNV("UnitType", std::to_string(c.UnitType));
  node->AddAttribNV("IsText", BoolText(c.IsText));
  node->AddAttribNV("CellType", std::to_string(int(c.CellType)));
  node->AddAttribNV("Flags", std::to_string(c.Flags));
  node->AddAttribNV("MergedValue", std::to_string(c.MergedValue));
  node->AddAttribNV("MergedWidth", std::to_string(c.MergedWidth));
  node->AddAttribNV("MergedHeight", std::to_string(c.MergedHeight));
  node->AddAttribNV("AutoFit", BoolText(c.AutoFit));
  node->AddAttribNV("OverrideFlag", std::to_string(c.OverrideFlag));
  node->AddAttribNV("VirtualEdge", BoolText(c.VirtualEdge));
  node->AddAttribNV("NumAttdefs", std::to_string(c.NumAttdefs));
  node->AddAttribNV("BlockScale", DoubleText(double(c.BlockScale)));
  node->AddAttribNV("Rotation", DoubleText(double(c.Rotation)));
  node->AddAttribNV("BlockRecord", std::to_string(c.BlockRecordHandle));
  node->AddAttribNV("AttdefHandle", std::to_string(c.AttdefHandle));
  node->AddAttribNV("FieldHandle", std::to_string(c.FieldHandle));
  node->AddAttribNV("AttdefValue", c.AttdefValue);
  node->AddAttribNV("PropInit", std::to_string(int(c.PropInit)));
  node->AddAttribNV("OwnValues", std::to_string(c.OwnValues));
  for (const TciCellBorderParam& b : c.Borders) {
    TciNode* border = node->AddChildNV("Border", "");
    border->AddAttribNV("Color", ColorToText(b.Color));
    border->AddAttribNV("LineWeight", DoubleText(b.LineWeight));
    border->AddAttribNV("Visible", BoolText(b.Visible));
  }
}

bool ReadCellAttribute(TciAcadTableCell& c, const std::string& n, const std::string& v) {
  double d;
  if (n == "Text") c.Text = v;
  else if (n == "TextStyle") c.TextStyle = v;
  else if (n == "AttdefValue") c.AttdefValue = v;
  else if (n == "Height") return TextDouble(v, c.TextHeight);
  else if (n == "CellAlignment") return TextInt(v, INT_MIN, INT_MAX, c.Alignment);
  else if (n == "TextColor") return TextToColor(v, c.TextColor);
  else if (n == "FillColor") return TextToColor(v, c.FillColor);
  else if (n == "BkColorOn") return TextBool(v, c.BkColorOn);
  else if (n == "DataType") return TextInt(v, INT_MIN, INT_MAX, c.DataType);
  else if (n == "UnitType") return TextInt(v, INT_MIN, INT_MAX, c.UnitType);
  else if (n == "IsText") return TextBool(v, c.IsText);
  else if (n == "CellType") {
    int t;
    if (!TextInt(v, cttData, cttHeader, t)) return false;
    c.CellType = TciAcadTableCellType(t);
  }
  else if (n == "Flags") return TextInt(v, INT_MIN, INT_MAX, c.Flags);
  else if (n == "MergedValue") return TextInt(v, INT_MIN, INT_MAX, c.MergedValue);
  else if (n == "MergedWidth") return TextInt(v, INT_MIN, INT_MAX, c.MergedWidth);
  else if (n == "MergedHeight") return TextInt(v, INT_MIN, INT_MAX, c.MergedHeight);
  else if (n == "AutoFit") return TextBool(v, c.AutoFit);
  else if (n == "OverrideFlag") return TextInt(v, INT_MIN, INT_MAX, c.OverrideFlag);
  else if (n == "VirtualEdge") return TextBool(v, c.VirtualEdge);
  else if (n == "NumAttdefs") return TextInt(v, INT_MIN, INT_MAX, c.NumAttdefs);
  else if (n == "BlockScale" || n == "Rotation") {
    if (!TextDouble(v, d)) return false;
    (n == "BlockScale" ? c.BlockScale : c.Rotation) = float(d);
  } else if (n == "BlockRecord") return TextUInt64(v, c.BlockRecordHandle);
  else if (n == "AttdefHandle") return TextUInt64(v, c.AttdefHandle);
  else if (n == "FieldHandle") return TextUInt64(v, c.FieldHandle);
  else if (n == "PropInit") {
    int p;
    if (!TextInt(v, 0, 255, p)) return false;
    c.PropInit = uint8_t(p);
  } else if (n == "OwnValues") return TextInt(v, INT_MIN, INT_MAX, c.OwnValues);
  else return false;
  return true;
}

bool ReadBorder(TciCellBorderParam& b, TciNodeSample* node) {
  for (int i = 0; i < node->GetAttributeNodesCount(); ++i) {
    TciNodeSample* a = node->GetAttribNode(i);
    const std::string n = a->GetName(), v = AttrText(a);
    bool ok = n == "Color" ? TextToColor(v, b.Color)
              : n == "LineWeight" ? TextDouble(v, b.LineWeight)
              : n == "Visible" ? TextBool(v, b.Visible)
                               : false;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int TciDXFAcadTable::ToXMLNode(TciNode* node, uint32_t modes) {
  int n = TciDXFInsert::ToXMLNode(node, modes);
  node->AddAttribNV("RowCount", std::to_string(rows_));
  node->AddAttribNV("ColumnCount", std::to_string(cols_));
  node->AddAttribNV("RowHeights", Sizes(rowHeights_));
  node->AddAttribNV("ColWidths", Sizes(colWidths_));
  node->AddAttribNV("TableFlags", std::to_string(TableFlags));
  node->AddAttribNV("OverrideFlags", std::to_string(int(OverrideFlags)));
  node->AddAttribNV("Direction", PointText(Direction));
  node->AddAttribNV("HorzCellMargin", DoubleText(HorzCellMargin));
  node->AddAttribNV("VertCellMargin", DoubleText(VertCellMargin));
  node->AddAttribNV("OwnMargins", std::to_string(int(OwnMargins)));
  node->AddAttribNV("FlowDirection", std::to_string(FlowDirection));
  node->AddAttribNV("TitleSuppressed", BoolText(TitleSuppressed));
  node->AddAttribNV("HeaderSuppressed", BoolText(HeaderSuppressed));
  node->AddAttribNV("TableStyle", HandleText(TableStyleHandle));
  node->AddAttribNV("BlockRecord", HandleText(BlockRecordHandle));
  n += 15;
  if (modes & xmCallHelp) {
    WriteCell(node->AddChildNV("Cell", ""), 0, 0, TciAcadTableCell{});
    return n + 1;
  }
  for (const auto& [at, cell] : cells_) {
    WriteCell(node->AddChildNV("Cell", ""), at.first, at.second, cell);
    ++n;
  }
  return n;
}

int TciDXFAcadTable::FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                                 TciNode* report) {
  int r = TciDXFInsert::FromXMLNode(type, node, isChild, report);
  if (r != -1) return r;
  const std::string name = GetXMLIdName(type.Id), v = AttrText(node);
  if (isChild) {
    if (name != "Cell") return -1;
    // A cell outside the grid read so far, a second cell of one place or a
    // value that does not read stops the table's reading.
    int row = -1, col = -1;
    TciNodeSample* ra = node->GetAttributeByName("Row");
    TciNodeSample* ca = node->GetAttributeByName("Col");
    if (!ra || !ca || !TextInt(AttrText(ra), 0, rows_ - 1, row) || !TextInt(AttrText(ca), 0, cols_ - 1, col) ||
        cells_.count({row, col}))
      return 1;
    TciAcadTableCell cell;
    cell.CellType = row == 0 ? cttTitle : row == 1 ? cttHeader : cttData;  // as made by its row
    for (int i = 0; i < node->GetAttributeNodesCount(); ++i) {
      TciNodeSample* a = node->GetAttribNode(i);
      if (a == ra || a == ca) continue;
      if (!ReadCellAttribute(cell, a->GetName(), AttrText(a))) return 1;
    }
    std::size_t borders = 0;
    for (int i = 0; i < node->GetChildNodeCount(); ++i) {
      TciNodeSample* b = node->GetChildNode(i);
      if (b->GetNodeType() != ntElement) continue;
      if (b->GetName() != "Border" || borders >= cell.Borders.size() || !ReadBorder(cell.Borders[borders++], b))
        return 1;
    }
    cells_[{row, col}] = std::move(cell);
    return 0;
  }
  int i = 0;
  std::vector<double> sizes;
  if (name == "RowCount" || name == "ColumnCount") {
    // Counts beyond reason are refused (the grid's cells are made on
    // demand, but the sizes and walks go by them).
    if (!TextInt(v, 0, 1 << 20, i)) return 1;
    (name == "RowCount" ? rows_ : cols_) = i;
    return 0;
  }
  if (name == "RowHeights" || name == "ColWidths") {
    if (!TextDoubleList(v, sizes)) return 1;
    (name == "RowHeights" ? rowHeights_ : colWidths_) = std::move(sizes);
    return 0;
  }
  if (name == "TableFlags") return TextInt(v, INT_MIN, INT_MAX, TableFlags) ? 0 : 1;
  if (name == "FlowDirection") return TextInt(v, INT_MIN, INT_MAX, FlowDirection) ? 0 : 1;
  if (name == "OverrideFlags" || name == "OwnMargins") {
    if (!TextInt(v, 0, 255, i)) return 1;
    (name == "OverrideFlags" ? OverrideFlags : OwnMargins) = uint8_t(i);
    return 0;
  }
  if (name == "Direction") return TextPoint(v, Direction) ? 0 : 1;
  if (name == "HorzCellMargin") return TextDouble(v, HorzCellMargin) ? 0 : 1;
  if (name == "VertCellMargin") return TextDouble(v, VertCellMargin) ? 0 : 1;
  if (name == "TitleSuppressed") return TextBool(v, TitleSuppressed) ? 0 : 1;
  if (name == "HeaderSuppressed") return TextBool(v, HeaderSuppressed) ? 0 : 1;
  if (name == "TableStyle") return TextHandle(v, TableStyleHandle) ? 0 : 1;
  if (name == "BlockRecord") return TextHandle(v, BlockRecordHandle) ? 0 : 1;
  return -1;
}

}  // namespace cadlib
