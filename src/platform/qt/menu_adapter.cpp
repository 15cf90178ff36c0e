#include "platform/qt/menu_adapter.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include <utility>
#include <vector>

#include "platform/form.h"
#include "platform/hint_text.h"
#include "platform/keys.h"
#include "platform/menus.h"
#include "platform/qt/adapter.h"

namespace platform::qt {
namespace {

QString ItemText(const MenuItem& item) {
  QString text = ToQ(item.Caption());
  // Shortcuts are the layer's (the form's key handling); show them only.
  if (item.GetShortCut()) text += "\t" + QString::fromStdString(ShortCutToText(item.GetShortCut()));
  return text;
}

void Fill(QMenu& menu, MenuItem& parent) {
  for (int i = 0; i < parent.Count(); ++i) {
    MenuItem* item = parent.Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(ToQ(item->Caption()));
      sub->setEnabled(item->Enabled());
      Fill(*sub, *item);
      continue;
    }
    QAction* a = menu.addAction(ItemText(*item));
    a->setEnabled(item->Enabled());
    a->setCheckable(item->Checked() || item->AutoCheck() || item->RadioItem());
    a->setChecked(item->Checked());
    QObject::connect(a, &QAction::triggered, [item] { item->Click(); });
  }
}

// The open MDI children at the end of the Window menu, numbered as a
// keyboard user picks them ("&1 name").
void FillWindowList(QMenu& menu, Form& frame) {
  for (QAction* a : menu.actions())
    if (a->property("qz_window_list").toBool()) {
      menu.removeAction(a);
      a->deleteLater();
    }
  bool first = true;
  int n = 0;
  for (int i = 0; i < frame.MDIChildCount(); ++i) {
    Form* child = frame.MDIChildren(i);
    if (!child->Visible()) continue;
    if (first) {
      QAction* sep = menu.addSeparator();
      sep->setProperty("qz_window_list", true);
      first = false;
    }
    ++n;
    const QString number = n < 10 ? "&" + QString::number(n) : QString::number(n);
    QAction* a = menu.addAction(number + " " + ToQ(child->Caption()));
    a->setProperty("qz_window_list", true);
    a->setCheckable(true);
    a->setChecked(child == frame.ActiveMDIChild());
    Form* frame_ptr = &frame;
    QObject::connect(a, &QAction::triggered, [frame_ptr, child] {
      // The child may have closed since the menu opened.
      for (int j = 0; j < frame_ptr->MDIChildCount(); ++j) {
        if (frame_ptr->MDIChildren(j) != child) continue;
        if (child->GetWindowState() == WindowState::wsMinimized) child->SetWindowState(WindowState::wsNormal);
        child->Activate();
        return;
      }
    });
  }
}

// Keeps the menu bar in step with the item tree. A change of captions,
// enabled or checked states (the common case: an action's state reaching its
// item) is made in place on the Qt menus built before; only a change of the
// tree's shape (items shown or hidden, added or removed) builds them anew,
// and then the menus it replaces are given back.
class MenuBarPeer : public ComponentPeer {
 public:
  MenuBarPeer(QMainWindow& window, MainMenu& menu, Form* form) : window_(&window), menu_(menu), form_(form) {}
  ~MenuBarPeer() override { Retire(); }

  void Sync(Component&) override {
    if (!window_) return;
    std::vector<MenuItem*> shape;
    Shape(*menu_.Items(), shape);
    if (shape == shape_ && built_) {
      Update();
      return;
    }
    Rebuild();
    shape_ = std::move(shape);
  }

 private:
  // The visible items in menu order, a null after each submenu's items.
  static void Shape(MenuItem& parent, std::vector<MenuItem*>& out) {
    for (int i = 0; i < parent.Count(); ++i) {
      MenuItem* item = parent.Items(i);
      if (!item->Visible()) continue;
      out.push_back(item);
      if (item->Count() > 0 && !item->IsLine()) {
        Shape(*item, out);
        out.push_back(nullptr);
      }
    }
  }

