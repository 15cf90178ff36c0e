#include "commands/edit/select_steps.h"

#include "commands/command_protocol.h"
#include "commands/snapping.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"

namespace qz {

void RedrawAs(TMDIChild& window, int index, int colour, bool highlight) {
  if (window.Hooks.RedrawElement) window.Hooks.RedrawElement(window, index, colour, highlight ? 1 : 0);
}

void ShowBusy(TMDIChild& window, bool busy) {
  if (window.Hooks.SetBusyCursor) window.Hooks.SetBusyCursor(busy);
}

tgDrawBase* ElementAt(TMDIChild& window, int index) {
  if (index < 0 || index >= window.ElementCount) return nullptr;
  return &window.Elements[static_cast<std::size_t>(index)];
}

bool IsCurve(const tgDrawBase* e) {
  return e != nullptr && (e->Kind == EK_LINE || e->Kind == EK_CIRCLE || e->Kind == EK_ARC);
}

bool TakeCurvePick(TMDIChild& window, int event) {
  if (event == CE_PICK && IsCurve(ElementAt(window, window.PickState))) return true;
  platform::Beep();
  return false;
}

bool OnShownLayer(const TMDIChild& window, const tgDrawBase& e) {
  if (e.Page < 0 || static_cast<std::size_t>(e.Page) >= window.Pages.size()) return false;
  const auto& layers = window.Pages[static_cast<std::size_t>(e.Page)].Layers;
  if (e.Layer < 0 || static_cast<std::size_t>(e.Layer) >= layers.size()) return false;
  return layers[static_cast<std::size_t>(e.Layer)].Shown != 0;
}

bool LiveOnCurrentPage(const TMDIChild& window, int i, bool layerToo) {
  const tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
  if (window.IsDeleted(i) || e.Page != window.CurrentPage) return false;
  return !layerToo || e.Layer == window.CurrentLayer;
}

bool TakeCorner(TMDIChild& window, int event, tgDPoint& point) {
  if (event == 2 || event == 3) {
    point = window.InputPoint;
    return true;
  }
  if (event == 4 && ElementAt(window, window.PickState) != nullptr) {
    point = window.InputPoint;
    SnapToPickedElement(window, point.x, point.y);
    return true;
  }
  platform::Beep();
  return false;
}

bool CtrlHeldAtClick(const TMDIChild&) { return CurrentEventCtrl(); }

void ShowNotice(int id) {
  const std::string title = MainState().TitleText;
  platform::MessageBox(GetLangText(id), title, platform::MB_OK);
}

int ChosenLineType() { return MainState().ChosenLineType; }
int ChosenWidth() { return MainState().ChosenWidth; }
int ChosenColor() { return MainState().ChosenColor; }

}  // namespace qz
