#include "kernel/pocket_rest.h"

#include <algorithm>
#include <cmath>

namespace kernel {

// Retract, rapid and plunge to (x, y) unless the tool stands there.
void BringToolTo(double x, double y, std::vector<PocketMove>* moves);

namespace {

// Pieces of material below this area (mm² at the pocket's scale) are the
// offsets' round-off, not material left standing.
constexpr double kLeftArea = 1e-4;

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};

// A box holding the contour (an arc's bulge at most its chord's half out).
Box BoxOf(const Contour& c) {
  Box b;
  const size_t n = c.size();
  for (size_t i = 0; i < n; ++i) {
    const ContourVertex& v = c[i];
    const ContourVertex& w = c[(i + 1) % n];
    double pad = 0;
    if (v.bulge != 0) pad = std::hypot(w.x - v.x, w.y - v.y) * std::max(1.0, std::fabs(v.bulge));
    b.x0 = std::min(b.x0, v.x - pad), b.y0 = std::min(b.y0, v.y - pad);
    b.x1 = std::max(b.x1, v.x + pad), b.y1 = std::max(b.y1, v.y + pad);
  }
  return b;
}

bool Overlap(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

double RegionArea(const Region& r) {
  double a = std::fabs(ContourArea(r.outer));
  for (const Contour& c : r.islands) a -= std::fabs(ContourArea(c));
  return a;
}

}  // namespace

bool ShrinkRegions(const std::vector<Region>& regions, double depth, std::vector<Region>* out,
                   const GeometryTolerance& tolerance) {
  out->clear();
  for (const Region& r : regions) {
    if (depth == 0) {
      out->push_back(r);
      continue;
    }
    RegionsResult s = OffsetRegion(r, -depth, true, tolerance);
    if (s.status != GeometryStatus::kOk) return false;
    for (Region& piece : s.regions) out->push_back(std::move(piece));
  }
  return true;
}

bool SubtractRegions(const std::vector<Region>& a, const std::vector<Region>& b, std::vector<Region>* out,
                     const GeometryTolerance& tolerance) {
  out->clear();
  std::vector<Box> boxes;
  boxes.reserve(b.size());
  for (const Region& r : b) boxes.push_back(BoxOf(r.outer));
  for (const Region& r : a) {
    std::vector<Region> left{r};
    for (size_t k = 0; k < b.size() && !left.empty(); ++k) {
      std::vector<Region> next;
      for (Region& piece : left) {
        if (!Overlap(BoxOf(piece.outer), boxes[k])) {
          next.push_back(std::move(piece));
          continue;
        }
        RegionsResult d = CombineRegions(piece, b[k], BooleanOperation::kDifference, tolerance);
        if (d.status != GeometryStatus::kOk) return false;
        for (Region& p : d.regions) next.push_back(std::move(p));
      }
      left = std::move(next);
    }
    for (Region& p : left) out->push_back(std::move(p));
  }
  return true;
}

double RegionsArea(const std::vector<Region>& regions) {
  double a = 0;
  for (const Region& r : regions) a += RegionArea(r);
  return a;
}

// Rings r of the tool-centre region at depth t are cut: the tool removes
// every centre point of depth t..t+reach from inside r, since the nearest
// point of r is exactly that far. Between rings at k*step and (k+1)*step,
// what lies deeper than k*step + reach and farther than reach from the
// region at (k+1)*step is reached by neither. Rings at depths no more than
// `reach` apart in between reach all of it, from inside again; only the
// pieces of those rings' regions that hold such points are needed.
bool RestRings(const std::vector<Region>& centres, double step, double reach, std::vector<Contour>* rings,
               const GeometryTolerance& tolerance) {
  rings->clear();
  if (!(step > reach) || !(reach > 0)) return true;
  const int between = std::max(1, static_cast<int>(std::ceil(step / reach - 1e-9)) - 1);
  for (int k = 0;; ++k) {
    std::vector<Region> deep, next, grown, left;
    if (!ShrinkRegions(centres, k * step + reach, &deep, tolerance)) return false;
    if (deep.empty()) return true;  // the ring at k*step reaches the rest, and deeper rings are none
    if (!ShrinkRegions(centres, (k + 1) * step, &next, tolerance)) return false;
    for (const Region& r : next) {
      RegionsResult g = OffsetRegion(r, reach, true, tolerance);
      if (g.status != GeometryStatus::kOk) return false;
      for (Region& p : g.regions) grown.push_back(std::move(p));
    }
    if (!SubtractRegions(deep, grown, &left, tolerance)) return false;
    left.erase(std::remove_if(left.begin(), left.end(), [](const Region& r) { return RegionArea(r) < kLeftArea; }),
               left.end());
    for (int j = 1; j <= between && !left.empty(); ++j) {
      std::vector<Region> middle;
      if (!ShrinkRegions(centres, k * step + j * step / (between + 1), &middle, tolerance)) return false;
      for (const Region& m : middle) {
        const Box mb = BoxOf(m.outer);
        bool needed = false;
        for (const Region& u : left) {
          if (!Overlap(mb, BoxOf(u.outer))) continue;
          RegionsResult common = CombineRegions(m, u, BooleanOperation::kIntersection, tolerance);
          if (common.status != GeometryStatus::kOk) return false;
          if (RegionsArea(common.regions) >= kLeftArea / 10) {
            needed = true;
            break;
          }
        }
        if (!needed) continue;
        rings->push_back(m.outer);
        for (const Contour& c : m.islands) rings->push_back(c);
      }
    }
    if (next.empty()) return true;
  }
}

namespace {

struct Seg {
  double x0, y0, x1, y1;
};

// The pieces of a chain as segments, arcs as chords no farther than `sag`
// from them.
void ChainSegments(const Contour& chain, bool closed, double sag, std::vector<Seg>* out) {
  const size_t n = chain.size();
  const size_t pieces = closed ? n : (n > 0 ? n - 1 : 0);
  for (size_t i = 0; i < pieces; ++i) {
    const ContourVertex& a = chain[i];
    const ContourVertex& b = chain[(i + 1) % n];
    if (a.bulge == 0) {
      out->push_back({a.x, a.y, b.x, b.y});
      continue;
    }
    const double dx = b.x - a.x, dy = b.y - a.y, c = std::hypot(dx, dy);
    if (c == 0) continue;
    const double theta = 4 * std::atan(a.bulge), k = 0.5 / std::tan(theta / 2);
    const double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k, r = std::hypot(a.x - cx, a.y - cy);
    const double step = r > sag ? 2 * std::acos(1 - sag / r) : 0.5;
    const int m = std::max(1, static_cast<int>(std::ceil(std::fabs(theta) / std::max(step, 1e-4))));
    const double a0 = std::atan2(a.y - cy, a.x - cx);
    double px = a.x, py = a.y;
    for (int j = 1; j <= m; ++j) {
      const double t = a0 + theta * j / m;
      const double qx = j == m ? b.x : cx + r * std::cos(t), qy = j == m ? b.y : cy + r * std::sin(t);
      out->push_back({px, py, qx, qy});
      px = qx, py = qy;
    }
  }
}

double SegDistance(const Seg& s, double x, double y) {
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - s.x0 - t * dx, y - s.y0 - t * dy);
}

// A y-monotone piece of a boundary in the rows' frame: a line, or an arc
// within one half of its circle (side +1 right of the centre, -1 left).
struct RowPiece {
  double y0, y1;  // the lower and upper end
  double x0 = 0, x1 = 0;  // a line's x at y0 and y1
  double cx = 0, cy = 0, r = 0;
  int side = 0;  // 0 a line
};

// Where the row at v crosses the piece, counting each end once (the lower
// end in, the upper out).
bool RowCrossing(const RowPiece& p, double v, double* x) {
  if (!(p.y0 <= v && v < p.y1)) return false;
  if (p.side == 0) {
    *x = p.x0 + (v - p.y0) * (p.x1 - p.x0) / (p.y1 - p.y0);
  } else {
    const double dy = v - p.cy;
    *x = p.cx + p.side * std::sqrt(std::max(0.0, p.r * p.r - dy * dy));
  }
  return true;
}

// The loop's pieces in the rows' frame (`in` turns a point into it).
template <class Turn>
void RowPieces(const Contour& loop, Turn in, std::vector<RowPiece>* out) {
  const size_t n = loop.size();
  for (size_t i = 0; i < n; ++i) {
    const ContourVertex& a = loop[i];
    const ContourVertex& b = loop[(i + 1) % n];
    double ax, ay, bx, by;
    in(a.x, a.y, &ax, &ay);
    in(b.x, b.y, &bx, &by);
    if (a.bulge == 0) {
      if (ay == by) continue;
      RowPiece p;
      p.y0 = std::min(ay, by), p.y1 = std::max(ay, by);
      p.x0 = ay < by ? ax : bx, p.x1 = ay < by ? bx : ax;
      out->push_back(p);
      continue;
    }
    const double dx = bx - ax, dy = by - ay;
    if (dx == 0 && dy == 0) continue;
    const double theta = 4 * std::atan(a.bulge), k = 0.5 / std::tan(theta / 2);
    const double cx = (ax + bx) / 2 - dy * k, cy = (ay + by) / 2 + dx * k, r = std::hypot(ax - cx, ay - cy);
    // Split where the arc turns in y: at the angles pi/2 + j pi.
    const double t0 = std::atan2(ay - cy, ax - cx);
    std::vector<double> cuts{0};
    const double pi = 3.141592653589793;
    for (int j = -4; j <= 4; ++j) {
      const double t = pi / 2 + j * pi;
      const double f = (t - t0) / theta;
      if (f > 1e-12 && f < 1 - 1e-12) cuts.push_back(f);
    }
    cuts.push_back(1);
    std::sort(cuts.begin(), cuts.end());
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
      const double ta = t0 + theta * cuts[c], tb = t0 + theta * cuts[c + 1], tm = (ta + tb) / 2;
      const double ya = c == 0 ? ay : cy + r * std::sin(ta), yb = c + 2 == cuts.size() ? by : cy + r * std::sin(tb);
      if (ya == yb) continue;
      RowPiece p;
      p.y0 = std::min(ya, yb), p.y1 = std::max(ya, yb);
      p.cx = cx, p.cy = cy, p.r = r;
      p.side = std::cos(tm) >= 0 ? 1 : -1;
      out->push_back(p);
    }
  }
}

}  // namespace

