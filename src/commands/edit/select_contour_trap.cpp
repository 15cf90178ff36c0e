#include "commands/edit/select_contour_trap.h"

#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/edit/copy_contour_command.h"
#include "commands/edit/select_steps.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/main_window_state.h"
#include "commands/edit/edit_command_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickContourTrapStart = 0x180210,
};

// The start element's trap mark when the contour was started.
bool& g_startTrapped = EditState().selectContourTrap.g_startTrapped;

void Restart(TMDIChild& window) { CommandStep(window, CE_START); }

}  // namespace

void ContourTrapCommand(TMDIChild& window, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(window, kPickContourTrapStart);
      SetInputMode(window, 0x400000A, 0);
      Step() = 1;
      return;
    case 1: {
      if (event == CE_RESTART) return Restart(window);
      const tgDrawBase* e = event == CE_PICK ? ElementAt(window, window.PickState) : nullptr;
      if (e == nullptr) {
        platform::Beep();
        return;
      }
      const ContourCopySearch& search = ContourCopySeam();
      const int picked = window.PickState;
      if (!search.Start ||
          search.Start(window, picked, window.InputPoint.x, window.InputPoint.y, 0, 0) == 0)
        return;
      g_startTrapped = e->Trapped != 0;
      SetInputMode(window, 0, 0);
      window.ContourMode = 1;
      window.PickState = -1;
      Step() = 2;
      ClickWindow(window, window.LastMousePos[0], window.LastMousePos[1]);
      return;
    }
    case 2:
      if (event == CE_CONTOUR_CLOSED || event == CE_CONTOUR_OPEN) {
        const ContourCopySearch& search = ContourCopySeam();
        const std::vector<int> chain =
            search.ContourElements ? search.ContourElements(window) : std::vector<int>{};
        for (int i : chain) {
          tgDrawBase* e = ElementAt(window, i);
          if (e == nullptr) continue;
          e->Trapped = g_startTrapped ? 0 : 1;
          RedrawAs(window, i, g_startTrapped ? e->Color : kTrapColour);
        }
        Restart(window);
      } else if (event == CE_CONTOUR_STOPPED || event == CE_RESTART) {
        Restart(window);
      }
      // Anything else belongs to the search waiting for a choice.
      return;
    default:
      return;
  }
}

}  // namespace qz
