// The boxes a script shows, on the Qt widgetset (offscreen) in the real
// program window: the user dialog's OK, Cancel and stop buttons can be seen
// and clicked where they are drawn and give their results, and a script
// that loops on a message or input box is stopped from the box itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "document/mdi_child.h"
#include "platform/actions.h"
#include "platform/page_control.h"
#include "platform/qt/adapter.h"
#include "platform/std_controls.h"
#include "platform/text_editor.h"
#include "script/engine/script_engine.h"
#include "script/host/script_host.h"
#include "script/host/script_user_dialog.h"
#include "shell/drawing/drawing_window.h"
#include "shell/window/command_actions.h"
#include "shell/window/main_form.h"
#include "shell/script/script_window.h"
#include "app/qt_program_window_test.h"

namespace qz {
namespace {

class ScriptBoxesQt : public testing_support::QtProgramWindowTest {
 protected:
  void SetUp() override {
    QtProgramWindowTest::SetUp();
    Pump();
    ASSERT_EQ(NewChildWindow(form().ProgramFolder + "DRAW\\boxes.ra8"), 1);
    ASSERT_NE(ScriptDlg, nullptr);
    Pump();
  }
  ScriptHost& host() { return ScriptDlg->Host(); }
  std::string Output() {
    platform::TextEditor* ed = host().Hooks.Editor ? host().Hooks.Editor() : nullptr;
    return ed ? ed->AllText() : std::string();
  }

  // Every 20 ms while a run lasts, `act` gets the modal widget on top (it
  // returns true when it has closed it).
  int RunWithUser(const std::string& text, std::function<bool(QWidget*)> act) {
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (QWidget* top = QApplication::activeModalWidget()) act(top);
    });
    timer.start();
    const int code = host().Run(text);
    timer.stop();
    return code;
  }

  // Clicks `button` with the mouse at its centre, after checking that the
  // user sees it there: shown, of a usable size, wholly inside its window
  // and the widget at that point.
  static void ClickAsUser(QWidget* window, QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_GE(button->width(), 60);
    EXPECT_GE(button->height(), 20);
    const QRect r(button->mapTo(window, QPoint(0, 0)), button->size());
    EXPECT_TRUE(window->rect().contains(r)) << "the button lies outside its window";
    const QPoint centre = r.center();
    QWidget* hit = window->childAt(centre);
    EXPECT_EQ(hit, button) << "another widget covers the button";
    const QPoint local = button->mapFrom(window, centre);
    const QPoint global = button->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
  }

  static QAbstractButton* ButtonNamed(QWidget* top, const QString& text) {
    for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->text().remove('&') == text) return b;
    return nullptr;
  }
};

// While the script editor is open it is the application-modal window: Qt
// takes no click or key of the main window, so the main window's 実行 (its
// button, its F9) cannot be reached then. F9 in the editor runs the
// editor's script on the drawing, as the main window's 実行 does when the
// editor is closed.
TEST_F(ScriptBoxesQt, TheOpenEditorBlocksTheMainWindowAndItsF9RunsTheScript) {
  platform::PageControl* tabs = form().Controls->CommandPanel;
  for (int i = 0; i < tabs->PageCount(); ++i)
    if (tabs->Pages(i)->Name() == "ScriptTab") tabs->SetActivePage(tabs->Pages(i));
  Pump();
  TMDIChild& drawing = *ActiveDrawingWindow();
  const int before = drawing.LiveElementCount();
  ScriptDlg->Edit->SetAllText("program C;\r\nbegin\r\n  Circle(50, 50, 10);\r\nend.");
  bool seen = false;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* top = QApplication::activeModalWidget();
    if (seen || !top || top != ws_->WindowOf(*ScriptDlg)) return;
    seen = true;
    EXPECT_EQ(top->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QGuiApplication::modalWindow(), top->windowHandle());
    EXPECT_NE(top, MainWindow());
    EXPECT_FALSE(MainWindow()->isAncestorOf(top)) << "a child of the main window would leave it open to input";
    EXPECT_EQ(drawing.LiveElementCount(), before) << "nothing ran while the editor opened";
    // The user presses F9 in the editor.
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  });
  timer.start();
  auto* edit = dynamic_cast<platform::Action*>(form().FindComponent("AcScriptEdit"));
  ASSERT_NE(edit, nullptr);
  edit->Execute();  // スクリプト > 編集: the editor, shown modally
  timer.stop();
  EXPECT_TRUE(seen) << "the editor was shown";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "F9 closed the editor";
  EXPECT_EQ(drawing.LiveElementCount(), before + 1) << "the circle of the editor's script";
}

