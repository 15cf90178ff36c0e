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
#include "commands/contour/machining_side.h"
#include "commands/draw_steps.h"
#include "document/element_records.h"
#include "document/geometry.h"
#include "kernel/geometry.h"
#include "platform/text_cp932.h"

namespace qz {

namespace {

constexpr int kPen = 12;

double Radius() { return MillCam().ToolDiameter / 2; }

double Direction(double fx, double fy, double tx, double ty) {
  double a = std::atan2(ty - fy, tx - fx);
  if (a < 0) a += kTwoPi;
  return a;
}

// The angles of a lead arc about P1 from `from` to `to` in the counter-
// clockwise sense (a1 the end from which the arc runs counter-clockwise).
void LeadArcAngles(double p1x, double p1y, double ax, double ay, double bx, double by, double& a1,
                   double& a2) {
  a1 = Direction(p1x, p1y, ax, ay);
  a2 = Direction(p1x, p1y, bx, by);
  if (std::fabs(a1) < 5e-8) a1 = 0;
  if (std::fabs(a2) < 5e-8) a2 = kTwoPi;
  if (a1 > a2) a1 -= kTwoPi;
  if (std::fabs(a2 - a1) > kPi) a2 -= kTwoPi;
  NormalizeArcAngles(a1, a2);
}

// Unit tangents of an entry's travel at its start and at its end.
void EntryTangents(const tgCont& e, double& sx, double& sy, double& ex, double& ey) {
  if (e.Kind == 1) {
    UnitVector(e.G[0], e.G[1], e.G[2], e.G[3], sx, sy);
    ex = sx;
    ey = sy;
  } else if (e.Kind == 3) {
    sx = -std::sin(e.G[3]), sy = std::cos(e.G[3]);
    ex = -std::sin(e.G[4]), ey = std::cos(e.G[4]);
  } else {
    sx = std::sin(e.G[4]), sy = -std::cos(e.G[4]);
    ex = std::sin(e.G[3]), ey = -std::cos(e.G[3]);
  }
}

// The lead arcs of a closed pass from A to its start S and back: each
// touches the path at S (the arc in along the path's first tangent T, the
// arc out along its last tangent U), its centre on the free side at its
// radius from S, and spans 30 degrees, turning towards the tool's side.
// The arcs run in from Q and out to Q2; the lines join them to A.
struct LeadArcs {
  LeadArcs(double sx, double sy, double tx, double ty, double ux, double uy, bool toLeft, double lrIn,
           double lrOut)
      : sx(sx), sy(sy), toLeft(toLeft), lr(lrIn), lr2(lrOut) {
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    // The normal towards the free side.
    const double nx = toLeft ? -ty : ty, ny = toLeft ? tx : -tx;
    const double mx = toLeft ? -uy : uy, my = toLeft ? ux : -ux;
    p1x = sx + lr * nx, p1y = sy + lr * ny;
    p2x = sx + lr2 * mx, p2y = sy + lr2 * my;
    qx = p1x + lr * (-nx * c30 - tx * s30);
    qy = p1y + lr * (-ny * c30 - ty * s30);
    q2x = p2x + lr2 * (-mx * c30 + ux * s30);
    q2y = p2y + lr2 * (-my * c30 + uy * s30);
  }
  double sx, sy;
  bool toLeft;
  double lr, lr2;
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0, qx = 0, qy = 0, q2x = 0, q2y = 0;
};

// The closed tool-centre path as a polygon (arcs as chords within a
// micrometre), for telling its sides apart.
struct PathSides {
  explicit PathSides(const std::vector<tgCont>& entries) {
    // An arc kept a whole turn apart with nothing between its ends (a
    // split's empty rest) is not cut, so it bounds nothing.
    for (const tgCont& e : entries) {
      if (e.Kind == 2 || e.Kind == 3) {
        double extent = std::fmod(e.G[4] - e.G[3], kTwoPi);
        if (extent < 0) extent += kTwoPi;
        if (extent < 1e-6 || extent > kTwoPi - 1e-6) continue;
      }
      path.push_back(e);
    }
    for (const tgCont& e : path) {
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      ContourElementEnds(e, x1, y1, x2, y2);
      if (e.Kind == 1) {
        pts.push_back({x1, y1});
        continue;
      }
      if (e.Kind != 2 && e.Kind != 3) continue;
      double sweep = std::fmod(e.G[4] - e.G[3], kTwoPi);
      if (sweep <= 0) sweep += kTwoPi;
      const double r = e.G[2];
      const double step = r > 0.001 ? 2 * std::acos(1 - 0.001 / r) : kPi / 4;
      const int n = std::clamp(static_cast<int>(std::ceil(sweep / step)), 1, 4000);
      for (int i = 0; i < n; ++i) {
        const double t = e.Kind == 3 ? e.G[3] + sweep * i / n : e.G[4] - sweep * i / n;
        pts.push_back({e.G[0] + r * std::cos(t), e.G[1] + r * std::sin(t)});
      }
    }
    double a = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const auto& p = pts[i];
      const auto& q = pts[(i + 1) % pts.size()];
      a += p[0] * q[1] - q[0] * p[1];
    }
    ccw = a > 0;
  }
  double Distance(double x, double y) const {
    double d = 1e300;
    for (const tgCont& e : path)
      if (e.Kind == 1 || e.Kind == 2 || e.Kind == 3)
        d = std::min(d, e.Kind == 1 ? PointSegmentDistance(e.G[0], e.G[1], e.G[2], e.G[3], x, y)
                                    : ArcDistance(e.G[0], e.G[1], e.G[2], e.G[3], e.G[4], x, y));
    return d;
  }
  bool Inside(double x, double y) const {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto& a = pts[i];
      const auto& b = pts[j];
      if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
  }
  std::vector<tgCont> path;
  std::vector<std::array<double, 2>> pts;
  bool ccw = true;
};

// A lead move of the tool centre: a line, or an arc about (cx, cy) of
// radius r from angle a0 through the signed sweep.
struct LeadMove {
  bool arc = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, cx = 0, cy = 0, r = 0, a0 = 0, sweep = 0;
  double Length() const { return arc ? std::fabs(sweep) * r : PointDistance(x0, y0, x1, y1); }
  void At(double t, double& x, double& y) const {
    if (arc) {
      x = cx + r * std::cos(a0 + sweep * t);
      y = cy + r * std::sin(a0 + sweep * t);
    } else {
      x = x0 + (x1 - x0) * t;
      y = y0 + (y1 - y0) * t;
    }
  }
};

LeadMove StraightMove(double x0, double y0, double x1, double y1) {
  LeadMove m;
  m.x0 = x0, m.y0 = y0, m.x1 = x1, m.y1 = y1;
  return m;
}

LeadMove ArcMove(double cx, double cy, double r, double fx, double fy, double tx, double ty, bool ccw) {
  LeadMove m;
  m.arc = true;
  m.cx = cx, m.cy = cy, m.r = r;
  m.a0 = std::atan2(fy - cy, fx - cx);
  double s = std::atan2(ty - cy, tx - cx) - m.a0;
  if (ccw) {
    while (s < 0) s += kTwoPi;
  } else {
    while (s > 0) s -= kTwoPi;
  }
  m.sweep = s;
  return m;
}

// A path point nearer than this counts as on the path.
constexpr double kLeadTolerance = 0.001;

// Whether the tool centre stays on the free side of the tool-centre path
// (or on it) all along the move. It walks the move in steps no longer than
// its distance from the path: no step can cross the path unseen.
bool LeadMoveClear(const PathSides& sides, bool freeLeft, const LeadMove& m) {
  const double length = m.Length();
  double t = 0;
  for (int guard = 0; guard < 200000; ++guard) {
    double x = 0, y = 0;
    m.At(t, x, y);
    const double d = sides.Distance(x, y);
    if (d >= kLeadTolerance && (sides.Inside(x, y) == sides.ccw) != freeLeft) return false;
    if (t >= 1) return true;
    const double step = std::max(d, kLeadTolerance / 2);
    t = length > 0 ? std::min(1.0, t + step / length) : 1.0;
  }
  return false;
}

// The lead arcs of a closed pass that keep the tool centre clear of the
// part: `path` is the tool-centre path from S back to S (the tool on the
// `toLeft` side of its travel, the part on the other), `lr0` the radius
// wanted. A radius is halved until its arc and its line to A stay clear;
// where none above `minRadius` does, it is 0: that lead is straight. The
// tangents come from `programmed`, the path the program writes (the
// contour itself when compensated); `toolOffset` is the distance from the
// programmed lead to the tool centre (compensated, the tool runs inside
// the arc, nearer its centre by the tool radius).
LeadArcs FitLeadArcs(const std::vector<tgCont>& programmed, const std::vector<tgCont>& path, double ax, double ay,
                     double sx, double sy, bool toLeft, bool wantIn, bool wantOut, double lr0, double minRadius,
                     double toolOffset) {
  double tx = 1, ty = 0, ux = 1, uy = 0, u1 = 0, u2 = 0;
  if (!programmed.empty()) {
    EntryTangents(programmed.front(), tx, ty, u1, u2);
    EntryTangents(programmed.back(), u1, u2, ux, uy);
  }
  const PathSides sides(path);
  const bool canCheck = sides.pts.size() >= 3;
  auto fits = [&](bool in, double lr) {
    const LeadArcs l(sx, sy, tx, ty, ux, uy, toLeft, lr, lr);
    const double cx = in ? l.p1x : l.p2x, cy = in ? l.p1y : l.p2y;
    const double k = (lr - toolOffset) / lr;  // the tool centre's arc about the same centre
    const double qx = cx + k * ((in ? l.qx : l.q2x) - cx), qy = cy + k * ((in ? l.qy : l.q2y) - cy);
    const double ex = cx + k * (sx - cx), ey = cy + k * (sy - cy);
    if (!canCheck) return false;
    const LeadMove arc = in ? ArcMove(cx, cy, lr - toolOffset, qx, qy, ex, ey, toLeft)
                            : ArcMove(cx, cy, lr - toolOffset, ex, ey, qx, qy, toLeft);
    return LeadMoveClear(sides, toLeft, arc) && LeadMoveClear(sides, toLeft, StraightMove(ax, ay, qx, qy));
  };
  auto fit = [&](bool in) {
    double lr = lr0;
    for (int halvings = 0; halvings < 12 && lr > minRadius; ++halvings, lr /= 2)
      if (fits(in, lr)) return lr;
    return 0.0;
  };
  return LeadArcs(sx, sy, tx, ty, ux, uy, toLeft, wantIn ? fit(true) : 0.0, wantOut ? fit(false) : 0.0);
}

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

MillCamState& MillCam() { return CamRunValue<MillCamState, struct MillCamTag>(); }

double SignedArcRadius(double r, double start, double end) { return std::fabs(end - start) > kPi ? -r : r; }

MillToolWords MillToolWordsOfJob() {
  const MillCamState& cam = MillCam();
  MillToolWords t;
  t.ToolIndex = cam.ToolIndex;
  t.Material = cam.Material;
  t.T = cam.Info.T;
  t.RapidZ = cam.Info.RapidZ;
  t.ZFeed = cam.Info.ZFeed;
  t.Peck = cam.Info.ZStep;
  const MillPost& post = MillPostImage();
  if (cam.ToolIndex >= 0 && cam.ToolIndex < MillPost::kToolCount && HoleCycleCode(post, cam.ToolIndex) == 84)
    t.TapFeed = post.Speed(cam.ToolIndex, cam.Material) * TapPitch(post, cam.ToolIndex);
  return t;
}

void AddMillPathToStage(const ToolPath& path) {
  if (CamJob().Stages.empty()) return;
  tgCamStge& stage = CamJob().Stages.back();
  const std::vector<std::string> lines = MillPathLines(path, MillPostImage(), MillToolWordsOfJob(), NcSettingsOfJob());
  stage.Lines.insert(stage.Lines.end(), lines.begin(), lines.end());
  const std::vector<tgClData> segments = ToolPathSegments(path);
  stage.Segments.insert(stage.Segments.end(), segments.begin(), segments.end());
}

ToolMove& AddMillMove(ToolPath& path, ToolMoveKind kind, double fx, double fy, double x, double y, bool show) {
  ToolMove m;
  m.Kind = kind;
  m.FromX = fx, m.FromY = fy, m.X = x, m.Y = y;
  m.Show = show;
  m.Feed = ToolFeedWord::kNone;
  path.Moves.push_back(m);
  return path.Moves.back();
}

void AddToolCircle(ToolPath& path, double x, double y) {
  ToolMove& m = AddMillMove(path, ToolMoveKind::kMark, x, y, x, y, true);
  m.Written = false;
  m.R = path.ToolRadius;
  m.A1 = kTwoPi;
}

void AddMillOpening(ToolPath& path, double fromX, double fromY, double ax, double ay, bool rapidZ) {
  AddMillMove(path, ToolMoveKind::kOpening, fromX, fromY, ax, ay, true).Axes = rapidZ ? kAxesXY | kAxisZ : kAxesXY;
}

void AddMillLevel(ToolPath& path, double x, double y, double z) {
  AddMillMove(path, ToolMoveKind::kLevel, x, y, x, y, false).Z = z;
  ToolMove& down = AddMillMove(path, ToolMoveKind::kPlunge, x, y, x, y, false);
  down.Axes = kAxisZ;
  down.Z = z;
  down.Code = ToolCodeWord::kAlways;
}

void AddMillClosing(ToolPath& path, double x, double y) { AddMillMove(path, ToolMoveKind::kClosing, x, y, x, y, false); }

bool LastDepthPass(double z, double endZ) { return z <= endZ || std::fabs(z - endZ) < 0.00005; }

bool RunsBackwards(const std::vector<tgCont>& chain, double sx, double sy, double ex, double ey) {
  double c0x = 0, c0y = 0, u = 0;
  ContourElementEnds(chain.front(), c0x, c0y, u, u);
  return PointDistance(sx, sy, c0x, c0y) > PointDistance(ex, ey, c0x, c0y);
}

void ContourElementEnds(const tgCont& e, double& x1, double& y1, double& x2, double& y2) {
  if (e.Kind == 1) {
    x1 = e.G[0];
    y1 = e.G[1];
    x2 = e.G[2];
    y2 = e.G[3];
    return;
  }
  if (e.Kind != 2 && e.Kind != 3) return;
  const double sx = e.G[0] + e.G[2] * std::cos(e.G[3]), sy = e.G[1] + e.G[2] * std::sin(e.G[3]);
  const double ex = e.G[0] + e.G[2] * std::cos(e.G[4]), ey = e.G[1] + e.G[2] * std::sin(e.G[4]);
  if (e.Kind == 2) {
    x1 = ex;
    y1 = ey;
    x2 = sx;
    y2 = sy;
  } else {
    x1 = sx;
    y1 = sy;
    x2 = ex;
    y2 = ey;
  }
}


namespace {

// The moves of a closed contour's path, with what decides their words.
struct ContourBuilder {
  const ContourPathInput& in;
  ToolPath& path;
  std::string Word(double v, double origin) const { return FormatNcNumber(v - origin, in.Format); }
  // Whether (x, y), written with the program's digits, is the current
  // point: a block there would move nothing.
  bool WrittenAt(double x, double y, double cx, double cy) const {
    return Word(x, in.OriginX) == Word(cx, in.OriginX) && Word(y, in.OriginY) == Word(cy, in.OriginY);
  }
  ToolMove& Add(ToolMoveKind kind, double fx, double fy, double x, double y, bool show) {
    return AddMillMove(path, kind, fx, fy, x, y, show);
  }
  void ToolCircle(double x, double y) { AddToolCircle(path, x, y); }
  // One entry of the path; false for kinds that make nothing. A line
  // whose end, written, is the current point makes no move.
  bool Entry(const tgCont& e, double& cx, double& cy, bool display, ToolFeedWord feed = ToolFeedWord::kNone) {
    if (e.Kind == 1) {
      if (WrittenAt(e.G[2], e.G[3], cx, cy)) {
        cx = e.G[2];
        cy = e.G[3];
        return true;
      }
      ToolMove& m = Add(ToolMoveKind::kFeed, e.G[0], e.G[1], e.G[2], e.G[3], display);
      m.Sweep = true;
      m.Feed = feed;
      cx = e.G[2];
      cy = e.G[3];
      return true;
    }
    if (e.Kind != 2 && e.Kind != 3) return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ContourElementEnds(e, x1, y1, x2, y2);
    // An arc shorter than the program's last digit (the offset rounds a
    // joint of two nearly straight neighbours with one) would be written
    // with its end equal to its start, which a control cuts as a whole
    // circle. The angles may be kept in different turns (-1.73 and 4.55
    // for one direction): the arc's extent is taken round the circle, and
    // one a millionth of a radian short of a whole turn is a split's empty
    // rest.
    double extent = std::fmod(e.G[4] - e.G[3], kTwoPi);
    if (extent < 0) extent += kTwoPi;
    const bool short_arc = extent < 3.0 || extent > kTwoPi - 1e-6;
    if (short_arc && WrittenAt(x2, y2, cx, cy)) {
      cx = x2;
      cy = y2;
      return true;
    }
    ToolMove& m = Add(ToolMoveKind::kArc, cx, cy, x2, y2, display);
    m.Cx = e.G[0], m.Cy = e.G[1], m.R = e.G[2];
    m.Ccw = e.Kind == 3;
    m.HasAngles = true;
    m.A0 = e.G[3], m.A1 = e.G[4];
    m.Sweep = true;
    m.Feed = feed;
    cx = x2;
    cy = y2;
    return true;
  }
  // A lead arc about (px, py) of radius r from (fx, fy) to (tx, ty).
  void LeadArc(double px, double py, double r, double fx, double fy, double tx, double ty, bool show) {
    ToolMove& m = Add(ToolMoveKind::kArc, fx, fy, tx, ty, show);
    m.Cx = px, m.Cy = py, m.R = r;
    m.Ccw = in.ToLeft;
    m.Code = ToolCodeWord::kAlways;
    m.HasAngles = true;
    if (in.ToLeft)
      LeadArcAngles(px, py, fx, fy, tx, ty, m.A0, m.A1);
    else
      LeadArcAngles(px, py, tx, ty, fx, fy, m.A0, m.A1);
  }
};

}  // namespace

namespace {

// The leads of a closed contour's passes, and whether the tool comes down
// at A and runs its straight leads clear of the part.
struct ContourLeads {
  std::vector<tgCont> programmed, centrePath;
  LeadArcs lead;
  bool clear = true;
};

// Whether the tool comes down at A and runs the straight leads (where
// `lead` has no arc) clear of the part: its centre stays on the free side
// of `centrePath` all along. `programmed` is the path the program writes
// (the contour itself when compensated, its tool centre `shift` to the
// free side), from S round to S.
bool LeadsClear(const std::vector<tgCont>& programmed, const std::vector<tgCont>& centrePath, const LeadArcs& lead,
                double ax, double ay, double sx, double sy, bool toLeft, double shift) {
  const PathSides sides(centrePath);
  if (sides.pts.size() < 3) return true;  // nothing to tell the sides by
  double tx = 1, ty = 0, ux = 1, uy = 0, u1 = 0, u2 = 0;
  if (!programmed.empty()) {
    EntryTangents(programmed.front(), tx, ty, u1, u2);
    EntryTangents(programmed.back(), u1, u2, ux, uy);
  }
  // The tool centre where the programmed path begins and ends at S.
  const double inX = sx + shift * (toLeft ? -ty : ty), inY = sy + shift * (toLeft ? tx : -tx);
  const double outX = sx + shift * (toLeft ? -uy : uy), outY = sy + shift * (toLeft ? ux : -ux);
  return LeadMoveClear(sides, toLeft, StraightMove(ax, ay, ax, ay)) &&
         (lead.lr > 0 || LeadMoveClear(sides, toLeft, StraightMove(ax, ay, inX, inY))) &&
         (lead.lr2 > 0 || LeadMoveClear(sides, toLeft, StraightMove(outX, outY, ax, ay)));
}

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
      if (first) build.ToolCircle(lead.q2x, lead.q2y);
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
    // Plunged at the chain's first point already: the move there would
    // move nothing, and the cutting feed goes on the first block that does.
    if (comp || !build.WrittenAt(c0x, c0y, ax, ay)) {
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
    const bool exitMoves = comp || !build.WrittenAt(ex, ey, cx, cy);
    if (first) build.ToolCircle(ex, ey);
    if (exitMoves) {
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
                                       bool fullCircle, bool comp) {
  const MillCamState& cam = MillCam();
  ContourPathInput in;
  in.Path = path;
  in.Ax = ax, in.Ay = ay, in.Sx = sx, in.Sy = sy;
  in.FullCircle = fullCircle;
  in.Comp = comp;
  in.ToLeft = CamToLeft;
  in.G41 = cam.G41;
  in.Approach = cam.Approach;
  in.CircleX = cam.CircleX, in.CircleY = cam.CircleY, in.CircleR = cam.CircleR, in.CircleDrawnR = cam.CircleDrawnR;
  in.ToolRadius = Radius();
  in.StartZ = cam.Info.StartZ, in.ZStep = cam.Info.ZStep, in.EndZ = cam.Info.EndZ;
  in.ToolX = CamJob().ToolX, in.ToolY = CamJob().ToolY;
  in.Format = CamJob().Format;
  in.OriginX = CamJob().OriginX, in.OriginY = CamJob().OriginY;
  return in;
}

namespace {

bool ContourPath(TMDIChild& w, const std::vector<tgCont>& path, double ax, double ay, double sx, double sy,
                 bool fullCircle, bool comp) {
  const ContourPathResult r = ComputeContourPath(ContourPathInputOfJob(path, ax, ay, sx, sy, fullCircle, comp));
  if (r.MessageId != 0) {
    DropCamStage(w);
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

bool GenerateMillContourPath(TMDIChild& w, const std::vector<tgCont>& path, double ax, double ay, double sx,
                             double sy, bool fullCircle) {
  return ContourPath(w, path, ax, ay, sx, sy, fullCircle, false);
}

bool GenerateMillContourCompPath(TMDIChild& w, const std::vector<tgCont>& path, double ax, double ay, double sx,
                                 double sy, bool fullCircle) {
  return ContourPath(w, path, ax, ay, sx, sy, fullCircle, true);
}

void ReverseContour(std::vector<tgCont>& path) {
  std::reverse(path.begin(), path.end());
  for (tgCont& e : path) {
    if (e.Kind == 1) {
      std::swap(e.G[0], e.G[2]);
      std::swap(e.G[1], e.G[3]);
    } else if (e.Kind == 2 || e.Kind == 3) {
      e.Kind = 5 - e.Kind;
    }
  }
}

namespace {

// The passes of an open contour, shared by the plain tool-centre path and
// the compensated one (`comp`: the contour itself, G41/G42 with the D word
// on the way in, G40 on the way out).
bool OpenContourPasses(TMDIChild&, const std::vector<tgCont>& path, double ax, double ay, double ex, double ey,
                       bool comp) {
  ContourPathInput in = ContourPathInputOfJob(path, ax, ay, ax, ay, false, comp);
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

bool GenerateMillOpenContourPath(TMDIChild& w, const std::vector<tgCont>& path, double ax, double ay, double ex,
                                 double ey) {
  return OpenContourPasses(w, path, ax, ay, ex, ey, false);
}

void SplitContourAtPoint(std::vector<tgCont>& path, double px, double py) {
  if (path.empty()) return;
  tgCont copy = path[0];
  tgCont& first = path[0];
  if (first.Kind == 1) {
    double fx = 0, fy = 0;
    PerpendicularFoot(first.G[0], first.G[1], first.G[2], first.G[3], px, py, fx, fy);
    first.G[0] = fx;
    first.G[1] = fy;
    copy.G[2] = fx;
    copy.G[3] = fy;
  } else if (first.Kind == 2 || first.Kind == 3) {
    double t = 0;
    if (PointDistance(px, py, first.G[0], first.G[1]) < 0.00005) {
      t = first.G[3] + std::fabs(first.G[4] - first.G[3]) / 2;
    } else {
      t = Direction(first.G[0], first.G[1], px, py);
      if (t > first.G[4]) t -= kTwoPi;
    }
    if (first.Kind == 2) {
      first.G[4] = t;
      copy.G[3] = t;
    } else {
      first.G[3] = t;
      copy.G[4] = t;
    }
  }
  path.push_back(copy);
}

bool ApproachPointFits(const tgDrawBase& e, double x, double y) {
  if (e.Kind == EK_LINE) {
    const LineBody& l = e.Line;
    const double dx = l.X2 - l.X1, dy = l.Y2 - l.Y1;
    const double len2 = dx * dx + dy * dy;
    if (len2 < 0.00005) return true;
    const double t = ((x - l.X1) * dx + (y - l.Y1) * dy) / len2;
    return t > 0 && t < 1;
  }
  if (e.Kind == EK_CIRCLE)
    return std::fabs(PointDistance(x, y, e.Arc.Cx, e.Arc.Cy) - e.Arc.R) > 0.00005;
  if (e.Kind == EK_ARC) {
    if (PointDistance(x, y, e.Arc.Cx, e.Arc.Cy) < 0.00005) return true;
    return AngleInArcInterior(e.Arc.Cx, e.Arc.Cy, e.Arc.StartAngle, e.Arc.EndAngle, x, y);
  }
  return false;
}

namespace {

kernel::Contour ToContour(const std::vector<tgCont>& path) {
  kernel::Contour c;
  for (const tgCont& e : path) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (e.Kind != 1 && e.Kind != 2 && e.Kind != 3) continue;
    ContourElementEnds(e, x1, y1, x2, y2);
    double bulge = 0;
    if (e.Kind != 1) {
      // The sweep within (0, one turn].
      double sweep = std::fmod(e.G[4] - e.G[3], kTwoPi);
      if (sweep <= 0) sweep += kTwoPi;
      bulge = std::tan(sweep / 4) * (e.Kind == 2 ? -1 : 1);
    }
    c.push_back({x1, y1, bulge});
  }
  return c;
}

std::vector<tgCont> FromContour(const kernel::Contour& c) {
  std::vector<tgCont> out;
  const std::size_t n = c.size();
  for (std::size_t i = 0; i < n; ++i) {
    const kernel::ContourVertex& a = c[i];
    const kernel::ContourVertex& b = c[(i + 1) % n];
    tgCont e;
    if (std::fabs(a.bulge) < 1e-12) {
      e.Kind = 1;
      e.G[0] = a.x;
      e.G[1] = a.y;
      e.G[2] = b.x;
      e.G[3] = b.y;
      if (PointDistance(a.x, a.y, b.x, b.y) < 1e-9) continue;
    } else {
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double k = (1 - a.bulge * a.bulge) / (4 * a.bulge);
      const double ccx = (a.x + b.x) / 2 - dy * k, ccy = (a.y + b.y) / 2 + dx * k;
      const double radius = PointDistance(ccx, ccy, a.x, a.y);
      const double sweep = std::fabs(4 * std::atan(a.bulge));
      const bool ccw = a.bulge > 0;
      // Stored counter-clockwise from start to end angle.
      double s = Direction(ccx, ccy, ccw ? a.x : b.x, ccw ? a.y : b.y);
      double en = s + sweep;
      NormalizeArcAngles(s, en);
      e.Kind = ccw ? 3 : 2;
      e.G[0] = ccx;
      e.G[1] = ccy;
      e.G[2] = radius;
      e.G[3] = s;
      e.G[4] = en;
    }
    out.push_back(e);
  }
  return out;
}

kernel::Contour Reversed(const kernel::Contour& c) {
  kernel::Contour r;
  const std::size_t n = c.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t from = (n - k) % n;
    const std::size_t seg = (2 * n - k - 1) % n;  // the segment that ends at vertex `from`
    r.push_back({c[from].x, c[from].y, -c[seg].bulge});
  }
  return r;
}

// Nearest point of an entry to (px, py), and its distance.
double EntryDistance(const tgCont& e, double px, double py) {
  if (e.Kind == 1) return PointSegmentDistance(e.G[0], e.G[1], e.G[2], e.G[3], px, py);
  return ArcDistance(e.G[0], e.G[1], e.G[2], e.G[3], e.G[4], px, py);
}

void NearestOnEntry(const tgCont& e, double x, double y, double& px, double& py) {
  if (e.Kind == 1) {
    const double dx = e.G[2] - e.G[0], dy = e.G[3] - e.G[1];
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - e.G[0]) * dx + (y - e.G[1]) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    px = e.G[0] + t * dx;
    py = e.G[1] + t * dy;
    return;
  }
  if (AngleInArc(e.G[0], e.G[1], e.G[3], e.G[4], x, y)) {
    double ux = 0, uy = 0;
    UnitVector(e.G[0], e.G[1], x, y, ux, uy);
    px = e.G[0] + e.G[2] * ux;
    py = e.G[1] + e.G[2] * uy;
    return;
  }
  const double ax = e.G[0] + e.G[2] * std::cos(e.G[3]), ay = e.G[1] + e.G[2] * std::sin(e.G[3]);
  const double bx = e.G[0] + e.G[2] * std::cos(e.G[4]), by = e.G[1] + e.G[2] * std::sin(e.G[4]);
  const bool a = PointDistance(x, y, ax, ay) <= PointDistance(x, y, bx, by);
  px = a ? ax : bx;
  py = a ? ay : by;
}

}  // namespace

bool OffsetClosedContour(std::vector<tgCont>& path, double d, bool toLeft, int* status) {
  const kernel::Contour c = ToContour(path);
  if (c.size() < 1 || d <= 0) return false;
  const double area = kernel::ContourArea(c);
  if (area == 0) return false;
  const bool ccw = area > 0;
  const bool inside = ccw == toLeft;
  kernel::Region region;
  region.outer = c;
  kernel::RegionsResult result = kernel::OffsetRegion(region, inside ? -d : d, true);
  // The contour's pieces meet within the contour search's joining
  // distance, not the kernel's: where the tool fits a part of the region
  // only just (the corners of a keyhole's neck on its head's circle), a
  // gap of a nanometre between a piece's end and the next one's start
  // loses that part. Where nothing comes out, the offset is made again
  // with the kernel's pocket tolerance (1e-5), which takes such gaps.
  for (const double tolerance : {1e-7, 1e-5}) {
    if (result.status == kernel::GeometryStatus::kOk && !result.regions.empty()) break;
    if (result.status != kernel::GeometryStatus::kOk && result.status != kernel::GeometryStatus::kFailed) break;
    result = kernel::OffsetRegion(region, inside ? -d : d, true, kernel::GeometryTolerance{tolerance});
  }
  if (status) *status = static_cast<int>(result.status);
  if (result.status != kernel::GeometryStatus::kOk || result.regions.empty()) return false;
  // The offset of the chain's first point.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, tx = 0, ty = 0;
  const tgCont& e0 = path[0];
  ContourElementEnds(e0, x1, y1, x2, y2);
  if (e0.Kind == 1) {
    UnitVector(x1, y1, x2, y2, tx, ty);
  } else {
    const double a = e0.Kind == 3 ? e0.G[3] : e0.G[4];
    tx = e0.Kind == 3 ? -std::sin(a) : std::sin(a);
    ty = e0.Kind == 3 ? std::cos(a) : -std::cos(a);
  }
  const double sx = x1 + (toLeft ? -ty : ty) * d, sy = y1 + (toLeft ? tx : -tx) * d;
  // The loop of the result that passes nearest that point.
  std::vector<tgCont> best;
  double bestDistance = 1e300;
  std::size_t bestEntry = 0;
  for (const kernel::Region& r : result.regions) {
    std::vector<const kernel::Contour*> loops{&r.outer};
    for (const kernel::Contour& island : r.islands) loops.push_back(&island);
    for (const kernel::Contour* loop : loops) {
      // Outer loops come counter-clockwise, islands clockwise; run the
      // loop the way the chain runs.
      const bool loopCcw = kernel::ContourArea(*loop) > 0;
      const std::vector<tgCont> entries = FromContour(loopCcw == ccw ? *loop : Reversed(*loop));
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const double dist = EntryDistance(entries[i], sx, sy);
        if (dist < bestDistance) {
          bestDistance = dist;
          best = entries;
          bestEntry = i;
        }
      }
    }
  }
  if (best.empty()) return false;
  std::vector<tgCont> rotated(best.begin() + static_cast<std::ptrdiff_t>(bestEntry), best.end());
  rotated.insert(rotated.end(), best.begin(), best.begin() + static_cast<std::ptrdiff_t>(bestEntry));
  // Split at the point of that entry nearest the offset start (where a
  // corner was trimmed away, the start moves along to the path).
  double px = sx, py = sy;
  NearestOnEntry(rotated.front(), sx, sy, px, py);
  SplitContourAtPoint(rotated, px, py);
  // A split at an end of the entry leaves a piece of no length: drop it.
  std::erase_if(rotated, [](const tgCont& e) {
    if (e.Kind == 1) return PointDistance(e.G[0], e.G[1], e.G[2], e.G[3]) < 1e-9;
    return std::fabs(e.G[4] - e.G[3]) * e.G[2] < 1e-9;
  });
  if (rotated.empty()) return false;
  path = std::move(rotated);
  return true;
}

}  // namespace qz

namespace qz {

namespace {
// z at four decimals, halves away from zero.
double ZAt4Decimals(double v) { return std::round(v * 10000) / 10000; }
}  // namespace

bool GenerateMillOpenContourCompPath(TMDIChild& w, const std::vector<tgCont>& path, double ax, double ay,
                                     double ex, double ey) {
  return OpenContourPasses(w, path, ax, ay, ex, ey, true);
}

ContourPathResult ComputeLinePath(const ContourPathInput& in) {
  ContourPathResult result;
  ToolPath& out = result.Path;
  out.ToolRadius = in.ToolRadius;
  out.Pen = kPen;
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

bool GenerateMillLinePath(TMDIChild&, const std::vector<tgCont>& path, bool closed) {
  if (path.empty()) return true;
  ContourPathInput in = ContourPathInputOfJob(path, 0, 0, 0, 0, false, false);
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

namespace qz {

namespace {

// Each level of a Z-level stage: its tool-centre contour and its leads;
// false in `clear` where the tool would come down at A, or run a straight
// lead, into the part at some level.
struct ZLevelPlan {
  std::vector<std::vector<tgCont>> contours;
  std::vector<LeadArcs> leads;
  bool interfered = false, clear = true;
};

ZLevelPlan PlanZLevels(const ContourPathInput& in) {
  ZLevelPlan plan;
  const bool toLeft = in.ToLeft;
  const double ax = in.Ax, ay = in.Ay;
  for (const auto& [offset, levelZ] : in.Levels) {
    (void)levelZ;
    std::vector<tgCont> contour = in.Path;
    const bool moved =
        !(std::fabs(offset) > 0.00005) || OffsetClosedContour(contour, std::fabs(offset), (offset > 0) == toLeft);
    plan.contours.push_back(contour);
    if (!moved) {
      plan.interfered = true;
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
  out.Pen = kPen;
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

bool GenerateZLevelPath(TMDIChild&, std::vector<tgCont>& contour, const std::vector<tgHole>& levels, double ax,
                        double ay) {
  ContourPathInput in = ContourPathInputOfJob(contour, ax, ay, ax, ay, false, false);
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
  if (r.Interfered) ShowDrawError(0x3207C0, "工具が干渉します。");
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
  out.Pen = kPen;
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

bool GeneratePartialZLevelPath(TMDIChild&, std::vector<tgCont>& contour, const std::vector<tgHole>& levels,
                               double sx0, double sy0, double ex0, double ey0, bool reverse) {
  ContourPathInput in = ContourPathInputOfJob(contour, sx0, sy0, sx0, sy0, false, false);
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
