#pragma once
// The editor tab of the tool panel: a plain text editor (usually an NC
// program or a report the drawing commands wrote) with its tool bar (new,
// open, save, save as, find, find next, replace, print), its pop-up menu
// (undo Ctrl+Z, redo Ctrl+A, cut, copy, paste, select all Ctrl+Alt+A) and a
// status bar naming its file. InstallEditorTab builds the tab's controls,
// binds them and fills the editor seam (appstate/editor_seam.h) through
// which the rest of the program writes into the editor; Edit > Dump
// (DumpItem) writes the active drawing's element list there.
#include <string>
#include <vector>

namespace platform {
class FindDialog;
class ReplaceDialog;
class TextEditor;
}

namespace qz {

class TMainForm;

void InstallEditorTab(TMainForm& form);

/// The editor control (nullptr before the tab is built).
platform::TextEditor* EditorOf(TMainForm& form);
/// The editor's file: the text of its status bar.
std::string EditorStatusText(TMainForm& form);

// The handlers of the tab's buttons and the find and replace dialogs.
void EditFileNewClick(TMainForm& form);
void EditFileOpenClick(TMainForm& form);
void EditFileSaveClick(TMainForm& form);
void EditFileSaveAsClick(TMainForm& form);
/// Before the program closes: a modified text is offered for saving (Yes
/// saves it, asking for a name when it has none; No drops it; Cancel, or a
/// save that did not happen, keeps the program open). True: it may close.
bool EditorTabCloseQuery(TMainForm& form);
void EditFindClick(TMainForm& form);
void EditFindNextClick(TMainForm& form);
void EditReplaceClick(TMainForm& form);
void EditPrintClick(TMainForm& form);
void DoFindText(TMainForm& form);
void ReplaceDialogFind(TMainForm& form);
void DoReplaceText(TMainForm& form);
/// One search of `ed` from its caret with a find dialog's options (frDown,
/// frMatchCase, frWholeWord); the match is selected, a beep when there is
/// none (or the text is empty).
bool SearchEditor(platform::TextEditor& ed, const std::string& text, unsigned dialogOptions);
/// The replace dialog's Replace on `ed`: a selection that matches the find
/// text (with nothing selected, the caret) takes the replace text, a
/// selection that does not is kept, and the next match is selected; with
/// frReplaceAll every further match is replaced, each once, and the dialog
/// closed. The caller checks the find text.
void ReplaceInEditor(platform::TextEditor& ed, platform::ReplaceDialog& dlg);
/// Gives a find or replace dialog its words in the program's language.
void SetFindDialogTexts(platform::FindDialog& dlg);
/// Edit > Dump: the active drawing's elements into the editor; a beep
/// without a drawing.
void DumpItemClick(TMainForm& form);

}  // namespace qz
