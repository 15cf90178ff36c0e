#include "cam/mill/drawing_milling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "commands/command_protocol.h"
#include "commands/contour/machining_side.h"
#include "document/geometry.h"
#include "document/mdi_child.h"
#include "files/cad_import.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "files/drawing_file_v8.h"

namespace qz {

namespace {

std::string Say(const char* format, int n, std::size_t m = 0) {
  char buf[200];
  std::snprintf(buf, sizeof buf, format, n, m);
  return buf;
}

// The point of the chain's first entry where the chain is split for an
// approach from (ax, ay): its foot, or where the foot falls beyond the
// entry (a point one tool diameter inside the middle of a keyhole's head
// lies below the head's centre, towards the neck the arc leaves open),
// the entry's nearer end.
void SplitPointOfFirstEntry(const tgCont& e, double ax, double ay, double& px, double& py) {
  px = ax, py = ay;
  if (e.Kind == 1) {
    const double dx = e.G[2] - e.G[0], dy = e.G[3] - e.G[1], l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((ax - e.G[0]) * dx + (ay - e.G[1]) * dy) / l2, 0.0, 1.0) : 0.0;
    px = e.G[0] + t * dx;
    py = e.G[1] + t * dy;
    return;
  }
  if (e.Kind != 2 && e.Kind != 3) return;
  double a = std::atan2(ay - e.G[1], ax - e.G[0]);
  while (a < e.G[3]) a += 2 * kPi;
  while (a > e.G[3] + 2 * kPi) a -= 2 * kPi;
  if (a <= e.G[4]) return;
  const double x1 = e.G[0] + e.G[2] * std::cos(e.G[3]), y1 = e.G[1] + e.G[2] * std::sin(e.G[3]);
  const double x2 = e.G[0] + e.G[2] * std::cos(e.G[4]), y2 = e.G[1] + e.G[2] * std::sin(e.G[4]);
  const bool first = std::hypot(ax - x1, ay - y1) <= std::hypot(ax - x2, ay - y2);
  px = first ? x1 : x2;
  py = first ? y1 : y2;
}

// Mills a closed chain already in the window's working contour; false with
// the reason when the tool does not fit or would cut into the part from A.
bool MillChain(TMDIChild& w, double ax, double ay, std::string& error) {
  std::vector<tgCont> path = WorkContour(w);
  double px = ax, py = ay;
  SplitPointOfFirstEntry(path.front(), ax, ay, px, py);
  SplitContourAtPoint(path, px, py);
  if (!OffsetClosedContour(path, MillCam().ToolDiameter / 2, true)) {
    error = "the tool does not fit its contour on the picked side";
    return false;
  }
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ContourElementEnds(path.front(), sx, sy, ex, ey);
  if (!ContourApproachClear(ContourPathInputOfJob(path, ax, ay, sx, sy, false, false, true))) {
    error = "the tool would cut into the part from the approach point";
    return false;
  }
  AddCamStage();
  GenerateMillContourPath(path, ax, ay, sx, sy, false, true);
  SetCamStage("contour", ax, ay, ax, ay);
  return true;
}

void Box(const std::vector<tgCont>& chain, double b[4]) {
  b[0] = b[1] = 1e300;
  b[2] = b[3] = -1e300;
  for (const tgCont& c : chain) {
    double xs[2], ys[2];
    if (c.Kind == 1) {
      xs[0] = c.G[0], ys[0] = c.G[1], xs[1] = c.G[2], ys[1] = c.G[3];
    } else {
      xs[0] = c.G[0] - c.G[2], ys[0] = c.G[1] - c.G[2], xs[1] = c.G[0] + c.G[2], ys[1] = c.G[1] + c.G[2];
    }
    for (int k = 0; k < 2; ++k) {
      b[0] = std::min(b[0], xs[k]), b[1] = std::min(b[1], ys[k]);
      b[2] = std::max(b[2], xs[k]), b[3] = std::max(b[3], ys[k]);
    }
  }
}

// Every closed chain and circle of the drawing, the largest box first.
bool PocketDrawing(TMDIChild& w, const DrawingMillJob& job, DrawingMillResult& result) {
  MillCam().Info.XYStep = job.XYStep * job.Tool;
  std::vector<std::vector<tgCont>> chains;
  std::vector<bool> used(static_cast<std::size_t>(w.ElementCount), false);
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i) || used[static_cast<std::size_t>(i)]) continue;
    if (e.Kind == EK_CIRCLE) {
      tgCont c;
      c.Kind = 0;
      c.G[0] = e.Arc.Cx;
      c.G[1] = e.Arc.Cy;
      c.G[2] = e.Arc.R;
      chains.push_back({c});
      continue;
    }
    if (e.Kind == EK_ELLIPSE || e.Kind == EK_CURVE) {
      // The pocket would leave it out and mill (and check) a region the
      // drawing does not have.
      result.Error = Say(e.Kind == EK_ELLIPSE
                             ? "element %d: an ellipse, which the contour search does not take: not milled"
                             : "element %d: a curve, which the contour search does not take: not milled",
                         i + 1);
      return false;
    }
    if (e.Kind != EK_LINE && e.Kind != EK_ARC) continue;
    const double px = e.Kind == EK_LINE ? (e.Line.X1 + e.Line.X2) / 2 : e.Arc.Cx + e.Arc.R * std::cos(e.Arc.StartAngle);
    const double py = e.Kind == EK_LINE ? (e.Line.Y1 + e.Line.Y2) / 2 : e.Arc.Cy + e.Arc.R * std::sin(e.Arc.StartAngle);
    const int found =
        StartContourSearch(w, i, px, py, MachiningSearchSide(false), false) == 1 ? FollowContour(w) : 0;
    if (found == CE_CONTOUR_STOPPED) {
      result.Error = Say("element %d: a contour of more than %zu elements (the contour search's limit)", i + 1,
                         WorkContour(w).size());
      return false;
    }
    if (found != 20) {
      result.Error = Say("element %d: not on a closed contour: not milled", i + 1);
      return false;
    }
    chains.push_back(WorkContour(w));
    for (const tgCont& c : chains.back())
      if (c.Element >= 0 && c.Element < w.ElementCount) used[static_cast<std::size_t>(c.Element)] = true;
  }
  if (chains.empty()) {
    result.Error = "no closed contour";
    return false;
  }
  std::size_t wall = 0;
  double best = -1, wallBox[4] = {0, 0, 0, 0};
  for (std::size_t k = 0; k < chains.size(); ++k) {
    double b[4];
    Box(chains[k], b);
    if ((b[2] - b[0]) * (b[3] - b[1]) > best) {
      best = (b[2] - b[0]) * (b[3] - b[1]);
      wall = k;
      std::copy(b, b + 4, wallBox);
    }
  }
  for (std::size_t k = 0; k < chains.size(); ++k) {
    double b[4];
    Box(chains[k], b);
    if (k != wall && (b[0] < wallBox[0] || b[1] < wallBox[1] || b[2] > wallBox[2] || b[3] > wallBox[3])) {
      result.Error = "a closed contour outside the largest one: not one pocket";
      return false;
    }
  }
  PocketContour& pc = WorkContour2();
  pc.Entries.clear();
  pc.ChainStarts.clear();
  for (std::size_t k = 0; k <= chains.size(); ++k) {
    const std::size_t at = k == 0 ? wall : k - 1;
    if (k > 0 && at == wall) continue;
    pc.ChainStarts.push_back(pc.Entries.size());
    pc.Entries.insert(pc.Entries.end(), chains[at].begin(), chains[at].end());
    result.Chains.push_back(chains[at]);
  }
  AddCamStage();
  double x = (wallBox[0] + wallBox[2]) / 2, y = (wallBox[1] + wallBox[3]) / 2;
  if (!GeneratePocketPath(x, y, !job.Zigzag)) {
    DropCamStage();
    result.Error = "the pocket could not be computed";
    return false;
  }
  SetCamStage("pocket", x, y, x, y);
  result.Ax = x;
  result.Ay = y;
  return true;
}

}  // namespace

