// The main window as the window manager leaves it: moved, maximised and
// restored by the user, and where it comes back after a restart; a
// maximised drawing window follows the main window's size; a refusal is
// seen on the status bar as well as heard. The window
// manager's part is played on the offscreen platform by moving the window
// and changing its state as a window manager does (scripts/xvfb-smoke
// repeats it under openbox).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QElapsedTimer>
#include <QImage>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <fstream>
#include <functional>
#include <string>

#include "commands/command_seams.h"
#include "document/mdi_child.h"
#include "platform/ini_file.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/text_cp932.h"
#include "platform/page_control.h"
#include "platform/status_bar.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "app/qt_program_window_test.h"

namespace qz {
namespace {

// A left click (press and release) at `local` of `widget`, the pointer at
// `global` on the screen.
void LeftClick(QWidget* widget, QPoint local, QPoint global) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

class WindowPlace : public testing_support::QtProgramWindowTest {
 protected:
  // The next action of the user: File > 新規作成 (a new drawing window).
  void NewDrawing() {
    auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcFileNewItem"));
    ASSERT_NE(item, nullptr);
    item->Click();
    Pump();
  }
  QMdiArea* MdiArea() { return MainWindow()->findChild<QMdiArea*>(); }
  // The window's place as the form keeps it: the top-left corner inside the
  // frame.
  static QPoint Place(QWidget* w) { return w->geometry().topLeft(); }
};

// Moved by the user, the window stays where it was put through the next
// actions; maximised, it stays maximised and in place; the place is kept
// while it is maximised and it comes back there when restored.
TEST_F(WindowPlace, MovedOrMaximisedWindowStaysThroughTheNextActions) {
  QMainWindow* mw = MainWindow();
  ASSERT_NE(mw, nullptr);
  ASSERT_TRUE(mw->isVisible());
  const QPoint moved = Place(mw) + QPoint(37, 23);
  mw->move(mw->pos() + QPoint(37, 23));  // the window manager moves it
  Pump();
  ASSERT_EQ(Place(mw), moved);
  EXPECT_EQ(form().Left(), moved.x());
  EXPECT_EQ(form().Top(), moved.y());
  NewDrawing();
  EXPECT_EQ(Place(mw), moved) << "the new drawing moved the window back";
  form().SetCaption(form().Caption() + " ");  // any change of the form syncs it
  Pump();
  EXPECT_EQ(Place(mw), moved);

  const int normalWidth = form().ClientWidth();
  mw->setWindowState(Qt::WindowMaximized);  // the user maximises it
  Pump();
  ASSERT_TRUE(mw->isMaximized());
  EXPECT_EQ(form().GetWindowState(), platform::WindowState::wsMaximized);
  const QRect maximised = mw->geometry();
  NewDrawing();
  EXPECT_TRUE(mw->isMaximized()) << "the new drawing restored the window";
  EXPECT_EQ(mw->geometry(), maximised);
  EXPECT_EQ(form().ClientWidth(), mw->centralWidget()->width()) << "the form has the maximised size";
  EXPECT_EQ(form().Left(), moved.x()) << "the place to restore to is kept";

  mw->setWindowState(Qt::WindowNoState);  // and restores it
  Pump();
  EXPECT_FALSE(mw->isMaximized());
  EXPECT_EQ(form().GetWindowState(), platform::WindowState::wsNormal);
  EXPECT_EQ(Place(mw), moved);
  EXPECT_EQ(form().ClientWidth(), normalWidth) << "the form has its own size again";
}

// The place the user left the window at is written on the way out and taken
// at the next start; a window left maximised starts maximised and restores
// to that place.
TEST_F(WindowPlace, RestartedWindowIsWhereTheUserLeftIt) {
  QMainWindow* mw = MainWindow();
  const QPoint moved = Place(mw) + QPoint(-41, 29);
  mw->move(mw->pos() + QPoint(-41, 29));
  Pump();
  Restart();
  Pump();
  {
    platform::TIniFile ini(Path("QZCAD8.ini"));
    EXPECT_EQ(ini.ReadInteger("MainWindow", "Left", -1), moved.x());
    EXPECT_EQ(ini.ReadInteger("MainWindow", "Top", -1), moved.y());
  }
  mw = MainWindow();
  EXPECT_EQ(Place(mw), moved);
  EXPECT_FALSE(mw->isMaximized());

  mw->setWindowState(Qt::WindowMaximized);
  Pump();
  Restart();
  Pump();
  mw = MainWindow();
  EXPECT_TRUE(mw->isMaximized());
  EXPECT_EQ(form().GetWindowState(), platform::WindowState::wsMaximized);
  mw->setWindowState(Qt::WindowNoState);
  Pump();
  EXPECT_EQ(Place(mw), moved);
}

// A maximised drawing window fills the client area after the main window
// was resized (here: maximised), so 全体表示 fits the window the user sees.
TEST_F(WindowPlace, MaximisedDrawingWindowFollowsTheMainWindowsSize) {
  NewDrawing();
  TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(w, nullptr);
  auto* sub = dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(*w));
  ASSERT_NE(sub, nullptr);
  sub->showMaximized();  // the drawing window's maximise button
  Pump();
  ASSERT_EQ(w->GetWindowState(), platform::WindowState::wsMaximized);
  const int before = w->ClientWidth();

