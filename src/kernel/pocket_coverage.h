// A plain raster check of what a pocket tool path cuts, written apart from
// the kernel: contours are turned into fine polygons here, distances and
// insides are computed on those, and the tool's discs are stamped on a grid.
// Header only, for tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/geometry.h"

namespace kernel::test {

struct Pt {
  double x, y;
};

/// The points of a contour's piece from a to b with the bulge, at most
/// `degrees` of arc apart (the end point left out).
inline void SampleBulgePiece(const ContourVertex& a, const ContourVertex& b, double degrees, std::vector<Pt>* out) {
  if (std::fabs(a.bulge) < 1e-12) {
    out->push_back({a.x, a.y});
    return;
  }
  const double sweep = 4 * std::atan(a.bulge);
  const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
  if (chord == 0) return;
  const double h = chord / 2 / std::tan(sweep / 2);
  const double cx = (a.x + b.x) / 2 - dy / chord * h, cy = (a.y + b.y) / 2 + dx / chord * h;
  const double r = std::hypot(a.x - cx, a.y - cy), a0 = std::atan2(a.y - cy, a.x - cx);
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * 180 / 3.14159265358979 / degrees)));
  for (int i = 0; i < n; ++i) {
    const double t = a0 + sweep * i / n;
    out->push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
}

/// A closed contour as a polygon (arcs in steps of at most half a degree).
inline std::vector<Pt> Polygon(const Contour& c) {
  std::vector<Pt> p;
  for (size_t i = 0; i < c.size(); ++i) SampleBulgePiece(c[i], c[(i + 1) % c.size()], 0.5, &p);
  return p;
}

/// An open chain (a cut's path) as points at most `step` apart.
inline void SampleChain(const Contour& c, double step, std::vector<Pt>* out) {
  std::vector<Pt> p;
  for (size_t i = 0; i + 1 < c.size(); ++i) SampleBulgePiece(c[i], c[i + 1], 0.25, &p);
  if (!c.empty()) p.push_back({c.back().x, c.back().y});
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const double len = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
    const int n = std::max(1, static_cast<int>(std::ceil(len / step)));
    for (int k = 0; k < n; ++k) out->push_back({p[i].x + (p[i + 1].x - p[i].x) * k / n, p[i].y + (p[i + 1].y - p[i].y) * k / n});
  }
  if (!p.empty()) out->push_back(p.back());
}

/// Every tool position at depth of a pocket's moves (cuts and feeds), at
/// most `step` apart.
inline std::vector<Pt> ToolPositions(const std::vector<PocketMove>& moves, double step) {
  std::vector<Pt> out;
  for (const PocketMove& m : moves) {
    if (m.kind == PocketMoveKind::kCut) SampleChain(m.path, step, &out);
    if (m.kind == PocketMoveKind::kFeed) SampleChain({{m.x0, m.y0, 0}, {m.x1, m.y1, 0}}, step, &out);
  }
  return out;
}

/// The region as polygons (its outer contour and its islands), their
/// pieces hashed into square cells for the look-ups.
struct PolyRegion {
  struct Seg {
    Pt a, b;
  };
  std::vector<Seg> segs;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, cell = 1;
  int nx = 1, ny = 1;
  std::vector<std::vector<int>> grid;

  explicit PolyRegion(const Region& r) {
    std::vector<std::vector<Pt>> rings{Polygon(r.outer)};
    for (const Contour& c : r.islands) rings.push_back(Polygon(c));
    for (const auto& p : rings)
      for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) segs.push_back({p[j], p[i]});
    for (const Seg& g : segs)
      for (const Pt& q : {g.a, g.b}) x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    // About two cells a side per piece's square root: 128 a side for the
    // finest polygons, a few for a plain polygon.
    const double cells = std::clamp(2 * std::sqrt(static_cast<double>(segs.size())), 4.0, 128.0);
    cell = std::max({x1 - x0, y1 - y0, 1e-9}) / cells;
    nx = static_cast<int>((x1 - x0) / cell) + 1;
    ny = static_cast<int>((y1 - y0) / cell) + 1;
    grid.resize(static_cast<size_t>(nx) * ny);
    for (size_t k = 0; k < segs.size(); ++k) {
      const Seg& g = segs[k];
      for (int j = Row(std::min(g.a.y, g.b.y)); j <= Row(std::max(g.a.y, g.b.y)); ++j)
        for (int i = Col(std::min(g.a.x, g.b.x)); i <= Col(std::max(g.a.x, g.b.x)); ++i)
          grid[static_cast<size_t>(j) * nx + i].push_back(static_cast<int>(k));
    }
  }
  int Col(double x) const { return std::clamp(static_cast<int>((x - x0) / cell), 0, nx - 1); }
  int Row(double y) const { return std::clamp(static_cast<int>((y - y0) / cell), 0, ny - 1); }

  /// Inside the outer polygon and outside every island (the parity of the
  /// pieces a ray to the right crosses, each counted in its crossing's cell).
  bool Inside(Pt q) const {
    if (q.x < x0 || q.x > x1 || q.y < y0 || q.y > y1) return false;
    bool in = false;
    const int j = Row(q.y);
    for (int i = Col(q.x); i < nx; ++i)
      for (int k : grid[static_cast<size_t>(j) * nx + i]) {
        const Seg& g = segs[static_cast<size_t>(k)];
        if ((g.a.y > q.y) == (g.b.y > q.y)) continue;
        const double xc = g.a.x + (q.y - g.a.y) * (g.b.x - g.a.x) / (g.b.y - g.a.y);
        if (xc > q.x && Col(xc) == i) in = !in;
      }
    return in;
  }
  /// Distance to the nearest boundary, or `cap` when that is nearer.
  double Distance(Pt q, double cap) const {
    double best = cap * cap;
    for (int j = Row(q.y - cap); j <= Row(q.y + cap); ++j)
      for (int i = Col(q.x - cap); i <= Col(q.x + cap); ++i)
        for (int k : grid[static_cast<size_t>(j) * nx + i]) {
          const Seg& g = segs[static_cast<size_t>(k)];
          const double ux = g.b.x - g.a.x, uy = g.b.y - g.a.y, l2 = ux * ux + uy * uy;
          const double t = std::clamp(l2 > 0 ? ((q.x - g.a.x) * ux + (q.y - g.a.y) * uy) / l2 : 0.0, 0.0, 1.0);
          const double ex = q.x - g.a.x - t * ux, ey = q.y - g.a.y - t * uy;
          best = std::min(best, ex * ex + ey * ey);
        }
    return std::sqrt(best);
  }
};

