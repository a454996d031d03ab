#include "common/correctly_rounded_hypot.h"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "common/exact_arithmetic.h"

namespace boxwander {

namespace {

using exact::Pair;

// a^2 + b^2 as the exact sum of four doubles.
struct SumOfSquares {
  Pair a2;
  Pair b2;
};

// The sign of S - (c + offset)^2, exactly. c * 2 * offset must be exact (offset a power of
// two, or c and offset small integers) and so must offset^2.
int SignOfExcess(const SumOfSquares& s, double c, double offset) noexcept {
  const Pair c2 = exact::TwoProduct(c, c);
  return exact::SignOfExactSum(std::array<double, 8>{s.a2.hi, s.a2.lo, s.b2.hi, s.b2.lo, -c2.hi,
                                                     -c2.lo, -(c * (2.0 * offset)),
                                                     -(offset * offset)});
}

// Moves the candidate c on its grid (prev and next give the neighbours, even says which
// of two neighbours wins a tie) until sqrt(S) lies within half a step of it.
template <class Prev, class Next, class Even>
double SettleOnGrid(const SumOfSquares& s, double c, Prev prev, Next next, Even even) noexcept {
  for (;;) {
    const double above = next(c);
    const int overAbove = SignOfExcess(s, c, (above - c) * 0.5);
    if (overAbove > 0) {
      c = above;
      continue;
    }
    if (overAbove == 0) {
      return even(c) ? c : above;
    }
    const double below = prev(c);
    const int overBelow = SignOfExcess(s, c, (below - c) * 0.5);
    if (overBelow < 0) {
      c = below;
      continue;
    }
    if (overBelow == 0) {
      return even(c) ? c : below;
    }
    return c;
  }
}

// a in [1, 2), 2^-26 <= b <= a: every square and rounding error below stays normal.
double RootInFirstBinades(double a, double b) noexcept {
  const SumOfSquares s{exact::TwoProduct(a, a), exact::TwoProduct(b, b)};
  const Pair head = exact::TwoSum(s.a2.hi, s.b2.hi);
  const double tail = head.lo + (s.a2.lo + s.b2.lo);
  const double c = std::sqrt(head.hi);  // within about one step of the root

  // sqrt(S) - c = (S - c^2) / (sqrt(S) + c). S - c^2 is formed to about 2^-98 (head.hi -
  // c^2 is exact, both lying within a factor 2), so q is off by less than 2^-96, while the
  // steps are at least 2^-52: away from the midpoints the rounding is settled here.
  const Pair c2 = exact::TwoProduct(c, c);
  const double q = (((head.hi - c2.hi) - c2.lo) + tail) / (2.0 * c);
  const double up = exact::NextUp(c) - c;
  const double down = c - exact::NextDown(c);
  const double margin = up * 0x1p-30;
  if (q > -0.5 * down + margin && q < 0.5 * up - margin) {
    return c;
  }
  if (q > 0.5 * up + margin && q < up - margin) {
    return exact::NextUp(c);
  }
  if (q < -0.5 * down - margin && q > -down + margin) {
    return exact::NextDown(c);
  }
  return SettleOnGrid(s, c, exact::NextDown, exact::NextUp, exact::EvenSignificand);
}

// Both arguments subnormal: the result lies below 2^-1021, where the doubles are the
// multiples of 2^-1074, so it is the root of an integer sum of squares rounded to an integer.
double SubnormalHypot(double a, double b) noexcept {
  const double toIntegers = exact::PowerOfTwo(51);
  const double x = a * exact::PowerOfTwo(1023) * toIntegers;  // exact: integers below 2^52
  const double y = b * exact::PowerOfTwo(1023) * toIntegers;
  const SumOfSquares s{exact::TwoProduct(x, x), exact::TwoProduct(y, y)};
  const double root = std::sqrt(s.a2.hi + s.b2.hi);
  // Rounded to an integer by the addition (the root lies below 2^53).
  const double c = root < 0x1p52 ? (root + 0x1p52) - 0x1p52 : root;
  // A root of an integer is never half way between two integers: no ties.
  const double n = SettleOnGrid(
      s, c, [](double v) { return v - 1.0; }, [](double v) { return v + 1.0; },
      [](double) { return true; });
  return n * exact::PowerOfTwo(-1074);
}

}  // namespace

double CorrectlyRoundedHypot(double x, double y) noexcept {
  if (std::isinf(x) || std::isinf(y)) {
    return std::numeric_limits<double>::infinity();
  }
  if (std::isnan(x) || std::isnan(y)) {
    return x + y;
  }
  double a = std::fabs(x);
  double b = std::fabs(y);
  if (a < b) {
    std::swap(a, b);
  }
  if (b == 0.0) {
    return a;
  }
  const int e = exact::BinaryExponent(a);
  if (e < -1022) {
    return SubnormalHypot(a, b);
  }
  // b < 2^(e - 26): b^2 / 2a, which exceeds sqrt(a^2 + b^2) - a, is below half a step of a.
  if (e - exact::BinaryExponent(b) >= 27) {
    return a;
  }
  // Scaled by powers of two into [1, 2), exactly; scaled back by one multiplication, which
  // overflows exactly when the rounded result does.
  const double down = exact::PowerOfTwo(-e);
  return RootInFirstBinades(a * down, b * down) * exact::PowerOfTwo(e);
}

}  // namespace boxwander
