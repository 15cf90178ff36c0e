#pragma once
// An independent reading of a wire-cut NC program for the tests: the mill
// tests' G-code interpreter gives the programmed moves, and this adds what a
// wire-EDM control does with them: the wire offset of G41/G42 (start-up to
// the offset of the first block, arcs about convex corners, intersections at
// concave ones, G40 straight back) and the upper guide's UV words of taper
// programs. It shares no code with the writer.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cam/mill/nc_backplot_test_support.h"

namespace qz::testing_support {

struct WireBackplot {
  Backplot Plot;                 ///< the programmed moves (offset words removed)
  std::vector<PlotMove> Wire;    ///< the wire-centre moves in the program plane
  std::vector<int> WireSide;     ///< per wire move: 0 rapid/uncompensated, 1 start-up, 2 offset, 3 cancel
  std::vector<std::string> Errors;
  /// Per program line: U and V in force after it (taper programs).
  std::vector<std::pair<double, double>> UV;
  /// Program lines of the stop code ("M00").
  std::vector<int> Stops;

  void Run(const std::vector<std::string>& program, double offset) {
    std::vector<std::string> plain;
    std::vector<int> side(program.size(), 0);  // side in force for the line's move
    std::vector<int> kind(program.size(), 0);  // 1 start-up line, 3 cancel line
    int current = 0;
    double u = 0, v = 0;
    for (std::size_t n = 0; n < program.size(); ++n) {
      std::string line = program[n], kept;
      int thisKind = 0;
      for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        std::size_t j = i + 1;
        while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.' || line[j] == '-'))
          ++j;
        const std::string word = line.substr(i, j - i);
        if (word == "G41" || word == "G42") {
          current = word == "G41" ? 1 : -1;
          thisKind = 1;
        } else if (word == "G40") {
          thisKind = 3;
        } else if (c == 'D') {
        } else if (c == 'U') {
          u = std::atof(word.c_str() + 1);
        } else if (c == 'V') {
          v = std::atof(word.c_str() + 1);
        } else if (word == "M00") {
          Stops.push_back(static_cast<int>(n));
        } else {
          kept += word;
        }
        i = j;
      }
      side[n] = current;
      kind[n] = thisKind;
      if (thisKind == 3) current = 0;
      UV.push_back({u, v});
      plain.push_back(kept);
    }
    Plot.Run(plain);
    Errors = Plot.Errors;
    // Walk the moves: runs of offset moves between a start-up and a cancel.
    std::size_t k = 0;
    const auto& moves = Plot.Moves;
    while (k < moves.size()) {
      const PlotMove& m = moves[k];
      if (kind[static_cast<std::size_t>(m.Line)] != 1) {
        Emit(m, 0);
        ++k;
        continue;
      }
      std::size_t end = k + 1;
      while (end < moves.size() && kind[static_cast<std::size_t>(moves[end].Line)] != 3) ++end;
      if (end == moves.size()) {
        Errors.push_back("no G40 after the G41/G42 of line " + std::to_string(m.Line));
        return;
      }
      std::vector<Offset> offs;
      // A G41/G42 inside the run turns the offset with the travel.
      std::vector<int> sides;
      for (std::size_t i = k + 1; i < end; ++i) {
        sides.push_back(side[static_cast<std::size_t>(moves[i].Line)]);
        offs.push_back(MakeOffset(moves[i], sides.back() * offset));
      }
      if (offs.empty()) {
        Errors.push_back("no offset block");
        return;
      }
      for (std::size_t i = 0; i + 1 < offs.size(); ++i) Join(offs[i], offs[i + 1], sides[i]);
      PlotMove up = m;
      up.X2 = offs.front().M.X1;
      up.Y2 = offs.front().M.Y1;
      Emit(up, 1);
      for (const Offset& o : offs) {
        Emit(o.M, 2);
        for (const PlotMove& c : o.CornerAfter) Emit(c, 2);
      }
      PlotMove down = moves[end];
      down.X1 = offs.back().M.X2;
      down.Y1 = offs.back().M.Y2;
      Emit(down, 3);
      k = end + 1;
    }
  }

 private:
  struct Offset {
    PlotMove M;                         ///< the offset move
    double T1x = 0, T1y = 0, T2x = 0, T2y = 0;  ///< programmed start and end tangents
    double Px = 0, Py = 0;              ///< programmed end point
    std::vector<PlotMove> CornerAfter;  ///< an arc about a convex corner
  };

  void Emit(const PlotMove& m, int s) {
    Wire.push_back(m);
    WireSide.push_back(s);
  }

