#include "commands/edit/adjust_command.h"

#include <cmath>
#include <cstring>

#include "commands/command_protocol.h"
#include "commands/edit/adjust_pick_end.h"
#include "commands/edit/select_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "appstate/window_seams.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/edit/edit_command_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickAdjustElement = 0x170010,
  kPickAdjustReference = 0x170020,
  kMsgAdjustParallel = 0x170030,
  kMsgAdjustImpossible = 0x170040,
  kMsgAdjustAngleOver180 = 0x170050,
  kPickMultiAdjustReference = 0x170110,
  kPickMultiAdjustElement = 0x170120,
};

inline constexpr std::uint32_t kElementMask = 0x800000E;
inline constexpr std::uint32_t kAdjustReferenceMask = 0x100001F;
inline constexpr std::uint32_t kMultiReferenceMask = 0xE;
inline constexpr std::uint32_t kNumberFlag = 8;
inline constexpr double kAdjustOpening = 5e-8;
inline constexpr double kMultiAdjustOpening = 0.00005;

using RefKind = EditCommandState::Adjust::RefKind;
using Reference = EditCommandState::Adjust::Reference;

// Scratch of one use: the element and its pick, the reference and its pick.
int& g_element = EditState().adjust.g_element;
tgDPoint& g_p1 = EditState().adjust.g_p1;
tgDPoint& g_p2 = EditState().adjust.g_p2;
Reference& g_reference = EditState().adjust.g_reference;

Reference FromElement(const tgDrawBase& e) {
  Reference ref;
  if (e.Kind == EK_LINE) {
    ref.kind = RefKind::Line;
    ref.x1 = e.Line.X1;
    ref.y1 = e.Line.Y1;
    ref.x2 = e.Line.X2;
    ref.y2 = e.Line.Y2;
  } else {
    ref.kind = RefKind::Circle;
    ref.cx = e.Arc.Cx;
    ref.cy = e.Arc.Cy;
    ref.r = e.Arc.R;
  }
  return ref;
}

// One of n crossings: the first, or of two the one nearer to p2.
tgDPoint Chosen(int n, tgDPoint a, tgDPoint b, tgDPoint p2) {
  tgDPoint x = a;
  if (n == 2) NearerPoint(a.x, a.y, b.x, b.y, p2.x, p2.y, x.x, x.y);
  return x;
}

// The adjusted line, or the error id.
int AdjustLine(const TMDIChild& window, tgDrawBase& e, const Reference& ref) {
  LineBody& l = e.Line;
  const tgDPoint s{l.X1, l.Y1}, end{l.X2, l.Y2};
  double ux = 0, uy = 0;
  UnitVector(l.X1, l.Y1, l.X2, l.Y2, ux, uy);
  const bool moveEnd = LineEndNearerPick(window, s, end, g_p1);
  if (ref.kind == RefKind::Increment) {
    const double d = ref.increment;
    if (moveEnd) {
      l.X2 += d * ux;
      l.Y2 += d * uy;
    } else {
      l.X1 -= d * ux;
      l.Y1 -= d * uy;
    }
  } else {
    tgDPoint x{};
    if (ref.kind == RefKind::Line) {
      if (IntersectLines(l.X1, l.Y1, l.X2, l.Y2, ref.x1, ref.y1, ref.x2, ref.y2, x.x, x.y) == 0)
        return kMsgAdjustParallel;
    } else if (ref.kind == RefKind::Point) {
      const tgDPoint q = ref.q;
      if (IntersectLines(l.X1, l.Y1, l.X2, l.Y2, q.x, q.y, q.x + 100 * uy, q.y - 100 * ux, x.x,
                         x.y) == 0)
        return kMsgAdjustImpossible;
    } else {
      tgDPoint a{}, b{};
      const int n = IntersectLineCircle(l.X1, l.Y1, l.X2, l.Y2, ref.cx, ref.cy, ref.r, a.x, a.y,
                                        b.x, b.y);
      if (n == 0) return kMsgAdjustImpossible;
      x = Chosen(n, a, b, g_p2);
    }
    if (moveEnd) {
      l.X2 = x.x;
      l.Y2 = x.y;
    } else {
      l.X1 = x.x;
      l.Y1 = x.y;
    }
  }
  if (PointDistance(l.X1, l.Y1, l.X2, l.Y2) < kGeomTolerance) return kMsgAdjustImpossible;
  return 0;
}

