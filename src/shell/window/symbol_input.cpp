#include "shell/window/symbol_input.h"

#include <string>

#include "appstate/window_seams.h"
#include "platform/common_dialogs.h"
#include "shell/window/command_actions.h"
#include "shell/files/file_commands.h"
#include "shell/window/main_form.h"

namespace qz {

void InstallSymbolInput(TMainForm&) {
  MainWindowSeams& seams = WindowSeams();
  seams.QuickSymbolName = [] {
    MainWindowControls* c = MainControls();
    return c ? c->CurrentSymbolName : std::string();
  };
  seams.PrepareOpenDialog = [](const std::string& folder, const std::string& filter,
                               const std::string& extension) {
    if (!MainForm) return;
    platform::OpenDialog& dialog = CADOpenDialogOf(*MainForm);
    dialog.FileName.clear();
    dialog.InitialDir = folder;
    dialog.Filter = filter;
    dialog.DefaultExt = extension;
  };
}

}  // namespace qz
