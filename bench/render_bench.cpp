// Full repaint of a page of lines, arcs and texts into a 1920 x 1080
// off-screen image on the raster canvas, for 10k, 100k and 1M elements
// (after a first repaint, reported apart as first_ms);
// and the 100k page with only the lines, the arcs or the texts left, to see
// what each kind costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/view_transform.h"

namespace {

std::unique_ptr<qz::TMDIChild> MakeDrawing(int count) {
  auto w = std::make_unique<qz::TMDIChild>();
  w->Pages[0].Paper = 0;  // A0: room for a dense drawing
  std::srand(12345);
  auto rnd = [](double lo, double hi) { return lo + (hi - lo) * (std::rand() / double(RAND_MAX)); };
  for (int i = 0; i < count; ++i) {
    const double x = rnd(0, 1189), y = rnd(0, 841);
    switch (i % 3) {
      case 0: w->AddLine(i % 16, i % 6, 1 + i % 3, x, y, x + rnd(-40, 40), y + rnd(-40, 40), 0); break;
      case 1: w->AddArc(i % 16, 0, 1, x, y, rnd(1, 30), rnd(0, 3), rnd(3, 6), 0); break;
      default: w->AddText(i % 16, x, y, 0, 3.5, "QZ-12345", "", 0, 0); break;
    }
  }
  return w;
}

// Repaints the page fitted to the window; `only` 0, 1 or 2 keeps just the
// lines, arcs or texts after the fit (the others are marked deleted), so the
// view is the same as for the whole page.
// Returns the mean wall time of a repaint in seconds.
double Repaint(benchmark::State& state, std::unique_ptr<qz::TMDIChild> window, int only = -1) {
  platform::Bitmap window_image(1920, 1080);
  platform::Bitmap offscreen(1920, 1080);
  qz::ScreenRenderer renderer(*window, window_image.GetCanvas(), &offscreen);
  qz::SetClientArea(*window, 1920, 1080, false);
  qz::ZoomToFit(*window);
  int count = window->ElementCount;
  if (only >= 0) {
    count = 0;
    for (int i = 0; i < window->ElementCount; ++i) {
      if (i % 3 == only)
        ++count;
      else
        window->Elements[static_cast<std::size_t>(i)].Deleted = 1;
    }
  }
  // The first repaint of a window also makes its caches (text masks, the
  // repaint workers' images): timed apart, as the first_ms counter.
  const auto f0 = std::chrono::steady_clock::now();
  qz::RepaintPage(*window, false);
  state.counters["first_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count();
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    qz::RepaintPage(*window, false);
    benchmark::DoNotOptimize(offscreen.Bits());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetItemsProcessed(state.iterations() * count);
  return state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0;
}

// Goals of a whole repaint: 100k elements under 50 ms, 1M under 400 ms.
double GoalSeconds(int count) { return count >= 1000000 ? 0.400 : count >= 100000 ? 0.050 : 0; }

void BM_RepaintPage(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const double mean = Repaint(state, MakeDrawing(count));
  // Mean repaint time over its goal (below 1 meets it).
  if (const double goal = GoalSeconds(count); goal > 0) state.counters["goal_ratio"] = mean / goal;
}
BENCHMARK(BM_RepaintPage)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same repaints with the drawing shared among at most `threads`
// threads (1: on the calling thread alone), from 10,000 elements on.
void BM_RepaintPageThreads(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const qz::RepaintThreading saved = qz::GetRepaintThreading();
  qz::SetRepaintThreading({static_cast<int>(state.range(1)), 10000});
  const double mean = Repaint(state, MakeDrawing(count));
  qz::SetRepaintThreading(saved);
  if (const double goal = GoalSeconds(count); goal > 0) state.counters["goal_ratio"] = mean / goal;
}
BENCHMARK(BM_RepaintPageThreads)
    ->ArgsProduct({{100000, 1000000}, {1, 2, 4, 6}})
    ->Unit(benchmark::kMillisecond);

// The lines (0), arcs (1) or texts (2) of the 100k page alone.
void BM_RepaintOneKind(benchmark::State& state) {
  Repaint(state, MakeDrawing(100000), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RepaintOneKind)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
