#pragma once
// The main window's view and tool commands: box zoom (the temporary command
// -1 and its action F2), fit (F3), view back and forward (F4, F5), the
// cross cursor (F6), undo and redo with their enabled state (Ctrl+Z,
// Ctrl+A), folding the tool panel and the page-information panel (F10,
// F11), the fixed window sizes, full screen, the NC viewer and editor
// programs, the system information box, deleting all elements of one class,
// the information panel's pop-up menu and the layer movie.
// InstallViewCommands binds them to the actions, menu items and buttons the
// form resource made.
#include <string>
#include <vector>

#include "platform/component.h"

namespace qz {

class TMainForm;
class TMDIChild;

/// Binds the view and tool commands to the main window's actions, menu
/// items and buttons (called at the end of BuildWindow) and installs the
/// box zoom's state function.
void InstallViewCommands(TMainForm& form);

/// The box zoom (temporary command -1): two corners clicked on the drawing
/// window; the view zooms so that the box fills the window.
void BoxZoomCommand(TMDIChild& window, int event);

// Action handlers.
void AcBoxZoomExecute(TMainForm& form);
void AcAutoScaleExecute(TMainForm& form);
void AcViewUndoExecute(TMainForm& form);
void AcViewRedoExecute(TMainForm& form);
void AcCrossCursorExecute(TMainForm& form);
void AcUndoExecute(TMainForm& form);
void AcRedoExecute(TMainForm& form);
/// Enabled when neither the input box nor the editor has the focus, a
/// drawing window is open and it has a step to undo (redo).
void AcUndoUpdate(TMainForm& form);
void AcRedoUpdate(TMainForm& form);
void AcToolPanelExecute(TMainForm& form);
void AcPageInfoPanelExecute(TMainForm& form);
/// Main window 1024 x 768 (XGA) or 800 x 600 (VGA), tool panel 270 wide.
void AcXGAExecute(TMainForm& form);
void AcVGAExecute(TMainForm& form);
void FullScreenButtonClick(TMainForm& form);

/// The command line of the NC viewer or editor: a double quote followed by
/// the program path of the settings (no closing quote, no argument).
std::string NcToolCommandLine(const std::string& programPath);
/// The arguments the command line starts: the path after the quote, split
/// at blanks outside quotes; empty when nothing names a program.
std::vector<std::string> NcToolArguments(const std::string& commandLine);
void NcViewItemClick(TMainForm& form);
void NcEditItemClick(TMainForm& form);
/// Starts the settings' NC viewer (tool 0) or NC editor (tool 1) on a
/// program just written; a tool not set or not starting is said.
void StartNcToolOnProgram(int tool, const std::string& program);

/// The text of the system information box.
std::string SystemInformationText(TMainForm& form);
void SysInfoItemClick(TMainForm& form);

/// Asks, then deletes every element of class `elementClass` (0 texts, 1
/// dimensions, 2 symbols, 3 marks) on the current page and layer.
void TextDeleteItemClick(TMainForm& form, int elementClass);

/// The file button of the command input: the open dialog when the running
/// command accepts a file to open, the save dialog for one to save, else a
/// beep; the chosen name goes to the command as event 9.
void CommonDlgButtonClick(TMainForm& form);

void InfoEditorCopyClick(TMainForm& form);
void InfoEditorCleanClick(TMainForm& form);

/// The layer movie: starts it, or stops the running one.
void MovieButtonClick(TMainForm& form);
void MovieLoopItemClick(TMainForm& form);
void PlaySpeedItemClick(TMainForm& form, platform::Component* item);

}  // namespace qz