struct Coverage {
  int64_t reachable = 0;  // cells the tool can reach
  int64_t uncut = 0;      // of those, cells no tool position came near
  double worst_gouge = 0; // largest depth a tool position reached into a wall or island
  Pt first_uncut{0, 0};
};

/// Rasterises the material a tool of radius r can reach in the region (the
/// cells within r of a point at least r from every boundary, with a margin
/// of two cells) and the material the tool positions cut (within r plus a
/// cell of a position), on a grid of cells of size h.
inline Coverage CheckCoverage(const Region& region, const std::vector<Pt>& tool, double r, double h) {
  const PolyRegion poly(region);
  const double x0 = poly.x0, y0 = poly.y0, x1 = poly.x1, y1 = poly.y1;
  const int nx = static_cast<int>((x1 - x0) / h) + 1, ny = static_cast<int>((y1 - y0) / h) + 1;
  auto centre = [&](int i, int j) { return Pt{x0 + (i + 0.5) * h, y0 + (j + 0.5) * h}; };
  std::vector<uint8_t> centres(static_cast<size_t>(nx) * ny, 0), reach(centres.size(), 0), cut(centres.size(), 0);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const Pt q = centre(i, j);
      centres[static_cast<size_t>(j) * nx + i] = poly.Inside(q) && poly.Distance(q, r + 3 * h) >= r + 2 * h;
    }
  auto stamp = [&](std::vector<uint8_t>* grid, Pt c, double radius) {
    const int i0 = std::max(0, static_cast<int>((c.x - radius - x0) / h)), i1 = std::min(nx - 1, static_cast<int>((c.x + radius - x0) / h));
    const int j0 = std::max(0, static_cast<int>((c.y - radius - y0) / h)), j1 = std::min(ny - 1, static_cast<int>((c.y + radius - y0) / h));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        const Pt q = centre(i, j);
        if ((q.x - c.x) * (q.x - c.x) + (q.y - c.y) * (q.y - c.y) <= radius * radius)
          (*grid)[static_cast<size_t>(j) * nx + i] = 1;
      }
  };
  // The discs round the centre cells cover what the discs round the cells
  // on the centre region's rim do, together with the centre cells.
  auto isCentre = [&](int i, int j) { return i >= 0 && j >= 0 && i < nx && j < ny && centres[static_cast<size_t>(j) * nx + i]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (!isCentre(i, j)) continue;
      reach[static_cast<size_t>(j) * nx + i] = 1;
      if (!isCentre(i - 1, j) || !isCentre(i + 1, j) || !isCentre(i, j - 1) || !isCentre(i, j + 1))
        stamp(&reach, centre(i, j), r - 2 * h);
    }
  Coverage out;
  for (size_t k = 0; k < tool.size(); ++k) {
    const Pt& p = tool[k];
    stamp(&cut, p, r + h);
    // The depth into a wall is checked at every fourth position: a gouge
    // is never shorter than that.
    if (k % 4 != 0 && k + 1 != tool.size()) continue;
    const double d = poly.Distance(p, r + h);
    const double gouge = poly.Inside(p) ? r - d : r + d;
    out.worst_gouge = std::max(out.worst_gouge, gouge);
  }
  for (size_t k = 0; k < reach.size(); ++k) {
    if (!reach[k]) continue;
    ++out.reachable;
    if (!cut[k]) {
      if (out.uncut == 0) out.first_uncut = centre(static_cast<int>(k % nx), static_cast<int>(k / nx));
      ++out.uncut;
    }
  }
  return out;
}

}  // namespace kernel::test
