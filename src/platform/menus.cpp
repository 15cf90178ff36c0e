#include "platform/menus.h"

#include <algorithm>

#include "platform/actions.h"
#include "platform/application.h"

namespace platform {

MenuItem::MenuItem(Component* owner) : Component(owner) {}

MenuItem::~MenuItem() {
  if (action_) action_->RemoveClient(this);
  for (MenuItem* i : items_) i->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
}

void MenuItem::NotifyTree() {
  for (MenuItem* i = this; i; i = i->parent_) i->Changed();
}

void MenuItem::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  NotifyTree();
}

void MenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  if (v && radio_item_ && parent_)
    for (MenuItem* o : parent_->items_)
      if (o != this && o->radio_item_ && o->group_index_ == group_index_) o->checked_ = false;
  NotifyTree();
}

void MenuItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  NotifyTree();
}

void MenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  NotifyTree();
}

void MenuItem::SetShortCut(ShortCut s) {
  if (s == shortcut_) return;
  shortcut_ = s;
  NotifyTree();
}

void MenuItem::SetImageIndex(int i) {
  if (i == image_index_) return;
  image_index_ = i;
  NotifyTree();
}

void MenuItem::SetAction(Action* a) {
  if (a == action_) return;
  if (action_) action_->RemoveClient(this);
  action_ = a;
  if (action_) action_->AddClient(this);
}

void MenuItem::Add(MenuItem* item) { Insert(Count(), item); }

void MenuItem::Insert(int index, MenuItem* item) {
  if (!item || item == this) return;
  if (item->parent_) item->parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  NotifyTree();
}

void MenuItem::Remove(MenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  NotifyTree();
}

void MenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  MenuItem* item = items_[static_cast<std::size_t>(index)];
  Remove(item);
  delete item;
}

int MenuItem::IndexOf(const MenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void MenuItem::Clear() {
  while (Count() > 0) Delete(Count() - 1);
}

void MenuItem::Click() {
  if (!enabled_) return;
  if (auto_check_) SetChecked(!checked_);
  if (action_) {
    action_->Execute(this);
    return;
  }
  if (OnClick) OnClick(this);
}

Menu::Menu(Component* owner) : Component(owner), root_(new MenuItem(this)) {}

namespace {
MenuItem* FindIn(MenuItem* item, ShortCut s) {
  for (int i = 0; i < item->Count(); ++i) {
    MenuItem* c = item->Items(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (c->GetShortCut() == s) return c;
    if (MenuItem* f = FindIn(c, s)) return f;
  }
  return nullptr;
}
}  // namespace

MenuItem* Menu::FindShortCut(ShortCut s) const { return s ? FindIn(root_, s) : nullptr; }

void PopupMenu::Popup(int x, int y) {
  ++popup_count_;
  last_point_ = {x, y};
  if (OnPopup) OnPopup(this);
  if (popup_hook) popup_hook(*this, x, y);
  else if (auto* ws = Application::Widgetset()) ws->ShowPopup(*this, x, y);
}

}  // namespace platform
