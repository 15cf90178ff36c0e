// The drawing window's right-click menu on the Qt widgetset (offscreen):
// it opens where the pointer is on the screen, not at the click's window
// coordinates taken as screen coordinates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "shell/command_actions.h"
#include "shell/drawing_input.h"
#include "shell/drawing_window.h"
#include "shell/main_form.h"
#include "shell/program_start.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

TEST(DrawingPopupQt, RightClickMenuOpensUnderThePointer) {
  platform::Application::Reset();
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  auto ws = std::make_unique<platform::qt::Widgetset>(argc, argv);
  platform::Screen::SetSize(1600, 1000);
  const fs::path folder = fs::temp_directory_path() / ("qzpopup" + std::to_string(::getpid()));
  fs::create_directories(folder / "Lang");
  fs::copy_file(fs::path(QZ_PROGRAM_DIR) / "Lang" / "Japanese.txt", folder / "Lang" / "Japanese.txt",
                fs::copy_options::overwrite_existing);
  auto pump = [] {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      platform::Application::ProcessMessages();
    }
  };
  {
    std::unique_ptr<ProgramWindow> program = StartProgramWindow(folder.string() + "/", {});
    TMainForm& form = program->Main();
    form.SetBounds(30, 20, 1280, 900);
    form.ShowForm();
    pump();
    ASSERT_EQ(NewChildWindow(form.ProgramFolder + "DRAW\\part.ra8"), 1);
    TDrawingWindow* window = DrawingWindowOf(*ActiveDrawingWindow());
    ASSERT_NE(window, nullptr);
    window->SetBounds(50, 40, 600, 400);
    pump();

    platform::PopupMenu& menu = *window->Input().PopupMenu1;
    platform::TPoint shown{-1, -1};
    menu.popup_hook = [&shown](platform::PopupMenu&, int x, int y) { shown = {x, y}; };
    QWidget* box = platform::qt::AdapterOf(*window->PaintBox1)->Widget();
    ASSERT_TRUE(box->isVisible());
    const QPoint local(120, 90);
    const QPoint global = box->mapToGlobal(local);
    ASSERT_NE(global, local) << "the drawing lies away from the screen's corner";
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
    EXPECT_EQ(menu.PopupCount(), 1);
    EXPECT_EQ(shown.x, global.x());
    EXPECT_EQ(shown.y, global.y());
    menu.popup_hook = nullptr;
  }
  MainSeams() = MainFormSeams{};
  ws.reset();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// Two left clicks, each at a new spot with no motion before it (a tap, or
// a pointer warped there): each click is a point of the line, as where the
// pointer had moved first.
TEST(DrawingPopupQt, ClicksWithoutMotionBeforeThemArePoints) {
  platform::Application::Reset();
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  auto ws = std::make_unique<platform::qt::Widgetset>(argc, argv);
  platform::Screen::SetSize(1600, 1000);
  const fs::path folder = fs::temp_directory_path() / ("qzclicks" + std::to_string(::getpid()));
  fs::create_directories(folder / "Lang");
  fs::copy_file(fs::path(QZ_PROGRAM_DIR) / "Lang" / "Japanese.txt", folder / "Lang" / "Japanese.txt",
                fs::copy_options::overwrite_existing);
  auto pump = [] {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      platform::Application::ProcessMessages();
    }
  };
  {
    std::unique_ptr<ProgramWindow> program = StartProgramWindow(folder.string() + "/", {});
    TMainForm& form = program->Main();
    form.SetBounds(30, 20, 1280, 900);
    form.ShowForm();
    pump();
    ASSERT_EQ(NewChildWindow(form.ProgramFolder + "DRAW\\part.ra8"), 1);
    TMDIChild* child = ActiveDrawingWindow();
    TDrawingWindow* window = DrawingWindowOf(*child);
    ASSERT_NE(window, nullptr);
    window->SetBounds(50, 40, 600, 400);
    pump();
    QWidget* box = platform::qt::AdapterOf(*window->PaintBox1)->Widget();
    ASSERT_TRUE(box->isVisible());
    const int before = child->ElementCount;
    for (const QPoint local : {QPoint(150, 120), QPoint(320, 260)}) {
      const QPoint global = box->mapToGlobal(local);
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(box, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(box, &release);
      pump();
    }
    EXPECT_EQ(child->ElementCount, before + 1) << "the two clicks drew one line";
  }
  MainSeams() = MainFormSeams{};
  ws.reset();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace qz
