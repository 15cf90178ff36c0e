// Pocket passes of the geometry kernel: the contour-parallel pocket of a
// 1,000-edge wavy profile (lines and shallow arcs) with 10 square islands,
// tool radius 1, step-over half the radius.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kernel/kernel_curve.h"
#include "kernel/pocket.h"
#include "kernel/profile_offset.h"
#include "kernel/tolerances.h"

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

// The tool-centre profiles of the drawn pocket (offset inward by the radius).
KernelList* PocketProfiles(double r) {
  KernelList* loops = ListCreate();
  ListAppend(loops, WavyLoop(1000));
  for (int k = 0; k < 10; ++k) {
    const double a = kTwoPi * k / 10;
    ListAppend(loops, SquareIsland({30 * std::cos(a), 30 * std::sin(a)}, 3));
  }
  KernelProfile* drawn = NewProfile(loops);
  KernelList* out = OffsetProfile(drawn, -r, nullptr, nullptr);
  FreeProfile(drawn);
  return out;
}

void BM_ContourParallelPocket1000(benchmark::State& state) {
  ScopedBaseTolerance tol(1e-9);
  const double r = 1;
  KernelList* profiles = PocketProfiles(r);
  PocketParams* params = SetPocketStep(SetPocketToolRadius(nullptr, r), r / 2);
  SetPocketEntryMode(params, 1);
  int64_t commands = 0, cuts = 0;
  for (auto _ : state) {
    ToolPath* path = NewToolPath();
    benchmark::DoNotOptimize(ContourParallelPocket(profiles, params, path));
    commands = ToolPathCommandCount(path);
    cuts = 0;
    for (ListNode* n = ListFirst(path->commands); n; n = ListNext(n))
      cuts += static_cast<PathCommand*>(ListNodeData(n))->kind == kPathCut;
    FreeToolPath(path);
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["rings"] = static_cast<double>(cuts);
  FreePocketParams(params);
  ListDestroyWith(profiles, FreeProfileData);
}
BENCHMARK(BM_ContourParallelPocket1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
