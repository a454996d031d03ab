/*
 * Drives one validator run from parsed arguments. It filters checks by the --only regex, then
 * either lists them or filters them by level and resolves the seed and the module path. With
 * --hand-back it is the child side and prints each result as a marker line. Otherwise it prints a
 * header, runs each check here or in a child, prints each result as it comes, then a summary and,
 * if asked, the JSON report. Output is flushed after each piece so progress shows at once and a
 * parent sees a child's lines.
 */
#include "validate/tool/validate_main.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <regex>

#include "validate/tool/report.h"
#include "validate/tool/runner.h"

namespace boxwander::validate {
namespace {

using Clock = std::chrono::steady_clock;

void Say(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

int CannotRun(const FrontEnd& frontEnd, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", frontEnd.program.c_str(), why.c_str());
  return 2;
}

// A seed that differs from run to run, small enough to type back.
std::uint64_t ClockSeed() {
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  // The modulo keeps the seed below ten digits and the +1 keeps it above zero, so it lies between
  // 1 and 1000000000.
  return static_cast<std::uint64_t>(ticks) % 1000000000u + 1;
}

void List(const std::vector<Check>& checks) {
  std::size_t width = 0;
  for (const Check& c : checks)
    width = std::max(width, c.id.size());
  for (const Check& c : checks) {
    std::string id = c.id;
    // Ids are padded to the longest id plus two spaces, and levels below 10 get an extra space, so
    // the descriptions stay aligned.
    id.resize(width + 2, ' ');
    Say(id + "level " + std::to_string(c.level) + (c.level < 10 ? "   " : "  ") + c.description +
        "\n");
  }
}

}  // namespace

int RunValidate(const ValidateArguments& arguments, const FrontEnd& frontEnd,
                const std::vector<Check>& checks) {
  std::vector<Check> chosen;
  try {
    const std::regex only(arguments.only);
    std::copy_if(checks.begin(), checks.end(), std::back_inserter(chosen),
                 [&only](const Check& c) { return std::regex_search(c.id, only); });
  } catch (const std::regex_error& e) {
    return CannotRun(frontEnd, "--only: not a regular expression: " + std::string(e.what()));
  }
  // --list shows every check that matches --only, whatever its level.
  if (arguments.list) {
    List(chosen);
    return 0;
  }
  chosen = ChecksAtLevel(chosen, arguments.level);
  // A pattern that matches nothing is a typo; a level below every check just runs none.
  if (chosen.empty() && !arguments.only.empty()) {
    return CannotRun(frontEnd, "no check matches --only " + arguments.only + " at level " +
                                   std::to_string(arguments.level) + " (see --list)");
  }

  RunSettings settings;
  settings.level = arguments.level;
  settings.timeFactor = arguments.timeFactor;
  // The seed used is printed in the header and summary, so a run with a clock seed can still be
  // replayed.
  settings.seed = arguments.seedGiven ? arguments.seed : ClockSeed();
  settings.childCommand = frontEnd.childCommand;
  try {
    settings.modulePath = arguments.module.empty() ? frontEnd.defaultModule() : arguments.module;
  } catch (const std::exception& e) {
    return CannotRun(frontEnd, e.what());
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(settings.modulePath, error))
    return CannotRun(frontEnd, "no module file at " + settings.modulePath);

  // This is the child side: results go out as marker lines for RunInChild to parse, and it exits
  // 0, because any other exit makes the parent report a crash.
  if (arguments.handBack) {
    for (const Check& c : chosen)
      Say(kResultMarker + ToJson(RunHere(c, settings)).dump() + "\n");
    return 0;
  }

  const auto start = Clock::now();
  Say(HeaderLine(settings, chosen.size()) + "\n");
  std::vector<CheckResult> results;
  for (const Check& c : chosen) {
    results.push_back(arguments.inProcess ? RunHere(c, settings) : RunInChild(c, settings));
    Say(ResultText(results.back(), ReplayCommand(frontEnd.program, settings, c.id)));
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  Say(SummaryLine(results, seconds, settings) + "\n");
  if (!arguments.json.empty()) {
    try {
      frontEnd.writeFile(
          arguments.json,
          ReportJson(frontEnd.program, settings, chosen, results, seconds).dump(2) + "\n");
    } catch (const std::exception& e) {
      return CannotRun(frontEnd, std::string("the JSON report: ") + e.what());
    }
  }
  return AllWell(results) ? 0 : 1;
}

}  // namespace boxwander::validate