// The adjusted arc, or the error id.
int AdjustArc(const TMDIChild& window, tgDrawBase& e, Reference ref, double opening) {
  ArcBody& a = e.Arc;
  double s = a.StartAngle, end = a.EndAngle;
  if (e.Kind == EK_CIRCLE) {
    s = 0;
    end = kTwoPi;
    if (g_p1.y < a.Cy)
      end = kTwoPi - opening;
    else
      s = opening;
  }
  const tgDPoint c{a.Cx, a.Cy};
  const bool moveEnd = ArcEndNearerPick(window, c, a.R, s, end, g_p1);
  if (ref.kind == RefKind::Increment) {
    if (std::fabs(ref.increment) > 180) return kMsgAdjustAngleOver180;
    if (moveEnd)
      end += ref.increment * kPi / 180;
    else
      s -= ref.increment * kPi / 180;
  } else {
    if (ref.kind == RefKind::Point) {
      tgDPoint q = ref.q;
      if (PointDistance(q.x, q.y, c.x, c.y) < kGeomTolerance) q.x += 100;
      ref.kind = RefKind::Line;
      ref.x1 = q.x;
      ref.y1 = q.y;
      ref.x2 = c.x;
      ref.y2 = c.y;
    }
    tgDPoint p{}, q{};
    const int n =
        ref.kind == RefKind::Line
            ? IntersectLineCircle(ref.x1, ref.y1, ref.x2, ref.y2, c.x, c.y, a.R, p.x, p.y, q.x, q.y)
            : IntersectCircles(ref.cx, ref.cy, ref.r, c.x, c.y, a.R, p.x, p.y, q.x, q.y);
    if (n == 0) return kMsgAdjustImpossible;
    const tgDPoint x = Chosen(n, p, q, g_p2);
    const double angle = PseudoAngleToRadian(VectorPseudoAngle(c.x, c.y, x.x, x.y));
    if (moveEnd)
      end = angle;
    else
      s = angle;
  }
  const double span = std::fabs(end - s);
  if (span < kGeomTolerance || std::fabs(span - kTwoPi) < kGeomTolerance) return kMsgAdjustImpossible;
  NormalizeArcAngles(s, end);
  a.StartAngle = s;
  a.EndAngle = end;
  e.Kind = EK_ARC;
  return 0;
}

// Adjusts the element to the reference and stores it in its own undo step;
// false after showing the error.
bool AdjustElement(TMDIChild& window, double opening) {
  const tgDrawBase* stored = ElementAt(window, g_element);
  if (!IsCurve(stored)) return false;
  tgDrawBase e = *stored;
  const int error = e.Kind == EK_LINE ? AdjustLine(window, e, g_reference)
                                      : AdjustArc(window, e, g_reference, opening);
  if (error != 0) {
    ShowErrorMessage(error);
    return false;
  }
  // Already where the reference puts it: nothing to record.
  if (e.Kind == stored->Kind && std::memcmp(e.Body, stored->Body, sizeof e.Body) == 0) return true;
  if (window.PushUndo(UO_CHANGED, g_element)) window.EndUndoStep();
  RedrawAs(window, g_element, kEraseColour);
  window.Elements[static_cast<std::size_t>(g_element)] = e;
  RedrawAs(window, g_element, e.Color);
  return true;
}

}  // namespace

double& AdjustIncrement() { return EditState().adjust.increment; }

void AdjustCommand(TMDIChild& window, int event) {
  if (event == CE_RESTART && Step() != 0) return CommandStep(window, CE_START);
  switch (Step()) {
    case 0:
      ShowPrompt(window, kPickAdjustElement);
      SetInputMode(window, kElementMask, 0);
      Step() = 1;
      return;
    case 1:
      if (!TakeCurvePick(window, event)) return;
      g_element = window.PickState;
      g_p1 = window.InputPoint;
      window.SkipElement = g_element;
      ShowPrompt(window, kPickAdjustReference);
      SetInputMode(window, kAdjustReferenceMask, kNumberFlag);
      SetRepeatValue(true, AdjustIncrement());
      Step() = 2;
      return;
    case 2: {
      g_p2 = window.InputPoint;
      Reference ref;
      if (event == CE_VALUE) {
        AdjustIncrement() = window.InputNumber;
        if (window.InputNumber == 0) {
          platform::Beep();
          return;
        }
        ref.kind = RefKind::Increment;
        ref.increment = window.InputNumber;
      } else if (event == CE_FREE_POINT) {
        ref.q = g_p2;
      } else if (event == CE_PICK && ElementAt(window, window.PickState) != nullptr) {
        const tgDrawBase& picked = *ElementAt(window, window.PickState);
        if (picked.Kind == EK_POINT) {
          ref.q = {picked.Point.X, picked.Point.Y};
        } else if (picked.Kind == EK_SYMBOL) {
          ref.q = {picked.Symbol.X, picked.Symbol.Y};
        } else if (IsCurve(&picked)) {
          ref = FromElement(picked);
        } else {
          platform::Beep();
          return;
        }
      } else {
        platform::Beep();
        return;
      }
      g_reference = ref;
      if (AdjustElement(window, kAdjustOpening)) CommandStep(window, CE_START);
      return;
    }
    default:
      return;
  }
}

void MultiAdjustCommand(TMDIChild& window, int event) {
  if (event == CE_RESTART && Step() != 0) return CommandStep(window, CE_START);
  switch (Step()) {
    case 0:
      ShowPrompt(window, kPickMultiAdjustReference);
      SetInputMode(window, kMultiReferenceMask, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* picked = event == CE_PICK ? ElementAt(window, window.PickState) : nullptr;
      if (!IsCurve(picked)) {
        platform::Beep();
        return;
      }
      g_reference = FromElement(*picked);
      g_p2 = window.InputPoint;
      ShowPrompt(window, kPickMultiAdjustElement);
      SetInputMode(window, kElementMask, 0);
      Step() = 2;
      return;
    }
    case 2:
      if (!TakeCurvePick(window, event)) return;
      g_element = window.PickState;
      g_p1 = window.InputPoint;
      AdjustElement(window, kMultiAdjustOpening);
      return;
    default:
      return;
  }
}

}  // namespace qz
