#include <QListWidget>

#include "platform/list_controls.h"
#include "platform/qt/adapter.h"

namespace platform::qt {
namespace {

class ListBoxAdapter : public ControlAdapter {
 public:
  ListBoxAdapter(Control& c, QWidget* parent) : ControlAdapter(c, new QListWidget(parent)) {
    auto* w = static_cast<QListWidget*>(Widget());
    auto& lb = static_cast<ListBox&>(c);
    QObject::connect(w, &QListWidget::itemClicked, [&lb, w](QListWidgetItem* item) { lb.ClickItem(w->row(item)); });
    QObject::connect(w, &QListWidget::itemDoubleClicked, [&lb](QListWidgetItem*) { lb.DblClick(); });
    RouteInput(w, false, false);
  }
  void SyncKind() override {
    auto& lb = static_cast<ListBox&>(GetControl());
    auto* w = static_cast<QListWidget*>(Widget());
    bool same = w->count() == lb.Items().Count();
    for (int i = 0; same && i < w->count(); ++i) same = w->item(i)->text() == ToQ(lb.Items()[i]);
    if (!same) {
      w->clear();
      for (const auto& s : lb.Items().Items()) w->addItem(ToQ(s));
    }
    w->setCurrentRow(lb.ItemIndex());
  }
};

}  // namespace

std::unique_ptr<ControlAdapter> MakeListBoxAdapter(Control& c, QWidget* parent) {
  return std::make_unique<ListBoxAdapter>(c, parent);
}

}  // namespace platform::qt