bool KeepPathInside(const std::vector<Region>& centres, std::vector<PocketMove>* moves) {
  std::vector<Seg> walls;
  for (const Region& r : centres) {
    ChainSegments(r.outer, true, 1e-4, &walls);
    for (const Contour& c : r.islands) ChainSegments(c, true, 1e-4, &walls);
  }
  if (walls.empty()) return true;
  double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
  for (const Seg& g : walls)
    bx0 = std::min({bx0, g.x0, g.x1}), bx1 = std::max({bx1, g.x0, g.x1}), by0 = std::min({by0, g.y0, g.y1}),
    by1 = std::max({by1, g.y0, g.y1});
  const double size = std::max({bx1 - bx0, by1 - by0, 1e-9});
  const int n = 256;
  const double cell = size / n * 1.0001;
  std::vector<std::vector<int>> grid(static_cast<size_t>(n) * n);
  auto at = [&](double v, double lo) { return std::clamp(static_cast<int>((v - lo) / cell), 0, n - 1); };
  for (size_t k = 0; k < walls.size(); ++k) {
    const Seg& g = walls[k];
    for (int j = at(std::min(g.y0, g.y1), by0); j <= at(std::max(g.y0, g.y1), by0); ++j)
      for (int i = at(std::min(g.x0, g.x1), bx0); i <= at(std::max(g.x0, g.x1), bx0); ++i)
        grid[static_cast<size_t>(j) * n + i].push_back(static_cast<int>(k));
  }
  const double tiny = 1e-9 * size;
  // Whether a wall piece passes within d of the point.
  auto onWall = [&](double x, double y, double d) {
    for (int j = at(y - d, by0); j <= at(y + d, by0); ++j)
      for (int i = at(x - d, bx0); i <= at(x + d, bx0); ++i)
        for (int k : grid[static_cast<size_t>(j) * n + i])
          if (SegDistance(walls[static_cast<size_t>(k)], x, y) <= d) return true;
    return false;
  };
  // A move that ends on a round boundary ends on the arc, up to the
  // sagitta of 1e-4 beyond the chords the walls are made of: it crosses
  // a chord that near its end (farther the flatter it meets it). Such a
  // crossing, within 2e-3 of an end lying on a wall, is no crossing: the
  // move goes no deeper past the boundary than that.
  const double endNear = 2e-3, endOn = 2e-4;
  // Whether the point lies in the regions or within `slack` of their
  // boundary: a wall piece that near, else the parity of the wall pieces
  // a ray to the right crosses (each counted in the cell of its crossing).
  const double slack = std::max(1e-4, 1e-7 * size);
  auto inside = [&](double x, double y) {
    if (onWall(x, y, slack)) return true;
    if (x < bx0 || x > bx1 || y < by0 || y > by1) return false;
    const int j = at(y, by0);
    bool odd = false;
    for (int i = at(x, bx0); i < n; ++i)
      for (int k : grid[static_cast<size_t>(j) * n + i]) {
        const Seg& g = walls[static_cast<size_t>(k)];
        if ((g.y0 > y) == (g.y1 > y)) continue;
        const double xc = g.x0 + (y - g.y0) * (g.x1 - g.x0) / (g.y1 - g.y0);
        if (xc > x && at(xc, bx0) == i) odd = !odd;
      }
    return odd;
  };
  // A move that meets a round boundary at a flat angle (a row just inside
  // the top of a circle) crosses the chord nearest its end farther from
  // the end than endNear, while it stays all the way within the chords'
  // sagitta of them. Whether the piece from the crossing c to the end e,
  // which lies on a wall, keeps within endOn of the walls all along.
  auto hugsWall = [&](double cx, double cy, double ex, double ey) {
    if (!onWall(ex, ey, endOn)) return false;
    const double l = std::hypot(ex - cx, ey - cy);
    const int k = std::clamp(static_cast<int>(std::ceil(l / endOn)), 1, 256);
    for (int i = 1; i < k; ++i) {
      const double f = static_cast<double>(i) / k;
      if (!onWall(cx + f * (ex - cx), cy + f * (ey - cy), endOn)) return false;
    }
    return true;
  };
  // Whether a..b crosses a wall piece properly, away from its own ends.
  auto crosses = [&](double ax, double ay, double bx, double by) {
    const double len = std::hypot(bx - ax, by - ay);
    if (len < 1e-6) return false;
    for (int j = at(std::min(ay, by), by0); j <= at(std::max(ay, by), by0); ++j)
      for (int i = at(std::min(ax, bx), bx0); i <= at(std::max(ax, bx), bx0); ++i)
        for (int k : grid[static_cast<size_t>(j) * n + i]) {
          const Seg& g = walls[static_cast<size_t>(k)];
          const double d1 = (bx - ax) * (g.y0 - ay) - (by - ay) * (g.x0 - ax);
          const double d2 = (bx - ax) * (g.y1 - ay) - (by - ay) * (g.x1 - ax);
          const double d3 = (g.x1 - g.x0) * (ay - g.y0) - (g.y1 - g.y0) * (ax - g.x0);
          const double d4 = (g.x1 - g.x0) * (by - g.y0) - (g.y1 - g.y0) * (bx - g.x0);
          const double e = tiny * len;
          if (!((d1 > e && d2 < -e) || (d1 < -e && d2 > e))) continue;
          if (!((d3 > e && d4 < -e) || (d3 < -e && d4 > e))) continue;
          const double t = d3 / (d3 - d4);
          const double da = t * len, db = (1 - t) * len;
          if (da <= 1e-4 || db <= 1e-4) continue;
          const double cx = ax + t * (bx - ax), cy = ay + t * (by - ay);
          if (da <= endNear && onWall(ax, ay, endOn)) continue;
          if (db <= endNear && onWall(bx, by, endOn)) continue;
          // Which end lies beyond the wall: the side of the wall piece
          // the regions are not on, told by points a little off its middle.
          const double gl = std::hypot(g.x1 - g.x0, g.y1 - g.y0);
          if (gl > 0) {
            const double nx = -(g.y1 - g.y0) / gl, ny = (g.x1 - g.x0) / gl, h = 10 * slack;
            const double mx = (g.x0 + g.x1) / 2, my = (g.y0 + g.y1) / 2;
            const bool plus = inside(mx + h * nx, my + h * ny), minus = inside(mx - h * nx, my - h * ny);
            if (plus != minus) {
              const double s = plus ? -1 : 1;  // along the outward normal
              const bool aOut = ((ax - cx) * nx + (ay - cy) * ny) * s > 0;
              if (aOut ? hugsWall(cx, cy, ax, ay) : hugsWall(cx, cy, bx, by)) continue;
            }
          }
          return true;
        }
    return false;
  };
  std::vector<PocketMove> out;
  out.reserve(moves->size());
  std::vector<Seg> arc;
  for (PocketMove& m : *moves) {
    if (m.kind == PocketMoveKind::kCut) {
      for (size_t i = 0; i + 1 < m.path.size(); ++i) {
        const ContourVertex& a = m.path[i];
        const ContourVertex& b = m.path[i + 1];
        if (a.bulge == 0) {
          if (crosses(a.x, a.y, b.x, b.y)) return false;
          continue;
        }
        // An arc: its points a chord's sagitta apart, each in the regions.
        // Between two such points the arc cannot pass beyond a boundary
        // by more than the sagitta: the regions' boundaries bend no
        // tighter than the tool where they turn into the regions.
        arc.clear();
        ChainSegments(Contour{a, {b.x, b.y, 0}}, false, std::min(1e-4, slack), &arc);
        if (!inside(a.x, a.y)) return false;
        for (const Seg& g : arc)
          if (!inside(g.x1, g.y1)) return false;
      }
    } else if (m.kind == PocketMoveKind::kPlunge && m.has_from && !inside(m.x0, m.y0)) {
      return false;
    } else if (m.kind == PocketMoveKind::kFeed && m.has_from && m.has_to && crosses(m.x0, m.y0, m.x1, m.y1)) {
      PocketMove up;
      up.kind = PocketMoveKind::kRetract;
      up.x0 = m.x0, up.y0 = m.y0, up.has_from = true;
      out.push_back(up);
      PocketMove rapid = m;
      rapid.kind = PocketMoveKind::kRapid;
      out.push_back(rapid);
      PocketMove down;
      down.kind = PocketMoveKind::kPlunge;
      down.x0 = m.x1, down.y0 = m.y1, down.has_from = true;
      out.push_back(down);
      continue;
    }
    out.push_back(std::move(m));
  }
  *moves = std::move(out);
  return true;
}

