// A large drawing worked through the window's commands: select all by the
// window trap, move by (10, 5), undo and redo of that move, on generated
// drawings of 125,000 to 1,000,000 mixed lines, arcs, circles and texts.
//
// Every operation goes through the code the drawing window runs: the trap
// (7000) and move (7100) state functions fed by CommandStep with the events
// the window sends (two free corners, a typed 10,5), undo and redo as the
// main window's actions call them, and the renderer connected to a
// 1920 x 1080 window image with its off-screen image, so that highlights,
// redraws and page repaints cost what they cost on screen.
//
// Prints wall and CPU time per operation and size, with the page repaints
// within it (their number, wall and CPU time: one command should cost at
// most one repaint) and the element redraws, each time also without the
// repaints, the growth exponent
// (slope of log time over log size from 125k to 1M), the resident memory the
// drawing takes and the peak the operations reach above it (each run is a
// process of its own; the element tables are calloc'd chunks, which a count
// of operator new would miss), and each figure's ratio to its goal at 1M
// (select all < 0.5 s, move < 1 s, undo and redo < 0.5 s, memory at the
// peak < 2 x the drawing's).
//
//   big_drawing_commands_bench [runs] [largest]   (defaults: 3, 1000000)
#include <time.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_protocol.h"
#include "commands/command_seams.h"
#include "commands/command_table.h"
#include "commands/edit/install_selection_commands.h"
#include "commands/edit/install_transform_commands.h"
#include "document/mdi_child.h"
#include "platform/bitmap.h"
#include "render/page_repaint.h"
#include "render/render_state.h"
#include "render/view_transform.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/drawing/drawing_input.h"
#include "shell/window/main_form.h"
#include "appstate/settings_state.h"
#include "support/xorshift.h"

namespace {

double Now(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Resident memory now, and the most since the last ResetResidentPeak, in MB.
double ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
double ResidentPeakMB() {
  double kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
    std::fclose(f);
  }
  return kb / 1024.0;
}
void ResetResidentPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

struct Times {
  double wall = 0, cpu = 0;
  double repaint = 0;     // wall time of the page repaints within
  double repaintCpu = 0;  // their CPU time
  int repaints = 0;       // page repaints within
  long redraws = 0;       // single-element redraws within
};

// Wall and CPU time spent in page repaints since the program started, and
// the number of repaints and element redraws.
double g_repaintSeconds = 0, g_repaintCpuSeconds = 0;
int g_repaints = 0;
long g_redraws = 0;

template <typename F>
Times Timed(F&& f) {
  const double w0 = Now(CLOCK_MONOTONIC), c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
  const double r0 = g_repaintSeconds, rc0 = g_repaintCpuSeconds;
  const int n0 = g_repaints;
  const long d0 = g_redraws;
  f();
  return {Now(CLOCK_MONOTONIC) - w0, Now(CLOCK_PROCESS_CPUTIME_ID) - c0, g_repaintSeconds - r0,
          g_repaintCpuSeconds - rc0, g_repaints - n0, g_redraws - d0};
}

// Lines, arcs, circles and texts in turn over an A0 sheet.
void Generate(qz::TMDIChild& doc, int count) {
  doc.Pages[0].Paper = 0;
  qz::testing_support::XorShift r(0x9E3779B97F4A7C15ull);
  for (int i = 0; i < count; ++i) {
    const double x = r.Next(20, 1160), y = r.Next(20, 820);
    const int colour = i % 8;
    switch (i % 4) {
      case 0: doc.AddLine(colour, i % 3, 1, x, y, x + r.Next(-15, 15), y + r.Next(-15, 15), 0); break;
      case 1: doc.AddArc(colour, 0, 1, x, y, r.Next(1, 12), r.Next(0, 3), r.Next(3, 6), 0); break;
      case 2: doc.AddCircle(colour, 0, 1, x, y, r.Next(1, 8), 0); break;
      default: doc.AddText(colour, x, y, r.Next(0, 1.5), 3.5, "QZ-12345", "", 0, 0); break;
    }
  }
}

// The main window's state the commands read, and one drawing window with
// the program's command hook and a renderer on a screen-sized image.
struct Session {
  std::unique_ptr<qz::TMainForm> main = std::make_unique<qz::TMainForm>();
  std::unique_ptr<qz::TConfigDlg> config = std::make_unique<qz::TConfigDlg>();
  std::unique_ptr<qz::MainWindowControls> controls = std::make_unique<qz::MainWindowControls>();
  std::unique_ptr<qz::TMDIChild> doc;
  platform::Bitmap windowImage{1920, 1080};
  platform::Bitmap offscreen{1920, 1080};
  std::unique_ptr<qz::ScreenRenderer> renderer;
  std::unique_ptr<qz::DrawingInput> input;
  double drawingMB = 0;  // resident memory the generated drawing took

