// Start-hole pocket-out milling (9113): the tool plunges at a start point
// and clears outwards to a circle or a closed contour in rings a step-over
// apart, every depth pass repeating all rings and returning to the start.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/window_seams.h"
#include "cam/cam_input.h"
#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "cam/nc_words.h"
#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/contour/machining_side.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/rubber_band.h"
#include "render/screen_pen.h"
#include "render/tool_path_arrows.h"

namespace qz {

using platform::Jp;

namespace {

constexpr int kPen = 12;

double Radius() { return MillCam().ToolDiameter / 2; }

using OikomiStep = PickedContour;
OikomiStep& Step9113() { return CamRunValue<OikomiStep, struct Step9113Tag>(); }

void ElementPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x321320, Jp("追い込み加工要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
  SetRepeatValue(false, 0);
  MainState().CurrentStep = 5;
}

double EntryDistance(const tgCont& e, double px, double py) {
  if (e.Kind == 1) return PointSegmentDistance(e.G[0], e.G[1], e.G[2], e.G[3], px, py);
  return ArcDistance(e.G[0], e.G[1], e.G[2], e.G[3], e.G[4], px, py);
}

// The moves of a pocket-out path.
struct OikomiBuilder {
  ToolPath& path;
  ToolMove& Add(ToolMoveKind kind, double fx, double fy, double x, double y, bool show) {
    return AddMillMove(path, kind, fx, fy, x, y, show);
  }
  void ToolCircle(double x, double y) { AddToolCircle(path, x, y); }
  void Opening(const ContourPathInput& in) { AddMillOpening(path, in.ToolX, in.ToolY, in.Ax, in.Ay, true); }
  void Closing(double x, double y) { AddMillClosing(path, x, y); }
  // The passes of both forms: plunge at A, the rings, back to A. False when
  // the pass limit stopped them.
  template <class Rings>
  bool Passes(const ContourPathInput& in, Rings rings) {
    double z = in.StartZ;
    int count = 0;
    for (bool first = true;; first = false) {
      z -= in.ZStep;
      if (z < in.EndZ) z = in.EndZ;
      AddMillLevel(path, in.Ax, in.Ay, z);
      rings(first);
      Add(ToolMoveKind::kFeed, in.Ax, in.Ay, in.Ax, in.Ay, false).Code = ToolCodeWord::kAlways;
      if (LastDepthPass(z, in.EndZ)) return true;
      if (++count > 1000) return false;
    }
  }
};

ContourPathResult Refused(int id, const char* text) {
  ContourPathResult r;
  r.MessageId = id;
  r.Message = text;
  return r;
}

// The road of both forms: the path into the last stage, the tool left at A.
bool AddOikomiPath(const ContourPathResult& r, double ax, double ay) {
  if (r.MessageId != 0) {
    ShowDrawError(r.MessageId, r.Message);
    return false;
  }
  AddMillPathToStage(r.Path);
  if (r.TooManyLevels) ShowDrawError(0x3207D0, "ステップ回数が多すぎます。");
  CamJob().ToolX = ax;
  CamJob().ToolY = ay;
  return true;
}

void DashedArrow(TMDIChild& w, double ax, double ay) {
  SetDrawPen(w, kPen, 1, 1);
  DrawArrowSegment(w, CamJob().ToolX, CamJob().ToolY, ax, ay);
}

void FinishStage(bool ok, int id, const char* name, double ax, double ay) {
  if (!ok) {
    DropCamStage();
    return;
  }
  SetCamStage(GetLangText(id, Jp(name)), ax, ay, CamJob().ToolX, CamJob().ToolY);
  AddToolInfo();
}

}  // namespace

ContourPathResult ComputeOikomiCirclePath(const ContourPathInput& in) {
  const double cx = in.CircleX, cy = in.CircleY, rc = in.CircleR, ax = in.Ax, ay = in.Ay;
  const double r = in.ToolRadius, t = in.Allowance, s = in.XYStep;
  const double d = PointDistance(cx, cy, ax, ay);
  const bool outside = d >= rc;
  const double rf = outside ? rc + r + t : rc - r - t;
  if (rf <= 0) return Refused(0x3207C0, "工具が干渉します。");
  double theta = 0, px = cx + rf, py = cy;
  if (d >= 0.00005) {
    theta = std::atan2(ay - cy, ax - cx);
    px = cx + rf * std::cos(theta);
    py = cy + rf * std::sin(theta);
  }
  const double ap = PointDistance(ax, ay, px, py);
  if (ap <= s + t) return Refused(0x3207A0, "アプローチ位置が近すぎます。");
  // A start hole that already reaches into the finishing ring still gets it.
  const int n = std::max(0, static_cast<int>((ap - r + t) / s));
  ContourPathResult result;
  result.Path.ToolRadius = r;
  result.Path.Pen = kPen;
  OikomiBuilder build{result.Path};
  build.Opening(in);
  const bool ccw = outside ? !in.ToLeft : in.ToLeft;
  result.TooManyLevels = !build.Passes(in, [&](bool first) {
    double lx = ax, ly = ay;
    for (int k = n; k >= 0; --k) {
      const double rho = outside ? rf + k * s : rf - k * s;
      const double qx = cx + rho * std::cos(theta), qy = cy + rho * std::sin(theta);
      ToolMove& to = build.Add(ToolMoveKind::kFeed, lx, ly, qx, qy, first);
      to.Code = ToolCodeWord::kAlways;
      if (k == n) to.Feed = ToolFeedWord::kAlways;
      ToolMove& ring = build.Add(ToolMoveKind::kArc, qx, qy, qx, qy, first);
      ring.Axes = 0;
      ring.Code = ToolCodeWord::kAlways;
      ring.Cx = cx, ring.Cy = cy, ring.R = rho;
      ring.Ccw = ccw;
      ring.WholeCircle = true;
      ring.HasAngles = true;
      ring.A0 = theta, ring.A1 = theta + kTwoPi;
      ring.Sweep = true;
      if (first) build.ToolCircle(qx, qy);
      lx = qx;
      ly = qy;
    }
  });
  build.Closing(ax, ay);
  return result;
}

bool GenerateOikomiCirclePath(double cx, double cy, double rc, double ax, double ay, bool toLeft) {
  ContourPathInput in = ContourPathInputOfJob({}, ax, ay, ax, ay, false, false, toLeft);
  in.CircleX = cx, in.CircleY = cy, in.CircleR = rc;
  in.Allowance = MillCam().Info.Thick;
  in.XYStep = MillCam().Info.XYStep;
  return AddOikomiPath(ComputeOikomiCirclePath(in), ax, ay);
}

ContourPathResult ComputeOikomiShapePath(const ContourPathInput& in) {
  const double ax = in.Ax, ay = in.Ay;
  const double r = in.ToolRadius, t = in.Allowance, s = in.XYStep;
  std::vector<tgCont> contour = in.Path;
  std::vector<std::vector<tgCont>> rings;
  double s0x = 0, s0y = 0, u = 0;
  ContourElementEnds(contour.front(), s0x, s0y, u, u);
  if (PointDistance(ax, ay, s0x, s0y) <= s + t) return Refused(0x3207A0, "アプローチ位置が近すぎます。");
  for (;;) {
    const double delta = rings.empty() ? r + t : s;
    const bool moved = OffsetClosedContour(contour, delta, in.ToLeft);
    bool last = false;
    if (moved) {
      rings.push_back(contour);
      for (const tgCont& e : contour) last = last || EntryDistance(e, ax, ay) < std::max(delta, r - s);
    }
    if (last) break;
    if (!moved || rings.size() > 100000) {
      ContourPathResult failed = Refused(0x321310, "計算に失敗しました。");
      failed.LastContour = contour;
      return failed;
    }
  }
  ContourPathResult result;
  result.LastContour = contour;
  result.Path.ToolRadius = r;
  result.Path.Pen = kPen;
  OikomiBuilder build{result.Path};
  build.Opening(in);
  result.TooManyLevels = !build.Passes(in, [&](bool first) {
    double cx = ax, cy = ay;
    for (auto ring = rings.rbegin(); ring != rings.rend(); ++ring) {
      double px = 0, py = 0;
      ContourElementEnds(ring->front(), px, py, u, u);
      build.Add(ToolMoveKind::kFeed, cx, cy, px, py, first).Feed = ToolFeedWord::kAlways;
      cx = px;
      cy = py;
      for (const tgCont& e : *ring) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ContourElementEnds(e, x1, y1, x2, y2);
        if (e.Kind == 1) {
          build.Add(ToolMoveKind::kFeed, x1, y1, x2, y2, first).Sweep = true;
        } else if (e.Kind == 2 || e.Kind == 3) {
          ToolMove& m = build.Add(ToolMoveKind::kArc, cx, cy, x2, y2, first);
          m.Cx = e.G[0], m.Cy = e.G[1], m.R = e.G[2];
          m.Ccw = e.Kind == 3;
          m.HasAngles = true;
          m.A0 = e.G[3], m.A1 = e.G[4];
          m.Sweep = true;
        } else {
          continue;
        }
        if (first) build.ToolCircle(x2, y2);
        cx = x2;
        cy = y2;
      }
    }
  });
  build.Closing(ax, ay);
  return result;
}

