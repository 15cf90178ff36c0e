#pragma once
// Copies the entities of a TCADPanel into the current page of a drawing:
// the second stage of opening or importing a DXF (and later JWW and SXF)
// file.
#include <string>

#include "files/import_end.h"

namespace qz {

class TCADPanel;
class TMDIChild;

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
