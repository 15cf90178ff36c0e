#include "commands/dimension/contour_repair.h"

#include <cmath>
#include <string>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/dimension/measure_commands.h"
#include "commands/dimension/measure_report.h"
#include "commands/draw_steps.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "render/screen_primitives.h"

namespace qz {

namespace {

// Language text ids of this file's prompts and messages.
enum : int {
  kAskRepairTolerance = 0x190510,
  kMsgToleranceOutOfRange = 0x190520,
  kPickRepairStart = 0x190530,
  kMsgContourNotRepairable = 0x190540,
  kMsgContourTooManyElements = 0x190550,
  kTextRepairedPlaces = 0x190560,
};

constexpr double kGap = 0.0001;

bool IsArc(const tgCont& c) { return c.Kind == 2 || c.Kind == 3; }

void TurnArcEnd(tgCont& c, bool exitEnd, const tgDPoint& j) {
  const double a = PseudoAngleToRadian(VectorPseudoAngle(c.G[0], c.G[1], j.x, j.y));
  const bool start = exitEnd ? c.Kind == 2 : c.Kind == 3;
  (start ? c.G[3] : c.G[4]) = a;
  NormalizeArcAngles(c.G[3], c.G[4]);
}

void MoveEnd(tgCont& c, bool exitEnd, const tgDPoint& j) {
  if (c.Kind == 1) {
    c.G[exitEnd ? 2 : 0] = j.x;
    c.G[exitEnd ? 3 : 1] = j.y;
  } else if (IsArc(c)) {
    TurnArcEnd(c, exitEnd, j);
  }
}

// Where a line and an arc's circle meet, nearest to the arc's junction end;
// the foot of the perpendicular from the centre when they miss.
bool LineArcPoint(const tgCont& line, const tgCont& arc, const tgDPoint& arcEnd, tgDPoint& j) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const int n = IntersectLineCircle(line.G[0], line.G[1], line.G[2], line.G[3], arc.G[0], arc.G[1], arc.G[2], x1, y1,
                                    x2, y2);
  if (n == 2) {
    NearerPoint(x1, y1, x2, y2, arcEnd.x, arcEnd.y, j.x, j.y);
    return true;
  }
  if (n == 1) {
    j = {x1, y1};
    return true;
  }
  double ux = 0, uy = 0;
  UnitVector(line.G[0], line.G[1], line.G[2], line.G[3], ux, uy);
  return IntersectLines(line.G[0], line.G[1], line.G[2], line.G[3], arc.G[0], arc.G[1], arc.G[0] + 100 * uy,
                        arc.G[1] - 100 * ux, j.x, j.y) != 0;
}

bool JunctionPoint(const tgCont& p, const tgCont& c, tgDPoint& j) {
  if (p.Kind == 1 && c.Kind == 1)
    return IntersectLines(p.G[0], p.G[1], p.G[2], p.G[3], c.G[0], c.G[1], c.G[2], c.G[3], j.x, j.y) != 0;
  if (IsArc(p) && c.Kind == 1) return LineArcPoint(c, p, ContourExit(p), j);
  if (p.Kind == 1 && IsArc(c)) return LineArcPoint(p, c, ContourEntry(c), j);
  if (!IsArc(p) || !IsArc(c)) return false;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const int n = IntersectCircles(p.G[0], p.G[1], p.G[2], c.G[0], c.G[1], c.G[2], x1, y1, x2, y2);
  if (n == 2) {
    const tgDPoint entry = ContourEntry(c);
    NearerPoint(x1, y1, x2, y2, entry.x, entry.y, j.x, j.y);
    return true;
  }
  if (n == 1) {
    j = {x1, y1};
    return true;
  }
  const double centres = PointDistance(p.G[0], p.G[1], c.G[0], c.G[1]);
  if (centres < 0.00005) return false;
  const double dir = p.G[2] >= centres + c.G[2] ? VectorPseudoAngle(p.G[0], p.G[1], c.G[0], c.G[1])
                                                 : VectorPseudoAngle(c.G[0], c.G[1], p.G[0], p.G[1]);
  PseudoAnglePoint(c.G[0], c.G[1], c.G[2], dir, j.x, j.y);
  return true;
}

}  // namespace

std::vector<tgDPoint> RepairJunctions(std::vector<tgCont>& contour) {
  std::vector<tgDPoint> repaired;
  const std::size_t n = contour.size();
  for (std::size_t k = 0; k < n; ++k) {
    tgCont& p = contour[k == 0 ? n - 1 : k - 1];
    tgCont& c = contour[k];
    const tgDPoint a = ContourExit(p), b = ContourEntry(c);
    if (PointDistance(a.x, a.y, b.x, b.y) < kGap) continue;
    tgDPoint j{};
    if (!JunctionPoint(p, c, j)) continue;
    MoveEnd(p, true, j);
    MoveEnd(c, false, j);
    repaired.push_back(j);
  }
  return repaired;
}

void RepairContourCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  switch (step) {
    case 0:
      ShowPrompt(w, kAskRepairTolerance);
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(true, RepairTolerance);
      step = 1;
      return;
    case 1:
      if (event != CE_VALUE) {
        platform::Beep();
        return;
      }
      if (!(w.InputNumber >= 0.001 && w.InputNumber <= 1.0)) {
        ShowErrorMessage(kMsgToleranceOutOfRange);
        return;
      }
      RepairTolerance = w.InputNumber;
      ShowPrompt(w, kPickRepairStart);
      SetInputMode(w, PM_LINE | PM_ARC, 0);
      SetRepeatValue(false, 0);
      step = 2;
      return;
    case 2:
      BeginContourSearch(w, event);
      return;
    case 3:
      break;
    default:
      return;
  }
  if (HandleContourEnd(w, event, kMsgContourNotRepairable)) return;
  std::vector<tgCont>& contour = WorkContour(w);
  if (contour.size() > 4997) {
    ShowErrorMessage(kMsgContourTooManyElements);
    return;
  }
  const std::vector<tgDPoint> places = RepairJunctions(contour);
  for (const tgDPoint& j : places) MarkRepairPoint(w, j.x, j.y);
  if (!places.empty()) {
    bool recorded = false;
    for (const tgCont& c : contour) {
      if (c.Element < 0 || c.Element >= w.ElementCount || (c.Kind != 1 && !IsArc(c))) continue;
      if (w.PushUndo(UO_BATCH_CHANGED, c.Element)) recorded = true;
      RedrawElementOf(w, c.Element, 17);
      tgDrawBase& e = w.Elements[static_cast<std::size_t>(c.Element)];
      if (c.Kind == 1) {
        e.Line.X1 = c.G[0];
        e.Line.Y1 = c.G[1];
        e.Line.X2 = c.G[2];
        e.Line.Y2 = c.G[3];
      } else {
        e.Arc.Cx = c.G[0];
        e.Arc.Cy = c.G[1];
        e.Arc.R = c.G[2];
        e.Arc.StartAngle = c.G[3];
        e.Arc.EndAngle = c.G[4];
      }
      RedrawElementOf(w, c.Element, e.Color);
    }
    ShowInfoBox(GetLangText(kTextRepairedPlaces) + std::to_string(places.size()));
    if (recorded) w.EndUndoStep();
  }
  CommandStep(w, CE_START);
}

}  // namespace qz
