// The portable atan2: the C function's special cases and correctly rounded angles where
// glibc's are not.
#include "common/portable_atan2.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include "tests/effect/common/double_bits.h"

namespace boxwander::test {
namespace {

// Hexadecimal literals give the exact bits of each expected angle, so no decimal conversion stands
// between the table and the check.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;

// Signed zeros and infinities pick the quadrant: +0.0 over -0.0 gives kPi, -0.0 over -0.0 gives
// -kPi, while either zero over +0.0 keeps the sign of y.
TEST(PortableAtan2, SpecialCasesAsTheCLibrary) {
  struct Case {
    double y, x, expected;
  };
  const Case cases[] = {
      {kNaN, 1.0, kNaN},
      {1.0, kNaN, kNaN},
      {0.0, 0.0, 0.0},
      {-0.0, 0.0, -0.0},
      {0.0, -0.0, kPi},
      {-0.0, -0.0, -kPi},
      {0.0, -3.0, kPi},
      {-0.0, -3.0, -kPi},
      {0.0, 3.0, 0.0},
      {2.0, 0.0, kHalfPi},
      {-2.0, -0.0, -kHalfPi},
      {kInf, 5.0, kHalfPi},
      {-kInf, -5.0, -kHalfPi},
      {kInf, kInf, kQuarterPi},
      {-kInf, kInf, -kQuarterPi},
      {kInf, -kInf, 0x1.2d97c7f3321d2p+1},
      {3.0, kInf, 0.0},
      {-3.0, -kInf, -kPi},
      {1.0, 1.0, kQuarterPi},
      {-7.0, -7.0, -0x1.2d97c7f3321d2p+1},
      {0x1p-1074, 0x1p-1074, kQuarterPi},
      {0x1p1023, 0x1p1023, kQuarterPi},
  };
  for (const Case& c : cases) {
    const double r = PortableAtan2(c.y, c.x);
    // A NaN never compares equal and its payload may differ, so only its NaN-ness is checked.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(r)) << c.y << ", " << c.x;
    } else {
      // Comparing bits tells -0.0 from 0.0, which EXPECT_EQ on the doubles would count as equal;
      // hexfloat prints the arguments exactly.
      EXPECT_EQ(Bits(r), Bits(c.expected)) << std::hexfloat << c.y << ", " << c.x << ": " << r;
    }
  }
}

// Arguments on which glibc 2.36 misses the correctly rounded angle by one ulp; the expected
// bits were worked out in 250-bit arithmetic.
TEST(PortableAtan2, RoundsCorrectlyWhereGlibcDoesNot) {
  struct Case {
    double y, x, expected;
  };
  // Arguments and angles are written in hex so each case names exact doubles.
  const Case cases[] = {
      {0x1.e182bca494428p-15, -0x1.ad8b14a2dce81p-13, 0x1.6f264ae51040bp+1},
      {0x1.bfc873272d6c9p+12, 0x1.ac250d3fcfe6cp+16, 0x1.0b5ca701765cbp-4},
      {-0x1.15429f6efe6f9p-7, 0x1.87e3f12009008p-11, -0x1.7b9140ad61374p+0},
  };
  for (const Case& c : cases) {
    // Bits again, so a result one ulp off fails.
    EXPECT_EQ(Bits(PortableAtan2(c.y, c.x)), Bits(c.expected))
        << std::hexfloat << c.y << ", " << c.x;
  }
}

}  // namespace
}  // namespace boxwander::test
