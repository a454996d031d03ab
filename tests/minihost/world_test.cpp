/*
 * Checks World, the host's pixel buffer: a row's byte count is width times pixel size plus
 * padding, and guards lie before the first row and after the last. intact() and damage() find
 * writes into padding or guards and name where they landed. Impossible sizes make the constructor
 * throw. FirstDifference and PixelDigest look only at pixels, never at padding.
 */
#include "minihost/world.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace boxwander::minihost {
namespace {

TEST(WorldTest, RowsArePaddedAndPixelsAddressedThroughRowBytes) {
  struct Case {
    PixelFormat format;
    std::int32_t padding;
    std::int32_t rowBytes;
    std::int32_t rowPixels;  // what the core sees: whole pixels per row
  };
  // Worked rows: 8 bits is 4 bytes per pixel, so 5 pixels plus 3 padding is 23 bytes, 5 whole
  // pixels. 16 bits is 8 bytes: 5 * 8 + 4 = 44. Float is 16 bytes: 80 + 16 = 96, which the core
  // reads as 6 pixels.
  const Case cases[] = {
      {PixelFormat::k8, 0, 20, 5},      {PixelFormat::k8, 12, 32, 8},
      {PixelFormat::k8, 3, 23, 5},      {PixelFormat::k16, 4, 44, 5},
      {PixelFormat::kFloat, 16, 96, 6}, {PixelFormat::kFloat, 4, 84, 5},
  };
  for (const Case& c : cases) {
    World w(c.format, 5, 3, c.padding);
    const auto where = "format " + std::to_string(static_cast<int>(c.format)) + " padding " +
                       std::to_string(c.padding);
    EXPECT_EQ(w.rowBytes(), c.rowBytes) << where;
    EXPECT_EQ(w.rowPadding(), c.padding) << where;
    EXPECT_EQ(w.view().row_pixels, c.rowPixels) << where;
    EXPECT_EQ(w.view().pixels, w.data()) << where;
    EXPECT_TRUE(w.intact()) << where;
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 5; ++x) {
        // Every pixel byte starts at zero and is the one the host hands out.
        std::uint8_t* p = w.data() + y * c.rowBytes + x * BytesPerPixel(c.format);
        EXPECT_EQ(std::count(p, p + BytesPerPixel(c.format), 0), BytesPerPixel(c.format));
        std::fill(p, p + BytesPerPixel(c.format), 0xFF);  // pixels may be written freely
      }
    }
    // Filling every pixel byte must leave the padding and guards untouched.
    EXPECT_TRUE(w.intact()) << where;
  }
  World w16(PixelFormat::k16, 5, 3, 4);
  w16.at<Pixel16>(4, 2) = {1, 2, 3, 4};
  // Row 2 starts at byte 88, and pixel 4 is the fifth Pixel16 there.
  EXPECT_EQ(reinterpret_cast<Pixel16*>(w16.data() + 2 * 44)[4], (Pixel16{1, 2, 3, 4}));
}

TEST(WorldTest, WritesOutsideThePixelsAreFoundWithTheirPlace) {
  // 4 x 2 pixels of 8 bits with 8 padding bytes: rows of 24 bytes.
  struct Case {
    std::ptrdiff_t offset;  // from the first pixel
    const char* expected;
  };
  // Each row is 24 bytes, pixels 0..15 and padding 16..23, and each guard is 64 bytes: offset -1
  // is guard byte 63, and 48, two full rows, is the first byte after the last row.
  const Case cases[] = {
      {-1, "guard before the first row overwritten at byte 63"},
      {-64, "guard before the first row overwritten at byte 0"},
      {16, "padding of row 0 overwritten at byte 16"},
      {24 + 23, "padding of row 1 overwritten at byte 23"},
      {48, "guard after the last row overwritten at byte 0"},
      {48 + 63, "guard after the last row overwritten at byte 63"},
  };
  for (const Case& c : cases) {
    World w(PixelFormat::k8, 4, 2, 8);
    // Flipping one bit is enough for the check to notice.
    w.data()[c.offset] ^= 1;
    ASSERT_FALSE(w.intact()) << c.offset;
    EXPECT_EQ(*w.damage(), c.expected);
  }
}

// The padding must be a whole number of pixels (3 is not for 8-byte pixels, 6 is not for 16-byte
// ones), and 2^27 float pixels of 16 bytes make a 2^31-byte row, beyond int32.
TEST(WorldTest, ImpossibleWorldsAreRefused) {
  EXPECT_THROW(World(PixelFormat::k8, -1, 2), std::invalid_argument);
  EXPECT_THROW(World(PixelFormat::k8, 2, -1), std::invalid_argument);
  EXPECT_THROW(World(PixelFormat::k8, 2, 2, -4), std::invalid_argument);
  EXPECT_THROW(World(PixelFormat::k16, 2, 2, 3), std::invalid_argument);
  EXPECT_THROW(World(PixelFormat::kFloat, 2, 2, 6), std::invalid_argument);
  EXPECT_THROW(World(PixelFormat::kFloat, 0x8000000, 1), std::invalid_argument);
  World w(PixelFormat::k16, 2, 2);
  // at must be called with the pixel type of the world's format.
  EXPECT_THROW(w.at<Pixel8>(0, 0), std::logic_error);
}

TEST(WorldTest, FirstDifferenceNamesThePixelBitForBit) {
  World a(PixelFormat::kFloat, 3, 2, 16);
  World b(PixelFormat::kFloat, 3, 2);
  // Only a's rows carry 16 padding bytes, yet the two compare equal.
  EXPECT_EQ(FirstDifference(a, b), std::nullopt);  // padding is not compared
  b.at<PixelFloat>(2, 1).red = -0.0f;
  b.at<PixelFloat>(1, 1).green = 0.5f;
  EXPECT_EQ(FirstDifference(a, b), "pixel (1, 1): 0 0 0 0 vs 0 0 0.5 0");
  b.at<PixelFloat>(1, 1).green = 0.0f;
  // -0.0f equals 0.0f as a float but not in bits, so it is still reported; with (1, 1) repaired,
  // (2, 1) is the first difference left.
  EXPECT_EQ(FirstDifference(a, b), "pixel (2, 1): 0 0 0 0 vs 0 -0 0 0");
  EXPECT_EQ(FirstDifference(a, World(PixelFormat::k8, 3, 2)), "worlds differ in depth or size");
}

TEST(WorldTest, PixelDigestSeesEveryPixelButNotThePadding) {
  World a(PixelFormat::k16, 5, 3, 8);
  const World b(PixelFormat::k16, 5, 3);
  EXPECT_EQ(PixelDigest(a), PixelDigest(b));
  // Any one sample of any pixel, the last one's too (its bytes end off a word boundary).
  for (const auto& [x, y] : {std::pair{0, 0}, {3, 1}, {4, 2}}) {
    a.at<Pixel16>(x, y).blue = 1;
    EXPECT_NE(PixelDigest(a), PixelDigest(b)) << x << "," << y;
    a.at<Pixel16>(x, y).blue = 0;
  }
  // Two pixels swapped.
  a.at<Pixel16>(1, 1).red = 7;
  const std::uint64_t one = PixelDigest(a);
  a.at<Pixel16>(1, 1).red = 0;
  a.at<Pixel16>(2, 1).red = 7;
  // Moving the same value to another pixel must change the digest, so the digest depends on where
  // each value sits, not only on which values are present.
  EXPECT_NE(PixelDigest(a), one);
}

}  // namespace
}  // namespace boxwander::minihost
