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

// Each level of a Z-level stage: its tool-centre contour and its leads;
// false in `clear` where the tool would come down at A, or run a straight
// lead, into the part at some level.
struct ZLevelPlan {
  std::vector<std::vector<tgCont>> contours;
  std::vector<LeadArcs> leads;
  bool interfered = false, clear = true;
  bool crossing = false;  // the offset failed because the contour crosses or touches itself
};

ZLevelPlan PlanZLevels(const ContourPathInput& in) {
  ZLevelPlan plan;
  const bool toLeft = in.ToLeft;
  const double ax = in.Ax, ay = in.Ay;
  for (const auto& [offset, levelZ] : in.Levels) {
    (void)levelZ;
    std::vector<tgCont> contour = in.Path;
    int status = 0;
    const bool moved = !(std::fabs(offset) > 0.00005) ||
                       OffsetClosedContour(contour, std::fabs(offset), (offset > 0) == toLeft, &status);
    plan.contours.push_back(contour);
    if (!moved) {
      plan.interfered = true;
      plan.crossing = status == 5 || ClosedChainCrossesItself(in.Path);
      break;
    }
    double sx = 0, sy = 0, u = 0;
    ContourElementEnds(contour.front(), sx, sy, u, u);
    plan.leads.push_back(FitLeadArcs(contour, contour, ax, ay, sx, sy, toLeft, in.Approach != MillApproach::kLine,
                                     in.Approach == MillApproach::kArcInOut, 0.75 * PointDistance(ax, ay, sx, sy), 0,
                                     0));
    if (!LeadsClear(contour, contour, plan.leads.back(), ax, ay, sx, sy, toLeft, 0)) plan.clear = false;
  }
  return plan;
}

}  // namespace

bool ZLevelApproachClear(const ContourPathInput& input) { return PlanZLevels(input).clear; }

ContourPathResult ComputeZLevelPath(const ContourPathInput& in) {
  ContourPathResult result;
  ToolPath& out = result.Path;
  out.ToolRadius = in.ToolRadius;
  out.Pen = kContourPen;
  const ZLevelPlan plan = PlanZLevels(in);
  if (!plan.clear) {
    result.MessageId = kApproachCutsId;
    result.Message = kApproachCutsText;
    return result;
  }
  ContourBuilder build{in, out};
  const double ax = in.Ax, ay = in.Ay;
  AddMillOpening(out, in.ToolX, in.ToolY, ax, ay, false);
  ToolMove& approach = build.Add(ToolMoveKind::kRapid, ax, ay, ax, ay, false);
  approach.Axes = kAxisZ;
  approach.Z = in.ApproachZ;
  approach.Code = ToolCodeWord::kNever;
  for (std::size_t k = 0; k < plan.contours.size(); ++k) {
    const std::vector<tgCont>& contour = plan.contours[k];
    result.LastContour = contour;
    if (k == plan.leads.size()) {
      result.Interfered = true;
      result.Crossing = plan.crossing;
      break;
    }
    double sx = 0, sy = 0, u = 0;
    ContourElementEnds(contour.front(), sx, sy, u, u);
    AddMillLevel(out, ax, ay, in.Levels[k].second);
    const LeadArcs& lead = plan.leads[k];
    if (lead.lr <= 0) {
      ToolMove& m = build.Add(ToolMoveKind::kFeed, ax, ay, sx, sy, true);
      m.Code = ToolCodeWord::kNever;
      m.Feed = ToolFeedWord::kAlways;
      build.ToolCircle(sx, sy);
    } else {
      ToolMove& m = build.Add(ToolMoveKind::kFeed, ax, ay, lead.qx, lead.qy, true);
      m.Code = ToolCodeWord::kAlways;
      m.Feed = ToolFeedWord::kAlways;
      build.LeadArc(lead.p1x, lead.p1y, lead.lr, lead.qx, lead.qy, sx, sy, true);
      build.ToolCircle(lead.qx, lead.qy);
    }
    double cx = sx, cy = sy;
    for (const tgCont& e : contour) {
      build.Entry(e, cx, cy, true);
      build.ToolCircle(cx, cy);
    }
    if (lead.lr2 <= 0) {
      build.Add(ToolMoveKind::kFeed, cx, cy, ax, ay, true);
    } else {
      build.LeadArc(lead.p2x, lead.p2y, lead.lr2, sx, sy, lead.q2x, lead.q2y, true);
      ToolMove& m = build.Add(ToolMoveKind::kFeed, lead.q2x, lead.q2y, ax, ay, true);
      m.Code = ToolCodeWord::kAlways;
      m.Feed = ToolFeedWord::kAlways;
      build.ToolCircle(lead.q2x, lead.q2y);
    }
  }
  AddMillClosing(out, ax, ay);
  return result;
}

