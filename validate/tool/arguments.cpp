/*
 * Registers the validator's options on a CLI11 app, writing each parsed value into the caller's
 * ValidateArguments. The callbacks and bindings capture that struct by reference, so it must
 * outlive the parse.
 */
#include "validate/tool/arguments.h"

#include <CLI/CLI.hpp>

namespace boxwander::validate {

void AddValidateOptions(CLI::App& app, ValidateArguments& a) {
  // A path such as /plugins/Boxwander.aex is the module, never a Windows-style option.
  app.allow_windows_style_options(false);
  app.add_option("module", a.module, "Effect module (default: the one beside this program)");
  app.add_option("--level", a.level,
                 "1 (cheap checks only) to 10 (every check, most thorough); default 5")
      ->check(CLI::Range(1, 10));
  // A callback rather than a plain binding, so seedGiven tells an explicit --seed 0 apart from the
  // default.
  app.add_option_function<std::uint64_t>(
      "--seed",
      [&a](const std::uint64_t& seed) {
        a.seed = seed;
        a.seedGiven = true;
      },
      "Seed of every random choice; a failure prints the one to replay it (default: from the "
      "clock)");
  app.add_option("--time-factor", a.timeFactor,
                 "Multiply every check's time limit by this, for a slow machine, a sanitizer "
                 "build or an emulator (default 1)")
      ->check(CLI::Range(0.01, 1000.0));
  app.add_option("--only", a.only, "Run only the checks whose id matches this regular expression");
  app.add_option("--json", a.json, "Also write the report as JSON to this file");
  app.add_flag("--in-process", a.inProcess,
               "Run the checks in this process, not each in a child (a crash ends the run)");
  app.add_flag("--list", a.list, "List the checks (id, level, description) and run none");
  // An empty group hides the flag from the help text while still parsing it.
  app.add_flag("--hand-back", a.handBack)->group("");  // set for the runner's own children
}

}  // namespace boxwander::validate
