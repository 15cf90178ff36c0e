#include "commands/edit/trapped_first.h"

#include "appstate/own_texts.h"
#include "commands/command_protocol.h"
#include "commands/command_state.h"
#include "commands/edit/select_steps.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"

namespace qz {

bool AnyTrapped(const TMDIChild& window, TrappedScope scope) {
  for (int i = 0; i < window.ElementCount; ++i) {
    const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (e.Trapped == 0 || e.Kind >= scope.kindLimit || !LiveOnCurrentPage(window, i, scope.layerToo)) continue;
    if (scope.shownLayer && !OnShownLayer(window, e)) continue;
    return true;
  }
  return false;
}

bool WaitsForATrap() { return CommandRun().trappedFirst.Refused; }

bool NothingTrappedYet(TMDIChild& window, int event, TrappedScope scope) {
  bool& refused = CommandRun().trappedFirst.Refused;
  refused = false;
  if (Step() != 0 || AnyTrapped(window, scope)) return false;
  refused = true;
  // Started (or started over): the prompt tells why nothing is asked. Any
  // other event is input the command cannot use yet.
  if (event != CE_START && event != CE_RESTART) platform::Beep();
  ShowPrompt(window, 0, OwnLangText(0xF13600, "トラップ要素がありません。先に要素をトラップして下さい"));
  SetInputMode(window, 0, 0);
  return true;
}

}  // namespace qz
