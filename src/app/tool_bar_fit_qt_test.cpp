// The main window's tool bars on the Qt widgetset (offscreen) in a window
// of a common width: every tool button is either wholly in sight or behind
// its bar's overflow button, whose menu lists it and clicks it; the command
// tabs' strip is as high as the style draws it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/menus.h"
#include "platform/page_control.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "app/qt_program_window_test.h"

namespace qz {
namespace {

class ToolBarFit : public testing_support::QtProgramWindowTest {
 protected:
  ToolBarFit() : QtProgramWindowTest(1280, 1024) {}

  /// Every tool button on a tool bar of the window, depth first.
  static void CollectButtons(platform::Control& c, std::vector<platform::ToolButton*>& out) {
    for (int i = 0; i < c.ControlCount(); ++i) {
      platform::Control* child = c.Controls(i);
      auto* b = dynamic_cast<platform::ToolButton*>(child);
      if (b && dynamic_cast<platform::ToolBar*>(c.Controls(i)->Parent())) out.push_back(b);
      CollectButtons(*child, out);
    }
  }

  /// Whether the widget's rectangle is inside each of its parents' up to
  /// the main window (nothing of it clipped by a parent's edge).
  static bool WhollyInside(QWidget* w, QWidget* top, std::string& where) {
    QRect r = w->geometry();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (!p->rect().contains(r)) {
        where = p->objectName().toStdString() + " " + std::to_string(p->width()) + "x" +
                std::to_string(p->height()) + " does not hold " + std::to_string(r.x()) + "," +
                std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
        return false;
      }
      if (p == top) return true;
      r.translate(p->pos());
    }
    return false;
  }

  /// The overflow button of a bar's widget, or null.
  static QToolButton* Chevron(QWidget* bar) {
    return bar ? bar->findChild<QToolButton*>("qt_toolbar_ext_button", Qt::FindDirectChildrenOnly) : nullptr;
  }

  /// The texts of the chevron's menu as it opens.
  static QStringList MenuTexts(QToolButton* chevron) {
    QMenu* menu = chevron->menu();
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) texts << a->text();
    return texts;
  }

  /// Whether a button is one to reach (not a separator), and shown when
  /// the sheets it lies on are in front.
  static bool ToReach(const platform::ToolButton& b) {
    if (b.Style() == platform::ToolButtonStyle::tbsSeparator || b.Style() == platform::ToolButtonStyle::tbsDivider)
      return false;
    for (const platform::Control* c = &b; c; c = c->Parent())
      if (!c->Visible() && !dynamic_cast<const platform::TabSheet*>(c)) return false;
    return true;
  }
  static bool InSight(const platform::Control& b) {
    for (const platform::Control* c = &b; c; c = c->Parent())
      if (!c->Visible()) return false;
    return true;
  }

  /// Checks every tool button in sight: wholly so, or listed by its bar's
  /// chevron. Returns how many went behind a chevron; adds the buttons
  /// checked to `checked`.
  int CheckEveryButtonReachable(std::set<platform::ToolButton*>& checked) {
    QMainWindow* top = MainWindow();
    EXPECT_NE(top, nullptr);
    if (!top) return 0;
    std::vector<platform::ToolButton*> buttons;
    CollectButtons(form(), buttons);
    EXPECT_GT(buttons.size(), 100u);
    int overflowed = 0;
    for (platform::ToolButton* b : buttons) {
      if (!ToReach(*b) || !InSight(*b)) continue;
      checked.insert(b);
      SCOPED_TRACE(b->Name() + " " + platform::Cp932ToUtf8(b->Caption()));
      QWidget* w = WidgetOf(*b);
      EXPECT_NE(w, nullptr);
      if (!w) continue;
      if (!b->Overflowed()) {
        std::string where;
        EXPECT_TRUE(WhollyInside(w, top, where)) << where;
        EXPECT_GT(w->width(), 0);
        continue;
      }
      ++overflowed;
      EXPECT_FALSE(w->isVisibleTo(w->parentWidget()));
      QToolButton* chevron = Chevron(w->parentWidget());
      EXPECT_NE(chevron, nullptr);
      if (!chevron) continue;
      EXPECT_TRUE(chevron->isVisibleTo(chevron->parentWidget()));
      std::string where;
      EXPECT_TRUE(WhollyInside(chevron, top, where)) << "the overflow button: " << where;
      // A button showing only its picture is listed by its short hint.
      QString text = platform::qt::CaptionToQ(b->Caption());
      if (text.isEmpty()) text = platform::qt::ToQ(b->Hint()).section('|', 0, 0);
      EXPECT_FALSE(text.isEmpty());
      EXPECT_TRUE(MenuTexts(chevron).contains(text)) << text.toStdString();
    }
    return overflowed;
  }

