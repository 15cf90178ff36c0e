#include "commands/draw/line_angle_commands.h"

#include <cmath>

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
#include "render/rubber_band.h"

namespace qz {
namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskAngleLineAngle = 0x110410,
  kAskAngleLineStart = 0x110420,
  kAskAngleLineEnd = 0x110430,
  kPickRelativeAngleBase = 0x110510,
  kAskRelativeAngle = 0x110520,
  kMsgRelativeAngleOutOfRange = 0x110530,
  kAskRelativeAngleStart = 0x110540,
  kAskRelativeAngleEnd = 0x110550,
  kPickParallelBase = 0x110610,
  kAskParallelStart = 0x110620,
  kAskParallelEnd = 0x110630,
  kPickPerpendicularBase = 0x110710,
  kAskPerpendicularStart = 0x110720,
  kAskPerpendicularEnd = 0x110730,
  kPickTangentElement1 = 0x110810,
  kPickTangentElement2 = 0x110820,
  kMsgNoTangentLine = 0x110830,
  kPickTangentLine = 0x110840,
  kPickBisectorLine1 = 0x110910,
  kPickBisectorLine2 = 0x110920,
  kMsgBisectorSameElement = 0x110930,
  kMsgBisectorLinesParallel = 0x110940,
  kAskBisectorEnd = 0x110950,
};

constexpr double kMinSegment = 0.0001;
constexpr double kDegree = 0.017453292519943295;
constexpr double kTiny = 0.00005;
constexpr std::uint32_t kLinePick = 0x2;
constexpr std::uint32_t kTypedNumber = 0x8;
constexpr int kRubberFromStart = RB_START | RB_DRAW;

tgDPoint& g_start = DrawState().angle.g_start;
double& g_relative_angle = DrawState().angle.g_relative_angle;
int& g_first_index = DrawState().angle.g_first_index;
tgDPoint& g_first_pick = DrawState().angle.g_first_pick;
tgDrawBase& g_first_line = DrawState().angle.g_first_line;
tgDPoint& g_bisector_origin = DrawState().angle.g_bisector_origin;
TangentCandidate (&g_candidates)[kMaxTangentCandidates] = DrawState().angle.g_candidates;
int& g_candidate_count = DrawState().angle.g_candidate_count;

bool Beep() {
  platform::Beep();
  return false;
}

// The picked element when it is a line, else null.
const tgDrawBase* PickedLine(const TMDIChild& w) {
  const tgDrawBase* el = PickedElement(w);
  return el && el->Kind == EK_LINE ? el : nullptr;
}

// Direction of a line from its start to its end, in [0, 2 pi).
double LineDirection(const tgDrawBase& line) {
  return PseudoAngleToRadian(
      VectorPseudoAngle(line.Line.X1, line.Line.Y1, line.Line.X2, line.Line.Y2));
}

// Foot of p on the line through s at angle a.
bool FootOnDirection(const tgDPoint& s, double a, const tgDPoint& p, tgDPoint& foot) {
  return IntersectLines(s.x, s.y, s.x + 100 * std::cos(a), s.y + 100 * std::sin(a), p.x, p.y,
                        p.x + 100 * std::cos(a + kHalfPi), p.y + 100 * std::sin(a + kHalfPi),
                        foot.x, foot.y) != 0;
}

// The end point on the direction line through s at the window's reference
// angle: the foot of a point event, or where a picked element meets it.
// False (after a beep) for an event it does not take or no such point.
bool ConstrainedEnd(TMDIChild& w, int event, bool typedToo, const tgDPoint& s, tgDPoint& e) {
  const double a = w.ReferenceAngle;
  const bool pointEvent =
      event == CE_SNAP_POINT || event == CE_FREE_POINT || (typedToo && event == CE_VALUE);
  if (pointEvent) return FootOnDirection(s, a, w.InputPoint, e) || Beep();
  const tgDrawBase* el = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!el) return Beep();
  const double dx = s.x + 100 * std::cos(a), dy = s.y + 100 * std::sin(a);
  switch (el->Kind) {
    case EK_LINE:
      return IntersectLines(s.x, s.y, dx, dy, el->Line.X1, el->Line.Y1, el->Line.X2, el->Line.Y2,
                            e.x, e.y) != 0 ||
             Beep();
    case EK_CIRCLE:
    case EK_ARC: {
      tgDPoint p1{}, p2{};
      const int n = IntersectLineCircle(s.x, s.y, dx, dy, el->Arc.Cx, el->Arc.Cy, el->Arc.R, p1.x,
                                        p1.y, p2.x, p2.y);
      if (n == 0) return Beep();
      if (n == 1)
        e = p1;
      else
        NearerPoint(p1.x, p1.y, p2.x, p2.y, w.InputPoint.x, w.InputPoint.y, e.x, e.y);
      return true;
    }
    case EK_POINT:
    case EK_SYMBOL:
    case EK_ELLIPSE:
      return FootOnDirection(s, a, {el->D[0], el->D[1]}, e) || Beep();
    default:
      return Beep();
  }
}

