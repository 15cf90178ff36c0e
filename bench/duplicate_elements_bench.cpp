// The duplicate search of command 8060 over 100,000 elements of which 10 %
// are copies (exact copies and shorter collinear pieces of lines, copied
// points, circles and arcs). The target is under 500 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "commands/dimension/duplicate_elements.h"
#include "document/mdi_child.h"
#include "support/xorshift.h"

namespace {

// The generated drawings and cursor paths: the same numbers on every run.
constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

std::unique_ptr<qz::TMDIChild> DrawingWithCopies(int count) {
  auto doc = std::make_unique<qz::TMDIChild>();
  qz::testing_support::XorShift r(kSeed);
  const int originals = count - count / 10;
  for (int i = 0; i < originals; ++i) {
    const double x = r.Next(0, 1000), y = r.Next(0, 1000);
    switch (i % 4) {
      case 0: doc->AddLine(0, 0, 1, x, y, x + 1 + r.Next(0, 20), y + r.Next(0, 20), 0); break;
      case 1: doc->AddArc(0, 0, 1, x, y, 1 + r.Next(0, 10), r.Next(0, 3), 3 + r.Next(0, 3), 0); break;
      case 2: doc->AddCircle(0, 0, 1, x, y, 1 + r.Next(0, 10), 0); break;
      default: doc->AddPoint(0, x, y, 0); break;
    }
  }
  for (int i = 0; i < count / 10; ++i) {
    const qz::tgDrawBase e = doc->Elements[static_cast<std::size_t>(static_cast<int>(r.Next(0, originals - 1)))];
    const int index = doc->AppendElement();
    if (index < 0) break;
    qz::tgDrawBase& copy = doc->Elements[static_cast<std::size_t>(index)];
    copy = e;
    if (e.Kind == qz::EK_LINE && i % 2) {  // a shorter piece lying on the original
      copy.Line.X1 = (e.Line.X1 + e.Line.X2) / 2;
      copy.Line.Y1 = (e.Line.Y1 + e.Line.Y2) / 2;
    }
  }
  return doc;
}

void BM_FindDuplicates(benchmark::State& state) {
  const auto doc = DrawingWithCopies(static_cast<int>(state.range(0)));
  std::size_t found = 0;
  for (auto _ : state) {
    found = qz::FindDuplicateElements(*doc).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["duplicates"] = static_cast<double>(found);
}
BENCHMARK(BM_FindDuplicates)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
