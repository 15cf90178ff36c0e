#include "commands/edit/delete_commands.h"

#include <utility>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/edit/delete_window_hits.h"
#include "commands/edit/select_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/page_repaint.h"
#include "render/rubber_band.h"
#include "appstate/main_window_state.h"
#include "commands/edit/edit_command_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickDeleteElement = 0x170710,
  kAskDeleteBoxCorner1 = 0x170810,
  kAskDeleteBoxCorner2 = 0x170820,
  kConfirmDeleteBox = 0x170830,
};

// The first window corner of the window delete, kept between its steps.
tgDPoint& g_corner1 = EditState().deleting.g_corner1;

void Restart(TMDIChild& window) { CommandStep(window, CE_START); }

}  // namespace

void DeleteCommand(TMDIChild& window, int event) {
  if (event == CE_RESTART && Step() != 0) return Restart(window);
  if (Step() == 0) {
    ShowPrompt(window, kPickDeleteElement);
    SetInputMode(window, kLayerPickMask, 0);
    Step() = 1;
    return;
  }
  tgDrawBase* e = event == CE_PICK ? ElementAt(window, window.PickState) : nullptr;
  if (e == nullptr) {
    platform::Beep();
    return;
  }
  const int index = window.PickState;
  if (window.PushUndo(UO_DELETED, index)) window.EndUndoStep();
  window.SetDeleted(index, true);
  RedrawAs(window, index, kEraseColour);
  RedrawUnder(window, {index});
  Restart(window);
}

void BoxDeleteCommand(TMDIChild& window, int event) {
  if (event == CE_RESTART && Step() != 0) return Restart(window);
  switch (Step()) {
    case 0:
      ShowPrompt(window, kAskDeleteBoxCorner1);
      SetInputMode(window, kFreePointMask, 0);
      Step() = 1;
      return;
    case 1: {
      if (!TakeCorner(window, event, g_corner1)) return;
      ShowPrompt(window, kAskDeleteBoxCorner2);
      window.RubberMode = 4;
      RubberBox(window, g_corner1.x, g_corner1.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    }
    case 2: {
      tgDPoint corner2{};
      if (!TakeCorner(window, event, corner2)) return;
      if (PointDistance(g_corner1.x, g_corner1.y, corner2.x, corner2.y) < 0.01) {
        platform::Beep();
        return;
      }
      EraseRubberBand(window);
      double l = g_corner1.x, b = g_corner1.y, r = corner2.x, t = corner2.y;
      if (l > r) std::swap(l, r);
      if (b > t) std::swap(b, t);
      int count = 0;
      for (int i = 0; i < window.ElementCount; ++i) {
        tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
        e.WorkMark = 0;
        if (e.Shown == 0 || !LiveOnCurrentPage(window, i, true)) continue;
        if (!ElementInWindow(window, i, l, b, r, t, WindowTestVariant::Delete)) continue;
        RedrawAs(window, i, kHitColour);
        window.Elements[static_cast<std::size_t>(i)].WorkMark = 1;
        ++count;
      }
      if (count == 0) {
        platform::Beep();
        Restart(window);
        return;
      }
      ShowPrompt(window, kConfirmDeleteBox);
      SetInputMode(window, 0, kYesNoFlags);
      Step() = 3;
      return;
    }
    case 3:
      if (event == CE_YES) {
        ShowBusy(window, true);
        bool recorded = false;
        std::vector<int> erased;
        for (int i = 0; i < window.ElementCount; ++i) {
          if (window.Elements[static_cast<std::size_t>(i)].WorkMark == 0) continue;
          RedrawAs(window, i, kEraseColour);
          if (window.PushUndo(UO_BATCH_DELETED, i)) recorded = true;
          window.SetDeleted(i, true);
          erased.push_back(i);
        }
        RedrawUnder(window, erased);
        ShowBusy(window, false);
        if (recorded) window.EndUndoStep();
        Restart(window);
      } else if (event == CE_NO) {
        for (int i = 0; i < window.ElementCount; ++i) {
          const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
          if (e.WorkMark != 0) RedrawAs(window, i, e.Color);
        }
        Restart(window);
      } else {
        platform::Beep();
      }
      return;
    default:
      return;
  }
}

}  // namespace qz
