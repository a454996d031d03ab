#pragma once

#include <stdexcept>
#include <string>

namespace boxwander::cli {

// The tool's exit statuses, which farm managers and scripts read.
inline constexpr int kExitDone = 0;
// A frame (or an output) failed after the run began.
inline constexpr int kExitFailed = 1;
// Nothing ran: the command line, or a file or value it names, cannot be used as asked.
inline constexpr int kExitCannotRun = 2;

// A problem with the user's input, told in one line: the tool prints what() and exits with
// status(), kExitCannotRun unless the problem says otherwise.
class CliError : public std::runtime_error {
 public:
  explicit CliError(const std::string& what, int status = kExitCannotRun)
      : std::runtime_error(what), status_(status) {}
  explicit CliError(const char* what) : CliError(std::string(what)) {}
  int status() const noexcept { return status_; }

 private:
  int status_;
};

}  // namespace boxwander::cli
