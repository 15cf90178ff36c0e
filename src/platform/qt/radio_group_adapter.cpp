#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <vector>

#include "platform/list_controls.h"
#include "platform/qt/adapter.h"

namespace platform::qt {
namespace {

class RadioGroupAdapter : public ControlAdapter {
 public:
  RadioGroupAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QGroupBox(parent)) {}
  void SyncKind() override {
    auto& g = static_cast<RadioGroup&>(GetControl());
    auto* w = static_cast<QGroupBox*>(Widget());
    w->setTitle(CaptionToQ(g.Caption()));
    while (static_cast<int>(buttons_.size()) > g.Items().Count()) {
      delete buttons_.back();
      buttons_.pop_back();
    }
    while (static_cast<int>(buttons_.size()) < g.Items().Count()) {
      auto* b = new QRadioButton(w);
      b->setAutoExclusive(false);
      int index = static_cast<int>(buttons_.size());
      QObject::connect(b, &QRadioButton::clicked, [&g, index] { g.ClickItem(index); });
      buttons_.push_back(b);
      b->show();
    }
    for (int i = 0; i < g.Items().Count(); ++i) {
      QSignalBlocker block(buttons_[i]);
      TRect r = g.ItemRect(i);
      buttons_[i]->setGeometry(r.Left, r.Top, r.Width(), r.Height());
      buttons_[i]->setText(CaptionToQ(g.Items()[i]));
      buttons_[i]->setChecked(i == g.ItemIndex());
    }
  }
 private:
  std::vector<QRadioButton*> buttons_;
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeRadioGroupAdapter(Control& c, QWidget* parent) {
  return std::make_unique<RadioGroupAdapter>(c, parent);
}

}  // namespace platform::qt
