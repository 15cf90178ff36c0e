#include "commands/edit/select_commands.h"

#include <utility>
#include <vector>

#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/edit/delete_window_hits.h"
#include "commands/edit/select_steps.h"
#include "commands/edit/trapped_first.h"
#include "document/bulk_redraw.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/rubber_band.h"
#include "render/render_state.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/edit/edit_command_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskTrapCorner1 = 0x180010,
  kAskTrapCorner2 = 0x180020,
  kPickSortTrapElement = 0x180110,
  kPickToggleTrapElement = 0x180310,
  kConfirmReleaseTrap = 0x180410,
  kConfirmDeleteTrapped = 0x180510,
  kMsgTrappedNotFound = 0x180520,
  kConfirmTrappedLineType = 0x180610,
  kConfirmTrappedColour = 0x180710,
};

// The first corner of the window trap, kept between its steps.
tgDPoint& g_trapCorner1 = EditState().select.g_trapCorner1;

void Restart(TMDIChild& window) { CommandStep(window, CE_START); }


bool IsDimension(int kind) { return kind >= 16 && kind <= 25; }

/// Clears the mark of element `i` and draws it in its own colour, or in the
/// colour of other layers when it lies elsewhere and BackLayerColorCheck is up.
void Untrap(TMDIChild& window, int i) {
  tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
  e.Trapped = 0;
  const bool own = e.Layer == window.CurrentLayer || MainToolSwitches().BackLayerColour;
  RedrawAs(window, i, own ? e.Color : kOtherLayerColour);
}

void SetMark(TMDIChild& window, int i, bool trapped) {
  tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
  e.Trapped = trapped ? 1 : 0;
  RedrawAs(window, i, trapped ? kTrapColour : e.Color);
}

/// Step 0 of the yes/no commands, and the answer of step 1: true on yes;
/// no restarts, anything else beeps.
bool AskedYes(TMDIChild& window, int event, int prompt) {
  if (Step() == 0) {
    ShowPrompt(window, prompt);
    SetInputMode(window, 0, kYesNoFlags);
    Step() = 1;
    return false;
  }
  if (event == CE_RESTART || event == CE_NO) {
    Restart(window);
    return false;
  }
  if (event != CE_YES) {
    platform::Beep();
    return false;
  }
  return true;
}

/// Step 0 of the pick commands, and the pick of step 1: the picked element's
/// index, or -1 (any event but a pick beeps).
int PickedIndex(TMDIChild& window, int event, int prompt, std::uint32_t mask) {
  if (Step() == 0) {
    ShowPrompt(window, prompt);
    SetInputMode(window, mask, 0);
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

/// Whether `e` matches the element picked for a sort trap.
bool SortMatches(const tgDrawBase& picked, const tgDrawBase& e) {
  const auto geometric = [](int k) { return k == 1 || k == 2 || k == 3 || k == 5; };
  const int pk = picked.Kind;
  if (pk == EK_POINT) return e.Kind == EK_POINT;
  if (geometric(pk))
    return geometric(e.Kind) && e.Color == picked.Color && e.LineType == picked.LineType &&
           e.Width == picked.Width;
  if (IsDimension(pk)) return IsDimension(e.Kind) && e.Color == picked.Color && e.Width == picked.Width;
  if (pk >= 32 && pk <= 38) return e.Kind >= 32 && e.Kind <= 38 && e.Color == picked.Color;
  return false;
}

/// The trapped-element changes of 7060 and 7070: one pass, batch records.
void ChangeTrapped(TMDIChild& window, bool colour) {
  ShowBusy(window, true);
  bool recorded = false;
  for (int i = 0; i < window.ElementCount; ++i) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (e.Trapped == 0 || !LiveOnCurrentPage(window, i, false) || !OnShownLayer(window, e))
      continue;
    if (window.PushUndo(UO_BATCH_CHANGED, i)) recorded = true;
    e.Trapped = 0;
    RedrawAs(window, i, kEraseColour);
    if (colour) {
      e.Color = static_cast<std::uint8_t>(ChosenColor());
      RedrawAs(window, i, e.Color);
    } else {
      e.Width = static_cast<std::uint8_t>(ChosenWidth());
      if (e.Kind < 16) e.LineType = static_cast<std::uint8_t>(ChosenLineType());
      RedrawAs(window, i, kTrapColour);
    }
    e.Trapped = 1;
  }
  ShowBusy(window, false);
  if (recorded)
    window.EndUndoStep();
  else
    platform::Beep();
}

}  // namespace

void ClearTrapMarks(TMDIChild& window) {
  for (int i = 0; i < window.ElementCount; ++i) window.Elements[static_cast<std::size_t>(i)].Trapped = 0;
}

