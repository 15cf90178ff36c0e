#pragma once
// A flag raised by a timer: a host that must look at its window messages
// every few milliseconds while a script runs reads this flag at each
// statement (one relaxed load) instead of a clock.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qz::script {

class TRunPacer {
 public:
  /// Raises the flag every `periodMs` milliseconds until destroyed; the
  /// first time one period after the start.
  explicit TRunPacer(int periodMs);
  ~TRunPacer();
  TRunPacer(const TRunPacer&) = delete;
  TRunPacer& operator=(const TRunPacer&) = delete;
  /// Whether a period has ended since the flag was last taken; takes it.
  bool TakeDue() {
    if (!due_.load(std::memory_order_relaxed)) return false;
    due_.store(false, std::memory_order_relaxed);
    return true;
  }
  /// Raised with every period's end and by Raise(): the host wants to look
  /// at the next statement (an engine's RunLineWanted points here).
  const std::atomic<bool>& Wanted() const { return wanted_; }
  void Raise() { wanted_.store(true, std::memory_order_relaxed); }
  /// Lowers Wanted (the host is looking now).
  void Lower() { wanted_.store(false, std::memory_order_relaxed); }

 private:
  std::atomic<bool> due_{false};
  std::atomic<bool> wanted_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ending_ = false;
  std::thread timer_;
};

}  // namespace qz::script