// The angle point rule: events 1-3 (or only 2 and 3) the entered point,
// event 4 the picked element's point at the reference angle.
bool TakeAnglePoint(TMDIChild& w, int event, bool typedToo, tgDPoint& p) {
  if (event == CE_SNAP_POINT || event == CE_FREE_POINT || (typedToo && event == CE_VALUE)) {
    p = w.InputPoint;
    return true;
  }
  if (event != CE_PICK || !PickedElement(w)) return Beep();
  p = w.InputPoint;
  SnapToPickedElementAtAngle(w, p.x, p.y);
  return true;
}

// The line commit: erase the preview, add, record as one step, restart.
void CommitLine(TMDIChild& w, const tgDPoint& s, const tgDPoint& e) {
  EraseRubberBand(w);
  if (AddAndRecordLine(w, s, e, CurrentLineType(), UO_ADDED)) w.EndUndoStep();
  CommandStep(w, CE_START);
}

// The end step of 1040-1070: the constrained end point, the length check,
// the commit.
void EndStep(TMDIChild& w, int event, bool typedToo) {
  tgDPoint e{};
  if (!ConstrainedEnd(w, event, typedToo, g_start, e)) return;
  if (PointDistance(g_start.x, g_start.y, e.x, e.y) < kMinSegment) {
    platform::Beep();
    return;
  }
  CommitLine(w, g_start, e);
}

// The start step of 1040-1070: the start point, the end prompt, the preview.
void StartStep(TMDIChild& w, int event, bool typedToo, int endPrompt) {
  tgDPoint s{};
  if (!TakeAnglePoint(w, event, typedToo, s)) return;
  g_start = s;
  ShowPrompt(w, endPrompt, "終点座標を入力して下さい");
  RubberAngleLine(w, s.x, s.y, kRubberFromStart);
  ++Step();
}

void AskStart(TMDIChild& w, int prompt) {
  ShowPrompt(w, prompt);
  SetInputMode(w, kPointPickMask, kPointInputFlags);
}

// 1060 and 1070: the reference angle is the picked line's direction plus
// `turn`.
void DirectionFromLineCommand(TMDIChild& w, int event, int firstPrompt, double turn,
                              int startPrompt, int endPrompt) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, firstPrompt);
      SetInputMode(w, kLinePick, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* line = event == CE_PICK ? PickedLine(w) : nullptr;
      if (!line) {
        platform::Beep();
        return;
      }
      w.ReferenceAngle = LineDirection(*line) + turn;
      AskStart(w, startPrompt);
      Step() = 2;
      return;
    }
    case 2:
      StartStep(w, event, false, endPrompt);
      return;
    case 3:
      EndStep(w, event, false);
      return;
    default:
      return;
  }
}

// The part of the circle or point an operand of 1080 stands for.
struct Operand {
  bool circle;
  double x, y, r;
};
Operand OperandOf(const tgDrawBase& el) {
  if (el.Kind == EK_CIRCLE || el.Kind == EK_ARC) return {true, el.Arc.Cx, el.Arc.Cy, el.Arc.R};
  return {false, el.D[0], el.D[1], 0};
}

// Takes an operand of 1080 into `copy`: a snapped point, or the picked
// element (a line stands for its end nearer to the pick).
bool TakeOperand(TMDIChild& w, int event, tgDrawBase& copy) {
  if (event == CE_SNAP_POINT) {
    copy = tgDrawBase{};
    copy.Kind = EK_POINT;
    copy.D[0] = w.InputPoint.x;
    copy.D[1] = w.InputPoint.y;
    return true;
  }
  const tgDrawBase* el = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!el) return Beep();
  copy = *el;
  if (el->Kind == EK_LINE) {
    double x = 0, y = 0;
    NearerPoint(el->Line.X1, el->Line.Y1, el->Line.X2, el->Line.Y2, w.InputPoint.x,
                w.InputPoint.y, x, y);
    copy = tgDrawBase{};
    copy.Kind = EK_POINT;
    copy.D[0] = x;
    copy.D[1] = y;
  }
  return true;
}

void FindTangents(const Operand& a, const Operand& b) {
  g_candidate_count = 0;
  if (a.circle && b.circle) {
    const double signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const auto& s : signs)
      CircleCircleTangent(a.x, a.y, s[0] * a.r, b.x, b.y, s[1] * b.r, g_candidates,
                          g_candidate_count);
  } else if (a.circle) {
    PointCircleTangents(b.x, b.y, a.x, a.y, a.r, g_candidates, g_candidate_count);
  } else if (b.circle) {
    PointCircleTangents(a.x, a.y, b.x, b.y, b.r, g_candidates, g_candidate_count);
  } else {
    g_candidates[0] = {a.x, a.y, b.x, b.y, 0};
    g_candidate_count = 1;
  }
}

