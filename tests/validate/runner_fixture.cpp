// A validator whose checks pass, fail, skip, crash and hang on purpose, built with the same
// front end as boxwander-validate, for the runner's tests.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "validate/tool/validate_main.h"

namespace {

using boxwander::validate::Check;
using boxwander::validate::CheckContext;

// Each entry is id, description, level, time limit in seconds and body; the level decides which
// runs include it, and the runner tests rely on these exact strings.
std::vector<Check> FixtureChecks() {
  return {
      {"fixture-passes", "Passes and says what it covered.", 1, 30,
       [](CheckContext& c) { c.note("covered the passing case"); }},
      {"fixture-fails", "Finds two faults and a slow command.", 1, 30,
       [](CheckContext& c) {
         // Place, expected and actual, which the runner prints as "place: expected X; Y".
         c.fail("smart render, 16-bit", "PF_Err_OUT_OF_MEMORY", "the module answered 0");
         c.warn("global setup took 3 s");
         c.fail("smart render, float", "the input unchanged", "pixel (0, 0) changed");
       }},
      {"fixture-skips", "Cannot run here.", 1, 30,
       [](CheckContext& c) { c.skip("the module declares no float support"); }},
      {"fixture-aborts", "Aborts the process.", 2, 30,
       [](CheckContext&) {
         // Written to stderr before the abort, so the runner must capture the child's output to
         // show it in the report.
         std::fputs("the module wrote this before it aborted\n", stderr);
         std::abort();
       }},
      {"fixture-exits", "Ends its process before handing back a result.", 2, 30,
       [](CheckContext&) { std::_Exit(0); }},
      {"fixture-throws", "Stops with an exception.", 3, 30,
       [](CheckContext&) { throw std::runtime_error("the host refused the module"); }},
      {"fixture-hangs", "Never ends.", 4, 0.5,
       [](CheckContext&) { std::this_thread::sleep_for(std::chrono::seconds(60)); }},
      {"fixture-thorough", "Runs only at high levels and tells what it was given.", 8, 30,
       [](CheckContext& c) {
         c.note("seed " + std::to_string(c.seed()) + ", level " + std::to_string(c.level()) +
                ", module " + c.modulePath());
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  // The shared front end parses the command line and runs the checks; its return value becomes the
  // exit status.
  return boxwander::validate::ValidateProgramMain(argc, argv, FixtureChecks());
}
