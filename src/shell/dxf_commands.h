#pragma once
// The main window's DXF exchange: opening a .dxf file by name, the convert
// menu's DXF read (with the load-method chooser) and DXF export. Files are
// read into the main window's hidden CAD preview panel and copied into a
// drawing from there.
#include <string>

namespace qz {

class TCADPanel;
class TMainForm;

/// The main window's hidden CAD preview panel ("CADPanel").
TCADPanel& MainCadPanel();

/// Opens a DXF file by name: reads it into the panel and, when the read
/// succeeded, imports it into a new drawing window named after the file
/// with ".RA8", adds the path to the recent files, clears the undo lists
/// and marks the drawing modified. A file that cannot be read shows the
/// reader's error text and opens no window.
void OpenDxfFile(TMainForm& form, const std::string& path, bool useLayers);

/// Shows the load-method chooser for `kind` ("DXF"): 100 new file, 101 new
/// page, 102 cancel; `useLayers` gets the state of its check box.
int ChooseLoadMethod(TMainForm& form, const std::string& kind, bool& useLayers);

/// Convert > DXF read: asks for a file, the load method, then imports into
/// a new drawing or a new page of the active drawing.
void DXFReadItemClick(TMainForm& form);
/// Opens a DWG (later DWF) file by name through the CAD library: reads
/// it first and, when that succeeded, imports it into a new drawing window
/// named after the file with ".RA8", adds the path to the recent files,
/// clears the undo lists and marks the drawing modified. A file the
/// library cannot read shows the library's error and opens no window.
void OpenCadFile(TMainForm& form, const std::string& path, bool useLayers);
/// Convert > DXF rescue read, DWG read and DWF read: as DXF read, through
/// the CAD library.
void DXFReadExItemClick(TMainForm& form);
void DWGReadItemClick(TMainForm& form);
void DWFReadItemClick(TMainForm& form);
/// Convert > DXF export: writes the current page of the active drawing.
void DXFWriteItemClick(TMainForm& form);

}  // namespace qz