  QMainWindow* mw = MainWindow();
  mw->setWindowState(Qt::WindowMaximized);  // the main window changes its size
  Pump();
  ASSERT_TRUE(mw->isMaximized());
  ASSERT_NE(MdiArea()->viewport()->width(), 0);
  QWidget* box = WidgetOf(*w->PaintBox1);
  EXPECT_EQ(box->width(), w->PaintBox1->Width());
  EXPECT_EQ(w->ClientWidth(), sub->widget()->width()) << "was " << before;
  EXPECT_EQ(w->ClientHeight(), sub->widget()->height());
  // The view centre (what 全体表示 fits to) is the middle of what is shown.
  EXPECT_EQ(w->Document().ViewCentre[0], w->PaintBox1->Width() / 2);
  EXPECT_EQ(w->Document().ViewCentre[1], w->PaintBox1->Height() / 2);
  EXPECT_EQ(w->PaintBox1->Width(), box->width());
  EXPECT_EQ(w->PaintBox1->Height(), box->height());
}

// The main window changed its size around a drawing window that kept its
// own (a window manager placing the program after a drawing was opened from
// the command line): the pointer over the drawing is followed again, so a
// zoom box drawn with the mouse zooms.
TEST_F(WindowPlace, PointerIsFollowedAfterTheMainWindowChangedAroundTheDrawing) {
  NewDrawing();
  TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->GetWindowState(), platform::WindowState::wsMaximized);
  QWidget* box = WidgetOf(*w->PaintBox1);
  ASSERT_NE(box, nullptr);
  const QSize drawingSize = box->size();
  QMainWindow* mw = MainWindow();
  mw->resize(mw->size() + QSize(60, 40));  // the window manager's new size
  Pump();
  ASSERT_EQ(box->size(), drawingSize) << "the drawing window must keep its size here";
  // On X the size change can be told after the drawing's last paint, and
  // nothing repaints a drawing window that kept its size (the offscreen
  // platform repaints everything, so the late notice is given here).
  form().FormResize();
  Pump();

