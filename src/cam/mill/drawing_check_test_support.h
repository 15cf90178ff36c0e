#pragma once
// The closed loops of a drawing as the residual check's region, found apart
// from the contour search and the pocket: lines and arcs joined end to end,
// circles, whole ellipses (as fine polygons); the loop of the largest area
// is the wall, the others are islands. A milled pocket is then checked
// against what the drawing holds, not against the region the milling chose.
// For tests and benchmarks only.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "support/residual_check.h"

namespace qz::testing_support {

struct DrawingLoops {
  CheckRegion region;
  int loops = 0;
  int loose = 0;  // lines and arcs on no closed loop, open ellipses and curves
};

namespace drawing_loops_detail {

struct Piece {
  double x0, y0, x1, y1, bulge;
};

inline double LoopArea(const CheckLoop& l) {
  double a = 0;
  for (std::size_t i = 0; i < l.size(); ++i) {
    const CheckVertex& p = l[i];
    const CheckVertex& q = l[(i + 1) % l.size()];
    a += p.x * q.y - q.x * p.y;
    // The segment between chord and arc.
    if (p.bulge != 0) {
      const double c = std::hypot(q.x - p.x, q.y - p.y), t = 4 * std::atan(p.bulge);
      const double r = c / (2 * std::sin(std::fabs(t) / 2));
      a += (t > 0 ? 1 : -1) * r * r * (std::fabs(t) - std::sin(std::fabs(t)));
    }
  }
  return std::fabs(a / 2);
}

}  // namespace drawing_loops_detail

inline DrawingLoops LoopsOfDrawing(const TMDIChild& w, double tolerance = 1e-4) {
  using drawing_loops_detail::Piece;
  constexpr double kTwoPi = 6.283185307179586;
  DrawingLoops out;
  std::vector<CheckLoop> loops;
  std::vector<Piece> pieces;
  for (int i = 0; i < w.ElementCount; ++i) {
    const tgDrawBase& e = w.Elements[static_cast<std::size_t>(i)];
    if (w.IsDeleted(i)) continue;
    if (e.Kind == EK_LINE) {
      pieces.push_back({e.Line.X1, e.Line.Y1, e.Line.X2, e.Line.Y2, 0});
    } else if (e.Kind == EK_ARC) {
      double sweep = std::fmod(e.Arc.EndAngle - e.Arc.StartAngle, kTwoPi);
      if (sweep <= 0) sweep += kTwoPi;
      const double cx = e.Arc.Cx, cy = e.Arc.Cy, r = e.Arc.R;
      pieces.push_back({cx + r * std::cos(e.Arc.StartAngle), cy + r * std::sin(e.Arc.StartAngle),
                        cx + r * std::cos(e.Arc.EndAngle), cy + r * std::sin(e.Arc.EndAngle), std::tan(sweep / 4)});
    } else if (e.Kind == EK_CIRCLE) {
      loops.push_back({{e.Arc.Cx + e.Arc.R, e.Arc.Cy, 1}, {e.Arc.Cx - e.Arc.R, e.Arc.Cy, 1}});
    } else if (e.Kind == EK_ELLIPSE) {
      const EllipseBody& el = e.Ellipse;
      if (std::fabs(std::fabs(el.EndParam - el.StartParam) - kTwoPi) > 1e-9 &&
          !(el.StartParam == 0 && el.EndParam == 0)) {
        ++out.loose;
        continue;
      }
      CheckLoop l;
      const double c = std::cos(el.Rotation), s = std::sin(el.Rotation);
      for (int k = 0; k < 720; ++k) {
        const double t = kTwoPi * k / 720, u = el.LengthX / 2 * std::cos(t), v = el.LengthY / 2 * std::sin(t);
        l.push_back({el.Cx + c * u - s * v, el.Cy + s * u + c * v, 0});
      }
      loops.push_back(l);
    } else if (e.Kind == EK_CURVE) {
      ++out.loose;
    }
  }
  // Lines and arcs joined end to end, each piece used once.
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t s = 0; s < pieces.size(); ++s) {
    if (used[s]) continue;
    used[s] = true;
    CheckLoop loop{{pieces[s].x0, pieces[s].y0, pieces[s].bulge}};
    std::size_t members = 1;
    double ex = pieces[s].x1, ey = pieces[s].y1;
    bool closed = false;
    for (;;) {
      if (std::hypot(ex - loop.front().x, ey - loop.front().y) <= tolerance) {
        closed = true;
        break;
      }
      bool next = false;
      for (std::size_t k = 0; k < pieces.size() && !next; ++k) {
        if (used[k]) continue;
        const Piece& p = pieces[k];
        if (std::hypot(p.x0 - ex, p.y0 - ey) <= tolerance) {
          loop.push_back({p.x0, p.y0, p.bulge});
          ex = p.x1, ey = p.y1;
        } else if (std::hypot(p.x1 - ex, p.y1 - ey) <= tolerance) {
          loop.push_back({p.x1, p.y1, -p.bulge});
          ex = p.x0, ey = p.y0;
        } else {
          continue;
        }
        used[k] = true;
        ++members;
        next = true;
      }
      if (!next) break;
    }
    if (closed) loops.push_back(loop);
    else out.loose += static_cast<int>(members);
  }
  out.loops = static_cast<int>(loops.size());
  if (loops.empty()) return out;
  const auto wall = std::max_element(loops.begin(), loops.end(), [](const CheckLoop& a, const CheckLoop& b) {
    return drawing_loops_detail::LoopArea(a) < drawing_loops_detail::LoopArea(b);
  });
  out.region.wall = *wall;
  for (auto it = loops.begin(); it != loops.end(); ++it)
    if (it != wall) out.region.islands.push_back(*it);
  return out;
}

/// The residual check of a pocket program against every closed loop of the
/// drawing; a drawing with loose pieces or no loop is an error of the report.
inline ResidualReport CheckPocketAgainstDrawing(const TMDIChild& w, const std::vector<std::string>& program,
                                                ResidualOptions options) {
  const DrawingLoops loops = LoopsOfDrawing(w);
  if (loops.loops == 0 || loops.loose > 0) {
    ResidualReport r;
    r.errors.push_back("the drawing has " + std::to_string(loops.loops) + " closed loops and " +
                       std::to_string(loops.loose) + " pieces on none");
    return r;
  }
  return CheckResidual(program, loops.region, options);
}

}  // namespace qz::testing_support