bool GenerateOikomiShapePath(std::vector<tgCont>& contour, double ax, double ay, bool toLeft) {
  ContourPathInput in = ContourPathInputOfJob(contour, ax, ay, ax, ay, false, false, toLeft);
  in.Allowance = MillCam().Info.Thick;
  in.XYStep = MillCam().Info.XYStep;
  const ContourPathResult r = ComputeOikomiShapePath(in);
  if (!r.LastContour.empty()) contour = r.LastContour;
  return AddOikomiPath(r, ax, ay);
}

void MillOikomiCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  OikomiStep& st = Step9113();
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ToolDepthDialogSteps(w, event, 3, ElementPrompt)) return;
  switch (step) {
    case 3:  // the shared dialog step leaves 3 after the element prompt
    case 5:
      if (event != CE_PICK || !PickedElement(w)) {
        platform::Beep();
        return;
      }
      st.Element = w.PickState;
      ShowPrompt(w, 0x320770, Jp("開始点を入力して下さい"));
      SetInputMode(w, kPointPickMask, kPointInputFlags);
      RubberToolCircle(w, w.InputPoint.x, w.InputPoint.y, Radius(), RB_START | RB_DRAW);
      step = 6;
      return;
    case 6: {
      double x = 0, y = 0;
      if (!TakeCamPoint(w, event, x, y)) return;
      if (st.Element < 0 || st.Element >= w.ElementCount) {
        CommandStep(w, CE_START);
        return;
      }
      const tgDrawBase& e = w.Elements[static_cast<std::size_t>(st.Element)];
      st.Ax = x;
      st.Ay = y;
      if (!ApproachPointFits(e, x, y)) {
        EraseRubberBand(w);
        ShowDrawError(0x320780, "アプローチ点を変更して下さい。");
        ElementPrompt(w);
        return;
      }
      if (e.Kind == EK_CIRCLE) {
        EraseRubberBand(w);
        if (!(2 * e.Arc.R > MillCam().ToolDiameter)) {
          ShowDrawError(0x321340, "加工円に対して開始穴径が大きすぎます。");
          ElementPrompt(w);
          return;
        }
        AddCamStage();
        DashedArrow(w, x, y);
        const bool ok = GenerateOikomiCirclePath(e.Arc.Cx, e.Arc.Cy, e.Arc.R, x, y, MillToLeftButtonDown());
        FinishStage(ok, 0x321350, "追い込み加工（円）", x, y);
        RepaintPage(w, false);
        ElementPrompt(w);
        return;
      }
      st.ToLeft = MillToLeftButtonDown();
      if (StartContourSearch(w, st.Element, x, y, SearchSideOfTool(st.ToLeft), true) == 0) return;
      EraseRubberBand(w);
      AwaitContourSearch(w, 7);
      return;
    }
    case 7:
      if (event == CE_CONTOUR_CLOSED) {
        w.ContourMode = 0;
        AddCamStage();
        DashedArrow(w, st.Ax, st.Ay);
        std::vector<tgCont>& contour = WorkContour(w);
        SplitContourAtPoint(contour, st.Ax, st.Ay);
        const bool ok = GenerateOikomiShapePath(contour, st.Ax, st.Ay, st.ToLeft);
        FinishStage(ok, 0x321330, "追い込み加工（異形）", st.Ax, st.Ay);
        RepaintPage(w, false);
        ElementPrompt(w);
      } else if (event == CE_CONTOUR_OPEN) {
        w.ContourMode = 0;
        ShowDrawError(0x320790, "輪郭が異常です。");
        CommandStep(w, CE_START);
      } else if (event == CE_CONTOUR_STOPPED) {
        CommandStep(w, CE_START);
      }
      return;
    default: CommandStep(w, CE_START); return;
  }
}

}  // namespace qz
