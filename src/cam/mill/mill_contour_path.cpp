#include "cam/mill/mill_contour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "appstate/text_utils.h"
#include "cam/cam_job.h"
#include "cam/cam_state.h"
#include "cam/mill/mill_path_writer.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/open_chain_offset.h"
#include "cam/nc_words.h"
#include "cam/tool_path.h"
#include "commands/draw_steps.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "kernel/geometry.h"
#include "platform/text_cp932.h"
#include "cam/mill/contour_leads.h"

namespace qz {

namespace {

constexpr int kPen = kContourPen;

double Radius() { return MillCam().ToolDiameter / 2; }

// The whole circle of a circle stage as a path from S round to S.
std::vector<tgCont> CirclePath(double cx, double cy, double r, double sx, double sy, bool ccw) {
  const double a = std::atan2(sy - cy, sx - cx);
  std::vector<tgCont> path(2);
  for (int i = 0; i < 2; ++i) {
    tgCont& e = path[static_cast<std::size_t>(i)];
    e.Kind = ccw ? 3 : 2;
    e.G[0] = cx, e.G[1] = cy, e.G[2] = r;
    // Counter-clockwise from start to end angle; run from S either way.
    const double from = ccw ? a + i * kPi : a - (i + 1) * kPi;
    e.G[3] = from;
    e.G[4] = from + kPi;
  }
  return path;
}

}  // namespace

namespace {

// The leads of a closed contour's passes, and whether the tool comes down
// at A and runs its straight leads clear of the part.
struct ContourLeads {
  std::vector<tgCont> programmed, centrePath;
  LeadArcs lead;
  bool clear = true;
};

ContourLeads PlanContourLeads(const ContourPathInput& in) {
  const bool toLeft = in.ToLeft, comp = in.Comp;
  const double ax = in.Ax, ay = in.Ay, sx = in.Sx, sy = in.Sy, radius = in.ToolRadius;
  // The leads: tangent to the path at S on the tool's side, as large as
  // 0.75 |AS| where the part leaves room; compensated, a lead arc must be
  // larger than the tool (the tool centre runs inside it).
  std::vector<tgCont> programmed = in.Path, centrePath = in.Path;
  if (in.FullCircle) {
    const bool ccw = (PointDistance(ax, ay, in.CircleX, in.CircleY) < in.CircleDrawnR) == toLeft;
    programmed = CirclePath(in.CircleX, in.CircleY, in.CircleR, sx, sy, ccw);
    // Compensated, the tool centre runs the tool's radius to the free side.
    const double r = in.CircleR + (comp ? (ccw == toLeft ? -radius : radius) : 0);
    centrePath.clear();
    if (r > 0) centrePath = CirclePath(in.CircleX, in.CircleY, r, sx, sy, ccw);
  } else if (comp && !OffsetClosedContour(centrePath, radius, toLeft)) {
    centrePath.clear();  // the tool does not fit round it: straight leads
  }
  const double shift = comp ? radius : 0;
  ContourLeads leads{programmed, centrePath,
                     FitLeadArcs(programmed, centrePath, ax, ay, sx, sy, toLeft, in.Approach != MillApproach::kLine,
                                 in.Approach == MillApproach::kArcInOut, 0.75 * PointDistance(ax, ay, sx, sy), shift,
                                 shift),
                     true};
  // The plunge at A and every straight lead are checked against the part
  // as the lead arcs are.
  leads.clear = LeadsClear(programmed, centrePath, leads.lead, ax, ay, sx, sy, toLeft, shift);
  return leads;
}

}  // namespace

bool ContourApproachClear(const ContourPathInput& input) { return PlanContourLeads(input).clear; }

ContourPathResult ComputeContourPath(const ContourPathInput& in) {
  ContourPathResult result;
  ToolPath& out = result.Path;
  out.ToolRadius = in.ToolRadius;
  out.Pen = kPen;
  const ContourLeads leads = PlanContourLeads(in);
  if (!leads.clear) {
    result.MessageId = kApproachCutsId;
    result.Message = kApproachCutsText;
    return result;
  }
  ContourBuilder build{in, out};
  const bool toLeft = in.ToLeft, comp = in.Comp, fullCircle = in.FullCircle;
  const double ax = in.Ax, ay = in.Ay, sx = in.Sx, sy = in.Sy;
  AddMillOpening(out, in.ToolX, in.ToolY, ax, ay, true);
  const LeadArcs& lead = leads.lead;

  double z = in.StartZ;
  int count = 0;
  for (bool first = true;; first = false) {
    z -= in.ZStep;
    if (z < in.EndZ) z = in.EndZ;
    AddMillLevel(out, ax, ay, z);
    const bool arcIn = lead.lr > 0;
    if (!arcIn) {
      ToolMove& m = build.Add(ToolMoveKind::kFeed, ax, ay, sx, sy, !comp || first);
      m.Code = ToolCodeWord::kNever;
      m.Comp = comp ? ToolComp::kOn : ToolComp::kNone;
      m.CompLeft = in.G41;
      m.Feed = ToolFeedWord::kAlways;
      m.Pen = comp ? 1 : kPen;
      build.ToolCircle(sx, sy);
    } else {
      ToolMove& m = build.Add(ToolMoveKind::kFeed, ax, ay, lead.qx, lead.qy, true);
      m.Code = ToolCodeWord::kAlways;
      m.Comp = comp ? ToolComp::kOn : ToolComp::kNone;
      m.CompLeft = in.G41;
      m.Feed = ToolFeedWord::kAlways;
      m.Pen = comp ? 1 : kPen;
      build.LeadArc(lead.p1x, lead.p1y, lead.lr, lead.qx, lead.qy, sx, sy, !comp || first);
      build.ToolCircle(lead.qx, lead.qy);
    }
    double cx = sx, cy = sy;
    if (fullCircle) {
      const bool inside = PointDistance(ax, ay, in.CircleX, in.CircleY) < in.CircleDrawnR;
      const bool ccw = inside == toLeft;
      ToolMove& m = build.Add(ToolMoveKind::kArc, sx, sy, sx, sy, false);
      m.Axes = 0;
      m.Code = ToolCodeWord::kAlways;
      m.Cx = in.CircleX, m.Cy = in.CircleY, m.R = in.CircleR;
      m.Ccw = ccw;
      m.WholeCircle = true;
      ToolMove& shown = build.Add(ToolMoveKind::kMark, in.CircleX, in.CircleY, in.CircleX, in.CircleY, !comp || first);
      shown.Written = false;
      shown.MarkType = 20;
      shown.R = in.CircleR;
    } else {
      for (const tgCont& e : in.Path)
        if (build.Entry(e, cx, cy, first) && first) build.ToolCircle(cx, cy);
    }
    const bool arcOut = lead.lr2 > 0;
    if (!arcOut) {
      ToolMove& m = build.Add(ToolMoveKind::kFeed, cx, cy, ax, ay, first);
      m.Comp = comp ? ToolComp::kOff : ToolComp::kNone;
      m.Pen = comp ? 11 : kPen;
    } else {
      build.LeadArc(lead.p2x, lead.p2y, lead.lr2, sx, sy, lead.q2x, lead.q2y, first);
      ToolMove& m = build.Add(ToolMoveKind::kFeed, lead.q2x, lead.q2y, ax, ay, first);
      m.Code = ToolCodeWord::kAlways;
      m.Comp = comp ? ToolComp::kOff : ToolComp::kNone;
      m.Feed = comp ? ToolFeedWord::kNone : ToolFeedWord::kAlways;
      m.Pen = comp ? 11 : kPen;
      // Compensated, the tool circle where the exit arc ends takes the
      // colour of the exit line (compensation off) that starts there.
      if (first) {
        build.ToolCircle(lead.q2x, lead.q2y);
        if (comp) out.Moves.back().Pen = 11;
      }
    }
    if (LastDepthPass(z, in.EndZ)) break;
    if (++count > 1000) {
      result.TooManyLevels = true;
      break;
    }
  }
  AddMillClosing(out, ax, ay);
  return result;
}

ContourPathResult ComputeOpenContourPath(const ContourPathInput& in) {
  ContourPathResult result;
  ToolPath& out = result.Path;
  out.ToolRadius = in.ToolRadius;
  out.Pen = kPen;
  ContourBuilder build{in, out};
  const bool comp = in.Comp;
  const double ax = in.Ax, ay = in.Ay, ex = in.Ex, ey = in.Ey;
  double c0x = ax, c0y = ay, unused = 0;
  if (!in.Path.empty()) ContourElementEnds(in.Path.front(), c0x, c0y, unused, unused);
  AddMillOpening(out, in.ToolX, in.ToolY, ax, ay, false);
  build.ToolCircle(c0x, c0y);
  double z = in.StartZ;
  int count = 0;
  for (bool first = true;; first = false) {
    ToolMove& level = build.Add(ToolMoveKind::kLevel, ax, ay, ax, ay, false);
    ToolMove& up = build.Add(ToolMoveKind::kRapid, ax, ay, ax, ay, false);
    up.Axes = kAxisZ;
    up.Z = in.RapidZ;
    up.Code = ToolCodeWord::kNever;
    z -= in.ZStep;
    if (std::round(z * 10000) <= std::round(in.EndZ * 10000)) z = in.EndZ;
    level.Z = z;
    ToolMove& down = build.Add(ToolMoveKind::kPlunge, ax, ay, ax, ay, false);
    down.Axes = kAxisZ;
    down.Z = z;
    down.Code = ToolCodeWord::kAlways;
    // Plunged at the chain's first point already, the move there prints as
    // no move: the writer leaves it out, and the cutting feed goes on the
    // first block that moves.
    {
      ToolMove& m = build.Add(ToolMoveKind::kFeed, ax, ay, c0x, c0y, first);
      m.Code = ToolCodeWord::kNever;
      m.Comp = comp ? ToolComp::kOn : ToolComp::kNone;
      m.CompLeft = in.G41;
      m.Feed = ToolFeedWord::kAuto;
      m.Pen = comp ? 1 : kPen;
    }
    double cx = c0x, cy = c0y;
    for (const tgCont& e : in.Path)
      if (build.Entry(e, cx, cy, first, ToolFeedWord::kAuto) && first) build.ToolCircle(cx, cy);
    if (first) build.ToolCircle(ex, ey);
    {
      ToolMove& m = build.Add(ToolMoveKind::kFeed, cx, cy, ex, ey, first);
      m.Code = ToolCodeWord::kAlways;
      m.Comp = comp ? ToolComp::kOff : ToolComp::kNone;
      m.Feed = ToolFeedWord::kAuto;
      m.Pen = comp ? 11 : kPen;
    }
    if (LastDepthPass(z, in.EndZ)) break;
    ToolMove& top = build.Add(ToolMoveKind::kRapid, ex, ey, ex, ey, false);
    top.Axes = kAxisZ;
    top.Z = in.InitZ;
    top.Code = ToolCodeWord::kAlways;
    build.Add(ToolMoveKind::kRapid, ex, ey, ax, ay, first).Code = ToolCodeWord::kNever;
    if (++count > 1000) {
      result.TooManyLevels = true;
      break;
    }
  }
  AddMillClosing(out, ex, ey);
  return result;
}

ContourPathInput ContourPathInputOfJob(const std::vector<tgCont>& path, double ax, double ay, double sx, double sy,
                                       bool fullCircle, bool comp, bool toLeft) {
  const MillCamState& cam = MillCam();
  ContourPathInput in;
  in.Path = path;
  in.Ax = ax, in.Ay = ay, in.Sx = sx, in.Sy = sy;
  in.FullCircle = fullCircle;
  in.Comp = comp;
  in.ToLeft = toLeft;
  in.G41 = cam.G41;
  in.Approach = cam.Approach;
  in.CircleX = cam.CircleX, in.CircleY = cam.CircleY, in.CircleR = cam.CircleR, in.CircleDrawnR = cam.CircleDrawnR;
  in.ToolRadius = Radius();
  in.StartZ = cam.Info.StartZ, in.ZStep = cam.Info.ZStep, in.EndZ = cam.Info.EndZ;
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  return in;
}

namespace {

bool ContourPath(const std::vector<tgCont>& path, double ax, double ay, double sx, double sy,
                 bool fullCircle, bool comp, bool toLeft) {
  const ContourPathResult r =
      ComputeContourPath(ContourPathInputOfJob(path, ax, ay, sx, sy, fullCircle, comp, toLeft));
  if (r.MessageId != 0) {
    DropCamStage();
    ShowDrawError(r.MessageId, r.Message);
    return false;
  }
  AddMillPathToStage(r.Path);
  if (r.TooManyLevels) ShowDrawError(0x3207D0, "ステップ回数が多すぎます。");
  CamJob().ToolX = ax;
  CamJob().ToolY = ay;
  return !r.TooManyLevels;
}

}  // namespace

bool GenerateMillContourPath(const std::vector<tgCont>& path, double ax, double ay, double sx,
                             double sy, bool fullCircle, bool toLeft) {
  return ContourPath(path, ax, ay, sx, sy, fullCircle, false, toLeft);
}

bool GenerateMillContourCompPath(const std::vector<tgCont>& path, double ax, double ay, double sx,
                                 double sy, bool fullCircle, bool toLeft) {
  return ContourPath(path, ax, ay, sx, sy, fullCircle, true, toLeft);
}


namespace {

// The passes of an open contour, shared by the plain tool-centre path and
// the compensated one (`comp`: the contour itself, G41/G42 with the D word
// on the way in, G40 on the way out).
// The side of the travel does not shape an open chain's passes.
bool OpenContourPasses(const std::vector<tgCont>& path, double ax, double ay, double ex, double ey, bool comp) {
  ContourPathInput in = ContourPathInputOfJob(path, ax, ay, ax, ay, false, comp, true);
  in.Ex = ex, in.Ey = ey;
  in.RapidZ = MillCam().Info.RapidZ;
  in.InitZ = MillPostImage().InitZ();
  const ContourPathResult r = ComputeOpenContourPath(in);
  AddMillPathToStage(r.Path);
  if (r.TooManyLevels) ShowDrawError(0x3207D0, "ステップ回数が多すぎます。");
  CamJob().ToolX = ex;
  CamJob().ToolY = ey;
  return !r.TooManyLevels;
}

}  // namespace

bool GenerateMillOpenContourPath(const std::vector<tgCont>& path, double ax, double ay, double ex, double ey) {
  return OpenContourPasses(path, ax, ay, ex, ey, false);
}

bool GenerateMillOpenContourCompPath(const std::vector<tgCont>& path, double ax, double ay, double ex, double ey) {
  return OpenContourPasses(path, ax, ay, ex, ey, true);
}

}  // namespace qz
