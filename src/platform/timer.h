#pragma once
// Timer: fires OnTimer every Interval milliseconds while enabled. Headless,
// time moves only when a test calls Application::AdvanceTime.
#include <cstdint>

#include "platform/component.h"
#include "platform/events.h"

namespace platform {

class Timer : public Component {
 public:
  explicit Timer(Component* owner);
  ~Timer() override;
  const char* ClassName() const override { return "TTimer"; }
  bool Enabled() const { return enabled_; }
  /// Enabling (re)starts the interval from now.
  void SetEnabled(bool v);
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  /// Fires OnTimer (the widgetset and the headless clock call this).
  void Fire();
  NotifyEvent OnTimer;
  /// When the timer falls due next on the headless clock.
  std::int64_t Due() const { return due_; }
 private:
  void Restart();
  bool enabled_ = true;
  int interval_ = 1000;
  std::int64_t due_ = 0;
};

}  // namespace platform
