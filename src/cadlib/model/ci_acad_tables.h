#pragma once
// Table entities (ACAD_TABLE): a grid of cells placed like a block
// reference. The block the file carries ("*T...") is what the table draws;
// the cells keep the texts, colours, borders and sizes of the grid.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/model/ci_model.h"

namespace cadlib {

/// The border of a cell's edge: 0..5 (5 top, 1 right, 2 bottom, 4 left).
struct TciCellBorderParam {
  TciColorCAD Color = MakeColorCAD(acIndexColor, 0);
  double LineWeight = -2;  // by block
  bool Visible = true;
};

/// The kind of row a cell belongs to; the table style has a cell style
/// for each.
enum TciAcadTableCellType : uint8_t { cttData = 0, cttTitle = 1, cttHeader = 2 };

/// A rectangle of cell indexes (columns Left..Right, rows Top..Bottom).
struct TciCellRange {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TciAcadTableCell {
  std::string Text;
  std::string TextStyle;
  double TextHeight = 0;
  /// 1..9: the 3 x 3 attachment grid (1 top left ... 9 bottom right).
  int Alignment = 0;
  TciColorCAD TextColor = MakeColorCAD(acIndexColor, 0);
  TciColorCAD FillColor = MakeColorCAD(acIndexColor, 7);
  bool BkColorOn = false;
  /// The kind of the cell's value (0 none, 1 integer, 2 real, 4 text, 8
  /// date, 16 2D point, 32 3D point, 64 object, 128 bytes, 512 general) and
  /// its unit (0 none, 1 distance, 2 angle, 4 area, 8 volume, 16 currency,
  /// 32 percentage), as the cell's value or its table style gives them.
  int DataType = 0, UnitType = 0;
  std::array<TciCellBorderParam, 6> Borders{};
  /// A text cell (171 = 1); else a block cell.
  bool IsText = true;
  /// The kind the cell was made as (by its row then); a table with a
  /// style answers by the row the cell is in now (`GetCellType`).
  TciAcadTableCellType CellType = cttData;
  /// 1 top, 2 right, 4 bottom, 8 left: set while the cell gives that
  /// border a value of its own (kept by the border setters).
  int Flags = 0;
  int MergedValue = 0, MergedWidth = 0, MergedHeight = 0;
  bool AutoFit = false;
  int OverrideFlag = 0;
  bool VirtualEdge = false;
  int NumAttdefs = 0;
  float BlockScale = 1, Rotation = 0;
  uint64_t BlockRecordHandle = 0, AttdefHandle = 0, FieldHandle = 0;
  std::string AttdefValue;
  /// The properties the cell gives itself (a reader sets a bit for each
  /// value it read); the table style gives the others. Bits by property:
  /// 0 alignment, 1 background on, 2 text style, 3 text colour, 4 data
  /// type, 5 fill colour, 6 unit type.
  uint8_t PropInit = 0;
  /// The text height (0x20) and border values (0x40 << (4 x property +
  /// edge); property 0 colour, 1 line weight, 2 visibility; edge 0 top,
  /// 1 right, 2 bottom, 3 left) the cell gives itself, as in OverrideFlag.
  int OwnValues = 0;
};

/// Property bits of `TciAcadTableCell::PropInit`.
enum : uint8_t {
  cpAlignment = 1, cpBkColorOn = 2, cpTextStyle = 4, cpTextColor = 8, cpDataType = 16, cpFillColor = 32,
  cpUnitType = 64
};

/// The bit of a border value in `OverrideFlag`/`OwnValues`: property 0
/// colour, 1 line weight, 2 visibility; border 5 top, 1 right, 2 bottom,
/// 4 left (0 for the others).
int CellBorderBit(int property, int border);

class TciDXFAcadTableStyle;
class TciDXFMText;

class TciDXFAcadTable : public TciDXFInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  int GetNumRows() const { return rows_; }
  int GetNumCols() const { return cols_; }
  /// Negative counts are taken as 0; rows and columns cut off take
  /// their cells with them (`Resize`).
  void SetNumRows(int n) { Resize(cols_, n); }
  void SetNumCols(int n) { Resize(n, rows_); }
  /// The row's height: 0 before the first row; past the heights given,
  /// the last one; without any, the header's text size and 0.12 (the
  /// library's text size without a drawing). A column is ten times that.
  double GetRowHeight(int row) const;
  double GetColWidth(int col) const;
  double DefaultRowHeight() const;
  /// Ignored outside the grid.
  void SetRowHeight(int row, double h);
  void SetColWidth(int col, double w);
  /// The cell at (column, row), both limited to the grid (below 0 the
  /// first, at or past the end the last), made on first request; null
  /// while the grid has no row or no column.
  TciAcadTableCell* GetCell(int col, int row);
  /// The cell if it was made, else null (no limiting).
  const TciAcadTableCell* FindCell(int col, int row) const;
  int CellCount() const { return int(cells_.size()); }

