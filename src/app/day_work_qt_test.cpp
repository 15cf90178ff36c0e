// The real main window on the Qt widgetset (offscreen) through a day's
// work: the print preview opens at a size that shows the sheet; the file
// dialogs list sizes, dates and kinds in the program's language (Japanese,
// as the program sets it, whatever the machine's locale) in columns wide
// enough for them; the clipboard's keys paste into the command box as in
// any text box.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QDialog>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFileDialog>
#include <QFont>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/element_records.h"
#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/application.h"
#include "platform/menus.h"
#include "platform/qt/adapter.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/widgetset.h"
#include "platform/text_cp932.h"
#include "platform/std_controls.h"
#include "platform/common_dialogs.h"
#include "platform/tool_bar.h"
#include "platform/status_bar.h"
#include "appstate/language_table.h"
#include "shell/files/print_commands.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/window/small_components.h"
#include "app/qt_program_window_test.h"

namespace qz {
namespace {

class DayWorkQt : public testing_support::QtProgramWindowTest {
 protected:
  DayWorkQt() : QtProgramWindowTest(1920, 1080) {}
  void NewDrawing() {
    auto* item = dynamic_cast<platform::MenuItem*>(form().FindComponent("AcFileNewItem"));
    ASSERT_NE(item, nullptr);
    item->Click();
    Pump();
  }
  void RunAction(const char* name) {
    auto* a = dynamic_cast<platform::Action*>(form().FindComponent(name));
    ASSERT_NE(a, nullptr) << name;
    a->Execute();
  }
  static void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    Pump();
  }
};

// F7's preview: three quarters of the main window, as a new
// drawing window takes three quarters of the client area (it opened at
// 624 x 463 whatever the screen), and the sheet is drawn that large.
TEST_F(DayWorkQt, PrintPreviewOpensAtThreeQuartersOfTheMainWindow) {
  NewDrawing();
  ASSERT_NE(PrintForm, nullptr);
  const int mainWidth = form().ClientWidth(), mainHeight = form().ClientHeight();
  ASSERT_GT(mainWidth, 1000);
  QSize shown;
  platform::TRect sheet{};
  QTimer::singleShot(100, [&] {
    QWidget* w = ws_->WindowOf(*PrintForm);
    if (w && w->isVisible()) {
      shown = w->size();
      sheet = PrintForm->PaperRect();
    }
    PrintForm->SetModalResult(platform::mrCancel);
  });
  RunAction("AcPrint");
  Pump();
  ASSERT_TRUE(shown.isValid()) << "the preview did not show";
  EXPECT_GE(shown.width(), mainWidth * 3 / 4);
  EXPECT_GE(shown.height(), mainHeight * 3 / 4);
  EXPECT_LE(shown.width(), 1920);
  EXPECT_LE(shown.height(), 1080);
  // The A4 portrait sheet of a new drawing fills the preview's height.
  EXPECT_GE(sheet.Height(), mainHeight * 3 / 4 - 120) << "the sheet is drawn small";
}

// Over a maximised main window (whose Left and Top are those it is restored
// to) the preview is centred on the screen, wholly on it; it was placed
// from the restored corner and the maximised width, past the screen's
// right edge.
TEST_F(DayWorkQt, PrintPreviewOverAMaximisedMainWindowIsCentredOnTheScreen) {
  NewDrawing();
  form().SetBounds(700, 300, 1000, 600);
  Pump();
  MainWindow()->showMaximized();
  Pump();
  ASSERT_EQ(form().GetWindowState(), platform::WindowState::wsMaximized);
  ASSERT_NE(PrintForm, nullptr);
  bool shown = false;
  QTimer::singleShot(100, [&] {
    QWidget* w = ws_->WindowOf(*PrintForm);
    shown = w && w->isVisible();
    PrintForm->SetModalResult(platform::mrCancel);
  });
  RunAction("AcPrint");
  Pump();
  ASSERT_TRUE(shown) << "the preview did not show";
  const int screenWidth = platform::Screen::Width(), screenHeight = platform::Screen::Height();
  EXPECT_EQ(PrintForm->Left(), (screenWidth - PrintForm->Width()) / 2);
  EXPECT_EQ(PrintForm->Top(), (screenHeight - PrintForm->Height()) / 2);
  EXPECT_LE(PrintForm->Left() + PrintForm->Width(), screenWidth);
  EXPECT_LE(PrintForm->Top() + PrintForm->Height(), screenHeight);
}

// File > 開く in the Japanese interface: a folder, a file of 777 bytes and
// one of 58 KiB, listed with their sizes, dates and kinds as Japanese
// writes them, each wholly within its column, every column in sight.
TEST_F(DayWorkQt, FileDialogListsInTheProgramsLanguageInColumnsThatFit) {
  ASSERT_TRUE(platform::qt::InstallQtTranslations(platform::qt::QtLanguageOf(GetLangText(&form(), 0x90))))
      << "Qt's Japanese catalogue (qt6-translations-l10n) is installed";
  const std::filesystem::path folder = Path("listing");
  std::filesystem::create_directories(folder / "BACKUP");
  std::ofstream(folder / "small.ra8") << std::string(777, 'x');
  std::ofstream(folder / "larger.dxf") << std::string(59'480, 'y');
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);

  bool seen = false, loaded = false;
  struct Row {
    QString name, size, kind, date, wantSize, wantDate, widths;
    bool folder = false, fits = true;
  };
  std::vector<Row> rows;
  int headerLength = 0, viewWidth = 0, dialogWidth = 0, screenWidth = 0;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg) return;
    seen = true;
    auto* tree = dlg->findChild<QTreeView*>("treeView");
    auto* files = dlg->findChild<QFileSystemModel*>();
    if (tree && files) {
      QEventLoop wait;
      QObject::connect(files, &QFileSystemModel::directoryLoaded, &wait, [&](const QString& path) {
        if (QFileInfo(path) == QFileInfo(QString::fromStdString(folder.string()))) wait.quit();
      });
      QTimer::singleShot(10000, &wait, &QEventLoop::quit);
      dlg->setDirectory(QString::fromStdString(folder.string()));
      wait.exec();
      // The model fills in sizes, dates and kinds after it listed them.
      QEventLoop settle;
      QTimer::singleShot(300, &settle, &QEventLoop::quit);
      settle.exec();
      QAbstractItemModel* shownModel = tree->model();
      const QModelIndex root = tree->rootIndex();
      loaded = shownModel->rowCount(root) == 3;
      const QFontMetrics fm(tree->font());
      QHeaderView* header = tree->header();
      headerLength = header->length();
      viewWidth = tree->viewport()->width();
      dialogWidth = dlg->width();
      screenWidth = dlg->screen() ? dlg->screen()->availableGeometry().width() : 0;
      for (int r = 0; r < shownModel->rowCount(root); ++r) {
        Row row;
        auto text = [&](int column) { return shownModel->index(r, column, root).data().toString(); };
        row.name = text(0), row.size = text(1), row.kind = text(2), row.date = text(3);
        const QFileInfo info(QString::fromStdString((folder / row.name.toStdString()).string()));
        row.folder = info.isDir();
        row.wantSize = row.folder ? QString() : japanese.formattedDataSize(info.size());
        row.wantDate = japanese.toString(info.lastModified(), QLocale::ShortFormat);
        for (int column = 1; column <= 3; ++column)
          if (fm.horizontalAdvance(text(column)) + 8 > header->sectionSize(column)) row.fits = false;
        row.widths = QString("%1 %2 %3").arg(header->sectionSize(1)).arg(header->sectionSize(2)).arg(header->sectionSize(3));
        rows.push_back(row);
      }
    }
    dlg->reject();
  });
  RunAction("AcFileOpen");
  Pump();
  platform::qt::InstallQtTranslations("en");
  ASSERT_TRUE(seen) << "the open dialog did not show";
  ASSERT_TRUE(loaded) << "the folder was not listed";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    EXPECT_EQ(row.size.toStdString(), row.wantSize.toStdString());
    EXPECT_EQ(row.date.toStdString(), row.wantDate.toStdString());
    if (row.folder) {
      EXPECT_EQ(row.kind.toStdString(), "フォルダ");
    }
    EXPECT_TRUE(row.fits) << "cut: " << row.size.toStdString() << " | " << row.kind.toStdString() << " | "
                          << row.date.toStdString() << " in columns " << row.widths.toStdString();
  }
  // Every column in sight, or the dialog as wide as the screen (the
  // offscreen one is 800 pixels wide).
  EXPECT_TRUE(headerLength <= viewWidth || dialogWidth >= screenWidth)
      << "columns " << headerLength << " wide in a list of " << viewWidth << ", the dialog " << dialogWidth
      << " of " << screenWidth;
}

