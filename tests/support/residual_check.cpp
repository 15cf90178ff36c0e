#include "support/residual_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qz::testing_support {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Pt {
  double x = 0, y = 0;
};

// A drawn piece: a line from a to b, or an arc about c of radius r from
// angle a0 sweeping `sweep` (signed, counter-clockwise positive).
struct Piece {
  Pt a, b, c;
  double r = 0, a0 = 0, sweep = 0;
  bool arc = false;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// One move of the program: a straight move or an arc, Z running linearly.
struct Move {
  int g = 0;
  int line = 0;  // 1-based
  double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  double cx = 0, cy = 0, sweep = 0;  // arcs
};

double Wrap(double a) {
  a = std::fmod(a, 2 * kPi);
  return a < 0 ? a + 2 * kPi : a;
}

// Whether angle t lies on the arc starting at a0 with the signed sweep.
bool OnArc(double a0, double sweep, double t) {
  const double d = sweep >= 0 ? Wrap(t - a0) : Wrap(a0 - t);
  return d <= std::fabs(sweep) + 1e-12;
}

Piece PieceOf(const CheckVertex& v, const CheckVertex& w) {
  Piece p;
  p.a = {v.x, v.y};
  p.b = {w.x, w.y};
  if (v.bulge != 0) {
    const double dx = w.x - v.x, dy = w.y - v.y, c = std::hypot(dx, dy);
    const double theta = 4 * std::atan(v.bulge);
    if (c > 0) {
      const double k = 0.5 / std::tan(theta / 2);
      p.arc = true;
      p.c = {(v.x + w.x) / 2 - dy * k, (v.y + w.y) / 2 + dx * k};
      p.r = std::hypot(v.x - p.c.x, v.y - p.c.y);
      p.a0 = std::atan2(v.y - p.c.y, v.x - p.c.x);
      p.sweep = theta;
    }
  }
  p.xmin = std::min(p.a.x, p.b.x), p.xmax = std::max(p.a.x, p.b.x);
  p.ymin = std::min(p.a.y, p.b.y), p.ymax = std::max(p.a.y, p.b.y);
  if (p.arc) {
    for (int q = 0; q < 4; ++q) {
      const double t = q * kPi / 2;
      if (!OnArc(p.a0, p.sweep, t)) continue;
      const double x = p.c.x + p.r * std::cos(t), y = p.c.y + p.r * std::sin(t);
      p.xmin = std::min(p.xmin, x), p.xmax = std::max(p.xmax, x);
      p.ymin = std::min(p.ymin, y), p.ymax = std::max(p.ymax, y);
    }
  }
  return p;
}

double SegmentDistance(Pt p, Pt a, Pt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The point of the piece nearest to p.
Pt PieceFoot(const Piece& q, Pt p) {
  if (!q.arc) {
    const double dx = q.b.x - q.a.x, dy = q.b.y - q.a.y, l2 = dx * dx + dy * dy;
    const double t = std::clamp(l2 > 0 ? ((p.x - q.a.x) * dx + (p.y - q.a.y) * dy) / l2 : 0, 0.0, 1.0);
    return {q.a.x + t * dx, q.a.y + t * dy};
  }
  const double t = std::atan2(p.y - q.c.y, p.x - q.c.x);
  if (OnArc(q.a0, q.sweep, t)) return {q.c.x + q.r * std::cos(t), q.c.y + q.r * std::sin(t)};
  return std::hypot(p.x - q.a.x, p.y - q.a.y) <= std::hypot(p.x - q.b.x, p.y - q.b.y) ? q.a : q.b;
}

double PieceDistance(const Piece& q, Pt p) {
  if (!q.arc) return SegmentDistance(p, q.a, q.b);
  const double t = std::atan2(p.y - q.c.y, p.x - q.c.x);
  if (OnArc(q.a0, q.sweep, t)) return std::fabs(std::hypot(p.x - q.c.x, p.y - q.c.y) - q.r);
  return std::min(std::hypot(p.x - q.a.x, p.y - q.a.y), std::hypot(p.x - q.b.x, p.y - q.b.y));
}

// Points along an arc, the chords no further than `sag` from it.
void ArcPoints(double cx, double cy, double r, double a0, double sweep, double sag, std::vector<Pt>* out) {
  double step = r > sag ? 2 * std::acos(1 - sag / r) : kPi / 4;
  step = std::min(step, kPi / 8);
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
  for (int i = 0; i <= n; ++i) {
    const double t = a0 + sweep * i / n;
    out->push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
  }
}

// Reads the program into moves. Our posts write I and J from the arc's
// start; a negative R is the longer arc.
std::vector<Move> ReadMoves(const std::vector<std::string>& program, std::vector<std::string>* errors) {
  std::vector<Move> moves;
  double x = 0, y = 0, z = 0;
  int motion = 0;
  bool absolute = true;
  for (std::size_t n = 0; n < program.size(); ++n) {
    const std::string& line = program[n];
    if (line.empty() || line[0] == '%' || line[0] == 'O' || line[0] == '(') continue;
    bool any = false, hasI = false, hasJ = false, hasR = false, setting = false, hasXY = false;
    double nx = x, ny = y, nz = z, i = 0, j = 0, r = 0;
    std::size_t k = 0;
    while (k < line.size()) {
      const char c = line[k];
      if (c == ' ' || c == '\t') {
        ++k;
        continue;
      }
      if (c == '(') {
        const std::size_t e = line.find(')', k);
        if (e == std::string::npos) break;
        k = e + 1;
        continue;
      }
      char* end = nullptr;
      const double v = std::strtod(line.c_str() + k + 1, &end);
      if (end == line.c_str() + k + 1 || !std::isfinite(v)) {
        errors->push_back("line " + std::to_string(n + 1) + ": " + line);
        break;
      }
      k = static_cast<std::size_t>(end - line.c_str());
      switch (c) {
        case 'G': {
          const int g = static_cast<int>(std::lround(v));
          if (g >= 0 && g <= 3) motion = g;
          else if (g == 90) absolute = true;
          else if (g == 91) absolute = false;
          else if (g == 92 || g == 28 || g == 10 || g == 53) setting = true;  // no motion of the tool centre here
          else if ((g >= 73 && g <= 89) && g != 80) errors->push_back("canned cycle in line " + std::to_string(n + 1));
          break;
        }
        case 'X': nx = absolute ? v : x + v; any = hasXY = true; break;
        case 'Y': ny = absolute ? v : y + v; any = hasXY = true; break;
        case 'Z': nz = absolute ? v : z + v; any = true; break;
        case 'I': i = v; hasI = true; break;
        case 'J': j = v; hasJ = true; break;
        case 'R': r = v; hasR = true; break;
        default: break;
      }
    }
    // An arc with a centre and no end is a whole circle back to where it starts.
    if (setting || !(any || ((motion == 2 || motion == 3) && (hasI || hasJ)))) continue;
    Move m;
    m.g = motion;
    m.line = static_cast<int>(n + 1);
    m.x0 = x, m.y0 = y, m.z0 = z, m.x1 = nx, m.y1 = ny, m.z1 = nz;
    if (motion == 2 || motion == 3) {
      const double dir = motion == 3 ? 1 : -1;
      // An end within 0.001 of the start (or at its angle) is the start
      // again to a control, which cuts a whole circle; a radius below
      // 0.001 turns round a point.
      if (hasXY) {
        const double radius = hasR ? std::fabs(r) : std::hypot(i, j);
        if (radius < 0.001 - 1e-9)
          errors->push_back("arc of radius below 0.001 in line " + std::to_string(n + 1));
        else if (std::fabs(nx - x) <= 0.001 + 1e-9 && std::fabs(ny - y) <= 0.001 + 1e-9)
          errors->push_back("arc whose ends coincide (a control cuts a whole circle) in line " + std::to_string(n + 1));
      }
      if (hasI || hasJ) {
        m.cx = x + i, m.cy = y + j;
      } else if (hasR) {
        const double dx = nx - x, dy = ny - y, c = std::hypot(dx, dy);
        const double rr = std::fabs(r);
        if (c == 0 || c > 2 * rr + 1e-6) {
          errors->push_back("R too small in line " + std::to_string(n + 1));
          continue;
        }
        const double h = std::sqrt(std::max(0.0, rr * rr - c * c / 4));
        // The shorter arc has its centre on the side it turns to.
        const double side = (r > 0 ? 1 : -1) * dir;
        m.cx = (x + nx) / 2 - dy / c * h * side;
        m.cy = (y + ny) / 2 + dx / c * h * side;
      } else {
        errors->push_back("arc without centre in line " + std::to_string(n + 1));
        continue;
      }
      if (hasXY &&
          std::fabs(std::remainder(std::atan2(ny - m.cy, nx - m.cx) - std::atan2(y - m.cy, x - m.cx), 2 * kPi)) < 1e-9)
        errors->push_back("arc that ends at the angle it starts (a whole circle) in line " + std::to_string(n + 1));
      const double rs = std::hypot(x - m.cx, y - m.cy), re = std::hypot(nx - m.cx, ny - m.cy);
      if (std::fabs(rs - re) > 0.002) errors->push_back("arc radii differ in line " + std::to_string(n + 1));
      const double a0 = std::atan2(y - m.cy, x - m.cx), a1 = std::atan2(ny - m.cy, nx - m.cx);
      double s = dir > 0 ? Wrap(a1 - a0) : Wrap(a0 - a1);
      if (s < 1e-12) s = 2 * kPi;  // the same point again: a whole circle
      m.sweep = dir * s;
    }
    moves.push_back(m);
    x = nx, y = ny, z = nz;
  }
  return moves;
}

// The tool centre's path of a move as points.
std::vector<Pt> MovePoints(const Move& m) {
  std::vector<Pt> pts;
  if (m.g == 2 || m.g == 3) {
    const double r = std::hypot(m.x0 - m.cx, m.y0 - m.cy);
    ArcPoints(m.cx, m.cy, r, std::atan2(m.y0 - m.cy, m.x0 - m.cx), m.sweep, 1e-4, &pts);
    pts.back() = {m.x1, m.y1};
  } else {
    pts = {{m.x0, m.y0}, {m.x1, m.y1}};
  }
  return pts;
}

// Squared Euclidean distance transform of one line (Felzenszwalb and
// Huttenlocher), in cells; cells far from every seed hold kFar.
constexpr double kFar = 1e20;

void Transform1D(const double* f, int n, double* d, int* v, double* z) {
  int k = 0;
  v[0] = 0;
  z[0] = -kInf;
  z[1] = kInf;
  for (int q = 1; q < n; ++q) {
    double s = 0;
    for (;;) {
      const int p = v[k];
      s = ((f[q] + static_cast<double>(q) * q) - (f[p] + static_cast<double>(p) * p)) / (2.0 * (q - p));
      if (s > z[k] || k == 0) break;
      --k;
    }
    if (s <= z[k]) {  // k == 0 and the new parabola hides the old one everywhere
      v[0] = q;
      z[1] = kInf;
      continue;
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kInf;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const double dq = q - v[k];
    d[q] = dq * dq + f[v[k]];
  }
}

// Distance in cells from every cell to the nearest seed cell.
std::vector<float> DistanceToSeeds(const std::vector<uint8_t>& seed, int nx, int ny) {
  std::vector<double> g(seed.size());
  for (std::size_t i = 0; i < seed.size(); ++i) g[i] = seed[i] ? 0.0 : kFar;
  const int n = std::max(nx, ny);
  std::vector<double> f(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n) + 1);
  std::vector<int> v(static_cast<std::size_t>(n));
  for (int x = 0; x < nx; ++x) {
    for (int y = 0; y < ny; ++y) f[static_cast<std::size_t>(y)] = g[static_cast<std::size_t>(y) * nx + x];
    Transform1D(f.data(), ny, d.data(), v.data(), z.data());
    for (int y = 0; y < ny; ++y) g[static_cast<std::size_t>(y) * nx + x] = d[static_cast<std::size_t>(y)];
  }
  std::vector<float> out(seed.size());
  for (int y = 0; y < ny; ++y) {
    const double* row = &g[static_cast<std::size_t>(y) * nx];
    std::copy(row, row + nx, f.begin());
    Transform1D(f.data(), nx, d.data(), v.data(), z.data());
    for (int x = 0; x < nx; ++x)
      out[static_cast<std::size_t>(y) * nx + x] = d[static_cast<std::size_t>(x)] >= kFar / 2 ? kFar : static_cast<float>(std::sqrt(d[static_cast<std::size_t>(x)]));
  }
  return out;
}

// Pieces sorted into square buckets: a bucket lists every piece that comes
// within `reach` of any point in it.
struct PieceIndex {
  double x0 = 0, y0 = 0, size = 1, reach = 0;
  int nx = 0, ny = 0;
  std::vector<std::vector<int>> buckets;
  const std::vector<Piece>* pieces = nullptr;

  void Build(const std::vector<Piece>& all, double bx0, double by0, double bx1, double by1, double r) {
    pieces = &all;
    reach = r;
    size = std::max(r, 0.5);
    x0 = bx0 - r, y0 = by0 - r;
    nx = std::max(1, static_cast<int>((bx1 - bx0 + 2 * r) / size) + 1);
    ny = std::max(1, static_cast<int>((by1 - by0 + 2 * r) / size) + 1);
    buckets.assign(static_cast<std::size_t>(nx) * ny, {});
    for (std::size_t k = 0; k < all.size(); ++k) {
      const Piece& p = all[k];
      const int i0 = Clamp((p.xmin - r - x0) / size, nx), i1 = Clamp((p.xmax + r - x0) / size, nx);
      const int j0 = Clamp((p.ymin - r - y0) / size, ny), j1 = Clamp((p.ymax + r - y0) / size, ny);
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) buckets[static_cast<std::size_t>(j) * nx + i].push_back(static_cast<int>(k));
    }
  }
  static int Clamp(double v, int n) { return std::clamp(static_cast<int>(std::floor(v)), 0, n - 1); }
  // The distance to the nearest piece, or infinity when none is within reach.
  double Distance(Pt p) const {
    const double fi = (p.x - x0) / size, fj = (p.y - y0) / size;
    if (fi < 0 || fj < 0 || fi >= nx || fj >= ny) return kInf;
    double best = kInf;
    for (int k : buckets[static_cast<std::size_t>(static_cast<int>(fj)) * nx + static_cast<int>(fi)])
      best = std::min(best, PieceDistance((*pieces)[static_cast<std::size_t>(k)], p));
    return best <= reach ? best : kInf;
  }
  // The nearest point of any piece within reach; false when none is.
  bool Foot(Pt p, Pt* foot) const {
    const double fi = (p.x - x0) / size, fj = (p.y - y0) / size;
    if (fi < 0 || fj < 0 || fi >= nx || fj >= ny) return false;
    double best = kInf;
    for (int k : buckets[static_cast<std::size_t>(static_cast<int>(fj)) * nx + static_cast<int>(fi)]) {
      const Piece& q = (*pieces)[static_cast<std::size_t>(k)];
      const double d = PieceDistance(q, p);
      if (d < best) best = d, *foot = PieceFoot(q, p);
    }
    return best <= reach;
  }
};

// Whether a tool centre Rt from every piece lies in the cell about c:
// the point is pushed out along the normal of the nearest piece to Rt from
// it, a few times over, and taken where every piece is then Rt away (to a
// rounding error) and it still lies in the cell.
bool FitsInCell(const PieceIndex& index, Pt c, double Rt, double cell) {
  Pt q = c;
  for (int n = 0; n < 8; ++n) {
    Pt f;
    if (!index.Foot(q, &f)) return false;
    const double d = std::hypot(q.x - f.x, q.y - f.y);
    if (d >= Rt - 1e-7) return std::fabs(q.x - c.x) <= cell / 2 + 1e-9 && std::fabs(q.y - c.y) <= cell / 2 + 1e-9;
    if (d <= 0) return false;
    q = {f.x + (q.x - f.x) * Rt / d, f.y + (q.y - f.y) * Rt / d};
    if (std::fabs(q.x - c.x) > cell || std::fabs(q.y - c.y) > cell) return false;
  }
  return false;
}

}  // namespace

