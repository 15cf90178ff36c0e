// Raster canvas throughput on a screen-sized backing image: the lines of a
// repaint, XOR rubber bands and texts.
#include <benchmark/benchmark.h>

#include <string_view>

#include "platform/bitmap.h"
#include "platform/text_cp932.h"

namespace {

void BM_LinesOnScreenImage(benchmark::State& state) {
  platform::Bitmap screen(1920, 1080);
  platform::Canvas& c = screen.GetCanvas();
  c.Pen.Style = static_cast<platform::TPenStyle>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      c.MoveTo((i * 37) % 1920, (i * 91) % 1080);
      c.LineTo((i * 53 + 400) % 1920, (i * 17 + 300) % 1080);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LinesOnScreenImage)->Arg(0)->Arg(1);

void BM_XorCircles(benchmark::State& state) {
  platform::Bitmap screen(1920, 1080);
  platform::Canvas& c = screen.GetCanvas();
  c.Pen.Mode = platform::TPenMode::pmNotXor;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) c.Arc(100 + i, 100, 700 + i, 700, 900, 400, 900, 400);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_XorCircles);

// Small one-pixel arcs in copy mode scattered over the image, as a
// repaint of a dense drawing draws them.
void BM_SmallArcs(benchmark::State& state) {
  platform::Bitmap screen(1920, 1080);
  platform::Canvas& c = screen.GetCanvas();
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const int x = (i * 397) % 1860 + 30, y = (i * 211) % 1020 + 30, r = 10 + i % 20;
      c.Arc(x - r, y - r, x + r, y + r, x + r, y - i % 7, x - r, y + i % 5);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SmallArcs);

// One-character texts in a small font, as a repaint of a dense drawing
// writes them.
void BM_SmallCharacters(benchmark::State& state) {
  platform::Bitmap screen(1920, 1080);
  platform::Canvas& c = screen.GetCanvas();
  c.Font.Name = platform::Jp("ＭＳ ゴシック");
  c.Font.Height = 6;
  c.Brush.Style = platform::TBrushStyle::bsClear;
  c.SetTextAlign(platform::TA_BOTTOM);
  const char chars[] = "QZ-12345";
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i)
      c.TextOut((i * 397) % 1900, (i * 211) % 1070 + 8, std::string_view(chars + i % 8, 1));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SmallCharacters);

void BM_TextOut(benchmark::State& state) {
  platform::Bitmap screen(1920, 1080);
  platform::Canvas& c = screen.GetCanvas();
  c.Font.Name = platform::Jp("ＭＳ ゴシック");
  c.Font.Height = 20;
  c.Brush.Style = platform::TBrushStyle::bsClear;
  const std::string text = platform::Jp("寸法 12.5");
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) c.TextOut((i * 37) % 1800, (i * 91) % 1000, text);
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TextOut);

}  // namespace

BENCHMARK_MAIN();
