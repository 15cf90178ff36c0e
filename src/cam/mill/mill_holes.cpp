#include "cam/mill/mill_holes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/text_utils.h"
#include "appstate/window_seams.h"
#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/proc_info_dlg.h"
#include "cam/nc_words.h"
#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/text_cp932.h"
#include "render/page_repaint.h"
#include "render/rubber_band.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/screen_text.h"
#include "render/tool_path_arrows.h"

namespace qz {

using platform::Jp;

namespace {

constexpr int kPen = 12;
constexpr int kHoleDialogKind = 2;  // thickness and XY step closed; the Z step is the peck

std::string ShortNumber(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string HoleStageName(double endZ, const std::string& process) {
  return GetLangText(0x320110, Jp("穴加工 深さ ")) + ShortNumber(endZ) +
         (process.empty() ? "" : " " + process);
}

// One hole stage of MillCam()'s tool and values; `process` follows the
// stage name.
void OneHoleStage(const std::vector<tgHole>& holes, const std::string& process) {
  AddCamStage();
  GenerateHoleStage(holes);
  const MillPost& post = MillPostImage();
  const int slot = MillCam().ToolIndex;
  const int cycle = HoleCycleCode(post, slot);
  SetCamStage(HoleStageName(MillCam().Info.EndZ, process), holes.front().X, holes.front().Y,
              holes.back().X, holes.back().Y);
  AddCamStageInfo(ToolInfoText(slot));
  AddCamStageInfo("G" + std::to_string(cycle) + " " + Jp("穴数 ") + std::to_string(holes.size()));
}

}  // namespace

void FinishHoles(TMDIChild& w, const std::vector<tgHole>& holes) {
  const MillPost& post = MillPostImage();
  const std::string name = CamJob().HoleProcessName;
  const int process = post.FindProcess(name);
  // A tap feeds one pitch a turn: a tap whose description gives no pitch
  // would be written at a feed that breaks it, so nothing is written.
  std::vector<int> slots;
  if (process < 0) slots.push_back(MillCam().ToolIndex);
  else
    for (const HoleProcessStep& s : post.ProcessSteps(process)) slots.push_back(s.Tool - 1);
  for (const int slot : slots)
    if (slot >= 0 && slot < MillPost::kToolCount && HoleCycleCode(post, slot) == 84 && TapPitch(post, slot) <= 0) {
      ShowDrawError(kTapPitchUnreadId, kTapPitchUnreadText);
      RepaintPage(w, false);
      return;
    }
  if (process < 0) {
    OneHoleStage(holes, "");
  } else {
    const MillCamState kept = MillCam();
    const double top = CamJob().MillBaseZ;
    for (const HoleProcessStep& s : post.ProcessSteps(process)) {
      MillCamState& cam = MillCam();
      cam.ToolNumber = s.Tool;
      cam.ToolIndex = s.Tool - 1;
      cam.ToolDiameter = post.Dia(cam.ToolIndex);
      cam.Info.T = std::to_string(post.TCode(cam.ToolIndex));
      // The plunge feed the milling dialog would offer for the tool.
      cam.Info.ZFeed = post.ZFeedPercent(cam.ToolIndex) * post.Feed(cam.ToolIndex, cam.Material) / 100;
      cam.Info.StartZ = top;
      cam.Info.EndZ = top + s.EndZ;
      cam.Info.RapidZ = top + s.RPoint;
      cam.Info.ZStep = s.ZStep > 0 ? s.ZStep : post.ZStep(cam.ToolIndex);
      cam.Depth = std::fabs(cam.Info.EndZ);
      OneHoleStage(holes, name);
    }
    MillCam() = kept;
  }
  CamJob().Holes.clear();
  RepaintPage(w, false);
}

namespace {

// The name and tool line of the first stage the hole commands would make
// now (the dialog's tool and depth, or the first step of the process).
struct HoleStageKey {
  std::string Name, Tool;
};
HoleStageKey FirstHoleStageKey() {
  const MillPost& post = MillPostImage();
  const std::string name = CamJob().HoleProcessName;
  const int process = post.FindProcess(name);
  if (process < 0) return {HoleStageName(MillCam().Info.EndZ, ""), ToolInfoText(MillCam().ToolIndex)};
  const std::vector<HoleProcessStep> steps = post.ProcessSteps(process);
  if (steps.empty()) return {};
  return {HoleStageName(CamJob().MillBaseZ + steps.front().EndZ, name), ToolInfoText(steps.front().Tool - 1)};
}

// Whether a stage the grid lists already drills (x, y) as `key` would: the
// same name (depth and process), tool and work offset (another offset is
// another part), with a hole mark there.
bool AlreadyDrilled(const HoleStageKey& key, double x, double y) {
  const CamJobState& job = CamJob();
  for (const int stage : job.GridRows) {
    if (stage < 0 || stage >= static_cast<int>(job.Stages.size())) continue;
    const tgCamStge& s = job.Stages[static_cast<std::size_t>(stage)];
    if (s.Name != key.Name || s.Info.empty() || s.Info.front() != key.Tool) continue;
    if (s.WorkOffset != job.CurrentWorkOffset) continue;
    for (const tgClData& seg : s.Segments)
      if (seg.Type == 20 && std::fabs(seg.V[0] - x) <= 0.0005 && std::fabs(seg.V[1] - y) <= 0.0005)
        return true;
  }
  return false;
}

// Step 0 with a post that has machining processes: the machining-process
// dialog. A chosen process goes straight to `prompt` and step 3 (its steps
// name the tools and depths); none, or Cancel, goes on to the tool number.
bool ProcessDialogStep(TMDIChild& w, void (*prompt)(TMDIChild&)) {
  int& step = MainState().CurrentStep;
  if (step != 0) return false;
  const std::string last = CamJob().HoleProcessName;
  CamJob().HoleProcessName.clear();
  if (!MillPostImage().HasProcesses()) return false;
  ShowPrompt(w, 0x320180, Jp("加工工程を選択して下さい（工具番号の入力で工程なし）"));
  TProcInfoDlg dlg;
  dlg.Prepare(last);
  const int answer = dlg.ShowModal();
  if (!dlg.TypedAhead().empty()) {
    // A tool number begun in the dialog goes on in the input box, after
    // the tool prompt of the steps that follow.
    ToolDepthDialogSteps(w, CE_START, kHoleDialogKind, prompt);
    if (WindowSeams().SetInputText) WindowSeams().SetInputText(dlg.TypedAhead());
    // The window system gives the keyboard back to the main window as the
    // dialog goes; only then can the box take the digits that follow.
    platform::Application::ProcessMessages();
    if (WindowSeams().SetInputFocus) WindowSeams().SetInputFocus(true);
    return true;
  }
  if (answer != platform::mrOk || dlg.Chosen().empty()) return false;
  CamJob().HoleProcessName = dlg.Chosen();
  CamJob().ToolX = CamJob().OriginX;
  CamJob().ToolY = CamJob().OriginY;
  prompt(w);
  step = 3;
  return true;
}

// A machining process chosen from the input box's list while the command
// waits: the holes from now on are made by it.
bool ProcessFromList(TMDIChild& w, int event) {
  if (event != CE_VALUE || w.InputText.empty()) return false;
  const std::string name = w.InputText;
  w.InputText.clear();
  const std::string message = CheckHoleProcess(MillPostImage(), name);
  if (message.empty())
    CamJob().HoleProcessName = name;
  else
    ShowErrorText(Jp(message));
  return true;
}

// The input box lists the post's processes while a hole command waits;
// a typed point leaves InputText empty.
void OfferProcesses(TMDIChild& w) {
  w.InputText.clear();
  FillInputList(IL_PROCESSES);
}

void HolePointPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x320120, Jp("穴位置を指示して下さい（終了はEnd）"));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  SetRepeatValue(false, 0);
  OfferProcesses(w);
}

void HoleCirclePrompt(TMDIChild& w) {
  ShowPrompt(w, 0x320130, Jp("穴の円を選択して下さい"));
  SetInputMode(w, PM_CIRCLE, 0);
  SetRepeatValue(false, 0);
  OfferProcesses(w);
}

void AreaFirstPrompt(TMDIChild& w) {
  ShowPrompt(w, 0x320140, Jp("範囲の始点を指示して下さい"));
  SetInputMode(w, kPointPickMask, kPointInputFlags);
  SetRepeatValue(false, 0);
  OfferProcesses(w);
}

bool LiveCircle(const TMDIChild& w, int i) {
  const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
  return e.Kind == EK_CIRCLE && !w.IsDeleted(i) && e.Shown;
}

bool TakePoint(TMDIChild& w, int event, double& x, double& y) {
  if (event == CE_VALUE || event == CE_SNAP_POINT || event == CE_FREE_POINT) {
    x = w.InputPoint.x;
    y = w.InputPoint.y;
    return true;
  }
  if (event == CE_PICK) {
    const tgDrawBase* e = PickedElement(w);
    if (e && (e->Kind == EK_CIRCLE || e->Kind == EK_ARC)) {
      x = e->Arc.Cx;
      y = e->Arc.Cy;
    } else {
      x = w.InputPoint.x;
      y = w.InputPoint.y;
      SnapToPickedElement(w, x, y);
    }
    return true;
  }
  return false;
}

// The first corner of the hole search area.
struct AreaCorner {
  double X = 0, Y = 0;
};
double& g_areaX = CamRunValue<AreaCorner, struct AreaCornerTag>().X;
double& g_areaY = CamRunValue<AreaCorner, struct AreaCornerTag>().Y;

// Appends the hole at (x, y) unless the list has it already: a circle
// drawn twice over, or circles round one centre, are one hole.
void AddHoleOnce(std::vector<tgHole>& holes, double x, double y) {
  for (const tgHole& h : holes)
    if (std::fabs(h.X - x) <= 0.0005 && std::fabs(h.Y - y) <= 0.0005) return;
  holes.push_back({0, x, y, 0});
}

bool InSearchRange(double x, double y) {
  const auto& r = CamJob().SearchRange;
  return x >= r[0] && x <= r[1] && y >= r[2] && y <= r[3];
}

}  // namespace

