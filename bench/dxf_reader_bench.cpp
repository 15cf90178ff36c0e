// The CAD library's DXF reader: loading the sample example_2000.dxf into
// the drawing model, and a text DXF of 1,000,000 LINEs, with the heap the
// program holds at its peak (the file's text and the drawing included) and
// the process's peak resident size. Run one benchmark per process
// (--benchmark_filter) for a resident peak of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "heap_peak.h"

namespace {

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_LoadExample2000(benchmark::State& state) {
  const std::string path = QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("example_2000.dxf missing");
    return;
  }
  for (auto _ : state) {
    // As a user's open does: the file is read, then loaded.
    auto conv = std::make_unique<cadlib::TciDXFConverter>();
    std::string text = ReadFile(path);
    cadlib::LoadDXF(*conv, text);
    benchmark::DoNotOptimize(conv->LayoutsCount());
    state.PauseTiming();
    conv.reset();
    state.ResumeTiming();
  }
  state.counters["rss_peak_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_LoadExample2000)->Unit(benchmark::kMillisecond);

std::string MillionLines() {
  std::string t = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                  "0\nSECTION\n2\nENTITIES\n";
  char buf[160];
  for (int i = 0; i < 1000000; ++i) {
    std::snprintf(buf, sizeof buf,
                  "0\nLINE\n5\n%X\n8\n0\n10\n%d.25\n20\n%d.5\n30\n0.0\n11\n%d.75\n21\n%d.125\n31\n0.0\n",
                  i + 0x100, i % 1000, i / 1000, i % 1000 + 10, i / 1000 + 10);
    t += buf;
  }
  t += "0\nENDSEC\n0\nEOF\n";
  return t;
}

// Each iteration reads the text into a new drawing (freed untimed).
void LoadEachIteration(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto conv = std::make_unique<cadlib::TciDXFConverter>();
    cadlib::LoadDXF(*conv, text);
    benchmark::DoNotOptimize(conv->LayoutsCount());
    state.PauseTiming();
    conv.reset();
    state.ResumeTiming();
  }
}

void BM_LoadMillionLines(benchmark::State& state) {
  const std::string text = MillionLines();
  bench::HeapPeakReset();
  LoadEachIteration(state, text);
  state.counters["file_MB"] = bench::Megabytes(text.size());
  state.counters["heap_peak_MB"] = bench::Megabytes(bench::HeapPeakBytes());
  state.counters["rss_peak_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_LoadMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// A solid hatch bounded by one degree-2 spline edge of n control points
// (a zigzag, its knots 0 0 0 1 2 ... n-2 n-2 n-2) and a line back: the
// flattening evaluates 25 points per knot interval.
std::string LongSplineHatch(int n) {
  std::string t = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n"
                  "0\nSECTION\n2\nENTITIES\n0\nHATCH\n5\n2A\n8\n0\n100\nAcDbHatch\n10\n0\n20\n0\n30\n0\n"
                  "210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n2\n72\n4\n94\n2\n73\n0\n74\n0\n";
  t += "95\n" + std::to_string(n + 3) + "\n96\n" + std::to_string(n) + "\n";
  for (int i = 0; i < 3; ++i) t += "40\n0\n";
  for (int i = 1; i <= n - 3; ++i) t += "40\n" + std::to_string(i) + "\n";
  for (int i = 0; i < 3; ++i) t += "40\n" + std::to_string(n - 2) + "\n";
  for (int i = 0; i < n; ++i) t += "10\n" + std::to_string(i) + "\n20\n" + std::to_string(i % 2) + "\n";
  t += "72\n1\n10\n" + std::to_string(n - 1) + "\n20\n" + std::to_string((n - 1) % 2) +
       "\n11\n0\n21\n0\n97\n0\n75\n0\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n";
  return t;
}

void BM_LoadHatchWithLongSplineEdge(benchmark::State& state) {
  const std::string text = LongSplineHatch(int(state.range(0)));
  LoadEachIteration(state, text);
}
BENCHMARK(BM_LoadHatchWithLongSplineEdge)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
