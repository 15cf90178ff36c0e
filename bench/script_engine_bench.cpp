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

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "platform/heap_setup.h"
#include "script/engine/script_pacer.h"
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


// ---- The table of loop shapes beside python3 ---------------------------------
//
// Each shape is the same work written as a script and as a python3 function
// (its variables locals, the way python is fast); both print their result,
// which must agree, so the two do the same work. Script and python3 take
// turns, kRounds times; the table gives medians with minimum and maximum of
// the processor time of the loop alone and the median ratio.

struct Shape {
  const char* Name;
  const char* Script;  // ends with WriteLn of the result
  const char* Python;  // the body of run(), returning the result
};

// Shapes over a million passes (N); the string appends also at 100k and 10M
// for their growth.
const Shape kShapes[] = {
    {"for: s := s + 'x'",
     "var i: Integer; s: string;\nbegin s := ''; for i := 1 to N do s := s + 'x'; WriteLn(IntToStr(Length(s))); end.",
     "    s = ''\n    for i in range(1, N + 1):\n        s = s + 'x'\n    return len(s)\n"},
    {"for: s := s + t (variable)",
     "var i: Integer; s, t: string;\nbegin s := ''; t := 'ab'; for i := 1 to N do s := s + t; "
     "WriteLn(IntToStr(Length(s))); end.",
     "    s = ''\n    t = 'ab'\n    for i in range(1, N + 1):\n        s = s + t\n    return len(s)\n"},
    {"for: s := s + c (char)",
     "var i: Integer; s: string; c: Char;\nbegin s := ''; c := 'z'; for i := 1 to N do s := s + c; "
     "WriteLn(IntToStr(Length(s))); end.",
     "    s = ''\n    c = 'z'\n    for i in range(1, N + 1):\n        s = s + c\n    return len(s)\n"},
    {"for: s := s + IntToStr(i mod 10)",
     "var i: Integer; s: string;\nbegin s := ''; for i := 1 to N do s := s + IntToStr(i mod 10); "
     "WriteLn(IntToStr(Length(s))); end.",
     "    s = ''\n    for i in range(1, N + 1):\n        s = s + str(i % 10)\n    return len(s)\n"},
    {"for: s := s + Copy(t, 2, 3)",
     "var i: Integer; s, t: string;\nbegin s := ''; t := 'abcdef'; for i := 1 to N do s := s + Copy(t, 2, 3); "
     "WriteLn(IntToStr(Length(s))); end.",
     "    s = ''\n    t = 'abcdef'\n    for i in range(1, N + 1):\n        s = s + t[1:4]\n    return len(s)\n"},
    {"for: n := (n + i * 3 - 1) mod 1000003",
     "var i, n: Integer;\nbegin n := 0; for i := 1 to N do n := (n + i * 3 - 1) mod 1000003; "
     "WriteLn(IntToStr(n)); end.",
     "    n = 0\n    for i in range(1, N + 1):\n        n = (n + i * 3 - 1) % 1000003\n    return n\n"},
    {"while: n := n + i mod 7; i := i + 1",
     "var i, n: Integer;\nbegin n := 0; i := 1; while i <= N do begin n := n + i mod 7; i := i + 1; end; "
     "WriteLn(IntToStr(n)); end.",
     "    n = 0\n    i = 1\n    while i <= N:\n        n = n + i % 7\n        i = i + 1\n    return n\n"},
    {"repeat: n := n + i mod 7; i := i + 1",
     "var i, n: Integer;\nbegin n := 0; i := 1; repeat n := n + i mod 7; i := i + 1; until i > N; "
     "WriteLn(IntToStr(n)); end.",
     "    n = 0\n    i = 1\n    while True:\n        n = n + i % 7\n        i = i + 1\n        if i > N:\n"
     "            break\n    return n\n"},
    {"for: x := x * 0.5 + i / 4",
     "var i: Integer; x: Double;\nbegin x := 0; for i := 1 to N do x := x * 0.5 + i / 4; "
     "WriteLn(IntToStr(Trunc(x))); end.",
     "    x = 0.0\n    for i in range(1, N + 1):\n        x = x * 0.5 + i / 4\n    return int(x)\n"},
    {"for: a[i mod 100] := a[i mod 100] + i mod 7",
     "var i, k, n: Integer; a: array of Integer;\nbegin SetArrayLength(a, 100); "
     "for i := 1 to N do a[i mod 100] := a[i mod 100] + i mod 7; n := 0; for k := 0 to 99 do n := n + a[k]; "
     "WriteLn(IntToStr(n)); end.",
     "    a = [0] * 100\n    for i in range(1, N + 1):\n        a[i % 100] = a[i % 100] + i % 7\n"
     "    return sum(a)\n"},
    {"for: n := n + F(i) (a function per pass)",
     "var i, n: Integer;\nfunction F(k: Integer): Integer; begin Result := k mod 7; end;\n"
     "begin n := 0; for i := 1 to N do n := n + F(i); WriteLn(IntToStr(n)); end.",
     "    def f(k):\n        return k % 7\n    n = 0\n    for i in range(1, N + 1):\n        n = n + f(i)\n"
     "    return n\n"},
    {"for: r.Count := r.Count + i mod 3",
     "type TRec = record Count, Other: Integer; end;\nvar i: Integer; r: TRec;\n"
     "begin r.Count := 0; for i := 1 to N do r.Count := r.Count + i mod 3; WriteLn(IntToStr(r.Count)); end.",
     "    class Rec:\n        __slots__ = ('count', 'other')\n    r = Rec()\n    r.count = 0\n"
     "    for i in range(1, N + 1):\n        r.count = r.count + i % 3\n    return r.count\n"},
    // Shapes written after the tuning above, never tuned for: what the
    // engine gives for work it was not shaped to.
    {"untuned: nested for, n := n + j mod 3",
     "var i, j, n: Integer;\nbegin n := 0; for i := 1 to N div 10 do for j := 1 to 10 do n := n + j mod 3; "
     "WriteLn(IntToStr(n)); end.",
     "    n = 0\n    for i in range(1, N // 10 + 1):\n        for j in range(1, 11):\n            n = n + j % 3\n"
     "    return n\n"},
    {"untuned: case i mod 4 of",
     "var i, n: Integer;\nbegin n := 0; for i := 1 to N do case i mod 4 of 0: n := n + 1; 1: n := n + 2; "
     "else n := n - 1; end; WriteLn(IntToStr(n)); end.",
     "    n = 0\n    for i in range(1, N + 1):\n        k = i % 4\n        if k == 0:\n            n = n + 1\n"
     "        elif k == 1:\n            n = n + 2\n        else:\n            n = n - 1\n    return n\n"},
    // The language reads a text's characters with StrGet (it has no s[i]).
    {"untuned: if StrGet(t, i mod 5 + 1) = 'c'",
     "var i, n: Integer; t: string;\nbegin n := 0; t := 'abcde'; for i := 1 to N do "
     "if StrGet(t, i mod 5 + 1) = 'c' then n := n + 1; WriteLn(IntToStr(n)); end.",
     "    n = 0\n    t = 'abcde'\n    for i in range(1, N + 1):\n        if t[i % 5] == 'c':\n"
     "            n = n + 1\n    return n\n"},
    {"untuned: n := n + Pos('d', t)",
     "var i, n: Integer; t: string;\nbegin n := 0; t := 'abcdef'; for i := 1 to N do n := n + Pos('d', t); "
     "WriteLn(IntToStr(n)); end.",
     "    n = 0\n    t = 'abcdef'\n    for i in range(1, N + 1):\n        n = n + t.find('d') + 1\n    return n\n"},
    // Shapes of other kinds, timed beside python3 the same way: nested and
    // flattened arrays, string functions, recursion, blocks as loop bodies,
    // case, boolean conditions, var parameters, characters of a text,
    // sorting, a real function with locals, records in an array, a
    // function with a loop and locals, a sieve of booleans.
    {"2D: a[i][j] of array of array of Double",
     "var i, j, k: Integer; s: Double; a: array of array of Double;\nbegin SetArrayLength(a, 100); "
     "for i := 0 to 99 do SetArrayLength(a[i], 100);\nfor k := 1 to N div 10000 do for i := 0 to 99 do "
     "for j := 0 to 99 do a[i][j] := a[i][j] + i * 0.5 + j;\ns := 0; for i := 0 to 99 do for j := 0 to 99 do "
     "s := s + a[i][j]; WriteLn(IntToStr(Trunc(s))); end.",
     "    a = [[0.0] * 100 for _ in range(100)]\n    for k in range(1, N // 10000 + 1):\n"
     "        for i in range(100):\n            for j in range(100):\n"
     "                a[i][j] = a[i][j] + i * 0.5 + j\n    s = 0.0\n    for i in range(100):\n"
     "        for j in range(100):\n            s = s + a[i][j]\n    return int(s)\n"},
    {"flat: a[i * 100 + j] of array of Double",
     "var i, j, k: Integer; s: Double; a: array of Double;\nbegin SetArrayLength(a, 10000);\n"
     "for k := 1 to N div 10000 do for i := 0 to 99 do "
     "for j := 0 to 99 do a[i * 100 + j] := a[i * 100 + j] + i * 0.5 + j;\ns := 0; for i := 0 to 9999 do "
     "s := s + a[i]; WriteLn(IntToStr(Trunc(s))); end.",
     "    a = [0.0] * 10000\n    for k in range(1, N // 10000 + 1):\n"
     "        for i in range(100):\n            for j in range(100):\n"
     "                a[i * 100 + j] = a[i * 100 + j] + i * 0.5 + j\n    s = 0.0\n    for i in range(10000):\n"
     "        s = s + a[i]\n    return int(s)\n"},
    {"text: IntToStr, Pos, Copy in a block (N/10)",
     "var i, n: Integer; s: string;\nbegin n := 0; for i := 1 to N div 10 do begin s := 'k' + IntToStr(i) + '=v'; "
     "n := n + Pos('=', s) + Length(Copy(s, 2, 3)); end; WriteLn(IntToStr(n)); end.",
     "    n = 0\n    for i in range(1, N // 10 + 1):\n        s = 'k' + str(i) + '=v'\n"
     "        n = n + s.find('=') + 1 + len(s[1:4])\n    return n\n"},
    {"recursion: Fib(27)",
     "function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\n"
     "begin WriteLn(IntToStr(Fib(27))); end.",
     "    def fib(n):\n        return n if n < 2 else fib(n - 1) + fib(n - 2)\n    return fib(27)\n"},
    {"for: begin n := (n + i * 3 - 1) mod 1000003 end",
     "var i, n: Integer;\nbegin n := 0; for i := 1 to N do begin n := (n + i * 3 - 1) mod 1000003; end; "
     "WriteLn(IntToStr(n)); end.",
     "    n = 0\n    for i in range(1, N + 1):\n        n = (n + i * 3 - 1) % 1000003\n    return n\n"},
    {"case: i mod 4 of four branches",
     "var i, n: Integer;\nbegin n := 0; for i := 1 to N do case i mod 4 of 0: n := n + 1; 1: n := n + 3; "
     "2: n := n - 1; else n := n + 2; end; WriteLn(IntToStr(n)); end.",
     "    n = 0\n    for i in range(1, N + 1):\n        m = i % 4\n        if m == 0:\n            n = n + 1\n"
     "        elif m == 1:\n            n = n + 3\n        elif m == 2:\n            n = n - 1\n        else:\n"
     "            n = n + 2\n    return n\n"},
    {"if: and/or conditions, else if",
     "var i, n: Integer;\nbegin n := 0; for i := 1 to N do if (i mod 3 = 0) and (i mod 5 <> 0) then n := n + 1 "
     "else if (i mod 7 = 0) or (i mod 11 = 0) then n := n + 2; WriteLn(IntToStr(n)); end.",
     "    n = 0\n    for i in range(1, N + 1):\n        if i % 3 == 0 and i % 5 != 0:\n            n = n + 1\n"
     "        elif i % 7 == 0 or i % 11 == 0:\n            n = n + 2\n    return n\n"},
    {"if: not and xor in an else-if chain",
     "var i, n: Integer; go: Boolean;\nbegin n := 0; go := False; for i := 1 to N do if not (i mod 4 = 0) and not go "
     "then n := n + 1 else if (i mod 6 = 0) xor go then begin n := n + 2; go := not go; end else go := not go; "
     "WriteLn(IntToStr(n)); end.",
     "    n = 0\n    go = False\n    for i in range(1, N + 1):\n        if not (i % 4 == 0) and not go:\n"
     "            n = n + 1\n        elif (i % 6 == 0) != go:\n            n = n + 2\n            go = not go\n"
     "        else:\n            go = not go\n    return n\n"},
    {"call: procedure with a var parameter",
     "var i, n: Integer;\nprocedure Bump(var x: Integer; k: Integer); begin x := x + k mod 5; end;\n"
     "begin n := 0; for i := 1 to N do Bump(n, i); WriteLn(IntToStr(n)); end.",
     "    def bump(x, k):\n        return x + k % 5\n    n = 0\n    for i in range(1, N + 1):\n"
     "        n = bump(n, i)\n    return n\n"},
    {"chars: Ord(StrGet(s, j)) over a text",
     "var i, j, n: Integer; s: string;\nbegin s := ''; for i := 1 to 1000 do s := s + Chr(97 + i mod 7); n := 0;\n"
     "for i := 1 to N div 1000 do for j := 1 to Length(s) do if Ord(StrGet(s, j)) = 97 then n := n + 1 else n := n + Ord(StrGet(s, j)) mod 3;"
     " WriteLn(IntToStr(n)); end.",
     "    s = ''\n    for i in range(1, 1001):\n        s = s + chr(97 + i % 7)\n    n = 0\n"
     "    for i in range(1, N // 1000 + 1):\n        for j in range(len(s)):\n            if ord(s[j]) == 97:\n"
     "                n = n + 1\n            else:\n                n = n + ord(s[j]) % 3\n    return n\n"},
    {"sort: insertion sort of 1500 Integers",
     "var i, j, t, x: Integer; go: Boolean; a: array of Integer;\nbegin SetArrayLength(a, 1500); x := 12345;\n"
     "for i := 0 to 1499 do begin x := (x * 1103 + 12345) mod 65536; a[i] := x; end;\n"
     "for i := 1 to 1499 do begin t := a[i]; j := i - 1; go := True; while go do "
     "if a[j] > t then begin a[j + 1] := a[j]; j := j - 1; go := j >= 0; end else go := False; a[j + 1] := t; end;\n"
     "WriteLn(IntToStr(a[0] + a[750] * 3 + a[1499] * 7)); end.",
     "    a = [0] * 1500\n    x = 12345\n    for i in range(1500):\n        x = (x * 1103 + 12345) % 65536\n"
     "        a[i] = x\n    for i in range(1, 1500):\n        t = a[i]\n        j = i - 1\n"
     "        while j >= 0 and a[j] > t:\n            a[j + 1] = a[j]\n            j = j - 1\n"
     "        a[j + 1] = t\n    return a[0] + a[750] * 3 + a[1499] * 7\n"},
    {"real function: Dist with locals and Sqrt (N/4)",
     "var i: Integer; s: Double;\nfunction Dist(x1, y1, x2, y2: Double): Double; var dx, dy: Double; "
     "begin dx := x2 - x1; dy := y2 - y1; Result := Sqrt(dx * dx + dy * dy); end;\n"
     "begin s := 0; for i := 1 to N div 4 do s := s + Dist(i mod 10, 0, 3, i mod 13); "
     "WriteLn(IntToStr(Trunc(s))); end.",
     "    import math\n    def dist(x1, y1, x2, y2):\n        dx = x2 - x1\n        dy = y2 - y1\n"
     "        return math.sqrt(dx * dx + dy * dy)\n    s = 0.0\n    for i in range(1, N // 4 + 1):\n"
     "        s = s + dist(i % 10, 0, 3, i % 13)\n    return int(s)\n"},
    {"records: p[i mod 100].X in an array of records",
     "type TPt = record X, Y: Integer; end;\nvar i, n: Integer; p: array of TPt;\nbegin SetArrayLength(p, 100);\n"
     "for i := 1 to N do begin p[i mod 100].X := p[i mod 100].X + i mod 7; p[i mod 100].Y := i; end;\n"
     "n := 0; for i := 0 to 99 do n := n + p[i].X + p[i].Y mod 10; WriteLn(IntToStr(n)); end.",
     "    class Pt:\n        __slots__ = ('x', 'y')\n        def __init__(self):\n            self.x = 0\n"
     "            self.y = 0\n    p = [Pt() for _ in range(100)]\n    for i in range(1, N + 1):\n"
     "        p[i % 100].x = p[i % 100].x + i % 7\n        p[i % 100].y = i\n    n = 0\n"
     "    for i in range(100):\n        n = n + p[i].x + p[i].y % 10\n    return n\n"},
    {"function: Gcd with a while loop and a local (N/4)",
     "var i, n: Integer;\nfunction Gcd(a, b: Integer): Integer; var t: Integer; begin while b <> 0 do begin "
     "t := a mod b; a := b; b := t; end; Result := a; end;\n"
     "begin n := 0; for i := 1 to N div 4 do n := n + Gcd(i, 360); WriteLn(IntToStr(n)); end.",
     "    def gcd(a, b):\n        while b != 0:\n            t = a % b\n            a = b\n            b = t\n"
     "        return a\n    n = 0\n    for i in range(1, N // 4 + 1):\n        n = n + gcd(i, 360)\n    return n\n"},
    // Shapes of this kind written before the compiled statements, calls
    // and selectors were widened, never tuned for: a procedure called as a
    // statement, two library calls in one expression, a 2D Integer grid
    // read from its neighbours, text compared for equality, a recursive
    // procedure with a var parameter, a real sum of Sqrt.
    {"untuned: procedure statement Add(i) on a global",
     "var i, n: Integer;\nprocedure Add(k: Integer); begin n := n + k mod 3; end;\n"
     "begin n := 0; for i := 1 to N do Add(i); WriteLn(IntToStr(n)); end.",
     "    n = [0]\n    def add(k):\n        n[0] = n[0] + k % 3\n    for i in range(1, N + 1):\n        add(i)\n"
     "    return n[0]\n"},
    {"untuned: Trunc(Abs(...)) and Length(t) in one expression",
     "var i, n: Integer; t: string;\nbegin n := 0; t := 'abcdef'; for i := 1 to N do "
     "n := (n + Trunc(Abs(i - 500000)) mod 9 + Length(t)) mod 1000003; WriteLn(IntToStr(n)); end.",
     "    n = 0\n    t = 'abcdef'\n    for i in range(1, N + 1):\n"
     "        n = (n + int(abs(i - 500000)) % 9 + len(t)) % 1000003\n    return n\n"},
    {"untuned: m[i][j] from m[i - 1][j] and m[i][j - 1] (Integer)",
     "var i, j, k: Integer; m: array of array of Integer;\nbegin SetArrayLength(m, 100); "
     "for i := 0 to 99 do SetArrayLength(m[i], 100);\nfor k := 1 to N div 10000 do for i := 1 to 99 do "
     "for j := 1 to 99 do m[i][j] := (m[i - 1][j] + m[i][j - 1] + k) mod 1000;\n"
     "WriteLn(IntToStr(m[99][99] + m[50][60])); end.",
     "    m = [[0] * 100 for _ in range(100)]\n    for k in range(1, N // 10000 + 1):\n"
     "        for i in range(1, 100):\n            for j in range(1, 100):\n"
     "                m[i][j] = (m[i - 1][j] + m[i][j - 1] + k) % 1000\n    return m[99][99] + m[50][60]\n"},
    {"untuned: s := Copy(t, ..., 2) compared with = (N/4)",
     "var i, n: Integer; s, t: string;\nbegin n := 0; t := 'abcdef'; for i := 1 to N div 4 do begin "
     "s := Copy(t, i mod 5 + 1, 2); if s = 'cd' then n := n + 1 else if s = 'ab' then n := n + 2; end; "
     "WriteLn(IntToStr(n)); end.",
     "    n = 0\n    t = 'abcdef'\n    for i in range(1, N // 4 + 1):\n        s = t[i % 5:i % 5 + 2]\n"
     "        if s == 'cd':\n            n = n + 1\n        elif s == 'ab':\n            n = n + 2\n    return n\n"},
    {"untuned: recursive procedure Hanoi(18, var c)",
     "var c: Integer;\nprocedure Hanoi(k: Integer; var cnt: Integer); begin if k > 0 then begin "
     "Hanoi(k - 1, cnt); cnt := cnt + 1; Hanoi(k - 1, cnt); end; end;\nbegin c := 0; Hanoi(18, c); WriteLn(IntToStr(c)); end.",
     "    c = [0]\n    def hanoi(k):\n        if k > 0:\n            hanoi(k - 1)\n            c[0] = c[0] + 1\n"
     "            hanoi(k - 1)\n    hanoi(18)\n    return c[0]\n"},
    {"untuned: s := s + Sqrt(i) * 0.5 (Double)",
     "var i: Integer; s: Double;\nbegin s := 0; for i := 1 to N do s := s + Sqrt(i) * 0.5; "
     "WriteLn(IntToStr(Trunc(s))); end.",
     "    import math\n    s = 0.0\n    for i in range(1, N + 1):\n        s = s + math.sqrt(i) * 0.5\n"
     "    return int(s)\n"},
    {"sieve: array of Boolean, nested while (N/4)",
     "var i, j, n, m: Integer; p: array of Boolean;\nbegin m := N div 4; SetArrayLength(p, m + 1); "
     "for i := 2 to m do p[i] := True;\ni := 2; while i * i <= m do begin if p[i] then begin j := i * i; "
     "while j <= m do begin p[j] := False; j := j + i; end; end; i := i + 1; end;\n"
     "n := 0; for i := 2 to m do if p[i] then n := n + 1; WriteLn(IntToStr(n)); end.",
     "    m = N // 4\n    p = [False] * (m + 1)\n    for i in range(2, m + 1):\n        p[i] = True\n    i = 2\n"
     "    while i * i <= m:\n        if p[i]:\n            j = i * i\n            while j <= m:\n"
     "                p[j] = False\n                j = j + i\n        i = i + 1\n    n = 0\n"
     "    for i in range(2, m + 1):\n        if p[i]:\n            n = n + 1\n    return n\n"},
};

