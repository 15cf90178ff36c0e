#pragma once
// The generated family of pocket walls and islands the pocket tests and the
// milling benchmark run: walls (rectangles, rounded rectangles, L, T and U
// shapes, necks just narrower than, as wide as and just wider than the
// tool, lines and arcs mixed) with none, one or three islands, tools D2 to
// D20, steps 0.3 D to 0.95 D, contour-parallel and zigzag. A case is milled
// through the MILL job's pocket generator and its NC lines go to the
// residual-material check. For tests and benchmarks only.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "document/mdi_child.h"
#include "support/residual_check.h"

namespace qz::pocket_family {

using testing_support::CheckLoop;
using testing_support::CheckRegion;
using testing_support::CheckResidual;
using testing_support::ResidualOptions;
using testing_support::ResidualReport;

inline constexpr double kPi = 3.141592653589793;

// A drawn loop: vertices with the bulge of the piece to the next one.
struct Shape {
  std::string name;
  CheckLoop wall;
  std::vector<CheckLoop> islands;
};

inline CheckLoop Poly(std::initializer_list<std::pair<double, double>> pts) {
  CheckLoop l;
  for (const auto& [x, y] : pts) l.push_back({x, y, 0});
  return l;
}
inline CheckLoop Circle(double cx, double cy, double r) { return {{cx + r, cy, 1}, {cx - r, cy, 1}}; }
inline CheckLoop Rect(double x0, double y0, double x1, double y1) { return Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }
// A rectangle with corners rounded by r, counter-clockwise.
inline CheckLoop RoundedRect(double x0, double y0, double x1, double y1, double r) {
  const double b = std::tan(kPi / 8);
  return {{x0 + r, y0, 0}, {x1 - r, y0, b}, {x1, y0 + r, 0}, {x1, y1 - r, b},
          {x1 - r, y1, 0}, {x0 + r, y1, b}, {x0, y1 - r, 0}, {x0, y0 + r, b}};
}

// The walls of the family; `r` is the tool radius, for the necks.
inline std::vector<Shape> Walls(double r) {
  std::vector<Shape> w;
  w.push_back({"rectangle", Rect(0, 0, 90, 56), {}});
  w.push_back({"rounded rectangle", RoundedRect(0, 0, 90, 56, 12), {}});
  w.push_back({"L", Poly({{0, 0}, {80, 0}, {80, 30}, {32, 30}, {32, 70}, {0, 70}}), {}});
  w.push_back({"T", Poly({{30, 0}, {56, 0}, {56, 40}, {86, 40}, {86, 66}, {0, 66}, {0, 40}, {30, 40}}), {}});
  w.push_back({"U", Poly({{0, 0}, {90, 0}, {90, 70}, {62, 70}, {62, 24}, {28, 24}, {28, 70}, {0, 70}}), {}});
  for (double gap : {-0.1, 0.0, 0.1}) {
    const double h = r + gap / 2;
    w.push_back({"neck " + std::to_string(2 * r + gap),
                 Poly({{0, 0}, {40, 0}, {40, 20 - h}, {60, 20 - h}, {60, 0}, {100, 0}, {100, 40}, {60, 40},
                       {60, 20 + h}, {40, 20 + h}, {40, 40}, {0, 40}}),
                 {}});
  }
  // Lines and arcs: a convex arc on the right, a concave one on top.
  w.push_back({"arcs and lines", {{0, 0, 0}, {100, 0, 0.3}, {100, 60, -0.2}, {0, 60, 0}}, {}});
  return w;
}

// Island sets for the walls with room: none, one circle, and three (a
// rectangle near the wall, two circles near each other).
inline std::vector<std::vector<CheckLoop>> IslandSets(double r) {
  return {{},
          {Circle(45, 28, 9)},
          {Rect(2 * r + 1, 6, 2 * r + 15, 20), Circle(52, 30, 7), Circle(52 + 12 + 1.5 * r, 30, 5)}};
}

// The loop as the contour search gives it: lines and arcs in their
// drawing form (an arc counter-clockwise from its start to its end angle,
// kind 3, or run the other way, kind 2), a circle as one entry.
inline std::vector<tgCont> Entries(const CheckLoop& loop) {
  if (loop.size() == 2 && loop[0].bulge == 1 && loop[1].bulge == 1) {
    tgCont c;
    c.Kind = 0;
    c.G[0] = (loop[0].x + loop[1].x) / 2;
    c.G[1] = loop[0].y;
    c.G[2] = std::fabs(loop[0].x - loop[1].x) / 2;
    return {c};
  }
  std::vector<tgCont> out;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const auto& a = loop[i];
    const auto& b = loop[(i + 1) % loop.size()];
    tgCont c;
    if (a.bulge == 0) {
      c.Kind = 1;
      c.G[0] = a.x, c.G[1] = a.y, c.G[2] = b.x, c.G[3] = b.y;
    } else {
      const double theta = 4 * std::atan(a.bulge), dx = b.x - a.x, dy = b.y - a.y;
      const double k = 0.5 / std::tan(theta / 2);
      const double cx = (a.x + b.x) / 2 - dy * k, cy = (a.y + b.y) / 2 + dx * k;
      const double sa = std::atan2(a.y - cy, a.x - cx), ea = std::atan2(b.y - cy, b.x - cx);
      c.Kind = theta > 0 ? 3 : 2;
      c.G[0] = cx, c.G[1] = cy, c.G[2] = std::hypot(a.x - cx, a.y - cy);
      c.G[3] = theta > 0 ? sa : ea;
      c.G[4] = theta > 0 ? ea : sa;
    }
    out.push_back(c);
  }
  return out;
}

