// The questions the program asks, on the Qt widgetset (offscreen) in the real
// program window: Escape and the title bar's close answer Cancel, also in the
// box of command buttons that asks how an imported drawing is read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

#include "appstate/language_table.h"
#include "platform/menus.h"
#include "platform/qt/qt_translations.h"
#include "platform/text_cp932.h"
#include "shell/window/main_form.h"
#include "app/qt_program_window_test.h"

namespace qz {
namespace {

class QuestionBoxesQt : public testing_support::QtProgramWindowTest {
 protected:
  void Choose(const char* name) {
    auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent(name));
    ASSERT_NE(item, nullptr) << name;
    ASSERT_TRUE(item->Enabled()) << name;
    item->Click();
  }

  // DXF 読み込み: the file is chosen, then the question of how to read it is
  // left with Escape, or with the title bar's close: nothing is read, no
  // drawing opens, and the box went away by that alone.
  void CancelImportQuestion(bool byEscape) {
    const std::string dxf = Path("plate.dxf");
    {
      std::ofstream out(dxf);
      out << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n50\n21\n0\n0\nENDSEC\n0\nEOF\n";
    }
    Pump();
    const int windows = form().MDIChildCount();
    bool asked = false, leftOpen = false, accepting = false;
    int ticks = 0, fileTicks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* top = QApplication::activeModalWidget();
      if (auto* files = qobject_cast<QFileDialog*>(top)) {
        if (++fileTicks > 100) {
          files->reject();  // not taken: the test fails below instead of hanging
          return;
        }
        // The name is typed into the dialog's name box, as a user does
        // (selectFile leaves the box alone while it has the focus, and an
        // accept without a file answers "File not found" with a box of its
        // own, opened inside this tick where no tick could close it).
        if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
          name->setText(QString::fromStdString(dxf));
        else
          files->selectFile(QString::fromStdString(dxf));
        const QStringList chosen = files->selectedFiles();
        if (accepting || chosen.size() != 1 || !QFileInfo(chosen.front()).isFile()) return;
        accepting = true;
        // Accepted after this tick returns, so any box the accept opens is
        // seen by the next ticks.
        QMetaObject::invokeMethod(
            files, [files] { static_cast<QDialog*>(files)->accept(); }, Qt::QueuedConnection);
        return;
      }
      // The chooser: a task dialog, its instruction in its title label.
      auto* box = qobject_cast<QDialog*>(top);
      if (!box) return;
      if (!asked) {
        asked = true;
        auto* title = box->findChild<QLabel*>("TaskDialogTitle");
        EXPECT_NE(title, nullptr);
        if (title) {
          EXPECT_NE(title->text().toStdString().find(platform::Cp932ToUtf8(platform::Jp("読み込み方法"))),
                    std::string::npos);
        }
        if (byEscape) {
          QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
          QApplication::sendEvent(box, &esc);
        } else {
          box->close();  // the title bar's close button
        }
        return;
      }
      // Still open: the user has to click キャンセル.
      if (++ticks < 10) return;
      leftOpen = true;
      for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text().toStdString() == platform::Cp932ToUtf8(platform::Jp("キャンセル")))
          b->click();
    });
    timer.start();
    Choose("DXFReadItem");
    Pump();
    timer.stop();
    EXPECT_TRUE(asked) << "no question was shown";
    EXPECT_FALSE(leftOpen) << "the question stayed open";
    EXPECT_EQ(form().MDIChildCount(), windows) << "the cancelled import opened a drawing";
  }
};

TEST_F(QuestionBoxesQt, ImportQuestionIsCancelledByEscape) { CancelImportQuestion(true); }

TEST_F(QuestionBoxesQt, ImportQuestionIsCancelledByTheTitleBarsClose) { CancelImportQuestion(false); }

// File > 開く in the program's language (as the program starts it): the
// dialog's type column names a drawing's type without Qt's English
// "unknown".
TEST_F(QuestionBoxesQt, OpenDialogNamesFileTypesInTheProgramsLanguage) {
  ASSERT_TRUE(platform::qt::InstallQtTranslations(platform::qt::QtLanguageOf(GetLangText(&form(), 0x90))))
      << "Qt's Japanese catalogue (qt6-translations-l10n) is installed";
  const std::string folder = Path("drawings");
  std::filesystem::create_directories(folder);
  {
    std::ofstream out(folder + "/part.ra8", std::ios::binary);
    out << std::string(64, '\x01');
  }
  form().DrawFolder = folder;
  QString type;
  int ticks = 0;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!files) return;
    if (auto* model = files->findChild<QFileSystemModel*>()) {
      const QModelIndex at = model->index(QString::fromStdString(folder + "/part.ra8"));
      if (at.isValid()) type = model->type(at);
    }
    if (!type.isEmpty() || ++ticks > 100) files->reject();
  });
  timer.start();
  Choose("AcFileOpenItem");
  Pump();
  timer.stop();
  platform::qt::InstallQtTranslations("en");
  ASSERT_FALSE(type.isEmpty()) << "the dialog did not list the drawing";
  EXPECT_FALSE(type.contains("unknown", Qt::CaseInsensitive)) << type.toStdString();
}

}  // namespace
}  // namespace qz
