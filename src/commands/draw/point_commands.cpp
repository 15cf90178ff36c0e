#include "commands/draw/point_commands.h"

#include <cmath>
#include <numbers>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "appstate/window_seams.h"
#include "appstate/main_window_state.h"
#include "commands/draw/draw_command_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskPoint = 0x100010,
  kPickRelativeBasePoint = 0x100110,
  kAskRelativeOffset = 0x100120,
  kPickCrossingElement1 = 0x100210,
  kPickCrossingElement2 = 0x100220,
  kMsgLinesSameOrParallel = 0x100230,
  kMsgNoLineCircleCrossing = 0x100240,
  kMsgNoCircleCircleCrossing = 0x100250,
  kPickDefinitionPointsElement = 0x100310,
  kPickDivisionElement = 0x100410,
  kAskDivisionCount = 0x100420,
  kMsgDivisionCountOutOfRange = 0x100430,
  kConfirmHighlightPoints = 0x100510,
  kConfirmDeleteAllPoints = 0x100610,
};

constexpr int kBackgroundColour = 17;
constexpr int kHitColour = 21;

tgDPoint& g_base_point = DrawState().point.g_base_point;
int& g_first_element = DrawState().point.g_first_element;
int& g_divided_element = DrawState().point.g_divided_element;
int& g_parts = DrawState().point.g_parts;

bool IsLineOrRound(const tgDrawBase* e) {
  return e != nullptr && (e->Kind == EK_LINE || e->Kind == EK_CIRCLE || e->Kind == EK_ARC);
}

// Adds a point with the default pen and records it with `op`.
bool AddAndRecordPoint(TMDIChild& w, double x, double y, std::uint8_t op) {
  const int index = w.AddPoint(w.DefaultLinePen(), x, y, 1);
  return index >= 0 && w.PushUndo(op, index);
}

void CommitPoint(TMDIChild& w, const tgDPoint& p) {
  if (AddAndRecordPoint(w, p.x, p.y, UO_ADDED)) w.EndUndoStep();
}

// A picked element of the wanted kinds, else a beep and null.
const tgDrawBase* TakeElement(TMDIChild& w, int event) {
  const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!IsLineOrRound(e)) {
    platform::Beep();
    return nullptr;
  }
  return e;
}

void SetBusy(TMDIChild& w, bool busy) {
  if (w.Hooks.SetBusyCursor) w.Hooks.SetBusyCursor(busy);
}

bool IsPagePoint(const TMDIChild& w, int i) {
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
  return e.Kind == EK_POINT && !w.IsDeleted(i) && e.Page == w.CurrentPage &&
         e.Layer == w.CurrentLayer;
}

// The meeting point of two elements nearest to `near`; false with its
// message when there is none.
bool Intersect(const tgDrawBase& e1, const tgDrawBase& e2, const tgDPoint& near, tgDPoint& out) {
  tgDPoint a{}, b{};
  int n = 0;
  if (e1.Kind == EK_LINE && e2.Kind == EK_LINE) {
    n = IntersectLines(e1.Line.X1, e1.Line.Y1, e1.Line.X2, e1.Line.Y2, e2.Line.X1, e2.Line.Y1,
                       e2.Line.X2, e2.Line.Y2, a.x, a.y);
    if (n == 0) ShowDrawError(kMsgLinesSameOrParallel, "２つの直線は同じか平行です。");
  } else if (e1.Kind == EK_LINE || e2.Kind == EK_LINE) {
    const tgDrawBase& l = e1.Kind == EK_LINE ? e1 : e2;
    const tgDrawBase& c = e1.Kind == EK_LINE ? e2 : e1;
    n = IntersectLineCircle(l.Line.X1, l.Line.Y1, l.Line.X2, l.Line.Y2, c.Arc.Cx, c.Arc.Cy,
                            c.Arc.R, a.x, a.y, b.x, b.y);
    if (n == 0) ShowDrawError(kMsgNoLineCircleCrossing, "直線と円の交点・接点は存在しません。");
  } else {
    n = IntersectCircles(e1.Arc.Cx, e1.Arc.Cy, e1.Arc.R, e2.Arc.Cx, e2.Arc.Cy, e2.Arc.R, a.x,
                         a.y, b.x, b.y);
    if (n == 0) ShowDrawError(kMsgNoCircleCircleCrossing, "円と円の交点・接点は存在しません。");
  }
  if (n == 0) return false;
  if (n == 1)
    out = a;
  else
    NearerPoint(a.x, a.y, b.x, b.y, near.x, near.y, out.x, out.y);
  return true;
}

}  // namespace

void PointCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskPoint);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 1;
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      CommitPoint(w, p);
      CommandStep(w, CE_START);
      return;
    default:
      return;
  }
}

void RelativePointCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickRelativeBasePoint);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 1;
      return;
    case 1:
      if (event != CE_SNAP_POINT && !(event == CE_PICK && PickedElement(w) != nullptr)) {
        platform::Beep();
        return;
      }
      TakePoint(w, event, g_base_point);
      ShowPrompt(w, kAskRelativeOffset);
      SetInputMode(w, 0, IF_POINT);
      SetInputFocus(true);
      Step() = 2;
      return;
    case 2: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      // The offset is added as typed: the input box's local origin is not taken off.
      const tgDPoint p{g_base_point.x + w.InputPoint.x, g_base_point.y + w.InputPoint.y};
      if (PointDistance(p.x, p.y, g_base_point.x, g_base_point.y) < 0.00005) {
        platform::Beep();
        return;
      }
      CommitPoint(w, p);
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void IntersectionPointCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickCrossingElement1);
      SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
      Step() = 1;
      return;
    case 1:
      if (TakeElement(w, event) == nullptr) return;
      g_first_element = w.PickState;
      ShowPrompt(w, kPickCrossingElement2);
      Step() = 2;
      return;
    case 2: {
      const tgDrawBase* e2 = TakeElement(w, event);
      if (e2 == nullptr) return;
      if (g_first_element < 0 || g_first_element >= w.ElementCount) {
        CommandStep(w, CE_START);
        return;
      }
      const tgDrawBase& e1 = w.Elements[static_cast<std::size_t>(g_first_element)];
      tgDPoint p{};
      if (Intersect(e1, *e2, w.InputPoint, p)) CommitPoint(w, p);
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void DefinitionPointsCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickDefinitionPointsElement);
      SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC | PM_ELLIPSE, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* picked = event == CE_PICK ? PickedElement(w) : nullptr;
      if (picked == nullptr || (!IsLineOrRound(picked) && picked->Kind != EK_ELLIPSE)) {
        platform::Beep();
        return;
      }
      const tgDrawBase e = *picked;  // the adders may move the element table
      bool recorded = false;
      switch (e.Kind) {
        case EK_LINE:
          recorded |= AddAndRecordPoint(w, e.Line.X1, e.Line.Y1, UO_BATCH_ADDED);
          recorded |= AddAndRecordPoint(w, e.Line.X2, e.Line.Y2, UO_BATCH_ADDED);
          break;
        case EK_CIRCLE:
          recorded |= AddAndRecordPoint(w, e.Arc.Cx, e.Arc.Cy, UO_ADDED);
          break;
        case EK_ARC: {
          recorded |= AddAndRecordPoint(w, e.Arc.Cx, e.Arc.Cy, UO_BATCH_ADDED);
          for (const double a : {e.Arc.StartAngle, e.Arc.EndAngle}) {
            tgDPoint p{};
            PseudoAnglePoint(e.Arc.Cx, e.Arc.Cy, e.Arc.R, RadianToPseudoAngle(a), p.x, p.y);
            recorded |= AddAndRecordPoint(w, p.x, p.y, UO_BATCH_ADDED);
          }
          break;
        }
        default: {  // ellipse
          const auto& el = e.Ellipse;
          if (el.StartParam == 0.0 && el.EndParam == kTwoPi) {
            recorded |= AddAndRecordPoint(w, el.Cx, el.Cy, UO_ADDED);
            break;
          }
          recorded |= AddAndRecordPoint(w, el.Cx, el.Cy, UO_BATCH_ADDED);
          for (const double t : {el.StartParam, el.EndParam}) {
            double x = el.LengthX * 0.5 * std::cos(t), y = el.LengthY * 0.5 * std::sin(t);
            if (el.Rotation != 0.0) RotateVector(x, y, x, y, el.Rotation);
            recorded |= AddAndRecordPoint(w, el.Cx + x, el.Cy + y, UO_BATCH_ADDED);
          }
          break;
        }
      }
      if (recorded) w.EndUndoStep();
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void DividePointsCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickDivisionElement);
      SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
      Step() = 1;
      return;
    case 1:
      if (TakeElement(w, event) == nullptr) return;
      g_divided_element = w.PickState;
      ShowPrompt(w, kAskDivisionCount);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, g_parts);
      Step() = 2;
      return;
    case 2: {
      SetRepeatValue(false, 0);
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double m = std::fabs(w.InputNumber);
      if (!(m >= 2 && m <= 100)) {
        ShowDrawError(kMsgDivisionCountOutOfRange, "分割個数の値が範囲外です。");
        return;
      }
      g_parts = static_cast<int>(m);
      if (g_divided_element < 0 || g_divided_element >= w.ElementCount) {
        CommandStep(w, CE_START);
        return;
      }
      const tgDrawBase e = w.Elements[static_cast<std::size_t>(g_divided_element)];
      const int n = g_parts;
      bool recorded = false;
      if (e.Kind == EK_LINE) {
        double ux = 0, uy = 0;
        const double len = UnitVector(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ux, uy);
        for (int k = 1; k < n; ++k) {
          const double d = k * (len / n);
          recorded |= AddAndRecordPoint(w, e.Line.X1 + d * ux, e.Line.Y1 + d * uy, UO_BATCH_ADDED);
        }
      } else {
        const double s = e.Kind == EK_CIRCLE ? 0.0 : e.Arc.StartAngle;
        const double span = e.Kind == EK_CIRCLE ? kTwoPi : e.Arc.EndAngle - e.Arc.StartAngle;
        for (int k = 1; k <= n; ++k) {
          const double a = s + k * span / n;
          recorded |= AddAndRecordPoint(w, e.Arc.Cx + e.Arc.R * std::cos(a),
                                        e.Arc.Cy + e.Arc.R * std::sin(a), UO_BATCH_ADDED);
        }
      }
      if (recorded) w.EndUndoStep();
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void ShowPointsCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kConfirmHighlightPoints);
      SetInputMode(w, 0, IF_YES_NO);
      Step() = 1;
      return;
    case 1:
      if (event == CE_YES) {
        SetBusy(w, true);
        for (int i = 0; i < w.ElementCount; ++i)
          if (IsPagePoint(w, i))
            RedrawElementOf(w, i, kHitColour);
        SetBusy(w, false);
      } else if (event != CE_NO) {
        platform::Beep();
        return;
      }
      CommandStep(w, CE_START);
      return;
    default:
      return;
  }
}

void DeletePointsCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kConfirmDeleteAllPoints);
      SetInputMode(w, 0, IF_YES_NO);
      Step() = 1;
      return;
    case 1:
      if (event == CE_YES) {
        SetBusy(w, true);
        SetDrawPen(w, kBackgroundColour, 0, 1);
        bool recorded = false;
        for (int i = 0; i < w.ElementCount; ++i) {
          tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
          if (!IsPagePoint(w, i)) continue;
          w.SetDeleted(i, true);
          DrawPointMark(w, e.Point.X, e.Point.Y);
          recorded |= w.PushUndo(UO_BATCH_DELETED, i);
        }
        if (recorded) w.EndUndoStep();
        SetBusy(w, false);
      } else if (event != CE_NO) {
        platform::Beep();
        return;
      }
      CommandStep(w, CE_START);
      return;
    default:
      return;
  }
}

}  // namespace qz