ResidualReport CheckResidual(const std::vector<std::string>& program, const CheckRegion& region,
                             const ResidualOptions& o) {
  ResidualReport report;
  const double cell = o.cell > 0 ? o.cell : 0.05;
  const double R = o.tool_radius, Rt = o.tool_radius + o.allowance;
  // The drawn pieces, and the same as fine chords for filling the rows.
  std::vector<Piece> pieces;
  std::vector<std::pair<Pt, Pt>> chords;
  double bx0 = kInf, by0 = kInf, bx1 = -kInf, by1 = -kInf;
  auto addLoop = [&](const CheckLoop& loop) {
    for (std::size_t i = 0; i < loop.size(); ++i) {
      const CheckVertex& v = loop[i];
      const CheckVertex& w = loop[(i + 1) % loop.size()];
      if (v.x == w.x && v.y == w.y) continue;
      const Piece p = PieceOf(v, w);
      pieces.push_back(p);
      bx0 = std::min(bx0, p.xmin), by0 = std::min(by0, p.ymin);
      bx1 = std::max(bx1, p.xmax), by1 = std::max(by1, p.ymax);
      std::vector<Pt> pts;
      if (p.arc) ArcPoints(p.c.x, p.c.y, p.r, p.a0, p.sweep, 1e-5, &pts);
      else pts = {p.a, p.b};
      pts.front() = p.a, pts.back() = p.b;
      for (std::size_t k = 1; k < pts.size(); ++k) chords.push_back({pts[k - 1], pts[k]});
    }
  };
  addLoop(region.wall);
  for (const CheckLoop& l : region.islands) addLoop(l);
  if (pieces.empty() || !(R > 0)) {
    report.errors.push_back("no region or no tool");
    return report;
  }
  const std::vector<Move> moves = ReadMoves(program, &report.errors);

  // The grid over the region with a border of a few cells.
  const double gx0 = bx0 - 4 * cell, gy0 = by0 - 4 * cell;
  const int nx = static_cast<int>(std::ceil((bx1 - bx0) / cell)) + 8;
  const int ny = static_cast<int>(std::ceil((by1 - by0) / cell)) + 8;
  const std::size_t cells = static_cast<std::size_t>(nx) * ny;
  auto centreX = [&](int i) { return gx0 + (i + 0.5) * cell; };
  auto centreY = [&](int j) { return gy0 + (j + 0.5) * cell; };

  // Inside: crossings of every row's centre line, even-odd.
  std::vector<uint8_t> inside(cells, 0);
  {
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(ny));
    for (const auto& [a, b] : chords) {
      if (a.y == b.y) continue;
      const double lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
      const int j0 = std::max(0, static_cast<int>(std::ceil((lo - gy0) / cell - 0.5)));
      const int j1 = std::min(ny - 1, static_cast<int>(std::floor((hi - gy0) / cell - 0.5)));
      for (int j = j0; j <= j1; ++j) {
        const double y = centreY(j);
        if (!(y >= lo && y < hi)) continue;
        rows[static_cast<std::size_t>(j)].push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    for (int j = 0; j < ny; ++j) {
      std::vector<double>& xs = rows[static_cast<std::size_t>(j)];
      std::sort(xs.begin(), xs.end());
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        const int i0 = std::max(0, static_cast<int>(std::ceil((xs[k] - gx0) / cell - 0.5)));
        const int i1 = std::min(nx - 1, static_cast<int>(std::floor((xs[k + 1] - gx0) / cell - 0.5)));
        for (int i = i0; i <= i1; ++i) inside[static_cast<std::size_t>(j) * nx + i] = 1;
      }
    }
  }

  PieceIndex index;
  index.Build(pieces, bx0, by0, bx1, by1, std::max(Rt, R) + 1);

  // The tool-centre region: inside and at least Rt from every piece. The
  // grid distance to the nearest outside cell is never less than the true
  // one; it decides alone where it is clearly below Rt or a cell above it.
  std::vector<uint8_t> centres(cells, 0);
  {
    std::vector<uint8_t> outside(cells);
    for (std::size_t k = 0; k < cells; ++k) outside[k] = !inside[k];
    const std::vector<float> dout = DistanceToSeeds(outside, nx, ny);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const std::size_t k = static_cast<std::size_t>(j) * nx + i;
        if (!inside[k]) continue;
        const double d = dout[k] * cell;
        // The true distance at the cell's centre is at most the grid's; a
        // cell whose centre is less than Rt from the walls may still hold
        // a tool centre elsewhere in it, where the walls are exactly 2 Rt
        // apart (a tool as wide as a gap): that line is only as wide as a
        // rounding error, and the grid's centres fall beside it.
        if (d < Rt - cell) continue;
        if (d >= Rt + 2 * cell) {
          centres[k] = 1;
          continue;
        }
        const Pt c{centreX(i), centreY(j)};
        const double t = index.Distance(c);
        if (t >= Rt) centres[k] = 1;
        else if (t >= Rt - cell) centres[k] = FitsInCell(index, c, Rt, cell);
      }
  }
  // The reachable material: within R of a tool centre, less a cell for the
  // grid's rounding at the edge of the reach.
  std::vector<uint8_t> reachable(cells, 0);
  {
    const std::vector<float> dc = DistanceToSeeds(centres, nx, ny);
    for (std::size_t k = 0; k < cells; ++k) reachable[k] = dc[k] * cell <= R - cell;
  }

  // The cut: the tool disc swept along every move at the cutting depth.
  std::vector<uint8_t> cut(cells, 0);
  auto sweepSegment = [&](Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    const double ux = l > 0 ? dx / l : 1, uy = l > 0 ? dy / l : 0;
    const int j0 = std::max(0, static_cast<int>(std::floor((std::min(a.y, b.y) - R - gy0) / cell)));
    const int j1 = std::min(ny - 1, static_cast<int>(std::ceil((std::max(a.y, b.y) + R - gy0) / cell)));
    for (int j = j0; j <= j1; ++j) {
      const double y = centreY(j);
      double lo = kInf, hi = -kInf;
      for (const Pt& p : {a, b}) {
        const double h = R * R - (y - p.y) * (y - p.y);
        if (h < 0) continue;
        lo = std::min(lo, p.x - std::sqrt(h)), hi = std::max(hi, p.x + std::sqrt(h));
      }
      if (l > 0) {
        // 0 <= (x - ax) ux + (y - ay) uy <= l and |(x - ax) uy - (y - ay) ux| <= R.
        double s0 = -kInf, s1 = kInf;
        auto limit = [&](double coef, double constant, double from, double to) {
          // from <= coef * x + constant <= to
          if (std::fabs(coef) < 1e-15) {
            if (constant < from || constant > to) s0 = kInf, s1 = -kInf;
            return;
          }
          double p = (from - constant) / coef, q = (to - constant) / coef;
          if (p > q) std::swap(p, q);
          s0 = std::max(s0, p), s1 = std::min(s1, q);
        };
        limit(ux, -a.x * ux + (y - a.y) * uy, 0, l);
        limit(uy, -a.x * uy - (y - a.y) * ux, -R, R);
        if (s0 <= s1) lo = std::min(lo, s0), hi = std::max(hi, s1);
      }
      if (lo > hi) continue;
      const int i0 = std::max(0, static_cast<int>(std::ceil((lo - gx0) / cell - 0.5)));
      const int i1 = std::min(nx - 1, static_cast<int>(std::floor((hi - gx0) / cell - 0.5)));
      if (i0 <= i1) std::fill(cut.begin() + static_cast<std::ptrdiff_t>(j) * nx + i0,
                              cut.begin() + static_cast<std::ptrdiff_t>(j) * nx + i1 + 1, 1);
    }
  };
  for (const Move& m : moves) {
    if (std::max(m.z0, m.z1) > o.cut_z + 1e-6) continue;
    ++report.cutting_moves;
    const std::vector<Pt> pts = MovePoints(m);
    for (std::size_t k = 1; k < pts.size(); ++k) {
      sweepSegment(pts[k - 1], pts[k]);
      report.cut_length += std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y);
    }
  }

  // Uncut reachable patches.
  {
    std::vector<uint8_t> seen(cells, 0);
    std::vector<std::size_t> stack;
    for (std::size_t k = 0; k < cells; ++k) {
      if (reachable[k]) report.reachable_area += cell * cell;
      if (!reachable[k] || cut[k] || seen[k]) continue;
      ResidualPatch patch;
      patch.x = centreX(static_cast<int>(k % nx));
      patch.y = centreY(static_cast<int>(k / nx));
      stack.push_back(k);
      seen[k] = 1;
      while (!stack.empty()) {
        const std::size_t c = stack.back();
        stack.pop_back();
        ++patch.cells;
        const int i = static_cast<int>(c % nx), j = static_cast<int>(c / nx);
        const std::size_t next[4] = {i > 0 ? c - 1 : c, i + 1 < nx ? c + 1 : c, j > 0 ? c - nx : c,
                                     j + 1 < ny ? c + nx : c};
        for (std::size_t q : next)
          if (!seen[q] && reachable[q] && !cut[q]) seen[q] = 1, stack.push_back(q);
      }
      if (patch.cells < o.min_patch_cells) continue;
      patch.area = patch.cells * cell * cell;
      report.patches.push_back(patch);
      report.residual_area += patch.area;
    }
    std::sort(report.patches.begin(), report.patches.end(),
              [](const ResidualPatch& a, const ResidualPatch& b) { return a.area > b.area; });
    if (!report.patches.empty()) report.largest_patch = report.patches.front().area;
  }

  // Gouges: the tool centre, sampled finely along every move below the
  // surface, against the drawn pieces. The sampled distance is within half
  // a sample step of the least along the move.
  const double step = 0.005;
  for (const Move& m : moves) {
    if (std::min(m.z0, m.z1) >= o.surface_z - 1e-6) continue;
    const bool plunge = m.z1 < m.z0 - 1e-9;
    const bool moves_in_plane = m.x0 != m.x1 || m.y0 != m.y1;
    if (m.g == 0 && (moves_in_plane || plunge)) {
      if (report.low_rapids++ == 0) report.low_rapid_line = m.line;
    }
    if (plunge) ++report.plunges;
    const std::vector<Pt> pts = MovePoints(m);
    for (std::size_t k = 0; k < pts.size(); ++k) {
      const Pt a = pts[k], b = k + 1 < pts.size() ? pts[k + 1] : pts[k];
      const double l = std::hypot(b.x - a.x, b.y - a.y);
      const int n = k + 1 < pts.size() ? std::max(1, static_cast<int>(std::ceil(l / step))) : 0;
      for (int s = 0; s <= n; ++s) {
        if (s == n && k + 1 < pts.size()) break;  // the next piece's start
        const Pt p{a.x + (b.x - a.x) * s / std::max(n, 1), a.y + (b.y - a.y) * s / std::max(n, 1)};
        const int i = static_cast<int>(std::floor((p.x - gx0) / cell));
        const int j = static_cast<int>(std::floor((p.y - gy0) / cell));
        const bool in = i >= 0 && j >= 0 && i < nx && j < ny && inside[static_cast<std::size_t>(j) * nx + i];
        const double d = index.Distance(p);
        double g = 0;
        if (in) g = std::isfinite(d) ? R - d : 0;
        else g = R + (std::isfinite(d) ? d : index.reach);
        if (g > report.gouge) report.gouge = g, report.gouge_x = p.x, report.gouge_y = p.y;
        if (plunge && g > report.plunge_gouge) report.plunge_gouge = g;
      }
    }
  }
  // Whether the tool keeps its radius from the drawn pieces all along the
  // straight way from a to b, inside the region (to 1e-4).
  auto StraightClear = [&](Pt a, Pt b) {
    const int n = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 0.005)));
    for (int s = 0; s <= n; ++s) {
      const Pt p{a.x + (b.x - a.x) * s / n, a.y + (b.y - a.y) * s / n};
      const int i = static_cast<int>(std::floor((p.x - gx0) / cell));
      const int j = static_cast<int>(std::floor((p.y - gy0) / cell));
      if (!(i >= 0 && j >= 0 && i < nx && j < ny && inside[static_cast<std::size_t>(j) * nx + i])) return false;
      if (index.Distance(p) < R - 1e-4) return false;
    }
    return true;
  };
  // Links: from the move that lifts the tool to the surface or above to
  // the moves that bring it down again at one place, the way in the plane
  // and the depths before and after.
  {
    bool down = false, lifted = false;
    double lx = 0, ly = 0, lz = 0;  // where the tool left the material
    for (std::size_t k = 0; k < moves.size(); ++k) {
      const Move& m = moves[k];
      const bool endsDown = m.z1 < o.surface_z - 1e-6;
      if (down && !endsDown) {
        lifted = true;
        lx = m.x0, ly = m.y0, lz = m.z0;
      } else if (!down && endsDown && lifted) {
        // Down to the depth the following straight-down moves reach.
        double z = m.z1;
        std::size_t e = k;
        while (e + 1 < moves.size() && moves[e + 1].x0 == moves[e + 1].x1 && moves[e + 1].y0 == moves[e + 1].y1 &&
               moves[e + 1].z1 < moves[e + 1].z0)
          z = moves[++e].z1;
        if (std::fabs(z - lz) < 1e-6 && std::hypot(m.x1 - lx, m.y1 - ly) < R && StraightClear({lx, ly}, {m.x1, m.y1})) {
          if (report.short_links++ == 0) report.short_link_line = m.line;
        }
        lifted = false;
      }
      down = endsDown;
    }
  }
  return report;
}

std::string DescribeResidual(const ResidualReport& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "residual %.3f mm2 in %zu patches (largest %.3f mm2 at %.2f,%.2f), gouge %.4f mm",
                r.residual_area, r.patches.size(), r.largest_patch, r.patches.empty() ? 0.0 : r.patches.front().x,
                r.patches.empty() ? 0.0 : r.patches.front().y, r.gouge);
  std::string s = buf;
  if (r.gouge > 0) {
    std::snprintf(buf, sizeof buf, " at %.3f,%.3f", r.gouge_x, r.gouge_y);
    s += buf;
  }
  if (r.low_rapids > 0) s += "; " + std::to_string(r.low_rapids) + " rapids below the surface, the first in line " +
                            std::to_string(r.low_rapid_line);
  if (r.plunge_gouge > 0) {
    std::snprintf(buf, sizeof buf, "; plunges %.4f mm outside the region", r.plunge_gouge);
    s += buf;
  }
  if (r.short_links > 0) s += "; " + std::to_string(r.short_links) +
                             " lifts over less than the tool radius, the first down in line " +
                             std::to_string(r.short_link_line);
  for (const std::string& e : r.errors) s += "; " + e;
  return s;
}

}  // namespace qz::testing_support
