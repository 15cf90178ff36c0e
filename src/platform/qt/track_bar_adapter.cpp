#include <QProgressBar>
#include <QSlider>

#include "platform/qt/adapter.h"
#include "platform/track_bar.h"

namespace platform::qt {
namespace {

class TrackBarAdapter : public ControlAdapter {
 public:
  TrackBarAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QSlider(Qt::Horizontal, parent)) {
    auto* s = static_cast<QSlider*>(Widget());
    s->setTickPosition(QSlider::TicksBelow);
    // The slider moves the component, whose position is then mirrored back.
    QObject::connect(s, &QSlider::valueChanged, [&c](int v) { static_cast<TrackBar&>(c).SetPosition(v); });
  }
  void SyncKind() override {
    auto& c = static_cast<TrackBar&>(GetControl());
    auto* s = static_cast<QSlider*>(Widget());
    s->setRange(c.Min(), c.Max());
    s->setTickInterval(c.Frequency());
    s->setValue(c.Position());
  }
};

class ProgressBarAdapter : public ControlAdapter {
 public:
  ProgressBarAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QProgressBar(parent)) {}
  void SyncKind() override {
    auto& c = static_cast<ProgressBar&>(GetControl());
    auto* p = static_cast<QProgressBar*>(Widget());
    p->setRange(c.Min(), c.Max());
    p->setValue(c.Position());
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeTrackBarAdapter(Control& c, QWidget* parent) {
  if (dynamic_cast<TrackBar*>(&c)) return std::make_unique<TrackBarAdapter>(c, parent);
  return std::make_unique<ProgressBarAdapter>(c, parent);
}

}  // namespace platform::qt
