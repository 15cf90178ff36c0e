// Hatching one region: a 1,000-vertex outline (a polygon round a 1 m wide
// circle) with 50 circular islands on a grid, at 30 degrees, 10 apart. One
// iteration is what the command does once the pitch is typed: the closure
// check of the boundary and the sweep.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "commands/draw/hatch_command.h"
#include "document/element_records.h"

namespace {

std::vector<qz::tgDrawBase> Region() {
  std::vector<qz::tgDrawBase> els;
  const int n = 1000;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
    qz::tgDrawBase e{};
    e.Kind = qz::EK_LINE;
    e.Line = {500 * std::cos(a), 500 * std::sin(a), 500 * std::cos(b), 500 * std::sin(b)};
    els.push_back(e);
  }
  int islands = 0;
  for (int gx = -3; gx <= 3; ++gx)
    for (int gy = -3; gy <= 3 && islands < 50; ++gy, ++islands) {
      qz::tgDrawBase c{};
      c.Kind = qz::EK_CIRCLE;
      c.Arc = {gx * 100.0, gy * 100.0, 15, 0, 2 * M_PI};
      els.push_back(c);
    }
  qz::tgDrawBase last{};
  last.Kind = qz::EK_CIRCLE;
  last.Arc = {50, 50, 15, 0, 2 * M_PI};
  els.push_back(last);
  return els;
}

void BM_HatchRegion(benchmark::State& state) {
  const std::vector<qz::tgDrawBase> els = Region();
  std::vector<const qz::tgDrawBase*> boundary;
  for (const qz::tgDrawBase& e : els) boundary.push_back(&e);
  qz::tgP2Array segments;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qz::OpenBoundaryEnds(boundary));
    if (qz::HatchRegion(boundary, 30, 10, segments) != qz::HatchStatus::Made)
      state.SkipWithError("hatch refused");
    benchmark::DoNotOptimize(segments.data());
  }
  state.counters["segments"] = static_cast<double>(segments.size());
}
BENCHMARK(BM_HatchRegion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
