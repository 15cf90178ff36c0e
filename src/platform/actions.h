#pragma once
// Actions and action lists. An action has a caption, hint, shortcut,
// enabled and checked state, OnExecute and OnUpdate; buttons, tool buttons
// and menu items linked to it follow its state and run it when clicked.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/keys.h"

namespace platform {

class ActionList;

class Action : public Component {
 public:
  explicit Action(Component* owner);
  ~Action() override;
  const char* ClassName() const override { return "TAction"; }

  ActionList* GetActionList() const { return list_; }
  void SetActionList(ActionList* list);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& s);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int i);
  ShortCut GetShortCut() const { return shortcut_; }
  /// Linked menu items show the key.
  void SetShortCut(ShortCut s);
  /// Further shortcuts that run the action.
  std::vector<ShortCut> SecondaryShortCuts;
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool v) { auto_check_ = v; }

  /// Runs OnUpdate (when set) so the action can set its enabled state.
  void Update();
  /// When enabled: AutoCheck toggles, OnExecute runs with the action (or the
  /// given client) as sender. Returns whether it ran.
  bool Execute(Component* sender = nullptr);

  NotifyEvent OnExecute, OnUpdate;

  // Linked clients, kept in step by the action.
  void AddClient(Component* client);
  void RemoveClient(Component* client);

 private:
  friend class ActionList;
  void ClientsChanged();
  ActionList* list_ = nullptr;
  std::string caption_, hint_;
  bool enabled_ = true, checked_ = false, visible_ = true, auto_check_ = false;
  int image_index_ = -1;
  ShortCut shortcut_ = 0;
  std::vector<Component*> clients_;
};

class ActionList : public Component {
 public:
  explicit ActionList(Component* owner) : Component(owner) {}
  ~ActionList() override;
  const char* ClassName() const override { return "TActionList"; }
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  Action* Actions(int i) const { return actions_.at(static_cast<std::size_t>(i)); }
  /// The action whose shortcut (or secondary shortcut) this is; its OnUpdate
  /// runs first, and it answers only when then enabled. Null otherwise.
  Action* FindShortCut(ShortCut s);
  /// Runs OnUpdate of every action (the idle update).
  void UpdateActions();
 private:
  friend class Action;
  std::vector<Action*> actions_;
};

/// Runs the idle update of every action list owned by `owner` (recursively).
void UpdateActionsOf(Component& owner);

}  // namespace platform