std::vector<tgHole> OrderHolesFrom(std::vector<tgHole> holes, double x, double y) {
  std::vector<tgHole> out;
  out.reserve(holes.size());
  while (!holes.empty()) {
    std::size_t best = 0;
    double bestD = PointDistance(x, y, holes[0].X, holes[0].Y);
    for (std::size_t i = 1; i < holes.size(); ++i) {
      const double d = PointDistance(x, y, holes[i].X, holes[i].Y);
      if (d < bestD) bestD = d, best = i;
    }
    out.push_back(holes[best]);
    x = holes[best].X;
    y = holes[best].Y;
    holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return out;
}

ToolPath ComputeHolePath(const HolePathInput& in) {
  ToolPath path;
  path.ToolRadius = in.ToolRadius;
  path.Pen = kPen;
  if (in.Holes.empty()) return path;
  auto add = [&](ToolMoveKind kind, double fx, double fy, double x, double y) -> ToolMove& {
    return AddMillMove(path, kind, fx, fy, x, y, true);
  };
  const tgHole& first = in.Holes.front();
  AddMillOpening(path, in.ToolX, in.ToolY, first.X, first.Y, true);
  for (std::size_t i = 0; i < in.Holes.size(); ++i) {
    const tgHole& h = in.Holes[i];
    if (i > 0) {
      ToolMove& link = add(ToolMoveKind::kRapid, in.Holes[i - 1].X, in.Holes[i - 1].Y, h.X, h.Y);
      link.Written = false;
    }
    ToolMove& drill = add(ToolMoveKind::kDrill, h.X, h.Y, h.X, h.Y);
    drill.Z = in.EndZ;
    drill.Show = false;
    ToolMove& mark = add(ToolMoveKind::kMark, h.X, h.Y, h.X, h.Y);
    mark.Written = false;
    mark.MarkType = 20;
    mark.R = in.ToolRadius;
    mark.A1 = kTwoPi;
  }
  const tgHole& last = in.Holes.back();
  AddMillClosing(path, last.X, last.Y);
  return path;
}

void GenerateHoleStage(const std::vector<tgHole>& holes) {
  if (holes.empty()) return;
  HolePathInput in;
  in.Holes = holes;
  in.ToolRadius = MillCam().ToolDiameter / 2;
  in.EndZ = MillCam().Info.EndZ;
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  AddMillPathToStage(ComputeHolePath(in));
  CamJob().ToolX = holes.back().X;
  CamJob().ToolY = holes.back().Y;
}

void DrawMillPointMarks(TMDIChild& w) {
  constexpr int kMarkPen = 12;
  const std::vector<tgHole>& points = CamJob().Holes;
  switch (MainState().CurrentCommand) {
    case 9101:
      for (std::size_t i = 0; i < points.size(); ++i) {
        DrawLabel(w, points[i].X, points[i].Y, 15, kMarkPen, std::to_string(i + 1));
        MarkHolePoint(w, points[i].X, points[i].Y, kMarkPen);
      }
      break;
    case 9114:
      for (std::size_t i = 1; i < points.size(); ++i) {
        SetDrawPen(w, kMarkPen, points[i].Flag ? 1 : 0, 1);
        DrawToolSweep(w, points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y, MillCam().ToolDiameter * 0.5);
      }
      break;
    default:
      break;
  }
}

// 9101: hole positions one by one (a circle or arc gives its centre, any
// other pick or typed point the point itself); End writes the stage.
void MillManualHoleCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ProcessDialogStep(w, HolePointPrompt)) return;
  if (ToolDepthDialogSteps(w, event, kHoleDialogKind, HolePointPrompt)) return;
  if (step != 3) {
    CommandStep(w, CE_START);
    return;
  }
  if (ProcessFromList(w, event)) return;
  if (event == CE_END) {
    if (CamJob().Holes.empty()) {
      platform::Beep();
      return;
    }
    const std::vector<tgHole> holes = CamJob().Holes;
    FinishHoles(w, holes);
    HolePointPrompt(w);
    return;
  }
  tgHole h;
  if (!TakePoint(w, event, h.X, h.Y)) {
    platform::Beep();
    return;
  }
  CamJob().Holes.push_back(h);
  MarkSnapPoint(w, h.X, h.Y);
}

