/*
 * Turns a finished check's context into a CheckResult and converts results to and from JSON. A
 * child process uses ToJson to hand results back and the runner reads them with FromJson. Outcome
 * names are matched through OutcomeName over kOutcomes.
 */
#include "validate/tool/check_result.h"

#include <stdexcept>

namespace boxwander::validate {
namespace {

constexpr Outcome kOutcomes[] = {Outcome::kPassed, Outcome::kFailed, Outcome::kSkipped,
                                 Outcome::kCrashed};

// Linear search over the four outcomes; a name matching none throws invalid_argument, which
// FromJson lets propagate.
Outcome OutcomeNamed(const std::string& name) {
  for (Outcome o : kOutcomes) {
    if (name == OutcomeName(o))
      return o;
  }
  throw std::invalid_argument("unknown result \"" + name + "\"");
}

}  // namespace

CheckResult ResultOf(const std::string& id, const CheckContext& context, double seconds) {
  CheckResult r;
  r.id = id;
  r.seconds = seconds;
  r.failures = context.failures();
  r.warnings = context.warnings();
  r.notes = context.notes();
  // A failure outranks a skip: a context that failed and also gave a skip reason comes out kFailed
  // and its reason is dropped. Otherwise the default kPassed stands; kCrashed is never set here.
  if (context.failed()) {
    r.outcome = Outcome::kFailed;
  } else if (!context.skipReason().empty()) {
    r.outcome = Outcome::kSkipped;
    r.reason = context.skipReason();
  }
  return r;
}

nlohmann::json ToJson(const CheckResult& result) {
  nlohmann::json details = {
      {"failures", result.failures}, {"warnings", result.warnings}, {"notes", result.notes}};
  // The reason key is written only when non-empty; FromJson reads an absent key back as empty.
  if (!result.reason.empty())
    details["reason"] = result.reason;
  return {{"id", result.id},
          {"result", OutcomeName(result.outcome)},
          {"durationSeconds", result.seconds},
          {"details", details}};
}

CheckResult FromJson(const nlohmann::json& record) {
  CheckResult r;
  // at() throws on a missing key and get() on a wrong type, so a malformed record never yields a
  // partial result.
  r.id = record.at("id").get<std::string>();
  r.outcome = OutcomeNamed(record.at("result").get<std::string>());
  r.seconds = record.at("durationSeconds").get<double>();
  const nlohmann::json& details = record.at("details");
  r.failures = details.at("failures").get<std::vector<std::string>>();
  r.warnings = details.at("warnings").get<std::vector<std::string>>();
  r.notes = details.at("notes").get<std::vector<std::string>>();
  r.reason = details.value("reason", "");
  return r;
}

}  // namespace boxwander::validate
