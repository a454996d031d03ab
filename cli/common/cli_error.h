#pragma once

#include <stdexcept>
#include <string>

namespace boxwander::cli {

// A problem with the user's input, told in one line: the tool prints what() and exits
// with status(), 1 unless the problem says otherwise.
class CliError : public std::runtime_error {
 public:
  explicit CliError(const std::string& what, int status = 1)
      : std::runtime_error(what), status_(status) {}
  explicit CliError(const char* what) : CliError(std::string(what)) {}
  int status() const noexcept { return status_; }

 private:
  int status_;
};

}  // namespace boxwander::cli
