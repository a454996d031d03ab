#pragma once

#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "cli/common/cli_error.h"
#include "cli/common/exit_status.h"
#include "cli/common/json_error.h"

namespace boxwander::cli {

// Runs a command's body and returns its status; what it throws is told on stderr in one
// line. A refusal (CliError, malformed JSON) means the command could not run as asked
// (status 2); a failed frame (FrameFailed), or anything else gone wrong on the way, is 1.
template <class F>
int RunReportingErrors(F&& body) {
  try {
    return std::forward<F>(body)();
  } catch (const CliError& e) {
    std::fprintf(stderr, "boxwander: %s\n", e.what());
    return e.status();
  } catch (const nlohmann::json::exception& e) {
    std::fprintf(stderr, "boxwander: %s\n", JsonErrorText(e).c_str());
    return kExitCannotRun;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "boxwander: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "boxwander: %s\n", e.what());
  }
  return kExitFailed;
}

}  // namespace boxwander::cli
