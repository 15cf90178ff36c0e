#pragma once
// One door for drawings that come in from files. The table of the formats
// a drawing window opens (native drawings read straight into a window of
// their own name; foreign ones by a reader and an importer) serves File >
// Open, the recent files, the file dialog's filter and the command line;
// the convert menu's reads take their reader from here too. Every foreign
// drawing comes in by one sequence: read first (a file that cannot be read
// changes nothing), then a new window named after the file with ".RA8" or
// a new page, the import, the recent files, undo emptied, modified set.
#include "files/incoming_refusal.h"
#include <memory>
#include <string>
#include <string_view>

#include "files/cadpanel/panel_import.h"

namespace cadlib {
class TciCADImage;
}

namespace qz {

class TCADPanel;
class TMainForm;
class TMDIChild;

/// The main window's hidden CAD preview panel ("CADPanel"), which the DXF,
/// JWW and SXF readers read into before the import copies it into a drawing.
TCADPanel& MainCadPanel();
/// Drops the panel and what was read into it (the program's start).
void ResetMainCadPanel();

/// A panel reader: TCADPanel::LoadDxf, LoadJww, LoadSxf.
using PanelLoader = void (TCADPanel::*)(const std::string&, std::string&);

/// Reads `path` into the emptied panel; shows the reader's error text and
/// empties the panel again when the file could not be read whole.
bool ReadIntoPanel(const std::string& path, PanelLoader load);

/// What the user is told of a panel read that failed with `error`: the
/// file's name, then in the window's language why (damaged, or cut short
/// when `cut`), with the line the read failed on.
std::string ReadErrorMessage(const std::string& path, const std::string& error, long line, bool cut);

/// Every file that comes in, a drawing of our own as much as a foreign one,
/// is a regular file of at most 1 GiB: anything else is refused with a
/// message naming the file, before a window opens or a byte is read.
bool MayReadIncoming(TMainForm& form, const std::string& path);

/// What the panel import takes from the settings and the main window.
PanelImportSettings PanelImportSettingsOf(const TMainForm& form);

/// What a foreign reader read, kept until it is imported. The panel
/// readers read into the main window's CAD panel (MainCadPanel).
struct IncomingData {
  std::string Bytes;                                  // NC programs, BMI files
  std::shared_ptr<const cadlib::TciCADImage> Image;  // the CAD library's drawing
  /// The import has told the user what of the file it did not bring.
  bool ToldNotRead = false;
};

/// A foreign format: its reader (false: nothing was read and the reader
/// has said why) and its importer into the current page of a drawing
/// (false: what was read is only a part of the file, and it has said so).
struct IncomingReader {
  bool (*Read)(TMainForm& form, const std::string& path, IncomingData& data);
  bool (*Import)(TMainForm& form, TMDIChild& doc, const std::string& path, IncomingData& data,
                 bool useLayers);
};

/// The readers, by name for the convert menu's commands.
extern const IncomingReader kDxfPanelReader;   // DXF through the CAD panel
extern const IncomingReader kCadLibraryReader; // DXF, DWG, DWF and DWFX through the CAD library
extern const IncomingReader kJwwReader;        // JWW drawings and JWS parts
extern const IncomingReader kSxfReader;        // SXF feature files (.sfc)
extern const IncomingReader kNcReader;         // NC programs
extern const IncomingReader kBmiReader;        // BMI data files

/// A row of the table of formats a drawing window opens by name.
struct IncomingFormat {
  const char* Extension;  // upper case, with the dot
  /// Native drawings: read into a new window captioned with the path.
  int (*ReadNative)(TMDIChild& doc, std::string_view path);
  /// Native drawings that come from an older version: modified once read.
  bool Upgraded;
  /// Foreign drawings: read, then imported into a new window.
  const IncomingReader* Foreign;
  /// The foreign format's layers follow the layer setting (and Shift).
  bool LayersBySetting;
};

/// How a read file comes in: the buttons of the load-method chooser
/// (their numbers are its modal results).
enum LoadMethod : int {
  LM_NEW_FILE = 100,  ///< into a new drawing window
  LM_NEW_PAGE = 101,  ///< into a new page of the active drawing
  LM_CANCEL = 102,
};

/// The row of an upper-case extension ("DXF" with its dot), or null when
/// a drawing window does not open such files.
const IncomingFormat* IncomingFormatOf(const std::string& upperExt);

/// Reads `path` with `reader` and, when that succeeded, imports it: into a
/// new drawing window named after the file with ".RA8" (LM_NEW_FILE, or
/// when no drawing is open) or into a new page of the active drawing named
/// after the file (LM_NEW_PAGE). With `remember` the path goes into the recent
/// files, unless the file proved to be cut short or brought nothing (both
/// said in a message). Then the undo lists are emptied and the drawing is marked
/// modified; a new window remembers that its drawing was never saved under
/// its name. A new window that nothing came into is closed again. False
/// when nothing was imported.
bool ImportIncoming(TMainForm& form, const std::string& path, const IncomingReader& reader, int method,
                    bool useLayers, bool remember);

/// ImportIncoming into a new drawing window (LM_NEW_FILE).
bool ImportIntoNewDrawing(TMainForm& form, const std::string& path, const IncomingReader& reader,
                          bool useLayers, bool remember);

}  // namespace qz
