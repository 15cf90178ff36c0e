#pragma once
// The main window's DXF exchange: the convert menu's DXF reads (with the
// load-method chooser), DWG and DWF reads and DXF export. The files come in
// through shell/files/incoming_files.
#include <string>

#include "files/cadpanel/panel_import.h"
#include "shell/files/incoming_files.h"

namespace qz {

class TMainForm;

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
