#include "commands/draw/line_commands.h"

#include <cmath>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/rubber_band.h"
#include "appstate/window_seams.h"
#include "appstate/main_window_state.h"
#include "commands/draw/draw_command_state.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskLineStart = 0x110010,
  kAskLineEnd = 0x110020,
  kAskHvLineStart = 0x110110,
  kAskHvLineEnd = 0x110120,
  kAskContinuousLineStart = 0x110210,
  kAskContinuousLineEnd = 0x110220,
  kAskRectangleCorner1 = 0x110310,
  kAskRectangleCorner2 = 0x110320,
  kAskCentreLineLength = 0x110a10,
  kMsgCentreLineLengthOutOfRange = 0x110a20,
  kAskCentreLineCentre = 0x110a30,
  kAskCentreLinesFactor = 0x110b10,
  kMsgCentreLinesFactorOutOfRange = 0x110b20,
  kPickCentreLinesCircle = 0x110b30,
  kPickLineEndToMove = 0x110c10,
  kAskLineEndDestination = 0x110c20,
  kAskCentreRectangleCentre = 0x111110,
  kAskCentreRectangleSize = 0x111120,
};

constexpr double kMinSegment = 0.0001;
constexpr int kBackgroundColour = 17;
constexpr int kDashDot = 3;

// Points kept between the steps of one use of each command.
tgDPoint& g_line_start = DrawState().line.g_line_start;
tgDPoint& g_hv_start = DrawState().line.g_hv_start;
tgDPoint& g_chain_start = DrawState().line.g_chain_start;
tgDPoint& g_box_corner = DrawState().line.g_box_corner;
tgDPoint& g_box_centre = DrawState().line.g_box_centre;
double& g_centre_line_length = DrawState().line.g_centre_line_length;
double& g_centre_line_factor = DrawState().line.g_centre_line_factor;
int& g_moving_end = DrawState().line.g_moving_end;
tgDPoint& g_move_anchor = DrawState().line.g_move_anchor;

void AskPoint(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  Step() = 1;
}

bool LongEnough(const tgDPoint& a, const tgDPoint& b, double min = kMinSegment) {
  if (PointDistance(a.x, a.y, b.x, b.y) >= min) return true;
  platform::Beep();
  return false;
}

// The line commit: erase the preview, add, record as one step, restart.
void CommitLine(TMDIChild& w, const tgDPoint& s, const tgDPoint& e) {
  EraseRubberBand(w);
  if (AddAndRecordLine(w, s, e, CurrentLineType(), UO_ADDED)) w.EndUndoStep();
  CommandStep(w, CE_START);
}

// The group commit of `count` segments (pairs of points) as one undo step.
void CommitGroup(TMDIChild& w, const tgDPoint* points, int count, int lineType) {
  bool recorded = false;
  for (int i = 0; i < count; ++i)
    recorded |= AddAndRecordLine(w, points[2 * i], points[2 * i + 1], lineType, UO_BATCH_ADDED);
  if (recorded) w.EndUndoStep();
}

// The four sides of the box between corners (x1, y1) and (x2, y2), starting
// at (x1, y1) and running through (x2, y1).
void CommitBox(TMDIChild& w, double x1, double y1, double x2, double y2) {
  const tgDPoint p[8] = {{x1, y1}, {x2, y1}, {x2, y1}, {x2, y2},
                         {x2, y2}, {x1, y2}, {x1, y2}, {x1, y1}};
  CommitGroup(w, p, 4, CurrentLineType());
}

void CommitCross(TMDIChild& w, const tgDPoint& c, double half, int lineType) {
  const tgDPoint p[4] = {{c.x - half, c.y}, {c.x + half, c.y}, {c.x, c.y + half},
                         {c.x, c.y - half}};
  CommitGroup(w, p, 2, lineType);
}

// The centre-line commands' first step: asks for their number, offering the last one.
void AskCentreLineValue(TMDIChild& w, int prompt, double last) {
  ShowPrompt(w, prompt);
  SetInputMode(w, 0, IF_NUMBER);
  SetRepeatValue(true, last);
  Step() = 1;
}

// The typed number's size into `value` when it lies within [lo, hi]; otherwise a beep
// (no typed number) or the range message, and false.
bool TakeCentreLineValue(TMDIChild& w, int event, double lo, double hi, int outOfRange,
                         const char* outOfRangeText, double& value) {
  if (event != CE_VALUE) {
    platform::Beep();
    return false;
  }
  const double n = std::fabs(w.InputNumber);
  if (n < lo || n > hi) {
    ShowDrawError(outOfRange, outOfRangeText);
    return false;
  }
  value = n;
  return true;
}

}  // namespace

