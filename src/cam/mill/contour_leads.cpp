#include "cam/mill/contour_leads.h"

#include <algorithm>
#include <cmath>

#include "document/element_records.h"
#include "kernel/geometry.h"

namespace qz {

namespace {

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

}  // namespace


void LeadArcAngles(double p1x, double p1y, double ax, double ay, double bx, double by, double& a1,
                   double& a2) {
  a1 = DirectionAngle(p1x, p1y, ax, ay);
  a2 = DirectionAngle(p1x, p1y, bx, by);
  if (std::fabs(a1) < 5e-8) a1 = 0;
  if (std::fabs(a2) < 5e-8) a2 = kTwoPi;
  if (a1 > a2) a1 -= kTwoPi;
  if (std::fabs(a2 - a1) > kPi) a2 -= kTwoPi;
  NormalizeArcAngles(a1, a2);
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

}  // namespace qz
