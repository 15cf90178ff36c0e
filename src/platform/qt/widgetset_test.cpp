#include "platform/qt/widgetset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QAction>
#include <QTimer>
#include <QLabel>
#include <QCommandLinkButton>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QToolButton>

#include "platform/application.h"
#include "platform/common_dialogs.h"
#include "platform/containers.h"
#include "platform/font_map.h"
#include "platform/graphic_controls.h"
#include "platform/form.h"
#include "platform/qt/qt_test_fixture.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/qt/adapter.h"
#include "platform/qt/dialog_backend.h"
#include "platform/qt/form_adapter.h"
#include "platform/status_bar.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "platform/timer.h"
#include "platform/tool_bar.h"

namespace platform::qt {
namespace {

using WidgetsetTest = WidgetsetFixture;

TEST(FilterToQtTest, WindowsFiltersBecomeQtNameFilters) {
  struct Case {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"Script (*.pas)|*.pas", {"Script (*.pas) (*.pas)"}},
      {"Drawings|*.ra8;*.RO7|All|*.*", {"Drawings (*.ra8 *.RO7)", "All (*.*)"}},
      {"", {}},
      {"Dangling|", {"Dangling ()"}},
      {"NoPattern", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterToQt(c.filter), c.expected) << c.filter;
}

TEST_F(WidgetsetTest, FormWithoutBoundsGetsAColumnAndAButtonRow) {
  Form f;
  auto* label = new Label(&f);
  label->SetCaption("Name");
  label->SetParent(&f);
  auto* edit = new Edit(&f);
  edit->SetParent(&f);
  auto* ok = new Button(&f);
  ok->SetParent(&f);
  auto* cancel = new Button(&f);
  cancel->SetParent(&f);
  ws->WindowOf(f);
  EXPECT_EQ(label->Left(), 10);
  EXPECT_GT(edit->Top(), label->Top() + label->Height() - 1);
  EXPECT_EQ(ok->Top(), cancel->Top());
  EXPECT_GT(ok->Top(), edit->Top() + edit->Height());
  EXPECT_EQ(cancel->Left() + cancel->Width(), f.ClientWidth() - 10);
  EXPECT_GE(f.ClientHeight(), ok->Top() + ok->Height());
  // The widgets stand where the components say.
  EXPECT_EQ(AdapterOf(*ok)->Widget()->geometry(), QRect(ok->Left(), ok->Top(), ok->Width(), ok->Height()));
}

// Tab passes by a control whose TabStop is off (the buttons of a dialog
// that keeps them out of the Tab order); a click still focuses it, and a
// control put back into the order is reached again.
TEST_F(WidgetsetTest, TabGoesOnlyThroughControlsWithTabStop) {
  Form f;
  f.SetBounds(0, 0, 300, 200);
  auto* first = new Edit(&f);
  first->SetParent(&f);
  first->SetBounds(10, 10, 80, 21);
  auto* ok = new Button(&f);
  ok->SetParent(&f);
  ok->SetBounds(10, 40, 80, 25);
  ok->SetTabStop(false);
  auto* second = new Edit(&f);
  second->SetParent(&f);
  second->SetBounds(10, 70, 80, 21);
  auto* box = new CheckBox(&f);
  box->SetParent(&f);
  box->SetBounds(10, 100, 80, 17);
  ws->WindowOf(f);
  f.ShowForm();  // shown: the style has given the buttons their policy
  QApplication::processEvents();
  QWidget* okWidget = AdapterOf(*ok)->Widget();
  EXPECT_FALSE(okWidget->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(okWidget->focusPolicy() & Qt::ClickFocus);
  for (Control* c : {static_cast<Control*>(first), static_cast<Control*>(second), static_cast<Control*>(box)})
    EXPECT_TRUE(AdapterOf(*c)->Widget()->focusPolicy() & Qt::TabFocus) << c->ClassName();
  // The Tab chain from the first edit skips the button.
  QWidget* w = AdapterOf(*first)->Widget();
  std::vector<QWidget*> chain;
  for (QWidget* n = w->nextInFocusChain(); n && n != w && chain.size() < 20; n = n->nextInFocusChain())
    if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled()) chain.push_back(n);
  EXPECT_EQ(std::count(chain.begin(), chain.end(), okWidget), 0);
  EXPECT_EQ(std::count(chain.begin(), chain.end(), AdapterOf(*second)->Widget()), 1);
  ok->SetTabStop(true);
  EXPECT_TRUE(okWidget->focusPolicy() & Qt::TabFocus);
}

TEST_F(WidgetsetTest, MdiChildrenAreSubWindowsOfTheFramesArea) {
  Form frame;
  frame.SetFormStyle(FormStyle::fsMDIForm);
  frame.SetClientSize(600, 400);
  Application::SetMainForm(&frame);
  frame.ShowForm();
  auto* child = new Form(&frame);
  child->SetFormStyle(FormStyle::fsMDIChild);
  child->SetClientSize(200, 100);
  child->SetCaption("a.ra8");
  child->ShowForm();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  auto* sub = qobject_cast<QMdiSubWindow*>(ws->WindowOf(*child));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->windowTitle(), "a.ra8");
  EXPECT_NE(sub->mdiArea(), nullptr);
  EXPECT_EQ(child->ClientWidth(), 200);
  EXPECT_EQ(FormClient(*child)->size(), QSize(200, 100));
  delete child;
  EXPECT_EQ(frame.MDIChildCount(), 0);
}

// A drop-down tool button: a press on its arrow opens the button's own
// drop-down menu, below the button on the screen.
TEST_F(WidgetsetTest, DropDownArrowOpensTheButtonsMenu) {
  Form f;
  f.SetClientSize(300, 100);
  auto* bar = new ToolBar(&f);
  bar->SetParent(&f);
  bar->SetBounds(0, 0, 300, 30);
  auto* b = new ToolButton(&f);
  b->SetStyle(ToolButtonStyle::tbsDropDown);
  b->SetCaption("Arrow");
  b->SetParent(bar);
  auto* menu = new PopupMenu(&f);
  auto* item = new MenuItem(&f);
  item->SetCaption("One");
  menu->Items()->Add(item);
  b->SetDropdownMenu(menu);
  int opened = 0;
  TPoint at{};
  menu->popup_hook = [&](PopupMenu&, int x, int y) {
    ++opened;
    at = {x, y};
  };
  f.ShowForm();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  auto* w = qobject_cast<QToolButton*>(AdapterOf(*b)->Widget());
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->menu(), nullptr);
  // What a press on the arrow does: Qt opens the button's menu.
  QMetaObject::invokeMethod(w, &QToolButton::showMenu, Qt::QueuedConnection);
  QElapsedTimer t;
  t.start();
  while (opened == 0 && t.elapsed() < 3000) QApplication::processEvents();
  EXPECT_EQ(opened, 1);
  const QPoint below = w->mapToGlobal(QPoint(0, w->height()));
  EXPECT_EQ(at.x, below.x());
  EXPECT_EQ(at.y, below.y());
  EXPECT_FALSE(w->menu()->isVisible()) << "the empty stand-in menu closes again";
}

