#include "platform/tool_bar.h"

#include <algorithm>

#include "platform/actions.h"
#include "platform/menus.h"

namespace platform {

ToolBar::ToolBar(Component* owner) : Control(owner) {
  SetAlign(Align::alTop);
  SetHeight(26);
}

void ToolBar::SetImages(ImageList* images) {
  images_ = images;
  SyncPeer();
}

void ToolBar::SetButtonSize(int w, int h) {
  button_width_ = w;
  button_height_ = h;
  ArrangeButtons();
  SyncPeer();
}

void ToolBar::SetShowCaptions(bool v) {
  if (v == show_captions_) return;
  show_captions_ = v;
  SyncPeer();
}

void ToolBar::SetWrapable(bool v) {
  if (v == wrapable_) return;
  wrapable_ = v;
  ArrangeButtons();
}

void ToolBar::ArrangeButtons() {
  int x = 0, y = 0;
  for (Control* c : Children()) {
    if (!c->Visible()) continue;
    auto* b = dynamic_cast<ToolButton*>(c);
    bool sep = b && (b->Style() == ToolButtonStyle::tbsSeparator || b->Style() == ToolButtonStyle::tbsDivider);
    int w = sep ? 8 : (c->Width() > 0 && !b ? c->Width() : button_width_);
    if (b && !sep && b->Style() == ToolButtonStyle::tbsDropDown) w += 12;
    if (b && !sep && c->Width() > w) w = c->Width();
    if (wrapable_ && Width() > 0 && x > 0 && x + w > Width()) {
      x = 0;
      y += button_height_;
    }
    c->SetBounds(x, y, w, button_height_);
    x += w;
  }
  if (wrapable_ && auto_size_ && Width() > 0 && Height() != y + button_height_)
    Control::SetBounds(Left(), Top(), Width(), y + button_height_);
  // What does not fit goes behind the overflow button; a bar never sized
  // (width 0) keeps everything, a wrapping one has a row for it.
  std::vector<ToolButton*> overflow;
  const bool tight = !wrapable_ && Width() > 0 && x > Width();
  const int room = Width() - kOverflowButtonWidth;
  bool out = false;
  for (Control* c : Children()) {
    auto* b = dynamic_cast<ToolButton*>(c);
    if (!b) continue;
    if (tight && b->Visible() && b->Left() + b->Width() > room) out = true;
    const bool hidden = out && b->Visible();
    if (hidden) overflow.push_back(b);
    b->SetOverflowed(hidden);
  }
  if (overflow != overflow_) {
    overflow_ = std::move(overflow);
    SyncPeer();
  }
}

void ToolBar::SetBounds(int left, int top, int width, int height) {
  const int old = Width();
  Control::SetBounds(left, top, width, height);
  if (Width() != old) ArrangeButtons();
}

TRect ToolBar::OverflowButtonRect() const {
  if (overflow_.empty()) return {};
  const int left = std::max(0, Width() - kOverflowButtonWidth);
  return {left, 0, Width(), button_height_};
}

ToolButton::ToolButton(Component* owner) : Control(owner) {}

ToolButton::~ToolButton() {
  if (action_) action_->RemoveClient(this);
}

void ToolButton::SetDown(bool v) {
  if (v == down_) return;
  down_ = v;
  if (v && group_index_ != 0 && Parent()) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* b = dynamic_cast<ToolButton*>(Parent()->Controls(i));
      if (b && b != this && b->group_index_ == group_index_ && b->down_) {
        b->down_ = false;
        b->SyncPeer();
        if (b->OnStateChange) b->OnStateChange(*b);
      }
    }
  }
  SyncPeer();
  if (OnStateChange) OnStateChange(*this);
}

void ToolButton::SetOverflowed(bool v) {
  if (v == overflowed_) return;
  overflowed_ = v;
  SyncPeer();
}

void ToolButton::SetStyle(ToolButtonStyle s) {
  if (s == style_) return;
  style_ = s;
  if (auto* bar = dynamic_cast<ToolBar*>(Parent())) bar->ArrangeButtons();
  SyncPeer();
}

void ToolButton::SetImageIndex(int i) {
  if (i == image_index_) return;
  image_index_ = i;
  SyncPeer();
  if (OnStateChange) OnStateChange(*this);
}

void ToolButton::SetImages(ImageList* images) {
  images_ = images;
  SyncPeer();
}

void ToolButton::SetAction(Action* a) {
  if (a == action_) return;
  if (action_) action_->RemoveClient(this);
  action_ = a;
  if (action_) action_->AddClient(this);
}

void ToolButton::SetFlat(bool v) {
  if (v == flat_) return;
  flat_ = v;
  SyncPeer();
}

bool ToolButton::Toggles() const { return style_ == ToolButtonStyle::tbsCheck || group_index_ != 0; }

void ToolButton::Click() {
  if (!Enabled() || style_ == ToolButtonStyle::tbsSeparator || style_ == ToolButtonStyle::tbsDivider) return;
  if (Toggles()) {
    if (!down_) SetDown(true);
    else if (group_index_ == 0 || allow_all_up_) SetDown(false);
  }
  if (action_) {
    action_->Execute(this);
    return;
  }
  Control::Click();
}

void ToolButton::ArrowClick() {
  if (!Enabled() || !dropdown_menu_) return;
  // Below the button, on the screen.
  const TPoint at = ClientToScreen({0, Height()});
  dropdown_menu_->SetPopupComponent(this);
  dropdown_menu_->Popup(at.x, at.y);
}

}  // namespace platform
