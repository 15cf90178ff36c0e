// The real main window on the Qt widgetset (offscreen), driven by Qt mouse
// events as a user drives it: the command and tool-panel tabs, the Window
// menu's minimise, arrange, cascade and window list, the drawing window's
// maximise button, and tool bars that are wider than the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "document/mdi_child.h"
#include "platform/application.h"
#include "platform/graphic_controls.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/main_form.h"
#include "app/qt_program_window_test.h"

namespace qz {
namespace {

class QtProgramWindow : public testing_support::QtProgramWindowTest {
 protected:
  static void Click(QWidget* w, QPoint p) {
    const QPointF local(p), global(w->mapToGlobal(p));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    Pump();
  }
  /// A tab bar too narrow for its tabs shows scroll arrows: click them, as a
  /// user does, until tab `i` is wholly in sight.
  static void ScrollIntoView(QTabBar* bar, int i) {
    QList<QToolButton*> arrows = bar->findChildren<QToolButton*>();
    auto inSight = [&] {
      QRect free = bar->rect();
      for (QToolButton* a : arrows)
        if (a->isVisible()) free.setRight(std::min(free.right(), a->x() - 1));
      return free.left() <= bar->tabRect(i).left() && bar->tabRect(i).right() <= free.right();
    };
    for (int k = 0; k < 20 && !inSight(); ++k) {
      const bool right = bar->tabRect(i).right() > bar->width() / 2;
      for (QToolButton* a : arrows)
        if (a->isVisible() && a->isEnabled() && (a->arrowType() == Qt::RightArrow) == right) {
          Click(a, a->rect().center());
          break;
        }
    }
    ASSERT_TRUE(inSight()) << "tab " << i << " cannot be scrolled into sight";
  }
  QMdiArea* MdiArea() { return MainWindow()->findChild<QMdiArea*>(); }
  /// The Window menu of the menu bar (the menu whose title is the Window item's caption).
  QMenu* WindowMenu() {
    const QString title = platform::qt::ToQ(form().WindowItem->Caption());
    for (QAction* a : MainWindow()->menuBar()->actions())
      if (a->menu() && a->text() == title) return a->menu();
    return nullptr;
  }
  /// Opens `n` new drawing windows through File > New's action.
  std::vector<TDrawingWindow*> OpenDrawings(int n) {
    std::vector<TDrawingWindow*> out;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(NewChildWindow(Path("d" + std::to_string(i) + ".ra8")), 1);
      Pump();
      out.push_back(DrawingWindowOf(*ActiveDrawingWindow()));
    }
    return out;
  }
  QMdiSubWindow* SubWindowOf(TDrawingWindow& w) { return dynamic_cast<QMdiSubWindow*>(ws_->WindowOf(w)); }

};

// Every command tab and every tool-panel tab, clicked with the mouse on its
// tab, becomes the shown page.
TEST_F(QtProgramWindow, ClickingEveryTabShowsItsPage) {
  for (platform::PageControl* pc : {form().Controls->CommandPanel, form().ToolPanelTabs}) {
    SCOPED_TRACE(pc->Name());
    auto* bar = WidgetOf(*pc)->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const int n = bar->count();
    ASSERT_GE(n, 5);
    const int start = pc->ActivePage()->TabIndex();
    int switched = 0;
    for (int k = 1; k <= n; ++k) {
      const int i = (start + k) % n;
      SCOPED_TRACE(platform::Cp932ToUtf8(pc->PageForTab(i)->Caption()));
      ScrollIntoView(bar, i);
      platform::TabSheet* before = pc->ActivePage();
      Click(bar, bar->tabRect(i).center());
      // A tab greyed out for want of working buttons stays unpicked.
      EXPECT_EQ(bar->isTabEnabled(i), pc->PageForTab(i)->Enabled());
      if (!pc->PageForTab(i)->Enabled()) {
        EXPECT_EQ(pc->ActivePage(), before);
        continue;
      }
      EXPECT_EQ(pc->ActivePage(), pc->PageForTab(i));
      EXPECT_EQ(bar->currentIndex(), i);
      QWidget* sheet = WidgetOf(*pc->PageForTab(i));
      ASSERT_NE(sheet, nullptr);
      EXPECT_TRUE(sheet->isVisible());
      ++switched;
    }
    EXPECT_GE(switched, 4);
  }
}

// The pointer rests on a tool button (its hint across the status bar),
// then the File menu opens: the button's hint goes; an item the pointer
// is on gives its own.
TEST_F(QtProgramWindow, AnOpenMenuTakesTheHintOfTheControlBehindIt) {
  platform::ToolButton* button = form().Controls->Button("BaloonEditButton");  // 風船径変更
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->Hint().empty());
  ShowTabsOf(*button);
  QWidget* widget = WidgetOf(*button);
  ASSERT_NE(widget, nullptr);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(widget, &enter);
  Pump();
  const std::string stale = form().Controls->StatusBar->HintText();
  ASSERT_FALSE(stale.empty());
  QMenu* file = nullptr;
  for (QAction* a : MainWindow()->menuBar()->actions())
    if (a->menu() && !file) file = a->menu();
  ASSERT_NE(file, nullptr);
  emit file->aboutToShow();
  Pump();
  EXPECT_EQ(form().Controls->StatusBar->HintText(), "") << "the hint of the button behind the menu stays";
  // An item with a hint shows it while the pointer is on it.
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcFileNewItem"));
  ASSERT_NE(item, nullptr);
  item->SetHint("New|A new drawing");
  for (QAction* a : file->actions())
    if (a->text().section('\t', 0, 0) == platform::qt::ToQ(item->Caption())) a->hover();
  Pump();
  EXPECT_EQ(form().Controls->StatusBar->HintText(), "A new drawing");
  emit file->aboutToHide();
  Pump();
  EXPECT_EQ(form().Controls->StatusBar->HintText(), "");
}