TEST_F(WidgetsetTest, MenuBarFollowsTheItemTreeAndClicksTheItem) {
  Form f;
  auto* menu = new MainMenu(&f);
  auto* file = new MenuItem(&f);
  file->SetCaption("&File");
  auto* open = new MenuItem(&f);
  open->SetCaption("&Open");
  open->SetShortCut(TextToShortCut("Ctrl+O"));
  menu->Items()->Add(file);
  file->Add(open);
  int opened = 0;
  open->OnClick = [&](Component*) { ++opened; };
  f.SetMenu(menu);
  auto* mw = qobject_cast<QMainWindow*>(ws->WindowOf(f));
  ASSERT_NE(mw, nullptr);
  auto top = mw->menuBar()->actions();
  ASSERT_EQ(top.size(), 1);
  auto items = top[0]->menu()->actions();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->text(), "&Open\tCtrl+O");
  items[0]->trigger();
  EXPECT_EQ(opened, 1);
  open->SetCaption("&Open...");  // the bar is rebuilt from the tree
  EXPECT_EQ(mw->menuBar()->actions()[0]->menu()->actions()[0]->text(), "&Open...\tCtrl+O");
}

TEST_F(WidgetsetTest, TimersRunOnQtTime) {
  Form f;
  auto* t = new Timer(&f);
  t->SetEnabled(false);
  t->SetInterval(10);
  int fired = 0;
  t->OnTimer = [&](Component*) {
    ++fired;
    t->SetEnabled(false);
  };
  t->SetEnabled(true);
  QElapsedTimer clock;
  clock.start();
  while (fired == 0 && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(fired, 1);
}

TEST_F(WidgetsetTest, FindDialogWritesTheComponentBeforePressing) {
  ReplaceDialog d(nullptr);
  d.FindText = "X1";
  d.Options = frDown;
  std::string seen;
  d.OnReplace = [&](Component*) { seen = d.FindText + ">" + d.ReplaceText; };
  d.Execute();
  QDialog* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible() && dlg->windowTitle() == "Replace") window = dlg;
  ASSERT_NE(window, nullptr);
  auto edits = window->findChildren<QLineEdit*>();
  ASSERT_EQ(edits.size(), 2);
  EXPECT_EQ(edits[0]->text(), "X1");
  edits[1]->setText("Y2");
  for (auto* b : window->findChildren<QPushButton*>())
    if (b->text() == "Replace all") b->click();
  EXPECT_EQ(seen, "X1>Y2");
  EXPECT_TRUE(d.Options & frReplaceAll);
  d.CloseDialog();
  EXPECT_FALSE(window->isVisible());
}

