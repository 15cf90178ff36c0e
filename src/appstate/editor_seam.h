#pragma once
// The main window's text editor (the editor tab of the tool panel) as the
// lower layers reach it: element reports, NC programs and the script
// language's editor functions put their text there and read it back. The
// shell fills the seam when it builds the tab; without it every call does
// nothing and the editor reads as empty.
#include <functional>
#include <string>
#include <vector>

namespace qz {

struct EditorSeam {
  /// Replaces the editor's text with `lines`; a non-empty `fileName` becomes
  /// the editor's file (what Save writes to). The text counts as unchanged.
  std::function<void(const std::vector<std::string>& lines, const std::string& fileName)> SetText;
  /// Brings the editor tab to the front.
  std::function<void()> Show;
  /// The editor's lines.
  std::function<std::vector<std::string>()> Lines;
  /// The editor's file (the path its status bar shows).
  std::function<std::string()> FileName;
  /// Names the editor's file (what its status bar shows and Save writes to).
  std::function<void(const std::string& fileName)> SetFileName;
};

/// The one editor seam of the program.
EditorSeam& EditorSeams();

/// The editor's text := `lines` (file name kept); nothing without an editor.
void SetEditorLines(const std::vector<std::string>& lines);
/// The editor's text := `lines`, its file := `fileName`.
void SetEditorText(const std::vector<std::string>& lines, const std::string& fileName);
/// The editor tab to the front; nothing without an editor.
void ShowEditorTab();
/// The editor's lines; empty without an editor.
std::vector<std::string> EditorLines();
/// The editor's file; "" without an editor.
std::string EditorFileName();
/// The editor's file := `fileName` (its text kept); nothing without an editor.
void SetEditorFileName(const std::string& fileName);

}  // namespace qz
