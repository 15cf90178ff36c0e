// How fast a stop request ends a running script: a script loops without
// end; another thread asks for the stop (as the Stop button's click arrives
// in the message queue) and the time until the run has ended is measured.
// Also the cost of the run-line hook per statement against the bare engine.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "document/mdi_child.h"
#include "script/host/script_host.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_StopEndsAnEndlessLoop(benchmark::State& state) {
  qz::TMDIChild window;
  qz::ScriptHost host;
  std::atomic<bool> clicked{false};
  host.Hooks.ActiveWindow = [&] { return &window; };
  // The message pump: a click waiting in the queue becomes the stop request.
  host.Hooks.ProcessMessages = [&] {
    if (clicked.exchange(false)) host.Stop();
  };
  const std::string script = "program Loop; var i: integer; x: double; begin i := 0; x := 0;"
                             " while true do begin i := i + 1; x := x + i * 0.5; end; end.";
  double worstMs = 0;
  for (auto _ : state) {
    Clock::time_point clickedAt;
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      clickedAt = Clock::now();
      clicked = true;
    });
    host.Run(script);
    const auto end = Clock::now();
    user.join();
    const double ms = std::chrono::duration<double, std::milli>(end - clickedAt).count();
    worstMs = std::max(worstMs, ms);
    state.SetIterationTime(ms / 1000.0);
    if (host.ErrorCode != 255) state.SkipWithError("the run did not end by the stop");
  }
  state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_StopEndsAnEndlessLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_HostLoopHundredThousand(benchmark::State& state) {
  qz::TMDIChild window;
  qz::ScriptHost host;
  host.Hooks.ActiveWindow = [&] { return &window; };
  host.Hooks.ProcessMessages = [] {};
  const std::string script = "program L; var i, n: integer; begin n := 0;"
                             " for i := 1 to 100000 do n := n + i mod 7; end.";
  for (auto _ : state)
    if (host.Run(script) != 0) state.SkipWithError("script failed");
}
BENCHMARK(BM_HostLoopHundredThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
