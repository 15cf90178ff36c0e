// Full repaint of a page of lines, arcs and texts into a 1920 x 1080
// off-screen image on the raster canvas, for 10k, 100k and 1M elements
// (after a first repaint, reported apart as first_ms);
// and the 100k page with only the lines, the arcs or the texts left, to see
// what each kind costs; and a page of every stepped kind at sizes down to
// under a pixel, fitted and magnified, with and without the dots, and each
// of its kinds alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "document/geometry.h"
#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/screen_primitives.h"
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

// A page of every stepped kind: lines, arcs, circles, ellipses, four-point
// curves and texts, their sizes spread evenly on a log scale from 0.1 mm to
// 20 mm, so that at the page's fit (about 1.3 pixels a millimetre) a part
// of them is under a pixel, as in a large imported drawing seen whole.
std::unique_ptr<qz::TMDIChild> MakeMixedDrawing(int count) {
  auto w = std::make_unique<qz::TMDIChild>();
  w->Pages[0].Paper = 0;
  std::srand(54321);
  auto rnd = [](double lo, double hi) { return lo + (hi - lo) * (std::rand() / double(RAND_MAX)); };
  for (int i = 0; i < count; ++i) {
    const double x = rnd(0, 1189), y = rnd(0, 841);
    const double size = 0.1 * std::pow(200.0, rnd(0, 1));
    switch (i % 6) {
      case 0: w->AddLine(i % 16, 0, 1, x, y, x + size, y + rnd(-1, 1) * size, 0); break;
      case 1: w->AddArc(i % 16, 0, 1, x, y, size / 2, rnd(0, 3), rnd(3, 6), 0); break;
      case 2: w->AddCircle(i % 16, 0, 1, x, y, size / 2, 0); break;
      case 3: w->AddEllipse(i % 16, 0, 1, x, y, rnd(0, 3), size, size * rnd(0.2, 1), 0, qz::kTwoPi, 0); break;
      case 4: {
        const qz::tgDPoint pts[4] = {{x, y}, {x + size / 3, y + size / 2}, {x + 2 * size / 3, y - size / 2}, {x + size, y}};
        w->AddCurve(i % 16, 0, 1, pts, 4, 0, 0);
        break;
      }
      default: w->AddText(i % 16, x, y, 0, std::min(size, 5.0), "QZ-12345", "", 0, 0); break;
    }
  }
  return w;
}

// Repaints the page fitted to the window; `only` from 0 keeps just the
// elements i with i % `kinds` == only after the fit (the others are marked
// deleted; on the page of lines, arcs and texts 0, 1 and 2 keep the lines,
// the arcs or the texts), so the view is the same as for the whole page.
// Returns the mean wall time of a repaint in seconds. With
// QZ_RENDER_BENCH_DUMP set to a folder, the first repaint's pixels are
// written there as `name`.ppm (to compare two builds' pictures).
double Repaint(benchmark::State& state, const std::string& name, std::unique_ptr<qz::TMDIChild> window,
               int only = -1, double magnify = 1, int kinds = 3) {
  platform::Bitmap window_image(1920, 1080);
  platform::Bitmap offscreen(1920, 1080);
  qz::ScreenRenderer renderer(*window, window_image.GetCanvas(), &offscreen);
  qz::SetClientArea(*window, 1920, 1080, false);
  qz::ZoomToFit(*window);
  if (magnify != 1) qz::SetZoomAt(*window, window->Scale * magnify);
  int count = window->ElementCount;
  if (only >= 0) {
    count = 0;
    for (int i = 0; i < window->ElementCount; ++i) {
      if (i % kinds == only)
        ++count;
      else
        window->SetDeleted(i, true);
    }
  }
  // The first repaint of a window also makes its caches (text masks, the
  // repaint workers' images): timed apart, as the first_ms counter.
  const auto f0 = std::chrono::steady_clock::now();
  qz::RepaintPage(*window, false);
  state.counters["first_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count();
  if (const char* folder = std::getenv("QZ_RENDER_BENCH_DUMP")) {
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << offscreen.Width() << ' ' << offscreen.Height() << "\n255\n";
    const std::uint32_t* bits = offscreen.Bits();
    for (int i = 0; i < offscreen.Width() * offscreen.Height(); ++i) {
      const char rgb[3] = {char(bits[i] >> 16), char(bits[i] >> 8), char(bits[i])};
      out.write(rgb, 3);
    }
  }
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

// Goals of a whole repaint: 100k elements under 35 ms, 1M under 300 ms.
double GoalSeconds(int count) { return count >= 1000000 ? 0.300 : count >= 100000 ? 0.035 : 0; }

void BM_RepaintPage(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const double mean = Repaint(state, "page_" + std::to_string(count), MakeDrawing(count));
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
  const double mean = Repaint(state, "threads_" + std::to_string(count) + "_" + std::to_string(state.range(1)),
                              MakeDrawing(count));
  qz::SetRepaintThreading(saved);
  if (const double goal = GoalSeconds(count); goal > 0) state.counters["goal_ratio"] = mean / goal;
}
BENCHMARK(BM_RepaintPageThreads)
    ->ArgsProduct({{100000, 1000000}, {1, 2, 4, 6}})
    ->Unit(benchmark::kMillisecond);

// The lines (0), arcs (1) or texts (2) of the 100k page alone.
void BM_RepaintOneKind(benchmark::State& state) {
  Repaint(state, "kind_" + std::to_string(state.range(0)), MakeDrawing(100000), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_RepaintOneKind)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The mixed page of every stepped kind, fitted (arg 1 = 1) or magnified
// eight times about its centre (most elements beside the view), with the
// elements under a pixel drawn as dots (arg 2 = 1) or stepped in full (0).
void BM_RepaintMixedKinds(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  qz::SetSmallShapesAsDots(state.range(2) != 0);
  const double mean = Repaint(state,
                              "mixed_" + std::to_string(count) + "_" + std::to_string(state.range(1)) + "_" +
                                  std::to_string(state.range(2)),
                              MakeMixedDrawing(count), -1, static_cast<double>(state.range(1)));
  qz::SetSmallShapesAsDots(true);
  if (const double goal = GoalSeconds(count); goal > 0) state.counters["goal_ratio"] = mean / goal;
}
BENCHMARK(BM_RepaintMixedKinds)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// One kind of the 100k page of every stepped kind, fitted, stepped in full:
// the lines (0), arcs (1), circles (2), ellipses (3), curves (4) or texts (5).
void BM_RepaintMixedOneKind(benchmark::State& state) {
  qz::SetSmallShapesAsDots(false);
  Repaint(state, "mixed_kind_" + std::to_string(state.range(0)), MakeMixedDrawing(100000),
          static_cast<int>(state.range(0)), 1, 6);
  qz::SetSmallShapesAsDots(true);
}
BENCHMARK(BM_RepaintMixedOneKind)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
