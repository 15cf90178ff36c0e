// The scroll box: a frame with a scroll bar at its right and bottom edges
// where the content is larger than the box. The bars set the component's
// positions; the component moves the children.
#include <QFrame>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include "platform/qt/adapter.h"
#include "platform/scroll_box.h"

namespace platform::qt {
namespace {

class ScrollBoxWidget : public QFrame {
 public:
  explicit ScrollBoxWidget(QWidget* parent)
      : QFrame(parent), horz(new QScrollBar(Qt::Horizontal, this)), vert(new QScrollBar(Qt::Vertical, this)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    horz->setObjectName("ScrollBoxHorz");
    vert->setObjectName("ScrollBoxVert");
  }
  QScrollBar* horz;
  QScrollBar* vert;
  // Bars over the edges, above the children.
  void PlaceBars(bool showHorz, bool showVert) {
    const int t = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    horz->setGeometry(0, height() - t, width() - (showVert ? t : 0), t);
    vert->setGeometry(width() - t, 0, t, height() - (showHorz ? t : 0));
    horz->setVisible(showHorz);
    vert->setVisible(showVert);
    horz->raise();
    vert->raise();
  }
};

class ScrollBoxAdapter : public ControlAdapter {
 public:
  ScrollBoxAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new ScrollBoxWidget(parent)) {
    RouteInput(Widget(), true, false);
    auto* w = static_cast<ScrollBoxWidget*>(Widget());
    auto& box = static_cast<ScrollBox&>(c);
    QObject::connect(w->horz, &QScrollBar::valueChanged, [this, &box](int v) {
      if (!syncing()) box.ScrollTo(v, box.VertPosition());
    });
    QObject::connect(w->vert, &QScrollBar::valueChanged, [this, &box](int v) {
      if (!syncing()) box.ScrollTo(box.HorzPosition(), v);
    });
  }
  void SyncKind() override {
    auto& box = static_cast<ScrollBox&>(GetControl());
    auto* w = static_cast<ScrollBoxWidget*>(Widget());
    w->horz->setRange(0, box.HorzMax());
    w->horz->setPageStep(std::max(1, box.ClientWidth()));
    w->horz->setSingleStep(ScrollBox::kWheelStep / 3);
    w->horz->setValue(box.HorzPosition());
    w->vert->setRange(0, box.VertMax());
    w->vert->setPageStep(std::max(1, box.ClientHeight()));
    w->vert->setSingleStep(ScrollBox::kWheelStep / 3);
    w->vert->setValue(box.VertPosition());
    w->PlaceBars(box.HorzMax() > 0, box.VertMax() > 0);
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeScrollBoxAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ScrollBoxAdapter>(c, parent);
}

}  // namespace platform::qt
