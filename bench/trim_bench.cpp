// One trim pick over a drawing of crossing lines and arcs: every pick walks
// the whole element store once. 10,000 to 1,000,000 elements spread over a
// 1 m square sheet; the picked line, 40 long, is crossed a few times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "commands/command_protocol.h"
#include "commands/edit/trim_command.h"
#include "document/mdi_child.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/window/main_form.h"
#include "shell/window/command_actions.h"
#include "support/xorshift.h"

namespace {

// The generated drawings and cursor paths: the same numbers on every run.
constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

void BM_TrimPick(benchmark::State& state) {
  qz::TMainForm form;
  qz::TConfigDlg config;
  qz::MainWindowControls controls;
  qz::MainForm = &form;
  qz::ConfigDlg = &config;
  form.Controls = &controls;
  qz::TMDIChild doc;
  controls.AddChild(&doc);
  const int picked = doc.AddLine(0, 0, 1, 480, 500.5, 520, 500.5, 0);
  qz::testing_support::XorShift r(kSeed);
  for (int i = 1; i < state.range(0); ++i) {
    const double x = r.Next(0, 1000), y = r.Next(0, 1000);
    const int index = (i % 2 == 0) ? doc.AddLine(0, 0, 1, x, y, x + 1 + r.Next(0, 20), y + r.Next(0, 20), 0)
                                   : doc.AddArc(0, 0, 1, x, y, 1 + r.Next(0, 10), r.Next(0, 3), 3 + r.Next(0, 3), 0);
    if (index >= 0) doc.Elements[static_cast<std::size_t>(index)].Shown = 1;
  }
  doc.Elements[static_cast<std::size_t>(picked)].Shown = 1;
  const qz::tgDrawBase original = doc.Elements[static_cast<std::size_t>(picked)];
  const int count = doc.ElementCount;
  for (auto _ : state) {
    form.CurrentStep = 1;
    doc.PickState = picked;
    doc.InputPoint = {500, 500.5};
    qz::TrimCommand(doc, qz::CE_PICK);
    state.PauseTiming();
    doc.PutElement(picked, original);
    doc.ElementCount = count;
    doc.ClearUndo();
    state.ResumeTiming();
  }
  state.counters["elements"] = static_cast<double>(doc.ElementCount);
  controls.RemoveChild(&doc);
  qz::MainForm = nullptr;
  qz::ConfigDlg = nullptr;
}
BENCHMARK(BM_TrimPick)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
