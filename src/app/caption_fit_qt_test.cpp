// Every caption fits its control: the main window (each command tab and tool
// panel tab shown in turn) and every form the program makes, built on the
// Qt widgetset with the font bundled with the tests, have no label, button,
// check box or radio button whose text is wider than the control shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <set>
#include <string>
#include <vector>

#include "app/qt_program_window_test.h"
#include "platform/form.h"
#include "platform/page_control.h"
#include "platform/text_cp932.h"
#include "platform/tool_bar.h"
#include "shell/window/command_actions.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/dialogs/config_dlg_window.h"
#include "shell/window/main_form.h"
#include "support/bundled_font.h"

namespace qz {
namespace {

class CaptionFit : public testing_support::QtProgramWindowTest {
 protected:
  CaptionFit() : QtProgramWindowTest(1280, 1024) {}

  void BeforeStart() override {
    QtProgramWindowTest::BeforeStart();
    font_ = std::make_unique<testing::BundledFont>();
    saved_font_ = QApplication::font();
    QFont f(QString::fromStdString(font_->Family()));
    f.setPointSize(9);
    QApplication::setFont(f);
  }
  void TearDown() override {
    QtProgramWindowTest::TearDown();
    // The application font is the process's: the cases after this one
    // measure their widgets in the font they started with.
    QApplication::setFont(saved_font_);
    font_.reset();
  }

  // The text as drawn: "&&" is an ampersand, a single "&" marks the key.
  static QString Shown(QString t) {
    t.replace("&&", QChar(0x1));
    t.remove('&');
    t.replace(QChar(0x1), "&");
    return t;
  }
  static int TextWidth(const QWidget& w, const QString& text) {
    QFontMetrics fm(w.font());
    int widest = 0;
    for (const QString& line : Shown(text).split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
  }

  // The room a control's decoration takes beside its text.
  static int Decoration(const QWidget& w) {
    const QStyle* s = w.style();
    if (qobject_cast<const QCheckBox*>(&w))
      return s->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &w) +
             s->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &w);
    if (qobject_cast<const QRadioButton*>(&w))
      return s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &w) +
             s->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &w);
    if (qobject_cast<const QPushButton*>(&w)) return 6;
    if (qobject_cast<const QToolButton*>(&w)) return 4;
    return 0;
  }

  // Lists every visible captioned control of `top` whose text is cut.
  static void CheckWidgets(QWidget* top, const std::string& where, std::vector<std::string>& cut) {
    std::vector<QWidget*> all{top};
    for (QWidget* w : top->findChildren<QWidget*>()) all.push_back(w);
    for (QWidget* w : all) {
      if (!w->isVisibleTo(top) && w != top) continue;
      QString text;
      if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->wordWrap() || !l->pixmap().isNull()) continue;
        text = l->text();
      } else if (auto* t = qobject_cast<QToolButton*>(w)) {
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly || (!t->icon().isNull() && t->toolButtonStyle() != Qt::ToolButtonTextOnly))
          continue;
        text = t->text();
      } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        text = b->text();
      } else {
        continue;
      }
      if (text.trimmed().isEmpty() || w->width() <= 0) continue;
      const int need = TextWidth(*w, text) + Decoration(*w);
      if (need > w->width())
        cut.push_back(where + " / " + w->objectName().toStdString() + " \"" + Shown(text).toStdString() +
                      "\": needs " + std::to_string(need) + " px, has " + std::to_string(w->width()));
    }
  }

  // Every form the program owns, the main window's own forms first.
  static void CollectForms(platform::Component& c, std::vector<platform::Form*>& out, std::set<platform::Component*>& seen) {
    if (!seen.insert(&c).second) return;
    if (auto* f = dynamic_cast<platform::Form*>(&c)) out.push_back(f);
    for (int i = 0; i < c.ComponentCount(); ++i) CollectForms(*c.Components(i), out, seen);
  }

  std::unique_ptr<testing::BundledFont> font_;
  QFont saved_font_;
};

TEST_F(CaptionFit, NoCaptionIsWiderThanItsControl) {
  ASSERT_FALSE(font_->Family().empty());
  Pump();
  std::vector<std::string> cut;
  // The main window with each command tab and each tool panel tab.
  QWidget* top = MainWindow();
  ASSERT_NE(top, nullptr);
  for (platform::PageControl* tabs : {form().Controls->CommandPanel, form().ToolPanelTabs}) {
    if (!tabs) continue;
    for (int i = 0; i < tabs->PageCount(); ++i) {
      if (!tabs->Pages(i)->TabVisible()) continue;
      tabs->SetActivePage(tabs->Pages(i));
      Pump();
      CheckWidgets(top, "main window, tab " + tabs->Pages(i)->Name(), cut);
    }
  }
  // Every other form, built as it shows.
  std::vector<platform::Form*> forms;
  std::set<platform::Component*> seen;
  CollectForms(form(), forms, seen);
  // The settings dialog is made when it is opened.
  ASSERT_NE(ConfigDlg, nullptr);
  ConfigDlgWindow settings(*ConfigDlg);
  CollectForms(settings, forms, seen);
  EXPECT_GT(forms.size(), 10u);  // the walk reaches the dialogs, not only the main window
  for (platform::Form* f : forms) {
    if (f == &form()) continue;
    QWidget* w = ws_->WindowOf(*f);
    if (!w) continue;
    Pump();
    CheckWidgets(w, f->Name(), cut);
  }
  std::string list;
  for (const std::string& c : cut) list += "\n  " + c;
  EXPECT_TRUE(cut.empty()) << cut.size() << " captions are cut:" << list;
}

