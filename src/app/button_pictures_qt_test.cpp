// The tool buttons' pictures on the Qt widgetset (offscreen): every button
// of every command tab shows a picture of its own (not blank, no two alike)
// and no text; the bars above keep their hints. A screenshot of the window
// with each command tab in front is kept beside the test binary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QToolButton>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/application.h"
#include "platform/page_control.h"
#include "platform/qt/adapter.h"
#include "platform/qt/widgetset.h"
#include "platform/tool_bar.h"
#include "shell/command_actions.h"
#include "shell/main_form.h"
#include "shell/program_window_fixture.h"

namespace qz {
namespace {

class ButtonPicturesQt : public testing_support::ProgramWindowTest {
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
  static QWidget* WidgetOf(const platform::Control& c) {
    platform::qt::ControlAdapter* a = platform::qt::AdapterOf(c);
    return a ? a->Widget() : nullptr;
  }
  std::unique_ptr<platform::qt::Widgetset> ws_;
};

// Pixels of a picture that differ from its corner (the button face).
int InkPixels(const QImage& img) {
  const QRgb face = img.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != face;
  return n;
}

TEST_F(ButtonPicturesQt, EveryCommandTabButtonShowsAPictureOfItsOwn) {
  QWidget* window = ws_->WindowOf(form());
  ASSERT_NE(window, nullptr);
  window->resize(1600, 900);
  Pump();
  platform::PageControl* tabs = form().Controls->CommandPanel;
  std::map<QByteArray, std::string> seen;
  int checked = 0;
  for (int i = 0; i < tabs->PageCount(); ++i) {
    platform::TabSheet* sheet = tabs->Pages(i);
    SCOPED_TRACE(sheet->Name());
    tabs->SetActivePage(sheet);
    Pump();
    auto* bar = dynamic_cast<platform::ToolBar*>(form().FindComponent(sheet->Name() + "ToolBar"));
    ASSERT_NE(bar, nullptr);
    for (int k = 0; k < bar->ControlCount(); ++k) {
      auto* b = dynamic_cast<platform::ToolButton*>(bar->Controls(k));
      if (!b || b->Style() == platform::ToolButtonStyle::tbsSeparator) continue;
      SCOPED_TRACE(b->Name());
      auto* w = dynamic_cast<QToolButton*>(WidgetOf(*b));
      ASSERT_NE(w, nullptr);
      // A button that shows a value (the dimension scale) keeps its text.
      if (!b->Caption().empty()) {
        EXPECT_EQ(w->text(), platform::qt::CaptionToQ(b->Caption()));
        continue;
      }
      ASSERT_FALSE(w->icon().isNull()) << "no picture";
      EXPECT_EQ(w->toolButtonStyle(), Qt::ToolButtonIconOnly) << "the button shows text";
      EXPECT_FALSE(b->Hint().empty()) << "the hint stays";
      const QImage img = w->icon().pixmap(w->iconSize()).toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_GE(InkPixels(img), 12) << "a blank picture";
      const QByteArray key = QCryptographicHash::hash(
          QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()), QCryptographicHash::Md5);
      auto [it, fresh] = seen.emplace(key, b->Name());
      EXPECT_TRUE(fresh) << "the same picture as " << it->second;
      ++checked;
    }
    // The screenshot of this tab, kept as the test's artifact.
    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString("button_pictures_" + sheet->Name() + ".png"));
  }
  EXPECT_GE(checked, 100);
}

TEST_F(ButtonPicturesQt, BarButtonsWithAPictureShowNoText) {
  for (const char* name : {"FileNewButton", "FileSaveButton", "UndoButton", "BoxZoomButton", "CrossPointButton",
                           "EditFileNew", "EditFind", "EditPrint"}) {
    SCOPED_TRACE(name);
    auto* b = dynamic_cast<platform::ToolButton*>(FindMainComponent(form(), name));
    ASSERT_NE(b, nullptr);
    auto* w = dynamic_cast<QToolButton*>(WidgetOf(*b));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->icon().isNull());
    EXPECT_TRUE(b->Caption().empty());
    EXPECT_EQ(w->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }
}

}  // namespace
}  // namespace qz
