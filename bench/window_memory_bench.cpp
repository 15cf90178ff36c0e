// Memory the running main window keeps per cycle, on the Qt widgetset
// (offscreen): 200 times File > 新規作成 and File > 閉じる, 200 times a
// corpus DXF opened (as File > Open opens the file it is given) and closed,
// and 1,000 commands that change which actions are enabled (a line typed
// into the input box, then Edit > 元に戻す). Prints, per kind, the resident
// set (VmRSS) and the heap in use after a warm-up and after the cycles, and
// the growth per cycle; the goal is at most 10 kB a cycle.
//   build/bench/window_memory_bench [DXF [NEW_CYCLES [DXF_CYCLES [COMMAND_CYCLES]]]]
// (defaults: example_2000.dxf of the shared test data, 200, 200, 500; on
// the offscreen Qt platform unless QT_QPA_PLATFORM says otherwise)
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/list_controls.h"
#include "platform/keys.h"
#include "platform/qt/widgetset.h"
#include "shell/files/file_commands.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/window/program_start.h"
#include "shell/window/program_state.h"

namespace {

long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

long HeapKb() { return static_cast<long>(mallinfo2().uordblks / 1024); }

void Pump() {
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    platform::Application::ProcessMessages();
  }
}

void Run(qz::TMainForm& form, const char* name) {
  auto* a = dynamic_cast<platform::Action*>(form.FindComponent(name));
  if (!a) {
    std::fprintf(stderr, "no action %s\n", name);
    std::exit(1);
  }
  a->Update();
  a->Execute();
  Pump();
}

// Runs `cycle` `warm` times, then `n` times, and prints the growth.
// Runs `step` as the program runs what a user does: from inside Qt's event
// delivery (a zero timer), so that what it leaves for the event loop to
// delete is deleted as in the running program.
void AsAnEvent(const std::function<void()>& step) {
  bool done = false;
  QTimer::singleShot(0, [&] {
    step();
    done = true;
  });
  while (!done) QApplication::processEvents();
  Pump();
}

void Measure(const char* what, int warm, int n, const std::function<void()>& step) {
  auto cycle = [&] {
    AsAnEvent(step);
    platform::HeadlessResponder().Reset();
  };
  for (int i = 0; i < warm; ++i) cycle();
  malloc_trim(0);
  const long rss0 = RssKb(), heap0 = HeapKb();
  for (int i = 0; i < n; ++i) cycle();
  malloc_trim(0);
  const long rss1 = RssKb(), heap1 = HeapKb();
  std::printf("%-34s %5d cycles  RSS %7ld -> %7ld kB (%+7.1f kB/cycle)  heap %7ld -> %7ld kB (%+7.1f kB/cycle)\n",
              what, n, rss0, rss1, double(rss1 - rss0) / n, heap0, heap1, double(heap1 - heap0) / n);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string dxf = argc > 1 ? argv[1] : QZ_SHARED_TESTDATA "/dwg-dxf/example_2000.dxf";
  const int newCycles = argc > 2 ? std::atoi(argv[2]) : 200;
  const int dxfCycles = argc > 3 ? std::atoi(argv[3]) : 200;
  const int commandCycles = argc > 4 ? std::atoi(argv[4]) : 500;
  std::string templ = (std::filesystem::temp_directory_path() / "qzmembenchXXXXXX").string();
  if (!mkdtemp(templ.data())) return 1;
  const std::filesystem::path dir = templ;
  const std::filesystem::path built(QZ_PROGRAM_DIR);
  for (const char* folder : {"Lang", "Fonts", "Post", "MAC", "Script", "Icons"}) {
    std::error_code ec;
    if (std::filesystem::exists(built / folder))
      std::filesystem::copy(built / folder, dir / folder, std::filesystem::copy_options::recursive, ec);
  }
  std::filesystem::copy_file(dxf, dir / "corpus.dxf");
  int wsArgc = 1;
  char name[] = "window_memory_bench";
  char* wsArgv[] = {name, nullptr};
  {
    platform::qt::Widgetset ws(wsArgc, wsArgv);
    platform::Screen::SetSize(1600, 1000);
    // The messages an import shows (kinds it leaves out) are answered at
    // once, as a user who closes them; what they said is not kept.
    platform::SetDialogBackend(nullptr);
    qz::ResetProgramState();
    platform::Application::Reset();
    auto program = qz::StartProgramWindow(dir.string() + "/", {});
    qz::TMainForm& form = program->Main();
    form.ShowForm();
    Pump();

    Measure("File > New, File > Close", 20, newCycles, [&] {
      Run(form, "AcFileNew");
      Run(form, "AcFileClose");
    });
    const std::string corpus = (dir / "corpus.dxf").string();
    Measure("corpus DXF open, File > Close", 5, dxfCycles, [&] {
      qz::MRUFilesClick(form, corpus);
      Pump();
      if (qz::TMDIChild* doc = qz::ActiveDrawingWindow()) doc->Modified = 0;
      Run(form, "AcFileClose");
    });
    Run(form, "AcFileNew");
    int i = 0;
    auto type = [&](const std::string& text) {
      platform::ComboBox& box = *form.Controls->InputComboBox;
      form.SetActiveControl(&box);
      box.SetText(text);
      box.KeyDown(platform::VK_RETURN, 0);
      Pump();
    };
    Measure("typed line + Undo (2 commands)", 20, commandCycles, [&] {
      const int x = 10 + (i++ % 37) * 9;
      type(std::to_string(x) + ",10");
      type(std::to_string(x + 7) + ",20");
      Run(form, "AcUndo");
    });
    if (qz::TMDIChild* doc = qz::ActiveDrawingWindow()) doc->Modified = 0;
    program.reset();
    qz::MainSeams() = qz::MainFormSeams{};
    qz::ResetProgramState();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