/// The menu action of a menu item, by its caption.
QAction* ActionOf(QMenu* menu, const platform::MenuItem& item) {
  const QString caption = platform::qt::ToQ(item.Caption());
  for (QAction* a : menu->actions())
    if (a->text().section('\t', 0, 0) == caption) return a;
  return nullptr;
}

/// Whether the sub-window is shown wholly inside the MDI client area.
bool InSight(QMdiArea* area, QMdiSubWindow* sub) {
  return sub->isVisible() && area->viewport()->rect().contains(sub->geometry());
}

// Window > Minimise all leaves every drawing window as a title bar in sight,
// side by side; Arrange keeps them there; Cascade brings them all back;
// the restore button gives a window its size again; the window list at the
// end of the Window menu restores and activates the one chosen.
TEST_F(QtProgramWindow, MinimiseAllThenRestoreAll) {
  std::vector<TDrawingWindow*> windows = OpenDrawings(3);
  QMdiArea* area = MdiArea();
  QMenu* menu = WindowMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<QRect> before;
  for (TDrawingWindow* w : windows) before.push_back(SubWindowOf(*w)->geometry());

  auto item = [&](const char* name) {
    auto* i = dynamic_cast<platform::MenuItem*>(form().FindComponent(name));
    EXPECT_NE(i, nullptr) << name;
    QAction* a = i ? ActionOf(menu, *i) : nullptr;
    EXPECT_NE(a, nullptr) << name;
    return a;
  };
  auto expectIcons = [&] {
    std::vector<QRect> icons;
    for (TDrawingWindow* w : windows) {
      QMdiSubWindow* sub = SubWindowOf(*w);
      EXPECT_EQ(w->GetWindowState(), platform::WindowState::wsMinimized);
      EXPECT_TRUE(sub->isMinimized());
      EXPECT_TRUE(InSight(area, sub)) << "icon out of sight at " << sub->x() << "," << sub->y();
      for (const QRect& other : icons) EXPECT_FALSE(other.intersects(sub->geometry())) << "icons overlap";
      icons.push_back(sub->geometry());
    }
  };
  item("WindowMinimizeItem")->trigger();
  Pump();
  expectIcons();
  item("WindowArrangeItem")->trigger();
  Pump();
  expectIcons();

  item("WindowCascadeItem")->trigger();
  Pump();
  for (TDrawingWindow* w : windows) {
    EXPECT_EQ(w->GetWindowState(), platform::WindowState::wsNormal);
    EXPECT_FALSE(SubWindowOf(*w)->isMinimized());
    EXPECT_TRUE(InSight(area, SubWindowOf(*w)));
    EXPECT_GT(w->ClientHeight(), 100);
  }

  // Minimise all again; each window's restore button gives back the size
  // and place Cascade gave it.
  std::vector<QRect> cascaded;
  for (TDrawingWindow* w : windows) cascaded.push_back(SubWindowOf(*w)->geometry());
  item("WindowMinimizeItem")->trigger();
  Pump();
  expectIcons();
  SubWindowOf(*windows[0])->showNormal();
  Pump();
  EXPECT_EQ(windows[0]->GetWindowState(), platform::WindowState::wsNormal);
  EXPECT_EQ(SubWindowOf(*windows[0])->geometry(), cascaded[0]);

  // The window list names every drawing window; choosing the second one
  // restores it and makes it the active one.
  emit menu->aboutToShow();
  QAction* second = nullptr;
  int listed = 0;
  for (QAction* a : menu->actions()) {
    if (!a->property("qz_window_list").toBool() || a->isSeparator()) continue;
    ++listed;
    if (a->text().endsWith(platform::qt::ToQ(windows[1]->Caption()))) second = a;
  }
  EXPECT_EQ(listed, 3);
  ASSERT_NE(second, nullptr);
  second->trigger();
  Pump();
  EXPECT_EQ(windows[1]->GetWindowState(), platform::WindowState::wsNormal);
  EXPECT_EQ(ActiveDrawingWindow(), &windows[1]->Document());
  EXPECT_EQ(area->activeSubWindow(), SubWindowOf(*windows[1]));
  EXPECT_EQ(SubWindowOf(*windows[1])->geometry(), cascaded[1]);
  SubWindowOf(*windows[2])->showNormal();
  Pump();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    EXPECT_EQ(windows[i]->GetWindowState(), platform::WindowState::wsNormal);
    EXPECT_TRUE(InSight(area, SubWindowOf(*windows[i])));
  }
}

