#pragma once
// What both roads of a drawing import (the CAD library's and the CAD
// panel's) share: their settings and result, the message of what did not
// come in, and the steps that begin and end an import on the current page.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cadlib {
class TciSHXFontList;
}

namespace qz {

class TMDIChild;
struct tgPage;

/// A kind of entity a read file holds that the drawing will not receive,
/// by the file format's own name ("SPLINE", "HATCH", ...), and how many.
struct PanelNotRead {
  std::string Kind;
  long Count = 0;
};

/// What the import reads of the settings and the main window; the caller
/// fills it (settings store, the main window's font box, the view fit).
struct PanelImportSettings {
  bool BlackConvert = false;  // pen 0 becomes AutoPenLine
  bool WhiteConvert = false;  // pen 7 becomes AutoPenLine
  int AutoPenLine = 0;
  /// Font of imported texts (the main window's FontComboBox).
  std::string FontName;
  /// The SHX fonts the CAD library measures texts with (the previews'
  /// fonts); none: multi-line texts keep their own lines only and
  /// tolerances stay out.
  cadlib::TciSHXFontList* Fonts = nullptr;
  /// Fits the view to the page (ZoomToFit); nothing when empty.
  std::function<void(TMDIChild&)> FitView;
};

/// What an import did not bring: the kinds of the file the drawing did not
/// receive, with their counts (TCADPanel::NotRead of the panel it copied),
/// in the order the reader met them; empty when everything came in.
struct PanelImportResult {
  std::vector<PanelNotRead> NotRead;
};

/// The user's message for what an import did not bring: `lead`, then one
/// line "KIND: COUNT" per kind, then `hint` (what else reads them; left
/// out when empty). Empty when the list is.
std::string NotReadMessage(const std::vector<PanelNotRead>& notRead, std::string_view lead,
                           std::string_view hint);

/// The kind under which the imports tell lines of a length that is not 0
/// but too short for a drawing to keep (under 0.001).
std::string ShortLinesKind();

/// Of the lines refused as too short (`refused`, their lengths), those the
/// drawing's own size makes meaningful: at least 1/10,000 of the larger
/// side of the box of all its lines (`x0`, `y0`, `x1`, `y1`, the refused
/// ones included). Shorter ones are chords and strokes below any view.
long MeaningfulShortLines(const std::vector<double>& refused, double x0, double y0, double x1, double y1);

/// The start of an import into the current page of `doc` (a page that is
/// out of range becomes the first): the busy cursor, the page named after
/// the file (with its extension), its own layers dropped when `useLayers`
/// is set and nothing stands on it, the drawing's import flag.
tgPage& BeginImport(TMDIChild& doc, const std::string& path, bool useLayers);
/// The end of an import: a page left without layers gets one; with the
/// file's layers the first one shown becomes current (else the first);
/// the page and layer grids refreshed, the view fitted (`settings.FitView`),
/// the page repainted once, the busy cursor off and the running command
/// restarted.
void EndImport(TMDIChild& doc, bool useLayers, const PanelImportSettings& settings);

}  // namespace qz
