#include "commands/draw/move_annotation_command.h"

#include <string>
#include <vector>

#include "appstate/main_window_state.h"
#include "commands/command_protocol.h"
#include "commands/dimension/dim_values.h"
#include "commands/draw_steps.h"
#include "commands/picking.h"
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
  kPickDimensionToMove = 0x151110,
  kPickNoteToMove = 0x151120,
  kPickMarkToMove = 0x151130,
  kAskAnnotationDestination = 0x151140,
};

constexpr std::uint32_t kMovablePick = 0x8000F00;  // dimensions, texts and marks of the current layer
constexpr std::uint32_t kFreePointPick = 0x1000000;
constexpr std::uint32_t kAnchorPick = 0x33F;
constexpr int kErase = 17;
constexpr int kStartAndDraw = RB_START | RB_DRAW;

bool IsDimension(int kind) { return kind >= EK_DIM_LINEAR && kind <= EK_DIM_RUNNING; }

// The stored point pairs a kind offers, in the order the grip is chosen.
std::vector<int> GripOrder(int kind) {
  switch (kind) {
    case EK_TEXT:
    case EK_MULTI_TEXT:
    case EK_ROUGHNESS_MARK:
    case EK_FINISH_MARK: return {0};
    case EK_LEADER_TEXT: return {1, 0};          // note position, leader point
    case EK_ARROW: return {0, 1};                // end, leader point
    case EK_ARROW2: return {0, 1, 2};            // end, leader point, bend
    case EK_ARROW3: return {0, 1, 2, 3};         // end, leader point, bends
    case EK_BALLOON: return {1, 0};              // centre, leader point
    case EK_GEOM_TOLERANCE: return {2, 0, 1};    // frame, leader point, bend
    default: return {};
  }
}

int PickPrompt() {
  switch (MainState().CurrentCommand) {
    case 4160: return kPickDimensionToMove;
    case 5400: return kPickMarkToMove;
    default: return kPickNoteToMove;
  }
}

}  // namespace

int AnnotationGrip(const tgDrawBase& e, double x, double y) {
  const std::vector<int> order = GripOrder(e.Kind);
  if (order.empty()) return -1;
  std::vector<double> d;
  for (int k : order) d.push_back(PointDistance(x, y, e.D[2 * k], e.D[2 * k + 1]));
  for (std::size_t i = 0; i < order.size(); ++i) {
    bool nearest = true;
    for (std::size_t j = 0; j < order.size() && nearest; ++j) nearest = j == i || d[i] < d[j];
    if (nearest) return order[i];
  }
  return order.back();
}

void MoveAnnotationCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, PickPrompt());
      SetInputMode(w, kMovablePick, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
      const int grip = e ? AnnotationGrip(*e, w.InputPoint.x, w.InputPoint.y) : -1;
      if (!e || (!IsDimension(e->Kind) && grip < 0)) {
        platform::Beep();
        return;
      }
      const int index = w.PickState;
      Unhighlight(w);
      w.PickState = -1;
      w.MovingElement = index;
      ShowPrompt(w, kAskAnnotationDestination);
      RedrawElementOf(w, index, kErase);
      if (IsDimension(e->Kind)) {
        SetInputMode(w, kFreePointPick, 0);
        RubberDimMove(w, w.InputPoint.x, w.InputPoint.y, index, kStartAndDraw);
      } else {
        RendererOf(w).MovedPointIndex = grip;
        SetInputMode(w, kAnchorPick, kPointInputFlags);
        RubberTextMove(w, w.InputPoint.x, w.InputPoint.y, index, kStartAndDraw);
      }
      Step() = 2;
      return;
    }
    case 2: {
      const int index = w.MovingElement;
      if (index < 0 || index >= w.ElementCount) {
        CommandStep(w, CE_START);  // the element was let go: start over
        return;
      }
      tgDPoint p{};
      if (!TakePoint(w, event, p)) return;
      EraseRubberBand(w);
      if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
      tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
      if (IsDimension(e.Kind)) {
        e.D[0] = p.x;
        e.D[1] = p.y;
        if (MainToolSwitches().DimCenterButtonDown || CurrentEventCtrl()) {
          if (e.Kind == EK_DIM_LINEAR)
            CenterLinearDimText(w, e, static_cast<int>(w.ElementString(e.Str1).size()));
          else if (e.Kind == EK_DIM_ANGLE)
            CenterAngularDimText(w, e);
        }
      } else {
        const int grip = RendererOf(w).MovedPointIndex;
        e.D[2 * grip] = p.x;
        e.D[2 * grip + 1] = p.y;
      }
      w.Modified = 1;
      CommandStep(w, CE_START);  // draws the moved element again
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