  auto click = [&](QPoint at) {
    const QPoint global = box->mapToGlobal(at);
    for (const QPoint p : {at - QPoint(3, 2), at}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(box->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(box, &move);
      Pump();
    }
    LeftClick(box, at, global);
    Pump();
  };
  TMDIChild& d = *ActiveDrawingWindow();
  const double scale = d.Scale;
  form().Controls->Button("BoxZoomButton")->Click();
  Pump();
  click({40, 30});
  const tgDPoint first = d.InputPoint;
  click({140, 100});
  EXPECT_NE(d.InputPoint.x, first.x) << "the second corner took the first one's place";
  EXPECT_GT(d.Scale, scale) << "the zoom box did not zoom";
}

// A refusal is seen as well as heard: the click of the delete command on
// empty paper beeps, and the status bar shows the highlight colour for a
// moment, then its own again.
TEST_F(WindowPlace, RefusalFlashesTheStatusBar) {
  NewDrawing();
  TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(w, nullptr);
  QWidget* bar = WidgetOf(*form().Controls->StatusBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  const QPoint probe(bar->width() - 6, bar->height() / 2);
  auto colourNow = [&] { return bar->grab().toImage().pixelColor(probe); };
  const QColor plain = colourNow();
  ASSERT_NE(plain, bar->palette().color(QPalette::Highlight)) << "the highlight must differ to be seen";

  form().Controls->CommandPanel->ClickTab(7);
  platform::ToolButton* del = form().Controls->Button("DeleteButton");
  ASSERT_NE(del, nullptr);
  del->Click();
  Pump();
  platform::Control& box = *w->PaintBox1;
  box.MouseMove(0, 30, box.Height() - 30);
  box.MouseDown(platform::MouseButton::mbLeft, platform::ssLeft, 30, box.Height() - 30);
  box.MouseUp(platform::MouseButton::mbLeft, 0, 30, box.Height() - 30);
  EXPECT_EQ(colourNow(), bar->palette().color(QPalette::Highlight)) << "the refusal flashes the status bar";

  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 1000 && colourNow() != plain) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  EXPECT_EQ(colourNow(), plain) << "the flash ends by itself";
}

// A drawing window that lies partly beyond the client area can still be
// reached: the area shows a scroll bar, and scrolling brings the window's far
// edge into sight.
TEST_F(WindowPlace, DrawingWindowBeyondTheClientAreaCanBeScrolledTo) {
  NewDrawing();
  TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(w, nullptr);
  auto* sub = dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(*w));
  ASSERT_NE(sub, nullptr);
  ASSERT_FALSE(sub->isMaximized());
  QMdiArea* area = MdiArea();
  // The user drags the drawing window down until its lower part is hidden.
  sub->move(sub->x(), area->viewport()->height() - 120);
  Pump();
  ASSERT_GT(sub->geometry().bottom(), area->viewport()->height());
  QScrollBar* bar = area->verticalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible()) << "no scroll bar to reach the hidden part";
  bar->setValue(bar->maximum());
  Pump();
  EXPECT_LE(sub->geometry().bottom(), area->viewport()->height()) << "scrolling did not bring the edge into sight";
}

// The box that asks a new layer's name opens at the pointer, where the user
// has just clicked the layer button, and not where the pointer last crossed
// the drawing.
TEST_F(WindowPlace, NameBoxOpensAtThePointerThatClickedItsButton) {
  NewDrawing();
  TDrawingWindow* w = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(w, nullptr);
  QWidget* box = WidgetOf(*w->PaintBox1);
  ASSERT_NE(box, nullptr);
  QMouseEvent over(QEvent::MouseMove, QPointF(40, 30), QPointF(box->mapToGlobal(QPoint(40, 30))), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(box, &over);  // the pointer crosses the drawing
  Pump();

  auto* add = dynamic_cast<platform::Control*>(form().FindComponent("LayerAddButton"));
  ASSERT_NE(add, nullptr);
  QWidget* button = WidgetOf(*add);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible());
  const QPoint local = button->rect().center();
  const QPoint pointer = button->mapToGlobal(local);
  QPoint opened(-1, -1);
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
      opened = dlg->pos();
      dlg->reject();
    }
  });
  timer.start();
  const std::size_t layers = ActiveDrawingWindow()->Pages[0].Layers.size();
  LeftClick(button, local, pointer);
  Pump();
  timer.stop();
  ASSERT_NE(opened, QPoint(-1, -1)) << "no name box was shown";
  // Its top-left corner at the pointer, unless the screen's edge pushed it in.
  const int screenW = platform::Screen::Width(), screenH = platform::Screen::Height();
  EXPECT_TRUE(opened.x() == pointer.x() || (opened.x() < pointer.x() && opened.x() > screenW - 400))
      << opened.x() << " for a pointer at " << pointer.x();
  EXPECT_TRUE(opened.y() == pointer.y() || (opened.y() < pointer.y() && opened.y() > screenH - 300))
      << opened.y() << " for a pointer at " << pointer.y();
  EXPECT_EQ(ActiveDrawingWindow()->Pages[0].Layers.size(), layers) << "Cancel added a layer";
}

