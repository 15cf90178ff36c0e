#include "commands/edit/copy_contour_command.h"

#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/draw_steps.h"
#include "commands/edit/transform_scheme.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "appstate/main_window_state.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickContourCopyStart = 0x182210,
  kMsgContourCopyActiveLayer = 0x182220,
};

}  // namespace

ContourCopySearch& ContourCopySeam() {
  static ContourCopySearch seam;
  return seam;
}

void ContourCopyCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  switch (step) {
    case 0:
      ShowPrompt(w, kPickContourCopyStart);
      SetInputMode(w, PM_LINE | PM_ARC, 0);
      step = 1;
      return;
    case 1: {
      const tgDrawBase* picked = PickedElement(w);
      if (event != CE_PICK || picked == nullptr) {
        platform::Beep();
        return;
      }
      if (picked->Page == w.CurrentPage && picked->Layer == w.CurrentLayer) {
        ShowDrawError(kMsgContourCopyActiveLayer, "アクティブなレイヤの要素です。");
        return;
      }
      const ContourCopySearch& search = ContourCopySeam();
      if (!search.Start ||
          search.Start(w, w.PickState, w.InputPoint.x, w.InputPoint.y, 0, 0) == 0)
        return;
      SetInputMode(w, 0, 0);
      w.ContourMode = 1;
      w.PickState = -1;
      step = 2;
      // The first search step runs at once; following mode ignores the position.
      ClickWindow(w, 0, 0);
      return;
    }
    case 2:
      if (event == CE_CONTOUR_CLOSED || event == CE_CONTOUR_OPEN) {
        const ContourCopySearch& search = ContourCopySeam();
        const std::vector<int> sources =
            search.ContourElements ? search.ContourElements(w) : std::vector<int>{};
        bool recorded = false;
        for (const int source : sources) {
          const int index = CopyOntoCurrentLayer(w, source);
          if (index < 0) break;
          RedrawElementOf(w, index, w.Elements[static_cast<std::size_t>(index)].Color);
          if (w.PushUndo(UO_BATCH_ADDED, index)) recorded = true;
        }
        EndStepIfRecorded(w, recorded);
        CommandStep(w, CE_START);
      } else if (event == CE_CONTOUR_STOPPED) {
        CommandStep(w, CE_START);
      }
      return;  // other events wait for the search without a beep
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace qz
