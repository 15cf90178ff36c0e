#include "commands/edit/chamfer_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "commands/edit/chamfer_geometry.h"
#include "commands/edit/fillet_centres.h"
#include "commands/edit/select_steps.h"
#include "commands/edit/trim_to_point.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/rubber_band.h"
#include "appstate/window_seams.h"
#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "commands/edit/edit_command_state.h"

namespace qz {

double& ChamferSize = EditState().chamfer.ChamferSize;
double& FilletRadius = EditState().chamfer.FilletRadius;

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskChamferSize = 0x170510,
  kMsgChamferSizeOutOfRange = 0x170520,
  kPickChamferElement1 = 0x170530,
  kPickChamferElement2 = 0x170540,
  kMsgChamferImpossible = 0x170550,
  kPickChamferSide = 0x170560,
  kAskFilletRadius = 0x170610,
  kMsgFilletRadiusOutOfRange = 0x170620,
  kPickFilletElement1 = 0x170630,
  kPickFilletElement2 = 0x170640,
  kMsgFilletImpossible = 0x170650,
  kPickFilletSide = 0x170660,
};

inline constexpr std::uint32_t kCornerPickMask = 0x800000E;

// What differs between the two commands: the size and its texts.
struct CornerKind {
  bool fillet;
  double* size;
  int sizePrompt, rangeError, element1, element2, impossible, sidePrompt;
  const char* label;  // " C=" or " R="
};

const CornerKind kChamfer{false,    &ChamferSize, kAskChamferSize, kMsgChamferSizeOutOfRange, kPickChamferElement1,
                          kPickChamferElement2, kMsgChamferImpossible,     kPickChamferSide, " C="};
const CornerKind kFillet{true,     &FilletRadius, kAskFilletRadius, kMsgFilletRadiusOutOfRange, kPickFilletElement1,
                         kPickFilletElement2, kMsgFilletImpossible,      kPickFilletSide, " R="};

using Picked = EditCommandState::Chamfer::Picked;

Picked& g_e1 = EditState().chamfer.g_e1;
Picked& g_e2 = EditState().chamfer.g_e2;
ChamferCandidateList& g_chamfers = EditState().chamfer.g_chamfers;
TangentCentreList& g_centres = EditState().chamfer.g_centres;

bool InRange(double v) { return v >= kCornerSizeMin && v <= kCornerSizeMax; }

