#include "commands/draw/circle_commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/rubber_band.h"
#include "render/screen_primitives.h"
#include "appstate/window_seams.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "commands/draw/draw_command_state.h"

namespace qz {

double& LastRadius = DrawState().circle.LastRadius;

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskCircleCentre = 0x120010,
  kAskCircleRadius = 0x120020,
  kAskCircle3Point1 = 0x120310,
  kAskArc2Start = 0x120410,
  kAskArc2End = 0x120420,
  kMsgArc2BadPoints = 0x120430,
  kAskArc2Radius = 0x120440,
  kMsgArc2BadRadius = 0x120450,
  kPickArc2Arc = 0x120460,
  kAskArc3Point1 = 0x120510,
  kAskCircle2Point1 = 0x120b10,
  kAskCircle2Point2 = 0x120b20,
  kPickCircleToMove = 0x120c10,
  kAskCircleDestination = 0x120c20,
  kPickCircleToResize = 0x120d10,
  kAskNewRadius = 0x120d20,
  kTextCloudPointHead = 0x120e10,
  kTextCloudPointTail = 0x120e20,
  kMsgCloudNeedsThreePoints = 0x120e30,
  kAskCloudPitch = 0x120e40,
  kMsgCloudPitchOutOfRange = 0x120e50,
};

constexpr double kMinRadius = 0.01;
constexpr int kBackgroundColour = 17;
constexpr std::uint32_t kRoundOnPage = PM_CIRCLE | PM_ARC | PM_CURRENT_LAYER;
constexpr std::uint32_t kRadiusInput = IF_SNAP | IF_REF_POINT | IF_NUMBER;  // 13

// Points kept between the steps of one use of a command.
tgDPoint& g_centre = DrawState().circle.g_centre;
tgDPoint& g_p1 = DrawState().circle.g_p1;
tgDPoint& g_p2 = DrawState().circle.g_p2;
tgDPoint& g_arc_start = DrawState().circle.g_arc_start;
tgDPoint& g_arc_end = DrawState().circle.g_arc_end;
tgDPoint (&g_candidates)[2] = DrawState().circle.g_candidates;
double& g_cloud_pitch = DrawState().circle.g_cloud_pitch;

void AskPoint(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  Step() = 1;
}

double Direction(const tgDPoint& c, const tgDPoint& p) {
  return PseudoAngleToRadian(VectorPseudoAngle(c.x, c.y, p.x, p.y));
}

// Adds a circle or an arc with the default pen, records it and restarts.
void CommitCircle(TMDIChild& w, const tgDPoint& c, double r) {
  EraseRubberBand(w);
  RecordSingle(w, w.AddCircle(w.DefaultLinePen(), CurrentLineType(), CurrentWidth(), c.x, c.y, r, 1));
  CommandStep(w, CE_START);
}

void CommitArc(TMDIChild& w, const tgDPoint& c, double r, double start, double end) {
  EraseRubberBand(w);
  RecordSingle(w, w.AddArc(w.DefaultLinePen(), CurrentLineType(), CurrentWidth(), c.x, c.y, r,
                           start, end, 1));
  CommandStep(w, CE_START);
}

// The radius about `c` that a picked element gives.
double RadiusFromElement(const TMDIChild& w, const tgDrawBase& e, const tgDPoint& c) {
  switch (e.Kind) {
    case EK_LINE:
      return std::fabs(SignedLineDistance(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, c.x, c.y));
    case EK_CIRCLE:
    case EK_ARC: {
      const double d = PointDistance(c.x, c.y, e.Arc.Cx, e.Arc.Cy);
      const double big = e.Arc.R;
      if (big >= d) return big - d;
      const double t = PointDistance(c.x, c.y, w.InputPoint.x, w.InputPoint.y);
      return std::fabs(d + big - t) < std::fabs(d - big - t) ? d + big : d - big;
    }
    default:  // point, symbol, ellipse: the base point or centre
      return PointDistance(c.x, c.y, e.D[0], e.D[1]);
  }
}

// The radius step of 2000 and 2130: false (after a beep) for an event it
// does not take. The value becomes LastRadius even when it is then refused.
bool TakeRadius(TMDIChild& w, int event, const tgDPoint& c, double& r) {
  if (event == CE_VALUE) {
    r = std::fabs(w.InputNumber);
  } else if (event == CE_SNAP_POINT || event == CE_FREE_POINT) {
    r = PointDistance(c.x, c.y, w.InputPoint.x, w.InputPoint.y);
  } else if (event == CE_PICK && PickedElement(w) != nullptr) {
    r = RadiusFromElement(w, *PickedElement(w), c);
  } else {
    platform::Beep();
    return false;
  }
  LastRadius = r;
  if (r >= kMinRadius) return true;
  platform::Beep();
  return false;
}