void AppendRowRestCuts(const std::vector<Region>& centres, double step, double reach, double angle,
                       std::vector<PocketMove>* moves) {
  if (!(reach > 0) || !(step > 0) || centres.empty()) return;
  const double co = std::cos(angle), si = std::sin(angle);
  // Into the rows' frame (rows along x) and back.
  auto in = [&](double x, double y, double* u, double* v) { *u = x * co + y * si, *v = -x * si + y * co; };
  auto out = [&](double u, double v, double* x, double* y) { *x = u * co - v * si, *y = u * si + v * co; };
  const double eps = 0.1 * reach;
  const double rowGap = std::min(step, 1.8 * reach);
  // The cuts so far, in the rows' frame, hashed into square cells.
  std::vector<Seg> cuts;
  for (const PocketMove& m : *moves) {
    if (m.kind == PocketMoveKind::kCut) ChainSegments(m.path, false, eps / 20, &cuts);
    else if (m.kind == PocketMoveKind::kFeed) cuts.push_back({m.x0, m.y0, m.x1, m.y1});
  }
  for (Seg& c : cuts) {
    in(c.x0, c.y0, &c.x0, &c.y0);
    in(c.x1, c.y1, &c.x1, &c.y1);
  }
  double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
  std::vector<std::vector<RowPiece>> regionPieces;
  for (const Region& r : centres) {
    std::vector<RowPiece> pieces;
    RowPieces(r.outer, in, &pieces);
    for (const Contour& c : r.islands) RowPieces(c, in, &pieces);
    std::vector<Seg> segs;
    ChainSegments(r.outer, false, 1e-3, &segs);
    for (Seg& g : segs) {
      in(g.x0, g.y0, &g.x0, &g.y0);
      bx0 = std::min(bx0, g.x0 - 1), bx1 = std::max(bx1, g.x0 + 1);
      by0 = std::min(by0, g.y0 - 1), by1 = std::max(by1, g.y0 + 1);
    }
    regionPieces.push_back(std::move(pieces));
  }
  if (bx0 > bx1) return;
  // Cuts hashed into cells of about the reach, each in every cell its box
  // grown by the reach meets: a point's own cell lists every cut that
  // comes within the reach of it.
  const double cell = std::max(reach, std::max(bx1 - bx0, by1 - by0) / 1024);
  const int nx = static_cast<int>((bx1 - bx0) / cell) + 3, ny = static_cast<int>((by1 - by0) / cell) + 3;
  std::vector<std::vector<int>> grid(static_cast<size_t>(nx) * ny);
  auto cellOf = [&](double v, double lo, int n) { return std::clamp(static_cast<int>(std::floor((v - lo) / cell)) + 1, 0, n - 1); };
  for (size_t k = 0; k < cuts.size(); ++k) {
    const Seg& c = cuts[k];
    const int i0 = cellOf(std::min(c.x0, c.x1) - reach, bx0, nx), i1 = cellOf(std::max(c.x0, c.x1) + reach, bx0, nx);
    const int j0 = cellOf(std::min(c.y0, c.y1) - reach, by0, ny), j1 = cellOf(std::max(c.y0, c.y1) + reach, by0, ny);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) grid[static_cast<size_t>(j) * nx + i].push_back(static_cast<int>(k));
  }
  // A point is reached when a cut passes within the reach less the
  // sampling's slack.
  auto reached = [&](double u, double v) {
    for (int k : grid[static_cast<size_t>(cellOf(v, by0, ny)) * nx + cellOf(u, bx0, nx)])
      if (SegDistance(cuts[static_cast<size_t>(k)], u, v) <= reach - eps) return true;
    return false;
  };
  std::vector<Contour> extra;
  for (const std::vector<RowPiece>& pieces : regionPieces) {
    double lo = 1e300, hi = -1e300;
    for (const RowPiece& g : pieces) lo = std::min(lo, g.y0), hi = std::max(hi, g.y1);
    if (lo >= hi) continue;
    const int rows = std::max(1, static_cast<int>(std::ceil((hi - lo) / rowGap)));
    const double h = (hi - lo) / rows;
    for (int j = 0; j < rows; ++j) {
      const double v = lo + (j + 0.5) * h;
      std::vector<double> xs;
      double x = 0;
      for (const RowPiece& g : pieces)
        if (RowCrossing(g, v, &x)) xs.push_back(x);
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        const double a = xs[k], b = xs[k + 1];
        const int samples = std::max(1, static_cast<int>(std::ceil((b - a) / eps)));
        const int sticks = std::max(1, static_cast<int>(std::ceil(h / eps)));
        // The stick of centre points across the row at u, h/2 up and down
        // (points outside the regions are reached by the boundary ring).
        auto open = [&](double u) {
          for (int q = 0; q <= sticks; ++q)
            if (!reached(u, v - h / 2 + h * q / sticks)) return true;
          return false;
        };
        int first = -1;
        for (int q = 0; q <= samples + 1; ++q) {
          const bool left = q <= samples && open(a + (b - a) * q / samples);
          if (left && first < 0) first = q;
          if (left || first < 0) continue;
          // Samples first..q-1 are left: cut from a sample before to one after.
          const double u0 = a + (b - a) * std::max(0, first - 1) / samples;
          const double u1 = a + (b - a) * std::min(samples, q) / samples;
          Contour piece(2);
          out(u0, v, &piece[0].x, &piece[0].y);
          out(u1, v, &piece[1].x, &piece[1].y);
          extra.push_back(piece);
          first = -1;
        }
      }
    }
  }
  if (extra.empty()) return;
  // Before the closing retract and rapid.
  std::vector<PocketMove> tail;
  while (!moves->empty() && (moves->back().kind == PocketMoveKind::kRetract ||
                             (moves->back().kind == PocketMoveKind::kRapid && !moves->back().has_to))) {
    tail.insert(tail.begin(), moves->back());
    moves->pop_back();
  }
  for (const Contour& piece : extra) {
    BringToolTo(piece[0].x, piece[0].y, moves);
    PocketMove cut;
    cut.kind = PocketMoveKind::kCut;
    cut.path = piece;
    moves->push_back(std::move(cut));
  }
  const ContourVertex& end = extra.back().back();
  for (PocketMove& m : tail) m.x0 = end.x, m.y0 = end.y, m.has_from = true;
  moves->insert(moves->end(), tail.begin(), tail.end());
}

