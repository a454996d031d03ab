/*
 * Silences stderr for a scope by pointing descriptor 2 at /dev/null and restoring the saved copy
 * on destruction. Also trims library error text to its first line.
 */
#include "cli/io/library_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace boxwander::cli {

QuietStderr::QuietStderr() {
  // Flushing first writes out text already buffered, so it does not end up in /dev/null.
  std::fflush(stderr);
  saved_ = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ >= 0 && null >= 0) {
    ::dup2(null, STDERR_FILENO);
  }
  if (null >= 0) {
    ::close(null);
  }
}

QuietStderr::~QuietStderr() {
  if (saved_ >= 0) {
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
}

std::string FirstLine(const std::string& text) {
  const std::string line = text.substr(0, text.find('\n'));
  return line.empty() ? "unknown error" : line;
}

}  // namespace boxwander::cli
