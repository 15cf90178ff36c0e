// The pick search of a mouse move over a drawing of mixed lines, arcs and
// texts: 10,000 to 1,000,000 elements spread over a 1 m square sheet, with
// the cursor moving across it. The target is under 2 ms per move at 1,000,000.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "commands/command_protocol.h"
#include "commands/picking.h"
#include "document/mdi_child.h"
#include "support/xorshift.h"

namespace {

// The generated drawings and cursor paths: the same numbers on every run.
constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

std::unique_ptr<qz::TMDIChild> MixedDrawing(int count) {
  auto doc = std::make_unique<qz::TMDIChild>();
  qz::testing_support::XorShift r(kSeed);
  for (int i = 0; i < count; ++i) {
    const double x = r.Next(0, 1000), y = r.Next(0, 1000);
    int index;
    switch (i % 3) {
      case 0:
        index = doc->AddLine(0, 0, 1, x, y, x + 1 + r.Next(0, 20), y + r.Next(0, 20), 0);
        break;
      case 1:
        index = doc->AddArc(0, 0, 1, x, y, 1 + r.Next(0, 10), r.Next(0, 3), 3 + r.Next(0, 3), 0);
        break;
      default:
        index = doc->AddText(0, x, y, r.Next(0, 1.5), 3.5, "PART-12", "", 0, 0);
        break;
    }
    if (index >= 0) doc->Elements[static_cast<std::size_t>(index)].Shown = 1;
  }
  // Pick lines, arcs and texts, as the editing commands do.
  doc->PickMask = qz::PM_LINE | qz::PM_ARC | qz::PM_TEXT;
  doc->InputFlags = 0;
  return doc;
}

void BM_FindNearestElement(benchmark::State& state) {
  auto doc = MixedDrawing(static_cast<int>(state.range(0)));
  qz::testing_support::XorShift cursor(kSeed);
  for (auto _ : state) {
    qz::FindNearestElement(*doc, cursor.Next(0, 1000), cursor.Next(0, 1000));
    benchmark::DoNotOptimize(doc->PickCandidateCount);
  }
  state.counters["elements"] = static_cast<double>(doc->ElementCount);
}
BENCHMARK(BM_FindNearestElement)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// The first search after a drawing is loaded, which places every element
// in the window's grid, and a search after one element was moved.
void BM_FirstSearchAfterLoad(benchmark::State& state) {
  auto doc = MixedDrawing(static_cast<int>(state.range(0)));
  qz::testing_support::XorShift cursor(kSeed);
  for (auto _ : state) {
    doc->PickGrid.Clear();
    qz::FindNearestElement(*doc, cursor.Next(0, 1000), cursor.Next(0, 1000));
    benchmark::DoNotOptimize(doc->PickCandidateCount);
  }
}
BENCHMARK(BM_FirstSearchAfterLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SearchAfterAMove(benchmark::State& state) {
  auto doc = MixedDrawing(static_cast<int>(state.range(0)));
  qz::testing_support::XorShift cursor(kSeed);
  qz::FindNearestElement(*doc, 500, 500);
  for (auto _ : state) {
    const auto i = static_cast<std::int32_t>(cursor.Next(0, static_cast<double>(doc->ElementCount)));
    doc->PushUndo(qz::UO_CHANGED, i);
    doc->Elements[static_cast<std::size_t>(i)].D[0] += 50;
    doc->EndUndoStep();
    qz::FindNearestElement(*doc, cursor.Next(0, 1000), cursor.Next(0, 1000));
    benchmark::DoNotOptimize(doc->PickCandidateCount);
  }
}
BENCHMARK(BM_SearchAfterAMove)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
