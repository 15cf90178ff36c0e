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

void Line(TMDIChild& w, const std::string& words) { AddCamStageLine(w, MillLinePrefix() + '$' + words); }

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
    AddCamStage(w);
    GenerateMillPointsPath(w);
    SetCamStage(w, GetLangText(0x321230, Jp("マウスミル 深さ ")) + ShortNumber(MillCam().Info.EndZ),
                CamJob().ToolX, CamJob().ToolY, CamJob().ToolX, CamJob().ToolY);
    AddToolInfo(w);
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

void GenerateMillPointsPath(TMDIChild& w) {
  const std::vector<tgHole> points = CamJob().Holes;
  if (points.empty()) return;
  const MillPost& post = MillPostImage();
  const MillCamState& cam = MillCam();
  const MillInfoValues& info = cam.Info;
  const double r = cam.ToolDiameter / 2;
  const tgHole s = points.front(), e = points.back();
  WriteMillOpeningBlock(w, s.X, s.Y);
  const std::string feed = NcWordInt("F", post.Feed(cam.ToolIndex, cam.Material));
  double z = info.StartZ;
  CutDepthPasses([&](bool first) {
    z -= info.ZStep;
    if (RoundTo4Decimals(z) <= RoundTo4Decimals(info.EndZ)) z = info.EndZ;
    Line(w, "G01" + NcWordZ(z) + NcWordInt("F", info.ZFeed));
    int motion = 1;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const tgHole& a = points[i - 1];
      const tgHole& b = points[i];
      const int g = b.Flag ? 0 : 1;
      Line(w, std::string(motion == g ? "" : (g == 0 ? "G00" : "G01")) + NcWordX(b.X) + NcWordY(b.Y) +
                  (i == 1 ? feed : ""));
      motion = g;
      if (first) AddCamPathSegment(w, b.Flag ? 1000 : 1001, kPen, a.X, a.Y, b.X, b.Y, r, 0);
    }
    if (LastDepthPass(z, info)) return false;
    Line(w, "G00" + NcWordZ(post.InitZ()));
    Line(w, NcWordX(s.X) + NcWordY(s.Y));
    if (first) AddCamPathSegment(w, 0, kPen, e.X, e.Y, s.X, s.Y, 0, 0);
    return true;
  });
  WriteMillClosingBlock(w, e.X, e.Y);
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