  /// Checks the buttons with each sheet of each page control in front in
  /// turn (the front ones again after), and that every button to reach was
  /// checked. Returns how many went behind a chevron.
  int CheckEverySheet() {
    std::set<platform::ToolButton*> checked;
    int overflowed = CheckEveryButtonReachable(checked);
    ForEachSheet(form(), [&](platform::TabSheet& sheet) {
      if (!sheet.Enabled()) return;
      SCOPED_TRACE(platform::Cp932ToUtf8(sheet.Caption()));
      Pump();
      overflowed += CheckEveryButtonReachable(checked);
    });
    Pump();
    std::vector<platform::ToolButton*> buttons;
    CollectButtons(form(), buttons);
    for (platform::ToolButton* b : buttons) {
      if (ToReach(*b)) {
        EXPECT_TRUE(checked.count(b)) << b->Name() << " was never in sight";
      }
    }
    return overflowed;
  }
};

// At 1280 pixels every tool button of the bars, the command tabs and the
// tool panel can be reached; the tab strip gets the height it draws.
TEST_F(ToolBarFit, EveryButtonIsInSightOrBehindTheOverflowButton) {
  Pump();
  ASSERT_EQ(MainWindow()->width(), 1280);
  // Each command tab's bar and each sheet of the tool panel, shown in turn.
  CheckEverySheet();
  platform::PageControl* tabs = form().Controls->CommandPanel;
  auto* strip = WidgetOf(*tabs)->findChild<QTabBar*>();
  ASSERT_NE(strip, nullptr);
  EXPECT_GE(strip->height(), strip->sizeHint().height());
  // The sheets start below the strip.
  EXPECT_GE(WidgetOf(*tabs->ActivePage())->y(), strip->height());
}

// At 1280 pixels the MILL and CUT command tabs hold every one of their
// buttons and boxes in sight (the CUT tab's last クリア among them): no
// overflow button on either, every control wholly inside its strip.
TEST_F(ToolBarFit, MillAndCutTabsShowEveryControlAt1280) {
  Pump();
  ASSERT_EQ(MainWindow()->width(), 1280);
  platform::PageControl* tabs = form().Controls->CommandPanel;
  for (const char* name : {"CutMainTab", "MillMainTab"}) {
    SCOPED_TRACE(name);
    platform::TabSheet* sheet = nullptr;
    for (int i = 0; i < tabs->PageCount(); ++i)
      if (tabs->Pages(i)->Name() == name) sheet = tabs->Pages(i);
    ASSERT_NE(sheet, nullptr);
    tabs->SetActivePage(sheet);
    Pump();
    auto* bar = dynamic_cast<platform::ToolBar*>(form().FindComponent(std::string(name) + "ToolBar"));
    ASSERT_NE(bar, nullptr);
    QWidget* strip = WidgetOf(*bar);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isVisible());
    EXPECT_FALSE(Chevron(strip)->isVisible());
    int buttons = 0;
    for (int i = 0; i < bar->ControlCount(); ++i) {
      platform::Control* c = bar->Controls(i);
      SCOPED_TRACE(c->Name());
      auto* b = dynamic_cast<platform::ToolButton*>(c);
      if (b) {
        ++buttons;
        EXPECT_FALSE(b->Overflowed());
      }
      QWidget* w = WidgetOf(*c);
      ASSERT_NE(w, nullptr);
      EXPECT_TRUE(w->isVisible());
      EXPECT_TRUE(strip->rect().contains(w->geometry()))
          << w->geometry().x() << "," << w->geometry().y() << " " << w->geometry().width() << "x"
          << w->geometry().height() << " in a strip " << strip->width() << " wide";
      std::string where;
      EXPECT_TRUE(WhollyInside(w, MainWindow(), where)) << where;
    }
    EXPECT_GE(buttons, 10);
  }
  for (const char* name : {"CutVal4Button", "WorkNoClearButtonC", "WorkNoClearButton"})
    EXPECT_NE(form().FindComponent(name), nullptr) << name;
}

