// Z-level milling (9120): a drawn tool-centre section read as levels (its
// Y the Z of a level, its X how far that level's path lies from the start
// contour), and a closed start contour milled level by level.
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
#include "render/screen_primitives.h"

namespace qz {

using platform::Jp;

namespace {

// Where the level line y meets an entry of the section; false when not.
bool LevelPoint(const tgCont& e, double y, double& x) {
  if (e.Kind == 1) {
    const double dy = e.G[3] - e.G[1];
    if (dy == 0) return false;
    const double t = (y - e.G[1]) / dy;
    if (t < -0.00005 || t > 1.00005) return false;
    x = e.G[0] + t * (e.G[2] - e.G[0]);
    return true;
  }
  if (e.Kind != 2 && e.Kind != 3) return false;
  const double dy = y - e.G[1];
  if (std::fabs(dy) > e.G[2]) return false;
  const double half = std::sqrt(std::max(0.0, e.G[2] * e.G[2] - dy * dy));
  for (const double px : {e.G[0] - half, e.G[0] + half}) {
    if (AngleInArcTolerant(e.G[0], e.G[1], e.G[3], e.G[4], px, y)) {
      x = px;
      return true;
    }
  }
  return false;
}

using ZLevelStep = PickedContour;
ZLevelStep& Step9120() { return CamRunValue<ZLevelStep, struct ZLevelTag>(); }

void SectionPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x320540, Jp("工具中心経路断面を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_ARC, 0);
  MainState().CurrentStep = 2;
}

void StartContourPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x320570, Jp("等高線開始輪郭要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_CIRCLE | PM_ARC, 0);
  SetRepeatValue(false, 0);
  MainState().CurrentStep = 4;
}

// The start-point prompt with the tool circle at the cursor; a circle still
// shown from a refused point goes first, so none stays behind.
void ApproachPrompt(TMDIChild& w) {
  EraseRubberBand(w);
  ShowPrompt(w, 0x320580, Jp("開始点を入力して下さい"));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  RubberToolCircle(w, w.InputPoint.x, w.InputPoint.y, MillCam().ToolDiameter / 2, RB_START | RB_DRAW);
}

}  // namespace

bool CheckZLevelSection(TMDIChild& w, const std::vector<tgCont>& section, double zStep, std::vector<tgHole>& levels) {
  double minY = 9999999, maxY = -9999999;
  for (const tgCont& e : section) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (e.Kind != 1 && e.Kind != 2 && e.Kind != 3) continue;
    ContourElementEnds(e, x1, y1, x2, y2);
    minY = std::min({minY, y1, y2});
    maxY = std::max({maxY, y1, y2});
  }
  levels.clear();
  const double step = std::fabs(zStep);
  for (double y = maxY;;) {
    for (const tgCont& e : section) {
      double x = 0;
      if (LevelPoint(e, y, x)) {
        levels.push_back({0, x, y, 0});
        break;
      }
    }
    if (!(y > minY) || !(step > 0)) break;
    y -= step;
    if (y < minY) y = minY;
  }
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (i > 0 && levels[i].X < levels[i - 1].X) {
      ShowDrawError(0x3205c0, "断面が影になっています。");
      return false;
    }
    MarkSnapPoint(w, levels[i].X, levels[i].Y);
  }
  return true;
}

namespace {

// 9121: the start point picked first.
struct PartialStep {
  double Sx = 0, Sy = 0;
};
PartialStep& Step9121() { return CamRunValue<PartialStep, struct PartialTag>(); }

void PartialContourPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x320610, Jp("部分等高線開始輪郭要素を選択して下さい"));
  SetInputMode(w, PM_LINE | PM_ARC, 0);
  SetRepeatValue(false, 0);
  MainState().CurrentStep = 4;
}

// The search of the section ended: an open section whose levels check out
// goes on to `next`; a closed one is refused and another asked for.
void SectionSearchEnded(TMDIChild& w, int event, void (*next)(TMDIChild&)) {
  if (event == CE_CONTOUR_CLOSED) {
    w.ContourMode = 0;
    ShowDrawError(0x320550, "断面が閉じています。");
    SectionPrompt(w);
  } else if (event == CE_CONTOUR_OPEN) {
    w.ContourMode = 0;
    if (!CheckZLevelSection(w, WorkContour(w), MillCam().Info.ZStep, CamJob().Holes) || CamJob().Holes.empty()) {
      SectionPrompt(w);
      return;
    }
    next(w);
  } else if (event == CE_CONTOUR_STOPPED) {
    CommandStep(w, CE_START);
  }
}

// Steps 0 and 1 of both Z-level commands: the tool and the dialog (kind 4),
// then the section prompt. True when the step was one of them.
bool ToolAndDialogSteps(TMDIChild& w, int event);

}  // namespace

void MillPartialZLevelCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  PartialStep& st = Step9121();
  MillCamState& cam = MillCam();
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ToolAndDialogSteps(w, event)) return;
  switch (step) {
    case 2:
    case 4: SearchFromPick(w, event, 1, step == 2 ? 3 : 5); return;
    case 3: SectionSearchEnded(w, event, PartialContourPrompt); return;
    case 5:
      w.ContourMode = 0;
      if (event == CE_CONTOUR_CLOSED) {
        ShowDrawError(0x320620, "輪郭が閉じています。");
        PartialContourPrompt(w);
      } else if (event == CE_CONTOUR_OPEN && WorkContour(w).size() >= 2) {
        ShowPrompt(w, 0x320650, Jp("開始点を入力して下さい"));
        SetInputMode(w, kPointPickMask, kPointInputFlags);
        RubberToolCircle(w, w.InputPoint.x, w.InputPoint.y, cam.ToolDiameter / 2, RB_START | RB_DRAW);
        step = 6;
      } else if (event == CE_CONTOUR_OPEN) {
        ShowDrawError(0x320630, "輪郭を構成するには、2本以上の連続要素が必要です。");
        PartialContourPrompt(w);
      } else if (event == CE_CONTOUR_STOPPED) {
        PartialContourPrompt(w);
      } else {
        platform::Beep();
      }
      return;
    case 6:
      if (!TakeCamPoint(w, event, st.Sx, st.Sy)) return;
      ShowPrompt(w, 0x320660, Jp("終了点を入力して下さい"));
      step = 7;
      return;
    case 7: {
      double ex = 0, ey = 0;
      if (!TakeCamPoint(w, event, ex, ey)) return;
      EraseRubberBand(w);
      std::vector<tgCont>& contour = WorkContour(w);
      const bool reverse = RunsBackwards(contour, st.Sx, st.Sy, ex, ey);
      AddCamStage();
      const bool ok = GeneratePartialZLevelPath(contour, CamJob().Holes, st.Sx, st.Sy, ex, ey, reverse);
      SetCamStage(ok ? GetLangText(0x320600, Jp("部分等高線")) : GetLangText(0x320670, Jp("部分等高線 失敗")),
                  CamJob().ToolX, CamJob().ToolY, st.Sx, st.Sy);
      AddToolInfo();
      RepaintPage(w, false);
      PartialContourPrompt(w);
      return;
    }
    default: CommandStep(w, CE_START); return;
  }
}

namespace {
bool ToolAndDialogSteps(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  switch (step) {
    case 0:
      CamJob().ToolX = CamJob().OriginX;
      CamJob().ToolY = CamJob().OriginY;
      CamJob().Holes.clear();
      ShowPrompt(w, 0x320510, Jp("工具番号を入力して下さい"));
      SetInputMode(w, 0, IF_NUMBER);
      SetRepeatValue(false, 0);
      FillInputList(IL_TOOLS);
      step = 1;
      return true;
    case 1: {
      if (!TakeToolNumber(w, event, 0x320530, 0x320520)) return true;
      FillInputList(IL_EMPTY);
      if (MillDialogAccepted(w, 4)) SectionPrompt(w);
      return true;
    }
    default: return false;
  }
}
}  // namespace

void MillZLevelCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  ZLevelStep& st = Step9120();
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ToolAndDialogSteps(w, event)) return;
  switch (step) {
    case 2: SearchFromPick(w, event, 0, 3); return;
    case 3: SectionSearchEnded(w, event, StartContourPrompt); return;
    case 4:
      if (event != CE_PICK || !PickedElement(w)) {
        platform::Beep();
        return;
      }
      if (PickedElement(w)->Kind == EK_CIRCLE) {
        // The contour search follows chains of lines and arcs: a circle
        // never becomes a start contour, so it is refused at the pick.
        ShowDrawError(0xF11300, "円は等高線の開始輪郭になりません。線と円弧でできた閉じた輪郭を選択して下さい。");
        StartContourPrompt(w);
        return;
      }
      st.Element = w.PickState;
      ApproachPrompt(w);
      step = 5;
      return;
    case 5: {
      double x = 0, y = 0;
      if (!TakeCamPoint(w, event, x, y)) return;
      if (st.Element < 0 || st.Element >= w.ElementCount) {
        CommandStep(w, CE_START);
        return;
      }
      const tgDrawBase& e = w.Elements[static_cast<std::size_t>(st.Element)];
      if (!ApproachPointFits(e, x, y)) {
        ShowDrawError(0x320590, "アプローチ点 を 変更して下さい。");
        ApproachPrompt(w);
        return;
      }
      st.Ax = x;
      st.Ay = y;
      st.ToLeft = MillToLeftButtonDown();
      EraseRubberBand(w);
      if (StartContourSearch(w, st.Element, x, y, SearchSideOfTool(st.ToLeft), false) == 0) return;
      AwaitContourSearch(w, 6);
      return;
    }
    case 6:
      if (event == CE_CONTOUR_CLOSED) {
        w.ContourMode = 0;
        std::vector<tgCont>& contour = WorkContour(w);
        SplitContourAtPoint(contour, st.Ax, st.Ay);
        ContourPathInput in = ContourPathInputOfJob(contour, st.Ax, st.Ay, st.Ax, st.Ay, false, false, st.ToLeft);
        for (const tgHole& level : CamJob().Holes) in.Levels.push_back({level.X, level.Y});
        if (!ZLevelApproachClear(in)) {
          // From this approach point the tool would cut into the part at
          // some level: another one is asked for.
          ShowDrawError(kApproachCutsId, kApproachCutsText);
          ApproachPrompt(w);
          step = 5;
          return;
        }
        AddCamStage();
        const bool ok = GenerateZLevelPath(contour, CamJob().Holes, st.Ax, st.Ay, st.ToLeft);
        SetCamStage(ok ? GetLangText(0x320500, Jp("等高線")) : GetLangText(0x3205b0, Jp("等高線 失敗")),
                    CamJob().ToolX, CamJob().ToolY, st.Ax, st.Ay);
        AddToolInfo();
        RepaintPage(w, false);
        StartContourPrompt(w);
      } else if (event == CE_CONTOUR_OPEN) {
        w.ContourMode = 0;
        ShowDrawError(0x3205a0, "輪郭が異常です。");
        StartContourPrompt(w);
      } else if (event == CE_CONTOUR_STOPPED) {
        CommandStep(w, CE_START);
      }
      return;
    default: CommandStep(w, CE_START); return;
  }
}

}  // namespace qz
