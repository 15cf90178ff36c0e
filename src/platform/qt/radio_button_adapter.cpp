#include <QRadioButton>

#include "platform/qt/adapter.h"
#include "platform/std_controls.h"

namespace platform::qt {
namespace {

class RadioButtonAdapter : public ControlAdapter {
 public:
  RadioButtonAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QRadioButton(parent)) {
    auto* b = static_cast<QRadioButton*>(Widget());
    // Exclusivity is the component's: siblings are unchecked by it.
    b->setAutoExclusive(false);
    QObject::connect(b, &QRadioButton::clicked, [&c] { c.Click(); });
    RouteInput(b, false, false);
  }
  void SyncKind() override {
    auto& r = static_cast<RadioButton&>(GetControl());
    auto* w = static_cast<QRadioButton*>(Widget());
    w->setText(CaptionToQ(r.Caption()));
    w->setChecked(r.Checked());
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeRadioButtonAdapter(Control& c, QWidget* parent) {
  return std::make_unique<RadioButtonAdapter>(c, parent);
}

}  // namespace platform::qt
