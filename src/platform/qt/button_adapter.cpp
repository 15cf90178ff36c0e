#include <QPushButton>

#include "platform/qt/adapter.h"
#include "platform/std_controls.h"

namespace platform::qt {
namespace {

class ButtonAdapter : public ControlAdapter {
 public:
  ButtonAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QPushButton(parent)) {
    auto* b = static_cast<QPushButton*>(Widget());
    QObject::connect(b, &QPushButton::clicked, [&c] { c.Click(); });
    RouteInput(b, false, false);
  }
  void SyncKind() override {
    auto& b = static_cast<Button&>(GetControl());
    auto* w = static_cast<QPushButton*>(Widget());
    w->setText(CaptionToQ(b.Caption()));
    w->setDefault(b.Default());
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeButtonAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ButtonAdapter>(c, parent);
}

}  // namespace platform::qt
