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
  /// The file ends inside its last line (no line end after it, and it
  /// stops inside a comment or right after a word's letter): the file was
  /// cut short. What was read stays. A program needs no end mark, so a cut
  /// between two lines cannot be told.
  bool CutShort = false;
  /// Lines that are no program text (control characters, bytes above 0x7E
  /// outside comments, a comment bracket closed without being opened or a
  /// comment left open), read as the reader reads any line: the file is
  /// damaged there. The first of them, counted from 1.
  std::int64_t UnreadableLines = 0;
  std::int64_t FirstUnreadableLine = 0;
  /// The text has the form of a program: a "%" line of its own first, a
  /// comment line first, or at least half of its lines holding a word (a
  /// letter and its number). A program that draws nothing is still one.
  bool ProgramForm = false;
};

/// Reads the program at `path` (a CP932 path) into `doc`. Does not fit the
/// view nor repaint; the caller shows the messages.
NcImportResult ReadNcFile(TMDIChild& doc, const std::string& path);
/// The same on the program's text in memory.
NcImportResult ReadNcText(TMDIChild& doc, std::string_view text);

}  // namespace qz
