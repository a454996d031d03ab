#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// Error-free transformations on doubles: sums and products whose rounding error is itself
// a double, so that a result can be checked exactly with nothing but IEEE arithmetic in
// round to nearest. They need no fused multiply-add (the build forbids contraction) and no
// wider type, so they give the same bits on every platform.
namespace boxwander::exact {

// hi + lo, with hi the rounded value and lo what rounding lost.
struct Pair {
  double hi;
  double lo;
};

// a + b == hi + lo exactly, for any order of magnitude (no overflow).
inline Pair TwoSum(double a, double b) noexcept {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a == hi + lo, each half with at most 26 significant bits (Veltkamp).
inline Pair Split(double a) noexcept {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b == hi + lo exactly (Dekker), as long as the split cannot overflow (|a|, |b| below
// 2^995) and no partial product falls into the subnormal range (|a|, |b| of at least 2^-450
// or exact integers).
inline Pair TwoProduct(double a, double b) noexcept {
  const double p = a * b;
  const Pair x = Split(a);
  const Pair y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// 2^k, exactly, for -1074 <= k <= 1023.
inline double PowerOfTwo(int k) noexcept {
  if (k >= -1022) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
  }
  return std::bit_cast<double>(std::uint64_t{1} << (k + 1074));
}

// floor(log2 |v|) for a finite v other than zero, subnormals included.
inline int BinaryExponent(double v) noexcept {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v) & 0x7FFF'FFFF'FFFF'FFFFull;
  const auto biased = static_cast<int>(bits >> 52);
  if (biased != 0) {
    return biased - 1023;
  }
  return 63 - std::countl_zero(bits) - 1074;
}

// The neighbours of a positive finite double (the next one above may be infinity).
inline double NextUp(double v) noexcept {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) + 1);
}
inline double NextDown(double v) noexcept {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) - 1);
}
// Whether the last bit of a positive double's significand is 0 (ties go there).
inline bool EvenSignificand(double v) noexcept {
  return (std::bit_cast<std::uint64_t>(v) & 1u) == 0;
}

// The sign (-1, 0, 1) of the exact sum of the terms: they are gathered into a
// non-overlapping expansion (Shewchuk's grow-expansion), whose sign is that of its largest
// component. No term may be so large that a partial sum overflows.
template <std::size_t N>
int SignOfExactSum(const std::array<double, N>& terms) noexcept {
  std::array<double, N> expansion{};
  std::size_t size = 0;
  for (const double term : terms) {
    double carry = term;
    for (std::size_t i = 0; i < size; ++i) {
      const Pair s = TwoSum(carry, expansion[i]);
      expansion[i] = s.lo;
      carry = s.hi;
    }
    expansion[size++] = carry;
  }
  for (std::size_t i = size; i-- > 0;) {
    if (expansion[i] != 0.0) {
      return expansion[i] > 0.0 ? 1 : -1;
    }
  }
  return 0;
}

}  // namespace boxwander::exact
