/*
 * Runs a child through posix_spawn with stdin on /dev/null and stdout and stderr joined onto one
 * pipe. The parent reads the pipe to its end, then reaps the child with waitpid, both against one
 * deadline. If that deadline passes, the child is killed with SIGKILL. End of file arrives only
 * once every write end is closed, which is why the parent closes its own right after spawning.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "validate/tool/child_process.h"

extern char** environ;

namespace boxwander::validate {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Caps each poll wait at one second, so the deadline is checked again at least that often: 2500
  // ms left gives 1000, 300 gives 300, and a past deadline gives 0.
  return left <= 0 ? 0 : SaturateToInt32(left < 1000 ? left : 1000);
}

// Reads the pipe until its end or the deadline; false at the deadline.
bool ReadUntil(int fd, Clock::time_point deadline, std::string& output) {
  char buffer[4096];
  for (;;) {
    const int wait = MillisecondsLeft(deadline);
    // A wait of 0 may also be a rounding of less than a millisecond left, so false is returned
    // only once the clock has really reached the deadline.
    if (wait == 0 && Clock::now() >= deadline)
      return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, wait);
    // A poll error other than an interruption is treated as the pipe's end, so the caller goes on
    // to waitpid.
    if (ready < 0 && errno != EINTR)
      return true;
    if (ready <= 0)
      continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    // A read of 0 is end of file, meaning every write end is closed; another read error also ends
    // the reading.
    if (n <= 0)
      return true;
    output.append(buffer, static_cast<std::size_t>(n));
  }
}

// Waits for the child until the deadline; false when it is still running then.
bool WaitUntil(pid_t pid, Clock::time_point deadline, int& raw) {
  for (;;) {
    const pid_t done = waitpid(pid, &raw, WNOHANG);
    // A waitpid error other than EINTR also ends the wait, leaving raw as it was.
    if (done == pid || (done < 0 && errno != EINTR))
      return true;
    if (Clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& args, double timeLimitSeconds) {
  ChildRun run;
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child; its stdout and stderr still get the write end
  // because dup2 gives the new descriptors without close-on-exec.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    run.code = errno;
    return run;
  }
  // posix_spawn takes non-const char pointers, so argv points into these copies, which must live
  // until the spawn.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without closing the parent's write end here, the pipe would never reach end of file and
  // ReadUntil would run to the deadline.
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    run.code = error;
    return run;
  }
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(timeLimitSeconds));
  int raw = 0;
  // WaitUntil runs only after the pipe has ended, and both share the one deadline.
  const bool ended = ReadUntil(fds[0], deadline, run.output) && WaitUntil(pid, deadline, raw);
  close(fds[0]);
  if (!ended) {
    kill(pid, SIGKILL);
    // Reaping the killed child keeps it from lingering as a zombie.
    waitpid(pid, &raw, 0);
    run.end = ChildRun::End::kTimedOut;
    return run;
  }
  if (WIFSIGNALED(raw)) {
    run.end = ChildRun::End::kSignalled;
    run.code = WTERMSIG(raw);
  } else {
    run.end = ChildRun::End::kExited;
    run.code = WEXITSTATUS(raw);
  }
  return run;
}

std::string DescribeEnd(const ChildRun& run) {
  switch (run.end) {
    case ChildRun::End::kExited:
      return "exited with status " + std::to_string(run.code);
    case ChildRun::End::kSignalled:
      return "was killed by signal " + std::to_string(run.code) + " (" +
             strsignal(static_cast<int>(run.code)) + ")";
    case ChildRun::End::kTimedOut:
      return "was killed at its time limit";
    case ChildRun::End::kNotStarted:
      break;
  }
  return std::string("could not be started: ") + std::strerror(static_cast<int>(run.code));
}

std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

}  // namespace boxwander::validate
