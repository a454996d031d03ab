/*
 * Selects checks by level, works out their time limits and runs each either in this process or in
 * a child copy of the validator. The child gets the check's anchored --only pattern plus
 * --in-process and --hand-back, and prints its result as one JSON line after a marker. The parent
 * parses that line from the captured output. When no matching line comes back, or the child ends
 * badly or times out, the parent builds a crashed result itself from how the run ended and the
 * tail of its output.
 */
#include "validate/tool/runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "validate/tool/child_process.h"

namespace boxwander::validate {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The last few lines a crashed child wrote (its own words on how it ended), without the
// result lines.
std::vector<std::string> LastLines(const std::string& output, std::size_t count) {
  std::vector<std::string> lines;
  std::size_t end = output.size();
  while (end > 0 && lines.size() < count) {
    // Scans backwards, with end one past the current line's last character: for "a\nb\n" the
    // passes see "", "b", then "a", and keep [a, b] in their original order.
    const std::size_t start = output.rfind('\n', end - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    std::string line = output.substr(from, end - from);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    // Blank lines and result lines are skipped without counting toward count; kept lines are cut
    // to 300 characters.
    if (!line.empty() && line.find(kResultMarker) == std::string::npos)
      lines.insert(lines.begin(), line.substr(0, 300));
    end = from == 0 ? 0 : from - 1;
    if (from == 0)
      break;
  }
  return lines;
}

// The result line the child handed back, if any (the last one, for its check).
bool HandedBack(const std::string& output, const std::string& id, CheckResult& result) {
  const std::size_t at = output.rfind(kResultMarker);
  if (at == std::string::npos)
    return false;
  // sizeof kResultMarker includes the terminating NUL, hence the minus one to land just past the
  // marker's text.
  const std::size_t from = at + sizeof kResultMarker - 1;
  const std::size_t end = output.find('\n', from);
  try {
    result = FromJson(nlohmann::json::parse(
        output.substr(from, end == std::string::npos ? std::string::npos : end - from)));
  } catch (const std::exception&) {
    return false;
  }
  // A line that parses but names another check is rejected.
  return result.id == id;
}

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

}  // namespace

std::vector<Check> ChecksAtLevel(const std::vector<Check>& checks, int level) {
  std::vector<Check> chosen;
  std::copy_if(checks.begin(), checks.end(), std::back_inserter(chosen),
               [level](const Check& c) { return c.level <= level; });
  return chosen;
}

double TimeLimitAt(const Check& check, const RunSettings& settings) {
  constexpr int kDefaultLevel = 5;
  // Above level 5 the limit grows in proportion: a 10 s limit at level 10 with factor 1 becomes 10
  // × 1 × 2 = 20 s, and at levels up to 5 it is never shortened.
  return check.timeLimitSeconds * settings.timeFactor *
         std::max(1.0, static_cast<double>(settings.level) / kDefaultLevel);
}

std::string OnlyPattern(const std::string& id) {
  std::string pattern = "^";
  for (char c : id) {
    // Regex metacharacters are escaped so the id matches literally; a.b becomes ^a\.b$.
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
      pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

CheckResult RunHere(const Check& check, const RunSettings& settings) {
  CheckContext context(settings.modulePath, settings.seed, settings.level);
  const auto start = Clock::now();
  std::string thrown;
  try {
    check.run(context);
  } catch (const std::exception& e) {
    thrown = e.what();
  } catch (...) {
    thrown = "an unknown exception";
  }
  // ResultOf builds the result from what the check recorded in the context; an escaped exception
  // then overrides the outcome with crashed.
  CheckResult result = ResultOf(check.id, context, SecondsSince(start));
  if (!thrown.empty()) {
    result.outcome = Outcome::kCrashed;
    result.reason = "stopped by an exception: " + thrown;
  }
  return result;
}

std::vector<std::string> ChildArguments(const Check& check, const RunSettings& settings) {
  std::vector<std::string> args = settings.childCommand;
  args.insert(args.end(), {settings.modulePath, "--only", OnlyPattern(check.id), "--in-process",
                           "--seed", std::to_string(settings.seed), "--level",
                           std::to_string(settings.level), "--hand-back"});
  return args;
}

CheckResult RunInChild(const Check& check, const RunSettings& settings) {
  const double limit = TimeLimitAt(check, settings);
  const auto start = Clock::now();
  const ChildRun run = RunChild(ChildArguments(check, settings), limit);
  CheckResult result;
  // A timed-out child's output is ignored even if it printed a result.
  if (run.end != ChildRun::End::kTimedOut && HandedBack(run.output, check.id, result)) {
    // A child that handed back its result and then failed to exit cleanly still crashed.
    if (run.end == ChildRun::End::kExited && run.code == 0)
      return result;
    result.outcome = Outcome::kCrashed;
    result.reason = "after its result, the check's process " + DescribeEnd(run);
    return result;
  }
  result.id = check.id;
  result.outcome = Outcome::kCrashed;
  result.seconds = SecondsSince(start);
  result.reason = run.end == ChildRun::End::kTimedOut
                      ? "no result within " + Seconds(limit) + " s (killed)"
                      : "its process " + DescribeEnd(run) + " without a result";
  // A sanitizer's report starts with the line that says what went wrong, and ends far below.
  const std::size_t report = run.output.find("ERROR: AddressSanitizer");
  if (report != std::string::npos) {
    const std::size_t end = run.output.find('\n', report);
    // When no newline follows, end is npos and end - report is huge, so the min keeps the note to
    // 300 characters either way.
    result.notes.push_back("output: " +
                           run.output.substr(report, std::min<std::size_t>(end - report, 300)));
  }
  for (std::string& line : LastLines(run.output, 5))
    result.notes.push_back("output: " + line);
  return result;
}

}  // namespace boxwander::validate
