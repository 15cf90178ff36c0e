// QZCAD8 entry point: the single-instance rule with the hand-over to the
// copy already running, then the Qt widgetset, the main window and the
// settings store, and the message loop until the main window closes.
#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/heap_setup.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/picture_file.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/widgetset.h"
#include "platform/single_instance.h"
#include "platform/text_cp932.h"
#include "platform/user_folders.h"
#include "appstate/language_table.h"
#include "shell/window/main_form.h"
#include "shell/window/program_start.h"

namespace {

bool DisplayPresent() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// Arguments as the program sees its texts (CP932).
std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::Utf8ToCp932(argv[i]));
  return args;
}

// Calls `then` from the message loop once the program has painted its first
// window (the main window, or a box its show handler opens).
class FirstPaintWatch : public QObject {
 public:
  explicit FirstPaintWatch(std::function<void()> then) : then_(std::move(then)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~FirstPaintWatch() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }
  bool eventFilter(QObject* /*watched*/, QEvent* e) override {
    if (e->type() == QEvent::Paint && !posted_) {
      posted_ = true;
      QCoreApplication::instance()->removeEventFilter(this);
      QTimer::singleShot(0, this, then_);
    }
    return false;
  }

 private:
  std::function<void()> then_;
  bool posted_ = false;
};

// Brings the main window to the front (a hand-over from a later copy).
void ComeToFront(platform::qt::Widgetset& ws, qz::TMainForm& form) {
  QWidget* w = ws.WindowOf(form);
  if (!w) return;
  if (!w->isMinimized()) w->showNormal();
  w->raise();
  w->activateWindow();
}

int Run(int argc, char** argv) {
  // The shipped data beside the executable (or in share/qzcad8 of an
  // installed program); the settings, notes and drawings in the user's
  // XDG folders.
  const platform::ProgramFolders folders = platform::LocateProgramFolders(platform::ExecutableFolder());
  bool banMultiBoot = false;
  {
    platform::TIniFile ini((folders.config.empty() ? folders.program : folders.config) + "QZCAD8.ini");
    banMultiBoot = ini.ReadBool("CONFIG", "BanMultiBoot", false);
  }

  std::unique_ptr<platform::SingleInstance> instance;
  if (banMultiBoot) {
    instance = std::make_unique<platform::SingleInstance>("QZCAD8");
    if (instance->Start() == platform::InstanceRole::kAlreadyRunning) {
      std::optional<std::string> argument;
      if (argc > 1) argument = std::string(argv[1]);
      instance->HandOver(argument);
      return 0;
    }
  }

  if (!DisplayPresent()) {
    std::fprintf(stderr, "QZCAD8: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset).\n");
    return 1;
  }

  platform::qt::Widgetset ws(argc, argv);
  platform::Application::SetTitle(platform::Jp("ＱＺＣＡＤ Ver8"));

  std::unique_ptr<qz::ProgramWindow> program =
      qz::StartProgramWindow(folders, Arguments(argc, argv), qz::StartOrder::kFirstPictureFirst);
  qz::TMainForm& mainForm = program->Main();
  // Qt's own dialogs and buttons speak the language of the language file.
  platform::qt::InstallQtTranslations(platform::qt::QtLanguageOf(qz::GetLangText(&mainForm, 0x90)));

  // A later copy's hand-over: open its file, then come to the front.
  std::unique_ptr<QSocketNotifier> notifier;
  if (instance && instance->WatchFd() >= 0) {
    instance->OnHandOver = [&ws, &mainForm](const platform::HandOverMessage& m) {
      mainForm.CopyDataReceived(m.kind, platform::Utf8ToCp932(m.data));
      ComeToFront(ws, mainForm);
    };
    notifier = std::make_unique<QSocketNotifier>(instance->WatchFd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [&instance] { instance->Poll(); });
  }

  // What the first picture does not need follows once the window has been
  // painted (or a second after the start, should no paint come).
  QTimer fallback;
  fallback.setSingleShot(true);
  bool finished = false;
  auto finish = [&finished, &fallback, &program, &folders] {
    fallback.stop();
    if (finished) return;
    finished = true;
    qz::FinishProgramStart(*program);
    platform::qt::SetProgramIcon(folders.program);
    // What the start used for a moment goes back (the program idles now).
    platform::ReturnFreeHeap();
  };
  FirstPaintWatch watch(finish);
  QObject::connect(&fallback, &QTimer::timeout, finish);
  fallback.start(1000);
  const int result = ws.Run();
  notifier.reset();
  program.reset();  // the destroy handler writes the settings back
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareHeap();
  platform::UsePictureLibrary();
  // The geometry kernel's memory is paged in by the first offset the user
  // asks for (a few milliseconds), not while the program idles.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    platform::MessageBox(e.what(), platform::Application::Title(), platform::MB_OK | platform::MB_ICONSTOP);
    return 0;
  }
}
