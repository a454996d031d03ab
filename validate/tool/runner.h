#pragma once

// Runs checks: each in a process of its own (the validator started again to run that one
// check and hand back its result), so that a crash or a hang of the module is a result and
// not the end of the run; or all in this process.

#include <cstdint>
#include <string>
#include <vector>

#include "validate/check.h"
#include "validate/tool/check_result.h"

namespace boxwander::validate {

struct RunSettings {
  std::string modulePath;
  std::uint64_t seed = 0;
  int level = 5;
  double timeFactor = 1;  // scales every time limit
  // The program and leading arguments that start the validator again, such as
  // {"/usr/bin/boxwander", "validate"}; the module and the check's options follow.
  std::vector<std::string> childCommand;
};

// A child's result comes back as one line on its stdout: this, then the result's JSON.
inline constexpr char kResultMarker[] = "boxwander-validate-result ";

// The checks that run at `level`: those whose level is at most it, in order.
std::vector<Check> ChecksAtLevel(const std::vector<Check>& checks, int level);

// How long a check may run before it counts as hung: its limit, longer at the levels above
// the default, where checks do more, times the settings' factor.
double TimeLimitAt(const Check& check, const RunSettings& settings);

// The --only pattern that selects this one check and no other.
std::string OnlyPattern(const std::string& id);

// Runs the check here. An exception out of it ends it as crashed, with its message.
CheckResult RunHere(const Check& check, const RunSettings& settings);

// Runs the check in a child process: crashed when the child ends without handing back a
// result (a signal, an abnormal exit) or hands back none within the time limit (killed).
CheckResult RunInChild(const Check& check, const RunSettings& settings);

// The arguments that start the child for `check`.
std::vector<std::string> ChildArguments(const Check& check, const RunSettings& settings);

}  // namespace boxwander::validate