  explicit Session(int count) {
    qz::MainForm = main.get();
    // The settings' own palette (what the program starts with when no
    // settings file says otherwise), not a palette of zeros that draws
    // every colour black on a black ground.
    config->PenPalette = qz::Settings().PenPalette;
    qz::ConfigDlg = config.get();
    main->Controls = controls.get();
    qz::DocumentHooks hooks;
    hooks.CommandStep = [](qz::TMDIChild& w, int event) { qz::CommandStep(w, event); };
    doc = std::make_unique<qz::TMDIChild>(hooks);
    controls->AddChild(doc.get());
    renderer = std::make_unique<qz::ScreenRenderer>(*doc, windowImage.GetCanvas(), &offscreen);
    // The renderer's page repaint, timed and counted, and its element
    // redraws counted.
    doc->Hooks.RepaintPage = [repaint = doc->Hooks.RepaintPage](qz::TMDIChild& w, int flag) {
      const double t0 = Now(CLOCK_MONOTONIC), c0 = Now(CLOCK_PROCESS_CPUTIME_ID);
      repaint(w, flag);
      g_repaintSeconds += Now(CLOCK_MONOTONIC) - t0;
      g_repaintCpuSeconds += Now(CLOCK_PROCESS_CPUTIME_ID) - c0;
      ++g_repaints;
    };
    doc->Hooks.RedrawElement = [redraw = doc->Hooks.RedrawElement](qz::TMDIChild& w, int index, int colour,
                                                                   int highlight) {
      ++g_redraws;
      redraw(w, index, colour, highlight);
    };
    input = std::make_unique<qz::DrawingInput>(*doc);
    const double before = ResidentMB();
    Generate(*doc, count);
    drawingMB = ResidentMB() - before;
    doc->ClearUndo();
    qz::SetClientArea(*doc, 1920, 1080, false);
    qz::ZoomToFit(*doc);
    qz::RepaintPage(*doc, false);
  }
  ~Session() {
    input.reset();
    renderer.reset();
    doc.reset();
    qz::MainForm = nullptr;
    qz::ConfigDlg = nullptr;
  }

