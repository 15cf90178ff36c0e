#pragma once
// What the contour-family generators (closed and open contours, line
// milling, Z level) share: the lead arcs of a closed pass and their
// fitting against the part, the check of the plunge and the straight
// leads, and the moves of a contour pass. Only the milling generators
// include it.
#include <cmath>
#include <vector>

#include "cam/mill/mill_contour.h"
#include "cam/tool_path.h"
#include "document/geometry.h"

namespace qz {

/// The pen of a contour stage's display.
inline constexpr int kContourPen = 12;

// The angles of a lead arc about P1 from `from` to `to` in the counter-
// clockwise sense (a1 the end from which the arc runs counter-clockwise).
void LeadArcAngles(double p1x, double p1y, double ax, double ay, double bx, double by, double& a1, double& a2);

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
                     double toolOffset);

// Whether the tool comes down at A and runs the straight leads (where
// `lead` has no arc) clear of the part: its centre stays on the free side
// of `centrePath` all along. `programmed` is the path the program writes
// (the contour itself when compensated, its tool centre `shift` to the
// free side), from S round to S.
bool LeadsClear(const std::vector<tgCont>& programmed, const std::vector<tgCont>& centrePath, const LeadArcs& lead,
                double ax, double ay, double sx, double sy, bool toLeft, double shift);

// The moves of a closed contour's path, with what decides their words.
struct ContourBuilder {
  const ContourPathInput& in;
  ToolPath& path;
  ToolMove& Add(ToolMoveKind kind, double fx, double fy, double x, double y, bool show) {
    return AddMillMove(path, kind, fx, fy, x, y, show);
  }
  void ToolCircle(double x, double y) { AddToolCircle(path, x, y); }
  // One entry of the path; false for kinds that make nothing. Whether a
  // move prints as no move is the writer's to decide: every entry is a move.
  bool Entry(const tgCont& e, double& cx, double& cy, bool display, ToolFeedWord feed = ToolFeedWord::kNone) {
    if (e.Kind == 1) {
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

}  // namespace qz
