// The parameter, buffer, thread and time checks pass on our own module, at the cheapest
// level and at the default one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "validate/check.h"

namespace boxwander::validate {
namespace {

std::vector<Check> RenderChecks() {
  std::vector<Check> all;
  for (auto group : {ParameterChecks, BufferChecks, ThreadChecks, TimeChecks}) {
    for (Check& c : group()) {
      all.push_back(std::move(c));
    }
  }
  return all;
}

std::string Report(const CheckContext& ctx) {
  std::string text;
  for (const std::string& line : ctx.failures()) {
    text += "  failed: " + line + "\n";
  }
  for (const std::string& line : ctx.notes()) {
    text += "  note: " + line + "\n";
  }
  if (!ctx.skipReason().empty()) {
    text += "  skipped: " + ctx.skipReason() + "\n";
  }
  return text;
}

class RenderCheck : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RenderCheck, PassesOnOurModuleAtLevelsOneAndFive) {
  const Check check = RenderChecks().at(GetParam());
  for (const int level : {1, 5}) {
    SCOPED_TRACE("level " + std::to_string(level));
    CheckContext ctx(BOXWANDER_MODULE_PATH, 20261213, level);
    check.run(ctx);
    std::printf("%s", Report(ctx).c_str());
    EXPECT_FALSE(ctx.failed()) << Report(ctx);
    EXPECT_EQ(ctx.skipReason(), "") << Report(ctx);
  }
}

INSTANTIATE_TEST_SUITE_P(Checks, RenderCheck,
                         ::testing::Range<std::size_t>(0, RenderChecks().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = RenderChecks().at(info.param).id;
                           for (char& c : name) {
                             c = c == '-' ? '_' : c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace boxwander::validate