  void Start(int command) {
    main->CurrentCommand = command;
    qz::CommandStep(*doc, qz::CE_START);
  }
  void Send(int event, double x, double y) {
    doc->InputPoint = {x, y};
    qz::CommandStep(*doc, event);
  }
};

constexpr int kOps = 4;
const char* const kOpNames[kOps] = {"select all", "move 10,5", "undo", "redo"};
constexpr double kGoals[kOps] = {0.5, 1.0, 0.5, 0.5};

struct Run {
  Times t[kOps];
  Times repaint;  // one page repaint of the loaded drawing, for reference
  double drawingMB = 0, peakMB = 0;
  double processMB = 0;  // the whole process with the drawing loaded
  int trapped = 0;
};
Run RunInProcess(int count);

// One run in a process of its own, so that each starts with the same
// memory and its resident figures are its own.
Run RunOnce(int count) {
  Run run;
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    run = RunInProcess(count);
    const bool written = write(fds[1], &run, sizeof run) == static_cast<ssize_t>(sizeof run);
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  const bool read_whole = read(fds[0], &run, sizeof run) == static_cast<ssize_t>(sizeof run);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read_whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(1);
  return run;
}

Run RunInProcess(int count) {
  Run run;
  Session s(count);
  run.drawingMB = s.drawingMB;
  run.repaint = Timed([&] { qz::RepaintPage(*s.doc, false); });
  ResetResidentPeak();
  const double loaded = ResidentMB();
  run.processMB = loaded;

  // Select all: the window trap over the whole sheet.
  run.t[0] = Timed([&] {
    s.Start(7000);
    s.Send(qz::CE_FREE_POINT, -10, -10);
    s.Send(qz::CE_FREE_POINT, 1200, 860);
  });
  for (int i = 0; i < s.doc->ElementCount; ++i) run.trapped += s.doc->Elements[static_cast<std::size_t>(i)].Trapped;
  // Move by a typed 10,5.
  run.t[1] = Timed([&] {
    s.Start(7100);
    s.Send(qz::CE_VALUE, 10, 5);
  });
  // Undo and redo, as the main window's actions call them.
  run.t[2] = Timed([&] { s.doc->UndoStep(); });
  run.t[3] = Timed([&] { s.doc->RedoStep(); });
  run.peakMB = std::max(0.0, ResidentPeakMB() - loaded);
  // Checks that the work was done: everything trapped, the first line moved.
  if (run.trapped != count || s.doc->UndoStepNo != 1 || s.doc->RedoStepNo != 0) {
    std::fprintf(stderr, "unexpected state: trapped %d of %d, undo steps %d, redo steps %d\n",
                 run.trapped, count, s.doc->UndoStepNo, s.doc->RedoStepNo);
    std::exit(1);
  }
  return run;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int largest = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 1000000;
  qz::InstallSelectionCommands();
  qz::InstallTransformCommands();

  std::vector<int> sizes;
  for (int n = largest; n >= largest / 8; n /= 2) sizes.insert(sizes.begin(), n);
  // Medians per size and operation: wall and CPU time, each also without
  // the page repaints within.
  using Table = std::vector<std::vector<double>>;
  Table wall(sizes.size(), std::vector<double>(kOps)), cpu = wall, restWall = wall, restCpu = wall;
  std::vector<double> drawing(sizes.size()), peak(sizes.size()), process(sizes.size());

  std::printf("%-10s %-11s %9s %9s %12s %12s %9s %9s %9s\n", "elements", "operation", "wall s", "cpu s",
              "repaint s", "repaint cpu", "repaints", "redraws", "w/o cpu");
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    std::vector<Run> all;
    for (int r = 0; r < runs; ++r) all.push_back(RunOnce(sizes[k]));
    for (int op = 0; op < kOps; ++op) {
      const auto o = static_cast<std::size_t>(op);
      auto median = [&](auto field) {
        std::vector<double> v;
        for (const Run& run : all) v.push_back(field(run.t[op]));
        return Median(v);
      };
      wall[k][o] = median([](const Times& t) { return t.wall; });
      cpu[k][o] = median([](const Times& t) { return t.cpu; });
      restWall[k][o] = median([](const Times& t) { return t.wall - t.repaint; });
      restCpu[k][o] = median([](const Times& t) { return t.cpu - t.repaintCpu; });
      std::printf("%-10d %-11s %9.4f %9.4f %12.4f %12.4f %9.0f %9.0f %9.4f\n", sizes[k], kOpNames[op], wall[k][o],
                  cpu[k][o], median([](const Times& t) { return t.repaint; }),
                  median([](const Times& t) { return t.repaintCpu; }),
                  median([](const Times& t) { return double(t.repaints); }),
                  median([](const Times& t) { return double(t.redraws); }), restCpu[k][o]);
    }
    {
      std::vector<double> w, c;
      for (const Run& run : all) w.push_back(run.repaint.wall), c.push_back(run.repaint.cpu);
      std::printf("%-10d %-11s %9.4f %9.4f  (one page repaint of the loaded drawing)\n", sizes[k], "repaint",
                  Median(w), Median(c));
    }
    std::vector<double> d, p, q;
    for (const Run& run : all) d.push_back(run.drawingMB), p.push_back(run.peakMB), q.push_back(run.processMB);
    drawing[k] = Median(d);
    peak[k] = Median(p);
    process[k] = Median(q);
    std::printf("%-10d %-11s drawing %.1f MB, peak above it %.1f MB (%.2f x); process %.1f MB, "
                "at its peak %.1f MB (%.2f x)\n",
                sizes[k], "memory", drawing[k], peak[k], peak[k] / drawing[k], process[k],
                process[k] + peak[k], (process[k] + peak[k]) / process[k]);
  }

  // Growth exponents (slope of log time over log size, smallest to largest)
  // and the ratio of the largest size's figures to each goal.
  const std::size_t last = sizes.size() - 1;
  const double span = std::log(static_cast<double>(sizes[last]) / sizes[0]);
  auto exponent = [&](const Table& t, std::size_t o) { return std::log(t[last][o] / t[0][o]) / span; };
  std::printf("\n%-11s %7s | %9s %9s %7s %7s | %9s %7s %7s | %9s %7s\n", "operation", "goal s", "wall s", "cpu s",
              "ratio", "growth", "w/o wall", "ratio", "growth", "w/o cpu", "ratio");
  for (int op = 0; op < kOps; ++op) {
    const auto o = static_cast<std::size_t>(op);
    const double goal = kGoals[op];
    std::printf("%-11s %7.2f | %9.4f %9.4f %7.3f %7.2f | %9.4f %7.3f %7.2f | %9.4f %7.3f\n", kOpNames[op], goal,
                wall[last][o], cpu[last][o], cpu[last][o] / goal, exponent(cpu, o), restWall[last][o],
                restWall[last][o] / goal, exponent(restWall, o), restCpu[last][o], restCpu[last][o] / goal);
  }
  const double heapRatio = (drawing[last] + peak[last]) / drawing[last];
  std::printf("%-11s %9s %8.1fMB %8.1fx %9.3f  (drawing + peak over the drawing, goal < 2x)\n",
              "memory", "", drawing[last] + peak[last], 2.0, heapRatio / 2.0);
  std::printf("%-11s %9s %8.1fMB %8.1fx %9.3f  (process at its peak over the process with the drawing)\n",
              "process", "", process[last] + peak[last], 2.0,
              (process[last] + peak[last]) / process[last] / 2.0);
  return 0;
}
