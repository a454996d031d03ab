// The loading, lifecycle and fault checks against the built module, in-process: our module
// passes every one of them: cheaply, at the default level and with every call failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "minihost/file_bytes.h"
#include "tests/common/module_host.h"
#include "validate/check.h"
#include "validate/module_exports.h"
#include "validate/sampled_calls.h"

namespace boxwander::test {
namespace {

using validate::Check;
using validate::CheckContext;

// Moves the checks of the loading, lifecycle and fault groups into one list in that order, so the
// id test below sees duplicates across groups as well as within one.
std::vector<Check> OurChecks() {
  std::vector<Check> checks;
  for (auto group : {validate::LoadingChecks, validate::LifecycleChecks, validate::FaultChecks}) {
    for (Check& c : group()) {
      checks.push_back(std::move(c));
    }
  }
  return checks;
}

// Puts each failure on its own line indented by two spaces, so the assertion message lists them
// under the check id; an empty list gives an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += "\n  " + line;
  }
  return text;
}

class HostChecksAtLevel : public testing::TestWithParam<int> {};

TEST_P(HostChecksAtLevel, OurModulePassesEveryCheck) {
  const std::vector<Check> checks = OurChecks();
  ASSERT_FALSE(checks.empty());
  for (const Check& check : checks) {
    // A fresh context per check, so no failure or skip carries over; the fixed seed makes a
    // failing run replay exactly, and the level comes from the test parameter.
    CheckContext ctx(BOXWANDER_MODULE_PATH, 20260101, GetParam());
    check.run(ctx);
    EXPECT_FALSE(ctx.failed()) << check.id << Lines(ctx.failures());
    // A skipped check would leave failed() false, so a skip is caught here: every check must
    // actually run on our module.
    EXPECT_EQ(ctx.skipReason(), "") << check.id;
  }
}

// Runs the whole list at the cheapest level, the default and the highest, naming the instances
// Level1, Level5 and Level10.
INSTANTIATE_TEST_SUITE_P(Levels, HostChecksAtLevel, testing::Values(1, 5, 10),
                         [](const testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

TEST(HostCheckIds, AreUniqueKebabCaseAndGrouped) {
  std::vector<std::string> seen;
  for (const Check& check : OurChecks()) {
    // Counting before the push finds an id that appeared earlier in the list, whatever group it
    // came from.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), check.id), 0) << check.id;
    seen.push_back(check.id);
    // npos means every character is a lowercase letter or hyphen; an empty id also passes this
    // line but fails the group test below.
    EXPECT_EQ(check.id.find_first_not_of("abcdefghijklmnopqrstuvwxyz-"), std::string::npos)
        << check.id;
    // Every id carries the prefix of one of the three groups, with render-books-balance as the one
    // named exception.
    const bool grouped = check.id.starts_with("load-") || check.id.starts_with("lifecycle-") ||
                         check.id.starts_with("faults-") || check.id == "render-books-balance";
    EXPECT_TRUE(grouped) << check.id;
    EXPECT_FALSE(check.description.empty()) << check.id;
  }
  // Fixture modules are written against these.
  for (const char* fixed :
       {"load-unknown-selector", "render-books-balance", "faults-smart-render"}) {
    // Exactly once: missing or duplicated, the id would not match what the fixture modules expect.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), fixed), 1) << fixed;
  }
}

// The table gives first and last plus one pick per level (level 1 gives 2, 3 gives 4, 5 gives 6),
// capped at the calls made: 6 calls at level 5 and 7 at level 10 take every call, and 0 calls take
// none.
TEST(SampledCalls, FirstLastAndSeededPicksBelowEveryCallLevel) {
  struct Case {
    std::int64_t made;
    int level;
    std::size_t expectedCount;
  };
  const Case cases[] = {
      {0, 5, 0},   {1, 1, 1},   {2, 1, 2},
      {3, 1, 2},   {6, 5, 6},   {100, 1, 2},
      {100, 3, 4}, {100, 5, 6}, {100, validate::kEveryCallLevel, 100},
      {7, 10, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.made) + " calls at level " + std::to_string(c.level));
    const std::vector<std::int64_t> calls = validate::SampledCalls(c.made, c.level, 42);
    ASSERT_EQ(calls.size(), c.expectedCount);
    if (calls.empty()) {
      continue;
    }
    EXPECT_EQ(calls.front(), 1);
    EXPECT_EQ(calls.back(), c.made);
    EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
    // With the sorted check above, no equal neighbours means the call numbers strictly increase.
    EXPECT_EQ(std::adjacent_find(calls.begin(), calls.end()), calls.end()) << "a call twice";
    EXPECT_EQ(validate::SampledCalls(c.made, c.level, 42), calls) << "the seed replays";
  }
  // Over 1000 calls the seed must change which calls are picked, or the seed would have no effect.
  EXPECT_NE(validate::SampledCalls(1000, 5, 1), validate::SampledCalls(1000, 5, 2));
}

TEST(ModuleExports, OurModuleExportsOnlyItsEntry) {
  const std::vector<std::uint8_t> image = minihost::ReadFileBytes(BOXWANDER_MODULE_PATH);
  // Reads the exported names from the file's bytes, so the module is never loaded for this.
  EXPECT_EQ(validate::ExportedNames(image), std::vector<std::string>{"EntryPointFunc"});
}

TEST(ModuleExports, DamagedFilesAreRefusedWithoutReadingPastThem) {
  std::vector<std::uint8_t> image = minihost::ReadFileBytes(BOXWANDER_MODULE_PATH);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The first 80 bytes of the real module: a header that begins correctly but ends early.
  const std::vector<std::uint8_t> truncated(image.begin(), image.begin() + 80);
  // A DOS header padded to 64 bytes whose offset field at 0x3C points to byte 240, well past the
  // buffer.
  std::vector<std::uint8_t> pe = {'M', 'Z'};
  pe.resize(0x40, 0);
  pe[0x3C] = 0xF0;  // the PE header would lie past the end
  const Case cases[] = {
      {"not a module", {'#', '!', '/', 'b', 'i', 'n'}},
      {"empty", {}},
      {"truncated ELF", truncated},
      {"PE header past the end", pe},
  };
  for (const Case& c : cases) {
    // Each damaged image must be refused with an exception rather than read out of bounds.
    EXPECT_THROW(validate::ExportedNames(c.bytes), std::runtime_error) << c.name;
  }
}

}  // namespace
}  // namespace boxwander::test
