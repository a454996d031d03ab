#pragma once

// Running a program to its end within a time limit, its output caught: what the runner
// needs to run each check in a process of its own. One file per platform implements it
// (POSIX spawn and waitpid; CreateProcessW and WaitForSingleObject).

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/truncate.h"

namespace boxwander::validate {

struct ChildRun {
  enum class End { kExited, kSignalled, kTimedOut, kNotStarted };
  End end = End::kNotStarted;
  // The exit status (kExited), the signal (kSignalled) or the system's error number
  // (kNotStarted).
  long code = 0;
  // What the program wrote on stdout and stderr, together and in order.
  std::string output;
};

// Starts args[0] with args (UTF-8), stdin empty, stdout and stderr into one pipe, and waits
// at most `timeLimitSeconds` for it to end; past that it is killed and reported kTimedOut.
ChildRun RunChild(const std::vector<std::string>& args, double timeLimitSeconds);

// A time limit in whole milliseconds, rounded up (at most about 24 days).
inline std::int32_t LimitMilliseconds(double seconds) noexcept {
  return TruncateToInt32(std::ceil(seconds * 1000.0));
}

// How the program ended, in words: "exited with status 3", "was killed by signal 6 (Aborted)".
std::string DescribeEnd(const ChildRun& run);

// This program's own file, to start it again.
std::string SelfPath();

}  // namespace boxwander::validate
