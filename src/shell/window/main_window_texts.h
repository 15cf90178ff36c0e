#pragma once
// The main window's texts: every caption and hint of the main window that
// the language table names, and ApplyLanguage that sets them.
#include <cstdint>
#include <vector>

namespace qz {

class TMainForm;

/// Which property of a component a row sets.
enum class TextProperty { Caption, Hint };

/// One row: the language-text id, the component's name and its property.
struct MainWindowText {
  std::int32_t Id;
  const char* Name;
  TextProperty Property;
};

/// The rows, in the order of the form's groups (455 rows).
const std::vector<MainWindowText>& MainWindowTextTable();

/// Sets every caption and hint of the table from the language table ("***"
/// for a missing id). A caption of an action relabels its linked menu items
/// and buttons; a component the window does not have is skipped.
void ApplyLanguage(TMainForm& form);

}  // namespace qz
