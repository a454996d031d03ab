/*
 * Estimates from a header how much memory reading and rendering a picture needs, and refuses
 * pictures over a pixel limit. Any overflow becomes -1, which Sum and both checks treat as too
 * large, so a huge declared size cannot wrap to a small count. CheckDeclaredSize tests the pixel
 * count and the bytes, against the limit taken as that many four-channel pixels.
 */
#include "cli/io/declared_size.h"

#include <cstdio>

#include "cli/common/cli_error.h"

namespace boxwander::cli {
namespace {

// -1 on overflow; every factor is non-negative.
std::int64_t Product(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t r = 0;
  return __builtin_mul_overflow(a, b, &r) ? -1 : r;
}

std::int64_t Sum(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t r = 0;
  return a < 0 || b < 0 || __builtin_add_overflow(a, b, &r) ? -1 : r;
}

// The render holds the picture in its depth four times: read, the host's input and output
// worlds, the picture written.
constexpr std::int64_t kPictureCopies = 4;

std::int64_t BytesOfOnePixel(std::int64_t channels, std::int64_t sampleBytes,
                             PixelFormat depth) noexcept {
  // Each pixel costs the file's samples plus four copies in the render depth. For example, 4
  // channels of 2 bytes with BytesPerPixel 16 gives 8 + 64 = 72 bytes.
  return Sum(Product(channels, sampleBytes), Product(kPictureCopies, BytesPerPixel(depth)));
}

std::string Gigabytes(std::int64_t bytes) {
  char text[32];
  // A negative count only comes from overflow, so no exact size is printed.
  if (bytes < 0)
    return "more than 9 EB";
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  return text;
}

}  // namespace

std::int64_t BytesToRender(const DeclaredPicture& picture, PixelFormat depth) noexcept {
  const std::int64_t pixels = Product(picture.width, picture.height);
  const std::int64_t perPixel = BytesOfOnePixel(picture.channels, picture.sampleBytes, depth);
  return pixels < 0 || perPixel < 0 ? -1 : Product(pixels, perPixel);
}

void CheckDeclaredSize(const std::string& path, const DeclaredPicture& picture, PixelFormat depth,
                       std::int64_t maxPixels) {
  const std::int64_t pixels = Product(picture.width, picture.height);
  const std::int64_t needed = BytesToRender(picture, depth);
  // A limit too large to multiply out allows whatever fits in 64 bits.
  const std::int64_t allowed = Product(maxPixels, BytesOfOnePixel(4, picture.sampleBytes, depth));
  // A negative pixel count means width times height overflowed, which exceeds any limit.
  const bool tooMany = pixels < 0 || pixels > maxPixels;
  // A negative allowed means the limit itself overflowed, so only an overflowing need is refused.
  // Otherwise more than four channels can exceed allowed even while the pixel count stays within
  // maxPixels.
  const bool tooLarge = needed < 0 || (allowed >= 0 && needed > allowed);
  if (!tooMany && !tooLarge)
    return;
  const std::string size = std::to_string(picture.width) + " x " + std::to_string(picture.height);
  const std::string limit =
      std::to_string(maxPixels) + (maxPixels == kDefaultMaxPixels ? " (30000 x 30000)" : "");
  const std::string raise = "; --max-pixels N raises the limit";
  if (tooMany) {
    throw CliError(path + ": the file declares " + size + " pixels (about " + Gigabytes(needed) +
                   " to read and render), more than the limit of " + limit + " pixels" + raise);
  }
  throw CliError(path + ": the file declares " + size + " pixels of " +
                 std::to_string(picture.channels) + " channels (about " + Gigabytes(needed) +
                 " to read and render), more than " + limit + " pixels of 4 channels take" + raise);
}

}  // namespace boxwander::cli
