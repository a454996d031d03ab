// The page's view of a picture: 8-bit rows for the canvas, float pictures through the sRGB
// transfer function unless the raw values are asked for.
#include "cli/preview/display_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "cli/io/sample_convert.h"

namespace boxwander::cli::preview {
namespace {

double ToLinear(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

TEST(SrgbDisplayCode, EveryCodeOwnsTheLinearValuesNearestToIt) {
  for (int k = 0; k < 256; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(SrgbDisplayCode(static_cast<float>(ToLinear(k / 255.0))), k);
    if (k < 255) {
      // Either side of the midpoint to the next code, in sRGB-encoded terms.
      const double edge = ToLinear((k + 0.5) / 255.0);
      EXPECT_EQ(SrgbDisplayCode(std::nextafter(static_cast<float>(edge), 0.0f)), k);
      EXPECT_EQ(SrgbDisplayCode(std::nextafter(static_cast<float>(edge), 1.0f)), k + 1);
    }
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const auto& [linear, code] :
       {std::pair{-0.5f, 0}, std::pair{nan, 0}, std::pair{-inf, 0}, std::pair{1.0f, 255},
        std::pair{7.5f, 255}, std::pair{inf, 255}}) {
    EXPECT_EQ(SrgbDisplayCode(linear), code) << linear;
  }
}

TEST(DisplayPixels, FloatPicturesAreEncodedForTheScreenUnlessRawIsAsked) {
  Image image(PixelFormat::kFloat, 2, 1);
  image.pixels<PixelFloat>()[0] = {0.5f, 0.5f, 0.0f, 1.0f};  // alpha, red, green, blue
  image.pixels<PixelFloat>()[1] = {1.0f, 0.18f, 2.0f, -1.0f};
  std::string out;
  DisplayPixels(image, out, DisplayView::kSrgb);
  // Colour encoded, alpha as it is: a view, not a change of the picture's coverage.
  EXPECT_EQ(out,
            std::string({char(188), 0, char(255), char(128), char(118), char(255), 0, char(255)}));
  DisplayPixels(image, out, DisplayView::kRaw);
  EXPECT_EQ(out,
            std::string({char(128), 0, char(255), char(128), char(46), char(255), 0, char(255)}));
  // Other depths are shown as they are in either view.
  Image eight(PixelFormat::k8, 1, 1);
  eight.pixels<Pixel8>()[0] = {10, 20, 30, 40};
  DisplayPixels(eight, out, DisplayView::kSrgb);
  EXPECT_EQ(out, std::string({20, 30, 40, 10}));
}

// Large pictures are converted in two halves at once: every pixel still lands in its place.
TEST(DisplayPixels, ALargePictureComesOutPixelForPixel) {
  for (const PixelFormat format : {PixelFormat::k8, PixelFormat::k16}) {
    Image image(format, 1501, 999);
    std::mt19937 random(7);
    std::string expected;
    for (std::int64_t i = 0; i < image.pixelCount(); ++i) {
      const auto a = static_cast<std::uint8_t>(random());
      const auto r = static_cast<std::uint8_t>(random());
      const auto g = static_cast<std::uint8_t>(random());
      const auto b = static_cast<std::uint8_t>(random());
      if (format == PixelFormat::k8) {
        image.pixels<Pixel8>()[i] = {a, r, g, b};
      } else {
        // 8-bit values at the effect's 16-bit scale read back as themselves.
        const auto up = [](std::uint8_t v) { return FileSample<std::uint16_t>::From(v); };
        image.pixels<Pixel16>()[i] = {up(a), up(r), up(g), up(b)};
      }
      expected +=
          {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), static_cast<char>(a)};
    }
    std::string out;
    DisplayPixels(image, out);
    EXPECT_TRUE(out == expected) << "depth " << static_cast<int>(format);
  }
}

}  // namespace
}  // namespace boxwander::cli::preview
