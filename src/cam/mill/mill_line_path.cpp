#include "cam/mill/mill_contour.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "appstate/text_utils.h"
#include "cam/cam_job.h"
#include "cam/mill/contour_leads.h"
#include "cam/mill/mill_path_writer.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/open_chain_offset.h"
#include "commands/draw_steps.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "platform/text_cp932.h"

namespace qz {

namespace {
// z at four decimals, halves away from zero.
double ZAt4Decimals(double v) { return std::round(v * 10000) / 10000; }
}  // namespace

ContourPathResult ComputeLinePath(const ContourPathInput& in) {
  ContourPathResult result;
  ToolPath& out = result.Path;
  out.ToolRadius = in.ToolRadius;
  out.Pen = kContourPen;
  if (in.Path.empty()) return result;
  ContourBuilder build{in, out};
  double sx = 0, sy = 0, ex = 0, ey = 0, unused = 0;
  ContourElementEnds(in.Path.front(), sx, sy, unused, unused);
  ContourElementEnds(in.Path.back(), unused, unused, ex, ey);
  AddMillOpening(out, in.ToolX, in.ToolY, sx, sy, true);
  double z = in.StartZ;
  int count = 0;
  for (bool first = true;; first = false) {
    z -= in.ZStep;
    if (ZAt4Decimals(z) <= ZAt4Decimals(in.EndZ)) z = in.EndZ;
    AddMillLevel(out, sx, sy, z);
    double cx = sx, cy = sy;
    for (const tgCont& e : in.Path)
      if (build.Entry(e, cx, cy, first, ToolFeedWord::kAuto) && first) build.ToolCircle(cx, cy);
    if (LastDepthPass(z, in.EndZ)) break;
    if (!in.Closed) {
      ToolMove& up = build.Add(ToolMoveKind::kRapid, ex, ey, ex, ey, false);
      up.Axes = kAxisZ;
      up.Z = in.InitZ;
      up.Code = ToolCodeWord::kAlways;
      build.Add(ToolMoveKind::kRapid, ex, ey, sx, sy, first).Code = ToolCodeWord::kNever;
      ToolMove& r = build.Add(ToolMoveKind::kRapid, sx, sy, sx, sy, false);
      r.Axes = kAxisZ;
      r.Z = in.RapidZ;
      r.Code = ToolCodeWord::kNever;
    }
    if (++count > 1000) {
      result.TooManyLevels = true;
      break;
    }
  }
  AddMillClosing(out, ex, ey);
  return result;
}

bool GenerateMillLinePath(const std::vector<tgCont>& path, bool closed) {
  if (path.empty()) return true;
  // The tool runs on the chain itself: no side of the travel.
  ContourPathInput in = ContourPathInputOfJob(path, 0, 0, 0, 0, false, false, true);
  in.Closed = closed;
  in.RapidZ = MillCam().Info.RapidZ;
  in.InitZ = MillPostImage().InitZ();
  const ContourPathResult r = ComputeLinePath(in);
  AddMillPathToStage(r.Path);
  if (r.TooManyLevels) ShowDrawError(0x3207D0, "ステップ回数が多すぎます。");
  double ex = 0, ey = 0, unused = 0;
  ContourElementEnds(path.back(), unused, unused, ex, ey);
  CamJob().ToolX = ex;
  CamJob().ToolY = ey;
  return !r.TooManyLevels;
}

}  // namespace qz