  static void Tangent(const PlotMove& m, bool atEnd, double& tx, double& ty) {
    if (m.G <= 1) {
      const double l = std::hypot(m.X2 - m.X1, m.Y2 - m.Y1);
      tx = (m.X2 - m.X1) / l;
      ty = (m.Y2 - m.Y1) / l;
      return;
    }
    const double px = atEnd ? m.X2 : m.X1, py = atEnd ? m.Y2 : m.Y1;
    const double r = std::hypot(px - m.Cx, py - m.Cy);
    const double rx = (px - m.Cx) / r, ry = (py - m.Cy) / r;
    tx = m.G == 3 ? -ry : ry;
    ty = m.G == 3 ? rx : -rx;
  }

  // d > 0 moves to the left of the travel.
  static Offset MakeOffset(const PlotMove& m, double d) {
    Offset o;
    o.M = m;
    Tangent(m, false, o.T1x, o.T1y);
    Tangent(m, true, o.T2x, o.T2y);
    o.Px = m.X2;
    o.Py = m.Y2;
    o.M.X1 = m.X1 - o.T1y * d;
    o.M.Y1 = m.Y1 + o.T1x * d;
    o.M.X2 = m.X2 - o.T2y * d;
    o.M.Y2 = m.Y2 + o.T2x * d;
    return o;
  }

  // Meets offset a (ending at the programmed corner) with offset b.
  void Join(Offset& a, Offset& b, int s) {
    if (std::hypot(a.M.X2 - b.M.X1, a.M.Y2 - b.M.Y1) < 1e-9) return;
    const double cross = a.T2x * b.T1y - a.T2y * b.T1x;
    if (s * cross < 0) {
      // Convex for the wire: an arc about the corner.
      PlotMove arc = a.M;
      arc.G = s > 0 ? 2 : 3;
      arc.X1 = a.M.X2;
      arc.Y1 = a.M.Y2;
      arc.X2 = b.M.X1;
      arc.Y2 = b.M.Y1;
      arc.Cx = a.Px;
      arc.Cy = a.Py;
      a.CornerAfter.push_back(arc);
      return;
    }
    // Concave: both offsets end at their intersection nearest the corner.
    double bestX = 0, bestY = 0, best = 1e300;
    for (const auto& [x, y] : Intersections(a.M, b.M)) {
      const double d = std::hypot(x - a.Px, y - a.Py);
      if (d < best) {
        best = d;
        bestX = x;
        bestY = y;
      }
    }
    if (best == 1e300) {
      Errors.push_back("offsets do not meet at line " + std::to_string(a.M.Line));
      return;
    }
    a.M.X2 = b.M.X1 = bestX;
    a.M.Y2 = b.M.Y1 = bestY;
  }

  static std::vector<std::pair<double, double>> Intersections(const PlotMove& a, const PlotMove& b) {
    std::vector<std::pair<double, double>> out;
    const bool la = a.G <= 1, lb = b.G <= 1;
    if (la && lb) {
      const double d1x = a.X2 - a.X1, d1y = a.Y2 - a.Y1, d2x = b.X2 - b.X1, d2y = b.Y2 - b.Y1;
      const double den = d1x * d2y - d1y * d2x;
      if (std::fabs(den) < 1e-15) return out;
      const double t = ((b.X1 - a.X1) * d2y - (b.Y1 - a.Y1) * d2x) / den;
      out.push_back({a.X1 + t * d1x, a.Y1 + t * d1y});
      return out;
    }
    if (!la && !lb) {
      const double r1 = std::hypot(a.X1 - a.Cx, a.Y1 - a.Cy), r2 = std::hypot(b.X1 - b.Cx, b.Y1 - b.Cy);
      const double dx = b.Cx - a.Cx, dy = b.Cy - a.Cy, d = std::hypot(dx, dy);
      if (d < 1e-12 || d > r1 + r2 || d < std::fabs(r1 - r2)) return out;
      const double p = (r1 * r1 - r2 * r2 + d * d) / (2 * d), h = std::sqrt(std::max(0.0, r1 * r1 - p * p));
      const double mx = a.Cx + p * dx / d, my = a.Cy + p * dy / d;
      out.push_back({mx - h * dy / d, my + h * dx / d});
      out.push_back({mx + h * dy / d, my - h * dx / d});
      return out;
    }
    const PlotMove& l = la ? a : b;
    const PlotMove& c = la ? b : a;
    const double r = std::hypot(c.X1 - c.Cx, c.Y1 - c.Cy);
    const double dx = l.X2 - l.X1, dy = l.Y2 - l.Y1;
    const double fx = l.X1 - c.Cx, fy = l.Y1 - c.Cy;
    const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - r * r;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return out;
    for (const double sg : {-1.0, 1.0}) {
      const double t = (-qb + sg * std::sqrt(disc)) / (2 * qa);
      out.push_back({l.X1 + t * dx, l.Y1 + t * dy});
    }
    return out;
  }
};

}  // namespace qz::testing_support
