#pragma once
// Table styles: the look of a table's data, title and header cells, its
// cell margins and flow direction.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cadlib/model/ci_acad_tables.h"
#include "cadlib/model/ci_dictionaries.h"

namespace cadlib {

class TciDXFStyle;

/// The look of one kind of cell.
struct TciAcadTableCellStyle {
  /// A text style of the drawing, counted: it stays while a cell style
  /// holds it, whichever of its table and the table style goes first. A
  /// table style's own cell styles take it through `SetCellTextStyle`, so
  /// that a text style freed directly is dropped.
  TciTableRef<TciDXFStyle> TextStyle;
  double TextHeight = 0.18;
  /// 1..9: the 3 x 3 attachment grid (1 top left ... 9 bottom right).
  int CellAlignment = 1;
  TciColorCAD TextColor = MakeColorCAD(acIndexColor, 0);
  TciColorCAD FillColor = MakeColorCAD(acIndexColor, 7);
  bool BkColorOn = false;
  int DataType = 0, UnitType = 0;
  std::array<TciCellBorderParam, 6> Borders{};
};

class TciDXFAcadTableStyle : public TciDXFDictionaryItem {
 public:
  static TClass StaticClass();
  TClass ClassType() const override { return StaticClass(); }
  ~TciDXFAcadTableStyle() override;
  /// Index 255 (none chosen yet) and other numbers past the header give
  /// the data cell style.
  TciAcadTableCellStyle& GetCellStyle(int type);
  const TciAcadTableCellStyle& GetCellStyle(int type) const;
  std::string Description;
  int Flags = 0;
  int FlowDirection = 0;
  double HorzCellMargin = 0.06, VertCellMargin = 0.06;
  bool TitleSuppressed = false, HeaderSuppressed = false;
  /// The entity's flags are the style's.
  int32_t GetFlags() const override { return Flags; }
  void SetFlags(int32_t f) override { Flags = f; }
  /// The text style of a cell style (counted), the table style listed
  /// with the text style so that a text style freed directly is dropped.
  void SetCellTextStyle(int type, TciDXFStyle* style);
  /// Each cell style without a text style gets the one named in XML, else
  /// "STANDARD".
  void LoadedInternal(TciDXFConverter* conv) override;
  /// A text style going away: the cell styles holding it drop it uncounted.
  void RemoveReferenceNotification(TciDXFEntity* gone) override;
  /// The item's attributes ("Flags" among them), "Description", "FlowDirection",
  /// "HorzCellMargin", "VertCellMargin", "TitleSuppressed",
  /// "HeaderSuppressed", then a "CellStyle" child per cell style (data,
  /// title, header: "TextStyle", "Height", "CellAlignment", "TextColor",
  /// "FillColor", "BkColorOn", "DataType", "UnitType" and a "Border" child
  /// per border with "Color", "LineWeight" and "Visible").
  int ToXMLNode(TciNode* node, uint32_t modes) override;
  int FromXMLNode(const TciXMLType& type, TciNodeSample* node, bool isChild,
                  TciNode* report) override;

 private:
  std::array<TciAcadTableCellStyle, 3> cells_{};
  /// The text styles that list this table style among their referrers.
  std::vector<TciDXFStyle*> watched_;
  // Text styles named in XML, found on loading.
  std::array<std::string, 3> textStyleNames_{};
  int cellStylesRead_ = 0;
};

/// Makes table styles known to the model's XML reading.
void RegisterTableStyleClasses();

/// The table style of a handle among the drawing's table styles
/// ("TABLESTYLES" of OBJECTS); null when none.
TciDXFAcadTableStyle* FindTableStyle(const TciDXFConverter* conv, uint64_t handle);

/// The table style of that name (letter case ignored) among the drawing's
/// table styles, made and loaded when missing, and the TABLESTYLES
/// dictionary of OBJECTS with it; null without a drawing or OBJECTS.
TciDXFAcadTableStyle* TableStyleByName(TciDXFConverter* conv, const std::string& name);

/// The state of reading one TABLESTYLE object's groups: the first 7 group
/// starts the data cell style, the second the title, the third the header;
/// cell groups before the first 7 go to the data cell style.
class TciTableStyleGroupReader {
 public:
  /// One group: its code, text, integer and real value. True when the
  /// group was the style's.
  bool Read(TciDXFAcadTableStyle& s, TciDXFConverter* conv, int code, const std::string& text,
            int32_t integer, double real);

 private:
  uint8_t current_ = 255;
  TciAcadTableCellStyle extra_;
};

}  // namespace cadlib