constexpr int kRounds = 7;

std::string WithN(const char* text, long n) {
  std::string s = text;
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // N standing alone (not inside a name) is the pass count.
    const bool alone = s[i] == 'N' && (i == 0 || !std::isalnum(static_cast<unsigned char>(s[i - 1]))) &&
                       (i + 1 == s.size() || !std::isalnum(static_cast<unsigned char>(s[i + 1])));
    if (alone) out += std::to_string(n);
    else out += s[i];
  }
  return out;
}

// One run of the script: processor seconds and its output line; negative on failure.
double RunScriptOnce(TestHost& host, const std::string& text, std::string& result) {
  const double t0 = CpuSeconds();
  const int code = host.Run(text);
  const double t = CpuSeconds() - t0;
  if (code != 0) return -1;
  result = host.Output;
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
  return t;
}

// One run of a python3 file that prints its loop's time and its result.
double RunPythonOnce(const std::string& file, std::string& result) {
  FILE* p = popen((std::string(kPython) + " '" + file + "'").c_str(), "r");
  if (!p) return -1;
  double t = -1;
  char buf[256] = {};
  if (std::fscanf(p, "%lf %255s", &t, buf) != 2) t = -1;
  if (pclose(p) != 0) return -1;
  result = buf;
  return t;
}