// Window > 水平に並べて表示 puts the drawing windows one above the other,
// each as wide as the client area; 垂直に並べて表示 puts them side by side,
// each as high as it. Neither leaves a window out of sight or over another.
TEST_F(QtProgramWindow, TileHorizontallyStacksAndTileVerticallyPutsSideBySide) {
  std::vector<TDrawingWindow*> windows = OpenDrawings(2);
  QMdiArea* area = MdiArea();
  QMenu* menu = WindowMenu();
  ASSERT_NE(menu, nullptr);
  const QRect client = area->viewport()->rect();
  auto tile = [&](const char* name) {
    auto* i = dynamic_cast<platform::MenuItem*>(form().FindComponent(name));
    ASSERT_NE(i, nullptr) << name;
    QAction* a = ActionOf(menu, *i);
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
    Pump();
  };
  auto expectTiled = [&] {
    const QRect a = SubWindowOf(*windows[0])->geometry(), b = SubWindowOf(*windows[1])->geometry();
    EXPECT_TRUE(InSight(area, SubWindowOf(*windows[0])));
    EXPECT_TRUE(InSight(area, SubWindowOf(*windows[1])));
    EXPECT_FALSE(a.intersects(b)) << "the tiled windows overlap";
    return std::pair{a, b};
  };

  tile("WindowHorizonalItem");
  {
    SCOPED_TRACE("水平");
    const auto [a, b] = expectTiled();
    EXPECT_EQ(a.width(), client.width());
    EXPECT_EQ(b.width(), client.width());
    EXPECT_EQ(a.x(), b.x());
    EXPECT_NE(a.y(), b.y());
  }
  tile("WindowVerticalItem");
  {
    SCOPED_TRACE("垂直");
    const auto [a, b] = expectTiled();
    EXPECT_EQ(a.height(), client.height());
    EXPECT_EQ(b.height(), client.height());
    EXPECT_EQ(a.y(), b.y());
    EXPECT_NE(a.x(), b.x());
  }
}

