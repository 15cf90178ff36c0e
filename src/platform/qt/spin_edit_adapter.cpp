#include <QLineEdit>
#include <QSpinBox>

#include "platform/qt/adapter.h"
#include "platform/std_controls.h"

namespace platform::qt {
namespace {

class SpinEditAdapter : public ControlAdapter {
 public:
  SpinEditAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QSpinBox(parent)) {
    auto* w = static_cast<QSpinBox*>(Widget());
    auto& s = static_cast<SpinEdit&>(c);
    QObject::connect(w, &QSpinBox::valueChanged, [&s](int v) { s.SetValue(v); });
    RouteInput(w, false, true);
  }
  bool NativeEditing() const override { return true; }
  void SyncKind() override {
    auto& s = static_cast<SpinEdit&>(GetControl());
    auto* w = static_cast<QSpinBox*>(Widget());
    bool limits = s.MinValue() != 0 || s.MaxValue() != 0;
    w->setRange(limits ? s.MinValue() : -2147483647, limits ? s.MaxValue() : 2147483647);
    w->setSingleStep(s.Increment());
    w->setValue(s.Value());
    w->setReadOnly(s.ReadOnly());
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeSpinEditAdapter(Control& c, QWidget* parent) {
  return std::make_unique<SpinEditAdapter>(c, parent);
}

}  // namespace platform::qt