struct Spread {
  double Median = -1, Min = -1, Max = -1;
};
Spread SpreadOf(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.Min = v.front();
  s.Max = v.back();
  s.Median = v[v.size() / 2];
  return s;
}

struct ShapeResult {
  Spread Script, Program, Python;
  bool Agree = true;
  bool Failed = false;
};

ShapeResult MeasureShape(const std::filesystem::path& dir, const Shape& shape, long n) {
  ShapeResult r;
  const std::string script = WithN(shape.Script, n);
  const std::filesystem::path py = dir / "shape.py";
  {
    std::ofstream f(py, std::ios::binary);
    f << "import time\nN = " << n << "\ndef run():\n"
      << shape.Python << "t0 = time.process_time()\nr = run()\nt = time.process_time() - t0\nprint(t, r)\n";
  }
  const bool havePython = access(kPython, X_OK) == 0;
  TestHost host;
  // The same engine set up as the program's script host sets it up: its
  // hook between statements (the coarse clock read, the window messages
  // pumped every 5 ms, which may change what the script holds), a memory
  // bound of a quarter of the machine's memory, begin blocks nested 1000
  // deep at most.
  TestHost program;
  // As the program's host: each statement reads the run's flag, raised by
  // its timer every 5 ms (a pump), a stop or a host function; while it is
  // raised the hook runs: the stop asked for, and the window's input word
  // looked at again after a pump.
  struct Pumping {
    std::unique_ptr<qz::script::TRunPacer> Pacer;
    bool StopAsked = false;
    bool StopCheckDue = true;
    volatile int WindowInput = 0;
  } pumping;
  program.Engine.OnRunLine = [&](void*, qz::script::TScPasScript* engine, int) -> int {
    if (pumping.Pacer) pumping.Pacer->Lower();
    if (pumping.Pacer && pumping.Pacer->TakeDue()) {
      engine->ValuesMayHaveChanged();
      pumping.StopCheckDue = true;
    }
    if (pumping.StopAsked) return qz::script::kStopCode;
    if (pumping.StopCheckDue) {
      if (pumping.WindowInput == qz::script::kStopCode) return qz::script::kStopCode;
      pumping.StopCheckDue = false;
    }
    return 0;
  };
  program.Engine.RunLineKeepsValues = true;
  program.Engine.MemoryLimit = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) *
                               static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE)) / 4;
  program.Engine.MaxBeginNesting = 1000;
  std::vector<double> ours, inProgram, theirs;
  for (int k = 0; k < kRounds; ++k) {
    std::string a, b, c;
    const double ts = RunScriptOnce(host, script, a);
    pumping.Pacer = std::make_unique<qz::script::TRunPacer>(5);
    pumping.Pacer->Raise();
    pumping.StopCheckDue = true;
    program.Engine.RunLineWanted = &pumping.Pacer->Wanted();
    const double tp = RunScriptOnce(program, script, c);
    program.Engine.RunLineWanted = nullptr;
    pumping.Pacer.reset();
    if (ts < 0 || tp < 0) {
      r.Failed = true;
      return r;
    }
    if (a != c) r.Agree = false;
    ours.push_back(ts);
    inProgram.push_back(tp);
    if (havePython) {
      const double tpy = RunPythonOnce(py.string(), b);
      if (tpy >= 0) theirs.push_back(tpy);
      if (tpy >= 0 && a != b) r.Agree = false;
    }
  }
  r.Script = SpreadOf(ours);
  r.Program = SpreadOf(inProgram);
  r.Python = SpreadOf(theirs);
  return r;
}

