#pragma once
// The program's main window on the Qt widgetset (offscreen), for the tests
// of this folder: the widgetset is made before the program starts, on a
// screen that holds the whole window (the offscreen one is 800 x 600), and
// dropped after the program has ended.
#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <functional>
#include <memory>

#include "platform/application.h"
#include "platform/page_control.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "shell/window/program_window_fixture.h"

namespace qz::testing_support {

class QtProgramWindowTest : public ProgramWindowTest {
 protected:
  explicit QtProgramWindowTest(int screenWidth = 1600, int screenHeight = 1000)
      : screenWidth_(screenWidth), screenHeight_(screenHeight) {}

  void BeforeStart() override {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    ws_ = std::make_unique<platform::qt::Widgetset>(argc, argv);
    platform::Screen::SetSize(screenWidth_, screenHeight_);
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    ws_.reset();
  }
  /// Lets Qt and the program's own queue deliver what is waiting.
  static void Pump() {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      platform::Application::ProcessMessages();
    }
  }
  static QWidget* WidgetOf(const platform::Control& c) {
    platform::qt::ControlAdapter* a = platform::qt::AdapterOf(c);
    return a ? a->Widget() : nullptr;
  }
  /// Brings `c` into sight as a user would, each tab it lies behind clicked
  /// to the front: the controls of a sheet get their widgets when it is
  /// first shown.
  static void ShowTabsOf(const platform::Control& c) {
    for (platform::Control* p = c.Parent(); p; p = p->Parent())
      if (auto* sheet = dynamic_cast<platform::TabSheet*>(p); sheet && sheet->GetPageControl())
        sheet->GetPageControl()->SetActivePage(sheet);
    Pump();
  }
  /// Brings each sheet of each page control under `root` to the front in
  /// turn, as a click on its tab would, calls `visit` with it in front, and
  /// brings the front sheets back after.
  static void ForEachSheet(platform::Control& root, const std::function<void(platform::TabSheet&)>& visit) {
    if (auto* pc = dynamic_cast<platform::PageControl*>(&root)) {
      platform::TabSheet* front = pc->ActivePage();
      for (int i = 0; i < pc->PageCount(); ++i) {
        pc->SetActivePage(pc->Pages(i));
        visit(*pc->Pages(i));
        ForEachSheet(*pc->Pages(i), visit);
      }
      pc->SetActivePage(front);
      return;
    }
    for (int i = 0; i < root.ControlCount(); ++i) ForEachSheet(*root.Controls(i), visit);
  }
  /// Shows every sheet under `root` once: every control on a sheet has its
  /// widget.
  static void ShowEverySheet(platform::Control& root) {
    ForEachSheet(root, [](platform::TabSheet&) {});
    Pump();
  }
  QMainWindow* MainWindow() { return dynamic_cast<QMainWindow*>(ws_->WindowOf(form())); }

  std::unique_ptr<platform::qt::Widgetset> ws_;

 private:
  int screenWidth_;
  int screenHeight_;
};

}  // namespace qz::testing_support
