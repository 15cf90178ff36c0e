#pragma once
// The Qt widgetset: the start-up object that puts the platform layer on Qt.
// While it lives, forms show as Qt windows, modal forms and common dialogs
// are Qt dialogs, timers are QTimers and the clipboard is the desktop's.
//
//   platform::qt::Widgetset ws(argc, argv);
//   auto* main = new TMainForm();
//   platform::Application::SetMainForm(main);
//   return ws.Run();
#include <memory>
#include <string>

class QApplication;
class QWidget;

namespace platform {
class Form;
}

namespace platform::qt {

class Widgetset {
 public:
  /// Starts Qt (unless a QApplication exists) and installs the widgetset.
  Widgetset(int& argc, char** argv);
  ~Widgetset();
  Widgetset(const Widgetset&) = delete;
  Widgetset& operator=(const Widgetset&) = delete;

  /// Shows the main form and runs the message loop until the program ends
  /// (Application::Terminate, or the main form closed); returns 0.
  int Run();
  /// The window of a form (built on first use), for tests and for hosting.
  QWidget* WindowOf(Form& form);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Puts the program's icon on its windows (title bars, the task bar, the
/// drawing windows inside the main window): the icon theme's "qzcad8" of an
/// installed program, else Icons/qzcad8.svg of `programFolder` (ending in a
/// separator). Returns whether an icon was found. Needs the application.
bool SetProgramIcon(const std::string& programFolder);

}  // namespace platform::qt
