#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/bitmap.h"
#include "platform/keys.h"
#include "platform/qt/adapter.h"
#include "platform/qt/bitmap_image.h"
#include "platform/string_grid.h"

namespace platform::qt {
namespace {

// Paints the grid from the component: fixed cells shaded, cell images from
// the grid's image list, the selected cell (or row) highlighted.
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
    int col, row;
    grid_.MouseToCell(pt.x(), pt.y(), col, row);
    if (e->button() == Qt::LeftButton && col >= 0) {
      grid_.ClickCell(col, row, ShiftOf(e->modifiers()));
      return;
    }
    grid_.MouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), pt.x(), pt.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QPoint pt = e->position().toPoint();
    if (Control::DragSource() == &grid_ || Control::DragSource()) {
      // The end of a row drag: drop on whatever grid lies under the point.
      QWidget* target = window()->childAt(mapTo(window(), pt));
      for (; target; target = target->parentWidget())
        if (auto* gw = dynamic_cast<GridWidget*>(target)) {
          QPoint local = gw->mapFrom(this, pt);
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
    if (!vk) return;
    vk = grid_.KeyDown(vk, ShiftOf(e->modifiers()));
    int c = grid_.Col(), r = grid_.Row();
    switch (vk) {
      case VK_UP: grid_.SelectCell(c, r - 1); break;
      case VK_DOWN: grid_.SelectCell(c, r + 1); break;
      case VK_LEFT: grid_.SelectCell(c - 1, r); break;
      case VK_RIGHT: grid_.SelectCell(c + 1, r); break;
      default: break;
    }
  }
 private:
  StringGrid& grid_;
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
