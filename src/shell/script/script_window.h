#pragma once
// The script editor window (TScriptDlg): the text of the current script,
// opened, saved, searched and edited here, and run against the active
// drawing window through the one script host of the program. The main
// window's script tab (edit, load, run, stop), F8 and F9, the quick script
// buttons and Esc in a drawing window reach it.
#include <memory>
#include <string>

#include "platform/form.h"

namespace platform {
class FindDialog;
class MenuItem;
class PopupMenu;
class ReplaceDialog;
class StatusBar;
class TextEditor;
class ToolButton;
}  // namespace platform

namespace qz {

class ScriptHighlighter;
class ScriptHost;
class TMainForm;

class TScriptDlg : public platform::Form {
 public:
  explicit TScriptDlg(TMainForm& main);
  ~TScriptDlg() override;
  const char* ClassName() const override { return "TScriptDlg"; }

  platform::TextEditor* Edit = nullptr;
  platform::StatusBar* StatusBar1 = nullptr;
  platform::FindDialog* FindDialog = nullptr;
  platform::ReplaceDialog* ReplaceDialog = nullptr;
  /// The editor's pop-up menu: undo, redo, cut, copy, paste, select all.
  platform::PopupMenu* PopupMenu = nullptr;
  ScriptHost& Host() { return *host_; }
  bool Running() const;

  /// Runs the editor's text against the active drawing window: true for a
  /// normal end or a stop by the user, false on an error (the caret then
  /// stands at the error and the status bar tells it).
  bool ExecuteScript();
  /// Asks the running script to stop (it ends before its next statement).
  void StopScript();
  /// Lets the user choose a script file and loads it.
  void OpenScriptFile();
  /// Loads `path` into the editor (unchanged, caption = path); false when
  /// the file cannot be read (the editor keeps its text).
  bool LoadScript(const std::string& path);
  void SaveItemClick();
  void SaveAsItemClick();
  /// A modified script offered for saving before the program closes (Yes
  /// saves, asking for a name when it has none; No drops it; Cancel, or a
  /// save that did not happen, answers false: the program stays open).
  bool QuerySaveScript();
  /// Prints the script through the main window's print dialog and its
  /// editor print component (header: the file name).
  void PrintItemClick();
  /// The find dialog's Find (also the replace dialog's): searches its text
  /// from the caret; a beep when nothing is found.
  void DoFindText(platform::FindDialog& dialog);
  /// F3: the find dialog's text and options once more, then the editor
  /// gets the focus; a beep with no find text.
  void FindNextItemClick();
  /// The replace dialog's Replace and Replace all.
  void DoReplaceText();
  /// The wheel scrolls the editor one line: up for a distance above 0,
  /// down otherwise.
  void WheelScroll(int wheelDelta);
  /// The editor window shown modally (Close or F8 ends it; its Run item
  /// closes it and runs the script, and an error shows it again).
  void ShowEditor();
  /// The editor's Run item (F9).
  void RunFromEditor();

 private:
  void BuildMenu();
  TMainForm& main_;
  std::unique_ptr<ScriptHost> host_;
  std::unique_ptr<ScriptHighlighter> highlighter_;
  bool runAfterClose_ = false;
};

/// The one script editor window of the program (null before the start-up
/// made it or after it is gone).
extern TScriptDlg* ScriptDlg;

/// Makes the script editor window and connects the script tab's buttons,
/// F8 and F9, the quick script buttons and the seams through which the
/// drawing windows ask whether a script runs and stop it.
void InstallScriptWindow(TMainForm& main);

/// A quick script button: loads the file its caption names and runs it.
void ScriptButtonClick(TMainForm& main, platform::ToolButton& button);

}  // namespace qz