// 9102: every shown circle of the picked circle's diameter whose centre
// lies in the search range (the last area of 9103, until the tab's
// release button), nearest first.
void MillAutoHoleCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ProcessDialogStep(w, HoleCirclePrompt)) return;
  if (ToolDepthDialogSteps(w, event, kHoleDialogKind, HoleCirclePrompt)) return;
  if (step != 3) {
    CommandStep(w, CE_START);
    return;
  }
  if (ProcessFromList(w, event)) return;
  const tgDrawBase* picked = event == CE_PICK ? PickedElement(w) : nullptr;
  if (!picked || picked->Kind != EK_CIRCLE) {
    platform::Beep();
    return;
  }
  const double r = picked->Arc.R;
  std::vector<tgHole> holes;
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (LiveCircle(w, i) && std::fabs(e.Arc.R - r) <= 0.0005 && InSearchRange(e.Arc.Cx, e.Arc.Cy))
      AddHoleOnce(holes, e.Arc.Cx, e.Arc.Cy);
  }
  // A hole an earlier stage already drills with this tool and depth is not
  // drilled again: picking another hole of a size already done adds nothing.
  const std::size_t found = holes.size();
  const HoleStageKey key = FirstHoleStageKey();
  std::erase_if(holes, [&](const tgHole& h) { return AlreadyDrilled(key, h.X, h.Y); });
  if (found == 0)
    ShowDrawError(0x320160, "範囲内に穴がありません。");
  else if (holes.empty())
    ShowDrawError(0x320170, "この大きさの穴はすでに加工されています。");
  else
    FinishHoles(w, OrderHolesFrom(holes, CamJob().ToolX, CamJob().ToolY));
  HoleCirclePrompt(w);
}