bool ReadDrawingToMill(TMDIChild& w, const std::string& path, DxfRoad road, std::string& error) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".dxf" && road == DxfRoad::kLibrary) {
    ImportCadImage(w, path, true, PanelImportSettings{});
    return true;
  }
  if (ext == ".dxf") {
    TCADPanel panel;
    panel.LoadDxf(path, error);
    if (!error.empty()) return false;
    const PanelImportResult read = ImportPanelEntities(w, panel, path, false, PanelImportSettings{});
    if (!read.NotRead.empty()) {
      // A wall or an island the drawing did not receive would be milled
      // through as if it were not there.
      error = "kinds not read on this road:";
      for (const PanelNotRead& k : read.NotRead) error += " " + k.Kind + " " + std::to_string(k.Count);
      return false;
    }
    return true;
  }
  if (ReadDrawingV8(w, path) != 1) {
    error = "cannot read";
    return false;
  }
  return true;
}

void PrepareDrawingMillTool(double diameter, double depth, double step) {
  MillPost& post = MillPostImage();
  post.SetDouble(post.ToolBase(0) + 24, diameter);
  char toolName[32];
  std::snprintf(toolName, sizeof toolName, "D%g END MILL", diameter);
  post.SetText(post.ToolBase(0) + 1, 23, toolName);
  MillCamState& cam = MillCam();
  cam.ToolNumber = 1;
  cam.ToolIndex = 0;
  cam.ToolDiameter = diameter;
  cam.Info = MillInfoValues{"1", 3, 0, 0, step, -depth, 1, 100};
  CamJob().Format = post.Format();
}

