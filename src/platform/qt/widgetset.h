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

}  // namespace platform::qt