// A drawing opened while the active one is maximised opens maximised in
// front of it, and the first stays maximised behind; with none maximised,
// new drawings cascade at a size that uses the client area, each one's
// title bar beside the last one's.
TEST_F(WindowPlace, NewDrawingFollowsTheMaximisedOneOrCascades) {
  NewDrawing();
  TDrawingWindow* first = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(first, nullptr);
  auto* firstSub = dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(*first));
  ASSERT_NE(firstSub, nullptr);
  QMdiArea* area = MdiArea();
  const QSize client = area->viewport()->size();
  // Not maximised: three quarters of the client area at least.
  EXPECT_GE(firstSub->width(), client.width() * 3 / 4) << "the drawing window is small";
  EXPECT_GE(firstSub->height(), client.height() * 3 / 4 - 8);
  EXPECT_TRUE(area->viewport()->rect().contains(firstSub->geometry())) << "it reaches beyond the client area";
  NewDrawing();
  TDrawingWindow* cascaded = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(cascaded, first);
  auto* cascadedSub = dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(*cascaded));
  ASSERT_NE(cascadedSub, nullptr);
  EXPECT_GT(cascadedSub->y(), firstSub->y()) << "the new window hides the first one's title bar";
  EXPECT_GT(cascadedSub->x(), firstSub->x());
  EXPECT_GE(cascadedSub->width(), client.width() * 3 / 4 - 16);
  EXPECT_GE(cascadedSub->height(), client.height() * 3 / 4 - 40);
  EXPECT_TRUE(area->viewport()->rect().contains(cascadedSub->geometry()));
  cascaded->Close();
  Pump();

  first->Activate();
  firstSub->showMaximized();  // the drawing window's maximise button
  Pump();
  ASSERT_EQ(first->GetWindowState(), platform::WindowState::wsMaximized);
  NewDrawing();
  TDrawingWindow* second = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  auto* secondSub = dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(*second));
  ASSERT_NE(secondSub, nullptr);
  EXPECT_TRUE(secondSub->isMaximized()) << "the new drawing is not maximised";
  EXPECT_EQ(second->GetWindowState(), platform::WindowState::wsMaximized);
  EXPECT_EQ(secondSub->geometry(), area->viewport()->rect());
  EXPECT_TRUE(firstSub->isMaximized()) << "the first drawing was restored";
  EXPECT_EQ(first->GetWindowState(), platform::WindowState::wsMaximized);
  EXPECT_EQ(area->activeSubWindow(), secondSub);
  const QList<QMdiSubWindow*> order = area->subWindowList(QMdiArea::StackingOrder);
  ASSERT_FALSE(order.isEmpty());
  EXPECT_EQ(order.back(), secondSub) << "the new drawing is not in front";
  // Back to the first from the ウィンドウ menu's list: it is still maximised.
  first->Activate();
  Pump();
  EXPECT_TRUE(firstSub->isMaximized());
  EXPECT_EQ(firstSub->geometry(), area->viewport()->rect());
}