void TrapCommand(TMDIChild& window, int event) {
  if (event == CE_RESTART && Step() != 0) return Restart(window);
  switch (Step()) {
    case 0:
      ShowPrompt(window, kAskTrapCorner1);
      SetInputMode(window, kFreePointMask, 0);
      Step() = 1;
      return;
    case 1:
      if (!TakeCorner(window, event, g_trapCorner1)) return;
      ShowPrompt(window, kAskTrapCorner2);
      window.RubberMode = 4;
      RubberBox(window, g_trapCorner1.x, g_trapCorner1.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    case 2: {
      tgDPoint corner2{};
      if (!TakeCorner(window, event, corner2)) return;
      if (PointDistance(g_trapCorner1.x, g_trapCorner1.y, corner2.x, corner2.y) < 0.01) {
        platform::Beep();
        return;
      }
      EraseRubberBand(window);
      ShowBusy(window, true);
      double l = g_trapCorner1.x, b = g_trapCorner1.y, r = corner2.x, t = corner2.y;
      if (l > r) std::swap(l, r);
      if (b > t) std::swap(b, t);
      const bool ctrl = CtrlHeldAtClick(window);
      const bool dimsHidden = MainToolSwitches().DimHidden;
      const bool textsHidden = MainToolSwitches().TextHidden;
      // The hits are found first, so that a window over most of a large
      // drawing shows its marks by one repaint.
      std::vector<int> hits;
      for (int i = 0; i < window.ElementCount; ++i) {
        const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
        if (!LiveOnCurrentPage(window, i, false) || !OnShownLayer(window, e)) continue;
        if (dimsHidden && IsDimension(e.Kind)) continue;
        if (textsHidden && e.Kind >= 32 && e.Kind <= 49) continue;
        if (!ElementInWindow(window, i, l, b, r, t, WindowTestVariant::Trap)) continue;
        hits.push_back(i);
      }
      {
        const BulkRedraw shown(window, hits.size());
        for (const int i : hits) SetMark(window, i, !ctrl);
      }
      ShowBusy(window, false);
      if (hits.empty()) platform::Beep();
      Restart(window);
      return;
    }
    default:
      return;
  }
}

void SortTrapCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickSortTrapElement, 0x400032F);
  if (picked < 0) return;
  ShowBusy(window, true);
  const tgDrawBase reference = window.Elements[static_cast<std::size_t>(picked)];
  const bool wasTrapped = reference.Trapped != 0;
  for (int i = 0; i < window.ElementCount; ++i) {
    const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (!LiveOnCurrentPage(window, i, false) || !OnShownLayer(window, e)) continue;
    if (!SortMatches(reference, e)) continue;
    if (wasTrapped)
      Untrap(window, i);
    else
      SetMark(window, i, true);
  }
  ShowBusy(window, false);
  Restart(window);
}

void ToggleTrapCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickToggleTrapElement, kPagePickMask);
  if (picked < 0) return;
  const tgDrawBase& p = window.Elements[static_cast<std::size_t>(picked)];
  const bool trap = p.Trapped == 0;
  if (p.Group != 0) {
    const std::int16_t group = p.Group;
    for (int i = 0; i < window.ElementCount; ++i) {
      const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
      if (e.Group == group && LiveOnCurrentPage(window, i, true)) SetMark(window, i, trap);
    }
  } else {
    SetMark(window, picked, trap);
  }
  Restart(window);
}

void ReleaseTrapCommand(TMDIChild& window, int event) {
  if (!AskedYes(window, event, kConfirmReleaseTrap)) return;
  ShowBusy(window, true);
  for (int i = 0; i < window.ElementCount; ++i) {
    const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (e.Trapped != 0 && LiveOnCurrentPage(window, i, false)) Untrap(window, i);
  }
  ShowBusy(window, false);
  Restart(window);
}

void DeleteTrappedCommand(TMDIChild& window, int event) {
  if (NothingTrappedYet(window, event, {.shownLayer = true})) return;
  if (!AskedYes(window, event, kConfirmDeleteTrapped)) return;
  ShowBusy(window, true);
  bool recorded = false;
  for (int i = 0; i < window.ElementCount; ++i) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (e.Trapped == 0 || !LiveOnCurrentPage(window, i, false) || !OnShownLayer(window, e))
      continue;
    if (window.PushUndo(UO_BATCH_DELETED, i)) recorded = true;
    e.Trapped = 0;
    window.SetDeleted(i, true);
    RedrawAs(window, i, kEraseColour);
  }
  ShowBusy(window, false);
  if (recorded)
    window.EndUndoStep();
  else
    ShowErrorMessage(kMsgTrappedNotFound);
  Restart(window);
}

void TrapLineTypeCommand(TMDIChild& window, int event) {
  if (NothingTrappedYet(window, event, {.shownLayer = true})) return;
  if (!AskedYes(window, event, kConfirmTrappedLineType)) return;
  ChangeTrapped(window, false);
  Restart(window);
}

void TrapColorCommand(TMDIChild& window, int event) {
  if (NothingTrappedYet(window, event, {.shownLayer = true})) return;
  if (!AskedYes(window, event, kConfirmTrappedColour)) return;
  if (ChosenColor() < 0 || ChosenColor() > 15) {
    ShowErrorMessage(kMsgColourNotAuto);
    return;
  }
  ChangeTrapped(window, true);
  Restart(window);
}

}  // namespace qz
