#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "validate/check.h"

namespace boxwander::validate {

// What one check came to, as the report shows it and as a child process hands it back.
struct CheckResult {
  std::string id;
  Outcome outcome = Outcome::kPassed;
  double seconds = 0;
  std::vector<std::string> failures;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
  // Why it was skipped, or how it crashed.
  std::string reason;
};

// The result a finished context holds: failed when it found anything, else skipped when it
// said why, else passed.
CheckResult ResultOf(const std::string& id, const CheckContext& context, double seconds);

// {"id", "result", "durationSeconds", "details": {"failures", "warnings", "notes", "reason"}}.
nlohmann::json ToJson(const CheckResult& result);
// The inverse; throws (a std::exception) on a record that is not one.
CheckResult FromJson(const nlohmann::json& record);

}  // namespace boxwander::validate