bool MillDrawing(TMDIChild& w, const DrawingMillJob& job, DrawingMillResult& result) {
  result = DrawingMillResult{};
  PrepareDrawingMillTool(job.Tool, job.Depth, job.Step);
  ClearCamStages();
  SetCamMode(2);
  const bool ok = [&] {
    if (job.Kind == DrawingMillJob::Op::kPocket) return PocketDrawing(w, job, result);
    for (int i = 0; i < w.ElementCount; ++i) {
      const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
      if (w.IsDeleted(i) || (e.Kind != EK_LINE && e.Kind != EK_ARC)) continue;
      double mx = 0, my = 0, tx = 1, ty = 0;
      if (e.Kind == EK_LINE) {
        mx = (e.Line.X1 + e.Line.X2) / 2;
        my = (e.Line.Y1 + e.Line.Y2) / 2;
        const double l = std::hypot(e.Line.X2 - e.Line.X1, e.Line.Y2 - e.Line.Y1);
        tx = (e.Line.X2 - e.Line.X1) / l;
        ty = (e.Line.Y2 - e.Line.Y1) / l;
      } else {
        const double a = (e.Arc.StartAngle + e.Arc.EndAngle) / 2;
        mx = e.Arc.Cx + e.Arc.R * std::cos(a);
        my = e.Arc.Cy + e.Arc.R * std::sin(a);
        tx = -std::sin(a);
        ty = std::cos(a);
      }
      const double ax = mx - ty * job.Tool, ay = my + tx * job.Tool;
      if (StartContourSearch(w, i, ax, ay, MachiningSearchSide(true), false) != 1) continue;
      const int found = FollowContour(w);
      if (found == CE_CONTOUR_STOPPED) {
        // The chain ran into the entry limit: every other element of it
        // would run into it again.
        result.Error = Say("element %d: a contour of more than %zu elements", i + 1, WorkContour(w).size());
        return false;
      }
      if (found != 20) continue;
      if (job.Kind == DrawingMillJob::Op::kZLevel) {
        tgCont section;
        section.Kind = 1;
        section.G[2] = 0;
        section.G[3] = -job.Depth;
        std::vector<tgHole> levels;
        if (!CheckZLevelSection(w, {section}, job.Step, levels)) {
          result.Error = "the section gives no level";
          return false;
        }
        std::vector<tgCont> contour = WorkContour(w);
        double px = ax, py = ay;
        SplitPointOfFirstEntry(contour.front(), ax, ay, px, py);
        SplitContourAtPoint(contour, px, py);
        AddCamStage();
        if (!GenerateZLevelPath(contour, levels, ax, ay, true)) {
          DropCamStage();
          result.Error = Say("element %d: the tool does not fit its contour on the picked side", i + 1);
          return false;
        }
        SetCamStage("zlevel", ax, ay, ax, ay);
      } else if (std::string why; !MillChain(w, ax, ay, why)) {
        // The picked element's contour is refused: going on to the next
        // element would mill another side of the drawing instead.
        result.Error = Say("element %d: ", i + 1) + why;
        return false;
      }
      result.Ax = ax;
      result.Ay = ay;
      result.Chains = {WorkContour(w)};
      return true;
    }
    result.Error = "no closed contour the tool fits";
    return false;
  }();
  if (ok) result.Program = ExpandMillProgram();
  return ok;
}

}  // namespace qz
