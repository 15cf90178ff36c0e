#pragma once
// What the symbol commands need of the main window: the symbol a
// quick-symbol button chose, and the input box's open dialog set up on the
// symbol folder for their name steps.

namespace qz {

class TMainForm;

/// Connects the window seams QuickSymbolName and PrepareOpenDialog.
void InstallSymbolInput(TMainForm& form);

}  // namespace qz