// A drawing named on the command line opens after the main window is on the
// screen, at the size any drawing opens with (before, it opened at 490 x 380
// while the window was being shown); what the opening has to say is shown
// over the main window, not before it.
TEST_F(WindowPlace, ADrawingNamedAtStartOpensLikeAnyOtherAfterTheWindowShows) {
  NewDrawing();
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  ASSERT_TRUE(Seams().WriteDrawing(*ActiveDrawingWindow(), Path("start.ra8"), false, nullptr));
  args_ = {Path("start.ra8")};
  Restart();
  EXPECT_EQ(ActiveDrawingWindow(), nullptr) << "opened while the main window was being shown";
  Pump();
  ASSERT_NE(ActiveDrawingWindow(), nullptr);
  TDrawingWindow* opened = DrawingWindowOf(*ActiveDrawingWindow());
  auto* sub = dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(*opened));
  ASSERT_NE(sub, nullptr);
  const QSize client = MdiArea()->viewport()->size();
  EXPECT_GE(sub->width(), client.width() * 3 / 4) << "the drawing window is small";
  EXPECT_GE(sub->height(), client.height() * 3 / 4 - 8);
  EXPECT_NE(opened->Document().Caption.find("start.ra8"), std::string::npos) << opened->Document().Caption;

  // A file it cannot open: the message comes with the main window shown.
  std::ofstream(Path("notes.txt")) << "x";
  args_ = {Path("notes.txt")};
  bool boxShown = false, mainShownUnderIt = false;
  std::function<void()> watch = [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      boxShown = true;
      mainShownUnderIt = MainWindow() && MainWindow()->isVisible();
      box->close();
      return;
    }
    if (!boxShown) QTimer::singleShot(20, watch);
  };
  QTimer::singleShot(20, watch);
  Restart();
  Pump();
  for (int i = 0; i < 100 && !boxShown; ++i) {
    QThread::msleep(10);
    Pump();
  }
  ASSERT_TRUE(boxShown) << "no message for a file it cannot open";
  EXPECT_TRUE(mainShownUnderIt) << "the message came before the main window";
}

// The main window's title names the active drawing while it is maximised,
// whichever way it became active (here: chosen again from the ウィンドウ
// menu's list, which activates it), and never another drawing.
TEST_F(WindowPlace, TitleFollowsTheActiveMaximisedDrawing) {
  NewDrawing();
  TDrawingWindow* a = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(a, nullptr);
  dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(*a))->showMaximized();
  Pump();
  NewDrawing();
  TDrawingWindow* b = DrawingWindowOf(*ActiveDrawingWindow());
  ASSERT_NE(b, nullptr);
  ASSERT_NE(a, b);
  dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(*b))->showMaximized();
  Pump();
  QMainWindow* mw = MainWindow();
  auto expected = [&](TDrawingWindow* w) {
    return QStringLiteral("%1 - [%2]").arg(QString::fromStdString(platform::Cp932ToUtf8(form().Caption())),
                                          QString::fromStdString(platform::Cp932ToUtf8(w->Caption())));
  };
  EXPECT_EQ(mw->windowTitle(), expected(b));
  for (TDrawingWindow* next : {a, b, a}) {
    next->Activate();
    Pump();
    ASSERT_EQ(form().ActiveMDIChild(), next);
    EXPECT_EQ(mw->windowTitle(), expected(next));
  }

  // Closed through ファイル > 閉じる, a drawing leaves the title: the other
  // one (maximised) is named, and with none left the title is the program's.
  auto* close = dynamic_cast<platform::MenuItem*>(form().FindComponent("FileCloseItem"));
  ASSERT_NE(close, nullptr);
  close->Click();
  Pump();
  ASSERT_EQ(form().ActiveMDIChild(), b);
  EXPECT_EQ(mw->windowTitle(), expected(b));
  close->Click();
  Pump();
  ASSERT_EQ(form().ActiveMDIChild(), nullptr);
  EXPECT_EQ(mw->windowTitle(), QString::fromStdString(platform::Cp932ToUtf8(form().Caption())))
      << "the title names a drawing that is closed";
}

}  // namespace
}  // namespace qz
