#pragma once

#include <string>

#include "cli/common/cli_error.h"

namespace boxwander::cli {

// A frame that failed once the run began; every other CliError refuses the run before it.
class FrameFailed : public CliError {
 public:
  explicit FrameFailed(const std::string& what) : CliError(what, kExitFailed) {}
};

}  // namespace boxwander::cli
