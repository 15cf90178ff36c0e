#pragma once
// Component: the base of every control, form, menu item, action and timer.
// A component may own others (its owner destroys them in reverse order of
// creation) and may carry a peer, the widgetset object that mirrors it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Component;

/// What a widgetset attaches to a component; Sync mirrors the component's
/// current state. Peers never change the component except through its own
/// calls (Click, SetText, ...).
class ComponentPeer {
 public:
  virtual ~ComponentPeer() = default;
  virtual void Sync(Component& component) = 0;
};

class Component {
 public:
  /// `owner` (may be null) takes ownership and destroys this component.
  explicit Component(Component* owner = nullptr);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  /// Class name in the class library's style ("TButton", "TPageControl").
  virtual const char* ClassName() const { return "TComponent"; }

  Component* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag);

  int ComponentCount() const { return static_cast<int>(owned_.size()); }
  Component* Components(int index) const { return owned_.at(static_cast<std::size_t>(index)); }
  /// The owned component of that name (exact match), or null.
  Component* FindComponent(std::string_view name) const;

  ComponentPeer* Peer() const { return peer_.get(); }
  /// Attach (or with null detach) the widgetset peer; the component owns it.
  void SetPeer(std::unique_ptr<ComponentPeer> peer);

 protected:
  /// Tell the peer the state changed.
  void Changed() {
    if (peer_) peer_->Sync(*this);
  }
  /// Destroy the owned components now (derived destructors call this so
  /// that children go while their parent is still whole).
  void DestroyComponents();

 private:
  Component* owner_ = nullptr;
  std::vector<Component*> owned_;
  std::string name_;
  std::intptr_t tag_ = 0;
  std::unique_ptr<ComponentPeer> peer_;
};

}  // namespace platform
