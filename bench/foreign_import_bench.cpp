// Imports of foreign formats at size: a 20 MB JWW drawing made by repeating
// the object records of an outside sample (through the panel into a
// drawing, as File > Open does), and an NC program of 1,000,000 blocks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "document/mdi_child.h"
#include "files/cadpanel/cad_panel.h"
#include "files/cadpanel/panel_import.h"
#include "files/nc_import.h"

namespace {

std::string FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// The sample's header, then its object records repeated to `size` bytes
/// (each repetition declares its classes anew, as the archive allows), and
/// the end tag.
std::string BigJww(std::size_t size) {
  const std::string sample = FileBytes(QZ_SHARED_TESTDATA "/jww/ezjww/Test7.jww");
  const std::size_t cls = sample.find("CData");
  if (sample.empty() || cls == std::string::npos || cls < 8) return {};
  const std::size_t stream = cls - 6;  // the first class tag: FFFF, schema, name length
  const std::size_t count = stream - 2;
  if (sample.size() < stream + 2 || sample.compare(sample.size() - 2, 2, std::string(2, '\0')) != 0)
    return {};
  const std::string body = sample.substr(stream, sample.size() - 2 - stream);
  std::string out = sample.substr(0, count);
  out += "\xff\xff";
  out.append("\xff\xff\xff\x7f", 4);  // a 32-bit count large enough for every class
  while (out.size() + body.size() < size) out += body;
  out.append(2, '\0');
  return out;
}

void BM_OpenJww20MB(benchmark::State& state) {
  const std::string bytes = BigJww(20u << 20);
  if (bytes.empty()) {
    state.SkipWithError("outside sample ezjww/Test7.jww missing");
    return;
  }
  long elements = 0;
  for (auto _ : state) {
    qz::TCADPanel panel;
    std::string error;
    panel.LoadJwwBytes(bytes, error);
    qz::TMDIChild doc;
    qz::ImportPanelEntities(doc, panel, "big.jww", true, {});
    elements = doc.ElementCount;
    benchmark::DoNotOptimize(elements);
  }
  state.counters["MB"] = static_cast<double>(bytes.size()) / (1 << 20);
  state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_OpenJww20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A milling program: lines and arcs around a pocket, block numbers,
/// feeds and comments, `blocks` blocks long.
std::string NcProgram(int blocks) {
  std::string s = "%\nO1000 (BENCH)\nG21 G90 G17\nG00 X0 Y0 Z5.\n";
  char line[96];
  for (int n = 0; n < blocks; ++n) {
    const double x = (n % 1000) * 0.5, y = (n / 1000 % 1000) * 0.5;
    switch (n % 4) {
      case 0: std::snprintf(line, sizeof line, "N%d G01 X%.3f Y%.3f F800\n", n, x, y); break;
      case 1: std::snprintf(line, sizeof line, "N%d G02 X%.3f Y%.3f I0.25 J0.\n", n, x + 0.5, y); break;
      case 2: std::snprintf(line, sizeof line, "N%d G03 X%.3f Y%.3f R0.25 (arc)\n", n, x, y); break;
      default: std::snprintf(line, sizeof line, "N%d G00 Z2. M08\n", n); break;
    }
    s += line;
  }
  return s + "M30\n%\n";
}

void BM_ImportNc1MBlocks(benchmark::State& state) {
  const std::string program = NcProgram(1000000);
  long elements = 0;
  for (auto _ : state) {
    qz::TMDIChild doc;
    qz::ReadNcText(doc, program);
    elements = doc.ElementCount;
  }
  state.counters["elements"] = static_cast<double>(elements);
}
BENCHMARK(BM_ImportNc1MBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
