#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/qt/adapter.h"
#include "platform/qt/bitmap_image.h"
#include "platform/string_grid.h"

namespace platform::qt {
namespace {

// Paints the grid from the component: fixed cells shaded, cell images from
// the grid's image list, the selected cell (or row) highlighted. Keys and
// mouse go to the component; its in-place editor is an Edit on the grid and
// gets its own (line edit) adapter.
class GridWidget : public QWidget {
 public:
  GridWidget(StringGrid& g, QWidget* parent) : QWidget(parent), grid_(g) { setFocusPolicy(Qt::StrongFocus); }
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), ToQColor(grid_.Color()));
    for (int r = 0; r < grid_.RowCount(); ++r) {
      for (int c = 0; c < grid_.ColCount(); ++c) {
        TRect cr = grid_.CellRect(c, r);
        if (cr.Width() <= 0 || cr.Height() <= 0 || cr.Top > height()) continue;
        QRect q(cr.Left, cr.Top, cr.Width(), cr.Height());
        bool fixed = r < grid_.FixedRows() || c < grid_.FixedCols();
        bool selected = !fixed && r == grid_.Row() && ((grid_.Options() & goRowSelect) || c == grid_.Col());
        if (fixed) p.fillRect(q, pal.color(QPalette::Button));
        else if (selected) p.fillRect(q, pal.color(QPalette::Highlight));
        p.setPen(pal.color(QPalette::Mid));
        p.drawRect(q.adjusted(0, 0, -1, -1));
        int image = -1;
        std::string text = StringGrid::CellDisplayText(grid_.Cells(c, r), &image);
        int x = q.left() + 2;
        if (image >= 0 && grid_.GridImages())
          if (const Bitmap* b = grid_.GridImages()->Get(image)) {
            p.drawImage(x, q.top() + (q.height() - b->Height()) / 2, ToQImage(*b));
            x += b->Width() + 2;
          }
        p.setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        p.drawText(QRect(x, q.top(), q.right() - x, q.height()), Qt::AlignVCenter | Qt::AlignLeft, ToQ(text));
      }
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    QPoint pt = e->position().toPoint();
    press_ = pt;
    moved_ = false;
    int col, row;
    grid_.MouseToCell(pt.x(), pt.y(), col, row);
    if (e->button() == Qt::LeftButton && col >= 0) {
      grid_.ClickCell(col, row, ShiftOf(e->modifiers()));
      return;
    }
    grid_.MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), pt.x(), pt.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QPoint pt = e->position().toPoint();
    if (pt != press_) moved_ = true;
    grid_.MouseMove(ShiftOf(e->modifiers(), e->buttons()), pt.x(), pt.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint pt = e->position().toPoint();
    if (Control::DragSource() == &grid_ && !moved_) {
      // A drag only starts once the mouse moves: a press and release in
      // place drops nothing.
      grid_.EndDrag();
      return;
    }
    if (Control::DragSource()) {
      // The end of a row drag: drop on whatever grid lies under the point.
      QWidget* target = window()->childAt(mapTo(window(), pt));
      for (; target; target = target->parentWidget())
        if (auto* gw = dynamic_cast<GridWidget*>(target)) {
          // Through screen coordinates: the target is no child of this grid.
          QPoint local = gw->mapFromGlobal(mapToGlobal(pt));
          gw->grid_.DragDropHere(local.x(), local.y());
          break;
        }
      if (Control::DragSource()) Control::DragSource()->EndDrag();
    }
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QPoint pt = e->position().toPoint();
    int col, row;
    grid_.MouseToCell(pt.x(), pt.y(), col, row);
    if (col >= 0) grid_.DblClickCell(col, row);
  }
  void keyPressEvent(QKeyEvent* e) override {
    std::uint16_t vk = KeyCodeOf(*e);
    ShiftState s = ShiftOf(e->modifiers());
    if (vk && !grid_.KeyDown(vk, s)) return;
    if (!(s & (ssCtrl | ssAlt)))
      for (char ch : FromQ(e->text()))
        if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\b') grid_.KeyPress(ch);
  }
  bool focusNextPrevChild(bool next) override {
    // Tab moves between cells while the grid edits.
    if (grid_.Options() & goEditing) return false;
    return QWidget::focusNextPrevChild(next);
  }
  void focusInEvent(QFocusEvent* e) override {
    // The form's active control follows the keyboard focus.
    if (Form* f = grid_.ParentForm(); f && f->ActiveControl() != &grid_) grid_.SetFocus();
    QWidget::focusInEvent(e);
  }
 private:
  StringGrid& grid_;
  QPoint press_;
  bool moved_ = false;
};

class StringGridAdapter : public ControlAdapter {
 public:
  StringGridAdapter(Control& c, QWidget* parent)
      : ControlAdapter(c, new GridWidget(static_cast<StringGrid&>(c), parent)) {}
  void SyncKind() override { Widget()->update(); }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeStringGridAdapter(Control& c, QWidget* parent) {
  return std::make_unique<StringGridAdapter>(c, parent);
}

}  // namespace platform::qt
