#pragma once
// Table entities (ACAD_TABLE): a grid of cells placed like a block
// reference. The block the file carries ("*T...") is what the table draws;
// the cells keep the texts, colours, borders and sizes of the grid.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cadlib/ci_model.h"

namespace cadlib {

/// The border of a cell's edge: 0..5 (5 top, 1 right, 2 bottom, 4 left).
struct TciCellBorderParam {
  TciColorCAD Color = MakeColorCAD(acIndexColor, 0);
  double LineWeight = -2;  // by block
  bool Visible = true;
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
  std::array<TciCellBorderParam, 6> Borders{};
  /// A text cell (171 = 1); else a block cell.
  bool IsText = true;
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

class TciDXFAcadTable : public TciDXFInsert {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  int GetNumRows() const { return rows_; }
  int GetNumCols() const { return cols_; }
  /// Negative counts are taken as 0.
  void SetNumRows(int n) { rows_ = n > 0 ? n : 0; }
  void SetNumCols(int n) { cols_ = n > 0 ? n : 0; }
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
  int rows_ = 0, cols_ = 0;
  std::vector<double> rowHeights_, colWidths_;
  std::map<std::pair<int, int>, TciAcadTableCell> cells_;  // (row, column)
};

}  // namespace cadlib
