#pragma once
// The main window's file commands: new, open (by extension), add, save,
// save as, close, the version-7 and version-4 exports and the recent files.
// Each command works on the active drawing window and puts its caption,
// undo lists, modified flag, the recent files and the remembered folders in
// order; the native readers and writers do the reading and writing.
#include <string>

namespace platform {
class OpenDialog;
class SaveDialog;
struct SaveTarget;
}  // namespace platform

namespace qz {

class TDrawingWindow;
class TMDIChild;
class TMainForm;

/// Opens `path` as a drawing by its extension (case-insensitive), by the
/// table of shell/incoming_files: ".RA8", ".RO7" and ".DO4" in a new
/// drawing window through the native readers, the foreign formats through
/// their reader into a new window named after the file with ".RA8".
/// Every other extension and a path without one are refused with a
/// message that names the file and the reason. A native reader that fails
/// closes the window made for it (the reader has said why). Only a file
/// that opened goes into the recent files.
void OpenDrawingFile(TMainForm& form, const std::string& path);
/// Whether OpenDrawingFile reads files of `path`'s kind (by extension).
bool OpensFile(const std::string& path);
/// Whether a DXF, DWG, JWW or SXF file opened now gets its layers: the
/// ReadLayerOpen setting, inverted while Shift is held down.
bool ReadLayerOpenNow();

/// `filter` (an open dialog's "text|patterns|..." filter) with only the
/// "*.ext" patterns whose files OpenDrawingFile reads; a pair left without
/// pattern goes, and a description that lists its patterns in parentheses
/// lists the kept ones.
std::string OpenableFilter(const std::string& filter);

/// A recent file chosen: the first drawing window whose caption is `name`
/// exactly is brought to the front (and `name` moves to the top of the
/// list); otherwise OpenDrawingFile(name).
void MRUFilesClick(TMainForm& form, const std::string& name);

/// New: a drawing window named "NONAME<n>.ra8" in the drawing folder, n the
/// number of open drawing windows + 1; no file is written.
void AcFileNewExecute(TMainForm& form);
/// Open: asks for a file (CADOpenDialog), opens it or brings its window to
/// the front, adds it to the recent files and remembers its folder.
void AcFileOpenExecute(TMainForm& form);
/// Add: merges a version-8 file's pages into the active drawing.
void AcFileAddExecute(TMainForm& form);
/// Enabled while a drawing window is open.
void AcFileAddUpdate(TMainForm& form);
/// Writes the window's drawing to its caption and puts that into the
/// recent files. A drawing that came from another format and was never
/// saved goes through SaveDrawingWindowAs when a file of its name is
/// there, so that no other drawing is replaced unasked. True when written.
bool SaveDrawingWindow(TMainForm& form, TDrawingWindow& window);
/// Asks for a name (SaveDialog, the caption's file name proposed), asks
/// before replacing a file, writes version 8 and takes the name as the
/// caption. True when written.
bool SaveDrawingWindowAs(TMainForm& form, TDrawingWindow& window);
/// Asks whether the file a save replaces may go (No the default) and true
/// when the save may go on. The question is asked by the save's one target
/// check (`target.replaces`), never by looking at the path again.
bool MayReplace(TMainForm& form, const platform::SaveTarget& target, const std::string& question);
/// Save: SaveDrawingWindow of the active drawing window (beeps with none).
void AcFileSaveExecute(TMainForm& form);
/// Enabled while a drawing window is open and modified.
void AcFileSaveUpdate(TMainForm& form);
/// Save as: SaveDrawingWindowAs of the active drawing window.
void AcFileSaveAsExecute(TMainForm& form);
/// Close: closes the active drawing window (beeps with none).
void AcFileCloseExecute(TMainForm& form);
/// Exports the active drawing as version 7 (".RO7") or version 4 (".DO4")
/// under a name asked for; caption, recent files and Modified stay.
void RO7WriteItemClick(TMainForm& form);
void DO4WriteItemClick(TMainForm& form);

/// Shows the recent files as the items "MRUFileItem1".. of the file menu,
/// above Exit (as many items as the list may hold; the unused ones hidden).
void RefreshRecentFilesMenu(TMainForm& form);

/// The main window's shared file dialogs (made on first use, owned by the
/// form): "CADOpenDialog" and "SaveDialog".
platform::OpenDialog& CADOpenDialogOf(TMainForm& form);
platform::SaveDialog& SaveDialogOf(TMainForm& form);

/// The folder of a drawing's file (the file it was opened from or last
/// saved to); empty for a drawing that is in no file yet (new, or read
/// from another format). The save dialogs of the drawing start there.
std::string DrawingFolderOf(const TMDIChild& doc);

/// Where an export of `doc` asks for its file: the folder of the last file
/// of that kind written (`lastFolder`), else the drawing's own, else
/// `configured` (made when it is not there yet).
std::string ExportFolderOf(const TMDIChild& doc, const std::string& lastFolder, const std::string& configured);

/// Connects the file commands to the main window's actions, menu items,
/// tool buttons and recent files, and answers MainSeams().OpenDrawingFile.
/// The window must be built.
void InstallFileCommands(TMainForm& form);

}  // namespace qz
