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

void Line(TMDIChild& w, const std::string& words) { AddCamStageLine(w, MillLinePrefix() + '$' + words); }

double Radius() { return MillCam().ToolDiameter / 2; }

void ToolCircle(TMDIChild& w, double x, double y) { AddCamPathSegment(w, 100, kPen, x, y, Radius(), 0, kTwoPi, 0); }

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

// The passes of both forms: plunge at A, the rings, back to A.
template <class Rings>
void Passes(TMDIChild& w, double ax, double ay, Rings rings) {
  const MillInfoValues& info = MillCam().Info;
  double z = info.StartZ;
  CutDepthPasses([&](bool first) {
    z -= info.ZStep;
    if (z < info.EndZ) z = info.EndZ;
    Line(w, "G01" + NcWordZ(z) + NcWordInt("F", info.ZFeed));
    rings(first);
    Line(w, "G01" + NcWordX(ax) + NcWordY(ay));
    return !LastDepthPass(z, info);
  });
}

std::string FeedWord() {
  return NcWordInt("F", MillPostImage().Feed(MillCam().ToolIndex, MillCam().Material));
}

void DashedArrow(TMDIChild& w, double ax, double ay) {
  SetDrawPen(w, kPen, 1, 1);
  DrawArrowSegment(w, CamJob().ToolX, CamJob().ToolY, ax, ay);
}

void FinishStage(TMDIChild& w, bool ok, int id, const char* name, double ax, double ay) {
  if (!ok) {
    DropCamStage(w);
    return;
  }
  SetCamStage(w, GetLangText(id, Jp(name)), ax, ay, CamJob().ToolX, CamJob().ToolY);
  AddToolInfo(w);
}

}  // namespace

bool GenerateOikomiCirclePath(TMDIChild& w, double cx, double cy, double rc, double ax, double ay) {
  const MillCamState& cam = MillCam();
  const double r = Radius(), t = cam.Info.Thick, s = cam.Info.XYStep;
  const double d = PointDistance(cx, cy, ax, ay);
  const bool outside = d >= rc;
  const double rf = outside ? rc + r + t : rc - r - t;
  if (rf <= 0) {
    ShowDrawError(0x3207C0, "工具が干渉します。");
    return false;
  }
  double theta = 0, px = cx + rf, py = cy;
  if (d >= 0.00005) {
    theta = std::atan2(ay - cy, ax - cx);
    px = cx + rf * std::cos(theta);
    py = cy + rf * std::sin(theta);
  }
  const double ap = PointDistance(ax, ay, px, py);
  if (ap <= s + t) {
    ShowDrawError(0x3207A0, "アプローチ位置が近すぎます。");
    return false;
  }
  // A start hole that already reaches into the finishing ring still gets it.
  const int n = std::max(0, static_cast<int>((ap - r + t) / s));
  WriteMillOpeningBlock(w, ax, ay);
  const bool ccw = outside ? !CamToLeft : CamToLeft;
  Passes(w, ax, ay, [&](bool first) {
    double lx = ax, ly = ay;
    for (int k = n; k >= 0; --k) {
      const double rho = outside ? rf + k * s : rf - k * s;
      const double qx = cx + rho * std::cos(theta), qy = cy + rho * std::sin(theta);
      Line(w, "G01" + NcWordX(qx) + NcWordY(qy) + (k == n ? FeedWord() : ""));
      Line(w, std::string(ccw ? "G03" : "G02") + "I" + FormatNcNumber(cx - qx) + "J" + FormatNcNumber(cy - qy));
      if (first) {
        AddCamPathSegment(w, 1, kPen, lx, ly, qx, qy, 0, 0);
        AddCamPathSegment(w, ccw ? 103 : 102, kPen, cx, cy, rho, theta, theta + kTwoPi, r);
        ToolCircle(w, qx, qy);
      }
      lx = qx;
      ly = qy;
    }
  });
  WriteMillClosingBlock(w, ax, ay);
  return true;
}

