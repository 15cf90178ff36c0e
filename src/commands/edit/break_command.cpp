#include "commands/edit/break_command.h"

#include "commands/command_protocol.h"
#include "commands/edit/select_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/screen_primitives.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/edit/edit_command_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kPickBreakElement = 0x170210,
  kPickBreakReference = 0x170220,
  kMsgBreakParallel = 0x170230,
  kMsgBreakImpossible = 0x170240,
};

inline constexpr std::uint32_t kBreakPickMask = 0x800000E;
inline constexpr std::uint32_t kReferenceMask = 0x100000F;

// The element to break and where it was picked, kept from step 1 to step 2.
int& g_element = EditState().breaking.g_element;
tgDPoint& g_pick = EditState().breaking.g_pick;

// The reference: a line (x1, y1)-(x2, y2), or a circle (cx, cy, r).
struct Reference {
  bool line = true;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double cx = 0, cy = 0, r = 0;
};

// Crossings of the reference with the infinite line or full circle of `e`.
int Crossings(const tgDrawBase& e, const Reference& ref, tgDPoint& p1, tgDPoint& p2) {
  if (e.Kind == EK_LINE) {
    if (ref.line)
      return IntersectLines(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ref.x1, ref.y1, ref.x2,
                            ref.y2, p1.x, p1.y);
    return IntersectLineCircle(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ref.cx, ref.cy, ref.r,
                               p1.x, p1.y, p2.x, p2.y);
  }
  if (ref.line)
    return IntersectLineCircle(ref.x1, ref.y1, ref.x2, ref.y2, e.Arc.Cx, e.Arc.Cy, e.Arc.R, p1.x,
                               p1.y, p2.x, p2.y);
  return IntersectCircles(ref.cx, ref.cy, ref.r, e.Arc.Cx, e.Arc.Cy, e.Arc.R, p1.x, p1.y, p2.x,
                          p2.y);
}

// The reference of step 2 from the event; false (after a beep) when the
// event gives none.
bool TakeReference(TMDIChild& window, int event, const tgDrawBase& e, tgDPoint& p2,
                   Reference& ref) {
  const tgDrawBase* picked = event == CE_PICK ? ElementAt(window, window.PickState) : nullptr;
  if (event == CE_FREE_POINT || (picked != nullptr && picked->Kind == EK_POINT)) {
    if (picked != nullptr) p2 = {picked->Point.X, picked->Point.Y};
    tgDPoint q = p2;
    if (e.Kind == EK_LINE) {
      double ux = 0, uy = 0;
      UnitVector(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, ux, uy);
      ref = {true, q.x, q.y, q.x + 10 * uy, q.y - 10 * ux};
    } else {
      if (PointDistance(q.x, q.y, e.Arc.Cx, e.Arc.Cy) < kGeomTolerance) q.x += 10;
      ref = {true, e.Arc.Cx, e.Arc.Cy, q.x, q.y};
    }
    return true;
  }
  if (picked == nullptr || !IsCurve(picked)) {
    platform::Beep();
    return false;
  }
  if (picked->Kind == EK_LINE)
    ref = {true, picked->Line.X1, picked->Line.Y1, picked->Line.X2, picked->Line.Y2};
  else
    ref = {false, 0, 0, 0, 0, picked->Arc.Cx, picked->Arc.Cy, picked->Arc.R};
  return true;
}

void RecordAdded(TMDIChild& window, int added) {
  if (added >= 0 && window.PushUndo(UO_ADDED, added)) window.EndUndoStep();
}

// Splits the element at x; false when x is no break point of it.
bool Split(TMDIChild& window, int index, tgDrawBase e, tgDPoint x) {
  if (e.Kind == EK_LINE) {
    LineBody& l = e.Line;
    if (!FootWithinSegment(l.X1, l.Y1, l.X2, l.Y2, x.x, x.y) ||
        PointDistance(x.x, x.y, l.X1, l.Y1) <= kGeomTolerance ||
        PointDistance(x.x, x.y, l.X2, l.Y2) <= kGeomTolerance)
      return false;
    const double ex = l.X2, ey = l.Y2;
    RedrawAs(window, index, kEraseColour);
    if (window.PushUndo(UO_CHANGED, index)) window.EndUndoStep();
    l.X2 = x.x;
    l.Y2 = x.y;
    window.Elements[static_cast<std::size_t>(index)] = e;
    RedrawAs(window, index, e.Color);
    RecordAdded(window, window.AddLine(e.Color, e.LineType, e.Width, x.x, x.y, ex, ey, 1));
    return true;
  }
  ArcBody& a = e.Arc;
  if (e.Kind == EK_CIRCLE) {
    a.StartAngle = 0;
    a.EndAngle = kTwoPi;
  }
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ArcEndPoints(a.Cx, a.Cy, a.R, a.StartAngle, a.EndAngle, sx, sy, ex, ey);
  if (!AngleInArc(a.Cx, a.Cy, a.StartAngle, a.EndAngle, x.x, x.y) ||
      PointDistance(x.x, x.y, sx, sy) <= kGeomTolerance ||
      PointDistance(x.x, x.y, ex, ey) <= kGeomTolerance)
    return false;
  double angle = PseudoAngleToRadian(VectorPseudoAngle(a.Cx, a.Cy, x.x, x.y));
  if (angle > a.EndAngle) angle -= kTwoPi;
  const double end = a.EndAngle;
  RedrawAs(window, index, kEraseColour);
  if (window.PushUndo(UO_CHANGED, index)) window.EndUndoStep();
  e.Kind = EK_ARC;
  a.EndAngle = angle;
  window.Elements[static_cast<std::size_t>(index)] = e;
  RedrawAs(window, index, e.Color);
  RecordAdded(window, window.AddArc(e.Color, e.LineType, e.Width, a.Cx, a.Cy, a.R, angle, end, 1));
  return true;
}

}  // namespace

void BreakCommand(TMDIChild& window, int event) {
  if (event == CE_RESTART && Step() != 0) return CommandStep(window, CE_START);
  switch (Step()) {
    case 0:
      ShowPrompt(window, kPickBreakElement);
      SetInputMode(window, kBreakPickMask, 0);
      Step() = 1;
      return;
    case 1:
      if (!TakeCurvePick(window, event)) return;
      g_element = window.PickState;
      g_pick = window.InputPoint;
      ShowPrompt(window, kPickBreakReference);
      SetInputMode(window, kReferenceMask, 0);
      Step() = 2;
      return;
    case 2: {
      const tgDrawBase* stored = ElementAt(window, g_element);
      if (!IsCurve(stored)) return CommandStep(window, CE_START);
      const tgDrawBase e = *stored;
      tgDPoint p2 = window.InputPoint;
      Reference ref;
      if (!TakeReference(window, event, e, p2, ref)) return;
      tgDPoint x1{}, x2{};
      const int n = Crossings(e, ref, x1, x2);
      if (n == 0) {
        ShowErrorMessage(e.Kind == EK_LINE && ref.line ? kMsgBreakParallel : kMsgBreakImpossible);
        return;
      }
      tgDPoint x = x1;
      if (n == 2) NearerPoint(x1.x, x1.y, x2.x, x2.y, p2.x, p2.y, x.x, x.y);
      if (!Split(window, g_element, e, x)) {
        ShowErrorMessage(kMsgBreakImpossible);
        return;
      }
      MarkDivisionPoint(window, x.x, x.y);
      CommandStep(window, CE_START);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
