#pragma once
// An independent reading of an NC program for the tests: a small G-code
// interpreter (G00-G03, G17, G40-G42 with the tool radius, G43, G90/G91,
// G80-G89 canned cycles, I/J/R, F/S/T/M) that gives the cutter-centre moves.
// It shares no code with the writer.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qz::testing_support {

struct PlotMove {
  int G = 0;  // 0 rapid, 1 feed, 2 clockwise, 3 counter-clockwise
  double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
  double Cx = 0, Cy = 0;  // arcs
  int Line = 0;
  int Comp = 40;  // cutter compensation in force: 40 off, 41 left, 42 right (programmed path)
};

/// One hole of a canned cycle: where, the cycle, its R plane, bottom and peck.
struct PlotHole {
  int Cycle = 0;
  double X = 0, Y = 0, R = 0, Z = 0, Q = 0, P = 0;
  int Line = 0;
};

/// What a control makes of an arc block that gives its end: an end that
/// lies within 0.001 of the start on both axes (or at the start's angle
/// about the centre) is the start again, and the control cuts a whole
/// circle of the radius; a radius below 0.001 turns round a point. ""
/// when neither. Shared by the tests' NC readers.
inline std::string ArcFault(double x1, double y1, double x2, double y2, double cx, double cy, double radius) {
  if (radius < 0.001 - 1e-9) return "arc of radius " + std::to_string(radius) + ", below the last digit";
  if (std::fabs(x2 - x1) <= 0.001 + 1e-9 && std::fabs(y2 - y1) <= 0.001 + 1e-9)
    return "arc whose ends coincide: a control cuts a whole circle";
  const double turn = std::fabs(std::remainder(std::atan2(y2 - cy, x2 - cx) - std::atan2(y1 - cy, x1 - cx),
                                               6.283185307179586));
  if (turn < 1e-9) return "arc that ends at the angle it starts: a control cuts a whole circle";
  return "";
}

struct Backplot {
  std::vector<PlotMove> Moves;
  std::vector<PlotHole> Holes;
  std::vector<std::string> Errors;
  std::vector<int> Tools;
  bool SpindleOn = false;

