#pragma once
// Tool bars with tool buttons, and speed buttons. A button with a
// GroupIndex stays down until another of its group (same parent, same
// GroupIndex) goes down; AllowAllUp lets a click raise the last one.
#include <vector>

#include "platform/control.h"

namespace platform {

class ImageList;
class PopupMenu;
class Action;
class ToolButton;

enum class ToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class ToolBar : public Control {
 public:
  explicit ToolBar(Component* owner);
  const char* ClassName() const override { return "TToolBar"; }
  bool IsContainer() const override { return true; }
  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images);
  int ButtonWidth() const { return button_width_; }
  int ButtonHeight() const { return button_height_; }
  void SetButtonSize(int w, int h);
  bool ShowCaptions() const { return show_captions_; }
  void SetShowCaptions(bool v);
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool v) { auto_size_ = v; }
  /// A wrapping bar puts the buttons that do not fit on a row onto the next
  /// row (and, auto-sized, grows to hold the rows) instead of overflowing
  /// them.
  bool Wrapable() const { return wrapable_; }
  void SetWrapable(bool v);
  /// Lays the buttons out left to right in creation order. On a bar that
  /// is too narrow for all of them, the tool buttons from the first one
  /// that does not fit on (beside an overflow button at the right end) are
  /// overflowed: hidden from the bar and reached through the overflow
  /// button's menu; a wrapping bar starts a new row instead.
  void ArrangeButtons();
  /// Re-arranges when the width changes, so a docked bar follows its parent.
  void SetBounds(int left, int top, int width, int height) override;
  /// The width of the overflow button at the bar's right end.
  static constexpr int kOverflowButtonWidth = 16;
  /// The overflowed buttons, left to right; empty when all fit.
  const std::vector<ToolButton*>& OverflowButtons() const { return overflow_; }
  /// Where the overflow button sits (empty when nothing overflows).
  TRect OverflowButtonRect() const;
 protected:
  void ControlsChanged() override { ArrangeButtons(); }
 private:
  std::vector<ToolButton*> overflow_;
  ImageList* images_ = nullptr;
  int button_width_ = 23, button_height_ = 22;
  bool show_captions_ = false, auto_size_ = true, wrapable_ = false;
};

class ToolButton : public Control {
 public:
  explicit ToolButton(Component* owner);
  ~ToolButton() override;
  const char* ClassName() const override { return "TToolButton"; }
  bool Down() const { return down_; }
  /// Pressing a grouped button raises the others of its group.
  void SetDown(bool v);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int g) { group_index_ = g; }
  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool v) { allow_all_up_ = v; }
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool v) { grouped_ = v; }
  ToolButtonStyle Style() const { return style_; }
  void SetStyle(ToolButtonStyle s);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int i);
  /// The images of a speed button that is not on a tool bar.
  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images);
  PopupMenu* DropdownMenu() const { return dropdown_menu_; }
  void SetDropdownMenu(PopupMenu* menu) { dropdown_menu_ = menu; }
  Action* GetAction() const { return action_; }
  void SetAction(Action* a);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  /// Whether the bar had no room for the button (ToolBar::ArrangeButtons).
  bool Overflowed() const { return overflowed_; }
  /// A click: check-style and grouped buttons change Down, then OnClick (or
  /// the action).
  void Click() override;
  /// A click on the drop-down arrow: the drop-down menu pops up below.
  void ArrowClick();
  /// Called after Down or ImageIndex changed (also when a grouped button
  /// raises this one), so that a mirror of the button's state can follow.
  std::function<void(ToolButton&)> OnStateChange;
 protected:
  /// Whether a click toggles Down (check style, or a GroupIndex).
  virtual bool Toggles() const;
 private:
  bool down_ = false;
  int group_index_ = 0;
  friend class ToolBar;
  void SetOverflowed(bool v);
  bool allow_all_up_ = false, grouped_ = false, flat_ = true, overflowed_ = false;
  ToolButtonStyle style_ = ToolButtonStyle::tbsButton;
  int image_index_ = -1;
  ImageList* images_ = nullptr;
  PopupMenu* dropdown_menu_ = nullptr;
  Action* action_ = nullptr;
};

// A free-standing button with the same Down and group rules; a click toggles
// Down only with a GroupIndex.
class SpeedButton : public ToolButton {
 public:
  explicit SpeedButton(Component* owner) : ToolButton(owner) {}
  const char* ClassName() const override { return "TSpeedButton"; }
 protected:
  bool Toggles() const override { return GroupIndex() != 0; }
};

}  // namespace platform
