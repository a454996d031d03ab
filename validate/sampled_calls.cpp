#include "validate/sampled_calls.h"

#include <algorithm>
#include <set>

namespace boxwander::validate {
namespace {

// splitmix64: the same picks on every platform and standard library.
std::uint64_t Next(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

std::vector<std::int64_t> SampledCalls(std::int64_t made, int level, std::uint64_t seed) {
  std::vector<std::int64_t> calls;
  if (made <= 0) {
    return calls;
  }
  const std::int64_t extra = std::max(level - 1, 0);
  if (level >= kEveryCallLevel || made <= extra + 2) {
    for (std::int64_t n = 1; n <= made; ++n) {
      calls.push_back(n);
    }
    return calls;
  }
  std::set<std::int64_t> picked{1, made};
  std::uint64_t state = seed;
  // made - 2 > extra here, so the inner calls always hold enough distinct picks.
  while (static_cast<std::int64_t>(picked.size()) < extra + 2) {
    picked.insert(2 +
                  static_cast<std::int64_t>(Next(state) % static_cast<std::uint64_t>(made - 2)));
  }
  calls.assign(picked.begin(), picked.end());
  return calls;
}

}  // namespace boxwander::validate