// Ctrl+V and Shift+Insert in the command box paste the clipboard's text
// there (Ctrl+V did start pasting elements instead), and the pasted point
// is taken with Enter.
TEST_F(DayWorkQt, ClipboardKeysPasteIntoTheCommandBox) {
  NewDrawing();
  TMDIChild* doc = ActiveDrawingWindow();
  ASSERT_NE(doc, nullptr);
  platform::ComboBox& box = *form().Controls->InputComboBox;
  auto* combo = qobject_cast<QComboBox*>(WidgetOf(box));
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(combo->isEditable());
  const std::int32_t command = form().CurrentCommand;
  QGuiApplication::clipboard()->setText("12,34");
  combo->setFocus();
  Pump();
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : combo;
  Key(target, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(combo->currentText().toStdString(), "12,34");
  EXPECT_EQ(box.Text(), "12,34");
  EXPECT_EQ(form().CurrentCommand, command) << "Ctrl+V started another command";
  Key(target, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(box.Text(), "12,3412,34");
  // The box as the user leaves it for Enter: the pasted point is taken.
  QGuiApplication::clipboard()->setText("10,20");
  combo->lineEdit()->selectAll();
  Key(target, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(box.Text(), "10,20");
  const int before = doc->ElementCount;
  Key(target, Qt::Key_Return, Qt::NoModifier);
  EXPECT_EQ(box.Text(), "");
  QGuiApplication::clipboard()->setText("40,20");
  Key(target, Qt::Key_V, Qt::ControlModifier);
  Key(target, Qt::Key_Return, Qt::NoModifier);
  ASSERT_EQ(doc->ElementCount, before + 1) << "the two pasted points drew no line";
  const tgDrawBase& line = doc->Elements[static_cast<std::size_t>(before)];
  EXPECT_EQ(line.Kind, EK_LINE);
  EXPECT_DOUBLE_EQ(line.Line.X1, 10);
  EXPECT_DOUBLE_EQ(line.Line.Y1, 20);
  EXPECT_DOUBLE_EQ(line.Line.X2, 40);
  EXPECT_DOUBLE_EQ(line.Line.Y2, 20);
}

// The sticky note takes Enter as a new line where the caret is: the text
// typed after it goes on the new line (the caret jumped to the start of the
// note and the next words landed there), and the note holds what was typed.
TEST_F(DayWorkQt, StickyNoteStartsANewLineOnEnter) {
  platform::Memo& note = *form().FusenMemo;
  ShowTabsOf(note);
  auto* edit = qobject_cast<QPlainTextEdit*>(WidgetOf(note));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  Pump();
  auto type = [&](const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(edit, &press);
    }
    Pump();
  };
  type(QString::fromUtf8("メモ"));
  Key(edit, Qt::Key_Return, Qt::NoModifier);
  type("line2");
  Key(edit, Qt::Key_Return, Qt::NoModifier);
  Key(edit, Qt::Key_Return, Qt::NoModifier);
  type("3");
  EXPECT_EQ(edit->toPlainText().toStdString(), "メモ\nline2\n\n3");
  EXPECT_EQ(note.AllText(), platform::Jp("メモ") + "\r\nline2\r\n\r\n3");
  EXPECT_EQ(edit->textCursor().position(), edit->toPlainText().size()) << "the caret stays after what was typed";
}

// A hint of two parts, "保存|現在のファイルを保存" on the file tool bar's
// save button: its pop-up shows the short part (it showed the whole text),
// the status bar the long one while the pointer rests on the button, and
// the status bar's panels come back when it leaves.
TEST_F(DayWorkQt, AHintOfTwoPartsShowsTheShortOneInItsPopUpAndTheLongOneInTheStatusBar) {
  auto* save = dynamic_cast<platform::ToolButton*>(form().FindComponent("FileSaveButton"));
  ASSERT_NE(save, nullptr);
  ASSERT_EQ(save->Hint(), GetLangText(&form(), 0x10620));
  ASSERT_EQ(platform::Cp932ToUtf8(save->Hint()), "保存|現在のファイルを保存") << "the shipped language file";
  QWidget* button = WidgetOf(*save);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip().toStdString(), "保存");
  platform::StatusBar& bar = *form().Controls->StatusBar;
  const std::string panel1 = bar.Panels()[1]->Text();
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(button, &enter);
  Pump();
  EXPECT_EQ(platform::Cp932ToUtf8(bar.HintText()), "現在のファイルを保存");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  Pump();
  EXPECT_EQ(bar.HintText(), "");
  EXPECT_EQ(bar.Panels()[1]->Text(), panel1) << "the panels keep their texts";
}

// The editor's replace dialog speaks the program's language (its labels,
// boxes and buttons were English: "Find what", "Replace all" ...).
TEST_F(DayWorkQt, TheEditorsReplaceDialogSpeaksJapanese) {
  auto* press = dynamic_cast<platform::ToolButton*>(form().FindComponent("EditReplace"));
  ASSERT_NE(press, nullptr);
  ShowTabsOf(*press);
  press->Click();
  Pump();
  QDialog* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) window = d;
  ASSERT_NE(window, nullptr) << "the replace dialog did not show";
  EXPECT_EQ(window->windowTitle().toStdString(), "置換");
  std::vector<std::string> words;
  for (auto* l : window->findChildren<QLabel*>()) words.push_back(l->text().toStdString());
  for (auto* b : window->findChildren<QAbstractButton*>()) words.push_back(b->text().toStdString());
  EXPECT_EQ(words.size(), 8u);
  for (const std::string& w : words) {
    const bool japanese = std::any_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    EXPECT_TRUE(japanese) << w;
  }
  dynamic_cast<platform::ReplaceDialog*>(form().FindComponent("ReplaceDialog"))->CloseDialog();
}

