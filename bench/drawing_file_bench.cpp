// Writing and reading a drawing of 1,000,000 lines in the version-8 format,
// with the heap the program holds at its peak during the write or read
// (drawing included) and the process's peak resident size. Run one
// benchmark per process (--benchmark_filter) for a resident peak of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/mdi_child.h"
#include "files/drawing_file_v8.h"
#include "heap_peak.h"
#include "platform/heap_setup.h"

namespace {

constexpr int kLines = 1000000;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// QZ_DRAWING_BENCH_FILE names the file to write and read instead of a
// scratch one, and keeps it (for open_bench, which reads it with the
// program's heap preparation).
std::string BenchPath() {
  if (const char* kept = std::getenv("QZ_DRAWING_BENCH_FILE")) return kept;
  return "/tmp/qz_drawing_bench_" + std::to_string(::getpid()) + ".ra8";
}
void RemoveBenchFile() {
  if (!std::getenv("QZ_DRAWING_BENCH_FILE")) std::remove(BenchPath().c_str());
}

std::unique_ptr<qz::TMDIChild> MillionLines() {
  auto doc = std::make_unique<qz::TMDIChild>();
  for (int i = 0; i < kLines; ++i) doc->AddLine(1, 0, 1, i, 0, i, 10, 0);
  return doc;
}

void BM_WriteMillionLines(benchmark::State& state) {
  auto doc = MillionLines();
  const std::size_t drawing = bench::HeapBytes();
  bench::HeapPeakReset();
  for (auto _ : state) benchmark::DoNotOptimize(qz::WriteDrawingV8(*doc, BenchPath()));
  state.counters["heap_peak_MB"] = bench::Megabytes(bench::HeapPeakBytes());
  state.counters["over_drawing_MB"] = bench::Megabytes(bench::HeapPeakBytes() - drawing);
  state.counters["rss_peak_MB"] = PeakResidentMegabytes();
  RemoveBenchFile();
}
BENCHMARK(BM_WriteMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadMillionLines(benchmark::State& state) {
  {
    auto doc = MillionLines();
    qz::WriteDrawingV8(*doc, BenchPath());
  }
  std::size_t overDrawing = 0;
  double seconds = 0, cpuSeconds = 0;
  bench::HeapPeakReset();
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<qz::TMDIChild>();
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    benchmark::DoNotOptimize(qz::ReadDrawingV8(*doc, BenchPath()));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpuSeconds += CpuSeconds() - c0;
    state.PauseTiming();
    overDrawing = std::max(overDrawing, bench::HeapPeakBytes() - bench::HeapBytes());
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["heap_peak_MB"] = bench::Megabytes(bench::HeapPeakBytes());
  state.counters["over_drawing_MB"] = bench::Megabytes(overDrawing);
  state.counters["rss_peak_MB"] = PeakResidentMegabytes();
  // Mean time of a read against the goal of 250 ms (below 1 meets it).
  state.counters["goal_ratio"] = seconds / static_cast<double>(state.iterations()) / 0.250;
  state.counters["cpu_goal_ratio"] = cpuSeconds / static_cast<double>(state.iterations()) / 0.250;
  RemoveBenchFile();
}
BENCHMARK(BM_ReadMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reads of 10k, 100k and 1M lines, for the growth of the read time with
// the drawing (time per line should stay level).
void BM_ReadLines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  {
    auto doc = std::make_unique<qz::TMDIChild>();
    for (int i = 0; i < n; ++i) doc->AddLine(1, 0, 1, i, 0, i, 10, 0);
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
  state.SetItemsProcessed(state.iterations() * n);
  RemoveBenchFile();
}
BENCHMARK(BM_ReadLines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

// The heap readied as the program readies it (huge pages, freed memory
// kept): without it most of a large read is the first touch of the element
// store's small pages, and a small read, whose store memory comes back
// warm from the last iteration, grows to a large one by far more than its
// element count.
int main(int argc, char** argv) {
  platform::PrepareHeap();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
