// Milling benchmarks and the command-line milling run.
//
//   mill_bench                      the benchmarks (Google Benchmark)
//   mill_bench DRAWING OUT.nc --op contour|pocket|zlevel --tool D --depth Z --step S [--post FILE]
//              [--xy-step F] [--zigzag] [--dxf-road open|library]
//   mill_bench DRAWING OUT.nc --op wirecut [--offset W] [--approach A] [--post FILE.cp8]
//   mill_bench --family [KEEP PHASE]
//
// The command-line run does what the MILL tab does on a drawing (.ra8 or
// .dxf) and writes the NC program to OUT.nc; it prints the wall time. A DXF
// file is read as File > Open reads it (bulges as arcs; a file with kinds
// that road leaves out, splines among them, is refused); --dxf-road library
// reads it through the CAD library instead, as 互換 > DXF救済読み込み does
// (bulges as arcs, splines as short lines).
// contour: closed-contour milling of the first closed contour: the contour
// search, the offset by the tool radius, the stage and the program. The
// approach point lies one tool diameter left of the middle of the contour's
// first element; where the tool does not fit that contour on that side, the
// run says so (exit 1) rather than milling another element's side. pocket: the contour-parallel pocket of all closed contours
// and circles: the largest is the wall, the others islands; the XY step is
// F D (0.6 D unless --xy-step says otherwise; --zigzag for zigzag rows) and
// the start point the middle of the wall's box. A drawing the pocket cannot
// take whole is refused (exit 1): lines or arcs outside every closed chain,
// ellipses or curves (the contour search takes neither), an island outside
// the wall, a chain cut short by the contour search's entry limit. The
// reading and the milling are src/cam/mill/drawing_milling.* (the tests run
// them too). The pocket run then checks its program with the
// residual-material check of the tests against every closed loop of the
// drawing, found apart from the milling (drawing_check_test_support.h:
// material the tool could reach but did not, cuts outside the wall or into
// an island, rapids below the top, plunges outside the region) and prints
// both beside the time. zlevel: Z-level
// milling of the first closed contour with a vertical tool-centre section
// at offset 0 from Z 0 down to the depth, levels a step apart.
// wirecut: the first closed contour cut from a start hole A mm left of the
// middle of its first element (--approach, 5 by default), the hole taken
// as the wire-cut contour command takes it: one on the element or the
// contour, or nearer it than the wire offset, is refused with the
// command's message (exit 3) and nothing is written.
// --family: the whole generated pocket family of the tests (every KEEP-th
// case from PHASE on, all of them by default), each through the residual
// check; prints every case that fails, the counts and the times, and exits
// 3 when any fails.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cam/cam_job.h"
#include "cam/cut/cut_contour.h"
#include "cam/mill/drawing_check_test_support.h"
#include "cam/mill/drawing_milling.h"
#include "cam/mill/mill_commands.h"
#include "cam/mill/mill_contour.h"
#include "cam/mill/mill_pocket.h"
#include "cam/mill/mill_post.h"
#include "cam/mill/nc_backplot_test_support.h"
#include "cam/mill/pocket_family_test_support.h"
#include "commands/command_protocol.h"
#include "commands/contour/contour_search.h"
#include "commands/contour/machining_side.h"
#include "document/mdi_child.h"
#include "platform/recording_canvas.h"
#include "render/render_state.h"
#include "support/open_path_check.h"
#include "support/residual_check.h"

