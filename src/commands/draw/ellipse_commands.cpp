#include "commands/draw/ellipse_commands.h"

#include <cmath>
#include <cstdint>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "appstate/window_seams.h"
#include "appstate/main_window_state.h"
#include "commands/draw/draw_command_state.h"

namespace qz {

EllipseCommandValues& EllipseValues = DrawState().ellipse.EllipseValues;

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskEllipseCentre = 0x120610,
  kAskEllipseMajorAxis = 0x120620,
  kMsgBadMajorAxis = 0x120630,
  kAskEllipseMinorAxis = 0x120640,
  kMsgBadMinorAxis = 0x120650,
  kAskEllipseAngle = 0x120660,
  kMsgBadEllipseAngle = 0x120670,
  kPickEllipseToRotate = 0x120710,
  kAskEllipseNewAngle = 0x120720,
  kMsgBadEllipseNewAngle = 0x120730,
  kPickEllipseToLines = 0x120810,
  kAskEllipseDivisions = 0x120820,
  kMsgEllipseDivisionsOutOfRange = 0x120830,
  kPickArcToCircle = 0x120910,
  kPickCircleToArc = 0x120a10,
  kAskArcStartAngle = 0x120a20,
  kMsgBadArcStartAngle = 0x120a30,
  kAskArcEndAngle = 0x120a40,
  kMsgBadArcEndAngle = 0x120a50,
  kMsgStartAngleAboveEnd = 0x120a60,
  kMsgArcAnglesTooFarApart = 0x120a70,
  kMsgArcAnglesTooClose = 0x120a80,
};

constexpr double kMinAxis = 0.01;
constexpr int kBackgroundColour = 17;
constexpr std::uint32_t kEllipseOnPage = PM_ELLIPSE | PM_CURRENT_LAYER;
constexpr std::uint32_t kArcOrEllipseOnPage = PM_ARC | PM_ELLIPSE | PM_CURRENT_LAYER;
constexpr std::uint32_t kCircleOrEllipseOnPage = PM_CIRCLE | PM_ELLIPSE | PM_CURRENT_LAYER;

// State kept between the steps of one use.
tgDPoint& g_centre = DrawState().ellipse.g_centre;
int& g_picked = DrawState().ellipse.g_picked;

void AskNumber(TMDIChild& w, int prompt, double offered, int next) {
  ShowPrompt(w, prompt);
  SetInputMode(w, 0, IF_NUMBER);
  SetRepeatValue(true, offered);
  Step() = next;
}

void AskElement(TMDIChild& w, int prompt, std::uint32_t mask) {
  ShowPrompt(w, prompt);
  SetInputMode(w, mask, 0);
  Step() = 1;
}

bool KindIn(const tgDrawBase& e, std::uint32_t mask) {
  switch (e.Kind) {
    case EK_CIRCLE: return (mask & PM_CIRCLE) != 0;
    case EK_ARC: return (mask & PM_ARC) != 0;
    case EK_ELLIPSE: return (mask & PM_ELLIPSE) != 0;
    default: return false;
  }
}

// The element step: stores the picked index when the pick is of a kind the
// mask asks for, else beeps.
bool TakePicked(TMDIChild& w, int event, std::uint32_t mask) {
  const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
  if (e == nullptr || w.IsDeleted(w.PickState) || !KindIn(*e, mask)) {
    platform::Beep();
    return false;
  }
  g_picked = w.PickState;
  return true;
}

// The element picked earlier in this use, or null when it has gone meanwhile
// (deleted, or no longer of a kind the command works on).
tgDrawBase* Picked(TMDIChild& w, std::uint32_t mask) {
  if (g_picked < 0 || g_picked >= w.ElementCount) return nullptr;
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(g_picked)];
  if (w.IsDeleted(g_picked) || !KindIn(e, mask)) return nullptr;
  return &e;
}

// A number step answers only typed values.
bool TakeNumber(TMDIChild& w, int event, double& value) {
  if (event != CE_VALUE) {
    platform::Beep();
    return false;
  }
  value = w.InputNumber;
  return true;
}

// Records `index` as changed in its own undo step, erases it, lets `change`
// alter it and draws it again.
template <typename Change>
void ChangeElement(TMDIChild& w, int index, Change change) {
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  RedrawElementOf(w, index, kBackgroundColour);
  tgDrawBase& e = w.Elements[static_cast<std::size_t>(index)];
  change(e);
  RedrawElementOf(w, index, e.Color);
}

