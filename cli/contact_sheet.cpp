/*
 * Lays out equally sized 8-bit pictures in a grid on a dark opaque ground. Each pixel is blended
 * over that ground, so every pixel of the sheet is opaque.
 */
#include "cli/contact_sheet.h"

#include <cstddef>

namespace boxwander::cli {
namespace {

constexpr std::int32_t kGap = 6;
constexpr Pixel8 kGround{255, 24, 24, 28};

// Straight colour over the opaque ground, to the nearest step.
std::uint8_t Over(std::uint8_t colour, std::uint8_t ground, std::uint8_t alpha) {
  // Adding 127 before the integer division rounds to nearest: colour 200, ground 24 and alpha 128
  // give (25600+3048+127)/255 = 112.
  return static_cast<std::uint8_t>((colour * alpha + ground * (255 - alpha) + 127) / 255);
}

}  // namespace

Image ContactSheet(const std::vector<Image>& pictures, std::int32_t columns) {
  const auto count = static_cast<std::int32_t>(pictures.size());
  const std::int32_t rows = (count + columns - 1) / columns;
  // The size comes from the first picture alone, and every other picture is read as if it matched.
  const std::int32_t w = pictures.empty() ? 0 : pictures[0].width();
  const std::int32_t h = pictures.empty() ? 0 : pictures[0].height();
  // Every cell and the outer edge get a kGap border: three columns of 100-pixel pictures make
  // 3*106+6 = 324 pixels.
  Image sheet(PixelFormat::k8, columns * (w + kGap) + kGap, rows * (h + kGap) + kGap);
  Pixel8* out = sheet.pixels<Pixel8>();
  for (std::int64_t i = 0; i < sheet.pixelCount(); ++i)
    out[i] = kGround;
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t ox = kGap + (k % columns) * (w + kGap);
    const std::int32_t oy = kGap + (k / columns) * (h + kGap);
    const Pixel8* in = pictures[static_cast<std::size_t>(k)].pixels<Pixel8>();
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        const Pixel8 p = in[std::int64_t{y} * w + x];
        out[std::int64_t{oy + y} * sheet.width() + ox + x] = {
            255, Over(p.red, kGround.red, p.alpha), Over(p.green, kGround.green, p.alpha),
            Over(p.blue, kGround.blue, p.alpha)};
      }
    }
  }
  return sheet;
}

}  // namespace boxwander::cli
