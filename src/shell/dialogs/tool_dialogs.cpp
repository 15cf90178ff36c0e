#include "shell/dialogs/tool_dialogs.h"

#include "shell/dialogs/projection_dialog.h"
#include "shell/dialogs/trace_dialog.h"
#include "shell/dialogs/ttext_dialog.h"
#include "shell/dialogs/vector_font_dialog.h"

namespace qz {

void InstallToolDialogs(TMainForm& form) {
  InstallTTextDialog(form);
  InstallVectorFontDialog(form);
  InstallProjectionDialog(form);
  InstallTraceDialog(form);
}

}  // namespace qz
