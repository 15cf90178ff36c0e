#include "platform/actions.h"

#include <algorithm>

#include "platform/menus.h"
#include "platform/std_controls.h"
#include "platform/tool_bar.h"

namespace platform {

Action::Action(Component* owner) : Component(owner) {
  if (auto* list = dynamic_cast<ActionList*>(owner)) SetActionList(list);
}

Action::~Action() {
  SetActionList(nullptr);
  for (Component* c : std::vector<Component*>(clients_)) {
    if (auto* b = dynamic_cast<Button*>(c)) b->SetAction(nullptr);
    else if (auto* t = dynamic_cast<ToolButton*>(c)) t->SetAction(nullptr);
    else if (auto* m = dynamic_cast<MenuItem*>(c)) m->SetAction(nullptr);
  }
}

void Action::SetActionList(ActionList* list) {
  if (list == list_) return;
  if (list_) {
    auto& v = list_->actions_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  list_ = list;
  if (list_) list_->actions_.push_back(this);
}

void Action::SetCaption(const std::string& s) {
  if (s == caption_) return;
  caption_ = s;
  ClientsChanged();
}

void Action::SetHint(const std::string& s) {
  if (s == hint_) return;
  hint_ = s;
  ClientsChanged();
}

void Action::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  ClientsChanged();
}

void Action::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  ClientsChanged();
}

void Action::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  ClientsChanged();
}

void Action::SetImageIndex(int i) {
  if (i == image_index_) return;
  image_index_ = i;
  ClientsChanged();
}

void Action::SetShortCut(ShortCut s) {
  if (s == shortcut_) return;
  shortcut_ = s;
  ClientsChanged();
}

void Action::Update() {
  if (OnUpdate) OnUpdate(this);
}

bool Action::Execute(Component* sender) {
  Update();
  if (!enabled_) return false;
  if (auto_check_) SetChecked(!checked_);
  if (OnExecute) OnExecute(sender ? sender : this);
  return true;
}

void Action::AddClient(Component* client) {
  if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
  ClientsChanged();
}

void Action::RemoveClient(Component* client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

void Action::ClientsChanged() {
  for (Component* c : clients_) {
    if (auto* b = dynamic_cast<Button*>(c)) {
      if (!caption_.empty()) b->SetCaption(caption_);
      if (!hint_.empty()) b->SetHint(hint_);
      b->SetEnabled(enabled_);
      b->SetVisible(visible_);
    } else if (auto* t = dynamic_cast<ToolButton*>(c)) {
      if (!hint_.empty()) t->SetHint(hint_);
      t->SetEnabled(enabled_);
      t->SetVisible(visible_);
      if (image_index_ >= 0) t->SetImageIndex(image_index_);
      if (auto_check_) t->SetDown(checked_);
    } else if (auto* m = dynamic_cast<MenuItem*>(c)) {
      if (!caption_.empty()) m->SetCaption(caption_);
      m->SetHint(hint_);
      m->SetEnabled(enabled_);
      m->SetChecked(checked_);
      m->SetVisible(visible_);
      if (shortcut_) m->SetShortCut(shortcut_);
      if (image_index_ >= 0) m->SetImageIndex(image_index_);
    }
  }
}

ActionList::~ActionList() {
  for (Action* a : actions_) a->list_ = nullptr;
}

Action* ActionList::FindShortCut(ShortCut s) {
  if (!s) return nullptr;
  for (Action* a : actions_) {
    bool match = a->GetShortCut() == s ||
                 std::find(a->SecondaryShortCuts.begin(), a->SecondaryShortCuts.end(), s) != a->SecondaryShortCuts.end();
    if (!match) continue;
    a->Update();
    if (a->Enabled() && a->Visible()) return a;
  }
  return nullptr;
}

void ActionList::UpdateActions() {
  for (Action* a : actions_) a->Update();
}

void UpdateActionsOf(Component& owner) {
  for (int i = 0; i < owner.ComponentCount(); ++i) {
    Component* c = owner.Components(i);
    if (auto* list = dynamic_cast<ActionList*>(c)) list->UpdateActions();
    UpdateActionsOf(*c);
  }
}

}  // namespace platform
