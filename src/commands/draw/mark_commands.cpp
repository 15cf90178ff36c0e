#include "commands/draw/mark_commands.h"

#include <array>
#include <string>
#include <vector>

#include "appstate/main_window_state.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/draw/draw_command_state.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/element_preview.h"
#include "render/render_state.h"
#include "render/rubber_band.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickRoughnessMarkLine = 0x160050,
  kAskRoughnessMarkPosition = 0x160060,
  kPickFinishMarkLine = 0x160230,
  kAskFinishMarkPosition = 0x160240,
  kPickFinishSpecSource = 0x160310,
  kMsgPickSpecFinishMarkOnly = 0x160320,
  kPickFinishSpecTarget = 0x160410,
  kMsgUpdateSpecFinishMarkOnly = 0x160420,
};

constexpr std::uint32_t kLinePick = 0x2;
constexpr std::uint32_t kAnchorPick = 0x33F;
constexpr std::uint32_t kFinishMarkPick = 0x8000800;  // finish marks of the current layer
constexpr int kErase = 17;

tgDPoint (&g_line)[2] = DrawState().mark.g_line;

// 5210-5280: pick the line, then place the mark of `kind` and `style`.
void PlaceMark(TMDIChild& w, int event, int kind, int style, int linePrompt, int placePrompt) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, linePrompt);
      SetInputMode(w, kLinePick, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* line = event == CE_PICK ? PickedElement(w) : nullptr;
      if (!line || line->Kind != EK_LINE ||
          PointDistance(line->Line.X1, line->Line.Y1, line->Line.X2, line->Line.Y2) < 0.0001) {
        platform::Beep();
        return;
      }
      g_line[0] = {line->Line.X1, line->Line.Y1};
      g_line[1] = {line->Line.X2, line->Line.Y2};
      tgDrawBase& preview = RendererOf(w).WorkElement;
      preview = tgDrawBase{};
      preview.Kind = static_cast<std::uint8_t>(kind);
      preview.Str1 = preview.Str2 = preview.Str3 = -1;
      preview.Mark.X1 = g_line[0].x;
      preview.Mark.Y1 = g_line[0].y;
      preview.Mark.X2 = g_line[1].x;
      preview.Mark.Y2 = g_line[1].y;
      preview.Mark.Factor = 1.0;
      preview.Mark.MarkType = static_cast<std::uint8_t>(style);
      RubberTextMove(w, w.InputPoint.x, w.InputPoint.y, -1, RB_START | RB_DRAW);
      ShowPrompt(w, placePrompt);
      SetInputMode(w, kAnchorPick, kPointInputFlags);
      Step() = 2;
      return;
    }
    case 2: {
      tgDPoint p = w.InputPoint;
      if (event == CE_PICK && PickedElement(w)) {
        SnapToPickedElementAtAngle(w, p.x, p.y);
      } else if (event != CE_SNAP_POINT && event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      const std::array<double, 6> v = {p.x, p.y, g_line[0].x, g_line[0].y, g_line[1].x, g_line[1].y};
      const auto type = static_cast<std::uint8_t>(style);
      const int pen = w.DefaultMarkPen(), width = CurrentWidth();
      RecordSingle(w, kind == EK_ROUGHNESS_MARK ? w.AddRoughnessMark(pen, width, type, v, 1)
                                                : w.AddFinishMark(pen, width, type, v, 1));
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

// The picked finish mark of 5300 and 5310, or null after the message.
tgDrawBase* PickedFinishMark(TMDIChild& w, int event, int message) {
  if (event != CE_PICK || !PickedElement(w)) {
    platform::Beep();
    return nullptr;
  }
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(w.PickState)];
  if (e.Kind == EK_FINISH_MARK) return &e;
  ShowDrawError(message, "仕上げ記号のみが対象です。");
  return nullptr;
}

}  // namespace

void RoughnessMarkCommand(TMDIChild& w, int event) {
  PlaceMark(w, event, EK_ROUGHNESS_MARK, (MainState().CurrentCommand - 5210) / 10, kPickRoughnessMarkLine,
            kAskRoughnessMarkPosition);
}

void FinishMarkCommand(TMDIChild& w, int event) {
  PlaceMark(w, event, EK_FINISH_MARK, (MainState().CurrentCommand - 5260) / 10, kPickFinishMarkLine,
            kAskFinishMarkPosition);
}

void PickFinishSpecCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    ShowPrompt(w, kPickFinishSpecSource);
    SetInputMode(w, kFinishMarkPick, 0);
    Step() = 1;
    return;
  }
  const tgDrawBase* mark = PickedFinishMark(w, event, kMsgPickSpecFinishMarkOnly);
  if (!mark) return;
  SetFinishFieldTexts(
      {w.ElementString(mark->Str1), w.ElementString(mark->Str2), w.ElementString(mark->Str3)});
  CommandStep(w, CE_START);
}

void UpdateFinishSpecCommand(TMDIChild& w, int event) {
  if (Step() == 0) {
    ShowPrompt(w, kPickFinishSpecTarget);
    SetInputMode(w, kFinishMarkPick, 0);
    Step() = 1;
    return;
  }
  tgDrawBase* mark = PickedFinishMark(w, event, kMsgUpdateSpecFinishMarkOnly);
  if (!mark) return;
  const int index = w.PickState;
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  RedrawElementOf(w, index, kErase);
  const std::vector<std::string> texts = FinishFieldTexts();
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  e.Str1 = w.AppendString(texts[0]);
  e.Str2 = w.AppendString(texts[1]);
  e.Str3 = w.AppendString(texts[2]);
  RedrawElementOf(w, index, e.Color);
  w.Modified = 1;
  CommandStep(w, CE_START);
}

}  // namespace qz