// The page panel's scale boxes: every value of their lists shows whole, in the
// box once chosen and in the opened list.
TEST_F(CaptionFit, ScaleValuesShowWhole) {
  ASSERT_FALSE(font_->Family().empty());
  platform::PageControl* tools = form().ToolPanelTabs;
  ASSERT_NE(tools, nullptr);
  for (int i = 0; i < tools->PageCount(); ++i)
    if (tools->Pages(i)->Name() == "PageTab") tools->SetActivePage(tools->Pages(i));
  Pump();
  QWidget* top = MainWindow();
  ASSERT_NE(top, nullptr);
  std::vector<std::string> cut;
  for (const char* name : {"DrawScaleCombo", "DimScaleCombo"}) {
    auto* control = dynamic_cast<platform::Control*>(form().FindComponent(name));
    ASSERT_NE(control, nullptr) << name;
    auto* box = qobject_cast<QComboBox*>(WidgetOf(*control));
    ASSERT_NE(box, nullptr) << name;
    ASSERT_TRUE(box->isVisible()) << name;
    ASSERT_GT(box->count(), 10) << name;
    QLineEdit* edit = box->lineEdit();
    ASSERT_NE(edit, nullptr) << name;
    const QFontMetrics fm(edit->font());
    for (int i = 0; i < box->count(); ++i) {
      // The edit keeps two pixels of room on each side of its text.
      const int need = fm.horizontalAdvance(box->itemText(i)) + 4;
      if (need > edit->width())
        cut.push_back(std::string(name) + " box \"" + box->itemText(i).toStdString() + "\": needs " +
                      std::to_string(need) + " px, has " + std::to_string(edit->width()));
    }
    box->showPopup();
    Pump();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible()) << name;
    for (int i = 0; i < box->count(); ++i) {
      const QModelIndex at = list->model()->index(i, 0);
      const int need = list->sizeHintForIndex(at).width();
      const int has = std::min(list->visualRect(at).width(), list->viewport()->width());
      if (need > has)
        cut.push_back(std::string(name) + " list \"" + box->itemText(i).toStdString() + "\": needs " +
                      std::to_string(need) + " px, has " + std::to_string(has));
    }
    box->hidePopup();
    Pump();
  }
  std::string list;
  for (const std::string& c : cut) list += "\n  " + c;
  EXPECT_TRUE(cut.empty()) << cut.size() << " values are cut:" << list;
}

// The status bar's prompt is read in full where a command's notice is longer
// than the prompt panel: the panel's frame, as drawn, holds the whole text.
TEST_F(CaptionFit, ALongPromptShowsWholeInTheStatusBar) {
  ASSERT_FALSE(font_->Family().empty());
  MainWindowControls& c = *form().Controls;
  auto* fileNew = dynamic_cast<platform::ToolButton*>(form().FindComponent("FileNewButton"));
  ASSERT_NE(fileNew, nullptr);
  fileNew->Click();
  Pump();
  ASSERT_NE(c.ActiveChild, nullptr);
  c.CommandPanel->ClickTab(8);
  platform::ToolButton* gridCopy = c.Button("GridCopyButton");
  ASSERT_NE(gridCopy, nullptr);
  gridCopy->Click();  // nothing is trapped
  Pump();
  const std::string prompt = c.StatusBar->Panels()[1]->Text();
  ASSERT_EQ(prompt, platform::Jp("トラップ要素がありません。先に要素をトラップして下さい"));
  QWidget* bar = WidgetOf(*c.StatusBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  const QImage shot = bar->grab().toImage();
  // The panels' frames are the columns drawn in the frame colour from top to
  // bottom of the text's row.
  const QRgb frame = bar->palette().color(QPalette::Mid).rgb();
  std::vector<int> edges;
  for (int x = 0; x < shot.width(); ++x) {
    bool column = true;
    for (int y = 3; y < shot.height() - 3 && column; ++y) column = shot.pixel(x, y) == frame;
    if (column) edges.push_back(x);
  }
  // Panel 0's frame begins and ends, then panel 1's.
  ASSERT_GE(edges.size(), 4u);
  const int room = edges[3] - edges[2] - 1;
  const int need = QFontMetrics(bar->font()).horizontalAdvance(QString::fromStdString(platform::Cp932ToUtf8(prompt)));
  EXPECT_GE(room, need) << "the prompt needs " << need << " px, its panel shows " << room;
  EXPECT_LT(edges[3], bar->width()) << "the prompt's panel runs out of the bar";
}

}  // namespace
}  // namespace qz