// The picked circle or arc of an element step, else a beep and null.
tgDrawBase* TakeRound(TMDIChild& w, int event) {
  const tgDrawBase* e = event == CE_PICK ? PickedElement(w) : nullptr;
  if (e == nullptr || (e->Kind != EK_CIRCLE && e->Kind != EK_ARC)) {
    platform::Beep();
    return nullptr;
  }
  return &w.Elements[static_cast<std::size_t>(w.PickState)];
}

// The edited element of 2120 and 2130, or null when it is gone.
tgDrawBase* Edited(TMDIChild& w) {
  const int i = w.MovingElement;
  if (i < 0 || i >= w.ElementCount) return nullptr;
  return &w.Elements[static_cast<std::size_t>(i)];
}

void CommitChange(TMDIChild& w, tgDrawBase& e, const tgDPoint* centre, const double* radius) {
  const int index = w.MovingElement;
  if (w.PushUndo(UO_CHANGED, index)) w.EndUndoStep();
  EraseRubberBand(w);
  if (centre) {
    e.Arc.Cx = centre->x;
    e.Arc.Cy = centre->y;
  }
  if (radius) e.Arc.R = *radius;
  RedrawElementOf(w, index, e.Color);
  CommandStep(w, CE_START);
}

// The three-point circle (arc == false) and arc (arc == true) share their steps.
void ThreePointSteps(TMDIChild& w, int event, bool arc) {
  const int base = arc ? kAskArc3Point1 : kAskCircle3Point1;
  auto preview = arc ? &RubberArc3P : &RubberCircle3P;
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskPoint(w, base);
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_p1 = p;
      ShowPrompt(w, base + 0x10);
      preview(w, p.x, p.y, RB_START);
      Step() = 2;
      return;
    case 2:
      if (!TakePoint(w, event, p)) return;
      if (PointDistance(g_p1.x, g_p1.y, p.x, p.y) < 0.00005) {
        platform::Beep();
        return;
      }
      g_p2 = p;
      ShowPrompt(w, base + 0x20);
      preview(w, p.x, p.y, RB_SECOND | RB_DRAW);
      Step() = 3;
      return;
    case 3: {
      if (!TakePoint(w, event, p)) return;
      tgDPoint c{};
      double r = 0;
      if (!CircleThrough3Points(g_p1.x, g_p1.y, g_p2.x, g_p2.y, p.x, p.y, c.x, c.y, r)) {
        ShowDrawError(base + 0x30, "三点を通過する円は成立しません");
        CommandStep(w, CE_START);
        return;
      }
      if (!arc) {
        CommitCircle(w, c, r);
        return;
      }
      double start = Direction(c, p), end = Direction(c, g_p1);
      if (IsLeftOfLine(g_p1.x, g_p1.y, g_p2.x, g_p2.y, p.x, p.y)) std::swap(start, end);
      NormalizeArcAngles(start, end);
      CommitArc(w, c, r, start, end);
      return;
    }
    default:
      return;
  }
}

void ShowCloudStatus(TMDIChild& w) {
  ShowStatusText(w, GetLangText(kTextCloudPointHead) + std::to_string(w.CurveInputCount + 1) +
                        GetLangText(kTextCloudPointTail));
}

// The 120-degree arc on the chord from a to b, bulging left of a->b.
bool AddCloudArc(TMDIChild& w, const tgDPoint& a, const tgDPoint& b) {
  const double d = DegToRad(120);
  const double theta = (std::numbers::pi - d) * 0.5;
  const double f = 0.5 / std::cos(theta);
  const double kx = b.x + (a.x - b.x) * f, ky = b.y + (a.y - b.y) * f;
  tgDPoint o{};
  RotatePoint(kx, ky, b.x, b.y, theta, o.x, o.y);
  const double start = std::atan2(b.y - o.y, b.x - o.x);
  const double r = PointDistance(b.x, b.y, o.x, o.y);
  const int index = w.AddArc(w.DefaultLinePen(), CurrentLineType(), CurrentWidth(), o.x, o.y, r,
                             start, start + d, 1);
  return index >= 0 && w.PushUndo(UO_BATCH_ADDED, index);
}

