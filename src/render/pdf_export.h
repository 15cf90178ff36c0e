#pragma once
// PDF export: the active drawing as a one-page PDF (libharu). The current
// page's paper on an A3 page (A0-A2 shrunk so that their long side spans the
// 420 mm side) or an A4 page, its title frame, and the elements of every
// shown page on shown layers at the current page's scale and frame offset.
// Monochrome; line types become dash patterns, widths fixed point widths;
// each text is written in its own face (a text's or a title-frame text's
// font, else the settings' face, as the screen draws it): every face the
// page uses is embedded as the installed TrueType font that stands for it,
// a subset of the glyphs its texts use (HarfBuzz), written in UTF-8 with a
// ToUnicode map; faces that stand for one font share it. A face without
// such a font takes the settings' face; without a font for that, a built-in
// Japanese CID font with the Shift-JIS CMap "90ms-RKSJ-H", the CP932 bytes
// written as they are.
#include <string>
#include <string_view>
#include <vector>

#include "platform/safe_save.h"
#include "render/print_renderer.h"

namespace qz {

class TMDIChild;

struct PdfExportResult {
  bool ok = false;
  std::string error;  ///< why nothing was written (English, for logs and tests)
  /// The system's error number when the file itself could not be written
  /// (disk full, no permission, a read-only disk ...); 0 when the document
  /// could not be made.
  int writeError = 0;
};

/// Builds the PDF of `window` in memory and writes it to `path` (CP932
/// system path) through a temporary file, so a failed save leaves no
/// half-written file. Reads DimHidden, TextHidden and Font of `settings`.
/// `trace`, when given, receives one line per drawing call ("dash 7 3",
/// "width 1", "arc 0 180", "stroke", "text ...") for tests and diagnostics.
PdfExportResult WritePdf(TMDIChild& window, std::string_view path, const PrintSettings& settings,
                         std::vector<std::string>* trace = nullptr, bool compress = true);
/// The same into a target the caller has checked (and asked about) once.
PdfExportResult WritePdf(TMDIChild& window, const platform::SaveTarget& target, const PrintSettings& settings,
                         std::vector<std::string>* trace = nullptr, bool compress = true);

/// Writes `value` at `out` as the PDF library writes a number into a page's
/// content (held within +-32767, five decimals rounded its way, trailing
/// zeros and a bare point dropped: "12.5", "-0", "32767") and returns the
/// end; at most 12 characters.
char* PdfNumberText(char* out, float value);

/// The libharu CID font that stands for a Windows face name (CP932):
/// "MS-Gothic", "MS-PGothic", "MS-Mincyo" or "MS-PMincyo".
const char* PdfFontFor(std::string_view faceName);

}  // namespace qz
