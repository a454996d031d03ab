// The hypotenuse against an exact referee: integer arithmetic on the doubles' bits decides
// whether a result is the root rounded to nearest, ties to even.
#include "common/correctly_rounded_hypot.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "tests/effect/common/double_bits.h"
#include "tests/effect/common/exact_square_root.h"

namespace boxwander::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Random pairs per class: a few million in all, fewer under the sanitizers, which slow
// this loop some twentyfold.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kPairsPerClass = 40000;
#else
constexpr int kPairsPerClass = 600000;
#endif

::testing::AssertionResult RoundsCorrectly(double x, double y) {
  const double r = CorrectlyRoundedHypot(x, y);
  if (!IsCorrectlyRoundedRoot(x, y, r)) {
    return ::testing::AssertionFailure()
           << std::hexfloat << "hypot(" << x << ", " << y << ") gave " << r;
  }
  // The signs and the order of the arguments play no part.
  if (Bits(CorrectlyRoundedHypot(y, x)) != Bits(r) ||
      Bits(CorrectlyRoundedHypot(-x, y)) != Bits(r) ||
      Bits(CorrectlyRoundedHypot(x, -y)) != Bits(r)) {
    return ::testing::AssertionFailure()
           << std::hexfloat << "hypot(" << x << ", " << y << ") depends on the signs or the order";
  }
  return ::testing::AssertionSuccess();
}

TEST(CorrectlyRoundedHypot, TheRefereeTellsTheRoundedRootFromItsNeighbours) {
  EXPECT_TRUE(IsCorrectlyRoundedRoot(3.0, 4.0, 5.0));
  EXPECT_FALSE(IsCorrectlyRoundedRoot(3.0, 4.0, std::nextafter(5.0, 6.0)));
  EXPECT_FALSE(IsCorrectlyRoundedRoot(3.0, 4.0, std::nextafter(5.0, 4.0)));
  EXPECT_TRUE(IsCorrectlyRoundedRoot(1.0, 1.0, std::sqrt(2.0)));
  EXPECT_FALSE(IsCorrectlyRoundedRoot(1.0, 1.0, std::nextafter(std::sqrt(2.0), 2.0)));
  EXPECT_TRUE(IsCorrectlyRoundedRoot(kMax, kMax, kInf));
  EXPECT_FALSE(IsCorrectlyRoundedRoot(kMax, 0.0, kInf));
  EXPECT_FALSE(IsCorrectlyRoundedRoot(3.0, 4.0, -5.0));
}

// A unit vector of a path: the C libraries disagree on it (1.0 and the next double up),
// and the slope ux / uy that placement forms from it turns -2.5 into -2.4999999999999996.
// Its squares sum to 1 + 2.2147e-16, whose root lies just below the midpoint 1 + 2^-53.
TEST(CorrectlyRoundedHypot, AUnitVectorJustBelowAMidpointGivesOne) {
  const double x = 0.9284766908852594;
  const double y = -0.3713906763541038;
  EXPECT_EQ(CorrectlyRoundedHypot(x, y), 1.0);
  EXPECT_TRUE(IsCorrectlyRoundedRoot(x, y, 1.0));
  EXPECT_FALSE(IsCorrectlyRoundedRoot(x, y, 1.0000000000000002));
  EXPECT_EQ(x / CorrectlyRoundedHypot(x, y) / (y / CorrectlyRoundedHypot(x, y)), -2.5);
}

TEST(CorrectlyRoundedHypot, SpecialValuesAsTheCLibrary) {
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {
      {kInf, 1.0, kInf},
      {-kInf, kNaN, kInf},
      {kNaN, -kInf, kInf},
      {kNaN, 1.0, kNaN},
      {0.0, kNaN, kNaN},
      {0.0, 0.0, 0.0},
      {-0.0, -0.0, 0.0},
      {-3.0, 0.0, 3.0},
      {0.0, -kTiny, kTiny},
      {-3.0, 4.0, 5.0},
      {kMax, kMax, kInf},
      {kMax, 1.0, kMax},
      {kMax, 0x1p997, kMax},
      {kMax, 0x1p998, kInf},
      {0x1p1023, 0x1p1023, 0x1.6a09e667f3bcdp1023},
      {kTiny, kTiny, kTiny},
      {3 * kTiny, 4 * kTiny, 5 * kTiny},
      {kMinNormal, kMinNormal, 0x1.6a09e667f3bcdp-1022},
      {0x1p-1074, 0x1p-1073, 2 * kTiny},  // root 2.236...: rounds down to 2
  };
  for (const Case& c : cases) {
    const double r = CorrectlyRoundedHypot(c.x, c.y);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(r)) << c.x << ", " << c.y;
    } else {
      EXPECT_EQ(Bits(r), Bits(c.expected)) << std::hexfloat << c.x << ", " << c.y << ": " << r;
      EXPECT_TRUE(IsCorrectlyRoundedRoot(c.x, c.y, r)) << std::hexfloat << c.x << ", " << c.y;
    }
  }
}