// A task dialog shows its icon, its custom buttons as command links with
// the asked one as the default (Enter presses it), and its check box.
TEST_F(WidgetsetTest, TaskDialogShowsItsIconCommandLinksAndDefaultButton) {
  TaskDialog d(nullptr);
  d.Caption = "QZ";
  d.Title = "Choose";
  d.CommonButtons = 0;
  d.CommandLinks = true;
  d.Icon = tdiInformation;
  d.DefaultButton = 101;
  d.Buttons = {{"First", 100}, {"Second", 101}, {"Cancel", 102}};
  d.VerificationText = "Layers";
  int links = 0;
  bool icon = false;
  QString byDefault;
  QTimer::singleShot(50, [&] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!window) return;
    for (auto* b : window->findChildren<QCommandLinkButton*>()) {
      ++links;
      if (b->isDefault()) byDefault = b->text();
    }
    auto* label = window->findChild<QLabel*>("TaskDialogIcon");
    icon = label && !label->pixmap().isNull();
    if (auto* check = window->findChild<QCheckBox*>()) check->setChecked(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
  });
  EXPECT_TRUE(d.Execute());
  EXPECT_EQ(links, 3);
  EXPECT_TRUE(icon);
  EXPECT_EQ(byDefault, "Second");
  EXPECT_EQ(d.ModalResult, 101);
  EXPECT_TRUE(d.VerificationChecked);
}

// A form placed on a panel of another form is a child widget of that panel
// at the form's bounds, not a window; taken off again it is a window.
TEST_F(WidgetsetTest, FormOnAPanelIsAChildWidgetUntilItIsTakenOff) {
  Form main;
  main.SetClientSize(400, 300);
  auto* panel = new Panel(&main);
  panel->SetParent(&main);
  panel->SetBounds(20, 30, 200, 120);
  Application::SetMainForm(&main);
  Form hosted;
  hosted.SetBorderStyle(BorderStyle::bsDialog);
  hosted.SetClientSize(90, 40);
  auto* key = new Button(&hosted);
  key->SetParent(&hosted);
  key->SetBounds(5, 5, 30, 20);
  ws->WindowOf(hosted);  // a window of its own first
  hosted.SetBorderStyle(BorderStyle::bsNone);
  hosted.SetParent(panel);
  hosted.SetBounds(1, 1, 198, 118);
  hosted.Show();
  main.ShowForm();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QWidget* w = ws->WindowOf(hosted);
  EXPECT_FALSE(w->isWindow());
  EXPECT_EQ(w->parentWidget(), AdapterOf(*panel)->Container());
  EXPECT_EQ(w->geometry(), QRect(1, 1, 198, 118));
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(AdapterOf(*key)->Widget()->isVisible());
  EXPECT_EQ(Screen::ActiveForm(), &main) << "the hosted form is not activated with the window it sits in";

  // The form's key handler gets the keys typed while it has the focus.
  std::uint16_t typed = 0;
  hosted.OnKeyDown = [&](Component*, std::uint16_t& k, ShiftState) { typed = k; };
  hosted.SetFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
  QApplication::sendEvent(w, &press);
  EXPECT_EQ(typed, '7');

  hosted.Hide();
  hosted.SetParent(nullptr);
  EXPECT_TRUE(w->isWindow());
  EXPECT_FALSE(w->isVisible());
}

