#include "commands/edit/corner_command.h"

#include <cstring>

#include "commands/command_protocol.h"
#include "commands/edit/select_steps.h"
#include "commands/edit/trim_to_point.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/edit/edit_command_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickCornerElement1 = 0x170310,
  kPickCornerElement2 = 0x170320,
  kMsgNoCornerCrossing = 0x170330,
};

inline constexpr std::uint32_t kCornerPickMask = 0x800000E;

// The first element and where it was picked, kept from step 1 to step 2.
int& g_first = EditState().corner.g_first;
tgDPoint& g_firstPick = EditState().corner.g_firstPick;

// Intersections of two lines, circles or arcs (circles and arcs full, lines
// infinite); returns their number.
int Intersect(const tgDrawBase& a, const tgDrawBase& b, tgDPoint& p1, tgDPoint& p2) {
  if (a.Kind == EK_LINE && b.Kind == EK_LINE)
    return IntersectLines(a.Line.X1, a.Line.Y1, a.Line.X2, a.Line.Y2, b.Line.X1, b.Line.Y1,
                          b.Line.X2, b.Line.Y2, p1.x, p1.y);
  if (a.Kind == EK_LINE)
    return IntersectLineCircle(a.Line.X1, a.Line.Y1, a.Line.X2, a.Line.Y2, b.Arc.Cx, b.Arc.Cy,
                               b.Arc.R, p1.x, p1.y, p2.x, p2.y);
  if (b.Kind == EK_LINE)
    return IntersectLineCircle(b.Line.X1, b.Line.Y1, b.Line.X2, b.Line.Y2, a.Arc.Cx, a.Arc.Cy,
                               a.Arc.R, p1.x, p1.y, p2.x, p2.y);
  return IntersectCircles(a.Arc.Cx, a.Arc.Cy, a.Arc.R, b.Arc.Cx, b.Arc.Cy, b.Arc.R, p1.x, p1.y,
                          p2.x, p2.y);
}

bool Changed(TMDIChild& window, int index, const tgDrawBase& before) {
  const tgDrawBase* now = ElementAt(window, index);
  return now != nullptr &&
         (now->Kind != before.Kind || std::memcmp(now->Body, before.Body, sizeof before.Body) != 0);
}

void TrimTo(TMDIChild& window, const tgDrawBase& e, int index, tgDPoint x, tgDPoint pick) {
  if (e.Kind == EK_LINE)
    TrimLineToPoint(window, e, x, pick, index);
  else
    TrimArcToPoint(window, e, x, pick, pick, index);
}

}  // namespace

void CornerCommand(TMDIChild& window, int event) {
  if (event == CE_RESTART && Step() != 0) return CommandStep(window, CE_START);
  switch (Step()) {
    case 0:
      ShowPrompt(window, kPickCornerElement1);
      SetInputMode(window, kCornerPickMask, 0);
      Step() = 1;
      return;
    case 1:
      if (!TakeCurvePick(window, event)) return;
      g_first = window.PickState;
      g_firstPick = window.InputPoint;
      ShowPrompt(window, kPickCornerElement2);
      Step() = 2;
      return;
    case 2: {
      const int second = window.PickState;
      const tgDrawBase* e1 = ElementAt(window, g_first);
      const tgDrawBase* e2 = event == CE_PICK ? ElementAt(window, second) : nullptr;
      if (!IsCurve(e2) || !IsCurve(e1)) {
        platform::Beep();
        return;
      }
      const tgDrawBase first = *e1;
      const tgDrawBase other = *e2;
      const tgDPoint secondPick = window.InputPoint;
      tgDPoint p1{}, p2{};
      const int n = Intersect(first, other, p1, p2);
      if (n == 0) {
        ShowErrorMessage(kMsgNoCornerCrossing);
        CommandStep(window, CE_START);
        return;
      }
      tgDPoint x = p1;
      if (n == 2) NearerPoint(p1.x, p1.y, p2.x, p2.y, g_firstPick.x, g_firstPick.y, x.x, x.y);
      TrimTo(window, first, g_first, x, g_firstPick);
      TrimTo(window, other, second, x, secondPick);
      // Both changes are one undo step; an element left as it was is not
      // recorded, and nothing changed records no step.
      bool recorded = false;
      if (Changed(window, g_first, first))
        recorded = window.PushUndoData(UO_BATCH_CHANGED, g_first, first);
      if (Changed(window, second, other))
        recorded = window.PushUndoData(UO_BATCH_CHANGED, second, other) || recorded;
      if (recorded) window.EndUndoStep();
      CommandStep(window, CE_START);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