bool IsFullEllipse(const EllipseBody& e) { return e.StartParam == 0.0 && e.EndParam == kTwoPi; }

}  // namespace

tgDPoint EllipsePointAt(const EllipseBody& e, double t) {
  const double a = e.LengthX * 0.5, b = e.LengthY * 0.5;
  const double c = std::cos(e.Rotation), s = std::sin(e.Rotation);
  const double u = a * std::cos(t), v = b * std::sin(t);
  return {e.Cx + c * u - s * v, e.Cy + s * u + c * v};
}

void EllipseCommand(TMDIChild& w, int event) {
  double value = 0;
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskEllipseCentre);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 1;
      return;
    case 1:
      if (event != CE_VALUE && event != CE_SNAP_POINT && event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      g_centre = w.InputPoint;
      AskNumber(w, kAskEllipseMajorAxis, EllipseValues.Major, 2);
      return;
    case 2:
      if (!TakeNumber(w, event, value)) return;
      EllipseValues.Major = std::fabs(value);
      if (!(EllipseValues.Major >= kMinAxis)) {
        ShowDrawError(kMsgBadMajorAxis, "長軸径の値がおかしい");
        return;
      }
      AskNumber(w, kAskEllipseMinorAxis, EllipseValues.Minor, 3);
      return;
    case 3:
      if (!TakeNumber(w, event, value)) return;
      EllipseValues.Minor = std::fabs(value);
      if (!(EllipseValues.Minor >= kMinAxis)) {
        ShowDrawError(kMsgBadMinorAxis, "短軸径の値がおかしい");
        return;
      }
      AskNumber(w, kAskEllipseAngle, EllipseValues.Placement, 4);
      return;
    case 4:
      if (!TakeNumber(w, event, value)) return;
      EllipseValues.Placement = std::fabs(value);
      if (!(EllipseValues.Placement <= 180.0)) {
        ShowDrawError(kMsgBadEllipseAngle, "配置角度の値がおかしい");
        return;
      }
      RecordSingle(w, w.AddEllipse(w.DefaultLinePen(), CurrentLineType(), CurrentWidth(),
                                   g_centre.x, g_centre.y, DegToRad(EllipseValues.Placement),
                                   EllipseValues.Major, EllipseValues.Minor, 0.0, kTwoPi, 1));
      CommandStep(w, CE_START);
      return;
    default:
      return;
  }
}

