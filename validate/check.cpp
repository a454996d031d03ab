/*
 * Turns an outcome into the word the report prints, records a check's findings, warnings, notes
 * and skip reason in its context, and gathers every group of checks into one list in run order.
 */
#include "validate/check.h"

namespace boxwander::validate {

const char* OutcomeName(Outcome outcome) noexcept {
  switch (outcome) {
    case Outcome::kPassed:
      return "passed";
    case Outcome::kFailed:
      return "failed";
    case Outcome::kSkipped:
      return "skipped";
    case Outcome::kCrashed:
      return "crashed";
  }
  return "?";
}

void CheckContext::fail(const std::string& where, const std::string& expected,
                        const std::string& happened) {
  // Each finding is one line, "where: expected X; Y", and the first one makes failed() true.
  failures_.push_back(where + ": expected " + expected + "; " + happened);
}

void CheckContext::skip(const std::string& why) {
  // A later call replaces an earlier reason rather than adding to it.
  skipReason_ = why;
}
void CheckContext::warn(const std::string& what) {
  warnings_.push_back(what);
}
void CheckContext::note(const std::string& what) {
  notes_.push_back(what);
}

std::vector<Check> AllChecks() {
  std::vector<Check> all;
  for (auto group : {LoadingChecks, LifecycleChecks, FaultChecks, ParameterChecks, BufferChecks,
                     ThreadChecks, TimeChecks}) {
    for (Check& c : group())
      all.push_back(std::move(c));
  }
  return all;
}

}  // namespace boxwander::validate