void BringToolTo(double x, double y, std::vector<PocketMove>* moves) {
  double lx = 0, ly = 0;
  bool known = false, down = false;
  for (auto it = moves->rbegin(); it != moves->rend() && !known; ++it) {
    known = true;
    down = it->kind != PocketMoveKind::kRetract && it->kind != PocketMoveKind::kRapid;
    if (it->kind == PocketMoveKind::kCut && !it->path.empty()) lx = it->path.back().x, ly = it->path.back().y;
    else if (it->kind == PocketMoveKind::kFeed || (it->kind == PocketMoveKind::kRapid && it->has_to)) lx = it->x1, ly = it->y1;
    else if (it->has_from) lx = it->x0, ly = it->y0;
    else known = false;
  }
  if (known && down && lx == x && ly == y) return;
  if (known && down) {
    PocketMove up;
    up.kind = PocketMoveKind::kRetract;
    up.x0 = lx, up.y0 = ly, up.has_from = true;
    moves->push_back(up);
  }
  PocketMove rapid;
  rapid.kind = PocketMoveKind::kRapid;
  rapid.x0 = lx, rapid.y0 = ly, rapid.has_from = known;
  rapid.x1 = x, rapid.y1 = y, rapid.has_to = true;
  moves->push_back(rapid);
  PocketMove plunge;
  plunge.kind = PocketMoveKind::kPlunge;
  plunge.x0 = x, plunge.y0 = y, plunge.has_from = true;
  moves->push_back(plunge);
}

void AppendRingMoves(const Contour& ring, std::vector<PocketMove>* moves) {
  if (ring.size() < 2) return;
  const ContourVertex& p = ring.front();
  BringToolTo(p.x, p.y, moves);
  PocketMove cut;
  cut.kind = PocketMoveKind::kCut;
  cut.path = ring;
  cut.path.push_back({p.x, p.y, 0});
  moves->push_back(std::move(cut));
}

}  // namespace kernel
