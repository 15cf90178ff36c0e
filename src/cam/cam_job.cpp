#include "cam/cam_job.h"

#include <array>
#include <cmath>

#include "cam/cam_state.h"
#include "document/mdi_child.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/screen_pen.h"
#include "render/screen_primitives.h"
#include "render/tool_path_arrows.h"

namespace qz {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr int kHighlightPen = PAL_HIT;
// The arrows that lead from one wire-cut stage to the next.
constexpr int kLinkPen = 12;
}  // namespace

CamJobState& CamJob() { return CamRunValue<CamJobState, struct CamJobTag>(); }

NcSettings NcSettingsOfJob() {
  const CamJobState& job = CamJob();
  NcSettings nc;
  nc.Format = job.Format;
  nc.OriginX = job.OriginX;
  nc.OriginY = job.OriginY;
  nc.WorkOffset = job.CurrentWorkOffset;
  return nc;
}

CamTabHooks& CamTab() {
  static CamTabHooks hooks;
  return hooks;
}

void ClearCamStages() {
  CamJobState& j = CamJob();
  j.Stages.clear();
  j.GridRows.clear();
  j.SelectedRow = -1;
  j.HighlightedStage = -1;
  j.Holes.clear();
  j.HoleProcessName.clear();
  if (CamTab().StagesChanged) CamTab().StagesChanged();
  if (CamTab().ShowInfoLines) CamTab().ShowInfoLines({});
}

void SetCamMode(int mode) {
  CamJob().CamMode = mode;
  MainScreenSwitches().CamSessionMode = mode;
  if (CamTab().SetCamMode) CamTab().SetCamMode(mode);
}

void AddCamStage() {
  CamJob().Stages.emplace_back();
  if (CamTab().ShowInfoLines) CamTab().ShowInfoLines({});
}

void DropCamStage() {
  CamJobState& j = CamJob();
  if (j.Stages.empty()) return;
  const int last = static_cast<int>(j.Stages.size()) - 1;
  std::erase(j.GridRows, last);
  j.Stages.pop_back();
}

void AddCamStageInfo(const std::string& text) {
  if (CamJob().Stages.empty()) return;
  tgCamStge& s = CamJob().Stages.back();
  s.Info.push_back(text);
  if (CamTab().ShowInfoLines) CamTab().ShowInfoLines(s.Info);
}

void SetCamStage(const std::string& name, double x1, double y1, double x2, double y2) {
  CamJobState& j = CamJob();
  if (j.Stages.empty()) return;
  tgCamStge& s = j.Stages.back();
  s.Name = name;
  s.X1 = x1;
  s.Y1 = y1;
  s.X2 = x2;
  s.Y2 = y2;
  s.Length = 0;
  s.WorkOffset = j.CurrentWorkOffset;
  j.GridRows.push_back(static_cast<int>(j.Stages.size()) - 1);
  if (CamTab().StagesChanged) CamTab().StagesChanged();
}

int StageOfRow(int row) {
  const CamJobState& j = CamJob();
  if (row < 0 || row >= static_cast<int>(j.GridRows.size())) return -1;
  return j.GridRows[static_cast<std::size_t>(row)];
}

bool MoveStageRow(int from, int to) {
  CamJobState& j = CamJob();
  const int n = static_cast<int>(j.GridRows.size());
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
  const int moved = j.GridRows[static_cast<std::size_t>(from)];
  j.GridRows.erase(j.GridRows.begin() + from);
  j.GridRows.insert(j.GridRows.begin() + to, moved);
  if (CamTab().StagesChanged) CamTab().StagesChanged();
  return true;
}

bool DeleteStageRow(int row) {
  CamJobState& j = CamJob();
  if (row < 0 || row >= static_cast<int>(j.GridRows.size())) return false;
  j.GridRows.erase(j.GridRows.begin() + row);
  if (j.GridRows.empty()) {
    j.ToolX = j.OriginX;
    j.ToolY = j.OriginY;
  } else {
    const tgCamStge& last = j.Stages[static_cast<std::size_t>(j.GridRows.back())];
    j.ToolX = last.X2;
    j.ToolY = last.Y2;
  }
  if (j.SelectedRow >= static_cast<int>(j.GridRows.size())) j.SelectedRow = static_cast<int>(j.GridRows.size()) - 1;
  if (CamTab().StagesChanged) CamTab().StagesChanged();
  return true;
}

void DrawCamSegment(TMDIChild& w, const tgClData& s) {
  const double* v = s.V;
  switch (s.Type) {
    case 0:
    case 1:
      DrawArrowSegment(w, v[0], v[1], v[2], v[3]);
      break;
    case 2:
    case 3:
      DrawArcArrow(w, v[0], v[1], v[2], v[3], v[4], s.Type == 2);
      break;
    case 20:
    case 100:
      DrawArc(w, v[0], v[1], v[2], 0, kTwoPi);
      break;
    case 101: {
      DrawArrowSegment(w, v[0], v[1], v[2], v[3]);
      break;
    }
    case 102:
    case 103:
      DrawArcArrow(w, v[0], v[1], v[2], v[3], v[4], s.Type == 102);
      break;
    case 1000:
    case 1001:
      DrawToolSweep(w, v[0], v[1], v[2], v[3], v[4]);
      break;
    default:
      break;
  }
}

void DrawCamStage(TMDIChild& window, int stage, bool highlight) {
  const CamJobState& j = CamJob();
  if (stage < 0 || stage >= static_cast<int>(j.Stages.size())) return;
  for (const tgClData& s : j.Stages[static_cast<std::size_t>(stage)].Segments) {
    SetDrawPen(window, highlight ? kHighlightPen : s.Pen, s.Type == 0 || s.Type == 1000 ? 3 : 0, 1);
    DrawCamSegment(window, s);
  }
}

void DrawCamStages(TMDIChild& window) {
  const CamJobState& j = CamJob();
  double fromX = j.OriginX, fromY = j.OriginY;
  for (const int stage : j.GridRows) {
    if (stage < 0 || stage >= static_cast<int>(j.Stages.size())) continue;
    if (j.CamMode == 1) {
      const tgCamStge& s = j.Stages[static_cast<std::size_t>(stage)];
      SetDrawPen(window, kLinkPen, 1, 1);
      DrawArrowSegment(window, fromX, fromY, s.X1, s.Y1);
      fromX = s.X2;
      fromY = s.Y2;
    }
    DrawCamStage(window, stage, stage == j.HighlightedStage);
  }
}

void DrawCamSearchRange(TMDIChild& window) {
  const std::array<double, 4>& r = CamJob().SearchRange;
  SetDrawPen(window, 2, 1, 1);
  DrawRect(window, r[0], r[2], r[1], r[3]);
}

void HighlightCamStage(TMDIChild& window, int stage) {
  CamJobState& j = CamJob();
  j.HighlightedStage = stage;
  RepaintPage(window, false);
  if (j.CamMode == 2 && stage >= 0 && stage < static_cast<int>(j.Stages.size()) && CamTab().ShowInfoLines)
    CamTab().ShowInfoLines(j.Stages[static_cast<std::size_t>(stage)].Info);
}

}  // namespace qz
