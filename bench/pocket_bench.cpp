// Pocket passes of the geometry kernel: the contour-parallel and the zigzag
// pocket of a 1,000-edge wavy profile (lines and shallow arcs) with 10
// square islands, tool radius 1, step-over half the radius; beside them
// Clipper (libpolyclipping) on the polygonised pocket: rings by repeated
// offsets, and rows clipped to the tool-centre region.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <cmath>

#include "kernel/curve/kernel_curve.h"
#include "kernel/pocket/pocket.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"
#include "kernel/pocket/zigzag_pocket.h"

namespace {

using namespace kernel;

KernelLoop* WavyLoop(int n) {
  const double radius = 0.1 * n, amplitude = 40;
  KernelList* edges = ListCreate();
  auto at = [&](int i) {
    const double a = kTwoPi * (i % n) / n;
    const double r = radius + amplitude * std::sin(37 * a);
    return Point2{r * std::cos(a), r * std::sin(a)};
  };
  for (int i = 0; i < n; ++i) {
    const Point2 a = at(i), b = at(i + 1);
    const double bulge = (i % 2 == 0) ? 0.0 : ((i % 4 == 1) ? 0.05 : -0.03);
    KernelCurve* c = bulge == 0 ? NewLineCurve(&a, &b) : NewArcCurveByBulge(&a, &b, bulge);
    ListAppend(edges, NewEdge(nullptr, c, 1));
  }
  return NewLoop(nullptr, edges);
}

KernelLoop* SquareIsland(Point2 c, double h) {
  const Point2 p[4] = {{c.x - h, c.y - h}, {c.x - h, c.y + h}, {c.x + h, c.y + h}, {c.x + h, c.y - h}};
  KernelList* edges = ListCreate();
  for (int i = 0; i < 4; ++i) ListAppend(edges, NewEdge(nullptr, NewLineCurve(&p[i], &p[(i + 1) % 4]), 1));
  return NewLoop(nullptr, edges);
}

KernelProfile* DrawnPocket() {
  KernelList* loops = ListCreate();
  ListAppend(loops, WavyLoop(1000));
  for (int k = 0; k < 10; ++k) {
    const double a = kTwoPi * k / 10;
    ListAppend(loops, SquareIsland({30 * std::cos(a), 30 * std::sin(a)}, 3));
  }
  return NewProfile(loops);
}

// The tool-centre profiles of the drawn pocket (offset inward by the radius).
KernelList* PocketProfiles(double r) {
  KernelProfile* drawn = DrawnPocket();
  KernelList* out = OffsetProfile(drawn, -r, nullptr, nullptr);
  FreeProfile(drawn);
  return out;
}

constexpr double kScale = 1e6;

// The drawn pocket polygonised for Clipper: the shallow arcs as 8 chords.
ClipperLib::Paths DrawnPaths() {
  KernelProfile* drawn = DrawnPocket();
  ClipperLib::Paths out;
  for (ListNode* n = ListFirst(drawn->loops); n; n = ListNext(n)) {
    ClipperLib::Path path;
    for (ListNode* m = ListFirst(static_cast<KernelLoop*>(ListNodeData(n))->edges); m; m = ListNext(m)) {
      const auto* e = static_cast<const KernelEdge*>(ListNodeData(m));
      const int steps = e->curve->kind == kCurveLine ? 1 : 8;
      const CurveParam a = EdgeStartParam(e), b = EdgeEndParam(e);
      for (int k = 0; k < steps; ++k) {
        CurveParam q{a.t + (b.t - a.t) * k / steps, 0};
        NormaliseEdgeParam(e, &q);
        Point2 p;
        EdgePointAt(e, &q, &p);
        path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * kScale))});
      }
    }
    out.push_back(path);
  }
  FreeProfile(drawn);
  return out;
}

ClipperLib::Paths ClipperOffsetBy(const ClipperLib::Paths& paths, double d) {
  ClipperLib::ClipperOffset co;
  co.ArcTolerance = 0.01 * kScale;
  co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  co.Execute(out, d * kScale);
  return out;
}

