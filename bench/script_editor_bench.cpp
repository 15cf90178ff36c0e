// The script editor's paint on a long script: the editor control with the
// script highlighter, painted by its Qt widget (headless) as the script tab
// shows it. Measured: one screenful painted at the end of a script of
// 500 / 2,000 / 8,000 lines (the lines above it scanned once before, as
// scrolling down has done), and one keystroke at line 1 with the repaint it
// causes, the view at the top and at the end. Targets: a screenful at 8,000
// lines under 2 ms, a keystroke at line 1 of 8,000 under 5 ms. Also a
// script's output written line by line with Writeln into the editor tab's
// editor (10,000 to 150,000 lines; target: 150,000 lines under 1 s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "platform/text_editor.h"
#include "script/host/script_highlighter.h"
#include "script/host/script_host.h"

namespace {

// A script of `lines` lines: the highlighter's sample program again and
// again, with brace comments that run over several lines between them.
std::string LongScript(int lines) {
  const std::string sample = qz::ScriptHighlighter::GetSampleSource();
  std::string text;
  int n = 0;
  while (n < lines) {
    for (std::size_t s = 0; s < sample.size() && n < lines;) {
      std::size_t e = sample.find('\n', s);
      if (e == std::string::npos) e = sample.size();
      text.append(sample, s, e - s);
      text += "\n";
      ++n;
      s = e + 1;
    }
    if (n + 3 < lines) {
      text += "{ a comment\n  over three\n  lines }\n";
      n += 3;
    }
  }
  return text;
}

struct Editor {
  std::unique_ptr<platform::Form> form = std::make_unique<platform::Form>();
  qz::ScriptHighlighter highlighter;
  platform::TextEditor* ed = nullptr;
  explicit Editor(int lines) {
    form->SetClientSize(1000, 700);
    ed = new platform::TextEditor(form.get());
    ed->SetParent(form.get());
    ed->SetBounds(0, 0, 1000, 700);
    ed->SetHighlighter(&highlighter);
    ed->SetAllText(LongScript(lines));
    form->ShowForm();
    QApplication::processEvents();
  }
  QWidget* Widget() { return platform::qt::AdapterOf(*ed)->Widget(); }
  // One paint of what the editor shows into the window's backing store,
  // as the window's repaint after a change does.
  void Paint() { Widget()->repaint(); }
  void ShowEnd() { ed->SetTopLine(std::max(1, ed->LineCount() - ed->LinesInWindow() + 1)); }
};

// The highlighting of one screenful at the end: the tokens of each line in
// view, as the paint asks for them.
void BM_TokensOfAScreenfulAtTheEnd(benchmark::State& state) {
  Editor e(static_cast<int>(state.range(0)));
  e.ShowEnd();
  e.Paint();
  for (auto _ : state)
    for (int i = e.ed->TopLine() - 1; i < e.ed->LineCount() && i < e.ed->TopLine() - 1 + e.ed->LinesInWindow(); ++i)
      benchmark::DoNotOptimize(e.ed->LineTokens(i));
}
BENCHMARK(BM_TokensOfAScreenfulAtTheEnd)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_ScreenfulAtTheEnd(benchmark::State& state) {
  Editor e(static_cast<int>(state.range(0)));
  e.ShowEnd();
  e.Paint();  // the lines above scanned once, as scrolling there did
  for (auto _ : state) e.Paint();
  state.counters["lines"] = e.ed->LineCount();
}
BENCHMARK(BM_ScreenfulAtTheEnd)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// A character typed at line 1 and the paint after it; `end` keeps the view
// at the end of the script (the rest of the text must be known again).
void Keystroke(benchmark::State& state, bool end) {
  Editor e(static_cast<int>(state.range(0)));
  if (end) e.ShowEnd();
  e.Paint();
  bool typed = false;
  for (auto _ : state) {
    e.ed->SetSelStart(3);
    if (typed) {
      e.ed->KeyDown(platform::VK_BACK, {});
    } else {
      e.ed->Type("x");
    }
    typed = !typed;
    if (end) e.ShowEnd();
    e.Paint();
  }
}
void BM_KeystrokeAtLineOneViewAtTop(benchmark::State& state) { Keystroke(state, false); }
void BM_KeystrokeAtLineOneViewAtEnd(benchmark::State& state) { Keystroke(state, true); }
BENCHMARK(BM_KeystrokeAtLineOneViewAtTop)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeAtLineOneViewAtEnd)->Arg(8000)->Unit(benchmark::kMillisecond);

// A script writing `lines` lines of output, as an NC-generating script does,
// into an editor shown in its window (the editor tab has no highlighter).
void BM_WritelnLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  auto form = std::make_unique<platform::Form>();
  form->SetClientSize(1000, 700);
  auto* ed = new platform::TextEditor(form.get());
  ed->SetParent(form.get());
  ed->SetBounds(0, 0, 1000, 700);
  form->ShowForm();
  QApplication::processEvents();
  qz::ScriptHost host;
  host.Hooks.Editor = [ed] { return ed; };
  host.Hooks.ProcessMessages = [] { QApplication::processEvents(); };
  const std::string script = "program Out; var i: integer; begin InitEditor('OUT.NC'); for i := 1 to " +
                             std::to_string(lines) +
                             " do Writeln('N' + IntToStr(i) + ' G01 X' + IntToStr(i mod 100) + '.5 Y-20.25'); end.";
  for (auto _ : state) {
    if (host.Run(script) != 0 || ed->LineCount() != lines) state.SkipWithError("the script did not write its lines");
  }
  state.counters["lines"] = ed->LineCount();
}
BENCHMARK(BM_WritelnLines)->Arg(10000)->Arg(40000)->Arg(150000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::Application::Reset();
  int qt_argc = 1;
  char name[] = "script_editor_bench";
  char* qt_argv[] = {name, nullptr};
  platform::qt::Widgetset widgets(qt_argc, qt_argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
