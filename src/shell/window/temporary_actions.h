#pragma once
// The main window's actions that start temporary commands or flip a switch
// from the keyboard: cut, copy and paste (Ctrl+X, Ctrl+C, Ctrl+V, also on
// the Edit menu; while the running command waits for a text they work on
// that text in the command box instead), the shortcut switch (F12) and
// AutoPoint (Tab); the command tabs' change and mouse-over handlers.
namespace qz {

class TMainForm;

/// Makes (or completes, when the form already has them) the actions
/// AcCut, AcCopy, AcPaste, AcKbdShortCut and AcAutoPoint of the form's
/// action list, with their keys, and links the Edit menu's Cut, Copy and
/// Paste items to them; puts the title frame's move button on the page
/// panel. Called once the window is built.
void InstallTemporaryActions(TMainForm& form);

}  // namespace qz
