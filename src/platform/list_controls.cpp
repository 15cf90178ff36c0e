#include "platform/list_controls.h"

#include <algorithm>

namespace platform {

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  items_.OnChange = [this] { ItemsChanged(); };
}

void ComboBox::ItemsChanged() {
  if (item_index_ >= items_.Count()) item_index_ = -1;
  SyncPeer();
}

void ComboBox::SetItemIndex(int i) {
  if (i < -1 || i >= items_.Count()) i = -1;
  if (i == item_index_ && (i < 0 || Text() == items_[i])) return;
  item_index_ = i;
  if (i >= 0) SetText(items_[i]);
  else if (style_ == ComboStyle::csDropDownList || style_ == ComboStyle::csOwnerDrawFixed) SetText("");
  SyncPeer();
}

void ComboBox::SetStyle(ComboStyle s) {
  if (s == style_) return;
  style_ = s;
  SyncPeer();
}

void ComboBox::SetRowHeight(int h) {
  h = std::max(0, h);
  if (h == row_height_) return;
  row_height_ = h;
  SyncPeer();
}

void ComboBox::SetDropDownCount(int n) {
  if (n == drop_down_count_) return;
  drop_down_count_ = std::max(1, n);
  SyncPeer();
}

void ComboBox::SetImages(ImageList* images) {
  images_ = images;
  SyncPeer();
}

void ComboBox::Select(int i) {
  if (!Enabled() || i < 0 || i >= items_.Count()) return;
  SetItemIndex(i);
  if (OnChange) OnChange(this);
  if (OnSelect) OnSelect(this);
}

void ComboBox::TypeText(const std::string& s) {
  if (!Enabled() || style_ == ComboStyle::csDropDownList || style_ == ComboStyle::csOwnerDrawFixed) return;
  SetText(s);
  item_index_ = items_.IndexOf(s);
  SyncPeer();
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(Component* owner) : Control(owner) {
  SetTabStop(true);
  SetColor(clWindow);
  items_.OnChange = [this] {
    if (item_index_ >= items_.Count()) item_index_ = -1;
    SyncPeer();
  };
}

void ListBox::SetItemIndex(int i) {
  if (i < -1 || i >= items_.Count()) i = -1;
  if (i == item_index_) return;
  item_index_ = i;
  SyncPeer();
}

void ListBox::SetTopIndex(int i) {
  i = std::clamp(i, 0, std::max(0, items_.Count() - 1));
  if (i == top_index_) return;
  top_index_ = i;
  SyncPeer();
}

void ListBox::SetItemHeight(int h) {
  if (h <= 0 || h == item_height_) return;
  item_height_ = h;
  SyncPeer();
}

int ListBox::ItemAtPos(TPoint p) const {
  if (p.x < 0 || p.y < 0 || p.x >= Width()) return -1;
  int i = top_index_ + p.y / item_height_;
  return i < items_.Count() ? i : -1;
}

void ListBox::ClickItem(int i) {
  if (!Enabled() || i < 0 || i >= items_.Count()) return;
  SetItemIndex(i);
  Click();
}

// ---------------------------------------------------------------- RadioGroup

RadioGroup::RadioGroup(Component* owner) : Control(owner) {
  SetTabStop(true);
  items_.OnChange = [this] {
    if (item_index_ >= items_.Count()) item_index_ = -1;
    SyncPeer();
  };
}

void RadioGroup::SetItemIndex(int i) {
  if (i < -1 || i >= items_.Count()) i = -1;
  if (i == item_index_) return;
  item_index_ = i;
  SyncPeer();
  if (OnChange) OnChange(this);
  Control::Click();
}

void RadioGroup::SetColumns(int n) {
  n = std::clamp(n, 1, 16);
  if (n == columns_) return;
  columns_ = n;
  SyncPeer();
}

void RadioGroup::ClickItem(int i) {
  if (Enabled()) SetItemIndex(i);
}

TRect RadioGroup::ItemRect(int i) const {
  int n = items_.Count();
  if (i < 0 || i >= n) return {};
  int rows = (n + columns_ - 1) / columns_;
  int w = std::max(1, (Width() - 16) / columns_);
  int h = std::max(1, (Height() - 20) / std::max(1, rows));
  int col = i / rows, row = i % rows;
  int x = 8 + col * w, y = 16 + row * h;
  return {x, y, x + w, y + h};
}

}  // namespace platform
