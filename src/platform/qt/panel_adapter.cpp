#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "platform/containers.h"
#include "platform/qt/adapter.h"

namespace platform::qt {
namespace {

// A panel: a frame with bevels and a centred caption under its children.
class PanelWidget : public QFrame {
 public:
  using QFrame::QFrame;
  QString caption;
 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);
    if (caption.isEmpty()) return;
    QPainter p(this);
    p.drawText(rect(), Qt::AlignCenter, caption);
  }
};

class PanelAdapter : public ControlAdapter {
 public:
  PanelAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new PanelWidget(parent)) {
    Widget()->setAutoFillBackground(true);
    RouteInput(Widget(), true, false);
  }
  void SyncKind() override {
    auto& p = static_cast<Panel&>(GetControl());
    auto* w = static_cast<PanelWidget*>(Widget());
    w->caption = CaptionToQ(p.Caption());
    auto shadow = [](BevelCut b) { return b == BevelCut::bvLowered ? QFrame::Sunken : QFrame::Raised; };
    if (p.BevelOuter() == BevelCut::bvNone && p.BevelInner() == BevelCut::bvNone) {
      w->setFrameStyle(QFrame::NoFrame);
    } else {
      BevelCut b = p.BevelOuter() != BevelCut::bvNone ? p.BevelOuter() : p.BevelInner();
      w->setFrameStyle(QFrame::Panel | shadow(b));
    }
    w->update();
  }
};

class GroupBoxAdapter : public ControlAdapter {
 public:
  GroupBoxAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QGroupBox(parent)) {
    RouteInput(Widget(), true, false);
  }
  void SyncKind() override {
    static_cast<QGroupBox*>(Widget())->setTitle(CaptionToQ(GetControl().Caption()));
  }
};

// A bevel draws only lines; it never takes input.
class BevelWidget : public QWidget {
 public:
  using QWidget::QWidget;
  BevelShape shape = BevelShape::bsBox;
  bool raised = false;
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor dark = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
    if (raised) std::swap(dark, light);
    int w = width() - 1, h = height() - 1;
    auto edge = [&](int x1, int y1, int x2, int y2) {
      p.setPen(dark);
      p.drawLine(x1, y1, x2, y2);
      p.setPen(light);
      p.drawLine(x1 + (x1 == x2), y1 + (y1 == y2), x2 + (x1 == x2), y2 + (y1 == y2));
    };
    switch (shape) {
      case BevelShape::bsTopLine: edge(0, 0, w, 0); break;
      case BevelShape::bsBottomLine: edge(0, h - 1, w, h - 1); break;
      case BevelShape::bsLeftLine: edge(0, 0, 0, h); break;
      case BevelShape::bsRightLine: edge(w - 1, 0, w - 1, h); break;
      case BevelShape::bsSpacer: break;
      default:
        p.setPen(dark);
        p.drawRect(0, 0, w - 1, h - 1);
        p.setPen(light);
        p.drawRect(1, 1, w - 1, h - 1);
        break;
    }
  }
};

class BevelAdapter : public ControlAdapter {
 public:
  BevelAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new BevelWidget(parent)) {
    Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void SyncKind() override {
    auto& b = static_cast<Bevel&>(GetControl());
    auto* w = static_cast<BevelWidget*>(Widget());
    w->shape = b.Shape();
    w->raised = b.Raised();
    w->update();
  }
};

// A splitter: dragging it moves the component's neighbour.
class SplitterWidget : public QWidget {
 public:
  SplitterWidget(Splitter& s, QWidget* parent) : QWidget(parent), splitter_(s) {}
 protected:
  void mousePressEvent(QMouseEvent* e) override { last_ = e->globalPosition().toPoint(); }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton)) return;
    QPoint g = e->globalPosition().toPoint();
    bool vertical = splitter_.GetAlign() == Align::alTop || splitter_.GetAlign() == Align::alBottom;
    int delta = vertical ? g.y() - last_.y() : g.x() - last_.x();
    if (delta) splitter_.DragBy(delta);
    last_ = g;
  }
 private:
  Splitter& splitter_;
  QPoint last_;
};

class SplitterAdapter : public ControlAdapter {
 public:
  SplitterAdapter(Control& c, QWidget* parent)
      : ControlAdapter(c, new SplitterWidget(static_cast<Splitter&>(c), parent)) {}
};

}  // namespace

std::unique_ptr<ControlAdapter> MakePanelAdapter(Control& c, QWidget* parent) {
  return std::make_unique<PanelAdapter>(c, parent);
}
std::unique_ptr<ControlAdapter> MakeGroupBoxAdapter(Control& c, QWidget* parent) {
  return std::make_unique<GroupBoxAdapter>(c, parent);
}
std::unique_ptr<ControlAdapter> MakeBevelAdapter(Control& c, QWidget* parent) {
  return std::make_unique<BevelAdapter>(c, parent);
}
std::unique_ptr<ControlAdapter> MakeSplitterAdapter(Control& c, QWidget* parent) {
  return std::make_unique<SplitterAdapter>(c, parent);
}

}  // namespace platform::qt
