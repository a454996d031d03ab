/*
 * Formats the validator's console report and its JSON counterpart from the check results. Replay
 * commands join the program name, the quoted module path, an anchored --only pattern, and the seed
 * and level, so a failed check can be rerun alone. ResultText and SummaryLine give the lines
 * printed as checks finish. ReportJson gathers the same counts and details and pairs each result
 * with its check by position.
 */
#include "validate/tool/report.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "common/truncate.h"

namespace boxwander::validate {
namespace {

// An argument as the platform's shell reads it back unchanged.
std::string Quoted(const std::string& arg) {
  constexpr std::string_view kPlain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./:=,+@%\\";
  // A non-empty argument made only of these characters goes out bare; anything else, including the
  // empty string, is quoted so it stays one word.
  if (!arg.empty() && arg.find_first_not_of(kPlain) == std::string::npos)
    return arg;
#ifdef _WIN32
  // cmd.exe and PowerShell both take a double-quoted word literally (paths hold no quotes).
  return "\"" + arg + "\"";
#else
  // Single quotes keep everything literal except a single quote, which is closed, escaped and
  // reopened: it's becomes 'it'\''s'.
  std::string quoted = "'";
  for (char c : arg)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", s);
  return text;
}

constexpr const char* kIndent = "         ";

}  // namespace

std::string ReplayCommand(const std::string& program, const RunSettings& settings,
                          const std::string& id) {
  return program + " " + Quoted(settings.modulePath) + " --only " + Quoted(OnlyPattern(id)) +
         " --seed " + std::to_string(settings.seed) + " --level " + std::to_string(settings.level);
}

std::string HeaderLine(const RunSettings& settings, std::size_t checkCount) {
  return "Validating " + settings.modulePath + " at level " + std::to_string(settings.level) +
         ", seed " + std::to_string(settings.seed) + ": " + std::to_string(checkCount) +
         (checkCount == 1 ? " check" : " checks");
}

std::string ResultText(const CheckResult& result, const std::string& replay) {
  // What needs a look stands out in capitals.
  std::string name = result.outcome == Outcome::kFailed    ? "FAILED"
                     : result.outcome == Outcome::kCrashed ? "CRASHED"
                                                           : OutcomeName(result.outcome);
  // Pads or cuts the label to nine columns so the ids line up, for example "FAILED" becomes
  // "FAILED   "; kIndent is nine spaces to match.
  name.resize(9, ' ');
  std::string text = name + result.id + " (" + Seconds(result.seconds) + ")";
  if (!result.reason.empty())
    text += ": " + result.reason;
  text += "\n";
  for (const std::string& f : result.failures)
    text += kIndent + f + "\n";
  for (const std::string& w : result.warnings)
    text += kIndent + ("warning: " + w) + "\n";
  // Notes, a crash's last output, are printed only for crashed results.
  if (result.outcome == Outcome::kCrashed) {
    for (const std::string& n : result.notes)
      text += kIndent + n + "\n";
  }
  if (result.outcome == Outcome::kFailed || result.outcome == Outcome::kCrashed)
    text += kIndent + ("replay: " + replay) + "\n";
  return text;
}

std::string SummaryLine(const std::vector<CheckResult>& results, double seconds,
                        const RunSettings& settings) {
  // counts is indexed by each outcome's integer value, so the four outcomes listed below must map
  // to 0 through 3.
  int counts[4] = {};
  int warnings = 0;
  for (const CheckResult& r : results) {
    ++counts[static_cast<int>(r.outcome)];
    warnings += SaturateToInt32(static_cast<std::int64_t>(r.warnings.size()));
  }
  std::string line;
  for (Outcome o : {Outcome::kPassed, Outcome::kFailed, Outcome::kSkipped, Outcome::kCrashed})
    line += std::to_string(counts[static_cast<int>(o)]) + " " + OutcomeName(o) + ", ";
  // Drops the trailing ", " left by the loop; the loop always appends four entries, so there is
  // always one to drop.
  line.resize(line.size() - 2);
  if (warnings > 0)
    line += ", " + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
  return line + " in " + Seconds(seconds) + " (level " + std::to_string(settings.level) +
         ", seed " + std::to_string(settings.seed) + ")";
}

bool AllWell(const std::vector<CheckResult>& results) {
  for (const CheckResult& r : results) {
    if (r.outcome == Outcome::kFailed || r.outcome == Outcome::kCrashed)
      return false;
  }
  return true;
}

nlohmann::json ReportJson(const std::string& program, const RunSettings& settings,
                          const std::vector<Check>& checks, const std::vector<CheckResult>& results,
                          double seconds) {
  nlohmann::json summary = nlohmann::json::object();
  for (Outcome o : {Outcome::kPassed, Outcome::kFailed, Outcome::kSkipped, Outcome::kCrashed})
    summary[OutcomeName(o)] = 0;
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < results.size(); ++i) {
    const CheckResult& r = results[i];
    // Every outcome key starts at 0 above, so each result's key can be read and incremented in
    // place.
    summary[OutcomeName(r.outcome)] = summary[OutcomeName(r.outcome)].get<int>() + 1;
    nlohmann::json record = ToJson(r);
    // Records are matched to checks by index, so results must follow the order of checks; results
    // beyond the checks get no description or level.
    if (i < checks.size()) {
      record["description"] = checks[i].description;
      record["level"] = checks[i].level;
    }
    if (r.outcome == Outcome::kFailed || r.outcome == Outcome::kCrashed)
      record["replay"] = ReplayCommand(program, settings, r.id);
    list.push_back(std::move(record));
  }
  // "passed" follows AllWell, so skipped checks do not make it false.
  return {{"module", settings.modulePath},
          {"level", settings.level},
          {"seed", settings.seed},
          {"durationSeconds", seconds},
          {"passed", AllWell(results)},
          {"summary", summary},
          {"checks", list}};
}

}  // namespace boxwander::validate