// A narrow window puts more behind the overflow buttons; choosing a pen
// from the menu presses that pen, and widening the window brings the
// buttons back into sight.
TEST_F(ToolBarFit, OverflowMenuClicksTheButtonItHides) {
  form().SetWidth(800);
  Pump();
  ASSERT_LE(MainWindow()->width(), 800);
  EXPECT_GT(CheckEverySheet(), 10);

  platform::ToolButton* pen = form().Controls->Button("Pen14Button");
  ASSERT_NE(pen, nullptr);
  ASSERT_TRUE(pen->Overflowed());
  ASSERT_FALSE(pen->Down());
  QToolButton* chevron = Chevron(WidgetOf(*pen)->parentWidget());
  ASSERT_NE(chevron, nullptr);
  // The user clicks the chevron, then the pen in its menu.
  const QString caption = platform::qt::CaptionToQ(pen->Caption());
  bool chosen = false;
  QTimer::singleShot(0, [&] {
    QMenu* menu = chevron->menu();
    for (QAction* a : menu->actions())
      if (a->text() == caption) {
        a->trigger();
        chosen = true;
      }
    menu->close();
  });
  const QPoint at = chevron->rect().center();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(chevron->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(chevron, &press);
  Pump();
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(pen->Down());

  form().SetWidth(1600);
  Pump();
  EXPECT_FALSE(pen->Overflowed());
  EXPECT_TRUE(WidgetOf(*pen)->isVisibleTo(WidgetOf(*pen)->parentWidget()));
}

// During a MILL or CUT job, every button of its panel in the narrow tool
// panel is in sight at 1280 x 1024 (ミル終了 and ヘリカル切り込み among
// them): the panel's bar takes the rows it needs, and the stage list
// starts below them.
struct JobPanel {
  const char* go;
  const char* tab;
  const char* bar;
  const char* grid;
  std::vector<const char*> mustShow;
};

class JobPanelFit : public ToolBarFit, public ::testing::WithParamInterface<JobPanel> {};

TEST_P(JobPanelFit, EveryButtonOfTheJobPanelIsInSight) {
  const JobPanel& job = GetParam();
  auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcFileNewItem"));
  ASSERT_NE(item, nullptr);
  item->Click();
  Pump();
  platform::ToolButton* go = form().Controls->Button(job.go);
  ASSERT_NE(go, nullptr);
  go->Click();
  Pump();
  auto* tab = dynamic_cast<platform::TabSheet*>(form().FindComponent(job.tab));
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tab->TabVisible()) << "the job started";
  form().ToolPanelTabs->SetActivePage(tab);
  Pump();
  auto* bar = dynamic_cast<platform::ToolBar*>(form().FindComponent(job.bar));
  ASSERT_NE(bar, nullptr);
  std::vector<platform::ToolButton*> buttons;
  CollectButtons(*bar, buttons);
  ASSERT_GE(buttons.size(), 8u);
  for (platform::ToolButton* b : buttons) {
    SCOPED_TRACE(b->Name());
    EXPECT_FALSE(b->Overflowed());
    QWidget* w = WidgetOf(*b);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    std::string where;
    EXPECT_TRUE(WhollyInside(w, MainWindow(), where)) << where;
    EXPECT_LE(w->y() + w->height(), WidgetOf(*bar)->height()) << "inside its bar";
  }
  for (const char* name : job.mustShow) {
    auto* b = dynamic_cast<platform::ToolButton*>(form().FindComponent(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->Parent(), bar) << name;
  }
  EXPECT_FALSE(Chevron(WidgetOf(*bar))->isVisible());
  // The stage list is below the buttons, not under them.
  auto* grid = dynamic_cast<platform::Control*>(form().FindComponent(job.grid));
  ASSERT_NE(grid, nullptr);
  EXPECT_GE(WidgetOf(*grid)->y(), WidgetOf(*bar)->y() + WidgetOf(*bar)->height());
}

INSTANTIATE_TEST_SUITE_P(
    MillAndCut, JobPanelFit,
    ::testing::Values(JobPanel{"millGoButton", "MillTab", "MillTabToolBar", "MillGrid", {"millStopButton", "HelicalButton"}},
                      JobPanel{"cutGoButton", "CutTab", "CutTabToolBar", "CutGrid", {"cutStopButton"}}),
    [](const ::testing::TestParamInfo<JobPanel>& info) { return std::string(info.param.tab); });

}  // namespace
}  // namespace qz