// 9103: every shown circle whose centre lies in the box of two points.
void MillHoleAreaCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) step = 0;
  if (!InMillJob(w)) return;
  if (ProcessDialogStep(w, AreaFirstPrompt)) return;
  if (ToolDepthDialogSteps(w, event, kHoleDialogKind, AreaFirstPrompt)) return;
  if ((step == 3 || step == 4) && ProcessFromList(w, event)) return;
  double x = 0, y = 0;
  switch (step) {
    case 3:
      if (!TakePoint(w, event, x, y)) {
        platform::Beep();
        return;
      }
      g_areaX = x;
      g_areaY = y;
      ShowPrompt(w, 0x320150, Jp("範囲の終点を指示して下さい"));
      RubberBox(w, x, y, RB_START | RB_DRAW);
      step = 4;
      return;
    case 4: {
      if (!TakePoint(w, event, x, y)) {
        platform::Beep();
        return;
      }
      EraseRubberBand(w);
      const double x1 = std::min(x, g_areaX), x2 = std::max(x, g_areaX);
      const double y1 = std::min(y, g_areaY), y2 = std::max(y, g_areaY);
      CamJob().SearchRange = {x1, x2, y1, y2};  // the automatic holes keep to it
      std::vector<tgHole> holes;
      for (int i = 0; i < w.ElementCount; ++i) {
        const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
        if (LiveCircle(w, i) && e.Arc.Cx >= x1 && e.Arc.Cx <= x2 && e.Arc.Cy >= y1 && e.Arc.Cy <= y2)
          AddHoleOnce(holes, e.Arc.Cx, e.Arc.Cy);
      }
      if (holes.empty()) {
        ShowDrawError(0x320160, "範囲内に穴がありません。");
      } else {
        FinishHoles(w, OrderHolesFrom(holes, CamJob().ToolX, CamJob().ToolY));
      }
      AreaFirstPrompt(w);
      step = 3;
      return;
    }
    default:
      CommandStep(w, CE_START);
      return;
  }
}

}  // namespace qz
