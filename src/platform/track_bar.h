#pragma once
// A track bar (a thumb moved along a scale of whole positions) and a
// progress bar.
#include "platform/control.h"

namespace platform {

class TrackBar : public Control {
 public:
  explicit TrackBar(Component* owner) : Control(owner) { SetTabStop(true); }
  const char* ClassName() const override { return "TTrackBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  /// Distance between two tick marks.
  int Frequency() const { return frequency_; }
  /// The range; the position is kept inside it (OnChange fires when it moves).
  void SetRange(int min, int max);
  void SetFrequency(int f);
  /// Moves the thumb, kept inside the range; OnChange fires when it moved.
  void SetPosition(int v);
  NotifyEvent OnChange;
 private:
  int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1;
};

class ProgressBar : public Control {
 public:
  explicit ProgressBar(Component* owner) : Control(owner) {}
  const char* ClassName() const override { return "TProgressBar"; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetRange(int min, int max);
  void SetPosition(int v);
 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

}  // namespace platform
