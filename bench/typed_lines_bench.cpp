// Lines typed into the command input box of the running main window, on a
// drawing whose page already holds 100,000 elements: each benchmark
// iteration is one line, two points typed as "x,y" and Enter, each going
// input box -> line command -> document -> drawn on the window, followed by
// the program's idle step (pending calls, paints, the actions' enabled
// states). The target is under 2 ms per typed command. The program is
// started exactly as the program starts it (StartProgramWindow) in a
// scratch copy of the built program folder, headless.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "shell/window/program_state.h"
#include "commands/command_state.h"
#include "commands/command_table.h"
#include "commands/dimension/dim_values.h"
#include "commands/dimension/dimension_command_state.h"
#include "commands/draw/draw_command_state.h"
#include "commands/edit/edit_command_state.h"
#include "render/render_state.h"
#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/graphic_controls.h"
#include "platform/keys.h"
#include "platform/list_controls.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/window/program_start.h"
#include "support/xorshift.h"

namespace {

// The generated drawings and cursor paths: the same numbers on every run.
constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

class RunningProgram {
 public:
  explicit RunningProgram(int elements) {
    std::string templ = (std::filesystem::temp_directory_path() / "qzbenchXXXXXX").string();
    if (!mkdtemp(templ.data())) std::abort();
    dir_ = templ;
    const std::filesystem::path built(QZ_PROGRAM_DIR);
    for (const char* folder : {"Lang", "Fonts", "Post", "MAC", "Script"}) {
      std::error_code ec;
      if (std::filesystem::exists(built / folder))
        std::filesystem::copy(built / folder, dir_ / folder, std::filesystem::copy_options::recursive, ec);
    }
    qz::ResetProgramState();
    platform::Application::Reset();
    program_ = qz::StartProgramWindow(dir_.string() + "/", {});
    qz::TMainForm& form = program_->Main();
    form.ShowForm();
    dynamic_cast<platform::ToolButton*>(qz::FindMainComponent(form, "FileNewButton"))->Click();
    platform::Application::ProcessMessages();
    window_ = dynamic_cast<qz::TDrawingWindow*>(form.ActiveMDIChild());
    if (!window_) std::abort();
    qz::TMDIChild& doc = window_->Document();
    qz::testing_support::XorShift r(kSeed);
    for (int i = 0; i < elements; ++i) {
      const double x = r.Next(0, 400), y = r.Next(0, 280);
      if (i % 2 == 0)
        doc.AddLine(0, 0, 1, x, y, x + 1 + r.Next(0, 20), y + r.Next(0, 20), 0);
      else
        doc.AddCircle(0, 0, 1, x, y, 0.5 + r.Next(0, 5), 0);
    }
    // The page as the user sees it before typing.
    window_->PaintBox1->Repaint();
    platform::Application::ProcessMessages();
  }
  ~RunningProgram() {
    program_.reset();
    qz::MainSeams() = qz::MainFormSeams{};
    qz::ResetProgramState();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  /// Types `text` into the input box and presses Enter; then the idle step.
  void Type(const std::string& text) {
    platform::ComboBox& box = *program_->Main().Controls->InputComboBox;
    program_->Main().SetActiveControl(&box);
    box.SetText(text);
    box.KeyDown(platform::VK_RETURN, 0);
    platform::Application::ProcessMessages();
  }
  qz::TMDIChild& Document() { return window_->Document(); }
  qz::TMainForm& Form() { return program_->Main(); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<qz::ProgramWindow> program_;
  qz::TDrawingWindow* window_ = nullptr;
};

void BM_TypedLines(benchmark::State& state) {
  RunningProgram program(static_cast<int>(state.range(0)));
  if (program.Form().CurrentCommand != 1000) {
    state.SkipWithError("the program did not start with the line command");
    return;
  }
  const int before = program.Document().ElementCount;
  char a[64], b[64];
  int i = 0;
  for (auto _ : state) {
    const double x = 10 + (i % 37) * 9.5, y = 10 + (i % 23) * 11.0;
    std::snprintf(a, sizeof a, "%.3f,%.3f", x, y);
    std::snprintf(b, sizeof b, "%.3f,%.3f", x + 7.25, y + 3.5);
    program.Type(a);
    program.Type(b);
    ++i;
  }
  const int added = program.Document().ElementCount - before;
  if (added != i) state.SkipWithError("a typed line did not reach the document");
  state.counters["lines"] = added;
  state.counters["time_per_typed_command"] =
      benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// 1,000 lines on a page of 100,000 elements (and a small page beside it).
BENCHMARK(BM_TypedLines)->Arg(1000)->Arg(100000)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
