// Mouse milling (9114): the tool centre through points clicked, snapped or
// typed one by one, each reached by a feed move or, with Alt held, a rapid
// move at the depth of the pass.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "appstate/language_table.h"
#include "appstate/main_window_state.h"
#include "appstate/window_seams.h"
#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_post.h"
#include "cam/nc_words.h"
#include "commands/command_protocol.h"
#include "commands/draw_steps.h"
#include "commands/snapping.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/text_cp932.h"
#include "render/render_state.h"
#include "render/rubber_band.h"
#include "render/screen_pen.h"
#include "render/tool_path_arrows.h"

namespace qz {

using platform::Jp;

namespace {

constexpr int kPen = 12;
constexpr std::uint32_t kMousePickMask = 0x200003F;  // element kinds 0-5 and free points

std::string ShortNumber(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

double RoundTo4Decimals(double v) { return std::round(v * 10000) / 10000; }

void PointPrompt(TMDIChild& w) {
  const std::size_t n = CamJob().Holes.size();
  ShowPrompt(w, 0,
             GetLangText(0x321210, Jp("加工座標[")) + std::to_string(n + 1) +
                 GetLangText(0x321220, Jp("]を入力して下さい (終了=End)")));
  SetInputMode(w, kMousePickMask, kPointInputFlags);
  SetRepeatValue(false, 0);
  MainState().CurrentStep = 3;
}

void StartCirclePreview(TMDIChild& w) {
  RubberToolCircle(w, w.InputPoint.x, w.InputPoint.y, MillCam().ToolDiameter / 2, RB_START | RB_DRAW);
}

void DrawFootprint(TMDIChild& w, const tgHole& a, const tgHole& b, int colour, int lineType) {
  SetDrawPen(w, colour, lineType, 1);
  DrawToolSweep(w, a.X, a.Y, b.X, b.Y, MillCam().ToolDiameter / 2);
}

void OnePointStep(TMDIChild& w, int event) {
  std::vector<tgHole>& points = CamJob().Holes;
  const double r = MillCam().ToolDiameter / 2;
  if (event == CE_END) {
    if (points.empty()) {
      platform::Beep();
      return;
    }
    EraseRubberBand(w);
    AddCamStage();
    GenerateMillPointsPath();
    SetCamStage(GetLangText(0x321230, Jp("マウスミル 深さ ")) + ShortNumber(MillCam().Info.EndZ),
                CamJob().ToolX, CamJob().ToolY, CamJob().ToolX, CamJob().ToolY);
    AddToolInfo();
    CommandStep(w, CE_START);
    return;
  }
  if (event == CE_BACKSPACE) {
    if (points.empty()) {
      platform::Beep();
      return;
    }
    EraseRubberBand(w);
    if (points.size() == 1) {
      StartCirclePreview(w);
    } else {
      DrawFootprint(w, points[points.size() - 2], points.back(), 17, 0);
      RubberToolSweep(w, points[points.size() - 2].X, points[points.size() - 2].Y, r, RB_START | RB_DRAW);
    }
    points.pop_back();
    PointPrompt(w);
    return;
  }
  tgHole p;
  if (event == CE_VALUE || event == CE_SNAP_POINT || event == CE_FREE_POINT) {
    p.X = w.InputPoint.x;
    p.Y = w.InputPoint.y;
  } else if (event == CE_PICK) {
    p.X = w.InputPoint.x;
    p.Y = w.InputPoint.y;
    SnapToPickedElement(w, p.X, p.Y);
  } else {
    return;
  }
  if (!points.empty() && PointDistance(points.back().X, points.back().Y, p.X, p.Y) < 0.01) {
    platform::Beep();
    return;
  }
  if (points.empty()) {
    EraseRubberBand(w);
  } else if (MainToolSwitches().MillMouseCtrl) {
    const tgHole& last = points.back();
    if (std::fabs(last.X - p.X) > std::fabs(last.Y - p.Y)) p.Y = last.Y;
    else p.X = last.X;
    w.InputPoint.x = p.X;
    w.InputPoint.y = p.Y;
  }
  p.Flag = (CurrentEventKeys() & platform::ssAlt) ? 1 : 0;
  points.push_back(p);
  if (points.size() == 1) {
    RubberToolSweep(w, p.X, p.Y, r, RB_RESET);
  } else {
    EraseRubberBand(w);
    DrawFootprint(w, points[points.size() - 2], p, kPen, p.Flag ? 1 : 0);
    RubberToolSweep(w, p.X, p.Y, r, RB_START | RB_DRAW);
  }
  PointPrompt(w);
}

}  // namespace

PointsPathResult ComputeMillPointsPath(const PointsPathInput& in) {
  PointsPathResult result;
  ToolPath& path = result.Path;
  path.ToolRadius = in.ToolRadius;
  path.Pen = kPen;
  if (in.Points.empty()) return result;
  auto add = [&](ToolMoveKind kind, double fx, double fy, double x, double y, bool show) -> ToolMove& {
    return AddMillMove(path, kind, fx, fy, x, y, show);
  };
  const tgHole s = in.Points.front(), e = in.Points.back();
  AddMillOpening(path, in.ToolX, in.ToolY, s.X, s.Y, true);
  double z = in.StartZ;
  int count = 0;
  for (bool first = true;; first = false) {
    z -= in.ZStep;
    if (RoundTo4Decimals(z) <= RoundTo4Decimals(in.EndZ)) z = in.EndZ;
    AddMillLevel(path, s.X, s.Y, z);
    for (std::size_t i = 1; i < in.Points.size(); ++i) {
      const tgHole& a = in.Points[i - 1];
      const tgHole& b = in.Points[i];
      // Alt held: a rapid at the depth of the pass.
      ToolMove& m = add(b.Flag ? ToolMoveKind::kRapid : ToolMoveKind::kFeed, a.X, a.Y, b.X, b.Y, first);
      m.Footprint = true;
      if (i == 1) m.Feed = ToolFeedWord::kAlways;
    }
    if (LastDepthPass(z, in.EndZ)) break;
    ToolMove& up = add(ToolMoveKind::kRapid, e.X, e.Y, e.X, e.Y, false);
    up.Axes = kAxisZ;
    up.Z = in.InitZ;
    up.Code = ToolCodeWord::kAlways;
    add(ToolMoveKind::kRapid, e.X, e.Y, s.X, s.Y, first).Code = ToolCodeWord::kNever;
    if (++count > 1000) {
      result.TooManyLevels = true;
      break;
    }
  }
  AddMillClosing(path, e.X, e.Y);
  return result;
}

void GenerateMillPointsPath() {
  const std::vector<tgHole>& points = CamJob().Holes;
  if (points.empty()) return;
  const MillCamState& cam = MillCam();
  PointsPathInput in;
  in.Points = points;
  in.ToolRadius = cam.ToolDiameter / 2;
  in.StartZ = cam.Info.StartZ, in.ZStep = cam.Info.ZStep, in.EndZ = cam.Info.EndZ;
  in.InitZ = MillPostImage().InitZ();
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  const PointsPathResult r = ComputeMillPointsPath(in);
  AddMillPathToStage(r.Path);
  if (r.TooManyLevels) ShowDrawError(0x3207D0, "ステップ回数が多すぎます。");
  CamJob().ToolX = points.back().X;
  CamJob().ToolY = points.back().Y;
}

void MillMouseCommand(TMDIChild& w, int event) {
  int& step = MainState().CurrentStep;
  if (event == CE_START) {
    step = 0;
    CamJob().Holes.clear();
  }
  if (!InMillJob(w)) return;
  if (ToolDepthDialogSteps(w, event, 1, [](TMDIChild& win) {
        StartCirclePreview(win);
        PointPrompt(win);
      }))
    return;
  if (step == 3) {
    OnePointStep(w, event);
    return;
  }
  CommandStep(w, CE_START);
}

}  // namespace qz