// The text tab's font box draws each family's name in that family, after
// the TrueType icon of a TrueType face (it drew every name in the box's
// font, without icons).
TEST_F(DayWorkQt, TheFontBoxDrawsEachNameInItsOwnFaceAfterItsIcon) {
  auto* box = dynamic_cast<TFontNameComboBox*>(form().FindComponent("FontComboBox"));
  ASSERT_NE(box, nullptr);
  ShowTabsOf(*box);
  if (box->Items().Count() == 0) GTEST_SKIP() << "no fixed-pitch family installed";
  EXPECT_TRUE(box->TextFontFace());
  auto* combo = qobject_cast<QComboBox*>(WidgetOf(*box));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), box->Items().Count());
  int icons = 0;
  for (int i = 0; i < combo->count(); ++i) {
    SCOPED_TRACE(combo->itemText(i).toStdString());
    EXPECT_EQ(combo->itemData(i, Qt::FontRole).value<QFont>().family(), combo->itemText(i));
    const bool trueType = box->IconOfRow(i) == TFontNameComboBox::RowIcon::TrueType;
    EXPECT_EQ(!combo->itemIcon(i).isNull(), trueType);
    icons += trueType;
  }
  EXPECT_GT(icons, 0) << "the installed outline families are TrueType faces";
}

}  // namespace
}  // namespace qz