std::string GeneralNumber(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

void ShowElementPrompt(TMDIChild& window, const CornerKind& k, int id) {
  ShowStatusText(window, GetLangText(id) + k.label + GeneralNumber(*k.size));
}

// A typed size: taken when in range, else the range message. True when taken.
bool TakeSize(const CornerKind& k, double value) {
  if (!InRange(value)) {
    ShowErrorMessage(k.rangeError);
    return false;
  }
  *k.size = value;
  return true;
}

void AskElement1(TMDIChild& window, const CornerKind& k) {
  ShowElementPrompt(window, k, k.element1);
  SetInputMode(window, kCornerPickMask, IF_NUMBER);
  Step() = 2;
}

bool TakePicked(TMDIChild& window, Picked& p) {
  const tgDrawBase* e = ElementAt(window, window.PickState);
  if (!IsCurve(e)) return false;
  p.index = window.PickState;
  p.original = *e;
  p.copy = *e;
  if (e->Kind == EK_CIRCLE) {
    p.copy.Arc.StartAngle = 0;
    p.copy.Arc.EndAngle = kTwoPi;
  }
  p.pick = window.InputPoint;
  return true;
}

CornerLine LineOf(const tgDrawBase& e) { return {e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2}; }
CornerCircle CircleOf(const tgDrawBase& e) { return {e.Arc.Cx, e.Arc.Cy, e.Arc.R}; }
bool IsLine(const tgDrawBase& e) { return e.Kind == EK_LINE; }

// The candidates of the picked pair, for the preview and the commit alike;
// returns their number.
int MakeCandidates(const CornerKind& k) {
  const tgDrawBase& a = g_e1.copy;
  const tgDrawBase& b = g_e2.copy;
  const double s = *k.size;
  if (!k.fillet) {
    g_chamfers.count = 0;
    if (IsLine(a) && IsLine(b)) ChamferCandidatesLineLine(LineOf(a), LineOf(b), s, g_chamfers);
    else if (IsLine(a)) ChamferCandidatesLineCircle(LineOf(a), CircleOf(b), s, g_chamfers);
    else if (IsLine(b)) ChamferCandidatesCircleLine(LineOf(b), CircleOf(a), s, g_chamfers);
    else ChamferCandidatesCircleCircle(CircleOf(a), CircleOf(b), s, g_chamfers);
    return g_chamfers.count;
  }
  g_centres.count = 0;
  if (IsLine(a) && IsLine(b)) {
    TangentCentresLineLine(a.Line.X1, a.Line.Y1, a.Line.X2, a.Line.Y2, b.Line.X1, b.Line.Y1,
                           b.Line.X2, b.Line.Y2, s, g_centres);
  } else if (IsLine(a) || IsLine(b)) {
    const tgDrawBase& l = IsLine(a) ? a : b;
    const tgDrawBase& c = IsLine(a) ? b : a;
    TangentCentresLineCircle(l.Line.X1, l.Line.Y1, l.Line.X2, l.Line.Y2, c.Arc.Cx, c.Arc.Cy,
                             c.Arc.R, s, g_centres);
  } else {
    TangentCentresCircleCircle(a.Arc.Cx, a.Arc.Cy, a.Arc.R, b.Arc.Cx, b.Arc.Cy, b.Arc.R, s,
                               g_centres);
  }
  return g_centres.count;
}

void ShowCandidates(TMDIChild& window, const CornerKind& k) {
  ClearTempPreview(window);
  if (!k.fillet) {
    for (int i = 0; i < g_chamfers.count; ++i) {
      const ChamferCandidate& c = g_chamfers.items[static_cast<std::size_t>(i)];
      AddTempPreview(window, TP_LINE, c.p1x, c.p1y, c.p2x, c.p2y, 0);
    }
  } else {
    for (int i = 0; i < g_centres.count; ++i) {
      const TangentCentre& c = g_centres.items[static_cast<std::size_t>(i)];
      AddTempPreview(window, TP_CIRCLE, c.x, c.y, *k.size, 0, kTwoPi);
    }
  }
  DrawTempPreview(window);
}

// Ascending by distance, equal distances keeping their order.
template <typename List>
void SortByDistance(List& list) {
  for (int pass = 0; pass < list.count; ++pass)
    for (int i = 0; i + 1 < list.count - pass; ++i)
      if (list.items[static_cast<std::size_t>(i + 1)].distance <
          list.items[static_cast<std::size_t>(i)].distance)
        std::swap(list.items[static_cast<std::size_t>(i)],
                  list.items[static_cast<std::size_t>(i + 1)]);
}

void TrimTo(TMDIChild& window, const Picked& p, tgDPoint x, tgDPoint ref) {
  if (IsLine(p.copy))
    TrimLineToPoint(window, p.copy, x, ref, p.index);
  else
    TrimArcToPoint(window, p.copy, x, p.pick, ref, p.index);
}

// The two picked elements as they were, one undo step (when any was taken).
void RecordTrims(TMDIChild& window) {
  const bool r1 = window.PushUndoData(UO_BATCH_CHANGED, g_e1.index, g_e1.original);
  const bool r2 = window.PushUndoData(UO_BATCH_CHANGED, g_e2.index, g_e2.original);
  if (r1 || r2) window.EndUndoStep();
}

void RecordAdded(TMDIChild& window, int index) {
  if (index >= 0 && window.PushUndo(UO_ADDED, index)) window.EndUndoStep();
}

void CommitChamfer(TMDIChild& window, tgDPoint q) {
  const double c = ChamferSize;
  for (int i = 0; i < g_chamfers.count; ++i) {
    ChamferCandidate& k = g_chamfers.items[static_cast<std::size_t>(i)];
    k.mx = (k.p1x + k.p2x) / 2;
    k.my = (k.p1y + k.p2y) / 2;
    k.distance = PointDistance(k.mx, k.my, q.x, q.y);
  }
  tgDPoint ref1{}, ref2{};
  if (IsLine(g_e1.copy) && IsLine(g_e2.copy)) {
    SortByDistance(g_chamfers);
    const ChamferCandidate& k = g_chamfers.items[0];
    const LineBody& a = g_e1.copy.Line;
    const LineBody& b = g_e2.copy.Line;
    double xx = 0, xy = 0, ux = 0, uy = 0;
    IntersectLines(a.X1, a.Y1, a.X2, a.Y2, b.X1, b.Y1, b.X2, b.Y2, xx, xy);
    UnitVector(xx, xy, k.mx, k.my, ux, uy);
    ref1 = ref2 = {xx + 100 * c * ux, xy + 100 * c * uy};
  } else {
    for (int i = 0; i < g_chamfers.count; ++i) {
      ChamferCandidate& k = g_chamfers.items[static_cast<std::size_t>(i)];
      double ux = 0, uy = 0;
      UnitVector(k.p1x, k.p1y, k.p2x, k.p2y, ux, uy);
      const double side = SignedLineDistance(k.p1x, k.p1y, k.p2x, k.p2y, q.x, q.y) >= 0 ? 1 : -1;
      k.mx += side * 3 * c * -uy;
      k.my += side * 3 * c * ux;
    }
    SortByDistance(g_chamfers);
    ref1 = ref2 = {g_chamfers.items[0].mx, g_chamfers.items[0].my};
  }
  const ChamferCandidate k = g_chamfers.items[0];
  TrimTo(window, g_e1, {k.p1x, k.p1y}, ref1);
  TrimTo(window, g_e2, {k.p2x, k.p2y}, ref2);
  RecordAdded(window, window.AddLine(window.DefaultLinePen(), CurrentLineType(), CurrentWidth(),
                                     k.p1x, k.p1y, k.p2x, k.p2y, 1));
  RecordTrims(window);
}

// Where the element touches the fillet circle; when the intersection finds
// no point, the nearest point of the element's line or circle instead.
tgDPoint TouchPoint(const tgDrawBase& e, double cx, double cy, double r) {
  tgDPoint t{}, u{};
  if (IsLine(e)) {
    if (IntersectLineCircle(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, cx, cy, r, t.x, t.y, u.x,
                            u.y) == 0)
      PerpendicularFoot(e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, cx, cy, t.x, t.y);
    return t;
  }
  if (IntersectCircles(e.Arc.Cx, e.Arc.Cy, e.Arc.R, cx, cy, r, t.x, t.y, u.x, u.y) == 0)
    CircleCircleMeetPoint(CircleOf(e), {cx, cy, r}, cx, cy, t.x, t.y);
  return t;
}

void CommitFillet(TMDIChild& window, tgDPoint q) {
  const double r = FilletRadius;
  for (int i = 0; i < g_centres.count; ++i) {
    TangentCentre& c = g_centres.items[static_cast<std::size_t>(i)];
    c.distance = ArcDistance(c.x, c.y, r, 0, kTwoPi, q.x, q.y);
  }
  SortByDistance(g_centres);
  const TangentCentre cb = g_centres.items[0];
  const tgDrawBase& a = g_e1.copy;
  const tgDrawBase& b = g_e2.copy;
  tgDPoint x{};
  if (IsLine(a) && IsLine(b))
    IntersectLines(a.Line.X1, a.Line.Y1, a.Line.X2, a.Line.Y2, b.Line.X1, b.Line.Y1, b.Line.X2,
                   b.Line.Y2, x.x, x.y);
  else if (IsLine(a))
    LineCircleMeetPoint(LineOf(a), CircleOf(b), q.x, q.y, x.x, x.y);
  else if (IsLine(b))
    LineCircleMeetPoint(LineOf(b), CircleOf(a), q.x, q.y, x.x, x.y);
  else
    CircleCircleMeetPoint(CircleOf(a), CircleOf(b), q.x, q.y, x.x, x.y);
  tgDPoint ref{};
  PointBeyond(x.x, x.y, cb.x, cb.y, r, ref.x, ref.y);
  const tgDPoint t1 = TouchPoint(a, cb.x, cb.y, r);
  const tgDPoint t2 = TouchPoint(b, cb.x, cb.y, r);
  TrimTo(window, g_e1, t1, ref);
  TrimTo(window, g_e2, t2, ref);
  const double a1 = PseudoAngleToRadian(VectorPseudoAngle(cb.x, cb.y, t1.x, t1.y));
  const double a2 = PseudoAngleToRadian(VectorPseudoAngle(cb.x, cb.y, t2.x, t2.y));
  const double lo = std::fmin(a1, a2), hi = std::fmax(a1, a2);
  double start = hi - kTwoPi, end = lo;
  if (ArcDistance(cb.x, cb.y, r, lo, hi, x.x, x.y) < ArcDistance(cb.x, cb.y, r, start, end, x.x, x.y)) {
    start = lo;
    end = hi;
  }
  RecordAdded(window, window.AddArc(window.DefaultLinePen(), CurrentLineType(), CurrentWidth(),
                                    cb.x, cb.y, r, start, end, 1));
  RecordTrims(window);
}

void CornerSteps(TMDIChild& window, int event, const CornerKind& k) {
  if (event == CE_RESTART && Step() != 0) return CommandStep(window, CE_START);
  switch (Step()) {
    case 0:
      ShowPrompt(window, k.sizePrompt);
      SetInputMode(window, 0, IF_NUMBER);
      SetRepeatValue(true, *k.size);
      Step() = 1;
      return;
    case 1:
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      if (!TakeSize(k, window.InputNumber)) return;
      SetRepeatValue(false, 0);
      AskElement1(window, k);
      return;
    case 2:
      if (event == CE_VALUE) {
        if (TakeSize(k, window.InputNumber)) ShowElementPrompt(window, k, k.element1);
        return;
      }
      if (event != CE_PICK || !TakePicked(window, g_e1)) {
        platform::Beep();
        return;
      }
      ShowElementPrompt(window, k, k.element2);
      Step() = 3;
      return;
    case 3:
      if (event == CE_VALUE) {
        if (TakeSize(k, window.InputNumber)) ShowElementPrompt(window, k, k.element2);
        return;
      }
      if (event != CE_PICK || !TakePicked(window, g_e2)) {
        platform::Beep();
        return;
      }
      if (MakeCandidates(k) == 0) {
        ShowErrorMessage(k.impossible);
        CommandStep(window, CE_START);
        return;
      }
      ShowCandidates(window, k);
      ShowPrompt(window, k.sidePrompt);
      SetInputMode(window, 0, IF_FREE_POINT);
      Step() = 4;
      return;
    case 4:
      DrawTempPreview(window);
      ClearTempPreview(window);
      if (event != CE_FREE_POINT) {
        platform::Beep();
        return;
      }
      if (k.fillet)
        CommitFillet(window, window.InputPoint);
      else
        CommitChamfer(window, window.InputPoint);
      AskElement1(window, k);
      return;
    default:
      return;
  }
}

}  // namespace

void ChamferCommand(TMDIChild& window, int event) { CornerSteps(window, event, kChamfer); }
void FilletCommand(TMDIChild& window, int event) { CornerSteps(window, event, kFillet); }

}  // namespace qz
