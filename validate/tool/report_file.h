#pragma once

#include <string>
#include <string_view>

namespace boxwander::validate {

// Writes the file whole or not at all, on any platform: the bytes go to a new temporary file
// beside `path` (an unpredictable name, opened exclusively), which is checked, closed and
// then renamed over `path`. On failure the temporary is removed, a file at `path` is left as
// it was, and std::runtime_error says "PATH: reason".
void WriteReportFile(const std::string& path, std::string_view bytes);

}  // namespace boxwander::validate
