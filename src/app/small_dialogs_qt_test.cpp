// The small dialogs on the Qt widgetset (offscreen), as the program makes
// them: each is shown, its screenshot kept beside the test binary, checked
// not to be blank, and its OK button found where the layout puts it (in the
// lower part of the window, wholly inside it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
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
#include "shell/main_form.h"
#include "shell/program_window_fixture.h"

namespace qz {
namespace {

class SmallDialogsQt : public testing_support::ProgramWindowTest {
 protected:
  void BeforeStart() override {
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    ws_ = std::make_unique<platform::qt::Widgetset>(argc, argv);
    platform::Screen::SetSize(1600, 1000);
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    ws_.reset();
  }
  static void Pump() {
    for (int i = 0; i < 6; ++i) {
      QApplication::processEvents();
      platform::Application::ProcessMessages();
    }
  }
  std::unique_ptr<platform::qt::Widgetset> ws_;
};

TEST_F(SmallDialogsQt, EachDialogShowsWithItsOkButtonAtTheBottom) {
  const std::pair<const char*, const char*> dialogs[] = {
      {"AboutDlg", "OkButton"}, {"SpecDlg", "BitBtn2"}, {"AnglCalcDlg", "BitBtn2"}, {"MultiTextDlg", "OkButton"}};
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
    shot.save(QString("small_dialog_%1.png").arg(formName));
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

}  // namespace
}  // namespace qz
