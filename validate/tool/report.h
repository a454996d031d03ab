#pragma once

// The validator's report: a line per check with the details of what went wrong and the
// command that replays it, a summary line; and the same as a JSON document.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "validate/check.h"
#include "validate/tool/check_result.h"
#include "validate/tool/runner.h"

namespace boxwander::validate {

// The command that runs this one check again with the same seed and level, as a shell takes
// it: `program` ("boxwander validate"), the module, --only '^id$', --seed, --level.
std::string ReplayCommand(const std::string& program, const RunSettings& settings,
                          const std::string& id);

// "Validating MODULE at level L, seed N: K checks".
std::string HeaderLine(const RunSettings& settings, std::size_t checkCount);

// The result's line, then (indented) its findings, warnings, a crash's last output and, for
// a failed or crashed check, the replay command. Ends with a newline.
std::string ResultText(const CheckResult& result, const std::string& replay);

// "N passed, N failed, N skipped, N crashed in T s (level L, seed N)".
std::string SummaryLine(const std::vector<CheckResult>& results, double seconds,
                        const RunSettings& settings);

// True when nothing failed or crashed.
bool AllWell(const std::vector<CheckResult>& results);

// The whole run: module, level, seed, duration, the counts, and every check with its id,
// description, level, result, duration, details and (failed or crashed) replay command.
nlohmann::json ReportJson(const std::string& program, const RunSettings& settings,
                          const std::vector<Check>& checks, const std::vector<CheckResult>& results,
                          double seconds);

}  // namespace boxwander::validate