struct Case {
  Shape shape;
  double diameter, step;  // step as a fraction of the diameter
  bool contourParallel;
  bool hasStart = false;  // the start point (else 5 + D, 5 + D)
  double startX = 0, startY = 0;
};

inline std::string Name(const Case& c) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s, %zu islands, D%g, step %.2f D, %s", c.shape.name.c_str(),
                c.shape.islands.size(), c.diameter, c.step, c.contourParallel ? "contour-parallel" : "zigzag");
  return buf;
}

// The pocket of the case at depth 3 in one level, milled in the window;
// the stage's NC lines. `made` tells whether the generator gave a path.
inline std::vector<std::string> Mill(const Case& c, bool* made) {
  MillCamState& cam = MillCam();
  cam.ToolNumber = 1;
  cam.ToolIndex = 0;
  cam.ToolDiameter = c.diameter;
  cam.Material = 0;
  cam.Info = MillInfoValues{"1", 3, 0, 0, 3, -3, c.step * c.diameter, 100};
  PocketContour& pc = WorkContour2();
  pc.Entries.clear();
  pc.ChainStarts.clear();
  for (std::size_t k = 0; k <= c.shape.islands.size(); ++k) {
    pc.ChainStarts.push_back(pc.Entries.size());
    const std::vector<tgCont> e = Entries(k == 0 ? c.shape.wall : c.shape.islands[k - 1]);
    pc.Entries.insert(pc.Entries.end(), e.begin(), e.end());
  }
  ClearCamStages();
  SetCamMode(2);
  AddCamStage();
  double x = c.hasStart ? c.startX : 5 + c.diameter, y = c.hasStart ? c.startY : 5 + c.diameter;
  *made = GeneratePocketPath(x, y, c.contourParallel);
  std::vector<std::string> lines;
  for (const std::string& l : CamJob().Stages.back().Lines)
    if (l.size() > 6 && l[5] != 'T') lines.push_back(l.substr(6));
  return lines;
}

// The residual check of a case's program.
inline ResidualReport CheckCase(const Case& c, const std::vector<std::string>& program) {
  ResidualOptions o;
  o.tool_radius = c.diameter / 2;
  o.cut_z = -3;
  return CheckResidual(program, {c.shape.wall, c.shape.islands}, o);
}

// Whether a case passes: no uncut patch over 0.05 mm², no gouge over
// 0.01 mm, no lift over less than the tool radius, no word the check could not read; a case the generator refused
// passes only when the tool fits nowhere.
inline bool CasePasses(const ResidualReport& r, bool made) {
  if (!r.errors.empty()) return false;
  if (!made) return r.reachable_area < 0.05;
  return r.largest_patch <= 0.05 && r.gouge <= 0.01 && r.short_links == 0 && r.cutting_moves > 0;
}

// The whole family: walls x island sets (for the walls with room) x tools
// x steps x both kinds. `keep` picks every n-th case, offset by `phase`,
// so the test samples the family and the benchmark can run it whole.
inline std::vector<Case> Family(int keep, int phase) {
  std::vector<Case> all;
  const double tools[] = {2, 4, 6, 10, 16, 20};
  const double steps[] = {0.3, 0.5, 0.6, 0.75, 0.95};
  int n = 0;
  for (double d : tools)
    for (const Shape& wall : Walls(d / 2)) {
      const bool room = wall.name == "rectangle" || wall.name == "rounded rectangle" || wall.name == "arcs and lines";
      const auto sets = room ? IslandSets(d / 2) : std::vector<std::vector<CheckLoop>>{{}};
      for (const auto& islands : sets)
        for (double s : steps)
          for (bool cp : {true, false}) {
            if (n++ % keep != phase) continue;
            Shape shape = wall;
            shape.islands = islands;
            all.push_back({shape, d, s, cp});
          }
    }
  return all;
}

}  // namespace qz::pocket_family
