#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace boxwander::validate {

// What one check found. A check runs alone (in a child process unless asked otherwise) on
// a host of its own, so a crash or a hang ends only that check.
enum class Outcome { kPassed, kFailed, kSkipped, kCrashed };

// "passed", "failed", "skipped", "crashed".
const char* OutcomeName(Outcome outcome) noexcept;

// What a check is given and how it reports. A check that calls fail() at least once has
// failed; it may go on to report more findings (each is one line of the report).
class CheckContext {
 public:
  CheckContext(std::string modulePath, std::uint64_t seed, int level)
      : modulePath_(std::move(modulePath)), seed_(seed), level_(level) {}

  const std::string& modulePath() const noexcept { return modulePath_; }
  // Seeds every random choice of the check: the same seed replays the same run.
  std::uint64_t seed() const noexcept { return seed_; }
  // 1 (cheap) .. 10 (thorough): a check may do more work at higher levels.
  int level() const noexcept { return level_; }

  // A finding: what the host expected and what the module did, with where ("smart render,
  // 16-bit, downsampling 1/3: ...").
  void fail(const std::string& where, const std::string& expected, const std::string& happened);
  // The check cannot run here (why); ends as skipped unless it also failed.
  void skip(const std::string& why);
  // Worth telling, not a failure (a slow command).
  void warn(const std::string& what);
  // A line for the report's details (what was covered).
  void note(const std::string& what);

  bool failed() const noexcept { return !failures_.empty(); }
  const std::vector<std::string>& failures() const noexcept { return failures_; }
  const std::vector<std::string>& warnings() const noexcept { return warnings_; }
  const std::vector<std::string>& notes() const noexcept { return notes_; }
  const std::string& skipReason() const noexcept { return skipReason_; }

 private:
  std::string modulePath_;
  std::uint64_t seed_;
  int level_;
  std::vector<std::string> failures_;
  std::vector<std::string> warnings_;
  std::vector<std::string> notes_;
  std::string skipReason_;
};

// One check: a stable kebab-case id, a one-sentence description for `--list`, the lowest
// level that runs it, and how long it may take before it counts as hung (seconds, at the
// default level; the runner may scale it with the level).
struct Check {
  std::string id;
  std::string description;
  int level = 1;
  double timeLimitSeconds = 30;
  std::function<void(CheckContext&)> run;
};

// Each group of checks lives in a file of its own; All() gathers them in the order they run
// (cheap first).
std::vector<Check> LoadingChecks();
std::vector<Check> LifecycleChecks();
std::vector<Check> FaultChecks();
std::vector<Check> ParameterChecks();
std::vector<Check> BufferChecks();
std::vector<Check> ThreadChecks();
std::vector<Check> TimeChecks();
std::vector<Check> AllChecks();

}  // namespace boxwander::validate
