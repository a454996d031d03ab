#pragma once

#include "cli/common/cli_error.h"

namespace boxwander::cli {

// The tool's exit statuses, which farm managers and scripts read.
inline constexpr int kExitDone = 0;
// A frame (or an output) failed after the run began.
inline constexpr int kExitFailed = 1;
// Nothing ran: the command line, or a file or value it names, cannot be used as asked.
inline constexpr int kExitCannotRun = 2;

// A frame that failed once the run began; every other CliError refuses the run before it.
class FrameFailed : public CliError {
 public:
  using CliError::CliError;
};

}  // namespace boxwander::cli
