#include <QLabel>

#include "platform/qt/adapter.h"
#include "platform/std_controls.h"

namespace platform::qt {
namespace {

class LabelAdapter : public ControlAdapter {
 public:
  LabelAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QLabel(parent)) {
    RouteInput(Widget(), true, false);
  }
  void SyncKind() override {
    auto& l = static_cast<Label&>(GetControl());
    auto* w = static_cast<QLabel*>(Widget());
    QString text = ToQ(l.Caption());
    text.replace("&&", QString(QChar(0xE000)));
    text.remove('&');
    text.replace(QChar(0xE000), "&");
    w->setText(text);
    w->setWordWrap(l.WordWrap());
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeLabelAdapter(Control& c, QWidget* parent) {
  return std::make_unique<LabelAdapter>(c, parent);
}

}  // namespace platform::qt