bool GenerateZLevelPath(std::vector<tgCont>& contour, const std::vector<tgHole>& levels, double ax, double ay,
                        bool toLeft) {
  ContourPathInput in = ContourPathInputOfJob(contour, ax, ay, ax, ay, false, false, toLeft);
  for (const tgHole& level : levels) in.Levels.push_back({level.X, level.Y});
  in.ApproachZ = MillPostImage().ApHight();
  const ContourPathResult r = ComputeZLevelPath(in);
  if (r.MessageId != 0) {
    // Nothing is written; the caller's stage stays empty.
    ShowDrawError(r.MessageId, r.Message);
    CamJob().ToolX = ax;
    CamJob().ToolY = ay;
    return false;
  }
  AddMillPathToStage(r.Path);
  if (!levels.empty()) contour = r.LastContour;
  if (r.Crossing) ShowDrawError(0x181850, "輪郭が交差しています。");
  else if (r.Interfered) ShowDrawError(0x3207C0, "工具が干渉します。");
  CamJob().ToolX = ax;
  CamJob().ToolY = ay;
  return !r.Interfered;
}

}  // namespace qz

namespace qz {

ContourPathResult ComputePartialZLevelPath(const ContourPathInput& in) {
  ContourPathResult result;
  ToolPath& out = result.Path;
  out.ToolRadius = in.ToolRadius;
  out.Pen = kContourPen;
  ContourBuilder build{in, out};
  const double sx0 = in.Ax, sy0 = in.Ay, ex0 = in.Ex, ey0 = in.Ey;
  AddMillOpening(out, in.ToolX, in.ToolY, sx0, sy0, false);
  ToolMove& approach = build.Add(ToolMoveKind::kRapid, sx0, sy0, sx0, sy0, false);
  approach.Axes = kAxisZ;
  approach.Z = in.ApproachZ;
  approach.Code = ToolCodeWord::kNever;
  bool first = true;
  for (const auto& [offset, levelZ] : in.Levels) {
    std::vector<tgCont> contour = in.Path;
    result.LastContour = contour;
    if (std::fabs(offset) > 0.00005) {
      result.OpenOffset = OffsetOpenChainQuiet(contour, offset);
      if (result.OpenOffset != OpenOffsetResult::kDone) {
        result.Interfered = true;
        break;
      }
    }
    if (in.Reverse) ReverseContour(contour);
    result.LastContour = contour;
    double sx = 0, sy = 0, u = 0;
    ContourElementEnds(contour.front(), sx, sy, u, u);
    AddMillLevel(out, sx0, sy0, levelZ);
    ToolMove& in0 = build.Add(ToolMoveKind::kFeed, sx0, sy0, sx, sy, true);
    in0.Code = ToolCodeWord::kNever;
    in0.Feed = ToolFeedWord::kAlways;
    double cx = sx, cy = sy;
    for (const tgCont& e : contour) {
      build.Entry(e, cx, cy, true);
      build.ToolCircle(cx, cy);
    }
    build.Add(ToolMoveKind::kFeed, cx, cy, ex0, ey0, true);
    build.ToolCircle(ex0, ey0);
    ToolMove& up = build.Add(ToolMoveKind::kRapid, ex0, ey0, ex0, ey0, false);
    up.Axes = kAxisZ;
    up.Z = in.ApproachZ;
    up.Code = ToolCodeWord::kAlways;
    build.Add(ToolMoveKind::kRapid, ex0, ey0, sx0, sy0, first).Code = ToolCodeWord::kNever;
    first = false;
  }
  AddMillClosing(out, ex0, ey0);
  return result;
}

bool GeneratePartialZLevelPath(std::vector<tgCont>& contour, const std::vector<tgHole>& levels, double sx0,
                               double sy0, double ex0, double ey0, bool reverse) {
  // The levels' offsets give the side of an open chain's passes.
  ContourPathInput in = ContourPathInputOfJob(contour, sx0, sy0, sx0, sy0, false, false, true);
  in.Ex = ex0, in.Ey = ey0;
  in.Reverse = reverse;
  for (const tgHole& level : levels) in.Levels.push_back({level.X, level.Y});
  in.ApproachZ = MillPostImage().ApHight();
  const ContourPathResult r = ComputePartialZLevelPath(in);
  AddMillPathToStage(r.Path);
  if (!levels.empty()) contour = r.LastContour;
  const std::string message = OpenOffsetMessage(r.OpenOffset);
  if (!message.empty()) ShowErrorText(platform::Jp(message.c_str()));
  CamJob().ToolX = ex0;
  CamJob().ToolY = ey0;
  return !r.Interfered;
}

}  // namespace qz
