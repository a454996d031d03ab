#pragma once

#include <string>

namespace boxwander::cli {

// Image libraries (libpng among them) print complaints of their own on stderr. The tool
// tells every failure in one line of its own, with the library's reason taken from
// OpenImageIO, so theirs are held back while a file is read or encoded.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The first line of a library's error text, or "unknown error" when it has none.
std::string FirstLine(const std::string& text);

}  // namespace boxwander::cli
