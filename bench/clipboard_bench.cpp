// The element clipboard under load: copy (write "DERO8.DAT") and paste (read
// it back into a drawing as one undo step) of 100,000 trapped elements, a
// third each lines, arcs and texts. Target: under 300 ms each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "appstate/main_window_state.h"
#include "document/mdi_child.h"
#include "files/clipboard_files.h"

namespace {

constexpr int kElements = 100000;

// The main-window state the clipboard functions read (its program folder).
struct BenchState : qz::MainWindowState {};

// A program folder of its own for the clipboard file, for the whole run.
class ScratchProgramFolder {
 public:
  ScratchProgramFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "qzclipbenchXXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    dir_ = templ;
    state_.ProgramFolder = dir_.string() + "/";
    qz::InstalledMainState = &state_;
  }
  ~ScratchProgramFolder() {
    qz::InstalledMainState = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_;
  BenchState state_;
};

ScratchProgramFolder& Folder() {
  static ScratchProgramFolder folder;
  return folder;
}

std::unique_ptr<qz::TMDIChild> TrappedDrawing() {
  auto doc = std::make_unique<qz::TMDIChild>();
  for (int i = 0; i < kElements; ++i) {
    const double x = i % 1000, y = i / 1000;
    int index = -1;
    switch (i % 3) {
      case 0: index = doc->AddLine(1, 0, 1, x, y, x + 0.5, y + 0.5, 0); break;
      case 1: index = doc->AddArc(2, 0, 1, x, y, 0.4, 0.0, 1.5, 0); break;
      default: index = doc->AddText(3, x, y, 0.0, 2.5, "M10x1.5", "", 0, 0); break;
    }
    doc->Elements[static_cast<std::size_t>(index)].Trapped = 1;
  }
  return doc;
}

void BM_Copy100k(benchmark::State& state) {
  Folder();
  auto doc = TrappedDrawing();
  for (auto _ : state) benchmark::DoNotOptimize(qz::WriteClipboardFile(*doc, 10.0, 20.0, false));
  state.counters["elements"] = kElements;
}
BENCHMARK(BM_Copy100k)->Unit(benchmark::kMillisecond);

void BM_Paste100k(benchmark::State& state) {
  Folder();
  {
    auto source = TrappedDrawing();
    qz::WriteClipboardFile(*source, 10.0, 20.0, false);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<qz::TMDIChild>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(qz::PasteClipboardFile(*doc, 100.0, 100.0));
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
  state.counters["elements"] = kElements;
}
BENCHMARK(BM_Paste100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
