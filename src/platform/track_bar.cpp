#include "platform/track_bar.h"

#include <algorithm>

namespace platform {

void TrackBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  SyncPeer();
  SetPosition(position_);
}

void TrackBar::SetFrequency(int f) {
  frequency_ = std::max(1, f);
  SyncPeer();
}

void TrackBar::SetPosition(int v) {
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  SyncPeer();
  if (OnChange) OnChange(this);
}

void ProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  position_ = std::clamp(position_, min_, max_);
  SyncPeer();
}

void ProgressBar::SetPosition(int v) {
  position_ = std::clamp(v, min_, max_);
  SyncPeer();
}

}  // namespace platform
