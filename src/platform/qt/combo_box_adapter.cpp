#include <QComboBox>
#include <QFont>
#include <QIcon>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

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
    // An owner-drawn box: each row in its own face, with its picture, as
    // high as the box says.
    if (cb.ItemLookOf && !editable) {
      const int h = cb.RowHeight();
      int icon = 0;
      for (int i = 0; i < w->count(); ++i) {
        const ComboBox::ItemLook look = cb.ItemLookOf(i);
        QFont face = w->font();
        if (!look.Face.empty()) face.setFamily(ToQ(look.Face));
        if (w->itemData(i, Qt::FontRole).value<QFont>() != face) w->setItemData(i, face, Qt::FontRole);
        if (look.Icon) {
          w->setItemIcon(i, QIcon(QPixmap::fromImage(ToQImage(*look.Icon))));
          icon = std::max(icon, look.Icon->Width());
        } else if (!w->itemIcon(i).isNull()) {
          w->setItemIcon(i, QIcon());
        }
        if (h > 0) w->setItemData(i, QSize(0, h), Qt::SizeHintRole);
      }
      if (icon > 0) w->setIconSize(QSize(icon, icon));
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
