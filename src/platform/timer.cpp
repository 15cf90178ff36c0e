#include "platform/timer.h"

#include "platform/application.h"

namespace platform {

Timer::Timer(Component* owner) : Component(owner) {
  Application::RegisterTimer(this);
  Restart();
}

Timer::~Timer() { Application::UnregisterTimer(this); }

void Timer::Restart() {
  due_ = Application::Now() + interval_;
  if (auto* ws = Application::Widgetset()) ws->TimerChanged(*this);
}

void Timer::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Restart();
}

void Timer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms < 0 ? 0 : ms;
  Restart();
}

void Timer::Fire() {
  if (!enabled_ || interval_ <= 0) return;
  due_ = Application::Now() + interval_;
  if (OnTimer) OnTimer(this);
}

}  // namespace platform