// The controls of a sheet behind its tab, and of a hidden panel, get their
// widgets when it is first shown, from the state they have then, in their
// order; shown once, they keep them.
TEST_F(WidgetsetTest, TheControlsOfAHiddenSheetGetWidgetsWhenItIsFirstShown) {
  Form f;
  f.SetClientSize(300, 200);
  auto* pc = new PageControl(&f);
  pc->SetParent(&f);
  pc->SetBounds(0, 0, 300, 150);
  TabSheet* sheets[2];
  Button* buttons[2];
  for (int i = 0; i < 2; ++i) {
    sheets[i] = new TabSheet(&f);
    sheets[i]->SetCaption(i ? "Back" : "Front");
    sheets[i]->SetPageControl(pc);
    buttons[i] = new Button(&f);
    buttons[i]->SetCaption("Old");
    buttons[i]->SetParent(sheets[i]);
    buttons[i]->SetBounds(10, 10, 80, 24);
  }
  auto* panel = new Panel(&f);
  panel->SetParent(&f);
  panel->SetBounds(0, 160, 300, 40);
  panel->SetVisible(false);
  auto* inPanel = new Label(&f);
  inPanel->SetCaption("Inside");
  inPanel->SetParent(panel);
  f.ShowForm();
  QApplication::processEvents();

  ASSERT_NE(AdapterOf(*buttons[0]), nullptr);
  EXPECT_TRUE(AdapterOf(*buttons[0])->Widget()->isVisible());
  ASSERT_NE(AdapterOf(*sheets[1]), nullptr) << "the sheet itself has its widget";
  EXPECT_EQ(AdapterOf(*buttons[1]), nullptr);
  EXPECT_EQ(AdapterOf(*inPanel), nullptr);

  // Changed and joined while it waits.
  buttons[1]->SetCaption("New");
  auto* later = new Button(&f);
  later->SetCaption("Later");
  later->SetParent(sheets[1]);
  later->SetBounds(20, 20, 80, 24);
  EXPECT_EQ(AdapterOf(*later), nullptr);

  pc->SetActivePage(sheets[1]);
  QApplication::processEvents();
  for (Button* b : {buttons[1], later}) {
    ControlAdapter* a = AdapterOf(*b);
    ASSERT_NE(a, nullptr);
    auto* w = qobject_cast<QPushButton*>(a->Widget());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), AdapterOf(*sheets[1])->Container());
    EXPECT_EQ(w->geometry(), QRect(b->Left(), b->Top(), 80, 24));
    EXPECT_EQ(w->text(), QString::fromLatin1(b->Caption().c_str()));
  }
  const QObjectList order = AdapterOf(*sheets[1])->Container()->children();
  EXPECT_LT(order.indexOf(AdapterOf(*buttons[1])->Widget()), order.indexOf(AdapterOf(*later)->Widget()))
      << "the later control lies above the earlier one";
  EXPECT_FALSE(AdapterOf(*buttons[0])->Widget()->isVisible());

  QWidget* kept = AdapterOf(*buttons[1])->Widget();
  pc->SetActivePage(sheets[0]);
  EXPECT_FALSE(kept->isVisible());
  buttons[1]->SetCaption("Hidden");
  EXPECT_EQ(qobject_cast<QPushButton*>(kept)->text(), "Hidden") << "a shown sheet's widgets follow while hidden";
  pc->SetActivePage(sheets[1]);
  EXPECT_EQ(AdapterOf(*buttons[1])->Widget(), kept);
  EXPECT_TRUE(kept->isVisible());

  panel->SetVisible(true);
  ASSERT_NE(AdapterOf(*inPanel), nullptr);
  EXPECT_TRUE(AdapterOf(*inPanel)->Widget()->isVisible());
  EXPECT_EQ(AdapterOf(*inPanel)->Widget()->parentWidget(), AdapterOf(*panel)->Container());
}

