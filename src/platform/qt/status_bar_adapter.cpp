#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "platform/qt/adapter.h"
#include "platform/status_bar.h"

namespace platform::qt {
namespace {

// Draws the panels from the component (it keeps no copy of its own).
class StatusBarWidget : public QWidget {
 public:
  StatusBarWidget(StatusBar& bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    flash_timer_.setSingleShot(true);
    QObject::connect(&flash_timer_, &QTimer::timeout, this, [this] { update(); });
  }
  /// Shows the bar in the highlight colours for a moment.
  void Flash() {
    flash_timer_.start(kFlashMs);
    repaint();
  }
  bool Flashing() const { return flash_timer_.isActive(); }
  static constexpr int kFlashMs = 250;
 protected:
  // The text's margin inside a panel's frame; the room a panel needs beside
  // its text (the frame is 2 pixels narrower than the panel).
  static constexpr int kTextInset = 3;
  static constexpr int kTextRoom = 2 * kTextInset + 2;

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const bool flash = Flashing();
    p.fillRect(rect(), palette().color(flash ? QPalette::Highlight : QPalette::Window));
    p.setPen(palette().color(flash ? QPalette::HighlightedText : QPalette::WindowText));
    if (bar_.SimplePanel() || !bar_.HintText().empty()) {
      const std::string& text = bar_.HintText().empty() ? bar_.SimpleText() : bar_.HintText();
      p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQ(text));
      return;
    }
    // A panel is as wide as set, or as its text needs when that is wider:
    // a prompt longer than its panel is read in full, the panels after it
    // moving right (the last one takes what is left of the bar).
    const QFontMetrics metrics(font());
    int x = 0;
    for (int i = 0; i < bar_.Panels().Count(); ++i) {
      StatusPanel* panel = bar_.Panels()[i];
      const int needed = panel->Text().empty() ? 0 : metrics.horizontalAdvance(ToQ(panel->Text())) + kTextRoom;
      int w = std::max(panel->Width(), needed);
      if (i == bar_.Panels().Count() - 1) w = std::max(w, width() - x);
      QRect r(x, 1, w - 2, height() - 2);
      p.setPen(palette().color(QPalette::Mid));
      p.drawRect(r);
      p.setPen(palette().color(flash ? QPalette::HighlightedText : QPalette::WindowText));
      int align = panel->Alignment() == TextAlignment::taCenter ? Qt::AlignHCenter
                  : panel->Alignment() == TextAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
      p.drawText(r.adjusted(kTextInset, 0, -kTextInset, 0), align | Qt::AlignVCenter, ToQ(panel->Text()));
      x += w;
    }
  }
 private:
  StatusBar& bar_;
  QTimer flash_timer_;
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

void FlashStatusBars() {
  // The status bars of the active window, else of every shown window: a
  // desktop without a bell still shows that something was refused.
  QWidget* active = QApplication::activeWindow();
  std::vector<StatusBarWidget*> shown, of_active;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* bar = dynamic_cast<StatusBarWidget*>(w); bar && bar->isVisible()) {
      shown.push_back(bar);
      if (bar->window() == active) of_active.push_back(bar);
    }
  for (StatusBarWidget* bar : of_active.empty() ? shown : of_active) bar->Flash();
}

}  // namespace platform::qt
