// Qt input on the editing controls: synthesized mouse and key events reach
// the components' own calls, and the widgets show what the components hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qt/adapter.h"
#include "platform/qt/qt_test_fixture.h"
#include "platform/std_controls.h"
#include "platform/string_grid.h"
#include "platform/text_cp932.h"
#include "platform/text_editor.h"

namespace platform::qt {
namespace {

class EditingQt : public FormFixture {
 protected:
  EditingQt() : FormFixture(500, 300) {}
  void Show() {
    form->ShowForm();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  static void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, mods);
    QApplication::sendEvent(w, &e);
  }
  static void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
  }
  static QPoint At(TPoint p) { return {p.x + 1, p.y + 2}; }
};

TEST_F(EditingQt, TextEditorMouseSelectsThroughTheComponentOnItsFontsColumns) {
  auto* ed = new TextEditor(form.get());
  ed->SetParent(form.get());
  ed->SetBounds(0, 0, 400, 200);
  ed->SetAllText("alpha " + Jp("漢字") + " beta\ngamma_2 delta");
  Show();
  QWidget* w = AdapterOf(*ed)->Widget();
  // The metrics are those of the font the text is drawn with now (a
  // fixed-pitch face, which need not be the widget's font), and the layout
  // follows them.
  QFontMetrics fm(EditorTextFont(*w));
  EXPECT_EQ(ed->LineHeight(), fm.height());
  EXPECT_EQ(ed->CharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
  // Press on "l" of alpha, drag to the middle of the first double-byte
  // character's second half: the selection ends after the whole character.
  TPoint p1 = ed->PointOfPos(1);
  TPoint p2 = ed->PointOfPos(6);
  Mouse(w, QEvent::MouseButtonPress, At(p1), Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, {p2.x + ed->CharWidth() * 3 / 2 + 1, p2.y + 2}, Qt::NoButton);
  Mouse(w, QEvent::MouseButtonRelease, {p2.x + ed->CharWidth() * 3 / 2 + 1, p2.y + 2}, Qt::LeftButton);
  EXPECT_EQ(ed->SelText(), "lpha " + Jp("漢"));
  EXPECT_TRUE(ed->Focused());
  // Shift+click on line 2 extends from the anchor.
  Mouse(w, QEvent::MouseButtonPress, At(ed->PointOfPos(23)), Qt::LeftButton, Qt::ShiftModifier);
  Mouse(w, QEvent::MouseButtonRelease, At(ed->PointOfPos(23)), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(ed->SelStart(), 1);
  EXPECT_EQ(ed->SelEnd(), 23);
  // A double click selects the word under it.
  QPoint word = At(ed->PointOfPos(20));
  Mouse(w, QEvent::MouseButtonPress, word, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, word, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonDblClick, word, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, word, Qt::LeftButton);
  EXPECT_EQ(ed->SelText(), "gamma_2");
  // Keys go to the component: Tab types a tab, which the painter expands.
  Key(w, Qt::Key_Tab, "\t");
  EXPECT_EQ(ed->Line(1), "\t delta");
  EXPECT_FALSE(w->grab().toImage().isNull());
}

TEST_F(EditingQt, MaskedEditTakesKeysThroughItsMaskAndShowsTheResult) {
  auto* e = new Edit(form.get());
  e->SetParent(form.get());
  e->SetBounds(10, 10, 120, 24);
  e->SetEditMask("!99-LL;1;_");
  auto* plain = new Edit(form.get());
  plain->SetParent(form.get());
  plain->SetBounds(10, 40, 120, 24);
  Show();
  auto* w = qobject_cast<QLineEdit*>(AdapterOf(*e)->Widget());
  ASSERT_NE(w, nullptr);
  w->setFocus();
  const char* typed = "1a2xY3";
  for (const char* c = typed; *c; ++c) Key(w, Qt::Key_A, QString(QChar(*c)));
  EXPECT_EQ(e->Text(), "12-xY");
  EXPECT_EQ(w->text(), "12-xY");
  EXPECT_EQ(w->cursorPosition(), 5);
  // Backspace and a click in the widget act on the component's text.
  Key(w, Qt::Key_Backspace, "\b");
  EXPECT_EQ(e->Text(), "12-x");
  w->setCursorPosition(1);  // as a click does
  EXPECT_EQ(e->SelStart(), 1);
  Key(w, Qt::Key_Z, "z");  // a letter where a digit belongs
  EXPECT_EQ(e->Text(), "12-x");
  // An edit without a mask still edits natively.
  auto* pw = qobject_cast<QLineEdit*>(AdapterOf(*plain)->Widget());
  pw->setFocus();
  Key(pw, Qt::Key_A, "a");
  Key(pw, Qt::Key_1, "1");
  EXPECT_EQ(plain->Text(), "a1");
  EXPECT_EQ(plain->SelStart(), 2);
}

TEST_F(EditingQt, GridEditsACellInALineEditOverIt) {
  auto* grid = new StringGrid(form.get());
  grid->SetParent(form.get());
  grid->SetBounds(0, 0, 300, 200);
  grid->SetOptions(grid->Options() | goEditing);
  grid->SetCells(1, 1, "Page1");
  Show();
  QWidget* gw = AdapterOf(*grid)->Widget();
  gw->setFocus();
  QApplication::processEvents();
  grid->SelectCell(1, 1);
  Key(gw, Qt::Key_F2);
  ASSERT_TRUE(grid->EditorMode());
  auto* line = qobject_cast<QLineEdit*>(AdapterOf(*grid->InplaceEditor())->Widget());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->parentWidget(), gw);
  EXPECT_TRUE(line->isVisible());
  TRect cell = grid->CellRect(1, 1);
  EXPECT_EQ(line->geometry().topLeft(), QPoint(cell.Left, cell.Top));
  EXPECT_EQ(line->text(), "Page1");
  EXPECT_TRUE(line->hasFocus());
  // Typing replaces the selected text; each change reaches the cell.
  std::vector<std::string> sets;
  grid->OnSetEditText = [&](Component*, int, int, const std::string& v) { sets.push_back(v); };
  Key(line, Qt::Key_X, "x");
  Key(line, Qt::Key_Y, "y");
  EXPECT_EQ(grid->Cells(1, 1), "xy");
  EXPECT_EQ(sets, (std::vector<std::string>{"x", "xy"}));
  Key(line, Qt::Key_Escape);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_FALSE(line->isVisible());
  EXPECT_EQ(grid->Cells(1, 1), "Page1");
  // A typed character on the grid opens the editor with it; Enter keeps it.
  Key(gw, Qt::Key_Q, "q");
  ASSERT_TRUE(grid->EditorMode());
  Key(line, Qt::Key_Return, "\r");
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(grid->Cells(1, 1), "q");
}

TEST_F(EditingQt, RowDraggedFromOneGridDropsOnTheRowUnderTheMouseInAnother) {
  auto make = [this](int left) {
    auto* g = new StringGrid(form.get());
    g->SetParent(form.get());
    g->SetBounds(left, 0, 200, 200);
    g->SetColCount(2);
    g->SetFixedRows(0);
    g->SetDefaultRowHeight(21);
    return g;
  };
  StringGrid* a = make(0);
  StringGrid* b = make(250);
  int drag_row = -1, drop_row = -1;
  Component* drop_source = nullptr;
  a->OnClickCell = [&](Component*, int row, int col) {
    if (col == 0) {
      drag_row = row;
      a->BeginDrag(false, 1);
    }
  };
  b->OnDragOver = [](Component*, Component*, int, int, DragState, bool&) {};
  b->OnDragDrop = [&](Component*, Component* source, int x, int y) {
    int col;
    b->MouseToCell(x, y, col, drop_row);
    drop_source = source;
  };
  Show();
  QWidget* aw = AdapterOf(*a)->Widget();
  TRect from = a->CellRect(0, 3);
  TRect to = b->CellRect(1, 1);
  QPoint press(from.Left + 5, from.Top + 5);
  // A press and release in place starts no drag.
  Mouse(aw, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::ShiftModifier);
  Mouse(aw, QEvent::MouseButtonRelease, press, Qt::LeftButton);
  EXPECT_FALSE(a->Dragging());
  EXPECT_EQ(drop_source, nullptr);
  // Qt keeps sending the moves and the release to the pressed grid.
  QPoint over = aw->mapFrom(aw->window(), AdapterOf(*b)->Widget()->mapTo(aw->window(), QPoint(to.Left + 5, to.Top + 5)));
  Mouse(aw, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::ShiftModifier);
  Mouse(aw, QEvent::MouseMove, over, Qt::NoButton);
  Mouse(aw, QEvent::MouseButtonRelease, over, Qt::LeftButton);
  EXPECT_EQ(drag_row, 3);
  EXPECT_EQ(drop_source, a);
  EXPECT_EQ(drop_row, 1);
  EXPECT_EQ(Control::DragSource(), nullptr);
}

}  // namespace
}  // namespace platform::qt