  // ---- Editing the grid ----
  /// A new row (column) of no cells before `row` (0..NumRows, NumRows
  /// adds one at the end), as high (wide) as the one it pushes on. A
  /// merged range it falls inside (after the range's first row) grows by
  /// it; ranges at or after it move on. False, changing nothing, outside
  /// 0..NumRows.
  bool InsertRow(int row);
  bool InsertCol(int col);
  /// Adds a row (column) at the end: its index.
  int AddRow();
  int AddCol();
  /// Removes the rows (columns) first..last with their cells and sizes;
  /// the part outside the grid is ignored (false when nothing is left to
  /// remove). A merged range loses the rows it had there; one whose first
  /// row goes keeps its base cell (its contents) at its new first row,
  /// and one that is left a single cell becomes a plain cell.
  bool DeleteRow(int row) { return DeleteRows(row, row); }
  bool DeleteCol(int col) { return DeleteCols(col, col); }
  bool DeleteRows(int first, int last) { return DeleteSpan(true, first, last); }
  bool DeleteCols(int first, int last) { return DeleteSpan(false, first, last); }
  /// Rows first, then columns: cut off at the end or added at the end.
  void Resize(int cols, int rows);
  /// Merges the range from (col, row) over `extraRows` more rows and
  /// `extraCols` more columns (negative counts as 0, cut at the grid's
  /// edge): (col, row) becomes its base cell, the others its members.
  /// Ranges it overlaps are split first. False outside the grid.
  bool MergeCells(int col, int row, int extraRows, int extraCols);
  /// Every cell of the merged range holding (col, row) becomes a plain
  /// cell. False when the cell is outside the grid or in no range.
  bool SplitCells(int col, int row);
  /// The merged range holding (col, row), the cell itself when in none
  /// (indexes limited to the grid as `GetCell`); false for an empty grid.
  bool GetBaseCellRange(int col, int row, TciCellRange& range) const;
  /// The top-left cell of the range holding (col, row).
  TciAcadTableCell* GetBaseCell(int col, int row);
  /// The box of the range holding (col, row) in the table's block (X to
  /// the right from the left edge, Y downward negative from the top edge);
  /// an empty box for an empty grid.
  TFRect GetMergedRect(int col, int row) const;
  /// The distances from (col, row) to the right and bottom edges of its
  /// merged range (0, 0 for a cell in none).
  bool GetCellOffsets(int col, int row, int& colOffset, int& rowOffset) const;
  /// The merged ranges of more than one cell, base cells in row order
  /// (a range is cut at the grid's edge).
  std::vector<TciCellRange> MergedRanges() const;
  /// Calls `proc(col, row)` row by row from `range.Top` to `range.Bottom`,
  /// each row from `range.Left` to `range.Right`, until it answers false;
  /// true when it never did (and at once without a procedure). The
  /// indexes are the range's as given: `proc` checks them when it must.
  static bool EnumRange(const TciCellRange& range, const std::function<bool(int col, int row)>& proc);
  /// `EnumRange` over the whole grid (nothing called for an empty one).
  bool EnumCells(const std::function<bool(int col, int row)>& proc) const;

  // ---- Cell kinds and values set against the table style ----
  /// With a table style (found by `TableStyleHandle`) row 0 is a title,
  /// row 1 a header and the others data, whatever the cell was made as;
  /// without one the cell's stored kind (a cell not made yet answers the
  /// kind it would be made with).
  TciAcadTableCellType GetCellType(int col, int row) const;
  /// The setters store the value in the cell and mark it as the cell's
  /// own; a value equal to what the table style gives the cell there
  /// leaves it unmarked, so it follows the style. A fill colour also sets
  /// the background (off for colour 7, on otherwise). Borders 0 and 3 are
  /// no edges and only store. Indexes are limited to the grid; nothing
  /// happens for an empty grid or a border outside 0..5.
  void SetCellAlignment(int col, int row, int alignment);
  void SetCellTextStyle(int col, int row, const std::string& style);
  void SetCellTextColor(int col, int row, const TciColorCAD& color);
  void SetCellFillColor(int col, int row, const TciColorCAD& color);
  void SetCellBkColorOn(int col, int row, bool on);
  void SetCellTextHeight(int col, int row, double height);
  void SetCellBorderColor(int col, int row, int border, const TciColorCAD& color);
  void SetCellBorderLineWeight(int col, int row, int border, double weight);
  void SetCellBorderVisible(int col, int row, int border, bool visible);
  void SetCellDataType(int col, int row, int type);
  void SetCellUnitType(int col, int row, int type);
  /// The cell at (col, row) as the table shows it (`StyledCell`): what it
  /// gives itself, the rest from the table style of its row. A cell of a
  /// merged range answers with the range's borders on its outer edges.
  /// Indexes are limited to the grid; a blank cell for an empty grid.
  TciAcadTableCell GetStyledCell(int col, int row) const;
  int GetCellDataType(int col, int row) const { return GetStyledCell(col, row).DataType; }
  int GetCellUnitType(int col, int row) const { return GetStyledCell(col, row).UnitType; }
  std::string GetCellTextStyle(int col, int row) const { return GetStyledCell(col, row).TextStyle; }