void RotateEllipseCommand(TMDIChild& w, int event) {
  double value = 0;
  switch (Step()) {
    case 0:
      AskElement(w, kPickEllipseToRotate, kEllipseOnPage);
      return;
    case 1:
      if (!TakePicked(w, event, kEllipseOnPage)) return;
      AskNumber(w, kAskEllipseNewAngle, EllipseValues.Turning, 2);
      return;
    case 2: {
      if (!TakeNumber(w, event, value)) return;
      EllipseValues.Turning = value;
      if (!(std::fabs(value) <= 180.0)) {
        ShowDrawError(kMsgBadEllipseNewAngle, "配置角度の値がおかしい");
        return;
      }
      const tgDrawBase* e = Picked(w, kEllipseOnPage);
      const double rotation = DegToRad(value);
      // A turn to the rotation it already has changes nothing and records nothing.
      if (e != nullptr && e->Ellipse.Rotation != rotation)
        ChangeElement(w, g_picked, [&](tgDrawBase& x) { x.Ellipse.Rotation = rotation; });
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void EllipseToLinesCommand(TMDIChild& w, int event) {
  double value = 0;
  switch (Step()) {
    case 0:
      AskElement(w, kPickEllipseToLines, kEllipseOnPage);
      return;
    case 1:
      if (!TakePicked(w, event, kEllipseOnPage)) return;
      AskNumber(w, kAskEllipseDivisions, EllipseValues.Divisions, 2);
      return;
    case 2: {
      if (!TakeNumber(w, event, value)) return;
      const double whole = std::trunc(value);
      const int n = whole >= 10.0 && whole <= 360.0 ? static_cast<int>(whole) : 0;
      if (std::isfinite(whole) && std::fabs(whole) < 1e9)
        EllipseValues.Divisions = static_cast<int>(whole);
      if (n == 0) {
        ShowDrawError(kMsgEllipseDivisionsOutOfRange, "分割数が範囲外です。（１０～３６０）");
        return;
      }
      tgDrawBase* found = Picked(w, kEllipseOnPage);
      if (found == nullptr) {
        CommandStep(w, CE_START);
        return;
      }
      // Copies: adding lines may move the element store.
      const int index = g_picked;
      const EllipseBody body = found->Ellipse;
      const int colour = found->Color, lineType = found->LineType, width = found->Width;
      if (w.PushUndo(UO_DELETED, index)) w.EndUndoStep();
      w.SetDeleted(index, true);
      RedrawElementOf(w, index, kBackgroundColour);

      const double h = std::fabs(body.EndParam - body.StartParam) / n;
      tgDPoint previous = EllipsePointAt(body, body.StartParam);
      double t = body.StartParam + h;
      bool recorded = false;
      for (int i = 0; i < n; ++i) {
        if (i == n - 1 || t + h > body.EndParam + 0.00005) {
          t = body.EndParam;
          i = n - 1;
        }
        const tgDPoint p = EllipsePointAt(body, t);
        const int line = w.AddLine(colour, lineType, width, previous.x, previous.y, p.x, p.y, 1);
        if (line >= 0 && w.PushUndo(UO_BATCH_ADDED, line)) recorded = true;
        previous = p;
        t += h;
      }
      if (recorded) w.EndUndoStep();
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void ArcToCircleCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      AskElement(w, kPickArcToCircle, kArcOrEllipseOnPage);
      return;
    case 1: {
      if (!TakePicked(w, event, kArcOrEllipseOnPage)) return;
      const tgDrawBase& e = w.Elements[static_cast<std::size_t>(g_picked)];
      // A full ellipse is already what this makes: nothing to change or record.
      if (!(e.Kind == EK_ELLIPSE && IsFullEllipse(e.Ellipse))) {
        ChangeElement(w, g_picked, [](tgDrawBase& x) {
          if (x.Kind == EK_ARC) {
            x.Kind = EK_CIRCLE;
            x.Arc.StartAngle = 0.0;
            x.Arc.EndAngle = kTwoPi;
          } else {
            x.Ellipse.StartParam = 0.0;
            x.Ellipse.EndParam = kTwoPi;
          }
        });
      }
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void CircleToArcCommand(TMDIChild& w, int event) {
  double value = 0;
  switch (Step()) {
    case 0:
      AskElement(w, kPickCircleToArc, kCircleOrEllipseOnPage);
      return;
    case 1:
      if (!TakePicked(w, event, kCircleOrEllipseOnPage)) return;
      AskNumber(w, kAskArcStartAngle, EllipseValues.StartAngle, 2);
      return;
    case 2:
      if (!TakeNumber(w, event, value)) return;
      EllipseValues.StartAngle = value;
      if (!(std::fabs(value) <= 360.0)) {
        ShowDrawError(kMsgBadArcStartAngle, "開始角度の値がおかしい。");
        return;
      }
      AskNumber(w, kAskArcEndAngle, EllipseValues.EndAngle, 3);
      return;
    case 3: {
      if (!TakeNumber(w, event, value)) return;
      EllipseValues.EndAngle = value;
      const double start = EllipseValues.StartAngle, end = value;
      if (!(std::fabs(end) <= 360.0)) {
        ShowDrawError(kMsgBadArcEndAngle, "終了角度の値がおかしい。");
      } else if (start > end) {
        ShowDrawError(kMsgStartAngleAboveEnd, "開始角が終角より大きい。");
      } else if (end - start >= 360.0) {
        ShowDrawError(kMsgArcAnglesTooFarApart, "始角と終角の差が大きい。");
      } else if (end - start < 0.0001) {
        ShowDrawError(kMsgArcAnglesTooClose, "始角と終角の差が小さい。");
      } else if (Picked(w, kCircleOrEllipseOnPage) != nullptr) {
        const double s = DegToRad(start), f = DegToRad(end);
        ChangeElement(w, g_picked, [&](tgDrawBase& x) {
          if (x.Kind == EK_CIRCLE) {
            x.Kind = EK_ARC;
            x.Arc.StartAngle = s;
            x.Arc.EndAngle = f;
          } else {
            x.Ellipse.StartParam = s;
            x.Ellipse.EndParam = f;
          }
        });
      }
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
