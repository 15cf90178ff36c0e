#pragma once
// Deadline: guards a call that must come back (a search that once found its
// own replacement again and again, a loop whose step ran away from its
// end). When the guarded code has not returned within the limit, the test
// program ends at once with a failing exit code and says what did not end;
// a call that returns in time costs nothing. The limit is far above what
// the call needs on any machine: it tells an endless loop from a slow one,
// it measures nothing.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace qz::testing {

class Deadline {
 public:
  Deadline(std::string what, std::chrono::seconds limit = std::chrono::seconds(60)) : what_(std::move(what)) {
    watch_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_changed_.wait_for(lock, limit, [this] { return done_; })) return;
      std::fprintf(stderr, "\nFAILED: %s did not end within %lld s\n", what_.c_str(),
                   static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::_Exit(1);
    });
  }
  ~Deadline() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_all();
    watch_.join();
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread watch_;
};

}  // namespace qz::testing
