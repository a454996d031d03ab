#include "common/portable_atan2.h"

#include <cmath>

#include "common/double_double.h"
#include "common/exact_arithmetic.h"
#include "common/truncate.h"

namespace boxwander {

namespace {

using dd::Add;
using dd::Divide;
using dd::Multiply;
using exact::Pair;

constexpr Pair kPi{0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr Pair kHalfPi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr Pair kQuarterPi{0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55};
// atan(j / 8) for j = 0 .. 8, each a sum of two doubles about 2^-106 close.
constexpr Pair kAtanEighths[9] = {
    {0.0, 0.0},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// atan(t) for 0 <= t <= 1: atan(c) + atan(u) with c the nearest eighth and
// u = (t - c) / (1 + t c), |u| < 1/15, whose series u - u^3/3 + ... reaches 2^-110 by u^27.
Pair AtanUpToOne(Pair t) {
  const std::int32_t j = TruncateToInt32(t.hi * 8.0 + 0.5);  // 0 .. 8, the nearest eighth
  const double c = j / 8.0;
  const Pair u = Divide(Add(t, {-c, 0.0}), Add({1.0, 0.0}, Multiply(t, {c, 0.0})));
  const Pair u2 = Multiply(u, u);
  Pair series{0.0, 0.0};
  for (int k = 13; k >= 0; --k) {
    const Pair term = dd::Reciprocal(2 * k + 1);
    series = Add(Multiply(series, {-u2.hi, -u2.lo}), term);
  }
  return Add(kAtanEighths[j], Multiply(u, series));
}

}  // namespace

double PortableAtan2(double y, double x) noexcept {
  if (std::isnan(x) || std::isnan(y)) {
    return x + y;
  }
  const bool left = std::signbit(x);
  double a = std::fabs(y);
  double b = std::fabs(x);
  Pair angle{0.0, 0.0};
  if (a == 0.0) {
    angle = left ? kPi : Pair{0.0, 0.0};
  } else if (std::isinf(a) && std::isinf(b)) {
    angle = left ? Add(kPi, {-kQuarterPi.hi, -kQuarterPi.lo}) : kQuarterPi;
  } else if (b == 0.0 || std::isinf(a)) {
    angle = kHalfPi;
  } else if (std::isinf(b)) {
    angle = left ? kPi : Pair{0.0, 0.0};
  } else {
    // Both scaled by the larger one's power of two: the quotient's parts stay normal.
    const int e = exact::BinaryExponent(a > b ? a : b);
    const double scale = e >= -1022 ? exact::PowerOfTwo(-e) : exact::PowerOfTwo(1022);
    a *= scale;
    b *= scale;
    if (e < -1022) {
      a *= exact::PowerOfTwo(-e - 1022);
      b *= exact::PowerOfTwo(-e - 1022);
    }
    const bool steep = a > b;
    const Pair t = steep ? Divide({b, 0.0}, {a, 0.0}) : Divide({a, 0.0}, {b, 0.0});
    const Pair inner = AtanUpToOne(t);
    angle = steep ? Add(kHalfPi, {-inner.hi, -inner.lo}) : inner;
    if (left) {
      angle = Add(kPi, {-angle.hi, -angle.lo});
    }
  }
  const double rounded = angle.hi + angle.lo;
  return std::signbit(y) ? -rounded : rounded;
}

}  // namespace boxwander
