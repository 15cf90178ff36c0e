#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "platform/bitmap.h"
#include "platform/input_method.h"
#include "platform/list_controls.h"
#include "platform/qt/adapter.h"
#include "platform/qt/bitmap_image.h"

namespace platform::qt {
namespace {

class ComboBoxAdapter : public ControlAdapter {
 public:
  ComboBoxAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QComboBox(parent)) {
    auto* w = static_cast<QComboBox*>(Widget());
    auto& cb = static_cast<ComboBox&>(c);
    QObject::connect(w, &QComboBox::activated, [&cb](int i) { cb.Select(i); });
    QObject::connect(w, &QComboBox::editTextChanged, [this, &cb](const QString& s) {
      if (!syncing()) cb.TypeText(FromQ(s));
    });
    RouteInput(w, false, true);
  }
  bool NativeEditing() const override { return true; }
  void SyncKind() override {
    auto& cb = static_cast<ComboBox&>(GetControl());
    auto* w = static_cast<QComboBox*>(Widget());
    bool editable = cb.Style() == ComboStyle::csDropDown || cb.Style() == ComboStyle::csSimple;
    w->setEditable(editable);
    w->setMaxVisibleItems(cb.DropDownCount());
    // No input method: the desktop's IME gets no preedit from this box.
    const bool im = !InputMethodOff(cb);
    QLineEdit* line = w->lineEdit();
    if (w->testAttribute(Qt::WA_InputMethodEnabled) != im ||
        (line && line->testAttribute(Qt::WA_InputMethodEnabled) != im)) {
      w->setAttribute(Qt::WA_InputMethodEnabled, im);
      if (line) line->setAttribute(Qt::WA_InputMethodEnabled, im);
      if (w->hasFocus() || (line && line->hasFocus())) QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
    bool same = w->count() == cb.Items().Count();
    for (int i = 0; same && i < w->count(); ++i) same = w->itemText(i) == ToQ(cb.Items()[i]);
    if (!same) {
      w->clear();
      for (int i = 0; i < cb.Items().Count(); ++i) {
        const Bitmap* img = cb.Images() ? cb.Images()->Get(i) : nullptr;
        if (img) w->addItem(QIcon(QPixmap::fromImage(ToQImage(*img))), ToQ(cb.Items()[i]));
        else w->addItem(ToQ(cb.Items()[i]));
      }
    }
    // Setting the index (even the same one) writes the item's text into the
    // edit, which loses the caret and the edit's undo steps: only a new one.
    if (w->currentIndex() != cb.ItemIndex()) w->setCurrentIndex(cb.ItemIndex());
    if (editable && w->lineEdit() && w->lineEdit()->text() != ToQ(cb.Text())) w->lineEdit()->setText(ToQ(cb.Text()));
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeComboBoxAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ComboBoxAdapter>(c, parent);
}

}  // namespace platform::qt
