#pragma once
// The DWG reader's table entities and fields: the cells of an ACAD_TABLE
// (sizes, texts, merged ranges, overrides), FIELD and FIELDLIST objects,
// read from the object data and handed on as the DXF groups a DXF file
// gives them, so that both readers fill the model through one path.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cadlib/dwg/ci_dwg_bits.h"
#include "cadlib/base/ci_dwg_codes.h"
#include "cadlib/dwg/ci_dwg_groups.h"

namespace cadlib {

using TDwgText = std::function<std::string()>;

/// A typed value of a field or a cell: its data type (1 long, 2 double,
/// 4 text, 8 date, 16 2D point, 32 3D point, 64 handle, 128 bytes; 0 none)
/// and, from 2007 on, the text it shows.
struct TDwgValue {
  int32_t Type = 0;
  int32_t Unit = 0;  // from 2007 on (0 none, 1 distance, 2 angle ...)
  int32_t Long = 0;
  double Real = 0;
  std::string Text, Bytes, Shown;
  TFPoint Point;
  uint64_t Handle = 0;
  bool HandleValue = false;  // a handle to be read from the handle stream
};

/// One cell of a table.
struct TDwgTableCell {
  int Type = 1;  // 1 text, 2 block
  int EdgeFlags = 0;
  bool Merged = false, AutoFit = false;
  int32_t MergedWidth = 1, MergedHeight = 1;
  double Rotation = 0, BlockScale = 1;
  std::string Text;
  std::vector<std::string> AttdefTexts;
  std::vector<uint64_t> Attdefs;
  uint64_t Block = 0, Field = 0, TextStyle = 0;
  /// From 2007 on the cell has a value: its data type and unit.
  bool HasValue = false;
  int32_t DataType = 0, UnitType = 0;
  bool HasOverride = false;
  int32_t Override = 0;
  int VirtualEdge = 0;
  int Alignment = 0, FillColor = 0, TextColor = 0;
  bool FillNone = false;
  double TextHeight = 0;
  // By the model's border index (5 top, 1 right, 2 bottom, 4 left).
  int BorderColor[6] = {}, BorderWeight[6] = {}, BorderVisible[6] = {};
};

/// The table's own part behind the insert's: flags, direction, grid and
/// cells, the overrides of its style.
struct TDwgTable {
  int Flags = 0;
  TFPoint Direction{1, 0, 0};
  int32_t Rows = 0, Cols = 0;
  std::vector<double> RowHeights, ColWidths;
  std::vector<TDwgTableCell> Cells;  // row by row
  int32_t TableOverride = 0;
  bool TitleSuppressed = false, HeaderSuppressed = false;
  int FlowDirection = 0;
  double HorzMargin = 0, VertMargin = 0;
  int32_t BorderColorOverride = 0, BorderWeightOverride = 0, BorderVisibleOverride = 0;
  uint64_t Style = 0;
};

/// The table's data behind the insert part (R13 to 2007 layout); the
/// handles follow the block record, the attributes and the end of
/// sequence. Counts are checked against the bits that remain.
void ReadDwgTableData(TdwgBits& b, const TDwgText& text, TciDWGVersion v, TDwgTable& t);
/// The handles behind the block record, attributes and end of sequence:
/// the style, then per cell its field (text) or block, its attribute
/// definitions and its text style.
void ReadDwgTableHandles(TdwgBits& h, uint64_t self, TciDWGVersion v, TDwgTable& t);

/// The ACAD_TABLE groups of the table's own part (behind 10, 2, 210).
/// `styleName` names a text style by its handle.
void EmitDwgTable(TDxfGroups& g, const TDwgTable& t, const std::function<std::string(uint64_t)>& styleName);

/// A FIELD object.
struct TDwgField {
  uint64_t Owner = 0;
  std::string Evaluator, Code, Format, ErrorMessage, ValueText;
  std::vector<uint64_t> Children, Objects;
  int32_t EvalOption = 0, Filing = 0, State = 0, EvalStatus = 0, ErrorCode = 0;
  std::vector<std::pair<std::string, TDwgValue>> Data;
  TDwgValue Value;
};

/// The field's data behind the common object data; the children and
/// objects are counted here and read with the handles
/// (`ReadDwgFieldHandles`).
void ReadDwgField(TdwgBits& b, const TDwgText& text, TciDWGVersion v, uint64_t handleBitsLeft, TDwgField& f);
void ReadDwgFieldHandles(TdwgBits& h, uint64_t self, TDwgField& f);
/// A FIELDLIST: the field handles (behind the owner and reactors).
int32_t ReadDwgFieldListCount(TdwgBits& b, uint64_t handleBitsLeft);

void EmitDwgField(TDxfGroups& g, uint64_t handle, const TDwgField& f);
void EmitDwgFieldList(TDxfGroups& g, uint64_t handle, uint64_t owner, const std::vector<uint64_t>& fields);

/// A TABLESTYLE object (R13 to 2007 layout): the style's own values and
/// per cell style (data, title, header) the text and fill, with its six
/// borders in the order top, inside level, bottom, left, inside upright,
/// right.
struct TDwgTableStyle {
  uint64_t Owner = 0;
  bool Read = false;  // false: the file's layout is not read (2010 on)
  std::string Description;
  int FlowDirection = 0, Flags = 0;
  double HorzMargin = 0.06, VertMargin = 0.06;
  bool TitleSuppressed = false, HeaderSuppressed = false;
  struct TCell {
    double TextHeight = 0.18;
    int Alignment = 1, TextColor = 0, FillColor = 7;
    bool BkColorOn = false;
    int BorderWeight[6] = {-2, -2, -2, -2, -2, -2};
    bool BorderVisible[6] = {true, true, true, true, true, true};
    int BorderColor[6] = {};
    int DataType = 0, UnitType = 0;  // from 2007 on
    uint64_t TextStyle = 0;
  } Cells[3];
};

/// The style's data behind the common object data; 2007 files have two
/// more numbers per cell style. Counts are bounded by the data.
void ReadDwgTableStyle(TdwgBits& b, const TDwgText& text, TciDWGVersion v, TDwgTableStyle& s);
/// The text styles of the three cell styles (behind owner and reactors).
void ReadDwgTableStyleHandles(TdwgBits& h, uint64_t self, TDwgTableStyle& s);
/// The TABLESTYLE groups; `styleName` names a text style by its handle.
/// A style whose data was not read gives only its handle and owner.
void EmitDwgTableStyle(TDxfGroups& g, uint64_t handle, const TDwgTableStyle& s,
                       const std::function<std::string(uint64_t)>& styleName);

}  // namespace cadlib
