// The validator's runner, through a program whose checks pass, fail, skip, crash and hang on
// purpose (runner_fixture.cpp), run as a user runs boxwander-validate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/common/temp_dir.h"
#include "validate/tool/child_process.h"

namespace boxwander::validate {
namespace {

// -1 until a run fills it in.
struct Ran {
  long status = -1;
  std::string out;  // stdout and stderr
};

Ran RunProgram(std::vector<std::string> args) {
  // Gives every child 120 seconds and expects a normal exit; otherwise the message says how it
  // ended, and the code is returned anyway.
  const ChildRun run = RunChild(args, 120);
  EXPECT_EQ(run.end, ChildRun::End::kExited) << DescribeEnd(run) << "\n" << run.output;
  return {run.code, run.output};
}

// The fixture validator on the module (its checks do not load it).
Ran Fixture(std::vector<std::string> args) {
  // The fixture program and module path come first, ahead of the options each test passes.
  args.insert(args.begin(), {RUNNER_FIXTURE, BOXWANDER_MODULE_PATH});
  return RunProgram(std::move(args));
}

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

// On a miss this records a failure and returns a static empty object, so the reference stays valid
// and any later at() throws, which the test framework reports.
const nlohmann::json& CheckNamed(const nlohmann::json& report, const std::string& id) {
  for (const nlohmann::json& c : report.at("checks")) {
    if (c.at("id") == id)
      return c;
  }
  ADD_FAILURE() << "no check " << id << " in " << report.dump(1);
  static const nlohmann::json kNone = nlohmann::json::object();
  return kNone;
}

class ValidateRunnerFiles : public test::TempDirTest {};

// The id to run, its expected exit status, substrings the output must contain, and any extra
// options.
struct AloneCase {
  const char* id;
  long status;
  std::vector<std::string> shown;  // lines or parts of lines the report holds
  std::vector<std::string> more = {};
};

// Passing and skipping end with status 0; a failure or any crash ends with 1.
TEST(ValidateRunner, EachCheckInAChildEndsAsItShould) {
  const std::vector<AloneCase> cases = {
      {"fixture-passes",
       0,
       {"passed   fixture-passes (", "1 passed, 0 failed, 0 skipped, 0 crashed"}},
      {"fixture-fails",
       1,
       {"FAILED   fixture-fails (",
        "\n         smart render, 16-bit: expected PF_Err_OUT_OF_MEMORY; the module answered 0\n",
        "\n         smart render, float: expected the input unchanged; pixel (0, 0) changed\n",
        "\n         warning: global setup took 3 s\n",
        "0 passed, 1 failed, 0 skipped, 0 crashed, 1 warning"}},
      {"fixture-skips",
       0,
       {"skipped  fixture-skips (0.00 s): the module declares no float support",
        "0 passed, 0 failed, 1 skipped"}},
      {"fixture-aborts",
       1,
       {"CRASHED  fixture-aborts (", "was killed by signal 6",
        "\n         output: the module wrote this before it aborted\n", "1 crashed"}},
      {"fixture-exits", 1, {"CRASHED  fixture-exits (", "exited with status 0 without a result"}},
      {"fixture-throws",
       1,
       {"CRASHED  fixture-throws (", "stopped by an exception: the host refused the module"}},
      {"fixture-hangs", 1, {"CRASHED  fixture-hangs (", "no result within 0.5 s (killed)"}},
      {"fixture-hangs",
       1,
       {"no result within 1.5 s (killed)"},
       {"--level", "6", "--time-factor", "2.5"}},
  };
  for (const AloneCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Anchoring the pattern makes --only match this id alone, and the fixed seed keeps the runs
    // comparable.
    std::vector<std::string> args = {"--only", std::string("^") + c.id + "$", "--seed", "7"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const Ran ran = Fixture(args);
    EXPECT_EQ(ran.status, c.status) << ran.out;
    for (const std::string& s : c.shown)
      EXPECT_NE(ran.out.find(s), std::string::npos) << "missing: " << s << "\nin:\n" << ran.out;
    // A replay line is printed exactly when something failed or crashed, never for a clean run.
    EXPECT_EQ(ran.out.find("replay:") != std::string::npos, c.status != 0) << ran.out;
  }
}

// The replay line, as a shell runs it, runs the failed check alone with the same seed and
// level, whatever the module's path holds.
TEST_F(ValidateRunnerFiles, ReplayLineRunsTheFailedCheckAloneWithItsSeedAndLevel) {
  // A space and an apostrophe in the path test the shell quoting of the replay line.
  const std::string module = path("plug-ins folder/Boxwander's copy.so");
  std::filesystem::create_directories(path("plug-ins folder"));
  std::filesystem::copy_file(BOXWANDER_MODULE_PATH, module);
  const Ran ran = RunProgram({RUNNER_FIXTURE, module, "--only", "^fixture-(fails|passes)$",
                              "--seed", "123", "--level", "6"});
  ASSERT_EQ(ran.status, 1) << ran.out;
  // Single quotes around the path, with the apostrophe written as '\'' (close, escaped quote,
  // reopen), as a POSIX shell reads it.
  const std::string quoted = "'" + path("plug-ins folder/Boxwander'\\''s copy.so") + "'";
  // Only the failed check is named in the replay, with the run's seed and level; the program
  // appears by its base name.
  const std::string replay =
      "validate_runner_fixture " + quoted + " --only '^fixture-fails$' --seed 123 --level 6";
  ASSERT_NE(ran.out.find("         replay: " + replay + "\n"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("at level 6, seed 123: 2 checks"), std::string::npos) << ran.out;

  // Swaps the base name for the full fixture path and keeps the rest as printed, so the shell
  // itself parses the quoting.
  const std::string command =
      std::string(RUNNER_FIXTURE) + replay.substr(std::string("validate_runner_fixture").size());
  const Ran again = RunProgram({"/bin/sh", "-c", command});
  EXPECT_EQ(again.status, 1) << again.out;
  // The path printed unquoted and whole shows the quoting round-tripped, and "1 check" shows only
  // the failed one ran.
  EXPECT_NE(again.out.find("Validating " + module + " at level 6, seed 123: 1 check\n"),
            std::string::npos)
      << again.out;
  EXPECT_NE(again.out.find("pixel (0, 0) changed"), std::string::npos) << again.out;
}

TEST_F(ValidateRunnerFiles, JsonReportHoldsEveryCheck) {
  const std::string file = path("reports/report.json");  // its folder is made
  // No --level is given, so the report shows the default, 5.
  const Ran ran = Fixture({"--seed", "42", "--json", file});
  EXPECT_EQ(ran.status, 1) << ran.out;
  // Aborts, exits, throws and hangs all count as crashed; thorough, at level 8, is not run at all.
  EXPECT_NE(ran.out.find("1 passed, 1 failed, 1 skipped, 4 crashed, 1 warning in "),
            std::string::npos)
      << ran.out;
  const nlohmann::json report = ReadJson(file);
  EXPECT_EQ(report.at("module"), BOXWANDER_MODULE_PATH);
  EXPECT_EQ(report.at("level"), 5);
  EXPECT_EQ(report.at("seed"), 42);
  EXPECT_EQ(report.at("passed"), false);
  EXPECT_EQ(report.at("summary"),
            nlohmann::json({{"passed", 1}, {"failed", 1}, {"skipped", 1}, {"crashed", 4}}));

  // Every check up to the level, in order; none above it.
  std::vector<std::string> ids;
  for (const nlohmann::json& c : report.at("checks")) {
    ids.push_back(c.at("id"));
    EXPECT_GE(c.at("durationSeconds").get<double>(), 0.0);
    EXPECT_FALSE(c.at("description").get<std::string>().empty());
    for (const char* list : {"failures", "warnings", "notes"})
      EXPECT_TRUE(c.at("details").at(list).is_array()) << c.dump();
    const bool bad = c.at("result") == "failed" || c.at("result") == "crashed";
    // Only failed or crashed checks carry a replay command.
    EXPECT_EQ(c.contains("replay"), bad) << c.dump();
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"fixture-passes", "fixture-fails", "fixture-skips",
                                           "fixture-aborts", "fixture-exits", "fixture-throws",
                                           "fixture-hangs"}));

  const nlohmann::json& fails = CheckNamed(report, "fixture-fails");
  EXPECT_EQ(fails.at("result"), "failed");
  EXPECT_EQ(fails.at("level"), 1);
  EXPECT_EQ(fails.at("details").at("failures").size(), 2u);
  EXPECT_EQ(fails.at("details").at("warnings"), nlohmann::json({"global setup took 3 s"}));
  // A path with no characters the shell treats specially is printed without quotes.
  EXPECT_EQ(fails.at("replay"), std::string("validate_runner_fixture ") + BOXWANDER_MODULE_PATH +
                                    " --only '^fixture-fails$' --seed 42 --level 5");
  EXPECT_EQ(CheckNamed(report, "fixture-passes").at("details").at("notes"),
            nlohmann::json({"covered the passing case"}));
  EXPECT_EQ(CheckNamed(report, "fixture-skips").at("details").at("reason"),
            "the module declares no float support");
  EXPECT_NE(CheckNamed(report, "fixture-aborts")
                .at("details")
                .at("reason")
                .get<std::string>()
                .find("signal 6"),
            std::string::npos);
}

TEST_F(ValidateRunnerFiles, HandsTheChildItsSeedLevelAndModule) {
  const std::string file = path("report.json");
  // The unanchored pattern matches by substring, and level 8 is needed for a check of level 8 to
  // run.
  const Ran ran = Fixture({"--only", "thorough", "--level", "8", "--seed", "99", "--json", file});
  EXPECT_EQ(ran.status, 0) << ran.out;
  EXPECT_EQ(CheckNamed(ReadJson(file), "fixture-thorough").at("details").at("notes"),
            nlohmann::json({std::string("seed 99, level 8, module ") + BOXWANDER_MODULE_PATH}));
}

// The same checks run in this process come to the same results (a crash would end the run,
// so only those that end).
TEST_F(ValidateRunnerFiles, InProcessComesToTheSameResults) {
  // Only checks that end on their own: throws still counts as crashed, but it does not end the
  // process.
  const std::vector<std::string> only = {"--only", "passes|fails|skips|throws", "--seed", "5"};
  std::vector<nlohmann::json> reports;
  for (bool inProcess : {false, true}) {
    std::vector<std::string> args = only;
    // Both runs write the same file, each overwriting the last, and it is read straight after each
    // run.
    args.insert(args.end(), {"--json", path("r.json")});
    if (inProcess)
      args.push_back("--in-process");
    EXPECT_EQ(Fixture(args).status, 1);
    nlohmann::json report = ReadJson(path("r.json"));
    for (nlohmann::json& c : report.at("checks"))
      c.erase("durationSeconds");
    report.erase("durationSeconds");
    reports.push_back(report);
  }
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(reports[0].at("summary"),
            nlohmann::json({{"passed", 1}, {"failed", 1}, {"skipped", 1}, {"crashed", 1}}));
}

// Listing shows checks of every level, including those above the default, and prints no
// "Validating" header.
TEST(ValidateRunner, ListShowsEveryCheckAtEveryLevelAndRunsNone) {
  const Ran ran = Fixture({"--list"});
  EXPECT_EQ(ran.status, 0) << ran.out;
  EXPECT_EQ(ran.out.find("Validating"), std::string::npos) << ran.out;
  for (const char* line :
       {"fixture-passes    level 1   Passes and says what it covered.\n",
        "fixture-hangs     level 4   Never ends.\n",
        "fixture-thorough  level 8   Runs only at high levels and tells what it was given.\n"})
    EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\nin:\n" << ran.out;

  const Ran one = Fixture({"--list", "--only", "aborts"});
  // The id column narrows to the longest listed id, so a single check is followed by just two
  // spaces.
  EXPECT_EQ(one.out, "fixture-aborts  level 2   Aborts the process.\n");
}

struct RefusedCase {
  std::vector<std::string> args;
  std::string said;
};

TEST_F(ValidateRunnerFiles, RefusesCommandLinesThatCannotRun) {
  std::ofstream(path("file")) << "a file, not a folder";
  const std::vector<RefusedCase> cases = {
      {{RUNNER_FIXTURE, "--level", "0"}, "--level: Value 0 not in range 1 to 10"},
      {{RUNNER_FIXTURE, "--level", "11"}, "--level: Value 11 not in range 1 to 10"},
      {{RUNNER_FIXTURE, "--only", "("}, "--only: not a regular expression"},
      {{RUNNER_FIXTURE, "--only", "thorough"}, "no check matches --only thorough at level 5"},
      {{RUNNER_FIXTURE, "/no/such/module.so"}, "no module file at /no/such/module.so"},
      {{RUNNER_FIXTURE, BOXWANDER_MODULE_PATH, "--only", "passes", "--json",
        path("file") + "/r.json"},
       "the JSON report: " + path("file") + "/r.json: "},
      {{BOXWANDER_TOOL, "validate", "/no/such/module.so"},
       "boxwander validate: no module file at /no/such/module.so"},
      {{BOXWANDER_TOOL, "validate", "--level", "0"}, "--level: Value 0 not in range 1 to 10"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.said);
    const Ran ran = RunProgram(c.args);
    // Status 2 marks a command line refused before any check runs, apart from 1 for failures and 0
    // for success.
    EXPECT_EQ(ran.status, 2) << ran.out;
    EXPECT_NE(ran.out.find(c.said), std::string::npos) << ran.out;
  }
}

}  // namespace
}  // namespace boxwander::validate
