#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "platform/qt/adapter.h"
#include "platform/status_bar.h"

namespace platform::qt {
namespace {

// Draws the panels from the component (it keeps no copy of its own).
class StatusBarWidget : public QWidget {
 public:
  StatusBarWidget(StatusBar& bar, QWidget* parent) : QWidget(parent), bar_(bar) {}
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    if (bar_.SimplePanel()) {
      p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQ(bar_.SimpleText()));
      return;
    }
    int x = 0;
    for (int i = 0; i < bar_.Panels().Count(); ++i) {
      StatusPanel* panel = bar_.Panels()[i];
      int w = i == bar_.Panels().Count() - 1 ? std::max(panel->Width(), width() - x) : panel->Width();
      QRect r(x, 1, w - 2, height() - 2);
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(r);
      p.setPen(palette().color(QPalette::WindowText));
      int align = panel->Alignment() == TextAlignment::taCenter ? Qt::AlignHCenter
                  : panel->Alignment() == TextAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
      p.drawText(r.adjusted(3, 0, -3, 0), align | Qt::AlignVCenter, ToQ(panel->Text()));
      x += w;
    }
  }
 private:
  StatusBar& bar_;
};

class StatusBarAdapter : public ControlAdapter {
 public:
  StatusBarAdapter(Control& c, QWidget* parent)
      : ControlAdapter(c, new StatusBarWidget(static_cast<StatusBar&>(c), parent)) {
    RouteInput(Widget(), true, false);
    // The widget draws the panels from the component: a panel's new text
    // needs a repaint only.
    QPointer<QWidget> guard(Widget());
    c.invalidate_hook = [guard] {
      if (guard) guard->update();
    };
  }
  ~StatusBarAdapter() override { GetControl().invalidate_hook = nullptr; }
  void SyncKind() override { Widget()->update(); }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeStatusBarAdapter(Control& c, QWidget* parent) {
  return std::make_unique<StatusBarAdapter>(c, parent);
}

}  // namespace platform::qt
