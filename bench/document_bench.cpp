// Element store and undo of a drawing window under load: a million lines
// appended, and batches of 100,000 and 1,000,000 additions or changes undone
// and redone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>

#include "document/mdi_child.h"

namespace {

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_AppendMillionLines(benchmark::State& state) {
  for (auto _ : state) {
    auto doc = std::make_unique<qz::TMDIChild>();
    for (int i = 0; i < 1000000; ++i) doc->AddLine(0, 0, 1, i, 0, i + 1.0, 1.0, 0);
    benchmark::DoNotOptimize(doc->ElementCount);
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_AppendMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// Undo and redo of one step that added state.range(0) lines.
void BM_UndoRedoBatch(benchmark::State& state) {
  qz::TMDIChild doc;
  for (int i = 0; i < state.range(0); ++i) {
    const int index = doc.AddLine(0, 0, 1, i, 0, i + 1.0, 1.0, 0);
    doc.PushUndo(qz::UO_BATCH_ADDED, index);
  }
  doc.EndUndoStep();
  for (auto _ : state) {
    doc.UndoStep();
    doc.RedoStep();
  }
  benchmark::DoNotOptimize(doc.UndoCount);
}
BENCHMARK(BM_UndoRedoBatch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Undo and redo of one step that moved state.range(0) lines (each entry
// keeps the record from before the move).
void BM_UndoRedoChangeBatch(benchmark::State& state) {
  qz::TMDIChild doc;
  for (int i = 0; i < state.range(0); ++i) doc.AddLine(0, 0, 1, i, 0, i + 1.0, 1.0, 0);
  doc.EndUndoStep();
  for (int i = 0; i < state.range(0); ++i) {
    doc.PushUndo(qz::UO_BATCH_CHANGED, i);
    doc.Elements[static_cast<std::size_t>(i)].Line.Y2 = 2.0;
  }
  doc.EndUndoStep();
  for (auto _ : state) {
    doc.UndoStep();
    doc.RedoStep();
  }
  benchmark::DoNotOptimize(doc.UndoCount);
}
BENCHMARK(BM_UndoRedoChangeBatch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Undo of the newest single step with a long history behind it.
void BM_UndoLatestOfLongHistory(benchmark::State& state) {
  qz::TMDIChild doc;
  for (int i = 0; i < 200000; ++i) {
    doc.PushUndo(qz::UO_ADDED, doc.AddPoint(0, i, 0, 0));
    doc.EndUndoStep();
  }
  for (auto _ : state) {
    doc.UndoStep();
    doc.RedoStep();
  }
}
BENCHMARK(BM_UndoLatestOfLongHistory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
