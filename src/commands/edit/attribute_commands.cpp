#include "commands/edit/attribute_commands.h"

#include "commands/command_prompts.h"
#include "commands/command_protocol.h"
#include "commands/edit/select_steps.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickLineTypeElement = 0x171010,
  kMsgDimensionSolidOnly = 0x171020,
  kMsgNoteSolidOnly = 0x171030,
  kMsgNoConstructionLineType = 0x171040,
  kConfirmColourByLineType = 0x171210,
  kPickLineTypeReference = 0x171310,
  kPickColourElement = 0x171410,
  kPickTextToSlant = 0x171510,
};

void Restart(TMDIChild& window) { CommandStep(window, CE_START); }

bool IsDimension(int kind) { return kind >= 16 && kind <= 25 && kind != 20; }
bool ColourIsAuto() { return ChosenColor() < 0 || ChosenColor() > 15; }

/// Step 0 and the pick of step 1: the picked index, or -1 (other events beep).
int PickedIndex(TMDIChild& window, int event, int prompt, std::uint32_t mask,
                std::uint32_t flags) {
  if (Step() == 0) {
    ShowPrompt(window, prompt);
    SetInputMode(window, mask, flags);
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

/// The slant byte of kinds that have one, else null.
std::uint8_t* SlantOf(tgDrawBase& e) {
  switch (e.Kind) {
    case EK_DIM_LINEAR: return &e.LinearDim.Slant;
    case EK_DIM_DIAMETER:
    case EK_DIM_LEADER: return &e.DiameterDim.Slant;
    case EK_DIM_RADIUS: return &e.RadiusDim.Slant;
    case EK_DIM_CHAMFER: return &e.ChamferDim.Slant;
    case EK_DIM_ANGLE: return &e.AngleDim.Slant;
    case EK_DIM_COORDINATE: return &e.CoordinateDim.Slant;
    case EK_DIM_BASELINE:
    case EK_DIM_RUNNING: return &e.BaselineDim.Slant;
    case EK_TEXT: return &e.Text.Slant;
    case EK_LEADER_TEXT: return &e.LeaderText.Slant;
    case EK_BALLOON: return &e.Balloon.Slant;
    case EK_MULTI_TEXT: return &e.MultiText.Slant;
    default: return nullptr;
  }
}

/// Gives every live element of the current page and layer that `select`
/// accepts the current colour, as one batch undo step.
template <typename Select>
void RecolourWhere(TMDIChild& window, Select select) {
  bool recorded = false;
  for (int i = 0; i < window.ElementCount; ++i) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (!LiveOnCurrentPage(window, i, true) || !select(e)) continue;
    if (window.PushUndo(UO_BATCH_CHANGED, i)) recorded = true;
    e.Color = static_cast<std::uint8_t>(ChosenColor());
    RedrawAs(window, i, e.Color);
  }
  if (recorded) window.EndUndoStep();
}

}  // namespace

bool KindHasSlant(int kind) {
  tgDrawBase probe{};
  probe.Kind = static_cast<std::uint8_t>(kind);
  return kind >= 0 && kind <= 255 && SlantOf(probe) != nullptr;
}

void ChangeLineTypeCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickLineTypeElement, kLayerPickMask, 0);
  if (picked < 0) return;
  tgDrawBase& e = window.Elements[static_cast<std::size_t>(picked)];
  const int lineType = ChosenLineType();
  if (IsDimension(e.Kind) && lineType != 0) {
    platform::Beep();
    ShowNotice(kMsgDimensionSolidOnly);
    return;
  }
  if (e.Kind == EK_TEXT) {
    platform::Beep();
    return;
  }
  if (e.Kind >= 33 && e.Kind <= 37 && lineType != 0) {
    platform::Beep();
    ShowNotice(kMsgNoteSolidOnly);
    return;
  }
  if ((e.Kind == EK_CURVE || e.Kind == EK_HATCH) && lineType == 6) {
    ShowNotice(kMsgNoConstructionLineType);
    return;
  }
  if (window.PushUndo(UO_CHANGED, picked)) window.EndUndoStep();
  RedrawAs(window, picked, kEraseColour);
  e.LineType = static_cast<std::uint8_t>(lineType);
  e.Width = static_cast<std::uint8_t>(ChosenWidth());
  RedrawAs(window, picked, e.Color);
  window.Modified = 1;
  Restart(window);
}

void ChangeColorCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickColourElement, kLayerPickMask, IF_TEXT);
  if (picked < 0) return;
  if (ColourIsAuto()) {
    ShowErrorMessage(kMsgColourNotAuto);
    return;
  }
  if (window.PushUndo(UO_CHANGED, picked)) window.EndUndoStep();
  tgDrawBase& e = window.Elements[static_cast<std::size_t>(picked)];
  e.Color = static_cast<std::uint8_t>(ChosenColor());
  RedrawAs(window, picked, e.Color);
  Restart(window);
}

void ChangeColorByLineTypeCommand(TMDIChild& window, int event) {
  if (Step() == 0) {
    ShowPrompt(window, kConfirmColourByLineType);
    SetInputMode(window, 0, kYesNoFlags);
    Step() = 1;
    return;
  }
  if (event == CE_RESTART || event == CE_NO) return Restart(window);
  if (event != CE_YES) {
    platform::Beep();
    return;
  }
  if (ColourIsAuto()) {
    ShowErrorMessage(kMsgColourNotAuto);
    return;
  }
  ShowBusy(window, true);
  const int lineType = ChosenLineType();
  RecolourWhere(window, [lineType](const tgDrawBase& e) {
    return e.LineType != 6 && e.LineType == lineType && e.Kind < 16;
  });
  ShowBusy(window, false);
  Restart(window);
}

void ChangeColorByReferenceCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickColourElement, kLayerPickMask, IF_TEXT);
  if (picked < 0) return;
  if (ColourIsAuto()) {
    ShowErrorMessage(kMsgColourNotAuto);
    return;
  }
  const int reference = window.Elements[static_cast<std::size_t>(picked)].Color;
  RecolourWhere(window, [reference](const tgDrawBase& e) {
    return e.LineType != 6 && e.Color == reference;
  });
  Restart(window);
}

void ChangeLineTypeByReferenceCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickLineTypeReference, kLayerPickMask, IF_TEXT);
  if (picked < 0) return;
  const int reference = window.Elements[static_cast<std::size_t>(picked)].LineType;
  const int lineType = ChosenLineType();
  bool recorded = false;
  for (int i = 0; i < window.ElementCount; ++i) {
    tgDrawBase& e = window.Elements[static_cast<std::size_t>(i)];
    if (!LiveOnCurrentPage(window, i, true) || e.LineType == lineType || e.LineType != reference)
      continue;
    if (window.PushUndo(UO_BATCH_CHANGED, i)) recorded = true;
    RedrawAs(window, i, kEraseColour);
    e.LineType = static_cast<std::uint8_t>(lineType);
    RedrawAs(window, i, e.Color);
  }
  if (recorded) window.EndUndoStep();
  Restart(window);
}

void ChangeTextSlantCommand(TMDIChild& window, int event) {
  const int picked = PickedIndex(window, event, kPickTextToSlant, 0x8000300, IF_TEXT);
  if (picked < 0) return;
  tgDrawBase& e = window.Elements[static_cast<std::size_t>(picked)];
  std::uint8_t* slant = SlantOf(e);
  if (slant == nullptr) {
    platform::Beep();
    return;
  }
  RedrawAs(window, picked, kEraseColour);
  if (window.PushUndo(UO_CHANGED, picked)) window.EndUndoStep();
  *slant = *slant == 0 ? 1 : 0;
  RedrawAs(window, picked, e.Color);
  Restart(window);
}

}  // namespace qz
