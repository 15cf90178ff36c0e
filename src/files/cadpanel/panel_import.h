#pragma once
// Copies the entities of a TCADPanel into the current page of a drawing:
// the second stage of opening or importing a DXF (and later JWW and SXF)
// file.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cadlib {
class TciSHXFontList;
}

namespace qz {

class TCADPanel;
class TMDIChild;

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

/// Copies every panel entity into the current page of `doc`, moved by
/// (-ExtMinX, -ExtMinY) of the panel (each ignored below 0.00005 or above
/// 1e9 in size). Points, lines, circles, arcs, ellipses, solids (as four
/// lines and a hatching element filling them, as the CAD library's import
/// brings them), linear, diameter and radius dimensions and texts become
/// elements; the other kinds are left out. The page is named after the
/// file (with its extension). With `useLayers` the panel's layer names
/// become the page's layers in the order entities first use them (the
/// page's own layers are dropped first when nothing stands on the page),
/// those of `TCADPanel::HiddenLayers` hidden, and the first layer shown
/// becomes current; otherwise everything goes on the current layer. Adds without drawing,
/// then refreshes the grids, fits the view, repaints once and restarts the
/// running command.
/// Answers what the drawing did not receive (PanelImportResult), lines the
/// drawing refuses as shorter than 0.001 among them (`ShortLinesKind`).
PanelImportResult ImportPanelEntities(TMDIChild& doc, const TCADPanel& panel, const std::string& path,
                                      bool useLayers, const PanelImportSettings& settings);

}  // namespace qz
