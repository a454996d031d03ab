#pragma once

#include <bit>
#include <cstdint>

namespace boxwander::test {

// A double's bits: results are compared bit for bit, so that -0.0 and the NaNs count.
inline std::uint64_t Bits(double v) {
  return std::bit_cast<std::uint64_t>(v);
}

}  // namespace boxwander::test
