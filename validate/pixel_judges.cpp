/*
 * Scans a World row by row and returns the first offending pixel as text, or nothing.
 */
#include "validate/pixel_judges.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace boxwander::validate {
namespace {

using minihost::World;

std::string At(std::int32_t x, std::int32_t y) {
  return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

bool Finite(const PixelFloat& p) {
  return std::isfinite(p.alpha) && std::isfinite(p.red) && std::isfinite(p.green) &&
         std::isfinite(p.blue);
}

std::string Channels(const PixelFloat& p) {
  return std::to_string(p.alpha) + ", " + std::to_string(p.red) + ", " + std::to_string(p.green) +
         ", " + std::to_string(p.blue);
}

}  // namespace

std::optional<std::string> FirstNonFinite(const World& output, const World& input) {
  if (output.format() != PixelFormat::kFloat || input.format() != PixelFormat::kFloat) {
    return std::nullopt;
  }
  // Only the area both pictures cover is compared.
  const std::int32_t w = std::min(output.width(), input.width());
  const std::int32_t h = std::min(output.height(), input.height());
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const PixelFloat& p = output.at<PixelFloat>(x, y);
      if (!Finite(p) && Finite(input.at<PixelFloat>(x, y))) {
        return At(x, y) + " is (" + Channels(p) + ")";
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> FirstAlphaOutOfRange(const World& output) {
  std::optional<std::string> found;
  // The loops stop as soon as a pixel is found; formats other than 16-bit and float find nothing.
  for (std::int32_t y = 0; y < output.height() && !found; ++y) {
    for (std::int32_t x = 0; x < output.width() && !found; ++x) {
      if (output.format() == PixelFormat::k16) {
        const std::uint16_t a = output.at<Pixel16>(x, y).alpha;
        if (a > 32768) {
          found = At(x, y) + " has alpha " + std::to_string(a);
        }
      } else if (output.format() == PixelFormat::kFloat) {
        const float a = output.at<PixelFloat>(x, y).alpha;
        // Written as a negation so that a NaN alpha also fails.
        if (!(a >= 0.0f && a <= 1.0f)) {
          found = At(x, y) + " has alpha " + std::to_string(a);
        }
      }
    }
  }
  return found;
}

std::optional<std::string> FirstWriteOutside(const World& before, const World& after,
                                             const PF_LRect& keep) {
  // Damaged guard bytes or row padding are reported before any pixel.
  if (const auto damage = after.damage()) {
    return damage;
  }
  const std::size_t size = BytesPerPixel(after.format());
  for (std::int32_t y = 0; y < after.height(); ++y) {
    for (std::int32_t x = 0; x < after.width(); ++x) {
      // left and top are inclusive, right and bottom exclusive.
      const bool inside = x >= keep.left && x < keep.right && y >= keep.top && y < keep.bottom;
      // The offset comes from after's row bytes and is applied to both buffers, so before must
      // have the same layout.
      const std::ptrdiff_t offset =
          static_cast<std::ptrdiff_t>(y) * after.rowBytes() +
          static_cast<std::ptrdiff_t>(x) * static_cast<std::ptrdiff_t>(size);
      if (!inside && std::memcmp(before.data() + offset, after.data() + offset, size) != 0) {
        return At(x, y) + " outside the request was written";
      }
    }
  }
  return std::nullopt;
}

}  // namespace boxwander::validate
