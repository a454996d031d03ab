#include "common/portable_pow.h"

#include <cmath>
#include <limits>

#include "common/double_double.h"
#include "common/exact_arithmetic.h"

namespace boxwander {

namespace {

using exact::Pair;

constexpr double kInf = std::numeric_limits<double>::infinity();
// ln 2 as a sum of two doubles, about 2^-106 close.
constexpr Pair kLn2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};

using dd::Add;
using dd::Divide;
using dd::Multiply;
using dd::Normalize;
using dd::Reciprocal;

// ln m for m in [0.7, 1.42]: 2 atanh(s) with s = (m - 1) / (m + 1), |s| < 0.172, summed as
// s (2 + 2 s^2 / 3 + 2 s^4 / 5 + ...) until the terms fall below 2^-110 of the sum.
Pair LogNearOne(double m) {
  const Pair s = Divide({m - 1.0, 0.0}, exact::TwoSum(m, 1.0));  // m - 1 is exact
  const Pair t = Multiply(s, s);
  // The terms of order t^11 and up stay below 2^-56 of the sum: plain doubles suffice.
  double tail = 0.0;
  for (int k = 21; k >= 11; --k) {
    tail = tail * t.hi + 1.0 / (2 * k + 1);
  }
  Pair series{tail, 0.0};
  for (int k = 10; k >= 0; --k) {
    series = Add(Multiply(series, t), Reciprocal(2 * k + 1));
  }
  const Pair half = Multiply(s, series);
  return {half.hi * 2.0, half.lo * 2.0};
}

// ln |x| for finite x other than 0: x = 2^k m with m in [0.7, 1.42].
Pair Log(double x) {
  int k = exact::BinaryExponent(x);
  // Scaled into [1, 2) exactly; a subnormal x needs two factors.
  const double m1 = k >= -1022 ? x * exact::PowerOfTwo(-k)
                               : x * exact::PowerOfTwo(1022) * exact::PowerOfTwo(-k - 1022);
  const bool halve = m1 > 1.4142135623730951;
  if (halve) {
    ++k;
  }
  const Pair kLn = Multiply({static_cast<double>(k), 0.0}, kLn2);
  return Add(kLn, LogNearOne(halve ? m1 * 0.5 : m1));
}

// exp(v) = 2^k exp(r) with r = v - k ln 2, |r| <= 0.35; exp(r) = exp(r / 256)^256, the
// small exponential by its Taylor series to r^10 / 10!. Returns the significand part and k.
struct Scaled {
  Pair value;
  int k;
};
Scaled Exp(Pair v) {
  const double kReal = std::floor(v.hi / kLn2.hi + 0.5);
  const Pair r = Add(v, Multiply({-kReal, 0.0}, kLn2));
  const Pair small{r.hi * 0x1p-8, r.lo * 0x1p-8};
  Pair e{1.0, 0.0};
  for (int n = 10; n >= 1; --n) {
    e = Add(Multiply(Multiply(e, small), Reciprocal(n)), {1.0, 0.0});
  }
  for (int i = 0; i < 8; ++i) {
    e = Multiply(e, e);
  }
  return {e, static_cast<int>(kReal)};
}

bool IsInteger(double y) {
  return std::floor(y) == y;
}
bool IsOddInteger(double y) {
  // Beyond 2^53 every double is even.
  return IsInteger(y) && std::fabs(y) < 0x1p53 && !IsInteger(y * 0.5);
}

// |x|^y for finite x other than 0 and finite y other than 0.
double PowerOfMagnitude(double x, double y) {
  const Pair lnX = Log(std::fabs(x));
  const Pair product = exact::TwoProduct(y, lnX.hi);
  const Pair v = Normalize(product.hi, product.lo + y * lnX.lo);
  // Beyond these the power overflows or vanishes whatever the low bits (with margin).
  if (v.hi > 710.0) {
    return kInf;
  }
  if (v.hi < -746.0) {
    return 0.0;
  }
  const Scaled e = Exp(v);
  const double rounded = e.value.hi + e.value.lo;
  // Two factors, so that 2^k needs no exponent beyond the doubles' own range.
  const int first = e.k / 2;
  return rounded * exact::PowerOfTwo(first) * exact::PowerOfTwo(e.k - first);
}

}  // namespace

double PortablePow(double x, double y) noexcept {
  if (y == 0.0 || x == 1.0) {
    return 1.0;
  }
  if (std::isnan(x) || std::isnan(y)) {
    return x + y;
  }
  const bool oddY = IsOddInteger(y);
  if (x == 0.0) {
    const double magnitude = y < 0.0 ? kInf : 0.0;
    return oddY ? std::copysign(magnitude, x) : magnitude;
  }
  if (std::isinf(y)) {
    const double ax = std::fabs(x);
    if (ax == 1.0) {
      return 1.0;
    }
    return (ax < 1.0) == (y < 0.0) ? kInf : 0.0;
  }
  if (std::isinf(x)) {
    const double magnitude = y < 0.0 ? 0.0 : kInf;
    return x < 0.0 && oddY ? -magnitude : magnitude;
  }
  if (x < 0.0 && !IsInteger(y)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (y == 1.0) {
    return x;
  }
  if (y == 2.0) {
    return x * x;  // one rounding: exact midpoints go to even
  }
  const double magnitude = PowerOfMagnitude(x, y);
  return x < 0.0 && oddY ? -magnitude : magnitude;
}

}  // namespace boxwander
