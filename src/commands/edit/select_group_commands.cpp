#include "commands/edit/select_group_commands.h"

#include <cstdio>
#include <limits>

#include "commands/command_protocol.h"
#include "commands/edit/select_steps.h"
#include "commands/edit/trapped_first.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/window_seams.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickGroupSearchElement = 0x180810,
  kConfirmGroupTrapped = 0x180910,
  kMsgGroupNothingTrapped = 0x180920,
  kPickUngroupElement = 0x181010,
};

void Restart(TMDIChild& window) { CommandStep(window, CE_START); }

/// Step 0 and the pick of step 1 of the group pick commands.
int PickedIndex(TMDIChild& window, int event, int prompt) {
  if (Step() == 0) {
    ShowPrompt(window, prompt);
    SetInputMode(window, kPagePickMask, 0);
    Step() = 1;
    return -1;
  }
  if (event == CE_RESTART) {
    Restart(window);
    return -1;
  }
  if (event != CE_PICK || ElementAt(window, window.PickState) == nullptr) {
    platform::Beep();
    return -1;
  }
  return window.PickState;
}

void ShowGroupNumber(int number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "G %d", number);
  SetMainStatusText(10, buf);
}

}  // namespace

void GroupSearchCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickGroupSearchElement);
  if (picked < 0) return;
  const tgDrawBase& p = window.Elements[static_cast<std::size_t>(picked)];
  if (p.Group != 0) {
    const std::int16_t group = p.Group;
    ShowBusy(window, true);
    for (int i = 0; i < window.ElementCount; ++i) {
      const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
      if (e.Group == group && LiveOnCurrentPage(window, i, true)) RedrawAs(window, i, kGroupColour, true);
    }
    ShowBusy(window, false);
  } else {
    platform::Beep();
    RedrawAs(window, picked, p.Color);
  }
  Restart(window);
}

void GroupCommand(TMDIChild& window, int event) {
  if (NothingTrappedYet(window, event, {.layerToo = true})) return;
  if (Step() == 0) {
    ShowPrompt(window, kConfirmGroupTrapped);
    SetInputMode(window, 0, kYesNoFlags);
    Step() = 1;
    return;
  }
  if (event == CE_RESTART || event == CE_NO) return Restart(window);
  if (event != CE_YES) {
    platform::Beep();
    return;
  }
  bool any = false;
  for (int i = 0; i < window.ElementCount && !any; ++i) {
    const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    any = e.Trapped != 0 && LiveOnCurrentPage(window, i, true);
  }
  if (!any) {
    ShowErrorMessage(kMsgGroupNothingTrapped);
    return;
  }
  // Group numbers are stored in 16 bits: once they are used up no new
  // group can be told apart from an old one.
  if (window.GroupCounter >= std::numeric_limits<std::int16_t>::max()) {
    platform::Beep();
    return;
  }
  ShowBusy(window, true);
  ++window.GroupCounter;
  ShowGroupNumber(window.GroupCounter);
  for (int i = 0; i < window.ElementCount; ++i) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (e.Trapped == 0 || !LiveOnCurrentPage(window, i, true)) continue;
    e.Group = static_cast<std::int16_t>(window.GroupCounter);
    e.Trapped = 0;
    RedrawAs(window, i, kGroupColour, true);
  }
  ShowBusy(window, false);
  window.Modified = 1;
  Restart(window);
}

void UngroupCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickUngroupElement);
  if (picked < 0) return;
  const tgDrawBase& p = window.Elements[static_cast<std::size_t>(picked)];
  if (p.Group != 0) {
    const std::int16_t group = p.Group;
    ShowBusy(window, true);
    for (int i = 0; i < window.ElementCount; ++i) {
      tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
      if (e.Group != group || !LiveOnCurrentPage(window, i, true)) continue;
      e.Group = 0;
      RedrawAs(window, i, kUngroupColour, true);
    }
    ShowBusy(window, false);
    window.Modified = 1;
  } else {
    platform::Beep();
    RedrawAs(window, picked, p.Color);
  }
  Restart(window);
}

}  // namespace qz
