// The CAD library's tables as a file fills them: a text DXF of n layers
// (each named once in the LAYER table and used by one LINE), and one of n
// blocks (each holding a LINE) with an INSERT of each, read into the
// drawing model for n = 1,000, 4,000 and 16,000. The per-item time should
// not grow with n: after the runs the program prints, per kind, the
// process CPU time per item at 16,000 over that at 1,000 (goal at most
// 1.1), beside a control of n LINEs on one layer. The heap is readied as
// the program readies it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "cadlib/dxf/ci_dxf_reader.h"
#include "platform/heap_setup.h"

namespace {

const char* const kHeader =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\nFFFFF\n0\nENDSEC\n";

std::string LayersDxf(int n) {
  std::string t = kHeader;
  t += "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n5\n2\n70\n" + std::to_string(n) + "\n";
  char buf[200];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "0\nLAYER\n5\n%X\n2\nLayer %d\n70\n0\n62\n%d\n6\nCONTINUOUS\n",
                  0x100 + i, i, 1 + i % 255);
    t += buf;
  }
  t += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "0\nLINE\n5\n%X\n8\nLayer %d\n10\n%d\n20\n0\n11\n%d\n21\n1\n",
                  0x10000 + i, i, i, i);
    t += buf;
  }
  t += "0\nENDSEC\n0\nEOF\n";
  return t;
}

std::string BlocksDxf(int n) {
  std::string t = kHeader;
  t += "0\nSECTION\n2\nBLOCKS\n";
  char buf[240];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf,
                  "0\nBLOCK\n5\n%X\n8\n0\n2\nPart %d\n70\n0\n10\n0\n20\n0\n3\nPart %d\n"
                  "0\nLINE\n5\n%X\n8\n0\n10\n0\n20\n0\n11\n1\n21\n%d\n0\nENDBLK\n5\n%X\n8\n0\n",
                  0x100 + 3 * i, i, i, 0x101 + 3 * i, i % 7, 0x102 + 3 * i);
    t += buf;
  }
  t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "0\nINSERT\n5\n%X\n8\n0\n2\nPart %d\n10\n%d\n20\n%d\n",
                  0x80000 + i, i, i % 100, i / 100);
    t += buf;
  }
  t += "0\nENDSEC\n0\nEOF\n";
  return t;
}

// The control: n LINEs on layer 0, no table growing with n; its growth is
// what the machine's caches give any file of that size.
std::string LinesDxf(int n) {
  std::string t = kHeader;
  t += "0\nSECTION\n2\nENTITIES\n";
  char buf[200];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "0\nLINE\n5\n%X\n8\n0\n10\n%d\n20\n0\n11\n%d\n21\n1\n", 0x10000 + i, i, i);
    t += buf;
  }
  t += "0\nENDSEC\n0\nEOF\n";
  return t;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The fastest read of each (kind, n), for the growth figures.
std::map<std::pair<std::string, int>, double>& Fastest() {
  static std::map<std::pair<std::string, int>, double> m;
  return m;
}

void Load(benchmark::State& state, const std::string& kind, const std::string& text) {
  const int n = int(state.range(0));
  double best = 1e300;
  for (auto _ : state) {
    auto conv = std::make_unique<cadlib::TciDXFConverter>();
    const double t0 = CpuSeconds();
    cadlib::LoadDXF(*conv, text);
    const double s = CpuSeconds() - t0;
    best = std::min(best, s);
    benchmark::DoNotOptimize(conv->LayoutsCount());
    state.PauseTiming();
    conv.reset();
    state.ResumeTiming();
  }
  state.counters["us_per_item"] = best * 1e6 / n;
  double& slot = Fastest()[{kind, n}];
  slot = slot == 0 ? best : std::min(slot, best);
}

void BM_LoadLayers(benchmark::State& state) { Load(state, "layers", LayersDxf(int(state.range(0)))); }
BENCHMARK(BM_LoadLayers)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_LoadBlocksWithInserts(benchmark::State& state) {
  Load(state, "blocks", BlocksDxf(int(state.range(0))));
}
BENCHMARK(BM_LoadBlocksWithInserts)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_LoadLinesOnOneLayer(benchmark::State& state) { Load(state, "lines", LinesDxf(int(state.range(0)))); }
BENCHMARK(BM_LoadLinesOnOneLayer)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The heap as the program readies it.
  platform::PrepareHeap();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* kind : {"layers", "blocks", "lines"}) {
    const auto& m = Fastest();
    auto a = m.find({kind, 1000}), b = m.find({kind, 4000}), c = m.find({kind, 16000});
    if (a == m.end() || c == m.end()) continue;
    std::printf("%s: %.1f ms / %.1f ms / %.1f ms for 1k / 4k / 16k; per-item growth 1k->16k %.2f (goal <= 1.1)\n",
                kind, a->second * 1e3, b != m.end() ? b->second * 1e3 : 0.0, c->second * 1e3,
                (c->second / 16000) / (a->second / 1000));
  }
  return 0;
}
