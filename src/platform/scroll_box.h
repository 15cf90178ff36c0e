#pragma once
// A container that scrolls what it holds: its scroll ranges are the size
// of the content, its positions how far the content is scrolled; the
// children move by the scrolled amount (as the class library's scroll box
// moves its controls). The wheel scrolls it up and down.
#include "platform/control.h"

namespace platform {

class ScrollBox : public Control {
 public:
  /// Pixels one wheel notch (120) scrolls.
  static constexpr int kWheelStep = 48;
  explicit ScrollBox(Component* owner) : Control(owner) {}
  const char* ClassName() const override { return "TScrollBox"; }
  bool IsContainer() const override { return true; }

  /// The content's size in pixels: the box scrolls where it is larger
  /// than the box.
  int HorzRange() const { return horz_range_; }
  int VertRange() const { return vert_range_; }
  void SetRanges(int horz, int vert);
  /// How far the content is scrolled, 0 to the range less the box's size.
  int HorzPosition() const { return horz_pos_; }
  int VertPosition() const { return vert_pos_; }
  /// Scrolls to the positions (kept in their bounds), moving the children.
  void ScrollTo(int horz, int vert);
  /// The largest positions the ranges allow at the box's size.
  int HorzMax() const;
  int VertMax() const;

  /// The wheel scrolls the box (a handler of OnMouseWheel goes first).
  bool MouseWheel(ShiftState shift, int wheel_delta, TPoint mouse_pos) override;
  /// A new size keeps the positions in their bounds.
  void SetBounds(int left, int top, int width, int height) override;

 private:
  int horz_range_ = 0, vert_range_ = 0, horz_pos_ = 0, vert_pos_ = 0;
};

}  // namespace platform
