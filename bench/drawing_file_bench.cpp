// Writing and reading a drawing of 1,000,000 lines in the version-8 format.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/mdi_child.h"
#include "files/drawing_file_v8.h"

namespace {

constexpr int kLines = 1000000;

std::string BenchPath() { return "/tmp/qz_drawing_bench_" + std::to_string(::getpid()) + ".ra8"; }

std::unique_ptr<qz::TMDIChild> MillionLines() {
  auto doc = std::make_unique<qz::TMDIChild>();
  for (int i = 0; i < kLines; ++i) doc->AddLine(1, 0, 1, i, 0, i, 10, 0);
  return doc;
}

void BM_WriteMillionLines(benchmark::State& state) {
  auto doc = MillionLines();
  for (auto _ : state) benchmark::DoNotOptimize(qz::WriteDrawingV8(*doc, BenchPath()));
  std::remove(BenchPath().c_str());
}
BENCHMARK(BM_WriteMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadMillionLines(benchmark::State& state) {
  {
    auto doc = MillionLines();
    qz::WriteDrawingV8(*doc, BenchPath());
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<qz::TMDIChild>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(qz::ReadDrawingV8(*doc, BenchPath()));
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  std::remove(BenchPath().c_str());
}
BENCHMARK(BM_ReadMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
