#pragma once
// The corpus of parts the milling tests run beside the generated pocket
// family: a keyhole, a slot, a star, tangent S-curves, islands 5 % more and
// less than a tool diameter apart, a rounded plate with three islands, and
// every generator of the MILL tab on them (contours outside and inside with
// every approach, compensated, pocket-out, Z levels, open chains, line
// milling, the concentric pocket). For tests only.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cam/cam_job.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/open_chain_offset.h"
#include "cam/mill/pocket_family_test_support.h"
#include "document/mdi_child.h"

namespace qz::mill_corpus {

using namespace pocket_family;

// The corpus: parts of the kinds the family does not hold.

inline CheckLoop Keyhole() {
  // A head of R15 about (0, 0) on a slot 14 wide down to y = -45.
  const double y = -std::sqrt(15.0 * 15 - 7 * 7);
  const double sweep = 2 * pocket_family::kPi - 2 * std::asin(7.0 / 15);
  return {{-7, -45, 0}, {7, -45, 0}, {7, y, std::tan(sweep / 4)}, {-7, y, 0}};
}
inline CheckLoop Slot() { return {{0, 0, 0}, {60, 0, 1}, {60, 12, 0}, {0, 12, 1}}; }
inline CheckLoop Star() {
  CheckLoop l;
  for (int i = 0; i < 10; ++i) {
    const double a = -pocket_family::kPi / 2 + pocket_family::kPi * i / 5, r = i % 2 ? 18 : 45;
    l.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  return l;
}
// Tangent arcs: an S on top of a rectangle.
inline CheckLoop SCurves() { return {{0, 0, 0}, {80, 0, 0}, {80, 30, 0.4}, {40, 30, -0.4}, {0, 30, 0}}; }

struct Part {
  const char* name;
  CheckLoop wall;
  std::vector<CheckLoop> islands;
  double startX, startY;  // where a pocket starts
};

inline std::vector<Part> Parts() {
  // Two islands a tool diameter (10) and 5 % more or less apart.
  const auto apart = [](double gap) {
    return std::vector<CheckLoop>{Circle(50 - 8 - gap / 2, 30, 8), Circle(50 + 8 + gap / 2, 30, 8)};
  };
  return {{"keyhole", Keyhole(), {}, 0, -30},
          {"slot", Slot(), {}, 30, 6},
          {"star", Star(), {}, 0, 0},
          {"S-curves", SCurves(), {}, 40, 12},
          {"islands 1.05 D apart", Rect(0, 0, 100, 60), apart(10.5), 10, 10},
          {"islands 0.95 D apart", Rect(0, 0, 100, 60), apart(9.5), 10, 10},
          {"rounded plate, three islands", RoundedRect(0, -20, 120, 60, 15), IslandSets(5)[2], 60, 0}};
}

// The middle of the wall's first edge moved by `d` to its left (inside for
// a counter-clockwise wall, outside for a negative d).
inline void BesideFirstEdge(const CheckLoop& wall, double d, double& x, double& y) {
  const auto& a = wall[0];
  const auto& b = wall[1];
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  x = (a.x + b.x) / 2 - (b.y - a.y) / len * d;
  y = (a.y + b.y) / 2 + (b.x - a.x) / len * d;
}

// A closed chain of the loop, split at the foot of A on its first entry.
inline std::vector<tgCont> SplitChain(const CheckLoop& loop, double ax, double ay) {
  std::vector<tgCont> chain = Entries(loop);
  SplitContourAtPoint(chain, ax, ay);
  return chain;
}

// An open chain: the loop's vertices from `from` to `to` (lines and arcs).
inline std::vector<tgCont> OpenChain(const CheckLoop& loop) {
  std::vector<tgCont> chain = Entries(loop);
  chain.pop_back();  // the closing entry
  return chain;
}

// A chain of 400 steps of 0.01 mm along x, then a line of 20 up.
inline std::vector<tgCont> TinySteps() {
  std::vector<tgCont> chain;
  for (int i = 0; i < 400; ++i) {
    tgCont e;
    e.Kind = 1;
    e.G[0] = 0.01 * i, e.G[1] = 0;
    e.G[2] = 0.01 * (i + 1), e.G[3] = 0;
    chain.push_back(e);
  }
  tgCont e;
  e.Kind = 1;
  e.G[0] = 4, e.G[1] = 0, e.G[2] = 4, e.G[3] = 20;
  chain.push_back(e);
  return chain;
}

inline void StartOf(const std::vector<tgCont>& chain, double& x, double& y) {
  double u = 0;
  ContourElementEnds(chain.front(), x, y, u, u);
}
inline void EndOf(const std::vector<tgCont>& chain, double& x, double& y) {
  double u = 0;
  ContourElementEnds(chain.back(), u, u, x, y);
}

struct GeneratorRun {
  GeneratorRun(std::string n, std::function<bool()> g) : name(std::move(n)), generate(std::move(g)) {}
  GeneratorRun(std::string n, std::function<bool()> g, bool in, double x, double y, CheckLoop loop)
      : name(std::move(n)), generate(std::move(g)), approached(true), inside(in), ax(x), ay(y), wall(std::move(loop)) {}
  std::string name;
  std::function<bool()> generate;
  // Closed contours: the approach point and the part's wall, on the
  // tool's side when `inside` (a run may be refused where the tool
  // would come down into the part there).
  bool approached = false, inside = false;
  double ax = 0, ay = 0;
  CheckLoop wall;
};

// Every other generator of the MILL tab on the parts: contours outside and
// inside with every approach, compensated, pocket-out, Z levels, open
// chains (offset, compensated, line milling, partial Z level) and the
// concentric pocket, each milled into the last stage of the job
// with the tool the caller set, whose radius is `r`.
inline std::vector<GeneratorRun> GeneratorRuns(double r = 5) {
  std::vector<GeneratorRun> runs;
  for (const Part& part : Parts()) {
    const CheckLoop& wall = part.wall;
    // A beside the middle of the first edge, outside and inside.
    double ox = 0, oy = 0, ix = 0, iy = 0;
    BesideFirstEdge(wall, -20, ox, oy);
    BesideFirstEdge(wall, 8, ix, iy);
    const std::string n = part.name;
    for (const bool outside : {true, false}) {
      const double ax = outside ? ox : ix, ay = outside ? oy : iy;
      for (const MillApproach approach : {MillApproach::kLine, MillApproach::kArcIn, MillApproach::kArcInOut}) {
        runs.push_back({n + " contour " + (outside ? "outside" : "inside") + " approach " +
                            std::to_string(static_cast<int>(approach)),
                        [=] {
                          MillCam().Approach = approach;
                          std::vector<tgCont> path = SplitChain(wall, ax, ay);
                          if (!OffsetClosedContour(path, r, !outside)) return false;
                          double sx = 0, sy = 0;
                          StartOf(path, sx, sy);
                          return GenerateMillContourPath(path, ax, ay, sx, sy, false, !outside);
                        },
                        !outside, ax, ay, wall});
      }
      runs.push_back({n + " compensated contour", [=] {
                        MillCam().Approach = MillApproach::kLine;
                        const std::vector<tgCont> path = SplitChain(wall, ax, ay);
                        double sx = 0, sy = 0;
                        StartOf(path, sx, sy);
                        return GenerateMillContourCompPath(path, ax, ay, sx, sy, false, !outside);
                      },
                      !outside, ax, ay, wall});
      runs.push_back({n + " Z level", [=] {
                        MillCam().Approach = MillApproach::kLine;
                        std::vector<tgCont> path = SplitChain(wall, ax, ay);
                        return GenerateZLevelPath(path, {{0, 0, 0, 0}, {0, 1, -3, 0}, {0, 2, -6, 0}}, ax, ay,
                                                  !outside);
                      }});
    }
    runs.push_back({n + " pocket-out", [=] {
                      std::vector<tgCont> path = SplitChain(wall, ix, iy);
                      return GenerateOikomiShapePath(path, ix, iy, true);
                    }});
    // The open chain of the part's edges, milled outside.
    runs.push_back({n + " open contour", [=] {
                      std::vector<tgCont> path = OpenChain(wall);
                      if (OffsetOpenChainQuiet(path, -r) != OpenOffsetResult::kDone) return false;
                      double sx = 0, sy = 0, ex = 0, ey = 0;
                      StartOf(path, sx, sy);
                      EndOf(path, ex, ey);
                      return GenerateMillOpenContourPath(path, sx - 8, sy - 8, ex + 8, ey + 8);
                    }});
    runs.push_back({n + " compensated open contour", [=] {
                      const std::vector<tgCont> path = OpenChain(wall);
                      double sx = 0, sy = 0, ex = 0, ey = 0;
                      StartOf(path, sx, sy);
                      EndOf(path, ex, ey);
                      return GenerateMillOpenContourCompPath(path, sx - 8, sy - 8, ex + 8, ey + 8);
                    }});
    runs.push_back({n + " line milling", [=] { return GenerateMillLinePath(OpenChain(wall), false); }});
    runs.push_back({n + " partial Z level", [=] {
                      std::vector<tgCont> path = OpenChain(wall);
                      double sx = 0, sy = 0, ex = 0, ey = 0;
                      StartOf(path, sx, sy);
                      EndOf(path, ex, ey);
                      return GeneratePartialZLevelPath(path, {{0, 0, 0, 0}, {0, 1, -3, 0}}, sx - 8, sy,
                                                       ex + 8, ey, false);
                    }});
  }
  runs.push_back({"steps of 0.01 mm, open contour", [=] {
                    std::vector<tgCont> path = TinySteps();
                    if (OffsetOpenChainQuiet(path, -r) != OpenOffsetResult::kDone) return false;
                    double sx = 0, sy = 0, ex = 0, ey = 0;
                    StartOf(path, sx, sy);
                    EndOf(path, ex, ey);
                    return GenerateMillOpenContourPath(path, sx - 8, sy, ex + 8, ey);
                  }});
  runs.push_back({"steps of 0.01 mm, line milling", [] { return GenerateMillLinePath(TinySteps(), false); }});
  runs.push_back({"pocket-out circle", [] { return GenerateOikomiCirclePath(0, 0, 40, 5, 5, true); }});
  runs.push_back({"concentric pocket", [] {
                    PocketContour& pc = WorkContour2();
                    pc.Entries = Entries(Circle(0, 0, 50));
                    const std::vector<tgCont> inner = Entries(Circle(0, 0, 20));
                    pc.Entries.insert(pc.Entries.end(), inner.begin(), inner.end());
                    pc.ChainStarts = {0, 1};
                    return GenerateConcentricPocketPath(35, 0);
                  }});
  return runs;
}

}  // namespace qz::mill_corpus