void BuildCloud(TMDIChild& w) {
  const int n = w.CurveInputCount;
  bool recorded = false;
  for (int i = 0; i < n; ++i) {
    // The polygon closes back to its first point.
    const tgDPoint p = w.CurveInput[static_cast<std::size_t>(i)];
    const tgDPoint q = w.CurveInput[static_cast<std::size_t>((i + 1) % n)];
    const double len = PointDistance(p.x, p.y, q.x, q.y);
    int m = std::max(1, static_cast<int>(std::ceil(len / g_cloud_pitch)));
    while (m > 1 && len / (m - 1) <= g_cloud_pitch) --m;
    while (len / m > g_cloud_pitch) ++m;
    const double sx = (q.x - p.x) / m, sy = (q.y - p.y) / m;
    tgDPoint a = p;
    for (int k = 0; k < m; ++k) {
      const tgDPoint b{a.x + sx, a.y + sy};
      recorded |= AddCloudArc(w, a, b);
      a = b;
    }
  }
  if (recorded) w.EndUndoStep();
}

}  // namespace

void CircleCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskPoint(w, kAskCircleCentre);
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_centre = p;
      ShowPrompt(w, kAskCircleRadius);
      SetInputMode(w, kPointPickMask, kRadiusInput, p.x, p.y);
      RubberCircle(w, p.x, p.y, RB_START | RB_DRAW);
      SetRepeatValue(true, LastRadius);
      Step() = 2;
      return;
    case 2: {
      double r = 0;
      if (!TakeRadius(w, event, g_centre, r)) return;
      CommitCircle(w, g_centre, r);
      return;
    }
    default:
      return;
  }
}

void Circle2PointCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskPoint(w, kAskCircle2Point1);
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_p1 = p;
      ShowPrompt(w, kAskCircle2Point2);
      RubberCircle2P(w, p.x, p.y, RB_START);
      Step() = 2;
      return;
    case 2: {
      if (!TakePoint(w, event, p)) return;
      const double d = PointDistance(g_p1.x, g_p1.y, p.x, p.y);
      if (d < 0.001) {
        platform::Beep();
        return;
      }
      CommitCircle(w, {(g_p1.x + p.x) * 0.5, (g_p1.y + p.y) * 0.5}, d * 0.5);
      return;
    }
    default:
      return;
  }
}

void Circle3PointCommand(TMDIChild& w, int event) { ThreePointSteps(w, event, false); }

void Arc3PointCommand(TMDIChild& w, int event) { ThreePointSteps(w, event, true); }

void Arc2PointCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      AskPoint(w, kAskArc2Start);
      return;
    case 1:
      if (!TakePoint(w, event, p)) return;
      g_arc_start = p;
      ShowPrompt(w, kAskArc2End);
      Step() = 2;
      return;
    case 2:
      if (!TakePoint(w, event, p)) return;
      if (PointDistance(g_arc_start.x, g_arc_start.y, p.x, p.y) < 0.00005) {
        ShowDrawError(kMsgArc2BadPoints, "座標値が不正です");
        return;
      }
      g_arc_end = p;
      ShowPrompt(w, kAskArc2Radius);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, LastRadius);
      Step() = 3;
      return;
    case 3: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      LastRadius = std::fabs(w.InputNumber);
      SetRepeatValue(false, 0);
      const double r = LastRadius;
      tgDPoint* c = g_candidates;
      if (IntersectCircles(g_arc_start.x, g_arc_start.y, r, g_arc_end.x, g_arc_end.y, r, c[0].x,
                           c[0].y, c[1].x, c[1].y) != 2) {
        ShowDrawError(kMsgArc2BadRadius, "半径の値が不正です");
        return;
      }
      ClearTempPreview(w);
      for (const tgDPoint& o : g_candidates) AddTempPreview(w, TP_CIRCLE, o.x, o.y, r, 0, kTwoPi);
      DrawTempPreview(w);
      ShowPrompt(w, kPickArc2Arc);
      SetInputMode(w, 0, IF_FREE_POINT);
      Step() = 4;
      return;
    }
    case 4: {
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      p = w.InputPoint;
      DrawTempPreview(w);
      ClearTempPreview(w);
      const double r = LastRadius;
      const tgDPoint* c = g_candidates;
      const tgDPoint o = CircleDistance(c[0].x, c[0].y, r, p.x, p.y) <
                                 CircleDistance(c[1].x, c[1].y, r, p.x, p.y)
                             ? c[0]
                             : c[1];
      double a1 = Direction(o, g_arc_start), a2 = Direction(o, g_arc_end);
      NormalizeArcAngles(a1, a2);
      const double span = std::fabs(a2 - a1);
      double start = a1, end = a2;
      if (ArcDistance(o.x, o.y, r, a2, a2 + kTwoPi - span, p.x, p.y) <
          ArcDistance(o.x, o.y, r, a1, a2, p.x, p.y)) {
        start = a2;
        end = a2 + kTwoPi - span;
      }
      CommitArc(w, o, r, start, end);
      return;
    }
    default:
      return;
  }
}

void MoveCircleCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickCircleToMove);
      SetInputMode(w, kRoundOnPage, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* e = TakeRound(w, event);
      if (e == nullptr) return;
      w.MovingElement = w.PickState;
      ShowPrompt(w, kAskCircleDestination);
      RedrawElementOf(w, w.MovingElement, kBackgroundColour);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      RubberCircleMove(w, e->Arc.Cx, e->Arc.Cy, e->Arc.R, e->Arc.StartAngle, e->Arc.EndAngle,
                       RB_START | RB_DRAW);
      Step() = 2;
      return;
    }
    case 2: {
      tgDrawBase* e = Edited(w);
      if (e == nullptr) {
        CommandStep(w, CE_START);
        return;
      }
      if (!TakePoint(w, event, p)) return;
      CommitChange(w, *e, &p, nullptr);
      return;
    }
    default:
      return;
  }
}

void ChangeRadiusCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickCircleToResize);
      SetInputMode(w, kRoundOnPage, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* e = TakeRound(w, event);
      if (e == nullptr) return;
      w.MovingElement = w.PickState;
      ShowPrompt(w, kAskNewRadius);
      RedrawElementOf(w, w.MovingElement, kBackgroundColour);
      SetInputMode(w, kPointPickMask, kRadiusInput, e->Arc.Cx, e->Arc.Cy);
      RubberCircleRadius(w, e->Arc.Cx, e->Arc.Cy, e->Arc.StartAngle, e->Arc.EndAngle,
                         RB_START | RB_DRAW);
      SetRepeatValue(true, LastRadius);
      Step() = 2;
      return;
    }
    case 2: {
      tgDrawBase* e = Edited(w);
      if (e == nullptr) {
        CommandStep(w, CE_START);
        return;
      }
      double r = 0;
      if (!TakeRadius(w, event, {e->Arc.Cx, e->Arc.Cy}, r)) return;
      CommitChange(w, *e, nullptr, &r);
      return;
    }
    default:
      return;
  }
}

void CloudCommand(TMDIChild& w, int event) {
  tgDPoint p{};
  switch (Step()) {
    case 0:
      w.CurveInputCount = 0;
      ShowCloudStatus(w);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      Step() = 1;
      return;
    case 1:
      if (event == CE_BACKSPACE) {
        if (w.CurveInputCount > 0)
          --w.CurveInputCount;
        else
          platform::Beep();
        ShowCloudStatus(w);
        return;
      }
      if (event == CE_END) {
        if (w.CurveInputCount < 3) {
          ShowDrawError(kMsgCloudNeedsThreePoints, "雲形の生成には３点以上必要です");
          return;
        }
        ShowPrompt(w, kAskCloudPitch);
        SetInputMode(w, 0, IF_NUMBER);
        SetRepeatValue(true, g_cloud_pitch);
        Step() = 2;
        return;
      }
      if (!TakePoint(w, event, p)) return;
      if (event == CE_PICK) w.InputPoint = p;
      if (w.CurveInputCount >= kMaxCurvePoints) {
        platform::Beep();
        return;
      }
      for (int i = 0; i < w.CurveInputCount; ++i) {
        const tgDPoint& q = w.CurveInput[static_cast<std::size_t>(i)];
        if (q.x == p.x && q.y == p.y) {
          platform::Beep();
          return;
        }
      }
      MarkDivisionPoint(w, p.x, p.y);
      w.CurveInput[static_cast<std::size_t>(w.CurveInputCount++)] = p;
      ShowCloudStatus(w);
      return;
    case 2: {
      SetRepeatValue(false, 0);
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double v = std::fabs(w.InputNumber);
      if (v < 1 || v > 100) {
        ShowDrawError(kMsgCloudPitchOutOfRange, "雲ピッチが範囲外です(1～100)");
        return;
      }
      g_cloud_pitch = v;
      BuildCloud(w);
      CommandStep(w, CE_START);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
