// The language table: loading a full-size file (about 1,500 entries) and the
// 455 lookups the main window makes when it is first shown. Both are linear
// by design (first entry of an id wins).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dialogs.h"
#include "appstate/language_table.h"
#include "shell/window/main_form.h"

namespace {

constexpr int kEntries = 1500;

int IdOf(int i) { return 0x100000 + i * 7; }

std::string MakeFolder() {
  char tmpl[] = "/tmp/qzlangbench-XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  std::string folder = std::string(tmpl) + "/";
  std::filesystem::create_directories(folder + "Lang");
  std::ofstream out(folder + "Lang/Japanese.txt", std::ios::binary);
  char id[8];
  for (int i = 0; i < kEntries; ++i) {
    std::snprintf(id, sizeof id, "%06X", IdOf(i));
    out << id << " caption text number " << i << "\r\n";
  }
  return folder;
}

void BM_LoadLanguageFile(benchmark::State& state) {
  const std::string folder = MakeFolder();
  for (auto _ : state) {
    qz::TMainForm form;
    form.ProgramFolder = folder;
    form.IniPath = folder + "QZCAD8.ini";
    form.LoadLanguageFile();
    benchmark::DoNotOptimize(form.MessageTable.data());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadLanguageFile)->Unit(benchmark::kMillisecond);

// 455 lookups spread over the table, as the main window's captions are.
void BM_MainWindowLookups(benchmark::State& state) {
  qz::TMainForm form;
  for (int i = 0; i < kEntries; ++i)
    form.MessageTable.push_back({IdOf(i), "caption text " + std::to_string(i)});
  for (auto _ : state) {
    for (int k = 0; k < 455; ++k)
      benchmark::DoNotOptimize(qz::GetLangTextPtr(&form, IdOf((k * 3) % kEntries)));
  }
}
BENCHMARK(BM_MainWindowLookups)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
