#include "platform/component.h"

#include <algorithm>

namespace platform {

Component::Component(Component* owner) : owner_(owner) {
  if (owner_) owner_->owned_.push_back(this);
}

Component::~Component() {
  DestroyComponents();
  peer_.reset();
  if (owner_) {
    auto& v = owner_->owned_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void Component::DestroyComponents() {
  while (!owned_.empty()) {
    Component* last = owned_.back();
    last->owner_ = nullptr;
    owned_.pop_back();
    delete last;
  }
}

void Component::SetTag(std::intptr_t tag) {
  if (tag_ == tag) return;
  tag_ = tag;
  Changed();
}

Component* Component::FindComponent(std::string_view name) const {
  for (Component* c : owned_)
    if (c->name_ == name) return c;
  return nullptr;
}

void Component::SetPeer(std::unique_ptr<ComponentPeer> peer) {
  peer_ = std::move(peer);
  if (peer_) peer_->Sync(*this);
}

}  // namespace platform
