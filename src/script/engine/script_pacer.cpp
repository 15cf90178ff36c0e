#include "script/engine/script_pacer.h"

#include <chrono>

namespace qz::script {

TRunPacer::TRunPacer(int periodMs) {
  timer_ = std::thread([this, periodMs] {
    const auto period = std::chrono::milliseconds(periodMs);
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_until(lock, next, [this] { return ending_; })) {
      due_.store(true, std::memory_order_relaxed);
      wanted_.store(true, std::memory_order_relaxed);
      next += period;
      // A sleep that overran (a loaded machine) starts a fresh period.
      const auto now = std::chrono::steady_clock::now();
      if (next < now) next = now + period;
    }
  });
}

TRunPacer::~TRunPacer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  timer_.join();
}

}  // namespace qz::script
