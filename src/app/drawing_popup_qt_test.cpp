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
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_input.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "shell/window/program_start.h"
#include "support/scratch_folder.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// The real program window on the Qt widgetset, one drawing window open.
class DrawingPopupQt : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Application::Reset();
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    ws_ = std::make_unique<platform::qt::Widgetset>(argc, argv);
    platform::Screen::SetSize(1600, 1000);
    folder_ = scratch_.path();
    fs::create_directories(folder_ / "Lang");
    fs::copy_file(fs::path(QZ_PROGRAM_DIR) / "Lang" / "Japanese.txt", folder_ / "Lang" / "Japanese.txt",
                  fs::copy_options::overwrite_existing);
    program_ = StartProgramWindow(folder_.string() + "/", {});
    TMainForm& form = program_->Main();
    form.SetBounds(30, 20, 1280, 900);
    form.ShowForm();
    Pump();
    ASSERT_EQ(NewChildWindow(form.ProgramFolder + "DRAW\\part.ra8"), 1);
    child_ = ActiveDrawingWindow();
    window_ = DrawingWindowOf(*child_);
    ASSERT_NE(window_, nullptr);
    window_->SetBounds(50, 40, 600, 400);
    Pump();
    box_ = platform::qt::AdapterOf(*window_->PaintBox1)->Widget();
    ASSERT_TRUE(box_->isVisible());
  }
  void TearDown() override {
    program_.reset();
    MainSeams() = MainFormSeams{};
    ws_.reset();
  }
  static void Pump() {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      platform::Application::ProcessMessages();
    }
  }
  // A press and a release at one place of the drawing, with no motion.
  void Click(QPoint local, Qt::MouseButton button) {
    const QPoint global = box_->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), button, button, Qt::NoModifier);
    QApplication::sendEvent(box_, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(box_, &release);
  }

  std::unique_ptr<platform::qt::Widgetset> ws_;
  qz::testing::ScratchFolder scratch_{"popup"};
  fs::path folder_;
  std::unique_ptr<ProgramWindow> program_;
  TMDIChild* child_ = nullptr;
  TDrawingWindow* window_ = nullptr;
  QWidget* box_ = nullptr;
};

TEST_F(DrawingPopupQt, RightClickMenuOpensUnderThePointer) {
  platform::PopupMenu& menu = *window_->Input().PopupMenu1;
  platform::TPoint shown{-1, -1};
  menu.popup_hook = [&shown](platform::PopupMenu&, int x, int y) { shown = {x, y}; };
  const QPoint local(120, 90);
  const QPoint global = box_->mapToGlobal(local);
  ASSERT_NE(global, local) << "the drawing lies away from the screen's corner";
  Click(local, Qt::RightButton);
  EXPECT_EQ(menu.PopupCount(), 1);
  EXPECT_EQ(shown.x, global.x());
  EXPECT_EQ(shown.y, global.y());
  menu.popup_hook = nullptr;
}

// Two left clicks, each at a new spot with no motion before it (a tap, or
// a pointer warped there): each click is a point of the line, as where the
// pointer had moved first.
TEST_F(DrawingPopupQt, ClicksWithoutMotionBeforeThemArePoints) {
  const int before = child_->ElementCount;
  for (const QPoint local : {QPoint(150, 120), QPoint(320, 260)}) {
    Click(local, Qt::LeftButton);
    Pump();
  }
  EXPECT_EQ(child_->ElementCount, before + 1) << "the two clicks drew one line";
}

}  // namespace
}  // namespace qz