namespace {

using namespace qz;

struct Window {
  Window() : canvas(1000, 800), renderer(window, canvas) {}
  TMDIChild window;
  platform::RecordingCanvas canvas;
  ScreenRenderer renderer;
};

void PrepareTool(double diameter, double depth, double step) { PrepareDrawingMillTool(diameter, depth, step); }

testing_support::ResidualReport CheckPocketProgram(const std::vector<std::string>& program, double depth);

// Mills a closed chain already in the window's working contour; false when
// the tool does not fit.
bool MillChain(TMDIChild& w, double ax, double ay, bool toLeft = true) {
  std::vector<tgCont> path = WorkContour(w);
  SplitContourAtPoint(path, ax, ay);
  if (!OffsetClosedContour(path, MillCam().ToolDiameter / 2, toLeft)) return false;
  double sx = 0, sy = 0, ex = 0, ey = 0;
  ContourElementEnds(path.front(), sx, sy, ex, ey);
  AddCamStage();
  GenerateMillContourPath(path, ax, ay, sx, sy, false, toLeft);
  SetCamStage("contour", ax, ay, ax, ay);
  return true;
}

// A wavy ring of `edges` edges about the origin, counter-clockwise.
void StarChain(TMDIChild& w, int edges) {
  std::vector<tgCont>& chain = WorkContour(w);
  chain.clear();
  auto at = [&](int i) {
    const double a = 6.283185307179586 * i / edges, r = 100 + 3 * std::sin(7 * a);
    return std::pair<double, double>{r * std::cos(a), r * std::sin(a)};
  };
  for (int i = 0; i < edges; ++i) {
    tgCont e;
    e.Kind = 1;
    std::tie(e.G[0], e.G[1]) = at(i);
    std::tie(e.G[2], e.G[3]) = at((i + 1) % edges);
    chain.push_back(e);
  }
}

// A closed polygon of `edges` lines about (cx, cy) drawn as elements of
// the window, wavy so that no two edges are in line.
void DrawRing(TMDIChild& w, int edges, double cx, double cy, double radius) {
  auto at = [&](int i) {
    const double a = 6.283185307179586 * i / edges, r = radius * (1 + 0.03 * std::sin(7 * a));
    return std::pair<double, double>{cx + r * std::cos(a), cy + r * std::sin(a)};
  };
  for (int i = 0; i < edges; ++i) {
    const auto [x1, y1] = at(i);
    const auto [x2, y2] = at((i + 1) % edges);
    w.AddLine(1, 0, 1, x1, y1, x2, y2, 0);
  }
}

// The independent check of a milled closed contour: every cutting move at
// depth other than the lead-in and lead-out (from and to the approach point
// A) keeps the tool radius from the chain. Returns the nearest and farthest
// distance of the tool centre from the chain.
std::pair<double, double> CheckMilledContour(const std::vector<tgCont>& chain, const std::vector<std::string>& program,
                                             double ax, double ay) {
  std::vector<testing::PathPiece> pieces;
  for (const tgCont& e : chain) {
    if (e.Kind != 1) continue;
    pieces.push_back({false, e.G[0], e.G[1], e.G[2], e.G[3]});
  }
  testing_support::Backplot plot;
  plot.Run(program);
  std::vector<testing::PathPiece> path;
  for (const auto& m : plot.Moves) {
    if (m.G == 0 || m.Z1 != m.Z2 || m.Z1 >= 0) continue;
    // The lead-in and lead-out, from and to A (as the program rounds it).
    if (std::hypot(m.X1 - ax, m.Y1 - ay) < 0.001 || std::hypot(m.X2 - ax, m.Y2 - ay) < 0.001) continue;
    path.push_back({m.G >= 2, m.X1, m.Y1, m.X2, m.Y2, m.Cx, m.Cy, m.G == 3});
  }
  // The NC words carry three decimals: the centre may stray half a thousandth.
  const testing::OpenPathReport r = testing::CheckOpenPath(pieces, path, 0.5);
  return {r.Nearest, r.Farthest};
}

void BM_ContourOf1000Edges(benchmark::State& state) {
  Window win;
  MillPostImage() = MakeDefaultMillPost();
  PrepareTool(10, 5, 2);
  for (auto _ : state) {
    ClearCamStages();
    StarChain(win.window, 1000);
    // Outside the ring, 20 mm right of the middle of its first edge.
    const tgCont& e = WorkContour(win.window).front();
    const double l = std::hypot(e.G[2] - e.G[0], e.G[3] - e.G[1]);
    const double nx = (e.G[3] - e.G[1]) / l, ny = -(e.G[2] - e.G[0]) / l;
    if (!MillChain(win.window, (e.G[0] + e.G[2]) / 2 + 20 * nx, (e.G[1] + e.G[3]) / 2 + 20 * ny, false)) {
      state.SkipWithError("the offset failed");
      break;
    }
    benchmark::DoNotOptimize(ExpandMillProgram());
  }
}
BENCHMARK(BM_ContourOf1000Edges)->Unit(benchmark::kMillisecond);

// The contour search in a drawing of 100,000 lines (25 closed rings of
// 4,000): from one picked line round its ring.
void BM_ContourSearchIn100000Lines(benchmark::State& state) {
  Window win;
  for (int k = 0; k < 25; ++k) DrawRing(win.window, 4000, 1000.0 * (k % 5), 1000.0 * (k / 5), 400);
  const tgDrawBase& e = win.window.Elements[12 * 4000];
  const double mx = (e.Line.X1 + e.Line.X2) / 2, my = (e.Line.Y1 + e.Line.Y2) / 2;
  for (auto _ : state) {
    if (StartContourSearch(win.window, 12 * 4000, mx, my, PickedSide::kLeft, false) != 1 ||
        FollowContour(win.window) != 20) {
      state.SkipWithError("the ring did not close");
      break;
    }
  }
  state.counters["entries"] = static_cast<double>(WorkContour(win.window).size());
}
BENCHMARK(BM_ContourSearchIn100000Lines)->Unit(benchmark::kMillisecond);

// Search and milling of the longest closed contour the search takes (4,998
// lines) in a drawing of 10,000 lines, and the search of a 10,000-line ring,
// which ends at the entry limit with its message. The milled program is
// checked once, apart from the timing, by the independent reading.
void BM_SearchAndMillClosedContour(benchmark::State& state) {
  const int edges = static_cast<int>(state.range(0));
  Window win;
  TMDIChild& w = win.window;
  DrawRing(w, edges, 0, 0, 300);
  if (edges < 10000) DrawRing(w, 10000 - edges, 2000, 0, 300);
  MillPostImage() = MakeDefaultMillPost();
  PrepareTool(10, 5, 5);
  SetCamMode(2);
  const tgDrawBase& e = w.Elements[0];
  const double l = std::hypot(e.Line.X2 - e.Line.X1, e.Line.Y2 - e.Line.Y1);
  const double nx = -(e.Line.Y2 - e.Line.Y1) / l, ny = (e.Line.X2 - e.Line.X1) / l;
  // Inside the ring, 20 mm from the middle of its first line.
  const double ax = (e.Line.X1 + e.Line.X2) / 2 + 20 * nx, ay = (e.Line.Y1 + e.Line.Y2) / 2 + 20 * ny;
  int result = 0;
  for (auto _ : state) {
    ClearCamStages();
    result = StartContourSearch(w, 0, ax, ay, MachiningSearchSide(true), false) == 1 ? FollowContour(w) : -1;
    if (result != 20) continue;
    if (!MillChain(w, ax, ay)) {
      state.SkipWithError("the offset failed");
      break;
    }
    benchmark::DoNotOptimize(ExpandMillProgram());
  }
  state.counters["closed"] = result == 20;
  if (result == 20) {
    const auto [nearest, farthest] = CheckMilledContour(WorkContour(w), ExpandMillProgram(), ax, ay);
    state.counters["nearest"] = nearest;
    state.counters["farthest"] = farthest;
    if (nearest < 5 - 0.001) state.SkipWithError("the path comes nearer than the tool radius");
  }
  SetCamMode(0);
}
BENCHMARK(BM_SearchAndMillClosedContour)->Arg(4998)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WriteMillionLineProgram(benchmark::State& state) {
  Window win;
  MillPostImage() = MakeDefaultMillPost();
  const std::string path = (std::filesystem::temp_directory_path() / "qz_mill_bench.nc").string();
  for (auto _ : state) {
    state.PauseTiming();
    ClearCamStages();
    SetCamMode(2);
    AddCamStage();
    std::vector<std::string>& lines = CamJob().Stages.back().Lines;
    lines.reserve(1000000);
    lines.push_back("10000T1");
    for (int i = 1; i < 1000000; ++i)
      lines.push_back("10000$X" + std::to_string(i % 1000) + ".125Y" + std::to_string(i % 777) + ".5");
    SetCamStage("lines", 0, 0, 0, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(WriteMillProgram(win.window, path));
  }
  std::filesystem::remove(path);
}
// The contour-parallel pocket of the 1,000-edge wavy ring with ten round
// islands, three levels, from the profile to the stage's NC lines.
void FillPocketWithIslands(TMDIChild& w) {
  StarChain(w, 1000);
  PocketContour& pc = WorkContour2();
  pc.Entries = WorkContour(w);
  pc.ChainStarts = {0};
  for (int i = 0; i < 10; ++i) {
    const double a = 6.283185307179586 * i / 10;
    tgCont c;
    c.Kind = 0;
    c.G[0] = 55 * std::cos(a);
    c.G[1] = 55 * std::sin(a);
    c.G[2] = 8;
    pc.ChainStarts.push_back(pc.Entries.size());
    pc.Entries.push_back(c);
  }
}

void BM_PocketOf1000EdgesWith10Islands(benchmark::State& state) {
  Window win;
  MillPostImage() = MakeDefaultMillPost();
  PrepareTool(10, 5, 2);
  MillCam().Info.XYStep = 6;
  FillPocketWithIslands(win.window);
  std::size_t lines = 0;
  for (auto _ : state) {
    ClearCamStages();
    AddCamStage();
    double x = 0, y = 0;
    if (!GeneratePocketPath(x, y, true)) {
      state.SkipWithError("the pocket failed");
      break;
    }
    lines = CamJob().Stages.back().Lines.size();
  }
  state.counters["nc_lines"] = static_cast<double>(lines);
  // The last run's program through the residual check (not timed).
  std::vector<std::string> program;
  for (const std::string& l : CamJob().Stages.back().Lines)
    if (l.size() > 6 && l[5] != 'T') program.push_back(l.substr(6));
  const testing_support::ResidualReport report = CheckPocketProgram(program, 5);
  state.counters["residual_mm2"] = report.residual_area;
  state.counters["gouge_mm"] = report.gouge;
  state.counters["cut_mm"] = report.cut_length;
  if (report.largest_patch > 0.05 || report.gouge > 0.01)
    state.SkipWithError(testing_support::DescribeResidual(report).c_str());
}
BENCHMARK(BM_PocketOf1000EdgesWith10Islands)->Unit(benchmark::kMillisecond);

void BM_ZigzagPocketOf1000EdgesWith10Islands(benchmark::State& state) {
  Window win;
  MillPostImage() = MakeDefaultMillPost();
  PrepareTool(10, 5, 2);
  MillCam().Info.XYStep = 6;
  FillPocketWithIslands(win.window);
  std::size_t lines = 0;
  for (auto _ : state) {
    ClearCamStages();
    AddCamStage();
    double x = 0, y = 0;
    if (!GeneratePocketPath(x, y, false)) {
      state.SkipWithError("the pocket failed");
      break;
    }
    lines = CamJob().Stages.back().Lines.size();
  }
  state.counters["nc_lines"] = static_cast<double>(lines);
  // The last run's program through the residual check (not timed).
  std::vector<std::string> program;
  for (const std::string& l : CamJob().Stages.back().Lines)
    if (l.size() > 6 && l[5] != 'T') program.push_back(l.substr(6));
  const testing_support::ResidualReport report = CheckPocketProgram(program, 5);
  state.counters["residual_mm2"] = report.residual_area;
  state.counters["gouge_mm"] = report.gouge;
  state.counters["cut_mm"] = report.cut_length;
  if (report.largest_patch > 0.05 || report.gouge > 0.01)
    state.SkipWithError(testing_support::DescribeResidual(report).c_str());
}
BENCHMARK(BM_ZigzagPocketOf1000EdgesWith10Islands)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WriteMillionLineProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

// A chain of the contour search as a loop of the residual check.
testing_support::CheckLoop CheckLoopOf(const std::vector<tgCont>& chain) {
  testing_support::CheckLoop loop;
  for (const tgCont& c : chain) {
    if (c.Kind == 0) {
      loop.push_back({c.G[0] + c.G[2], c.G[1], 1});
      loop.push_back({c.G[0] - c.G[2], c.G[1], 1});
    } else if (c.Kind == 1) {
      loop.push_back({c.G[0], c.G[1], 0});
    } else if (c.Kind == 2 || c.Kind == 3) {
      double sweep = std::fmod(c.G[4] - c.G[3], 6.283185307179586);
      if (sweep <= 0) sweep += 6.283185307179586;
      const double a = c.Kind == 3 ? c.G[3] : c.G[4];
      loop.push_back({c.G[0] + c.G[2] * std::cos(a), c.G[1] + c.G[2] * std::sin(a),
                      (c.Kind == 3 ? 1 : -1) * std::tan(sweep / 4)});
    }
  }
  return loop;
}

// The residual check of the program against the pocket of WorkContour2().
testing_support::ResidualReport CheckPocketProgram(const std::vector<std::string>& program, double depth) {
  const PocketContour& pc = WorkContour2();
  testing_support::CheckRegion region;
  for (std::size_t k = 0; k < pc.ChainStarts.size(); ++k) {
    const std::size_t to = k + 1 < pc.ChainStarts.size() ? pc.ChainStarts[k + 1] : pc.Entries.size();
    const std::vector<tgCont> chain(pc.Entries.begin() + static_cast<std::ptrdiff_t>(pc.ChainStarts[k]),
                                    pc.Entries.begin() + static_cast<std::ptrdiff_t>(to));
    if (k == 0) region.wall = CheckLoopOf(chain);
    else region.islands.push_back(CheckLoopOf(chain));
  }
  testing_support::ResidualOptions o;
  o.tool_radius = MillCam().ToolDiameter / 2;
  o.allowance = MillCam().Info.Thick;
  o.cut_z = -depth;
  return testing_support::CheckResidual(program, region, o);
}

int RunCommandLine(int argc, char** argv) {
  std::string drawing = argv[1], out = argv[2], op = "contour", post, dxfRoad = "open";
  double offset = -1, approach = 5;
  DrawingMillJob job;
  for (int i = 3; i < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--zigzag") {
      job.Zigzag = true;
      --i;
      continue;
    }
    if (i + 1 >= argc) break;
    if (key == "--op") op = argv[i + 1];
    else if (key == "--xy-step") job.XYStep = std::atof(argv[i + 1]);
    else if (key == "--tool") job.Tool = std::atof(argv[i + 1]);
    else if (key == "--depth") job.Depth = std::atof(argv[i + 1]);
    else if (key == "--step") job.Step = std::atof(argv[i + 1]);
    else if (key == "--post") post = argv[i + 1];
    else if (key == "--offset") offset = std::atof(argv[i + 1]);
    else if (key == "--approach") approach = std::atof(argv[i + 1]);
    else if (key == "--dxf-road") dxfRoad = argv[i + 1];
  }
  if (dxfRoad != "open" && dxfRoad != "library") {
    std::fprintf(stderr, "--dxf-road %s: open or library\n", dxfRoad.c_str());
    return 2;
  }
  if (op == "wirecut") return RunWireCutOnDrawing(drawing, out, offset, approach, post);
  if (op == "contour") job.Kind = DrawingMillJob::Op::kContour;
  else if (op == "pocket") job.Kind = DrawingMillJob::Op::kPocket;
  else if (op == "zlevel") job.Kind = DrawingMillJob::Op::kZLevel;
  else {
    std::fprintf(stderr, "--op %s: contour, pocket, zlevel or wirecut\n", op.c_str());
    return 2;
  }
  if (!(job.Tool >= 0.1 && job.Tool <= 300) || !(job.Depth >= 0 && job.Depth <= 1000) || !(job.Step >= 0.001) ||
      !(job.XYStep >= 0.01 && job.XYStep <= 1)) {
    std::fprintf(stderr, "bad tool, depth or step\n");
    return 2;
  }
  Window win;
  TMDIChild& w = win.window;
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  if (post.empty())
    MillPostImage() = MakeDefaultMillPost();
  else if (!MillPostImage().Load(post, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!ReadDrawingToMill(w, drawing, dxfRoad == "library" ? DxfRoad::kLibrary : DxfRoad::kOpen, error)) {
    std::fprintf(stderr, "%s: %s\n", drawing.c_str(), error.c_str());
    return 1;
  }
  DrawingMillResult result;
  if (!MillDrawing(w, job, result)) {
    std::fprintf(stderr, "%s: %s\n", drawing.c_str(), result.Error.c_str());
    return 1;
  }
  if (!WriteMillProgram(w, out)) {
    std::fprintf(stderr, "%s: cannot write\n", out.c_str());
    return 1;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (job.Kind == DrawingMillJob::Op::kPocket) {
    // The residual check against every closed loop of the drawing, found
    // apart from the milling.
    const auto checkStart = std::chrono::steady_clock::now();
    testing_support::ResidualOptions o;
    o.tool_radius = job.Tool / 2;
    o.allowance = MillCam().Info.Thick;
    o.cut_z = -job.Depth;
    const testing_support::ResidualReport report = testing_support::CheckPocketAgainstDrawing(w, result.Program, o);
    const double checkMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - checkStart).count();
    std::printf("%s: %zu lines, %.1f ms; %s; cut length %.0f mm at depth (checked in %.0f ms)\n", out.c_str(),
                result.Program.size(), ms, testing_support::DescribeResidual(report).c_str(), report.cut_length,
                checkMs);
    return report.largest_patch > 0.05 || report.gouge > 0.01 || report.low_rapids > 0 || !report.errors.empty()
               ? 3
               : 0;
  }
  std::printf("%s: %zu lines, %.1f ms\n", out.c_str(), result.Program.size(), ms);
  // The independent check, after the timing.
  if (job.Kind == DrawingMillJob::Op::kContour) {
    const auto [nearest, farthest] = CheckMilledContour(result.Chains.front(), result.Program, result.Ax, result.Ay);
    if (nearest >= 0)
      std::printf("tool centre from the contour: nearest %.4f, farthest %.4f (radius %g; lines only)\n", nearest,
                  farthest, job.Tool / 2);
  }
  return 0;
}

// The pocket family, every `keep`-th case from `phase` on.
int FamilyCommandLine(int keep, int phase) {
  using namespace pocket_family;
  MillPostImage() = MakeDefaultMillPost();
  CamJob().Format = MillPostImage().Format();
  int failed = 0, refused = 0, count = 0;
  double millMs = 0, checkMs = 0, worstPatch = 0, worstGouge = 0, length = 0;
  for (const Case& c : Family(keep, phase)) {
    ++count;
    bool made = false;
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<std::string> program = Mill(c, &made);
    const auto t1 = std::chrono::steady_clock::now();
    const testing_support::ResidualReport r = CheckCase(c, program);
    const auto t2 = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    millMs += ms;
    checkMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    refused += !made;
    length += r.cut_length;
    worstPatch = std::max(worstPatch, r.largest_patch);
    worstGouge = std::max(worstGouge, r.gouge);
    if (!CasePasses(r, made)) {
      ++failed;
      std::printf("FAIL %s%s: %s (%.1f ms)\n", Name(c).c_str(), made ? "" : " (refused)",
                  testing_support::DescribeResidual(r).c_str(), ms);
      std::fflush(stdout);
    }
  }
  std::printf("%d cases, %d failed, %d refused; largest patch %.3f mm2, deepest gouge %.4f mm; cut length %.0f mm; "
              "milled in %.0f ms, checked in %.0f ms\n",
              count, failed, refused, worstPatch, worstGouge, length, millMs, checkMs);
  return failed ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--family") == 0)
    return FamilyCommandLine(argc >= 4 ? std::max(1, std::atoi(argv[2])) : 1, argc >= 4 ? std::atoi(argv[3]) : 0);
  if (argc >= 3 && argv[1][0] != '-') return RunCommandLine(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
