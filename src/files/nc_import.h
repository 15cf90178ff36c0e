#pragma once
// NC program import: the XY tool path of a G-code text becomes lines, arcs
// and circles on the current page and layer of a drawing. A simple two-axis
// controller: G00/G01/G02/G03 motion, G90/G91 distance mode, G92 position,
// G04 dwell; X/Y/I/J/R words (without a "." a value is in thousandths of a
// millimetre). Z, F, S, T, M and N words are read and have no effect.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

class TMDIChild;

struct NcImportResult {
  bool Opened = false;     // false: the file could not be read ("ＮＣファイルがオープンできません")
  std::int64_t Lines = 0;  // lines read
  std::int64_t ArcErrors = 0;  // circular moves whose R is too small for their two points
  /// The program opens with a "%" line (a tape's start) and ends before the
  /// closing "%", or has no "%" frame and no program end (M02 or M30): the
  /// file was cut short. What was read stays.
  bool CutShort = false;
  /// The text has the form of a program: a "%" line of its own first, or a comment line (a
  /// cut that leaves nothing to draw is still a cut).
  bool ProgramForm = false;
};

/// Reads the program at `path` (a CP932 path) into `doc`. Does not fit the
/// view nor repaint; the caller shows the messages.
NcImportResult ReadNcFile(TMDIChild& doc, const std::string& path);
/// The same on the program's text in memory.
NcImportResult ReadNcText(TMDIChild& doc, std::string_view text);

}  // namespace qz
