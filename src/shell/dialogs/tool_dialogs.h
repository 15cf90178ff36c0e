#pragma once
// The Tools menu's conversion dialogs (stroke-font text, ...): made once at
// start-up after the language file is read, owned by the main window, and
// bound to their menu items.
namespace qz {

class TMainForm;

void InstallToolDialogs(TMainForm& form);

}  // namespace qz
