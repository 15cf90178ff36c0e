// The small dialogs on the Qt widgetset (offscreen), as the program makes
// them: each is shown, its screenshot checked not to be blank (and kept for
// a look when a check fails), and its OK button found where the layout puts
// it (in the lower part of the window, wholly inside it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <set>
#include <string>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "platform/std_controls.h"
#include "shell/window/main_form.h"
#include "app/qt_program_window_test.h"
#include "support/failure_pictures.h"

namespace qz {
namespace {

class SmallDialogsQt : public testing_support::QtProgramWindowTest {};

TEST_F(SmallDialogsQt, EachDialogShowsWithItsOkButtonAtTheBottom) {
  const std::pair<const char*, const char*> dialogs[] = {
      {"AboutDlg", "OkButton"}, {"SpecDlg", "BitBtn2"}, {"AnglCalcDlg", "BitBtn2"}, {"MultiTextDlg", "OkButton"}};
  testing::FailurePictures shots("small-dialogs");
  for (const auto& [formName, okName] : dialogs) {
    SCOPED_TRACE(formName);
    auto* dlg = dynamic_cast<platform::Form*>(form().FindComponent(formName));
    ASSERT_NE(dlg, nullptr);
    dlg->ShowForm();
    Pump();
    QWidget* window = ws_->WindowOf(*dlg);
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    shots.Add(formName, shot);
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    EXPECT_GE(colours.size(), 4u) << "a blank window";

    auto* ok = dynamic_cast<platform::Button*>(dlg->FindComponent(okName));
    ASSERT_NE(ok, nullptr);
    platform::qt::ControlAdapter* a = platform::qt::AdapterOf(*ok);
    ASSERT_NE(a, nullptr);
    auto* button = qobject_cast<QPushButton*>(a->Widget());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "OK");
    const QRect r(button->mapTo(window, QPoint(0, 0)), button->size());
    EXPECT_TRUE(window->rect().contains(r)) << "the OK button lies outside its window";
    EXPECT_GT(r.top(), window->height() / 2) << "the OK button is not in the lower part";
    dlg->Close();
    Pump();
  }
}

// The calculator form sits inside the information tab's form panel: its
// window is a child of the panel's widget, not a window of its own, its
// keys are clicked with the mouse and typed keys reach it.
TEST_F(SmallDialogsQt, TheCalculatorFormIsHostedInTheInformationTab) {
  QWidget* main = ws_->WindowOf(form());
  main->resize(1600, 900);
  Pump();
  testing::FailurePictures shots("calculator");
  auto* calc = dynamic_cast<platform::Form*>(FindMainComponent(form(), "CalcForm"));
  auto* panel = dynamic_cast<platform::Control*>(FindMainComponent(form(), "FormPanel1"));
  ASSERT_NE(calc, nullptr);
  ASSERT_NE(panel, nullptr);
  ShowTabsOf(*panel);
  QWidget* window = ws_->WindowOf(*calc);
  EXPECT_FALSE(window->isWindow());
  EXPECT_EQ(window->parentWidget(), platform::qt::AdapterOf(*panel)->Container());
  EXPECT_EQ(window->window(), main);
  EXPECT_EQ(window->size(), QSize(panel->Width(), panel->Height()));

  auto* seven = dynamic_cast<platform::Control*>(FindMainComponent(form(), "Num7Button"));
  auto* button = qobject_cast<QPushButton*>(platform::qt::AdapterOf(*seven)->Widget());
  ASSERT_NE(button, nullptr);
  button->click();
  Pump();
  QKeyEvent times(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, "*");
  QApplication::sendEvent(window, &times);
  QKeyEvent six(QEvent::KeyPress, Qt::Key_6, Qt::NoModifier, "6");
  QApplication::sendEvent(window, &six);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(window, &enter);
  Pump();
  shots.Add("calculator_in_information_tab", window->window()->grab().toImage());
  EXPECT_EQ(dynamic_cast<platform::Label*>(FindMainComponent(form(), "LED"))->Caption(), "42");
}

}  // namespace
}  // namespace qz