void CommitCandidate(TMDIChild& w, const TangentCandidate& c) {
  CommitLine(w, {c.sx, c.sy}, {c.ex, c.ey});
}

// Foot of p on the line with the normalised equation of (x1, y1)-(x2, y2).
tgDPoint FootOnLine(const tgDrawBase& line, const tgDPoint& p) {
  double a = 0, b = 0, c = 0;
  LineEquation(line.Line.X1, line.Line.Y1, line.Line.X2, line.Line.Y2, a, b, c);
  return {b * b * p.x - a * b * p.y - a * c, a * a * p.y - a * b * p.x - b * c};
}

}  // namespace

void PointCircleTangents(double px, double py, double cx, double cy, double r,
                         TangentCandidate* list, int& count) {
  const double dx = cx - px, dy = cy - py, d2 = dx * dx + dy * dy;
  if (d2 < kTiny) return;
  const double t = d2 - r * r;
  if (t < -kTiny) return;
  if (t >= kTiny) {
    const double b = std::sqrt(t);
    for (const double rr : {r, -r})
      list[count++] = {px, py, cx + rr * (-dy * b - dx * rr) / d2,
                       cy + rr * (dx * b - dy * rr) / d2, 0};
    return;
  }
  const double d = std::sqrt(d2), h = 100 * r / d;
  const double ux = dy / d, uy = -dx / d;
  list[count++] = {px - h * ux, py - h * uy, px + h * ux, py + h * uy, 0};
}

void CircleCircleTangent(double c1x, double c1y, double r1, double c2x, double c2y, double r2,
                         TangentCandidate* list, int& count) {
  const double dx = c1x - c2x, dy = c1y - c2y, d2 = dx * dx + dy * dy;
  if (d2 < kTiny) return;
  const double dr = r1 - r2, m = d2 - dr * dr;
  if (!(m > kTiny)) return;
  const double s = std::sqrt(m);
  const double ux = (-dx * dr - dy * s) / d2, uy = (-dy * dr + dx * s) / d2;
  list[count++] = {c1x + r1 * ux, c1y + r1 * uy, c2x + r2 * ux, c2y + r2 * uy, 0};
}

void AngleLineCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kAskAngleLineAngle);
      SetInputMode(w, kLinePick, kTypedNumber);
      SetRepeatValue(true, w.ReferenceAngle / kDegree);
      Step() = 1;
      return;
    case 1:
      if (event == CE_VALUE) {
        w.ReferenceAngle = w.InputNumber * kDegree;
      } else if (const tgDrawBase* line = event == CE_PICK ? PickedLine(w) : nullptr) {
        w.ReferenceAngle = LineDirection(*line);
      } else {
        platform::Beep();
        return;
      }
      AskStart(w, kAskAngleLineStart);
      SetRepeatValue(false, 0);
      Step() = 2;
      return;
    case 2:
      StartStep(w, event, true, kAskAngleLineEnd);
      return;
    case 3:
      EndStep(w, event, true);
      return;
    default:
      return;
  }
}

void RelativeAngleLineCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickRelativeAngleBase);
      SetInputMode(w, kLinePick, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* line = event == CE_PICK ? PickedLine(w) : nullptr;
      if (!line) {
        platform::Beep();
        return;
      }
      w.ReferenceAngle = LineDirection(*line);
      ShowPrompt(w, kAskRelativeAngle);
      SetInputMode(w, 0, kTypedNumber);
      SetRepeatValue(true, g_relative_angle);
      Step() = 2;
      return;
    }
    case 2: {
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      const double n = w.InputNumber;
      if (!(std::fabs(n) <= 180)) {
        ShowDrawError(kMsgRelativeAngleOutOfRange, "相対角度の設定範囲は180ﾟ以下です。");
        return;
      }
      g_relative_angle = n;
      w.ReferenceAngle += n * kDegree;
      AskStart(w, kAskRelativeAngleStart);
      SetRepeatValue(false, 0);
      Step() = 3;
      return;
    }
    case 3:
      StartStep(w, event, false, kAskRelativeAngleEnd);
      return;
    case 4:
      EndStep(w, event, false);
      return;
    default:
      return;
  }
}

void ParallelLineCommand(TMDIChild& w, int event) {
  DirectionFromLineCommand(w, event, kPickParallelBase, 0.0, kAskParallelStart, kAskParallelEnd);
}

void PerpendicularLineCommand(TMDIChild& w, int event) {
  DirectionFromLineCommand(w, event, kPickPerpendicularBase, kHalfPi, kAskPerpendicularStart, kAskPerpendicularEnd);
}

void TangentLineCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickTangentElement1);
      SetInputMode(w, kPointPickMask, 0);
      Step() = 1;
      return;
    case 1:
      if (!TakeOperand(w, event, w.EditElement1)) return;
      ShowPrompt(w, kPickTangentElement2);
      Step() = 2;
      return;
    case 2:
      if (!TakeOperand(w, event, w.EditElement2)) return;
      FindTangents(OperandOf(w.EditElement1), OperandOf(w.EditElement2));
      if (g_candidate_count == 0) {
        ShowDrawError(kMsgNoTangentLine, "接線 は 存在しません。");
        CommandStep(w, CE_START);
        return;
      }
      if (g_candidate_count == 1) {
        CommitCandidate(w, g_candidates[0]);
        return;
      }
      ClearTempPreview(w);
      for (int i = 0; i < g_candidate_count; ++i) {
        const TangentCandidate& c = g_candidates[i];
        AddTempPreview(w, TP_LINE, c.sx, c.sy, c.ex, c.ey, 0);
      }
      DrawTempPreview(w);
      ShowPrompt(w, kPickTangentLine);
      SetInputMode(w, 0, 0x2);
      Step() = 3;
      return;
    case 3: {
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      const tgDPoint p = w.InputPoint;
      for (int i = 0; i < g_candidate_count; ++i) {
        TangentCandidate& c = g_candidates[i];
        c.distance = PointSegmentDistance(c.sx, c.sy, c.ex, c.ey, p.x, p.y);
      }
      // A stable exchange sort: equal distances keep their order.
      for (int i = 0; i + 1 < g_candidate_count; ++i)
        for (int j = 0; j + 1 < g_candidate_count - i; ++j)
          if (g_candidates[j].distance > g_candidates[j + 1].distance)
            std::swap(g_candidates[j], g_candidates[j + 1]);
      DrawTempPreview(w);
      ClearTempPreview(w);
      CommitCandidate(w, g_candidates[0]);
      return;
    }
    default:
      return;
  }
}

void BisectorLineCommand(TMDIChild& w, int event) {
  switch (Step()) {
    case 0:
      ShowPrompt(w, kPickBisectorLine1);
      SetInputMode(w, kLinePick, 0);
      Step() = 1;
      return;
    case 1: {
      const tgDrawBase* line = event == CE_PICK ? PickedLine(w) : nullptr;
      if (!line) {
        platform::Beep();
        return;
      }
      g_first_index = w.PickState;
      g_first_pick = w.InputPoint;
      g_first_line = *line;
      ShowPrompt(w, kPickBisectorLine2);
      Step() = 2;
      return;
    }
    case 2: {
      const tgDrawBase* line = event == CE_PICK ? PickedLine(w) : nullptr;
      if (!line) {
        platform::Beep();
        return;
      }
      if (w.PickState == g_first_index) {
        ShowDrawError(kMsgBisectorSameElement, "違う要素を選択して下さい。");
        return;
      }
      const LineBody& l1 = g_first_line.Line;
      const LineBody& l2 = line->Line;
      tgDPoint in{};
      if (!IntersectLines(l1.X1, l1.Y1, l1.X2, l1.Y2, l2.X1, l2.Y1, l2.X2, l2.Y2, in.x, in.y)) {
        ShowDrawError(kMsgBisectorLinesParallel, "直線１と直線２は同じか平行です。");
        return;
      }
      const tgDPoint f1 = FootOnLine(g_first_line, g_first_pick);
      const tgDPoint f2 = FootOnLine(*line, w.InputPoint);
      double a1 = PseudoAngleToRadian(VectorPseudoAngle(in.x, in.y, f1.x, f1.y));
      const double a2 = PseudoAngleToRadian(VectorPseudoAngle(in.x, in.y, f2.x, f2.y));
      if (a2 < a1) a1 -= kTwoPi;
      w.ReferenceAngle = a1 + (a2 - a1) * 0.5;
      g_bisector_origin = in;
      ShowPrompt(w, kAskBisectorEnd);
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      RubberAngleLine(w, in.x, in.y, kRubberFromStart);
      Step() = 3;
      return;
    }
    case 3: {
      const tgDPoint s = g_bisector_origin;
      tgDPoint e = w.InputPoint;
      if (event == CE_SNAP_POINT || event == CE_FREE_POINT) {
        if (!FootOnDirection(s, w.ReferenceAngle, w.InputPoint, e)) return void(Beep());
      } else if (event == CE_PICK && PickedElement(w)) {
        SnapToPickedElement(w, e.x, e.y);
      } else if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      if (PointDistance(s.x, s.y, e.x, e.y) < kMinSegment) {
        platform::Beep();
        return;
      }
      CommitLine(w, s, e);
      return;
    }
    default:
      return;
  }
}

}  // namespace qz
