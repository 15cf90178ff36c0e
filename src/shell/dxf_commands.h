#pragma once
// The main window's DXF exchange: the convert menu's DXF reads (with the
// load-method chooser), DWG and DWF reads and DXF export, and the main
// window's hidden CAD preview panel that DXF, JWW and SXF files are read
// into before they are copied into a drawing (shell/incoming_files).
#include <string>

#include "files/cadpanel/panel_import.h"
#include "shell/incoming_files.h"

namespace qz {

class TCADPanel;
class TMainForm;

/// A panel reader: TCADPanel::LoadDxf, LoadJww, LoadSxf.
using PanelLoader = void (TCADPanel::*)(const std::string&, std::string&);

/// Reads `path` into the emptied panel; shows the reader's error text and
/// empties the panel again when the file could not be read whole.
bool ReadIntoPanel(const std::string& path, PanelLoader load);

/// What the panel import takes from the settings and the main window.
PanelImportSettings PanelImportSettingsOf(const TMainForm& form);

/// The main window's hidden CAD preview panel ("CADPanel").
TCADPanel& MainCadPanel();

/// Shows the load-method chooser for `kind` ("DXF"): LM_NEW_FILE,
/// LM_NEW_PAGE or LM_CANCEL; `useLayers` gets the state of its check box.
int ChooseLoadMethod(TMainForm& form, const std::string& kind, bool& useLayers);

/// Convert > DXF read: asks for a file, the load method, then imports into
/// a new drawing or a new page of the active drawing.
void DXFReadItemClick(TMainForm& form);
/// Convert > DXF rescue read, DWG read and DWF read: as DXF read, through
/// the CAD library.
void DXFReadExItemClick(TMainForm& form);
void DWGReadItemClick(TMainForm& form);
void DWFReadItemClick(TMainForm& form);
/// Convert > DXF export: writes the current page of the active drawing.
void DXFWriteItemClick(TMainForm& form);

}  // namespace qz
