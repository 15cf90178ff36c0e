#include <QCheckBox>

#include "platform/qt/adapter.h"
#include "platform/std_controls.h"

namespace platform::qt {
namespace {

class CheckBoxAdapter : public ControlAdapter {
 public:
  CheckBoxAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QCheckBox(parent)) {
    auto* b = static_cast<QCheckBox*>(Widget());
    // The box toggles the component, whose state is then mirrored back.
    QObject::connect(b, &QCheckBox::clicked, [&c] { c.Click(); });
    RouteInput(b, false, false);
  }
  void SyncKind() override {
    auto& c = static_cast<CheckBox&>(GetControl());
    auto* w = static_cast<QCheckBox*>(Widget());
    w->setText(CaptionToQ(c.Caption()));
    w->setChecked(c.Checked());
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeCheckBoxAdapter(Control& c, QWidget* parent) {
  return std::make_unique<CheckBoxAdapter>(c, parent);
}

}  // namespace platform::qt
