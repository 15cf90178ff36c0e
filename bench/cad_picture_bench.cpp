// The CAD library's picture: drawing a loaded sample's model layout into a
// 1920 x 1080 raster (fitted, background filled, every entity drawn; texts
// through the shipped SHX fonts). The drawings are loaded once, outside the
// measured loop: the figure is the drawing after load. example_2000 is
// there as DXF (its DWG twin is not in the corpus), example_r13 and
// sample_2000 as DWG. The "WithSnaps" forms draw as the open dialog's
// preview does, with the insertion, end, centre and quadrant snap modes set,
// so every drawing also fills the snap matrix. The vector exports draw the same 1920 x 1080 picture
// into a vector picture and write it as SVG text or PDF (in memory).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cadlib/draw/ci_draw.h"
#include "cadlib/dxf/ci_dxf_reader.h"
#include "cadlib/draw/ci_picture_classes.h"
#include "cadlib/fonts/ci_shx_text.h"
#include "platform/vector_picture.h"

namespace {

void DrawSample(benchmark::State& state, const char* name, bool snaps = false) {
  const std::string path = std::string(QZ_SHARED_TESTDATA "/dwg-dxf/") + name;
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("sample missing");
    return;
  }
  auto image = cadlib::CreateCADImageFor(path);
  image->LoadFromFile(path);
  cadlib::TciSHXFontList fonts(QZ_SOURCE_DIR "/data/Fonts", "simplex.shx");
  cadlib::TciCADPicture picture(*image, &fonts);
  cadlib::TciRasterDevice device(1920, 1080);
  if (snaps) picture.SetObjectSnapMask(cadlib::osInsert | cadlib::osEndPt | cadlib::osCenter | cadlib::osQuadrant);
  for (auto _ : state) {
    picture.DrawFitted(device);
    benchmark::DoNotOptimize(device.Pixels().data());
  }
  state.counters["entities"] = picture.EntitiesDrawn();
}

enum class Out { kShapes, kSvg, kPdf };

void ExportSample(benchmark::State& state, const char* name, Out out) {
  const std::string path = std::string(QZ_SHARED_TESTDATA "/dwg-dxf/") + name;
  if (!std::filesystem::exists(path)) {
    state.SkipWithError("sample missing");
    return;
  }
  auto image = cadlib::CreateCADImageFor(path);
  image->LoadFromFile(path);
  cadlib::TciSHXFontList fonts(QZ_SOURCE_DIR "/data/Fonts", "simplex.shx");
  cadlib::TciCADPicture picture(*image, &fonts);
  std::size_t bytes = 0, items = 0;
  for (auto _ : state) {
    auto v = picture.DrawToVector(1920, 1080);
    items = v->Items.size();
    if (out == Out::kSvg) bytes = v->ToSvg().size();
    if (out == Out::kPdf) bytes = v->ToPdf().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["items"] = double(items);
  state.counters["bytes"] = double(bytes);
}

void BM_DrawExample2000(benchmark::State& state) { DrawSample(state, "example_2000.dxf"); }
void BM_VectorExampleR13Dwg(benchmark::State& state) { ExportSample(state, "example_r13.dwg", Out::kShapes); }
void BM_SvgExampleR13Dwg(benchmark::State& state) { ExportSample(state, "example_r13.dwg", Out::kSvg); }
void BM_PdfExampleR13Dwg(benchmark::State& state) { ExportSample(state, "example_r13.dwg", Out::kPdf); }
void BM_SvgHatchPlan(benchmark::State& state) { ExportSample(state, "2013/gh109_1.dxf", Out::kSvg); }
void BM_PdfHatchPlan(benchmark::State& state) { ExportSample(state, "2013/gh109_1.dxf", Out::kPdf); }
void BM_DrawExampleR13Dwg(benchmark::State& state) { DrawSample(state, "example_r13.dwg"); }
void BM_DrawSample2000Dwg(benchmark::State& state) { DrawSample(state, "sample_2000.dwg"); }
void BM_DrawWithSnapsExampleR13Dwg(benchmark::State& state) { DrawSample(state, "example_r13.dwg", true); }

}  // namespace

BENCHMARK(BM_DrawExample2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawExampleR13Dwg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawSample2000Dwg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawWithSnapsExampleR13Dwg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorExampleR13Dwg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgExampleR13Dwg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfExampleR13Dwg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgHatchPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfHatchPlan)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
