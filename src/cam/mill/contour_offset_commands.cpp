#include "cam/mill/contour_offset_commands.h"

#include <cmath>

#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "cam/cam_state.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/open_chain_offset.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/draw_steps.h"
#include "commands/edit/offset_command.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "document/undo_records.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"

namespace qz {

namespace {

using platform::Jp;

struct OffsetStepState {
  bool Closed = false;
};
OffsetStepState& OffsetStep() { return CamRunValue<OffsetStepState, struct OffsetStepTag>(); }

void Tangent(const tgCont& e, bool atEnd, double& tx, double& ty) {
  if (e.Kind == 1) {
    UnitVector(e.G[0], e.G[1], e.G[2], e.G[3], tx, ty);
    return;
  }
  // Kind 3 runs from the start to the end angle, kind 2 the other way.
  const double a = e.Kind == 3 ? (atEnd ? e.G[4] : e.G[3]) : (atEnd ? e.G[3] : e.G[4]);
  tx = e.Kind == 3 ? -std::sin(a) : std::sin(a);
  ty = e.Kind == 3 ? std::cos(a) : -std::cos(a);
}

double AngleOf(double cx, double cy, double x, double y) {
  double a = std::atan2(y - cy, x - cx);
  if (a < 0) a += kTwoPi;
  return a;
}

void SetTravelEnd(tgCont& e, double x, double y) {
  if (e.Kind == 1) {
    e.G[2] = x;
    e.G[3] = y;
    return;
  }
  const double a = AngleOf(e.G[0], e.G[1], x, y);
  if (e.Kind == 2)
    e.G[3] = a;
  else
    e.G[4] = a;
  if (e.G[3] > e.G[4]) e.G[3] -= kTwoPi;
  NormalizeArcAngles(e.G[3], e.G[4]);
}

void SetTravelStart(tgCont& e, double x, double y) {
  if (e.Kind == 1) {
    e.G[0] = x;
    e.G[1] = y;
    return;
  }
  const double a = AngleOf(e.G[0], e.G[1], x, y);
  if (e.Kind == 2)
    e.G[4] = a;
  else
    e.G[3] = a;
  if (e.G[3] > e.G[4]) e.G[3] -= kTwoPi;
  NormalizeArcAngles(e.G[3], e.G[4]);
}

// The joint point of two moved neighbours; false when there is none.
bool JointPoint(const tgCont& prev, const tgCont& next, double& px, double& py) {
  double ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
  double pe[4], ns[4];
  ContourElementEnds(prev, pe[0], pe[1], pe[2], pe[3]);
  ContourElementEnds(next, ns[0], ns[1], ns[2], ns[3]);
  auto nearer = [&](int n, double rx, double ry) {
    if (n == 0) return false;
    if (n == 1 || PointDistance(ox1, oy1, rx, ry) < PointDistance(ox2, oy2, rx, ry)) {
      px = ox1;
      py = oy1;
    } else {
      px = ox2;
      py = oy2;
    }
    return true;
  };
  if (prev.Kind == 1 && next.Kind == 1) {
    if (IntersectLines(prev.G[0], prev.G[1], prev.G[2], prev.G[3], next.G[0], next.G[1], next.G[2], next.G[3], px,
                       py) == 0)
      return false;
    return PointDistance(px, py, prev.G[0], prev.G[1]) > 0.0001 && PointDistance(px, py, next.G[2], next.G[3]) > 0.0001;
  }
  if (prev.Kind == 1)
    return nearer(IntersectLineCircle(prev.G[0], prev.G[1], prev.G[2], prev.G[3], next.G[0], next.G[1], next.G[2], ox1,
                                      oy1, ox2, oy2),
                  ns[0], ns[1]);
  if (next.Kind == 1)
    return nearer(IntersectLineCircle(next.G[0], next.G[1], next.G[2], next.G[3], prev.G[0], prev.G[1], prev.G[2], ox1,
                                      oy1, ox2, oy2),
                  pe[2], pe[3]);
  return nearer(IntersectCircles(prev.G[0], prev.G[1], prev.G[2], next.G[0], next.G[1], next.G[2], ox1, oy1, ox2, oy2),
                ns[0], ns[1]);
}

int AddEntries(TMDIChild& w, const std::vector<tgCont>& entries) {
  int added = 0;
  const int pen = w.DefaultLinePen();
  for (const tgCont& e : entries) {
    int index = -1;
    if (e.Kind == 1)
      index = w.AddLine(pen, CurrentLineType(), CurrentWidth(), e.G[0], e.G[1], e.G[2], e.G[3], 1);
    else if (e.Kind == 2 || e.Kind == 3)
      index = w.AddArc(pen, CurrentLineType(), CurrentWidth(), e.G[0], e.G[1], e.G[2], e.G[3], e.G[4], 1);
    if (index < 0) continue;
    w.PushUndo(UO_BATCH_ADDED, index);
    ++added;
  }
  return added;
}

void Restart(TMDIChild& w) { CommandStep(w, CE_START); }

// Steps 0 to 2 of both commands; true when the event was theirs.
bool CommonSteps(TMDIChild& w, int event, int pickPrompt, int amountPrompt, bool corner) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  switch (step) {
    case 0:
      ShowPrompt(w, pickPrompt, Jp("輪郭オフセット要素を選択して下さい"));
      SetInputMode(w, PM_LINE | PM_ARC, 0);
      step = 1;
      return true;
    case 1:
      SearchFromPick(w, event, 0, 2);
      return true;
    case 2:
      if (event == CE_CONTOUR_STOPPED) {
        Restart(w);
      } else if (event == CE_CONTOUR_CLOSED || event == CE_CONTOUR_OPEN) {
        w.ContourMode = 0;
        OffsetStep().Closed = event == CE_CONTOUR_CLOSED;
        if (WorkContour(w).size() < 2) {
          // 7160 hears it from the offset, which has no text id for it.
          if (corner)
            ShowDrawError(0x181930, "輪郭を構成するには、2本以上の連続要素が必要です。");
          else
            ShowErrorText(Jp("輪郭を構成するには、2本以上の連続要素が必要です。"));
          Restart(w);
          return true;
        }
        RepaintPage(w, false);
        ShowPrompt(w, amountPrompt, Jp("オフセット量を入力して下さい"));
        SetInputMode(w, 0, IF_NUMBER);
        SetRepeatValue(true, OffsetDistance);
        step = 3;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

bool MoveContourLeft(std::vector<tgCont>& chain, double d) {
  std::vector<tgCont> moved = chain;
  for (tgCont& e : moved) {
    if (e.Kind == 1) {
      double ux = 0, uy = 0;
      UnitVector(e.G[0], e.G[1], e.G[2], e.G[3], ux, uy);
      e.G[0] -= uy * d;
      e.G[1] += ux * d;
      e.G[2] -= uy * d;
      e.G[3] += ux * d;
    } else if (e.Kind == 2) {
      e.G[2] += d;
    } else if (e.Kind == 3) {
      if (e.G[2] - d < 0.0005) return false;
      e.G[2] -= d;
    }
  }
  chain = std::move(moved);
  return true;
}

void JoinMovedContour(std::vector<tgCont>& chain, const std::vector<tgCont>& original, bool closed, bool round) {
  const std::size_t n = chain.size();
  std::vector<tgCont> out;
  // Each joint i sits between entry i - 1 and entry i (closed: also n-1 to 0).
  std::vector<tgCont> corners(n);
  std::vector<bool> hasCorner(n, false);
  for (std::size_t i = closed ? 0 : 1; i < n; ++i) {
    const std::size_t p = (i + n - 1) % n;
    tgCont& prev = chain[p];
    tgCont& next = chain[i];
    double pe[4], ns[4];
    ContourElementEnds(prev, pe[0], pe[1], pe[2], pe[3]);
    ContourElementEnds(next, ns[0], ns[1], ns[2], ns[3]);
    if (PointDistance(pe[2], pe[3], ns[0], ns[1]) < 0.0001) continue;
    double t1x = 0, t1y = 0, t2x = 0, t2y = 0;
    Tangent(original[p], true, t1x, t1y);
    Tangent(original[i], false, t2x, t2y);
    if (round && t1x * t2y - t1y * t2x < 0) {
      // Turning right, away from the offset: an arc about the joint.
      double jx = 0, jy = 0, a = 0, b = 0;
      ContourElementEnds(original[p], a, b, jx, jy);
      tgCont arc;
      arc.Kind = 2;
      arc.G[0] = jx;
      arc.G[1] = jy;
      arc.G[2] = PointDistance(jx, jy, pe[2], pe[3]);
      arc.G[3] = AngleOf(jx, jy, ns[0], ns[1]);
      arc.G[4] = AngleOf(jx, jy, pe[2], pe[3]);
      if (arc.G[3] > arc.G[4]) arc.G[3] -= kTwoPi;
      NormalizeArcAngles(arc.G[3], arc.G[4]);
      corners[i] = arc;
      hasCorner[i] = true;
      continue;
    }
    double px = 0, py = 0;
    if (!JointPoint(prev, next, px, py)) continue;
    SetTravelEnd(prev, px, py);
    SetTravelStart(next, px, py);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (hasCorner[i] && (i > 0 || closed)) out.push_back(corners[i]);
    out.push_back(chain[i]);
  }
  chain = std::move(out);
}

void ContourOffsetCommand(TMDIChild& w, int event) {
  if (CommonSteps(w, event, 0x181810, 0x181830, false)) return;
  if (event != CE_VALUE) {
    platform::Beep();
    return;
  }
  const double v = std::fabs(w.InputNumber);
  if (!(v >= 0.01) || v > 100) {
    ShowDrawError(0x181840, "オフセット量が範囲外です。\n0.01～100.0");
    return;
  }
  OffsetDistance = v;
  std::vector<tgCont> chain = WorkContour(w);
  bool crossing = false, failed = false;
  int added = 0;
  if (OffsetStep().Closed) {
    std::vector<tgCont> path = chain;
    int status = 0;
    if (ClosedChainCrossesItself(chain)) {
      crossing = true;
    } else if (OffsetClosedContour(path, v, true, &status)) {
      if (path.size() > 1)
        added = AddEntries(w, path);
      else
        failed = true;
    } else {
      // An offset that vanishes (inwards past the contour's narrowest
      // width) or cannot be made is said, as a crossing is.
      crossing = status == 5;
      failed = !crossing;
    }
  } else {
    std::vector<tgCont> moved = chain;
    if (ChainCrossesItself(chain))
      crossing = true;
    else if (OffsetOpenChain(moved, v) && moved.size() > 1)
      added = AddEntries(w, moved);
  }
  if (crossing) ShowDrawError(0x181850, "輪郭が交差しています。");
  if (failed) ShowErrorText(Jp("輪郭オフセットに失敗しました。"));
  if (added > 0) w.EndUndoStep();
  Restart(w);
}

void ContourOffsetCornerCommand(TMDIChild& w, int event) {
  if (CommonSteps(w, event, 0x181910, 0x181940, true)) return;
  if (event != CE_VALUE) {
    platform::Beep();
    return;
  }
  const double v = std::fabs(w.InputNumber);
  if (!(v <= 100)) {
    ShowDrawError(0x181950, "オフセット量が範囲外です。");
    return;
  }
  OffsetDistance = v;
  const std::vector<tgCont> original = WorkContour(w);
  std::vector<tgCont> moved = original;
  if (!MoveContourLeft(moved, v)) {
    ShowDrawError(0x181960, "円弧の半径が負になる要素があります。");
    Restart(w);
    return;
  }
  JoinMovedContour(moved, original, OffsetStep().Closed, false);
  if (AddEntries(w, moved) > 0) w.EndUndoStep();
  Restart(w);
}

}  // namespace qz
