#pragma once
// BMI data-file import: the text exchange format of a 2D CAD system, in
// its keyword dialect ("BMI DOUBLE DATA FORMAT" on the first line) and its
// 80-column card dialect, into the current page and layer of a drawing.
#include <string>
#include <string_view>

namespace qz {

class TMDIChild;

/// What the import takes from the settings and the main window.
struct BmiImportSettings {
  int PenLine = 0;  // geometry
  int PenDim = 0;   // dimensions
  int PenText = 0;  // texts
  std::string FontName;
};

/// Reads the file (a CP932 path) into `doc`; false when it cannot be read
/// ("BMIファイルオープンできません。"). Sets the current layer to 0 and
/// refreshes the page and layer lists; the caller fits and repaints.
bool ReadBmiFile(TMDIChild& doc, const std::string& path, const BmiImportSettings& settings);
/// The same on the file's text in memory. False when the text was cut short:
/// its last line has no line end, its last keyword record lacks a value its
/// element is made of, or a record of cards runs out of cards. The record
/// the cut fell in is not made; what was read before it stays. `damaged`
/// receives the count of records the file lost or damaged on the way: a
/// record line or card one byte off a keyword, a number that does not
/// scan, a keyword record that gives a property twice (it ran into the
/// next record) or lacks one its element is made of.
bool ReadBmiText(TMDIChild& doc, std::string_view text, const BmiImportSettings& settings,
                 int* damaged = nullptr);

}  // namespace qz
