#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace boxwander::minihost {

// A request to stop the render under way, made from any thread: once it is due, the
// host answers the module's next interruptible call (a progress report, a path
// evaluation) with PF_Interrupt_CANCEL, as the compositing host does when the user
// moves on, and the module unwinds on its own.
class Interrupt {
 public:
  using Clock = std::chrono::steady_clock;

  // From now on.
  void request() noexcept { requested_.store(true, std::memory_order_relaxed); }
  // From `when` on; a later call replaces an earlier deadline.
  void setDeadline(Clock::time_point when) noexcept {
    deadline_.store(when.time_since_epoch().count(), std::memory_order_relaxed);
  }

  bool requested() const noexcept { return requested_.load(std::memory_order_relaxed); }
  bool pastDeadline() const noexcept {
    const Clock::rep deadline = deadline_.load(std::memory_order_relaxed);
    return deadline != kNoDeadline && Clock::now().time_since_epoch().count() >= deadline;
  }
  bool due() const noexcept { return requested() || pastDeadline(); }

 private:
  static constexpr Clock::rep kNoDeadline = INT64_MAX;
  std::atomic<bool> requested_{false};
  std::atomic<Clock::rep> deadline_{kNoDeadline};
};

}  // namespace boxwander::minihost
