#include "shell/tool_dialogs.h"

#include "shell/vector_font_dialog.h"

namespace qz {

void InstallToolDialogs(TMainForm& form) { InstallVectorFontDialog(form); }

}  // namespace qz