// Windows face names given to controls show in the families the font map
// stands them for.
TEST_F(WidgetsetTest, WindowsFaceNamesShowInTheirMappedFamilies) {
  Form f;
  f.SetClientSize(200, 100);
  struct Case {
    const char* name;  // UTF-8
    QString family;
  } cases[] = {
      {"ＭＳ Ｐゴシック", QString::fromUtf8(std::string(MappedFamily(Jp("ＭＳ Ｐゴシック"))).c_str())},
      {"MS UI Gothic", QString::fromUtf8(std::string(MappedFamily("MS UI Gothic")).c_str())},
      {"No Such Face 123", QStringLiteral("No Such Face 123")},
  };
  std::vector<Label*> labels;
  for (const Case& c : cases) {
    auto* l = new Label(&f);
    l->SetParent(&f);
    FontSpec font = l->Font();
    font.Name = Jp(c.name);
    l->SetFont(font);
    labels.push_back(l);
  }
  ws->WindowOf(f);
  // The two Windows names are mapped names (to another family).
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_FALSE(cases[i].family.isEmpty()) << cases[i].name;
    EXPECT_NE(cases[i].family, QString::fromUtf8(cases[i].name)) << cases[i].name;
  }
  for (std::size_t i = 0; i < labels.size(); ++i)
    EXPECT_EQ(AdapterOf(*labels[i])->Widget()->font().family(), cases[i].family) << cases[i].name;
}

// A drawing surface is shown again only when something was drawn on it: an
// idle window is not repainted on every turn of the event pump (that kept a
// core busy and copied the whole window image without end), and what a
// command draws outside the paint event (rubber bands) still shows.
TEST_F(WidgetsetTest, DrawingSurfaceRepaintsOnlyWhenDrawnOn) {
  Form main;
  main.SetClientSize(200, 150);
  auto* box = new PaintBox(&main);
  box->SetParent(&main);
  box->SetBounds(0, 0, 200, 150);
  int painted = 0;
  box->OnPaint = [&](Component*) {
    ++painted;
    box->GetCanvas()->Brush.Color = clWhite;
    box->GetCanvas()->FillRect({0, 0, 200, 150});
  };
  Application::SetMainForm(&main);
  main.ShowForm();
  QWidget* surface = AdapterOf(*box)->Widget();
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  surface->installEventFilter(&counter);
  auto pump = [] {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      Application::ProcessMessages();
    }
  };
  pump();
  ASSERT_TRUE(surface->isVisible());
  EXPECT_EQ(painted, 1);
  const int settled = counter.paints;
  EXPECT_GE(settled, 1);
  pump();
  EXPECT_EQ(counter.paints, settled) << "an unchanged surface is painted again";

  Canvas* c = box->GetCanvas();
  c->Pen.Color = clRed;
  c->MoveTo(10, 20);
  c->LineTo(150, 20);
  pump();
  EXPECT_GT(counter.paints, settled) << "a line drawn outside the paint event is not shown";
  EXPECT_EQ(painted, 1) << "showing the line does not run OnPaint";
  const QImage shot = surface->grab().toImage();
  EXPECT_EQ(shot.pixel(80, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shot.pixel(80, 60) & 0xFFFFFF, 0xFFFFFFu);
}

// A status panel's new text is shown by a repaint of the bar alone: the
// element count changes once per element while a drawing is read, and
// applying the bar's geometry, font and palette again each time took most
// of the time a large drawing needed to open.
TEST_F(WidgetsetTest, StatusPanelTextShowsByRepaintingTheBarAlone) {
  Form main;
  main.SetClientSize(300, 100);
  auto* bar = new StatusBar(&main);
  bar->SetParent(&main);
  for (int i = 0; i < 3; ++i) bar->Panels().Add()->SetWidth(90);
  Application::SetMainForm(&main);
  main.ShowForm();
  QWidget* w = AdapterOf(*bar)->Widget();
  auto pump = [] {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      Application::ProcessMessages();
    }
  };
  pump();
  ASSERT_TRUE(w->isVisible());
  const QImage before = w->grab().toImage();
  // Marks a whole sync: it would put the component's place back.
  const QPoint place = w->pos();
  w->move(place + QPoint(3, 0));
  bar->Panels()[1]->SetText("L 177506");
  pump();
  const QImage after = w->grab().toImage();
  ASSERT_EQ(before.size(), after.size());
  int changed = 0, outside = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) ++(x >= 90 && x < 180 ? changed : outside);
  EXPECT_GT(changed, 0) << "the new text is not shown";
  EXPECT_EQ(outside, 0) << "only the second panel changes";
  EXPECT_EQ(w->pos(), place + QPoint(3, 0)) << "a new text synced the whole bar";
  bar->Panels()[1]->SetWidth(120);  // a new width is laid out by a whole sync, as before
  EXPECT_EQ(w->pos(), place);
}

}  // namespace
}  // namespace platform::qt