// Pythagorean triples whose hypotenuse c is an odd integer of 54 bits lie exactly half way
// between two doubles: the even one wins. Scaled by powers of two they stay ties, up to
// the largest and down into the subnormals.
TEST(CorrectlyRoundedHypot, ExactHalfwayPointsGoToTheEvenNeighbour) {
  std::mt19937_64 random(19);
  std::uniform_int_distribution<std::uint64_t> legs(std::uint64_t{67108864},
                                                    std::uint64_t{100000000});
  int ties = 0;
  while (ties < 2000) {
    const std::uint64_t m = legs(random);
    const std::uint64_t n = legs(random) / 3;
    const std::uint64_t a = m * m - n * n;
    const std::uint64_t b = 2 * m * n;
    const std::uint64_t c = m * m + n * n;
    if ((m + n) % 2 == 0 || c >> 53 != 1 || a >> 53 != 0) {
      continue;  // not odd, not 54 bits, or a leg that is not a double
    }
    ++ties;
    // Of c - 1 and c + 1, the one whose halving leaves an even significand.
    const std::uint64_t even = ((c - 1) / 2) % 2 == 0 ? c - 1 : c + 1;
    for (const int scale : {0, -600, 900, -1074, 969}) {
      const double x = std::ldexp(static_cast<double>(a), scale);
      const double y = std::ldexp(static_cast<double>(b), scale);
      const double r = CorrectlyRoundedHypot(x, y);
      ASSERT_TRUE(RoundsCorrectly(x, y)) << a << ", " << b << " * 2^" << scale;
      EXPECT_EQ(r, std::ldexp(static_cast<double>(even), scale)) << a << ", " << b;
    }
  }
}

double RandomFinite(std::mt19937_64& random) {
  for (;;) {
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) {
      return v;
    }
  }
}

// A significand in [1, 2) from random bits, times 2^exponent.
double RandomScaled(std::mt19937_64& random, int exponent) {
  const double unit = std::bit_cast<double>((random() >> 12) | 0x3FF0000000000000ull);
  return std::ldexp(unit, exponent);
}

TEST(CorrectlyRoundedHypot, RandomPairsRoundCorrectly) {
  std::mt19937_64 random(2024);
  std::uniform_int_distribution<int> anyExponent(-1074, 1023);
  std::uniform_int_distribution<int> gap(0, 60);
  std::uniform_int_distribution<int> subnormalExponent(-1074, -1023);
  int failures = 0;
  const auto check = [&](double x, double y) {
    if (failures < 10 && !RoundsCorrectly(x, y)) {
      ++failures;
      ADD_FAILURE() << RoundsCorrectly(x, y).message();
    }
  };
  for (int i = 0; i < kPairsPerClass; ++i) {
    // Any two doubles: mostly far apart in size.
    check(RandomFinite(random), RandomFinite(random));
    // Close in size, anywhere in the range: where the sum of squares matters.
    const int e = anyExponent(random);
    check(RandomScaled(random, e), RandomScaled(random, e - gap(random)));
    // Unit vectors, the paths' directions: roots next to 1, where midpoints are near.
    const double ux = std::ldexp(RandomScaled(random, 0), -1);
    check(ux, std::sqrt(1.0 - ux * ux));
    // Subnormal and smallest normal arguments.
    check(RandomScaled(random, subnormalExponent(random)),
          RandomScaled(random, subnormalExponent(random)));
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace boxwander::test
