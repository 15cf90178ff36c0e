#include "platform/qt/menu_adapter.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/form.h"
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

// Rebuilds the menu bar when the item tree reports a change.
class MenuBarPeer : public ComponentPeer {
 public:
  MenuBarPeer(QMainWindow& window, MainMenu& menu, Form* form) : window_(&window), menu_(menu), form_(form) {}
  void Sync(Component&) override {
    if (!window_) return;
    QMenuBar* bar = window_->menuBar();
    bar->clear();
    MenuItem* root = menu_.Items();
    for (int i = 0; i < root->Count(); ++i) {
      MenuItem* top = root->Items(i);
      if (!top->Visible()) continue;
      if (top->Count() == 0) {
        QAction* a = bar->addAction(ToQ(top->Caption()));
        a->setEnabled(top->Enabled());
        QObject::connect(a, &QAction::triggered, [top] { top->Click(); });
        continue;
      }
      QMenu* m = bar->addMenu(ToQ(top->Caption()));
      m->setEnabled(top->Enabled());
      Fill(*m, *top);
      if (form_ && form_->WindowMenu() == top) {
        Form* frame = form_;
        QObject::connect(m, &QMenu::aboutToShow, [m, frame] { FillWindowList(*m, *frame); });
      }
    }
  }
 private:
  QPointer<QMainWindow> window_;
  MainMenu& menu_;
  Form* form_;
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
