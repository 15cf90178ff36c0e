#include "shell/tool_dialogs.h"

#include "shell/ttext_dialog.h"
#include "shell/vector_font_dialog.h"

namespace qz {

void InstallToolDialogs(TMainForm& form) {
  InstallTTextDialog(form);
  InstallVectorFontDialog(form);
}

}  // namespace qz
