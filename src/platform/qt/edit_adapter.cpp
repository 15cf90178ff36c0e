#include <QLineEdit>

#include "platform/qt/adapter.h"
#include "platform/std_controls.h"

namespace platform::qt {
namespace {

class EditAdapter : public ControlAdapter {
 public:
  EditAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QLineEdit(parent)) {
    auto* w = static_cast<QLineEdit*>(Widget());
    auto& e = static_cast<Edit&>(c);
    QObject::connect(w, &QLineEdit::textEdited, [&e, w](const QString& s) {
      std::string t = FromQ(s);
      if (e.MaxLength() > 0 && static_cast<int>(t.size()) > e.MaxLength()) {
        // The byte limit is the component's: refuse what does not fit.
        e.SetText(e.Text());
        w->setText(ToQ(e.Text()));
        return;
      }
      e.SetModified(true);
      e.SetText(t);
    });
    RouteInput(w, false, true);
  }
  bool NativeEditing() const override { return true; }
  void SyncKind() override {
    auto& e = static_cast<Edit&>(GetControl());
    auto* w = static_cast<QLineEdit*>(Widget());
    QString t = ToQ(e.Text());
    if (w->text() != t) w->setText(t);
    w->setReadOnly(e.ReadOnly());
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeEditAdapter(Control& c, QWidget* parent) {
  return std::make_unique<EditAdapter>(c, parent);
}

}  // namespace platform::qt
