#include "cadlib/ci_acad_tables.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "cadlib/ci_model_text.h"
#include "cadlib/ci_xml.h"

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
  return &cells_[{row, col}];
}

const TciAcadTableCell* TciDXFAcadTable::FindCell(int col, int row) const {
  auto it = cells_.find({row, col});
  return it == cells_.end() ? nullptr : &it->second;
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

bool ReadSizes(const std::string& text, std::vector<double>& list) {
  list.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(at, end - at);
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    double d;
    if (!TextDouble(item, d)) return false;
    list.push_back(d);
    at = end + 1;
  }
  return true;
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
  node->AddAttribNV("IsText", BoolText(c.IsText));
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
  else if (n == "IsText") return TextBool(v, c.IsText);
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
    if (!ReadSizes(v, sizes)) return 1;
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
