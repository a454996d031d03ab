#pragma once

// The test's own referee for square roots of sums of squares: integers of a few thousand
// bits, no floating-point arithmetic beyond reading a double's bits, so that it shares
// nothing with the code it judges.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

namespace boxwander::test {

__extension__ typedef unsigned __int128 U128;

// v = m * 2^e with an integer m below 2^53, for a finite v >= 0.
struct Scaled {
  std::uint64_t m;
  int e;
};

inline Scaled Decompose(double v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) {
    return {fraction, -1074};
  }
  return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

// The sign of a * 2^sa + b * 2^sb - c * 2^sc for 128-bit a, b, c and shifts >= 0.
inline int CompareShiftedSum(U128 a, int sa, U128 b, int sb, U128 c, int sc) {
  // Every square of a double and every sum of two fits: exponents span about 4200 bits.
  constexpr int kLimbs = 140;
  std::array<std::uint32_t, kLimbs> left{};
  std::array<std::uint32_t, kLimbs> right{};
  const auto add = [](std::array<std::uint32_t, kLimbs>& n, U128 v, int shift) {
    int limb = shift / 32;
    // v spread over five limbs by the shift within a limb, then carried upwards.
    U128 low = v << (shift % 32);
    std::uint64_t spill = shift % 32 == 0 ? 0 : static_cast<std::uint64_t>(v >> (128 - shift % 32));
    std::uint64_t carry = 0;
    for (int i = 0; limb < kLimbs && (i < 5 || carry != 0); ++i, ++limb) {
      std::uint64_t part = 0;
      if (i < 4) {
        part = static_cast<std::uint32_t>(low >> (32 * i));
      } else if (i == 4) {
        part = spill;
      }
      const std::uint64_t sum = n[static_cast<std::size_t>(limb)] + part + carry;
      n[static_cast<std::size_t>(limb)] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
  };
  add(left, a, sa);
  add(left, b, sb);
  add(right, c, sc);
  for (int i = kLimbs; i-- > 0;) {
    const auto l = left[static_cast<std::size_t>(i)];
    const auto r = right[static_cast<std::size_t>(i)];
    if (l != r) {
      return l > r ? 1 : -1;
    }
  }
  return 0;
}

// The sign of x^2 + y^2 - ((p + q) / 2)^2, exactly, for finite x, y and 0 <= p <= q
// neighbours (q may be 2^1024, passed as its Scaled form).
inline int CompareWithMidpoint(double x, double y, Scaled p, Scaled q) {
  const Scaled sx = Decompose(x < 0 ? -x : x);
  const Scaled sy = Decompose(y < 0 ? -y : y);
  const int e0 = p.e < q.e ? p.e : q.e;
  // (p + q) / 2 = k * 2^(e0 - 1); k below 2^55.
  const U128 k = (U128{p.m} << (p.e - e0)) + (U128{q.m} << (q.e - e0));
  const int base = std::min({2 * sx.e, 2 * sy.e, 2 * (e0 - 1)});
  return CompareShiftedSum(U128{sx.m} * sx.m, 2 * sx.e - base, U128{sy.m} * sy.m, 2 * sy.e - base,
                           k * k, 2 * (e0 - 1) - base);
}

// Whether r is sqrt(x^2 + y^2) rounded to the nearest double, ties to even, for finite x, y.
inline bool IsCorrectlyRoundedRoot(double x, double y, double r) {
  if (!(r >= 0.0) || std::bit_cast<std::uint64_t>(r) >> 63 != 0) {
    return false;  // NaN, negative or -0
  }
  if (x == 0.0 && y == 0.0) {
    return r == 0.0;
  }
  if (r == 0.0) {
    return false;  // the root of a positive sum is at least the smallest double's half
  }
  constexpr double kMax = std::numeric_limits<double>::max();
  const Scaled beyondMax{std::uint64_t{1} << 52, 972};  // 2^1024
  const bool even = (std::bit_cast<std::uint64_t>(r) & 1u) == 0;
  if (r == std::numeric_limits<double>::infinity()) {
    // Infinity is the rounding of everything from half way past the largest double on.
    return CompareWithMidpoint(x, y, Decompose(kMax), beyondMax) >= 0;
  }
  const double prev = std::bit_cast<double>(std::bit_cast<std::uint64_t>(r) - 1);
  const Scaled above =
      r == kMax ? beyondMax : Decompose(std::bit_cast<double>(std::bit_cast<std::uint64_t>(r) + 1));
  const int low = CompareWithMidpoint(x, y, Decompose(prev), Decompose(r));
  const int high = CompareWithMidpoint(x, y, Decompose(r), above);
  return low >= 0 && high <= 0 && ((low != 0 && high != 0) || even);
}

}  // namespace boxwander::test
