#include "platform/scroll_box.h"

#include <algorithm>

namespace platform {

int ScrollBox::HorzMax() const { return std::max(0, horz_range_ - ClientWidth()); }
int ScrollBox::VertMax() const { return std::max(0, vert_range_ - ClientHeight()); }

void ScrollBox::SetRanges(int horz, int vert) {
  horz = std::max(0, horz);
  vert = std::max(0, vert);
  if (horz == horz_range_ && vert == vert_range_) return;
  horz_range_ = horz;
  vert_range_ = vert;
  ScrollTo(horz_pos_, vert_pos_);
  Changed();
}

void ScrollBox::ScrollTo(int horz, int vert) {
  horz = std::clamp(horz, 0, HorzMax());
  vert = std::clamp(vert, 0, VertMax());
  const int dx = horz_pos_ - horz, dy = vert_pos_ - vert;
  if (dx == 0 && dy == 0) return;
  horz_pos_ = horz;
  vert_pos_ = vert;
  for (int i = 0; i < ControlCount(); ++i) {
    Control* c = Controls(i);
    c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
  }
  Changed();
}

bool ScrollBox::MouseWheel(ShiftState shift, int wheel_delta, TPoint mouse_pos) {
  if (Control::MouseWheel(shift, wheel_delta, mouse_pos)) return true;
  if (VertMax() == 0) return false;
  ScrollTo(horz_pos_, vert_pos_ - wheel_delta * kWheelStep / 120);
  return true;
}

void ScrollBox::SetBounds(int left, int top, int width, int height) {
  Control::SetBounds(left, top, width, height);
  ScrollTo(horz_pos_, vert_pos_);
}

}  // namespace platform