  // ---- Style and copies ----
  /// The table style in use (found by `TableStyleHandle`), or null.
  TciDXFAcadTableStyle* GetStyle() const;
  /// Uses `style` (null: none). Every cell made that gives no text style
  /// of its own stores the text style of the style's cell style for its
  /// row (left unmarked, so the style still decides), so that the cells
  /// keep their text style where the style is not found.
  void SetStyle(TciDXFAcadTableStyle* style);
  /// The cell at (col, row), limited to the grid, takes the values of
  /// `cell` (its kind stays that of its place). Nothing for an empty grid.
  void SetCell(int col, int row, const TciAcadTableCell& cell);
  /// A copy of `source`: the insert's place, scale, angle, extrusion and
  /// common properties, the table's own values, style, grid, sizes and
  /// cells. A block generated for the source ("*TciTbl...") is not shared:
  /// the copy draws a block of its own. Nothing when `source` is this table.
  void AssignEntity(const TciDXFAcadTable& source);
  /// The multi-line text of the cell at (col, row) (of the base cell of
  /// the merged range holding it) as the table's block places it: in the
  /// range's box less the margins, with the cell's look and its field's
  /// shown value; an empty text for a cell without one. Made and loaded in
  /// `conv` but put nowhere: the caller owns it. Indexes are limited to the
  /// grid; null for an empty grid or without a drawing.
  TciDXFMText* GenerateMText(TciDXFConverter* conv, int col, int row);
  /// The table's loading: its block holds the table as it lies (along its
  /// direction), so the insert neither scales nor turns it (scale 1,
  /// angle 0); the text styles of the table style found are passed to the
  /// cells as `SetStyle` does; a table whose block is none or one made
  /// here (`IsTableBlockInternal`) and not yet generated gets its block
  /// generated (not while a reader fills the drawing: its links are not
  /// resolved yet, and the reader generates when it is done); then the
  /// insert's loading.
  void LoadedInternal(TciDXFConverter* conv) override;
  /// Set when the table's block was generated for it; a copy starts
  /// without, so that it generates its own.
  bool BlockGenerated = false;

  /// The table's flags (90), override flags (93-96), the direction of its
  /// rows (11), margins and title/header suppression of its own style.
  int TableFlags = 0;
  uint8_t OverrideFlags = 0;
  TFPoint Direction{1, 0, 0};
  double HorzCellMargin = 0, VertCellMargin = 0;
  /// The margins the table gives itself (1 horizontal, 2 vertical); the
  /// table style gives the others.
  uint8_t OwnMargins = 0;
  int FlowDirection = 0;
  bool TitleSuppressed = false, HeaderSuppressed = false;
  /// The table style (342) and the block record (343) by handle.
  uint64_t TableStyleHandle = 0, BlockRecordHandle = 0;

  /// XML: the insert's attributes, the table's own values, the sizes of
  /// the rows and columns, and one "Cell" child per cell made (with its
  /// six "Border" children).
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  bool InsertSlot(bool isRow, int at);
  bool DeleteSpan(bool isRow, int first, int last);
  void ApplyRange(const TciCellRange& g);
  /// The cell at the limited place with what the style gives it there
  /// (a blank cell in the style) and whether there is a style; null for an
  /// empty grid.
  TciAcadTableCell* CellAndStyled(int& col, int& row, TciAcadTableCell& styled, bool& hasStyle);
  /// Stores `v` in the cell's `field` and marks it as the cell's own
  /// (`bit` of PropInit) unless the style gives the same there (`same`);
  /// without a style it is the cell's own when `ownWithoutStyle`, else
  /// when it differs from a blank cell's.
  template <class V, class Same>
  TciAcadTableCell* SetOwnProperty(int col, int row, uint8_t bit, V TciAcadTableCell::*field, const V& v,
                                   Same same, bool ownWithoutStyle = true);
  void PassDownTextStyles(const TciDXFAcadTableStyle& style);
  void SetBorderValue(int col, int row, int border, int property, const TciCellBorderParam& value);

  int rows_ = 0, cols_ = 0;
  std::vector<double> rowHeights_, colWidths_;
  std::map<std::pair<int, int>, TciAcadTableCell> cells_;  // (row, column)
};

}  // namespace cadlib
