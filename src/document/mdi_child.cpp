#include "document/mdi_child.h"

#include <utility>

#include "document/element_count.h"
#include "platform/dialogs.h"
#include "appstate/settings_state.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"

namespace qz {

TMDIChild::TMDIChild(DocumentHooks hooks) : Hooks(std::move(hooks)) { FormCreate(); }

void TMDIChild::FormCreate() {
  Elements.Clear();
  DeletedFlags.Clear();
  DeletedChunkMarks.clear();
  Pages.clear();
  CurveBlocks.clear();
  HatchBlocks.clear();
  Strings.Clear();
  PickGrid.Clear();
  GroupCounter = 0;
  StringCount = 0;
  ElementCount = 0;
  ForgetElementCount(*this);

  Scale = 1.0;
  ShowScale();

  Grid = Settings().GridPitch;
  ReferenceAngle = 0.0;

  ViewBackCount = 0;
  ViewForwardCount = 0;

  CurrentPage = 0;
  CurrentLayer = 0;
  HatchState = 3;

  Pages.clear();
  AddPage("");

  PickState = -1;
  PickCandidateCount = 0;
  PickCycle = 0;
  SkipElement = -1;
  MovingElement = -1;

  UserOriginOn = 0;
  UserOrigin = {0.0, 0.0};
  IgnoreNextMove = 1;

  ClearUndo();
  CallCommandStep(-1);
}

void TMDIChild::CallRedraw(std::int32_t index, int colour) {
  if (Hooks.RedrawElement) Hooks.RedrawElement(*this, index, colour, 0);
}

void TMDIChild::CallCommandStep(int event) {
  if (Hooks.CommandStep) Hooks.CommandStep(*this, event);
}

std::string TMDIChild::MessageTitle() const { return GetLangText(16); }

void TMDIChild::ShowMessage(std::string_view text, unsigned flags) const {
  platform::MessageBox(text, MessageTitle(), flags);
}

}  // namespace qz
