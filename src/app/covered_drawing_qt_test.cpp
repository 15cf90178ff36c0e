// A drawing window wholly behind a maximised one, drawn on while covered,
// in the real program window on the Qt widgetset (offscreen): the program's
// loop goes idle, and a drawing window in sight still shows each change.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <map>
#include <string>

#include "platform/actions.h"
#include "platform/application.h"
#include "platform/graphic_controls.h"
#include "platform/tool_bar.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "app/qt_program_window_test.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// Counts the paint requests and the paints the widgets get.
class PaintCounter : public QObject {
 public:
  PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  int requests = 0;
  std::map<QObject*, int> paints;

 protected:
  bool eventFilter(QObject* to, QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) ++requests;
    if (e->type() == QEvent::Paint) ++paints[to];
    return false;
  }
};

class CoveredDrawingQt : public testing_support::QtProgramWindowTest {
 protected:
  // File > Open with the file's name typed into the dialog; every box the
  // opening shows is answered with its default button.
  void OpenThroughFileOpen(const std::string& path) {
    bool accepting = false, chosen = false;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* top = QApplication::activeModalWidget();
      if (auto* files = qobject_cast<QFileDialog*>(top)) {
        if (++ticks > 100) {
          files->reject();  // not taken: the test fails below instead of hanging
          return;
        }
        if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
          name->setText(QString::fromStdString(path));
        else
          files->selectFile(QString::fromStdString(path));
        const QStringList selected = files->selectedFiles();
        if (accepting || selected.size() != 1 || !QFileInfo(selected.front()).isFile()) return;
        accepting = chosen = true;
        QMetaObject::invokeMethod(
            files, [files] { static_cast<QDialog*>(files)->accept(); }, Qt::QueuedConnection);
        return;
      }
      if (auto* box = qobject_cast<QMessageBox*>(top)) {
        if (QAbstractButton* b = box->defaultButton())
          b->click();
        else
          box->accept();
      }
    });
    timer.start();
    dynamic_cast<platform::Action*>(form().FindComponent("AcFileOpen"))->Execute();
    Pump();
    timer.stop();
    ASSERT_TRUE(chosen) << "the open dialog did not take " << path;
  }
  static void Send(QWidget* box, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(box->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(box, &e);
  }
  static void Move(QWidget* box, QPoint at) { Send(box, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
  static void Click(QWidget* box, QPoint at) {
    Send(box, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  }
  QWidget* BoxOfActive() {
    TDrawingWindow* w = ActiveDrawingWindow() ? DrawingWindowOf(*ActiveDrawingWindow()) : nullptr;
    return w ? WidgetOf(*w->PaintBox1) : nullptr;
  }
};

// The monkey's case: a DXF drawing (example_2000.dxf, fitted at a scale of
// about 5e-5) maximised with the cross-hair cursor on, a second copy opened
// over it through File > Open (the first, leaving, wipes its cross-hair while
// wholly covered) and a click in the new drawing for the line's start. The
// covered surface never gets its paint: asked for one again after every
// turn, the loop never slept (a full core until the window came into sight).
TEST_F(CoveredDrawingQt, AWindowDrawnOnBehindAMaximisedOneLeavesTheLoopIdle) {
  const fs::path source = fs::path(QZ_SHARED_TESTDATA) / "dwg-dxf" / "example_2000.dxf";
  ASSERT_TRUE(fs::exists(source)) << source;
  fs::copy_file(source, Path("first.dxf"));
  fs::copy_file(source, Path("second.dxf"));
  form().SetBounds(0, 0, 1400, 950);
  Pump();

  OpenThroughFileOpen(Path("first.dxf"));
  TMDIChild* first = ActiveDrawingWindow();
  ASSERT_NE(first, nullptr);
  ASSERT_GT(first->ElementCount, 1000);
  DrawingWindowOf(*first)->SetWindowState(platform::WindowState::wsMaximized);
  Pump();
  dynamic_cast<platform::Action*>(form().FindComponent("AcCrossCursor"))->Execute();
  ASSERT_TRUE(form().Controls->Button("CrossCursorButton")->Down());
  QWidget* firstBox = BoxOfActive();
  ASSERT_NE(firstBox, nullptr);
  Move(firstBox, QPoint(300, 200));
  Move(firstBox, QPoint(320, 220));
  Pump();

  OpenThroughFileOpen(Path("second.dxf"));
  TMDIChild* second = ActiveDrawingWindow();
  ASSERT_NE(second, first);
  ASSERT_EQ(DrawingWindowOf(*second)->GetWindowState(), platform::WindowState::wsMaximized);
  QWidget* secondBox = BoxOfActive();
  ASSERT_TRUE(firstBox->isVisible()) << "the covered window is still shown, behind";
  Move(secondBox, QPoint(400, 300));
  Click(secondBox, QPoint(400, 300));
  Pump();

  // Nothing happens now: turns of the program's loop (all Run does but the
  // wait for the next event) ask for no paint. Before, each turn asked for
  // one, and the wait woke at once for it.
  PaintCounter counter;
  constexpr int kTurns = 200;
  for (int i = 0; i < kTurns; ++i) platform::Application::ProcessMessages();
  EXPECT_LT(counter.requests, 10) << counter.requests << " paint requests in " << kTurns << " idle turns";

  // The drawing in sight shows each change: every move of the line's end
  // draws its rubber band, and the surface is painted after each.
  for (const QPoint at : {QPoint(500, 350), QPoint(520, 380), QPoint(540, 410)}) {
    const int before = counter.paints[secondBox];
    Move(secondBox, at);
    Pump();
    EXPECT_GT(counter.paints[secondBox], before) << "not shown after the move to " << at.x() << "," << at.y();
  }
}

}  // namespace
}  // namespace qz
