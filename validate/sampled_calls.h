#pragma once

#include <cstdint>
#include <vector>

namespace boxwander::validate {

// Which of a command's `made` calls of one operation to fail, in ascending order: every
// one from level kEveryCallLevel up; below it the first, the last and level - 1 more picked
// by the seed (the same seed picks the same calls).
inline constexpr int kEveryCallLevel = 7;
std::vector<std::int64_t> SampledCalls(std::int64_t made, int level, std::uint64_t seed);

}  // namespace boxwander::validate