// One pocket pass over the 1,000-edge profile with 10 islands for a tool of
// radius r: the command count and the cuts, reported under `cutsName`. The
// parameters are freed at the end.
template <class Pocket>
void TimePocket(benchmark::State& state, double r, PocketParams* params, Pocket pocket, const char* cutsName) {
  ScopedBaseTolerance tol(1e-9);
  KernelList* profiles = PocketProfiles(r);
  int64_t commands = 0, cuts = 0;
  for (auto _ : state) {
    ToolPath* path = NewToolPath();
    benchmark::DoNotOptimize(pocket(profiles, params, path));
    commands = ToolPathCommandCount(path);
    cuts = 0;
    for (ListNode* n = ListFirst(path->commands); n; n = ListNext(n))
      cuts += static_cast<PathCommand*>(ListNodeData(n))->kind == kPathCut;
    FreeToolPath(path);
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters[cutsName] = static_cast<double>(cuts);
  FreePocketParams(params);
  ListDestroyWith(profiles, FreeProfileData);
}

void BM_ContourParallelPocket1000(benchmark::State& state) {
  const double r = 1;
  PocketParams* params = SetPocketStep(SetPocketToolRadius(nullptr, r), r / 2);
  SetPocketEntryMode(params, 1);
  TimePocket(state, r, params, ContourParallelPocket, "rings");
}
BENCHMARK(BM_ContourParallelPocket1000)->Unit(benchmark::kMillisecond);

// Rings of the same pocket by Clipper: offsets by r, r + s, ... until
// nothing is left (no linking).
void BM_ClipperRings1000(benchmark::State& state) {
  const double r = 1, s = r / 2;
  const ClipperLib::Paths drawn = DrawnPaths();
  int64_t rings = 0;
  for (auto _ : state) {
    rings = 0;
    for (double d = r;; d += s) {
      ClipperLib::Paths ring = ClipperOffsetBy(drawn, -d);
      if (ring.empty()) break;
      rings += static_cast<int64_t>(ring.size());
    }
  }
  state.counters["rings"] = static_cast<double>(rings);
}
BENCHMARK(BM_ClipperRings1000)->Unit(benchmark::kMillisecond);

void BM_ZigzagPocket1000(benchmark::State& state) {
  const double r = 1;
  PocketParams* params = SetPocketAngle(SetPocketStep(SetPocketToolRadius(nullptr, r), r / 2), 0.012345 * kPi / 180);
  TimePocket(state, r, params, ZigzagPocket, "chains");
}
BENCHMARK(BM_ZigzagPocket1000)->Unit(benchmark::kMillisecond);

// Rows of the same pocket by Clipper: the tool-centre region (offset by r)
// and horizontal rows s apart clipped to it as open paths (no linking).
void BM_ClipperZigzagRows1000(benchmark::State& state) {
  const double r = 1, s = r / 2;
  const ClipperLib::Paths drawn = DrawnPaths();
  int64_t segments = 0;
  for (auto _ : state) {
    const ClipperLib::Paths region = ClipperOffsetBy(drawn, -r);
    ClipperLib::IntRect b = ClipperLib::Clipper().GetBounds();
    {
      ClipperLib::Clipper c;
      c.AddPaths(region, ClipperLib::ptClip, true);
      b = c.GetBounds();
    }
    ClipperLib::Paths rows;
    const auto step = static_cast<ClipperLib::cInt>(s * kScale);
    for (ClipperLib::cInt y = b.top + step / 2; y < b.bottom; y += step)
      rows.push_back({{b.left - 1, y}, {b.right + 1, y}});
    ClipperLib::Clipper c;
    c.AddPaths(rows, ClipperLib::ptSubject, false);
    c.AddPaths(region, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    segments = static_cast<int64_t>(open.size());
  }
  state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_ClipperZigzagRows1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
