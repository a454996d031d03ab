#pragma once

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace boxwander::cli::preview {

// SIGINT and SIGTERM as the preview answers them: the server is asked to stop (renders
// under way are cancelled through the host), and whatever then does not end in time (a
// module that ignores the cancel, a client that never finishes) is left behind: the
// process exits anyway once the grace time has passed. Either way stderr says
// "boxwander: stopped by SIGINT" and the exit status is 128 plus the signal's number.
//
// The signals must be blocked in every thread before any is started (`signals`); they are
// taken on a thread of this object's own, so no handler ever runs inside the server or
// the module.
class SignalStop {
 public:
  SignalStop(sigset_t signals, std::chrono::milliseconds grace);
  ~SignalStop();
  SignalStop(const SignalStop&) = delete;
  SignalStop& operator=(const SignalStop&) = delete;

  // From now on a signal calls `stop` once, from the signal thread; it must not wait for
  // the server to finish. Without a stop function a signal ends the process at once.
  void attach(std::function<void()> stop);
  void detach();
  // The serving is over: the grace time no longer runs. The signal that stopped it, or 0.
  int finish();

 private:
  void watch();

  sigset_t signals_;
  std::chrono::milliseconds grace_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::function<void()> stop_;
  bool done_ = false;
  bool quit_ = false;
  int signal_ = 0;
  std::thread thread_;
};

}  // namespace boxwander::cli::preview
