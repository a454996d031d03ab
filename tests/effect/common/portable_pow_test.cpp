// The portable pow: the C function's special cases, and correctly rounded powers on the
// arguments the effect gives it, where the platforms' own pow disagree in the last bit.
#include "common/portable_pow.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include "tests/effect/common/double_bits.h"

namespace boxwander::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(PortablePow, SpecialCasesAsTheCLibrary) {
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {
      {kNaN, 0.0, 1.0},      {kNaN, -0.0, 1.0},         {1.0, kNaN, 1.0},
      {1.0, -kInf, 1.0},     {kNaN, 2.0, kNaN},         {2.0, kNaN, kNaN},
      {-8.0, 1.0 / 3, kNaN}, {0.0, -3.0, kInf},         {-0.0, -3.0, -kInf},
      {-0.0, -2.0, kInf},    {-0.0, -0.5, kInf},        {-0.0, -kInf, kInf},
      {-0.0, 3.0, -0.0},     {-0.0, 2.0, 0.0},          {-0.0, 0.5, 0.0},
      {0.0, kInf, 0.0},      {-1.0, kInf, 1.0},         {-1.0, -kInf, 1.0},
      {0.5, -kInf, kInf},    {-2.0, -kInf, 0.0},        {0.5, kInf, 0.0},
      {-2.0, kInf, kInf},    {-kInf, -3.0, -0.0},       {-kInf, -2.0, 0.0},
      {-kInf, 3.0, -kInf},   {-kInf, 0.5, kInf},        {kInf, -0.5, 0.0},
      {kInf, 2.0, kInf},     {-2.0, 3.0, -8.0},         {-2.0, -3.0, -0.125},
      {-2.0, 0x1p60, kInf},  {10.0, 400.0, kInf},       {10.0, -400.0, 0.0},
      {-10.0, -401.0, -0.0}, {2.0, -1074.0, 0x1p-1074}, {2.0, 1023.0, 0x1p1023},
      {2.0, 1024.0, kInf},   {0.5, 1075.0, 0.0},
  };
  for (const Case& c : cases) {
    const double r = PortablePow(c.x, c.y);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(r)) << c.x << " ^ " << c.y;
    } else {
      EXPECT_EQ(Bits(r), Bits(c.expected)) << c.x << " ^ " << c.y << " gave " << r;
    }
  }
}

TEST(PortablePow, ExactPowersComeOutExact) {
  double power = 1.0;
  for (int k = 0; k <= 22; ++k) {  // 10^22 is the last power of ten that is a double
    EXPECT_EQ(PortablePow(10.0, k), power) << k;
    power *= 10.0;
  }
  for (int k = -1074; k <= 1023; k += 7) {
    EXPECT_EQ(PortablePow(2.0, k), std::ldexp(1.0, k)) << k;
  }
  EXPECT_EQ(PortablePow(4.0, 0.5), 2.0);
  EXPECT_EQ(PortablePow(0x1p-600, 1.5), 0x1p-900);
  EXPECT_EQ(PortablePow(-3.0, 3.0), -27.0);
}

// Ratio exponents drawn at W/H Variance 40 %, where glibc's and MinGW-w64's pow each
// misround and the two disagree; the expected bits are the correctly rounded powers,
// worked out in 250-bit arithmetic.
TEST(PortablePow, VarianceExponentsWhereTheCLibrariesDisagreeRoundCorrectly) {
  struct Case {
    double e, expected;
  };
  const Case cases[] = {
      {0x1.cbfaebd99999ap-3, 0x1.ad60bbd6f748bp+0},  {-0x1.0751794000000p-2, 0x1.1b383455ee482p-1},
      {-0x1.382ac26666667p-3, 0x1.68731ec0b40b4p-1}, {0x1.0be0292666667p-2, 0x1.d38f55af37d7bp+0},
      {-0x1.d4060d599999ap-3, 0x1.2e831ae71f1c9p-1}, {-0x1.552dc0e666667p-3, 0x1.5ce1d684ef8adp-1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(PortablePow(10.0, c.e)), Bits(c.expected)) << std::hexfloat << c.e;
  }
}

// Every W/H and Edge Brightness value typed with the sliders' two decimals: each power was
// checked correctly rounded in 250-bit arithmetic; the hash holds those bits on every
// platform.
TEST(PortablePow, TypedSliderValuesGiveTheCorrectlyRoundedPowers) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  const auto add = [&](double v) { hash = (hash ^ Bits(v)) * 0x100000001B3ull; };
  for (int k = -100; k <= 100; ++k) {
    add(PortablePow(10.0, k / 100.0));
  }
  for (int k = 0; k <= 1000; ++k) {
    add(PortablePow(2.0, k / 100.0));
  }
  EXPECT_EQ(hash, 0x0A5B8DC380A2FF03ull);
}

}  // namespace
}  // namespace boxwander::test