  void Update() {
    for (auto& [item, action] : actions_) {
      if (!action) continue;
      const QString text = item->Count() > 0 ? ToQ(item->Caption()) : ItemText(*item);
      if (action->text() != text) action->setText(text);
      if (action->isEnabled() != item->Enabled()) action->setEnabled(item->Enabled());
      if (item->Count() == 0) {
        const bool checkable = item->Checked() || item->AutoCheck() || item->RadioItem();
        if (action->isCheckable() != checkable) action->setCheckable(checkable);
        if (action->isChecked() != item->Checked()) action->setChecked(item->Checked());
      }
    }
  }

  // Builds one menu's items, remembering which Qt action shows which item.
  void FillTracked(QMenu& menu, MenuItem& parent) {
    for (int i = 0; i < parent.Count(); ++i) {
      MenuItem* item = parent.Items(i);
      if (!item->Visible()) continue;
      if (item->IsLine()) {
        menu.addSeparator();
        continue;
      }
      if (item->Count() > 0) {
        QMenu* sub = menu.addMenu(ToQ(item->Caption()));
        sub->setEnabled(item->Enabled());
        actions_.emplace_back(item, sub->menuAction());
        FillTracked(*sub, *item);
        continue;
      }
      QAction* a = menu.addAction(ItemText(*item));
      a->setEnabled(item->Enabled());
      a->setCheckable(item->Checked() || item->AutoCheck() || item->RadioItem());
      a->setChecked(item->Checked());
      QObject::connect(a, &QAction::triggered, [item] { item->Click(); });
      // The item under the pointer gives the hint, as a control does.
      QObject::connect(a, &QAction::hovered, [item] { SetApplicationHint(GetLongHint(item->Hint())); });
      actions_.emplace_back(item, a);
    }
  }

  void Rebuild() {
    QMenuBar* bar = window_->menuBar();
    Retire();
    bar->clear();
    actions_.clear();
    MenuItem* root = menu_.Items();
    for (int i = 0; i < root->Count(); ++i) {
      MenuItem* top = root->Items(i);
      if (!top->Visible()) continue;
      if (top->Count() == 0) {
        QAction* a = bar->addAction(ToQ(top->Caption()));
        a->setEnabled(top->Enabled());
        QObject::connect(a, &QAction::triggered, [top] { top->Click(); });
        actions_.emplace_back(top, a);
        continue;
      }
      QMenu* m = bar->addMenu(ToQ(top->Caption()));
      m->setEnabled(top->Enabled());
      // An open menu holds the pointer: the hint of the control it was
      // over before goes (the control gets no leave event meanwhile).
      QObject::connect(m, &QMenu::aboutToShow, [] { SetApplicationHint(std::string()); });
      QObject::connect(m, &QMenu::aboutToHide, [] { SetApplicationHint(std::string()); });
      menus_.emplace_back(m);
      actions_.emplace_back(top, m->menuAction());
      FillTracked(*m, *top);
      if (form_ && form_->WindowMenu() == top) {
        Form* frame = form_;
        QObject::connect(m, &QMenu::aboutToShow, [m, frame] { FillWindowList(*m, *frame); });
      }
    }
    built_ = true;
  }

  // The menus a rebuild replaces (with their submenus and actions) go once
  // control is back in the event loop: one of them may be the menu whose
  // action is running now.
  void Retire() {
    for (QPointer<QMenu>& m : menus_)
      if (m) m->deleteLater();
    menus_.clear();
  }

  QPointer<QMainWindow> window_;
  MainMenu& menu_;
  Form* form_;
  bool built_ = false;
  std::vector<MenuItem*> shape_;
  std::vector<std::pair<MenuItem*, QPointer<QAction>>> actions_;
  std::vector<QPointer<QMenu>> menus_;
};

}  // namespace

void SyncMenuBar(QMainWindow& window, MainMenu* menu, Form* form) {
  if (!menu) {
    if (window.menuWidget()) window.menuBar()->clear();
    return;
  }
  if (!dynamic_cast<MenuBarPeer*>(menu->Items()->Peer()))
    menu->Items()->SetPeer(std::make_unique<MenuBarPeer>(window, *menu, form));
}

void ShowPopupMenu(PopupMenu& menu, int x, int y) {
  QMenu m;
  Fill(m, *menu.Items());
  m.exec(QPoint(x, y));
}

}  // namespace platform::qt
