// The script engine on the two loads users feel: a long loop of integer and
// real arithmetic with a string concatenation per pass, and loading (tokens
// and declarations) of a long script.
#include <benchmark/benchmark.h>

#include <string>

#include "script/engine/script_test_host.h"

namespace {

using qz::script::TestHost;

const char* kLoop =
    "var i, n: Integer; x: Double; s: string;\n"
    "begin\n"
    "  n := 0; x := 0;\n"
    "  for i := 1 to 1000000 do begin\n"
    "    n := n + i mod 7 * 3;\n"
    "    x := x + i * 0.5;\n"
    "    s := 'n' + IntToStr(i);\n"
    "  end;\n"
    "end.";

void BM_ScriptLoopMillion(benchmark::State& state) {
  TestHost host;
  for (auto _ : state) {
    if (host.Run(kLoop) != 0) state.SkipWithError("script failed");
  }
}
BENCHMARK(BM_ScriptLoopMillion)->Unit(benchmark::kMillisecond);

std::string LongScript(int lines) {
  std::string s = "var total: Integer; name: string;\n";
  int written = 1;
  int k = 0;
  while (written + 8 < lines) {
    s += "procedure P" + std::to_string(k) + "(a: Integer; var b: string);\n";
    s += "var i: Integer;\n";
    s += "begin\n";
    s += "  for i := 1 to a do\n";
    s += "    if i mod 2 = 0 then b := b + 'x' else b := b + 'y';\n";
    s += "  total := total + a * " + std::to_string(k) + ";\n";
    s += "end;\n";
    written += 7;
    ++k;
  }
  s += "begin\n";
  ++written;
  while (written < lines - 1) {
    s += "  total := total + 1;\n";
    ++written;
  }
  s += "end.\n";
  return s;
}

void BM_ScriptLoad10000Lines(benchmark::State& state) {
  const std::string text = LongScript(10000);
  TestHost host;
  for (auto _ : state) {
    host.Engine.SetText(text);
    if (host.Engine.GetErrorCode() != 0) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_ScriptLoad10000Lines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
