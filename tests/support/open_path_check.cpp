#include "support/open_path_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qz::testing {

namespace {

constexpr double kTurn = 6.283185307179586;

struct P {
  double x, y;
};

// Angle swept from the start to the end, signed by the direction; a whole
// turn when the ends meet.
double Sweep(const PathPiece& a) {
  const double s = std::atan2(a.Y1 - a.Cy, a.X1 - a.Cx), e = std::atan2(a.Y2 - a.Cy, a.X2 - a.Cx);
  double sweep = e - s;
  if (std::hypot(a.X2 - a.X1, a.Y2 - a.Y1) < 1e-9) return a.Ccw ? kTurn : -kTurn;
  if (a.Ccw) {
    while (sweep <= 0) sweep += kTurn;
  } else {
    while (sweep >= 0) sweep -= kTurn;
  }
  return sweep;
}

double Radius(const PathPiece& a) { return std::hypot(a.X1 - a.Cx, a.Y1 - a.Cy); }

double PointToPiece(const PathPiece& c, P p) {
  if (!c.Arc) {
    const double dx = c.X2 - c.X1, dy = c.Y2 - c.Y1, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - c.X1) * dx + (p.y - c.Y1) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - c.X1 - t * dx, p.y - c.Y1 - t * dy);
  }
  const double r = Radius(c), sweep = Sweep(c);
  const double s = std::atan2(c.Y1 - c.Cy, c.X1 - c.Cx);
  // The angle of p measured from the start in the arc's direction.
  double rel = std::atan2(p.y - c.Cy, p.x - c.Cx) - s;
  if (sweep < 0) rel = -rel;
  rel = std::fmod(rel, kTurn);
  if (rel < 0) rel += kTurn;
  if (rel <= std::fabs(sweep)) return std::fabs(std::hypot(p.x - c.Cx, p.y - c.Cy) - r);
  return std::min(std::hypot(p.x - c.X1, p.y - c.Y1), std::hypot(p.x - c.X2, p.y - c.Y2));
}

std::vector<P> Samples(const PathPiece& c, double step, double chord) {
  std::vector<P> out;
  if (!c.Arc) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(c.X2 - c.X1, c.Y2 - c.Y1) / step)));
    for (int i = 0; i <= n; ++i) out.push_back({c.X1 + (c.X2 - c.X1) * i / n, c.Y1 + (c.Y2 - c.Y1) * i / n});
    return out;
  }
  const double r = Radius(c), sweep = Sweep(c), s = std::atan2(c.Y1 - c.Cy, c.X1 - c.Cx);
  // Fine enough for both the step and a chord that strays at most `chord`.
  double da = r > 0 ? step / r : 1.0;
  if (r > chord) da = std::min(da, 2 * std::acos(1 - chord / r));
  const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / da)));
  for (int i = 0; i <= n; ++i) {
    const double a = s + sweep * i / n;
    out.push_back({c.Cx + r * std::cos(a), c.Cy + r * std::sin(a)});
  }
  out.front() = {c.X1, c.Y1};
  out.back() = {c.X2, c.Y2};
  return out;
}

double Orient(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Two segments cross or touch: each one's ends not both on one side of
// the other (a crossing through a sample point counts); segments in line
// with each other do not.
bool Cross(P a, P b, P c, P d) {
  const double eps = 1e-12;
  auto sign = [&](double o) { return o > eps ? 1 : (o < -eps ? -1 : 0); };
  const int o1 = sign(Orient(a, b, c)), o2 = sign(Orient(a, b, d)), o3 = sign(Orient(c, d, a)), o4 = sign(Orient(c, d, b));
  if (o1 == 0 && o2 == 0) return false;
  return o1 * o2 <= 0 && o3 * o4 <= 0;
}

}  // namespace

double ChainDistance(const std::vector<PathPiece>& chain, double x, double y) {
  double best = std::numeric_limits<double>::infinity();
  for (const PathPiece& c : chain) best = std::min(best, PointToPiece(c, {x, y}));
  return best;
}

OpenPathReport CheckOpenPath(const std::vector<PathPiece>& chain, const std::vector<PathPiece>& path, double step) {
  OpenPathReport report;
  report.Nearest = std::numeric_limits<double>::infinity();
  std::vector<P> polyline;
  for (const PathPiece& piece : path) {
    const std::vector<P> pts = Samples(piece, step, 1e-5);
    for (const P& p : pts) {
      const double d = ChainDistance(chain, p.x, p.y);
      ++report.Points;
      if (d < report.Nearest) {
        report.Nearest = d;
        char at[64];
        std::snprintf(at, sizeof at, "%.4f,%.4f", p.x, p.y);
        report.NearestAt = at;
      }
      report.Farthest = std::max(report.Farthest, d);
    }
    for (std::size_t i = polyline.empty() ? 0 : 1; i < pts.size(); ++i) polyline.push_back(pts[i]);
  }
  // Segments i and j > i + 1 of the path's polyline.
  for (std::size_t i = 0; i + 1 < polyline.size() && !report.Crosses; ++i) {
    const double x0 = std::min(polyline[i].x, polyline[i + 1].x), x1 = std::max(polyline[i].x, polyline[i + 1].x);
    const double y0 = std::min(polyline[i].y, polyline[i + 1].y), y1 = std::max(polyline[i].y, polyline[i + 1].y);
    for (std::size_t j = i + 2; j + 1 < polyline.size(); ++j) {
      const P& c = polyline[j];
      const P& d = polyline[j + 1];
      if (std::max(c.x, d.x) < x0 || std::min(c.x, d.x) > x1 || std::max(c.y, d.y) < y0 || std::min(c.y, d.y) > y1)
        continue;
      if (Cross(polyline[i], polyline[i + 1], c, d)) {
        report.Crosses = true;
        char at[64];
        std::snprintf(at, sizeof at, "%.4f,%.4f", c.x, c.y);
        report.CrossingAt = at;
        break;
      }
    }
  }
  if (!chain.empty() && !path.empty()) {
    const PathPiece& c = chain.front();
    const P start{path.front().X1, path.front().Y1};
    if (!c.Arc) {
      report.StartsLeft = Orient({c.X1, c.Y1}, {c.X2, c.Y2}, start) > 0;
    } else {
      const bool inside = std::hypot(start.x - c.Cx, start.y - c.Cy) < Radius(c);
      report.StartsLeft = inside == c.Ccw;
    }
  }
  if (report.Points == 0) report.Nearest = 0;
  return report;
}

}  // namespace qz::testing