TEST_F(ScriptBoxesQt, UserDialogButtonsAreSeenAndClickedWithTheirResults) {
  const std::string script =
      "program D;\r\nbegin\r\n  InitDlg;\r\n  AddEdit(1, 20, 20, 80, 21, '5');\r\n"
      "  if ShowDlg(300, 180, 'T') then Writeln('OK') else Writeln('NO');\r\n  Writeln('after');\r\nend.";
  ScriptUserDialog& dlg = host().UserDialog();
  struct Case {
    platform::Button* ScriptUserDialog::*Button;
    int Code;
    const char* Out;
  };
  const Case cases[] = {{&ScriptUserDialog::OkBtn, 0, "OK\r\nafter"},
                        {&ScriptUserDialog::CanBtn, 0, "NO\r\nafter"},
                        {&ScriptUserDialog::StopBtn, script::kStopCode, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Out);
    if (platform::TextEditor* ed = host().Hooks.Editor()) ed->ClearAll();
    bool clicked = false;
    const int code = RunWithUser(script, [&](QWidget* top) {
      QWidget* window = ws_->WindowOf(dlg);
      if (clicked || top != window) return false;
      clicked = true;
      // OK and Cancel where the layout puts them, below the frame.
      const QWidget* ok = WidgetOf(*dlg.OkBtn);
      const QWidget* cancel = WidgetOf(*dlg.CanBtn);
      EXPECT_EQ(ok->mapTo(window, QPoint(0, 0)).x(), 100);
      EXPECT_EQ(cancel->mapTo(window, QPoint(0, 0)).x(), 200);
      EXPECT_EQ(ok->mapTo(window, QPoint(0, 0)).y(), 148);
      EXPECT_FALSE(qobject_cast<const QPushButton*>(ok)->text().isEmpty());
      ClickAsUser(window, qobject_cast<QAbstractButton*>(WidgetOf(*(dlg.*c.Button))));
      return true;
    });
    EXPECT_TRUE(clicked) << "the dialog was shown";
    EXPECT_EQ(code, c.Code) << host().ErrorText;
    std::string out = Output();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    EXPECT_EQ(out, c.Out);
  }
}

TEST_F(ScriptBoxesQt, ALoopOfMessageOrInputBoxesIsStoppedFromTheBox) {
  const QString stop = platform::qt::ToQ(ScriptHost::StopCaption());
  struct Case {
    const char* Body;
    bool Input;
  };
  const Case cases[] = {{"while true do MsgBox('again');", false},
                        {"while true do OkMsgBox('again');", false},
                        {"while true do InputInt('n', i);", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Body);
    int boxes = 0;
    const int code = RunWithUser(
        std::string("program L;\r\nvar i: integer;\r\nbegin\r\n  ") + c.Body + "\r\nend.", [&](QWidget* top) {
          const bool isBox = c.Input ? qobject_cast<QInputDialog*>(top) != nullptr : qobject_cast<QMessageBox*>(top) != nullptr;
          EXPECT_TRUE(isBox);
          if (!isBox) return false;
          ++boxes;
          QAbstractButton* stopButton = ButtonNamed(top, stop);
          EXPECT_NE(stopButton, nullptr) << "the box offers to stop the script";
          if (!stopButton) return false;
          if (boxes < 3) {
            // Esc closes one box as before; the loop shows the next.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(top, &esc);
          } else {
            ClickAsUser(top, stopButton);
          }
          return true;
        });
    EXPECT_EQ(code, script::kStopCode) << host().ErrorText;
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no box is left open";
  }
}

}  // namespace
}  // namespace qz