// Typing in the middle of the command input box goes on where the caret
// is, and Ctrl+Z there takes back the box's own typing (not the drawing).
TEST_F(QtProgramWindow, InputBoxKeepsTheCaretAndItsUndoWhileTyping) {
  OpenDrawings(1);
  auto* combo = qobject_cast<QComboBox*>(WidgetOf(*form().Controls->InputComboBox));
  ASSERT_NE(combo, nullptr);
  QLineEdit* edit = combo->lineEdit();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  Pump();
  auto press = [&](int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(edit, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(edit, &up);
    Pump();
  };
  for (const char* ch : {"1", "2", "3", "4"}) press(Qt::Key_0 + (ch[0] - '0'), QString::fromLatin1(ch));
  press(Qt::Key_Left);
  press(Qt::Key_Left);
  press(Qt::Key_X, QStringLiteral("X"));
  press(Qt::Key_Y, QStringLiteral("Y"));
  EXPECT_EQ(form().Controls->InputComboBox->Text(), "12XY34");
  EXPECT_EQ(edit->text(), QStringLiteral("12XY34"));
  EXPECT_TRUE(edit->isUndoAvailable()) << "the box forgot its typing";
  press(Qt::Key_Z, QString(), Qt::ControlModifier);
  EXPECT_NE(edit->text(), QStringLiteral("12XY34")) << "Ctrl+Z did not take back the typing";
  EXPECT_EQ(form().Controls->InputComboBox->Text(), platform::qt::FromQ(edit->text()));
}

// The drawing window's maximise button fills the client area with the
// drawing (and it stays so when the form changes); restore gives the old
// size back.
TEST_F(QtProgramWindow, MaximiseButtonFillsTheClientArea) {
  TDrawingWindow* w = OpenDrawings(1).front();
  QMdiSubWindow* sub = SubWindowOf(*w);
  const QRect normal = sub->geometry();
  const int normalWidth = w->ClientWidth();
  ASSERT_LT(normal.width(), MdiArea()->viewport()->width());

  // The maximise button of the title bar, clicked with the mouse.
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.subControls = QStyle::SC_All;
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = sub->windowState();
  opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
  const QRect button = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarMaxButton, sub);
  ASSERT_FALSE(button.isEmpty());
  QMouseEvent move(QEvent::MouseMove, QPointF(button.center()), QPointF(sub->mapToGlobal(button.center())),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(sub, &move);
  Click(sub, button.center());

  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(w->GetWindowState(), platform::WindowState::wsMaximized);
  EXPECT_GT(w->ClientWidth(), normalWidth);
  // The drawing area follows the window.
  QWidget* box = WidgetOf(*w->PaintBox1);
  EXPECT_EQ(box->width(), w->ClientWidth());
  // A change of the form (its caption) keeps it maximised.
  w->SetCaption(w->Caption() + "*");
  Pump();
  EXPECT_TRUE(sub->isMaximized());

  sub->showNormal();
  Pump();
  EXPECT_EQ(w->GetWindowState(), platform::WindowState::wsNormal);
  EXPECT_EQ(sub->geometry(), normal);
  EXPECT_EQ(w->ClientWidth(), normalWidth);
}

}  // namespace
}  // namespace qz
