/*
 * A thread of its own waits for the blocked signals with sigwait, calls the attached stop function
 * under the mutex, then waits up to the grace time for finish. If no stop function is attached or
 * the grace time passes, the process exits at once with status 128 plus the signal.
 */
#include "cli/preview/signal_stop.h"

#include <pthread.h>
#include <unistd.h>

#include <string>

#include "cli/common/stop_signals.h"

namespace boxwander::cli::preview {
namespace {

// Uses write and _exit rather than stdio and exit, so no buffers are flushed and no static
// destructors run while server threads may still be using them.
[[noreturn]] void ExitNow(int signal) {
  const std::string line = "boxwander: stopped by " + SignalName(signal) + "\n";
  const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  static_cast<void>(ignored);
  ::_exit(128 + signal);
}

}  // namespace

SignalStop::SignalStop(sigset_t signals, std::chrono::milliseconds grace)
    : signals_(signals), grace_(grace) {
  thread_ = std::thread([this] { watch(); });
}

SignalStop::~SignalStop() {
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
    // With no signal taken yet the watch thread is still in sigwait and must be woken; quit_ tells
    // it to return without stopping anything.
    if (signal_ == 0) {
      quit_ = true;
    }
  }
  finished_.notify_all();
  if (quit_) {
    // Wakes the watch from its wait for a signal.
    pthread_kill(thread_.native_handle(), SIGTERM);
  }
  thread_.join();
}

void SignalStop::attach(std::function<void()> stop) {
  const std::lock_guard lock(mutex_);
  stop_ = std::move(stop);
}

void SignalStop::detach() {
  const std::lock_guard lock(mutex_);
  stop_ = nullptr;
}

int SignalStop::finish() {
  const std::lock_guard lock(mutex_);
  done_ = true;
  finished_.notify_all();
  return signal_;
}

void SignalStop::watch() {
  int signal = 0;
  sigwait(&signals_, &signal);
  std::unique_lock lock(mutex_);
  if (quit_) {
    return;
  }
  signal_ = signal;
  if (!stop_) {
    ExitNow(signal);
  }
  stop_();
  // The wait ends early once finish or the destructor sets done_.
  if (!finished_.wait_for(lock, grace_, [this] { return done_; })) {
    ExitNow(signal);
  }
}

}  // namespace boxwander::cli::preview
