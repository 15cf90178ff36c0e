// Loop layer of the geometry kernel: whole-loop offsets (stages, trimming and
// chaining) from 10,000 to 1,000,000 edges, and the union of two 10,000-edge
// profiles, each beside Clipper on the same shapes polygonised (arcs in 8
// chords) in the same run.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "kernel/curve/kernel_curve.h"
#include "kernel/base/kernel_memory.h"
#include "kernel/loop/profile_booleans.h"
#include "kernel/loop/profile_offset.h"
#include "kernel/base/tolerances.h"

namespace {

using namespace kernel;

// A wavy closed loop of n edges, lines and shallow arcs in turn,
// counter-clockwise, its radius growing with n so the edges keep their size.
struct Vertex {
  double x, y, bulge;
};

std::vector<Vertex> Wavy(int n, double dx = 0) {
  const double radius = 0.1 * n, amplitude = 40;
  std::vector<Vertex> v;
  for (int i = 0; i < n; ++i) {
    const double a = kTwoPi * i / n;
    const double r = radius + amplitude * std::sin(37 * a);
    v.push_back({r * std::cos(a) + dx, r * std::sin(a), (i % 2 == 0) ? 0.0 : ((i % 4 == 1) ? 0.05 : -0.03)});
  }
  return v;
}

KernelLoop* LoopOf(const std::vector<Vertex>& v) {
  KernelList* edges = ListCreate();
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    const Point2 a{v[i].x, v[i].y}, b{v[(i + 1) % n].x, v[(i + 1) % n].y};
    KernelCurve* c = v[i].bulge == 0 ? NewLineCurve(&a, &b) : NewArcCurveByBulge(&a, &b, v[i].bulge);
    ListAppend(edges, NewEdge(nullptr, c, 1));
  }
  return NewLoop(nullptr, edges);
}

constexpr double kScale = 1e4;

// The same loop for Clipper: arcs as 8 chords, coordinates in 1e-4 units.
ClipperLib::Path PathOf(const std::vector<Vertex>& v) {
  ClipperLib::Path path;
  const size_t n = v.size();
  for (size_t i = 0; i < n; ++i) {
    const Vertex& a = v[i];
    const Vertex& b = v[(i + 1) % n];
    const int steps = a.bulge == 0 ? 1 : 8;
    const double theta = 4 * std::atan(a.bulge);
    const double cx = b.x - a.x, cy = b.y - a.y, c = std::hypot(cx, cy);
    // Centre of the arc from a to b with that sweep.
    const double h = a.bulge == 0 ? 0 : c / (2 * std::tan(theta / 2));
    const double mx = 0.5 * (a.x + b.x) - h * cy / c, my = 0.5 * (a.y + b.y) + h * cx / c;
    for (int k = 0; k < steps; ++k) {
      double x = a.x, y = a.y;
      if (k > 0) {
        const double t = theta * k / steps, cs = std::cos(t), sn = std::sin(t);
        x = mx + (a.x - mx) * cs - (a.y - my) * sn;
        y = my + (a.x - mx) * sn + (a.y - my) * cs;
      }
      path.push_back({static_cast<ClipperLib::cInt>(std::llround(x * kScale)),
                      static_cast<ClipperLib::cInt>(std::llround(y * kScale))});
    }
  }
  return path;
}

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Arguments: edge count, distance.
void BM_OffsetLoop(benchmark::State& state) {
  const ScopedBaseTolerance tolerance(1e-9);
  const double d = static_cast<double>(state.range(1));
  KernelLoop* source = LoopOf(Wavy(static_cast<int>(state.range(0))));
  int loops = 0;
  const long faults = MinorFaults();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    KernelList* out = OffsetLoop(source, d, nullptr, nullptr);
    loops = ListCount(out);
    ListDestroyWith(out, FreeLoopData);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["loops"] = loops;
  // Mean time over the goal (10,000 edges under 20 ms at any distance, a
  // million under 3 s); below 1 meets it.
  const double goal = state.range(0) <= 10000 ? 0.020 : state.range(0) >= 1000000 ? 3.0 : 0;
  if (goal > 0 && state.iterations() > 0)
    state.counters["goal_ratio"] = seconds / static_cast<double>(state.iterations()) / goal;
  // Pages the calls touched for the first time (each a fault).
  state.counters["page_faults"] =
      static_cast<double>(MinorFaults() - faults) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
  FreeLoop(source);
}
BENCHMARK(BM_OffsetLoop)
    ->Args({10000, 2})
    ->Args({10000, 30})
    ->Args({10000, -30})
    ->Args({100000, 2})
    ->Args({100000, 30})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One offset, the process's first when a row runs alone (for instance
// --benchmark_filter=FirstCall/10000/30): its memory is new, where the rows
// above reuse what their earlier calls left.
void BM_OffsetLoopFirstCall(benchmark::State& state) { BM_OffsetLoop(state); }
// The same first call after PrepareKernelMemory (the program no longer
// runs it at start-up, where its pages stayed resident while it idled;
// BM_OffsetLoopFirstCall is the program's first offset).
void BM_OffsetLoopFirstCallPrepared(benchmark::State& state) {
  PrepareKernelMemory();
  BM_OffsetLoop(state);
}
BENCHMARK(BM_OffsetLoopFirstCallPrepared)
    ->Args({10000, 2})
    ->Args({10000, 30})
    ->Args({10000, -30})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_OffsetLoopFirstCall)
    ->Args({10000, 2})
    ->Args({10000, 30})
    ->Args({10000, -30})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ClipperOffset(benchmark::State& state) {
  const double d = static_cast<double>(state.range(1));
  const ClipperLib::Path path = PathOf(Wavy(static_cast<int>(state.range(0))));
  size_t paths = 0;
  for (auto _ : state) {
    ClipperLib::ClipperOffset offset(2.0, 0.01 * kScale);
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    offset.Execute(out, d * kScale);
    paths = out.size();
  }
  state.counters["loops"] = static_cast<double>(paths);
}
BENCHMARK(BM_ClipperOffset)
    ->Args({10000, 2})
    ->Args({10000, 30})
    ->Args({10000, -30})
    ->Args({100000, 2})
    ->Args({100000, 30})
    ->Args({1000000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

KernelProfile* ProfileOf(KernelLoop* loop) {
  KernelList* l = ListCreate();
  ListAppend(l, loop);
  return NewProfile(l);
}

void BM_UniteProfiles10k(benchmark::State& state) {
  const ScopedBaseTolerance tolerance(1e-9);
  KernelProfile* a = ProfileOf(LoopOf(Wavy(10000)));
  KernelProfile* b = ProfileOf(LoopOf(Wavy(10000, 300)));
  int count = 0;
  for (auto _ : state) {
    KernelList* out = UniteProfiles(a, b, nullptr);
    count = ListCount(out);
    ListDestroyWith(out, FreeProfileData);
  }
  state.counters["profiles"] = count;
  FreeProfile(a);
  FreeProfile(b);
}
BENCHMARK(BM_UniteProfiles10k)->Unit(benchmark::kMillisecond);

void BM_ClipperUnion10k(benchmark::State& state) {
  const ClipperLib::Path a = PathOf(Wavy(10000)), b = PathOf(Wavy(10000, 300));
  size_t count = 0;
  for (auto _ : state) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(a, ClipperLib::ptSubject, true);
    clipper.AddPath(b, ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    count = out.size();
  }
  state.counters["loops"] = static_cast<double>(count);
}
BENCHMARK(BM_ClipperUnion10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
