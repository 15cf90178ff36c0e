#pragma once
// Controls that choose from items: combo box, list box and radio group.
#include <functional>
#include <string>

#include "platform/control.h"
#include "platform/string_list.h"

namespace platform {

class Bitmap;
class ImageList;

enum class ComboStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A drop-down list, editable (csDropDown) or not (csDropDownList). Choosing
// an item sets ItemIndex and Text and fires OnChange then OnSelect.
class ComboBox : public Control {
 public:
  explicit ComboBox(Component* owner);
  const char* ClassName() const override { return "TComboBox"; }
  StringList& Items() { return items_; }
  const StringList& Items() const { return items_; }
  int ItemIndex() const { return item_index_; }
  /// Selects an item (-1: none) without firing OnChange, as the class
  /// library's property does; Text follows.
  void SetItemIndex(int i);
  ComboStyle Style() const { return style_; }
  void SetStyle(ComboStyle s);
  int DropDownCount() const { return drop_down_count_; }
  void SetDropDownCount(int n);
  /// Images drawn before the items (item k shows image k), or null.
  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images);
  /// The user picks item i: ItemIndex, Text, OnChange, OnSelect.
  void Select(int i);
  /// The user types a text (editable styles): Text, ItemIndex of the equal
  /// item or -1, OnChange.
  void TypeText(const std::string& s);
  NotifyEvent OnSelect, OnDropDown, OnCloseUp;
  /// How a row of the list is drawn when the box draws its own rows: the
  /// face of its text ("": the box's font) and the picture before it.
  struct ItemLook {
    std::string Face;
    const Bitmap* Icon = nullptr;
  };
  /// Set by an owner-drawn box: the look of item i.
  std::function<ItemLook(int)> ItemLookOf;
  /// Height of a row of the list (0: the widgetset's own).
  int RowHeight() const { return row_height_; }
  void SetRowHeight(int h);
 private:
  void ItemsChanged();
  StringList items_;
  int item_index_ = -1;
  ComboStyle style_ = ComboStyle::csDropDown;
  int drop_down_count_ = 8;
  ImageList* images_ = nullptr;
  int row_height_ = 0;
};

// A list of items; a click on an item selects it and fires OnClick.
class ListBox : public Control {
 public:
  explicit ListBox(Component* owner);
  const char* ClassName() const override { return "TListBox"; }
  StringList& Items() { return items_; }
  const StringList& Items() const { return items_; }
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int i);
  int TopIndex() const { return top_index_; }
  void SetTopIndex(int i);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int h);
  /// The index of the item at client point (x, y), or -1.
  int ItemAtPos(TPoint p) const;
  /// The user clicks item i: ItemIndex, OnClick.
  void ClickItem(int i);
 private:
  StringList items_;
  int item_index_ = -1;
  int top_index_ = 0;
  int item_height_ = 16;
};

// A framed group of radio buttons laid out in Columns; ItemIndex is the
// checked one. A user's choice fires OnClick (and OnChange).
class RadioGroup : public Control {
 public:
  explicit RadioGroup(Component* owner);
  const char* ClassName() const override { return "TRadioGroup"; }
  bool IsContainer() const override { return true; }
  StringList& Items() { return items_; }
  const StringList& Items() const { return items_; }
  int ItemIndex() const { return item_index_; }
  /// Setting it fires OnClick when it changes, as the class library does.
  void SetItemIndex(int i);
  int Columns() const { return columns_; }
  void SetColumns(int n);
  /// The user clicks item i.
  void ClickItem(int i);
  /// The bounds of item i inside the group (columns filled top to bottom).
  TRect ItemRect(int i) const;
 private:
  StringList items_;
  int item_index_ = -1;
  int columns_ = 1;
};

}  // namespace platform