void ApplyHorizontalVertical(double sx, double sy, double& qx, double& qy) {
  if (std::fabs(sx - qx) <= std::fabs(sy - qy))
    qx = sx;
  else
    qy = sy;
}

void LineCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskPoint(w, kAskLineStart);
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_line_start = p;
      ShowPrompt(w, kAskLineEnd);
      SetInputMode(w, kPointPickMask, 0x15, p.x, p.y);
      RubberLine(w, p.x, p.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    case 2:
      if (!TakePoint(w, event, p) || !LongEnough(g_line_start, p)) return;
      CommitLine(w, g_line_start, p);
      return;
    default:
      return;
  }
}

void HorizontalVerticalLineCommand(TMDIChild& w, int event) {
  tgDPoint e{};
  switch (Step()) {
    case 0:
      AskPoint(w, kAskHvLineStart);
      return;
    case 1:
      if (!TakePoint(w, event, e)) return;
      g_hv_start = e;
      ShowPrompt(w, kAskHvLineEnd);
      RubberHVLine(w, e.x, e.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    case 2: {
      const tgDPoint s = g_hv_start;
      if (event == CE_VALUE || event == CE_SNAP_POINT || event == CE_FREE_POINT) {
        e = w.InputPoint;
      } else if (event == CE_PICK && PickedElement(w) != nullptr) {
        const tgDrawBase& el = *PickedElement(w);
        tgDPoint q = w.InputPoint;
        ApplyHorizontalVertical(s.x, s.y, q.x, q.y);
        if (el.Kind == EK_LINE) {
          if (!IntersectLines(el.Line.X1, el.Line.Y1, el.Line.X2, el.Line.Y2, s.x, s.y, q.x, q.y,
                              e.x, e.y))
            e = s;
        } else if (el.Kind == EK_CIRCLE || el.Kind == EK_ARC) {
          tgDPoint a{}, b{};
          const int n = IntersectLineCircle(s.x, s.y, q.x, q.y, el.Arc.Cx, el.Arc.Cy, el.Arc.R,
                                            a.x, a.y, b.x, b.y);
          if (n == 0)
            e = {el.Arc.Cx, el.Arc.Cy};
          else if (n == 1)
            e = a;
          else
            NearerPoint(a.x, a.y, b.x, b.y, q.x, q.y, e.x, e.y);
        } else {
          e = {el.D[0], el.D[1]};
        }
      } else {
        platform::Beep();
        return;
      }
      if (!LongEnough(s, e)) return;
      ApplyHorizontalVertical(s.x, s.y, e.x, e.y);
      CommitLine(w, s, e);
      return;
    }
    default:
      return;
  }
}

void ContinuousLineCommand(TMDIChild& w, int event) {
  tgDPoint e{};
  switch (Step()) {
    case 0:
      AskPoint(w, kAskContinuousLineStart);
      return;
    case 1:
      if (!TakePoint(w, event, e)) return;
      g_chain_start = e;
      ShowPrompt(w, kAskContinuousLineEnd);
      SetInputMode(w, kPointPickMask, 0x15, e.x, e.y);
      RubberLine(w, e.x, e.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    case 2:
      if (event == CE_END) {
        CommandStep(w, CE_START);
        return;
      }
      if (!TakePoint(w, event, e) || !LongEnough(g_chain_start, e)) return;
      EraseRubberBand(w);
      if (AddAndRecordLine(w, g_chain_start, e, CurrentLineType(), UO_ADDED)) w.EndUndoStep();
      g_chain_start = e;
      RubberLine(w, e.x, e.y, RB_START | RB_DRAW);
      return;
    default:
      return;
  }
}

void RectangleCommand(TMDIChild& w, int event) {
  tgDPoint b{};
  switch (Step()) {
    case 0:
      AskPoint(w, kAskRectangleCorner1);
      return;
    case 1:
      if (!TakePoint(w, event, b)) return;
      g_box_corner = b;
      ShowPrompt(w, kAskRectangleCorner2);
      RubberBox(w, b.x, b.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    case 2: {
      const tgDPoint a = g_box_corner;
      if (!TakePoint(w, event, b) || !LongEnough(a, b)) return;
      EraseRubberBand(w);
      CommitBox(w, a.x, a.y, b.x, b.y);
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void CentreRectangleCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskPoint(w, kAskCentreRectangleCentre);
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_box_centre = p;
      ShowPrompt(w, kAskCentreRectangleSize);
      RubberCentreBox(w, p.x, p.y, RB_START | RB_DRAW);
      Step() = 2;
      return;
    case 2: {
      const tgDPoint c = g_box_centre;
      double hw = 0, hh = 0;
      if (event == CE_VALUE) {
        // A typed "width,height": the input box added the local origin to it.
        p = w.InputPoint;
        if (w.UserOriginOn) {
          p.x -= w.UserOrigin.x;
          p.y -= w.UserOrigin.y;
        }
        hw = p.x * 0.5;
        hh = p.y * 0.5;
      } else {
        if (!TakePoint(w, event, p)) return;
        hw = std::fabs(c.x - p.x);
        hh = std::fabs(c.y - p.y);
      }
      if (hw < kMinSegment || hh < kMinSegment) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      CommitBox(w, c.x - hw, c.y + hh, c.x + hw, c.y - hh);
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

void CentreLineCommand(TMDIChild& w, int event) {
  tgDPoint c{};
  switch (Step()) {
    case 0:
      AskCentreLineValue(w, kAskCentreLineLength, g_centre_line_length);
      return;
    case 1:
      if (!TakeCentreLineValue(w, event, 1.0, 10000.0, kMsgCentreLineLengthOutOfRange,
                               "長さの値が範囲外です。", g_centre_line_length))
        return;
      ShowPrompt(w, kAskCentreLineCentre);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      SetRepeatValue(false, 0);
      Step() = 2;
      return;
    case 2:
      if (!TakePoint(w, event, c)) return;
      CommitCross(w, c, g_centre_line_length / 2, CurrentLineType());
      return;
    default:
      return;
  }
}

void CircleCentreLinesCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      AskCentreLineValue(w, kAskCentreLinesFactor, g_centre_line_factor);
      return;
    case 1:
      if (!TakeCentreLineValue(w, event, 1.0, 10.0, kMsgCentreLinesFactorOutOfRange,
                               "係数値が範囲外です。", g_centre_line_factor))
        return;
      ShowPrompt(w, kPickCentreLinesCircle);
      SetInputMode(w, PM_CIRCLE | PM_ARC, 0);
      SetRepeatValue(false, 0);
      Step() = 2;
      return;
    case 2: {
      const tgDrawBase* el = event == CE_PICK ? PickedElement(w) : nullptr;
      if (el == nullptr || (el->Kind != EK_CIRCLE && el->Kind != EK_ARC)) {
        platform::Beep();
        return;
      }
      CommitCross(w, {el->Arc.Cx, el->Arc.Cy}, el->Arc.R * g_centre_line_factor, kDashDot);
      return;
    }
    default:
      return;
  }
}

void MoveLineEndCommand(TMDIChild& w, int event) {
  tgDPoint n{};
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickLineEndToMove);
      SetInputMode(w, PM_LINE, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* el = event == CE_PICK ? PickedElement(w) : nullptr;
      if (el == nullptr || el->Kind != EK_LINE) {
        platform::Beep();
        return;
      }
      w.MovingElement = w.PickState;
      RedrawElementOf(w, w.MovingElement, kBackgroundColour);
      const tgDPoint p = w.InputPoint;
      const double d1 = PointDistance(p.x, p.y, el->Line.X1, el->Line.Y1);
      const double d2 = PointDistance(p.x, p.y, el->Line.X2, el->Line.Y2);
      if (d2 <= d1) {
        g_moving_end = 0;
        g_move_anchor = {el->Line.X1, el->Line.Y1};
      } else {
        g_moving_end = 1;
        g_move_anchor = {el->Line.X2, el->Line.Y2};
      }
      RubberLine(w, g_move_anchor.x, g_move_anchor.y, RB_START | RB_DRAW);
      SetInputMode(w, kPointPickMask, 0x15, g_move_anchor.x, g_move_anchor.y);
      ShowPrompt(w, kAskLineEndDestination);
      Step() = 2;
      return;
    }
    case 2: {
      const int index = w.MovingElement;
      if (index < 0 || index >= w.ElementCount) {
        // The edited line was let go (a restart event keeps the step): start over.
        CommandStep(w, CE_START);
        return;
      }
      if (!TakePoint(w, event, n) || !LongEnough(n, g_move_anchor, 0.00005)) return;
      if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
      tgDrawBase& line = w.Elements[static_cast<std::size_t>(index)];
      if (g_moving_end == 0) {
        line.Line.X2 = n.x;
        line.Line.Y2 = n.y;
      } else {
        line.Line.X1 = n.x;
        line.Line.Y1 = n.y;
      }
      EraseRubberBand(w);
      RedrawElementOf(w, index, line.Color);
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
