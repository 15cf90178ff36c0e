#pragma once
// Main and pop-up menus made of menu items. An item's caption "-" is a
// separator; "&" marks the accelerator ("&&" a literal ampersand).
#include <vector>

#include "platform/component.h"
#include "platform/events.h"
#include "platform/keys.h"

namespace platform {

class Action;
class ImageList;
class Control;

class MenuItem : public Component {
 public:
  explicit MenuItem(Component* owner);
  ~MenuItem() override;
  const char* ClassName() const override { return "TMenuItem"; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  bool IsLine() const { return caption_ == "-"; }
  bool Checked() const { return checked_; }
  /// A radio item checked unchecks the other radio items of its GroupIndex.
  void SetChecked(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  ShortCut GetShortCut() const { return shortcut_; }
  void SetShortCut(ShortCut s);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int i);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& s) { hint_ = s; }
  bool RadioItem() const { return radio_item_; }
  void SetRadioItem(bool v) { radio_item_ = v; }
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int g) { group_index_ = g; }
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool v) { auto_check_ = v; }
  Action* GetAction() const { return action_; }
  void SetAction(Action* a);

  // Sub-items.
  int Count() const { return static_cast<int>(items_.size()); }
  MenuItem* Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }
  MenuItem* Parent() const { return parent_; }
  void Add(MenuItem* item);
  void Insert(int index, MenuItem* item);
  /// Takes the item out (it stays owned by its owner).
  void Remove(MenuItem* item);
  /// Takes item i out and destroys it.
  void Delete(int index);
  int IndexOf(const MenuItem* item) const;
  /// Index among the parent's items, or -1.
  int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
  /// Removes and destroys all sub-items.
  void Clear();

  /// A click: AutoCheck toggles, then OnClick (or the action).
  void Click();
  NotifyEvent OnClick;

  /// For the menu that shows this item (its peer follows the tree).
  void NotifyTree();

 private:
  std::string caption_, hint_;
  bool checked_ = false, enabled_ = true, visible_ = true, radio_item_ = false, auto_check_ = false;
  ShortCut shortcut_ = 0;
  int image_index_ = -1;
  int group_index_ = 0;
  Action* action_ = nullptr;
  MenuItem* parent_ = nullptr;
  std::vector<MenuItem*> items_;
};

class Menu : public Component {
 public:
  explicit Menu(Component* owner);
  /// The root item; its sub-items are the menu's entries.
  MenuItem* Items() const { return root_; }
  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images) { images_ = images; }
  /// The first item, at any depth, with this shortcut that is enabled and
  /// visible, or null.
  MenuItem* FindShortCut(ShortCut s) const;
 private:
  MenuItem* root_;
  ImageList* images_ = nullptr;
};

class MainMenu : public Menu {
 public:
  explicit MainMenu(Component* owner) : Menu(owner) {}
  const char* ClassName() const override { return "TMainMenu"; }
};

class PopupMenu : public Menu {
 public:
  explicit PopupMenu(Component* owner) : Menu(owner) {}
  const char* ClassName() const override { return "TPopupMenu"; }
  /// Shows the menu at a screen point: OnPopup, then the widgetset shows it;
  /// headless, the test picks an item with Click().
  void Popup(int x, int y);
  /// The control whose right click showed the menu.
  Control* PopupComponent() const { return popup_component_; }
  void SetPopupComponent(Control* c) { popup_component_ = c; }
  int PopupCount() const { return popup_count_; }
  TPoint LastPopupPoint() const { return last_point_; }
  NotifyEvent OnPopup;
  /// Set by the widgetset: shows the menu at a screen point.
  std::function<void(PopupMenu&, int, int)> popup_hook;
 private:
  Control* popup_component_ = nullptr;
  int popup_count_ = 0;
  TPoint last_point_;
};

}  // namespace platform
