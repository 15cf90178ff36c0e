// The editor seam and its answers without an editor.
#include "appstate/editor_seam.h"

namespace qz {

EditorSeam& EditorSeams() {
  static EditorSeam seam;
  return seam;
}

void SetEditorLines(const std::vector<std::string>& lines) {
  if (EditorSeams().SetText) EditorSeams().SetText(lines, std::string());
}

void SetEditorText(const std::vector<std::string>& lines, const std::string& fileName) {
  if (EditorSeams().SetText) EditorSeams().SetText(lines, fileName);
}

void ShowEditorTab() {
  if (EditorSeams().Show) EditorSeams().Show();
}

std::vector<std::string> EditorLines() {
  return EditorSeams().Lines ? EditorSeams().Lines() : std::vector<std::string>{};
}

std::string EditorFileName() { return EditorSeams().FileName ? EditorSeams().FileName() : std::string(); }

void SetEditorFileName(const std::string& fileName) {
  if (EditorSeams().SetFileName) EditorSeams().SetFileName(fileName);
}

}  // namespace qz
