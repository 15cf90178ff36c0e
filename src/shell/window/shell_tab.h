#pragma once
// The shell tab of the tool panel: a file browser. The folder tree
// (RzShellTree in RzSizePanel3) and the folder's list (RzShellList) follow
// each other; the buttons go home (the ShellHomeFolder setting), up one
// level, to a folder chosen in a dialog, and set the list's view style.
// A double-clicked folder is entered; a file this program reads opens in a
// drawing window, any other file with the desktop's program. The folder,
// the view style and the tree's height are kept in the ini file.
#include <string>

namespace platform {
class ShellList;
class ShellTree;
class TIniFile;
}  // namespace platform

namespace qz {

class TMainForm;

/// Binds the tab's controls (laid out with the window).
void InstallShellTab(TMainForm& form);

platform::ShellList* ShellListOf(TMainForm& form);
platform::ShellTree* ShellTreeOf(TMainForm& form);

void ShellHomeButtonClick(TMainForm& form);
void ShellFoldaUpButtonClick(TMainForm& form);
void ShellSelectFoldaButtonClick(TMainForm& form);
/// The view buttons: style 0 icons, 2 list, 3 report.
void ShellViewButtonClick(TMainForm& form, int style);
/// A file opened from the list.
void ShellListOpenFile(TMainForm& form, const std::string& path);

/// From CONFIG: ShellFolder (the user's home folder when it is missing or
/// no folder) and ShellViewStyle (0, 1, 2 or 3; anything else is 0), the
/// matching view button pressed.
void ReadShellSettings(TMainForm& form, platform::TIniFile& ini);
/// To CONFIG: ShellFolder and ShellViewStyle.
void WriteShellSettings(TMainForm& form, platform::TIniFile& ini);

}  // namespace qz
