#include "shell/tool_dialogs.h"

#include "shell/projection_dialog.h"
#include "shell/trace_dialog.h"
#include "shell/ttext_dialog.h"
#include "shell/vector_font_dialog.h"

namespace qz {

void InstallToolDialogs(TMainForm& form) {
  InstallTTextDialog(form);
  InstallVectorFontDialog(form);
  InstallProjectionDialog(form);
  InstallTraceDialog(form);
}

}  // namespace qz
