// The script engine on the loads users feel: a long loop of integer and
// real arithmetic with a string concatenation per pass, loading (tokens and
// declarations) of a long script, and the two loops measured against the
// system's python3 (/usr/bin/python3, not whichever python3 comes first on
// PATH: another build may be much slower) and Free Pascal in the same run:
// 1,000,000 string appends and 10,000,000 integer additions, the goal of
// both at most python3's time. The comparison is printed after the
// benchmarks as ratios to the goals; a missing python3 or fpc shows as n/a.
// Times are processor times, best of three.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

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

// The two loops of the comparison, as script, python3 and Pascal text.
const char* kAppendScript =
    "var i: Integer; s: string;\n"
    "begin\n"
    "  s := '';\n"
    "  for i := 1 to 1000000 do\n"
    "    s := s + 'x';\n"
    "  if Length(s) <> 1000000 then RaiseError(1, 'wrong length');\n"
    "end.";
const char* kAddScript =
    "var i, n: Integer;\n"
    "begin\n"
    "  n := 0;\n"
    "  for i := 1 to 10000000 do\n"
    "    n := n + i;\n"
    "  if n = 0 then RaiseError(1, 'no sum');\n"
    "end.";
// The python loops run in a function (as its locals, the way python is
// fast) and time themselves (processor time of the loop alone, so that the
// interpreter's start does not count), printing the seconds.
const char* kAppendPython =
    "import time\n"
    "def run():\n"
    "    s = ''\n"
    "    for i in range(1, 1000001):\n"
    "        s = s + 'x'\n"
    "    return len(s)\n"
    "t0 = time.process_time()\n"
    "n = run()\n"
    "t = time.process_time() - t0\n"
    "assert n == 1000000\n"
    "print(t)\n";
const char* kAddPython =
    "import time\n"
    "def run():\n"
    "    n = 0\n"
    "    for i in range(1, 10000001):\n"
    "        n = n + i\n"
    "    return n\n"
    "t0 = time.process_time()\n"
    "n = run()\n"
    "t = time.process_time() - t0\n"
    "assert n != 0\n"
    "print(t)\n";
const char* kAppendPascal =
    "program app;\n{$H+}\n"
    "var i: LongInt; s: AnsiString;\n"
    "begin\n"
    "  s := '';\n"
    "  for i := 1 to 1000000 do s := s + 'x';\n"
    "  if Length(s) <> 1000000 then Halt(1);\n"
    "end.\n";
const char* kAddPascal =
    "program add;\n{$Q-}{$R-}\n"
    "var i, n: LongInt;\n"
    "begin\n"
    "  n := 0;\n"
    "  for i := 1 to 10000000 do n := n + i;\n"
    "  if n = 0 then Halt(1);\n"
    "end.\n";

void BM_ScriptLoopMillion(benchmark::State& state) {
  TestHost host;
  for (auto _ : state) {
    if (host.Run(kLoop) != 0) state.SkipWithError("script failed");
  }
}
BENCHMARK(BM_ScriptLoopMillion)->Unit(benchmark::kMillisecond);

void BM_ScriptAppendMillion(benchmark::State& state) {
  TestHost host;
  for (auto _ : state) {
    if (host.Run(kAppendScript) != 0) state.SkipWithError("script failed");
  }
}
BENCHMARK(BM_ScriptAppendMillion)->Unit(benchmark::kMillisecond);

void BM_ScriptAddTenMillion(benchmark::State& state) {
  TestHost host;
  for (auto _ : state) {
    if (host.Run(kAddScript) != 0) state.SkipWithError("script failed");
  }
}
BENCHMARK(BM_ScriptAddTenMillion)->Unit(benchmark::kMillisecond);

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

// ---- The comparison with python3 and Free Pascal --------------------------

// Processor time: the machine may be shared, so wall time says little.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The best of three runs of a program of our own (no input from outside),
// by the processor time of the child; negative when it fails.
double TimeProgram(const std::string& command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const double t0 = ChildCpuSeconds();
    if (std::system(command.c_str()) != 0) return -1;
    const double t = ChildCpuSeconds() - t0;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

// The python3 of the system.
constexpr const char* kPython = "/usr/bin/python3";

// The best of three runs of a python3 loop that prints its own time.
double TimePython(const std::string& script) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    FILE* p = popen((std::string(kPython) + " '" + script + "'").c_str(), "r");
    if (!p) return -1;
    double t = -1;
    if (std::fscanf(p, "%lf", &t) != 1) t = -1;
    if (pclose(p) != 0 || t < 0) return -1;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

double TimeScript(const char* text) {
  TestHost host;
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const double t0 = CpuSeconds();
    if (host.Run(text) != 0) return -1;
    const double t = CpuSeconds() - t0;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

void Write(const std::filesystem::path& p, const char* text) { std::ofstream(p, std::ios::binary) << text; }

// A Free Pascal program compiled in `dir`; the path of the program, or
// empty when fpc is missing or fails.
std::string CompilePascal(const std::filesystem::path& dir, const char* name, const char* text) {
  const std::filesystem::path src = dir / (std::string(name) + ".pas");
  Write(src, text);
  const std::string cmd = "fpc -O2 -FE'" + dir.string() + "' '" + src.string() + "' > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  return (dir / name).string();
}

void Compare() {
  char templ[] = "/tmp/qz-script-benchXXXXXX";
  if (!mkdtemp(templ)) return;
  const std::filesystem::path dir(templ);
  Write(dir / "append.py", kAppendPython);
  Write(dir / "add.py", kAddPython);
  const std::string appendFpc = CompilePascal(dir, "append", kAppendPascal);
  const std::string addFpc = CompilePascal(dir, "add", kAddPascal);
  struct Row {
    const char* Name;
    double Script, Python, Pascal;
  };
  const Row rows[] = {
      {"1,000,000 string appends", TimeScript(kAppendScript), TimePython((dir / "append.py").string()),
       appendFpc.empty() ? -1 : TimeProgram("'" + appendFpc + "'")},
      {"10,000,000 integer additions", TimeScript(kAddScript), TimePython((dir / "add.py").string()),
       addFpc.empty() ? -1 : TimeProgram("'" + addFpc + "'")},
  };
  std::printf("\n%-30s %10s %10s %10s %12s %12s\n", "loop (best of 3, cpu)", "script s", "python3 s", "fpc s",
              "script/py", "script/fpc");
  for (const Row& r : rows) {
    auto cell = [](double v) {
      static char buf[4][32];
      static int k = 0;
      char* b = buf[k++ % 4];
      if (v < 0) std::snprintf(b, 32, "%10s", "n/a");
      else std::snprintf(b, 32, "%10.3f", v);
      return b;
    };
    std::printf("%-30s %s %s %s %12.2f %12.1f\n", r.Name, cell(r.Script), cell(r.Python), cell(r.Pascal),
                r.Python > 0 ? r.Script / r.Python : -1.0, r.Pascal > 0 ? r.Script / r.Pascal : -1.0);
  }
  // The goals as ratios: 1.0 or less meets the goal.
  for (const Row& r : rows) {
    if (r.Python > 0)
      std::printf("goal: %s within 1.0 x %s -> %.2f of the goal\n", r.Name, kPython, r.Script / r.Python);
    else
      std::printf("goal: %s within 1.0 x %s -> %s not found\n", r.Name, kPython, kPython);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Compare();
  return 0;
}
