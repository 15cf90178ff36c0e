#include "commands/draw_steps.h"

#include "commands/command_protocol.h"
#include "commands/snapping.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"

namespace qz {

bool TakePoint(TMDIChild& window, int event, tgDPoint& point) {
  switch (event) {
    case CE_VALUE:
    case CE_SNAP_POINT:
    case CE_FREE_POINT:
      point = window.InputPoint;
      return true;
    case CE_PICK:
      if (PickedElement(window) == nullptr) break;
      point = window.InputPoint;
      SnapToPickedElement(window, point.x, point.y);
      return true;
    default:
      break;
  }
  platform::Beep();
  return false;
}

int CurrentLineType() { return MainState().ChosenLineType; }
int CurrentWidth() { return MainState().ChosenWidth; }

bool AddAndRecordLine(TMDIChild& window, const tgDPoint& s, const tgDPoint& e, int lineType,
                      std::uint8_t op) {
  const int index = window.AddLine(window.DefaultLinePen(), lineType, CurrentWidth(), s.x, s.y,
                                   e.x, e.y, 1);
  return index >= 0 && window.PushUndo(op, index);
}

void RecordSingle(TMDIChild& window, int index) {
  if (index >= 0 && window.PushUndo(UO_ADDED, index)) window.EndUndoStep();
}

const tgDrawBase* PickedElement(const TMDIChild& window) {
  const int i = window.PickState;
  if (i < 0 || i >= window.ElementCount) return nullptr;
  return &window.Elements[static_cast<std::size_t>(i)];
}

void RedrawElementOf(TMDIChild& window, int index, int colour) {
  if (window.Hooks.RedrawElement) window.Hooks.RedrawElement(window, index, colour, 0);
}

void ShowDrawError(int id, const char* utf8Default) {
  ShowErrorMessage(id, platform::Jp(utf8Default));
}

}  // namespace qz