void CompareShapes() {
  char templ[] = "/tmp/qz-script-shapesXXXXXX";
  if (!mkdtemp(templ)) return;
  const std::filesystem::path dir(templ);
  std::printf("\nLoop shapes beside %s: %d rounds taking turns, cpu ms median (min-max); the script also as\n"
              "the program runs it (its host's hook between statements and memory bound)\n",
              kPython, kRounds);
  std::printf("%-44s %9s %-17s %9s %-17s %7s %9s %-17s %7s\n", "shape (1,000,000 passes unless told)", "script", "", "python3", "",
              "ratio", "program", "", "ratio");
  auto row = [](const char* name, const ShapeResult& r) {
    if (r.Failed) {
      std::printf("%-44s script failed\n", name);
      return;
    }
    std::printf("%-44s %9.1f (%6.1f-%6.1f) %9.1f (%6.1f-%6.1f) %7.2f %9.1f (%6.1f-%6.1f) %7.2f%s\n", name,
                r.Script.Median * 1e3, r.Script.Min * 1e3, r.Script.Max * 1e3, r.Python.Median * 1e3,
                r.Python.Min * 1e3, r.Python.Max * 1e3, r.Python.Median > 0 ? r.Script.Median / r.Python.Median : -1.0,
                r.Program.Median * 1e3, r.Program.Min * 1e3, r.Program.Max * 1e3,
                r.Python.Median > 0 ? r.Program.Median / r.Python.Median : -1.0, r.Agree ? "" : "  RESULTS DIFFER");
  };
  double worst = 0, worstInProgram = 0;
  // QZ_SCRIPT_SHAPES=text times only the shapes whose name holds the text.
  const char* only = std::getenv("QZ_SCRIPT_SHAPES");
  for (const Shape& shape : kShapes) {
    if (only && !std::strstr(shape.Name, only)) continue;
    const ShapeResult r = MeasureShape(dir, shape, 1000000);
    row(shape.Name, r);
    if (!r.Failed && r.Python.Median > 0) {
      worst = std::max(worst, r.Script.Median / r.Python.Median);
      worstInProgram = std::max(worstInProgram, r.Program.Median / r.Python.Median);
    }
  }
  std::printf("goal: every shape within 1.0 x %s -> worst %.2f (as the program runs it %.2f)\n", kPython, worst,
              worstInProgram);
  // Growth of the append over 100k, 1M and 10M passes: the exponent of
  // time against passes (1.0 is linear).
  if (!only || std::strstr("append growth", only)) {
    const long sizes[] = {100000, 1000000, 10000000};
    double times[3] = {};
    for (int k = 0; k < 3; ++k) {
      const ShapeResult r = MeasureShape(dir, kShapes[0], sizes[k]);
      times[k] = r.Script.Median;
      char name[64];
      std::snprintf(name, sizeof name, "append growth: %ld passes", sizes[k]);
      row(name, r);
    }
    if (times[0] > 0 && times[2] > 0)
      std::printf("goal: append growth <= 1.1 -> %.2f over 100k-1M, %.2f over 1M-10M\n",
                  std::log10(times[1] / times[0]), std::log10(times[2] / times[1]));
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareHeap();  // as the program does: scripts run inside it
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With QZ_SCRIPT_SHAPES set only the shapes asked for are timed.
  if (!std::getenv("QZ_SCRIPT_SHAPES")) Compare();
  CompareShapes();
  return 0;
}