bool GenerateOikomiShapePath(TMDIChild& w, std::vector<tgCont>& contour, double ax, double ay) {
  const MillCamState& cam = MillCam();
  const double r = Radius(), t = cam.Info.Thick, s = cam.Info.XYStep;
  std::vector<std::vector<tgCont>> rings;
  double s0x = 0, s0y = 0, u = 0;
  ContourElementEnds(contour.front(), s0x, s0y, u, u);
  if (PointDistance(ax, ay, s0x, s0y) <= s + t) {
    ShowDrawError(0x3207A0, "アプローチ位置が近すぎます。");
    return false;
  }
  for (int k = 0;; ++k) {
    const double delta = k == 0 ? r + t : s;
    if (!OffsetClosedContour(contour, delta, CamToLeft)) {
      ShowDrawError(0x321310, "計算に失敗しました。");
      return false;
    }
    rings.push_back(contour);
    bool last = false;
    for (const tgCont& e : contour) last = last || EntryDistance(e, ax, ay) < std::max(delta, r - s);
    if (last) break;
    if (rings.size() > 100000) {
      ShowDrawError(0x321310, "計算に失敗しました。");
      return false;
    }
  }
  WriteMillOpeningBlock(w, ax, ay);
  const MillPost& post = MillPostImage();
  Passes(w, ax, ay, [&](bool first) {
    int motion = 1;
    double cx = ax, cy = ay;
    for (auto ring = rings.rbegin(); ring != rings.rend(); ++ring) {
      double px = 0, py = 0;
      ContourElementEnds(ring->front(), px, py, u, u);
      Line(w, std::string(motion == 1 ? "" : "G01") + NcWordX(px) + NcWordY(py) + FeedWord());
      motion = 1;
      if (first) AddCamPathSegment(w, 1, kPen, cx, cy, px, py, 0, 0);
      cx = px;
      cy = py;
      for (const tgCont& e : *ring) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ContourElementEnds(e, x1, y1, x2, y2);
        if (e.Kind == 1) {
          Line(w, std::string(motion == 1 ? "" : "G01") + NcWordX(x2) + NcWordY(y2));
          if (first) AddCamPathSegment(w, 101, kPen, x1, y1, x2, y2, 0, r);
        } else if (e.Kind == 2 || e.Kind == 3) {
          std::string words = motion == e.Kind ? "" : (e.Kind == 2 ? "G02" : "G03");
          words += NcWordX(x2) + NcWordY(y2);
          words += post.ROut() ? "R" + FormatNcNumber(SignedArcRadius(e.G[2], e.G[3], e.G[4]))
                               : "I" + FormatNcNumber(e.G[0] - cx) + "J" + FormatNcNumber(e.G[1] - cy);
          Line(w, words);
          if (first) AddCamPathSegment(w, e.Kind == 2 ? 102 : 103, kPen, e.G[0], e.G[1], e.G[2], e.G[3], e.G[4], r);
        } else {
          continue;
        }
        motion = e.Kind;
        if (first) ToolCircle(w, x2, y2);
        cx = x2;
        cy = y2;
      }
    }
  });
  WriteMillClosingBlock(w, ax, ay);
  return true;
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
        CamToLeft = MillToLeftButtonDown();
        EraseRubberBand(w);
        if (!(2 * e.Arc.R > MillCam().ToolDiameter)) {
          ShowDrawError(0x321340, "加工円に対して開始穴径が大きすぎます。");
          ElementPrompt(w);
          return;
        }
        AddCamStage(w);
        DashedArrow(w, x, y);
        const bool ok = GenerateOikomiCirclePath(w, e.Arc.Cx, e.Arc.Cy, e.Arc.R, x, y);
        FinishStage(w, ok, 0x321350, "追い込み加工（円）", x, y);
        RepaintPage(w, false);
        ElementPrompt(w);
        return;
      }
      CamToLeft = MillToLeftButtonDown();
      if (StartContourSearch(w, st.Element, x, y, MachiningSearchSide(false), true) == 0) return;
      EraseRubberBand(w);
      AwaitContourSearch(w, 7);
      return;
    }
    case 7:
      if (event == CE_CONTOUR_CLOSED) {
        w.ContourMode = 0;
        AddCamStage(w);
        DashedArrow(w, st.Ax, st.Ay);
        std::vector<tgCont>& contour = WorkContour(w);
        SplitContourAtPoint(contour, st.Ax, st.Ay);
        const bool ok = GenerateOikomiShapePath(w, contour, st.Ax, st.Ay);
        FinishStage(w, ok, 0x321330, "追い込み加工（異形）", st.Ax, st.Ay);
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