  void Run(const std::vector<std::string>& program) {
    double x = 0, y = 0, z = 0;
    int motion = 0;
    bool absolute = true;
    int comp = 40;
    int cycle = 0;            // canned cycle in force (G73, G76, G81-G89), 0 none
    bool returnToR = false;   // G99: back to the R plane, G98: to the start height
    double cycleR = 0, cycleZ = 0, cycleQ = 0, cycleP = 0;
    for (std::size_t n = 0; n < program.size(); ++n) {
      const std::string& line = program[n];
      if (line.empty() || line[0] == '%' || line[0] == 'O' || line[0] == '(') continue;
      std::vector<std::pair<char, double>> words;
      for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '(') {
          i = line.find(')', i);
          if (i == std::string::npos) break;
          ++i;
          continue;
        }
        if (c == ' ') {
          ++i;
          continue;
        }
        char* end = nullptr;
        const double v = std::strtod(line.c_str() + i + 1, &end);
        if (end == line.c_str() + i + 1) {
          Errors.push_back("bad word in line " + std::to_string(n) + ": " + line);
          break;
        }
        words.push_back({c, v});
        i = static_cast<std::size_t>(end - line.c_str());
      }
      bool hasX = false, hasY = false, hasZ = false, hasI = false, hasJ = false, hasR = false;
      double nx = x, ny = y, nz = z, i = 0, j = 0, r = 0;
      for (const auto& [c, v] : words) {
        switch (c) {
          case 'G': {
            const int g = static_cast<int>(std::lround(v));
            if (g >= 0 && g <= 3) {
              motion = g;
              cycle = 0;
            } else if (g == 73 || g == 76 || (g >= 81 && g <= 89)) {
              cycle = g;
            } else if (g == 80) {
              cycle = 0;
            } else if (g >= 40 && g <= 42) {
              comp = g;
            } else if (g == 98 || g == 99) {
              returnToR = g == 99;
            }
            else if (g == 90) absolute = true;
            else if (g == 91) absolute = false;
            else if (g == 17 || g == 43 || g == 49 || (g >= 54 && g <= 59) || g == 92 || g == 56) {}
            else Errors.push_back("G" + std::to_string(g) + " not read");
            break;
          }
          case 'X': hasX = true; nx = absolute ? v : x + v; break;
          case 'Y': hasY = true; ny = absolute ? v : y + v; break;
          case 'Z': hasZ = true; nz = absolute ? v : z + v; break;
          case 'I': hasI = true; i = v; break;
          case 'J': hasJ = true; j = v; break;
          case 'R': hasR = true; r = v; break;
          case 'Q': cycleQ = v; break;
          case 'P': cycleP = v; break;
          case 'T': Tools.push_back(static_cast<int>(v)); break;
          case 'M': if (std::lround(v) == 3) SpindleOn = true; if (std::lround(v) == 5) SpindleOn = false; break;
          default: break;  // F, S, H, D
        }
      }
      if (cycle != 0) {
        // A canned cycle: Z is the bottom and R the R plane; every block
        // with a position drills one hole there.
        if (hasZ) cycleZ = absolute ? nz : cycleR + nz;
        if (hasR) cycleR = r;
        if (!(hasX || hasY)) continue;
        const double start = z;
        Moves.push_back({0, x, y, z, nx, ny, z, 0, 0, static_cast<int>(n)});
        Moves.push_back({0, nx, ny, z, nx, ny, cycleR, 0, 0, static_cast<int>(n)});
        Moves.push_back({1, nx, ny, cycleR, nx, ny, cycleZ, 0, 0, static_cast<int>(n)});
        Holes.push_back({cycle, nx, ny, cycleR, cycleZ, cycleQ, cycleP, static_cast<int>(n)});
        x = nx;
        y = ny;
        z = returnToR ? cycleR : std::max(start, cycleR);
        Moves.push_back({0, nx, ny, cycleZ, nx, ny, z, 0, 0, static_cast<int>(n)});
        continue;
      }
      if (!(hasX || hasY || hasZ || hasI || hasJ)) continue;
      PlotMove m{motion, x, y, z, nx, ny, nz, 0, 0, static_cast<int>(n), comp};
      if (motion == 2 || motion == 3) {
        if (hasR) {
          // Centre from the radius: the shorter arc for R > 0.
          const double dx = nx - x, dy = ny - y, d = std::hypot(dx, dy);
          const double h = std::sqrt(std::max(0.0, r * r - d * d / 4));
          const double sgn = ((motion == 3) == (r > 0)) ? 1 : -1;
          m.Cx = x + dx / 2 - sgn * h * dy / d;
          m.Cy = y + dy / 2 + sgn * h * dx / d;
        } else {
          m.Cx = x + i;
          m.Cy = y + j;
        }
      }
      if ((motion == 2 || motion == 3) && !(hasX || hasY)) {
        // A whole circle.
        m.X2 = x;
        m.Y2 = y;
      } else if (motion == 2 || motion == 3) {
        const std::string fault = ArcFault(x, y, nx, ny, m.Cx, m.Cy, hasR ? std::fabs(r) : std::hypot(i, j));
        if (!fault.empty()) Errors.push_back(fault + " in line " + std::to_string(n) + ": " + line);
      }
      Moves.push_back(m);
      x = nx;
      y = ny;
      z = nz;
    }
  }

  /// Points along a move, `step` apart at most (ends included).
  static std::vector<std::pair<double, double>> Sample(const PlotMove& m, double step) {
    std::vector<std::pair<double, double>> pts;
    if (m.G <= 1) {
      const double len = std::hypot(m.X2 - m.X1, m.Y2 - m.Y1);
      const int k = std::max(1, static_cast<int>(len / step));
      for (int s = 0; s <= k; ++s) pts.push_back({m.X1 + (m.X2 - m.X1) * s / k, m.Y1 + (m.Y2 - m.Y1) * s / k});
      return pts;
    }
    const double r = std::hypot(m.X1 - m.Cx, m.Y1 - m.Cy);
    double a1 = std::atan2(m.Y1 - m.Cy, m.X1 - m.Cx), a2 = std::atan2(m.Y2 - m.Cy, m.X2 - m.Cx);
    double sweep = a2 - a1;
    const double twoPi = 6.283185307179586;
    if (m.G == 3) {
      while (sweep <= 1e-12) sweep += twoPi;
    } else {
      while (sweep >= -1e-12) sweep -= twoPi;
    }
    const int k = std::max(2, static_cast<int>(std::fabs(sweep) * r / step));
    for (int s = 0; s <= k; ++s) {
      const double a = a1 + sweep * s / k;
      pts.push_back({m.Cx + r * std::cos(a), m.Cy + r * std::sin(a)});
    }
    return pts;
  }
};

}  // namespace qz::testing_support
