// The settings store reads and writes a few hundred keys at a time; this
// measures one key read and one key write on an ini file of that size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ini_file.h"

namespace {

std::string MakeIni() {
  char tmpl[] = "/tmp/qz-ini-bench-XXXXXX";
  std::string dir = ::mkdtemp(tmpl);
  std::string path = dir + "/QZCAD8.ini";
  platform::TIniFile ini(path);
  for (int s = 0; s < 12; ++s)
    for (int k = 0; k < 30; ++k)
      ini.WriteInteger("SECTION" + std::to_string(s), "Key" + std::to_string(k), k);
  return path;
}

void BM_IniReadInteger(benchmark::State& state) {
  std::string path = MakeIni();
  platform::TIniFile ini(path);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ini.ReadInteger("SECTION11", "Key" + std::to_string(i++ % 30), 0));
  }
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_IniReadInteger);

void BM_IniWriteInteger(benchmark::State& state) {
  std::string path = MakeIni();
  platform::TIniFile ini(path);
  int i = 0;
  for (auto _ : state) {
    ++i;
    benchmark::DoNotOptimize(ini.WriteInteger("SECTION5", "Key" + std::to_string(i % 30), i));
  }
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_IniWriteInteger)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
