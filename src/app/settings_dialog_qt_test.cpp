// The settings dialog on the Qt widgetset (offscreen), opened from the
// Tools menu of the real main window: its picture (kept for a look when a
// check fails) is no blank, with its OK button at the bottom right; and Qt's own message-box buttons speak Japanese once
// Qt's translations are installed.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <set>

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/menus.h"
#include "platform/qt/adapter.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/widgetset.h"
#include "appstate/language_table.h"
#include "platform/std_controls.h"
#include "platform/text_cp932.h"
#include "shell/dialogs/config_dlg.h"
#include "shell/dialogs/config_dlg_window.h"
#include "shell/window/main_form.h"
#include "shell/files/print_commands.h"
#include "app/qt_program_window_test.h"
#include "support/failure_pictures.h"

namespace qz {
namespace {

class QtSettingsDialog : public testing_support::QtProgramWindowTest {
 protected:
  /// The Tools menu's QAction of a menu item.
  QAction* MenuAction(const char* itemName) {
    QMainWindow* main = MainWindow();
    auto* item = dynamic_cast<platform::MenuItem*>(FindMainComponent(form(), itemName));
    if (!main || !item) return nullptr;
    const QString caption = platform::qt::ToQ(item->Caption());
    for (QAction* top : main->menuBar()->actions())
      if (QMenu* menu = top->menu())
        for (QAction* a : menu->actions())
          if (a->text().section('\t', 0, 0) == caption) return a;
    return nullptr;
  }
};

std::set<QRgb> ColorsIn(const QImage& img, QRect r) {
  std::set<QRgb> out;
  r = r.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) out.insert(img.pixel(x, y));
  return out;
}

TEST_F(QtSettingsDialog, OpensFromTheToolsMenuAndItsPictureShowsOkAtTheBottomRight) {
  Pump();
  QAction* env = MenuAction("EnvItem");
  ASSERT_NE(env, nullptr);
  ASSERT_TRUE(env->isEnabled());
  ConfigDlgWindow* dialog = program_->Config().Window();
  ASSERT_NE(dialog, nullptr);
  QImage shot;
  QRect okRect, cancelRect;
  bool shown = false;
  QTimer::singleShot(100, [&] {
    QWidget* w = ws_->WindowOf(*dialog);
    shown = w && w->isVisible();
    if (w) {
      Pump();
      shot = w->grab().toImage();
      QWidget* ok = platform::qt::AdapterOf(*dialog->OkButton)->Widget();
      QWidget* cancel = platform::qt::AdapterOf(*dialog->CancelButton)->Widget();
      okRect = QRect(ok->mapTo(w, QPoint(0, 0)), ok->size());
      cancelRect = QRect(cancel->mapTo(w, QPoint(0, 0)), cancel->size());
      if (auto* b = qobject_cast<QPushButton*>(cancel)) b->click();
    }
  });
  env->trigger();
  Pump();
  ASSERT_TRUE(shown) << "the dialog window was shown";
  EXPECT_EQ(dialog->ModalResult(), platform::mrCancel);
  ASSERT_FALSE(shot.isNull());
  testing::FailurePictures shots("settings-dialog");
  shots.Add("settings_dialog", shot);
  EXPECT_GT(ColorsIn(shot, shot.rect()).size(), 8u) << "blank render";
  // OK stands in the bottom right corner, left of Cancel, and shows itself.
  EXPECT_GT(okRect.left(), shot.width() / 2);
  EXPECT_GT(okRect.top(), shot.height() * 3 / 4);
  EXPECT_LE(okRect.bottom(), shot.height());
  EXPECT_LT(okRect.right(), cancelRect.left());
  EXPECT_EQ(okRect.top(), cancelRect.top());
  EXPECT_GT(ColorsIn(shot, okRect).size(), 2u);
}

// Right after the settings dialog closes with OK, F7 (print) works without a
// click in the main window first: the window the user came from has the
// keyboard again.
TEST_F(QtSettingsDialog, F7WorksRightAfterTheDialogClosesWithOk) {
  Pump();
  auto* fileNew = dynamic_cast<platform::MenuItem*>(FindMainComponent(form(), "AcFileNewItem"));
  ASSERT_NE(fileNew, nullptr);
  fileNew->Click();
  Pump();
  MainWindow()->activateWindow();
  Pump();
  ASSERT_EQ(QApplication::activeWindow(), MainWindow());
  QAction* env = MenuAction("EnvItem");
  ASSERT_NE(env, nullptr);
  ConfigDlgWindow* dialog = program_->Config().Window();
  ASSERT_NE(dialog, nullptr);
  QTimer::singleShot(100, [&] {
    if (auto* b = qobject_cast<QPushButton*>(platform::qt::AdapterOf(*dialog->OkButton)->Widget())) b->click();
  });
  env->trigger();
  Pump();
  ASSERT_EQ(dialog->ModalResult(), platform::mrOk);
  EXPECT_EQ(QApplication::activeWindow(), MainWindow());

  // F7 where the keyboard is: the print preview comes.
  ASSERT_NE(PrintForm, nullptr);
  bool printShown = false;
  QTimer::singleShot(100, [&] {
    QWidget* w = ws_->WindowOf(*PrintForm);
    printShown = w && w->isVisible();
    PrintForm->SetModalResult(platform::mrCancel);
  });
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  ASSERT_NE(target, nullptr) << "the keyboard goes nowhere";
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_F7, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  Pump();
  EXPECT_TRUE(printShown) << "F7 did not reach the main window";
}

TEST_F(QtSettingsDialog, MessageBoxButtonsReadYesAndNoInJapanese) {
  ASSERT_TRUE(platform::qt::InstallQtTranslations(platform::qt::QtLanguageOf(GetLangText(&form(), 0x90))))
      << "Qt's Japanese catalogue (qt6-translations-l10n) is installed";
  QStringList texts;
  QTimer::singleShot(100, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
  });
  EXPECT_EQ(platform::MessageBox(platform::Jp("続けますか？"), form().TitleText, platform::MB_YESNO | platform::MB_ICONQUESTION),
            platform::IDNO);
  platform::qt::InstallQtTranslations("en");
  ASSERT_EQ(texts.size(), 2);
  const QString all = texts.join(' ');
  EXPECT_TRUE(all.contains(QString::fromUtf8("はい"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QString::fromUtf8("いいえ"))) << all.toStdString();
  EXPECT_FALSE(all.contains("Yes"));
}

}  // namespace
}  // namespace qz
